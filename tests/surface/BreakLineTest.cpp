// Break lines, their list and their undo items: the node sequence and every
// node's break-line count through each edit, undo and redo, splitting and
// opening at a node, line geometry, grid and clipboard text, the stored
// record byte for byte.
#include <gtest/gtest.h>

#include <QString>
#include <map>
#include <vector>

#include "core/Exceptions.h"
#include "core/ImportData.h"
#include "core/Platform.h"
#include "core/Stream.h"
#include "core/SysUtils.h"
#include "render/GLBO.h"
#include "surface/BreakLineList.h"
#include "tests/render/GLTestFixture.h"
#include "tests/support/RecordingUpdateUI.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/surface/TinFixture.h"

using TinFixture::TTinLists;

namespace {

// A 4 x 4 grid TIN (25 nodes, node (i, j) = 5 j + i) with its break lines.
struct TLinesFixture {
  TLinesFixture() : Lines(&Tin.Nodes, Tin.Elements.get()) { Tin.Grid(4, 4); }

  TNodeSurface* N(int i) const { return Tin.At(i); }
  // A line of the given node indices appended to the list.
  TBreakLine* Line(std::initializer_list<int> Nodes, bool Closed = false, TBreakLineType Type = bltGeneral) {
    auto line = std::make_unique<TBreakLine>(Type, Closed, &Tin.Nodes, Tin.Elements.get());
    for (int n : Nodes) line->Add(N(n));
    return Lines.Add(std::move(line));
  }
  // Every node's count equals the entries that hold it over all lines.
  std::string CountsTrue() const {
    std::map<const TNodeSurface*, int> entries;
    for (const TBreakLine* line : Lines)
      for (const TNodeSurface* node : *line)
        if (node) ++entries[node];
    for (int i = 0; i < Tin.Nodes.Count(); ++i)
      if (N(i)->BreakNodeCount != entries[N(i)])
        return "node " + std::to_string(i) + " counts " + std::to_string(N(i)->BreakNodeCount) + ", held " +
               std::to_string(entries[N(i)]);
    return {};
  }
  std::vector<int> Sequence(const TBreakLine& Line) const {
    std::vector<int> indices;
    for (const TNodeSurface* node : Line) indices.push_back(node ? Tin.Nodes.IndexOf(node) : -1);
    return indices;
  }

  TTinLists Tin;
  TBreakLines Lines;
};

// An importer that appends the given nodes to a line.
class TNodeImport final : public IImportData {
 public:
  TNodeImport(TBreakLine& ALine, std::vector<TNodeSurface*> ANodes) : Line(ALine), Nodes(std::move(ANodes)) {}
  bool Import(const IUpdateUIPtr&) override {
    for (TNodeSurface* node : Nodes) Line.Add(node);
    return true;
  }
  TBreakLine& Line;
  std::vector<TNodeSurface*> Nodes;
};

}  // namespace

TEST(BreakLine, RemovingANodeOpensOrSplits) {
  struct TCase {
    const char* Name;
    bool Closed;
    int Remove;  // entry index
    std::vector<int> Left, Split;
  };
  const TCase cases[] = {
      {"open, inner entry", false, 2, {0, 1}, {4, 3}},
      {"open, first entry", false, 0, {1, 2, 3, 4}, {}},
      {"open, last entry", false, 4, {0, 1, 2, 3}, {}},
      {"closed, inner entry", true, 2, {3, 4, 0, 1}, {}},
      {"closed, last entry", true, 4, {0, 1, 2, 3}, {}},
  };
  for (const TCase& c : cases) {
    TLinesFixture f;
    TBreakLine* line = f.Line({0, 1, 2, 3, 4}, c.Closed, bltCrest);
    auto split = line->RemoveNode(f.N(c.Remove));
    EXPECT_EQ(f.Sequence(*line), c.Left) << c.Name;
    EXPECT_FALSE(line->Closed()) << c.Name;
    ASSERT_EQ(split != nullptr, !c.Split.empty()) << c.Name;
    if (split) {
      EXPECT_EQ(f.Sequence(*split), c.Split) << c.Name;
      EXPECT_EQ(split->LineType, bltCrest);
      f.Lines.AddLine(std::move(split));
    }
    EXPECT_EQ(f.CountsTrue(), "") << c.Name;
  }
}

TEST(BreakLine, EveryEditKeepsTheCountsTrue) {
  TLinesFixture f;
  TBreakLine* a = f.Line({0, 1, 2, 1});  // node 1 twice
  TBreakLine* b = f.Line({1, 6});
  const std::pair<const char*, std::function<void()>> edits[] = {
      {"replace an entry", [&] { a->SetNode(0, f.N(7)); }},
      {"insert a placeholder", [&] { a->Insert(1); }},
      {"insert an empty record", [&] { a->InsertRecord(2); }},
      {"name the empty record's node", [&] { a->EdtToValue(3, 0, QStringLiteral("9")); }},
      {"swap a node for another", [&] { f.Lines.SwapNode(f.N(1), f.N(11)); }},
      {"plain list delete", [&] { static_cast<IList*>(a)->Delete(0); }},
      {"remove entries by index", [&] { a->RemoveAll([](int i) { return i % 2 == 0; }); }},
      {"plain list remove all", [&] { static_cast<IList*>(b)->RemoveAll(nullptr); }},
      {"free a line", [&] { f.Lines.Remove(b); }},
  };
  for (const auto& [name, edit] : edits) {
    edit();
    EXPECT_EQ(f.CountsTrue(), "") << name;
  }
  f.Lines.RemoveAll();
  for (int i = 0; i < f.Tin.Nodes.Count(); ++i) EXPECT_EQ(f.N(i)->BreakNodeCount, 0);
}

TEST(BreakLine, UndoAndRedoOfEachEdit) {
  struct TCase {
    const char* Name;
    std::function<IUndoPtr(TBreakLine&, TLinesFixture&)> Edit;  // answers the undo item
    std::vector<int> After, Undone;
    bool Redo;
  };
  const TCase cases[] = {
      {"delete the last entry",
       [](TBreakLine& l, TLinesFixture&) {
         auto undo = l.GetUndo(UndoActionDelete, 2, nullptr);
         l.Delete(2);
         return undo;
       },
       {0, 1}, {0, 1, 2}, true},
      {"delete entry 0",
       [](TBreakLine& l, TLinesFixture&) {
         auto undo = l.GetUndo(UndoActionDelete, 0, nullptr);
         l.Delete(0);
         return undo;
       },
       {1, 2}, {0, 1, 2}, true},
      {"replace a node",
       [](TBreakLine& l, TLinesFixture& f) {
         auto undo = l.GetUndo(100, 1, nullptr);
         l.SetNode(1, f.N(12));
         return undo;
       },
       {0, 12, 2}, {0, 1, 2}, true},
      {"append",
       [](TBreakLine& l, TLinesFixture& f) {
         l.Add(f.N(13));
         return l.GetUndo(UndoActionAdd, 3, nullptr);
       },
       {0, 1, 2, 13}, {0, 1, 2}, true},
      {"insert",
       [](TBreakLine& l, TLinesFixture& f) {
         l.InsertNode(1, f.N(13));
         return l.GetUndo(UndoActionInsert, 1, nullptr);
       },
       {0, 13, 1, 2}, {0, 1, 2}, true},
      {"delete all", [](TBreakLine& l, TLinesFixture&) { return l.GetUndo(1003, 0, nullptr); }, {}, {0, 1, 2}, false},
      {"delete entries 0 and 2",
       [](TBreakLine& l, TLinesFixture&) { return IUndoPtr(l.GetUndoDeleteAll(true, nullptr, [](int i) { return i != 1; })); },
       {1}, {0, 1, 2}, true},
  };
  for (const TCase& c : cases) {
    TLinesFixture f;
    TBreakLine& line = *f.Line({0, 1, 2});
    const IUndoPtr undo = c.Edit(line, f);
    ASSERT_NE(undo, nullptr) << c.Name;
    EXPECT_EQ(f.Sequence(line), c.After) << c.Name;
    EXPECT_EQ(f.CountsTrue(), "") << c.Name;
    const IUndoPtr redo = undo->Undo();
    EXPECT_EQ(f.Sequence(line), c.Undone) << c.Name;
    EXPECT_EQ(f.CountsTrue(), "") << c.Name;
    ASSERT_EQ(redo != nullptr, c.Redo) << c.Name;
    if (!redo) continue;
    const IUndoPtr again = redo->Undo();
    EXPECT_EQ(f.Sequence(line), c.After) << c.Name;
    EXPECT_EQ(f.CountsTrue(), "") << c.Name;
    ASSERT_NE(again, nullptr) << c.Name;
    again->Undo();
    EXPECT_EQ(f.Sequence(line), c.Undone) << c.Name;
  }
}

TEST(BreakLine, UndoFindsItsNodeAfterTheNodeListIsReordered) {
  TLinesFixture f;
  TNodeSurface* kept = f.N(4);
  TNodeSurface* held = f.N(3);
  TNodeSurface* other = f.N(5);
  TBreakLine& line = *f.Line({4, 3});
  const IUndoPtr undo = line.GetUndo(UndoActionDelete, 1, nullptr);
  line.Delete(1);
  // A sort between the edit and its undo moves the nodes in the list.
  f.Tin.Nodes.SortDescending();
  ASSERT_NE(f.Tin.Nodes.IndexOf(held), 3);
  undo->Undo();
  EXPECT_EQ(line.Node(1), held);
  EXPECT_EQ(held->BreakNodeCount, 1);
  // The item depends on its line, the nodes the line holds and the node it
  // names; not on other nodes.
  const IUndoPtr item = line.GetUndo(UndoActionDelete, 0, nullptr);
  line.Delete(0);
  EXPECT_TRUE(item->Dependent(&line));
  EXPECT_TRUE(item->Dependent(kept));
  EXPECT_TRUE(item->Dependent(held));
  EXPECT_FALSE(item->Dependent(other));
  EXPECT_THROW(line.GetUndo(UndoActionDelete, 2, nullptr), EArgumentOutOfRange);
}

TEST(BreakLine, ImportAppendsAndUndoesWithoutRedo) {
  TLinesFixture f;
  TBreakLine& line = *f.Line({0, 1});
  TNodeImport import(line, {f.N(5), f.N(6), f.N(7)});
  const TUndoPtr undo = line.ImportData(ImportActionAppend, import, nullptr, nullptr, nullptr);
  EXPECT_EQ(f.Sequence(line), (std::vector<int>{0, 1, 5, 6, 7}));
  EXPECT_EQ(undo->Undo(), nullptr);
  EXPECT_EQ(f.Sequence(line), (std::vector<int>{0, 1}));
  EXPECT_EQ(f.CountsTrue(), "");

  // Replacing with undo: the import's nodes go first, then the old ones come back.
  TNodeImport replace(line, {f.N(9)});
  const TUndoPtr replaced = line.ImportData(ImportActionDeleteWithUndo, replace, nullptr, nullptr, nullptr);
  EXPECT_EQ(f.Sequence(line), (std::vector<int>{9}));
  replaced->Undo();
  EXPECT_EQ(f.Sequence(line), (std::vector<int>{0, 1}));
  EXPECT_EQ(f.CountsTrue(), "");
  EXPECT_EQ(line.ImportData(ImportActionCancel, replace, nullptr, nullptr, nullptr), nullptr);
}

TEST(BreakLine, SegmentsAndGeometry) {
  TLinesFixture f;  // node (i, j) at (i, j)
  struct TCase {
    std::initializer_list<int> Nodes;
    bool Closed;
    int Segments, Last;
    float Length;
  };
  const TCase cases[] = {
      {{}, false, 0, -1, 0},         {{0}, true, 0, -1, 0},      {{0, 1}, true, 1, 0, 1},
      {{0, 1, 6}, false, 2, 1, 2},   {{0, 1, 6}, true, 3, 2, 3.41421356f},
  };
  for (const TCase& c : cases) {
    const TBreakLine* line = f.Line(c.Nodes, c.Closed);
    EXPECT_EQ(line->SegmentCount(), c.Segments);
    EXPECT_EQ(line->LastSegmentIndex(), c.Last);
    EXPECT_FLOAT_EQ(line->Length2D(), c.Length);
  }

  // Nearest distances and where a picked point goes in.
  TBreakLine* empty = f.Line({});
  EXPECT_EQ(empty->ClosestDistance({0, 0, 0}), std::numeric_limits<float>::infinity());
  EXPECT_EQ(empty->InsertIndex({0, 0, 0}), -1);
  TBreakLine* two = f.Line({0, 2});  // (0, 0) to (2, 0)
  EXPECT_FLOAT_EQ(two->ClosestDistance({1, 0.5, 0}), 0.5f);
  EXPECT_FLOAT_EQ(two->ClosestDistance({4, 0, 0}), 2.0f);
  EXPECT_EQ(f.Line({7})->InsertIndex({0, 0, 0}), 0);
  EXPECT_EQ(two->InsertIndex({9, 9, 0}), 1);
  TBreakLine* three = f.Line({0, 2, 4});  // along y = 0
  EXPECT_EQ(three->InsertIndex({1, 0.1, 0}), 1);
  EXPECT_EQ(three->InsertIndex({3, 0.1, 0}), 2);
  EXPECT_EQ(three->InsertIndex({5, 0, 0}), 2);

  // Crossing lines, and lines that only touch or run along each other.
  TBreakLine* diagonal = f.Line({0, 12});
  TBreakLine* cross = f.Line({2, 10});
  TBreakLine* touching = f.Line({12, 14});
  TBreakLine* along = f.Line({0, 6});
  EXPECT_TRUE(diagonal->Intersection(*cross));
  const TCoOrd at = diagonal->IntersectionCoOrd(cross);
  EXPECT_DOUBLE_EQ(at.x, 1);
  EXPECT_DOUBLE_EQ(at.y, 1);
  EXPECT_FALSE(diagonal->Intersection(*touching));
  EXPECT_FALSE(diagonal->Intersection(*along));
  EXPECT_TRUE(std::isnan(diagonal->IntersectionCoOrd(along).x));
  EXPECT_TRUE(std::isnan(diagonal->IntersectionCoOrd(nullptr).x));
}

TEST(BreakLine, GridTextAndRecords) {
  TLinesFixture f;
  TBreakLine& line = *f.Line({6, 7});
  EXPECT_EQ(line.DataHeadings(), (QStringList{"Node Number", "X", "Y", "Z"}));
  EXPECT_EQ(line.EdtToString(1, 0), QStringLiteral("7"));
  EXPECT_EQ(line.EdtToString(3, 0), QString());
  ASSERT_TRUE(line.InsertRecord(2));
  EXPECT_EQ(line.EdtToString(2, 0), QStringLiteral("0"));
  EXPECT_EQ(line.EdtToString(2, 1), QString());
  // Editing a coordinate of the empty record changes nothing; naming its
  // node fills it.
  line.EdtToValue(2, 1, QStringLiteral("5"));
  EXPECT_EQ(f.Sequence(line), (std::vector<int>{6, -1, 7}));
  EXPECT_THROW(line.EdtToValue(2, 0, QStringLiteral("x")), EConvertError);
  line.EdtToValue(2, 0, QStringLiteral("9"));
  EXPECT_EQ(f.Sequence(line), (std::vector<int>{6, 8, 7}));
  // Node numbers outside the node list change nothing.
  line.EdtToValue(2, 0, QStringLiteral("26"));
  EXPECT_EQ(f.Sequence(line), (std::vector<int>{6, 8, 7}));
  // A coordinate moves the node itself; the triangles follow.
  line.EdtToValue(3, 1, QStringLiteral("2.25"));
  EXPECT_DOUBLE_EQ(f.N(7)->CoOrd.x, 2.25);
  EXPECT_EQ(f.Tin.Elements->GetElementCoOrd({2.2, 1.02, 0})->HasNode(f.N(7)), true);
  // A record past the end first grows the line with the first node.
  line.EdtToValue(5, 0, QStringLiteral("3"));
  EXPECT_EQ(f.Sequence(line), (std::vector<int>{6, 8, 7, 0, 2}));
  EXPECT_EQ(f.CountsTrue(), "");

  auto copy = f.Line({6, 7}, true, bltCrest)->Copy(&f.Tin.Nodes);
  EXPECT_EQ(copy->LineType, bltGeneral);
  EXPECT_TRUE(copy->Closed());
}

TEST(BreakLine, ClipboardFollowsTheLocale) {
  for (const QChar separator : {QChar('.'), QChar(',')}) {
    TDecimalSeparatorScope locale(separator);
    TLinesFixture f;
    f.N(7)->CoOrd = {2.5, 1.25, 3.125};
    TBreakLine& line = *f.Line({7, 3});
    const QString text = line.ClipboardString();
    EXPECT_EQ(text, QStringLiteral("Node Number\tX\tY\tZ\r\n8\t2#5000\t1#2500\t3#1250\r\n4\t3#0000\t0#0000\t3#0000\r\n")
                        .replace(QLatin1Char('#'), separator));
    // Back into another line: the heading is passed over, the node numbers
    // name the nodes.
    TBreakLine& target = *f.Line({});
    const TUndoPtr undo = target.ClipboardPaste(0, text, nullptr);
    EXPECT_EQ(f.Sequence(target), (std::vector<int>{7, 3}));
    undo->Undo();
    EXPECT_EQ(target.Count(), 0);
    EXPECT_EQ(f.CountsTrue(), "");
  }
  // Lines without a digit, and node numbers outside the list, paste nothing.
  TLinesFixture f;
  TBreakLine& line = *f.Line({1});
  EXPECT_EQ(line.ClipboardPasteLineText(0, QStringLiteral("no number")), nullptr);
  EXPECT_EQ(line.ClipboardPasteLineText(0, QStringLiteral("0\t1\t2")), nullptr);
  EXPECT_EQ(line.ClipboardPasteLineText(0, QStringLiteral("26\t1\t2")), nullptr);
  EXPECT_EQ(f.Sequence(line), (std::vector<int>{1}));
}

TEST(BreakLine, StoredRecordBytes) {
  TLinesFixture f;
  TBreakLine& line = *f.Line({2, 7, 2}, true, bltToe);
  line.SetVisible(true);
  line.Active = false;
  ASSERT_TRUE(line.InsertRecord(2));  // stored as node number 0
  struct TCase {
    TFileVersion Version;
    std::vector<uint8_t> Bytes;
  };
  const std::vector<uint8_t> head = {0, 2, 1, 4, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 3, 0, 0, 0};
  std::vector<uint8_t> withVisible = head;
  withVisible.push_back(1);
  const TCase cases[] = {{TFileVersion::Create(1, 27), withVisible},
                         {TFileVersion::Create(1, 25), withVisible},
                         {TFileVersion::Create(1, 24), head}};
  for (const TCase& c : cases) {
    TMemoryStream stream;
    line.StreamData(rwWrite, c.Version, &f.Tin.Nodes, stream);
    EXPECT_EQ(stream.Bytes(), c.Bytes) << c.Version.Minor;
    // Read back: the empty record is dropped, the rest comes back.
    stream.SetPosition(0);
    TBreakLine read(bltGeneral, false, &f.Tin.Nodes, f.Tin.Elements.get());
    read.StreamData(rwRead, c.Version, &f.Tin.Nodes, stream);
    EXPECT_EQ(f.Sequence(read), (std::vector<int>{2, 7, 2}));
    EXPECT_EQ(read.LineType, bltToe);
    EXPECT_TRUE(read.Closed());
    EXPECT_FALSE(read.Active);
    EXPECT_EQ(read.GetVisible(), c.Version.Minor >= 25);
    EXPECT_EQ(stream.Position(), stream.Size());
  }
  // Damaged records are refused before anything is read into the line.
  const std::vector<std::vector<uint8_t>> damaged = {
      {1, 3, 0, 0, 0, 0, 0},            // no such line type
      {1, 0, 2, 0, 0, 0, 0},            // closed flag neither 0 nor 1
      {1, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0},  // more node numbers than bytes
      // A node number outside the node list (0 is an empty entry; these
      // were dropped unnoticed), after good ones as well.
      {1, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 99, 0, 0, 0},
      {1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
  };
  for (const auto& bytes : damaged) {
    TMemoryStream stream(bytes);
    TBreakLine read(bltGeneral, false, &f.Tin.Nodes, f.Tin.Elements.get());
    EXPECT_THROW(read.StreamData(rwRead, TFileVersion::Create(1, 24), &f.Tin.Nodes, stream), EReadError);
    EXPECT_EQ(read.Count(), 0);
  }
  // Read against no nodes at all (a line whose surface is not there), the
  // numbers name nothing: read, as lines of no node.
  TListNodeSurface none;
  TMemoryStream stream(damaged[3]);
  TBreakLine read(bltGeneral, false, &none, nullptr);
  EXPECT_NO_THROW(read.StreamData(rwRead, TFileVersion::Create(1, 24), &none, stream));
  EXPECT_EQ(read.Count(), 0);
  EXPECT_EQ(stream.Position(), stream.Size());
}

TEST(BreakLine, CullingNodesWithoutTriangles) {
  TLinesFixture f;
  TNodeSurface* loose1 = f.Tin.Node({9, 9, 0});
  TNodeSurface* loose2 = f.Tin.Node({9, 8, 0});
  TBreakLine* line = f.Line({0, 1, 2, 3, 4});
  line->SetNode(1, loose1);
  line->SetNode(3, loose2);
  // The line splits at the first loose node; the part split off still holds
  // the second, which the list's cull takes out as well.
  f.Lines.CullNoElements();
  std::vector<std::vector<int>> sequences;
  for (const TBreakLine* l : f.Lines) sequences.push_back(f.Sequence(*l));
  EXPECT_EQ(sequences, (std::vector<std::vector<int>>{{0}, {4}, {2}}));
  EXPECT_EQ(loose1->BreakNodeCount + loose2->BreakNodeCount, 0);
  EXPECT_EQ(f.CountsTrue(), "");
}

TEST(BreakLineList, ActiveLineCountAndOrder) {
  TLinesFixture f;
  EXPECT_EQ(f.Lines.ActiveIndex(), -1);
  EXPECT_TRUE(f.Lines.AllHidden());
  EXPECT_TRUE(f.Lines.AllVisible());
  EXPECT_EQ(f.Lines.ClipboardStrings(), QString());
  // The count asked for, not one more.
  f.Lines.SetListCount(0);
  EXPECT_EQ(f.Lines.Count(), 0);
  f.Lines.SetListCount(2);
  EXPECT_EQ(f.Lines.Count(), 2);
  EXPECT_EQ(f.Lines.ActiveIndex(), 0);
  TBreakLine* added = f.Lines.AddNewLine();
  EXPECT_EQ(f.Lines.ActiveIndex(), 2);
  EXPECT_EQ(added->Elements(), f.Tin.Elements.get());
  f.Lines.SetActiveIndex(5);
  EXPECT_EQ(f.Lines.ActiveIndex(), -1);
  EXPECT_THROW(f.Lines.ActiveUndoRedoItems(), EArgumentOutOfRange);
  f.Lines.MoveDown();  // no active line: nothing
  EXPECT_EQ(f.Lines.Items(2), added);
  f.Lines.SetActiveIndex(2);
  f.Lines.MoveDown();
  EXPECT_EQ(f.Lines.Items(1), added);
  EXPECT_EQ(f.Lines.ActiveIndex(), 1);
  f.Lines.MoveUp();
  EXPECT_EQ(f.Lines.Items(2), added);
  IListDataEdit* edit = added;
  EXPECT_EQ(f.Lines.Remove(edit), 2);
  EXPECT_EQ(f.Lines.Remove(edit), -1);
  EXPECT_EQ(f.Lines.Active(), nullptr);  // the index was left as it was
}

TEST(BreakLineList, RemovingANodeFromEveryLine) {
  TLinesFixture f;
  f.Line({0, 6, 12});
  f.Line({2, 6, 10, 6, 24});  // the node twice
  f.Line({6, 7, 8}, true);
  const auto added = f.Lines.RemoveNode(f.N(6));
  EXPECT_EQ(added.size(), 3u);
  for (const TBreakLine* line : f.Lines) EXPECT_FALSE(line->HasNode(f.N(6)));
  EXPECT_EQ(f.N(6)->BreakNodeCount, 0);
  std::vector<std::vector<int>> sequences;
  for (const TBreakLine* l : f.Lines) sequences.push_back(f.Sequence(*l));
  EXPECT_EQ(sequences, (std::vector<std::vector<int>>{{0}, {2}, {7, 8}, {12}, {24}, {10}}));
  EXPECT_FALSE(f.Lines.ContainsData(f.N(6)));
  EXPECT_TRUE(f.Lines.ContainsData(f.N(24)));
  EXPECT_EQ(f.CountsTrue(), "");
}

TEST(BreakLineList, NearestVisibleLineAndCompoundUndo) {
  TLinesFixture f;
  TBreakLine* near = f.Line({0, 4});
  TBreakLine* hidden = f.Line({5, 9});
  TBreakLine* far = f.Line({20, 24});
  f.Line({});
  EXPECT_FALSE(f.Lines.GetClosestEdit({2, 1.1, 0}).Valid());
  near->SetVisible(true);
  far->SetVisible(true);
  const TClosestEdit closest = f.Lines.GetClosestEdit({2, 1.1, 0});
  EXPECT_EQ(closest.Data, static_cast<IListDataEdit*>(near));
  EXPECT_FLOAT_EQ(closest.Distance, 1.1f);
  (void)hidden;

  // One item over the lines holding a node, undone together.
  TBreakLine* other = f.Line({4, 9});
  const TUndoPtr undo = f.Lines.GetUndo(nullptr, f.N(4), UndoActionDelete);
  near->Delete(1);
  other->Delete(0);
  undo->Undo();
  EXPECT_EQ(f.Sequence(*near), (std::vector<int>{0, 4}));
  EXPECT_EQ(f.Sequence(*other), (std::vector<int>{4, 9}));
  EXPECT_EQ(f.CountsTrue(), "");
  EXPECT_EQ(std::static_pointer_cast<TUndoList>(f.Lines.GetUndo(nullptr, f.N(13), UndoActionDelete))->Count(), 0);
}

TEST(BreakLineList, StoredBlockAndClipboard) {
  TLinesFixture f;
  f.Line({1, 2}, false, bltCrest)->SetDescription(QStringLiteral("Crest"));
  f.Line({3}, true);
  TMemoryStream stream;
  f.Lines.StreamData(rwWrite, TFileVersion::Create(1, 27), &f.Tin.Nodes, stream);
  const std::vector<uint8_t> expected = {2, 0, 0, 0,                                   // two lines
                                         1, 1, 0, 2, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0,  // crest, open
                                         1, 0, 1, 1, 0, 0, 0, 4, 0, 0, 0, 0};            // general, closed
  EXPECT_EQ(stream.Bytes(), expected);
  stream.SetPosition(0);
  TBreakLines read(&f.Tin.Nodes, f.Tin.Elements.get());
  read.StreamData(rwRead, TFileVersion::Create(1, 27), &f.Tin.Nodes, stream);
  ASSERT_EQ(read.Count(), 2);
  EXPECT_EQ(read.ActiveIndex(), 0);
  EXPECT_EQ(f.Sequence(*read.Items(0)), (std::vector<int>{1, 2}));
  EXPECT_EQ(read.Items(1)->Closed(), true);
  read.RemoveAll();
  EXPECT_EQ(f.CountsTrue(), "");

  EXPECT_EQ(f.Lines.ClipboardStrings(),
            QStringLiteral("Break Lines 1\r\nCrest\r\nNode Number\tX\tY\tZ\r\n2\t1.0000\t0.0000\t1.0000\r\n"
                           "3\t2.0000\t0.0000\t2.0000\r\n\r\n\r\n"
                           "Break Lines 1\r\n\r\nNode Number\tX\tY\tZ\r\n4\t3.0000\t0.0000\t3.0000\r\n\r\n\r\n"));
}

namespace {
class BreakLineRenderTest : public TGLTest {};
}  // namespace

TEST_F(BreakLineRenderTest, VisibleLineAndFocusedActiveNode) {
  TTinLists tin;
  tin.Grid(4, 2, 64);  // nodes (i, j) at (64 i, 64 j), z = x + 2 y within the view's depth
  for (int i = 0; i < tin.Nodes.Count(); ++i) tin.At(i)->CoOrd.z = 0;
  TBreakLine line(bltGeneral, false, &tin.Nodes, tin.Elements.get());
  for (int n : {5, 6, 7}) line.Add(tin.At(n));  // along y = 64 from x = 0 to 128
  line.InitialiseGraphics();
  ASSERT_TRUE(line.GraphicsInitialised());
  EXPECT_EQ(line.VBO->VBOCount, 3);
  // Hidden after set-up: nothing drawn.
  line.Render(PixelUniforms());
  EXPECT_TRUE(InkBox(0, 100).Empty());
  line.SetVisible(true);
  line.Render(PixelUniforms());
  SaveImage(QStringLiteral("break-line"));
  // Yellow along the line, left of x = 128; nothing beyond.
  EXPECT_EQ(RGB(64, 64) & 0xFFFF00u, 0xFFFF00u);
  EXPECT_EQ(RGB(180, 64), 0u);
  // Focused: the active node in red over it.
  line.SetActiveIndex(2);
  line.Focused = true;
  Clear();
  line.Render(PixelUniforms());
  EXPECT_EQ(RGB(128, 64), 0xFF0000u);
  // An edit refreshes the buffer: the line now ends at node 8 (x = 192).
  line.Add(tin.At(8));
  line.glDataInvalidate();
  Clear();
  line.Render(PixelUniforms());
  EXPECT_EQ(RGB(170, 64) & 0xFFFF00u, 0xFFFF00u);
  EXPECT_EQ(GLErrors(), QString());
}
