// The surface file: the bytes of a small surface at 1.27, older files read
// through each version gate, and files that are not surface files, newer,
// cut short or naming nodes that are not there.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <set>

#include "core/Exceptions.h"
#include "core/FileVerify.h"
#include "core/Stream.h"
#include "surface/ArraySurface.h"
#include "surface/Surface.h"
#include "surface/TriangleCorners.h"
#include "tests/support/RecordingUpdateUI.h"
#include "tests/support/ScriptedPlatform.h"

namespace {

using TBytes = std::vector<uint8_t>;

TBytes operator+(TBytes A, const TBytes& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}
TBytes Int32(int32_t Value) {
  TBytes bytes(4);
  std::memcpy(bytes.data(), &Value, 4);
  return bytes;
}
TBytes Doubles(std::initializer_list<double> Values) {
  TBytes bytes;
  for (const double v : Values) {
    uint8_t b[8];
    std::memcpy(b, &v, 8);
    bytes.insert(bytes.end(), b, b + 8);
  }
  return bytes;
}
TBytes Text(const char* Ansi) {
  const auto length = static_cast<int32_t>(std::strlen(Ansi));
  return Int32(length) + TBytes(Ansi, Ansi + length);
}

// Three nodes, one triangle, one open crest line over the first two nodes.
void MakeSmall(TSurface& Surface) {
  Surface.Nodes()->AddData({0, 0, 1});
  Surface.Nodes()->AddData({10, 0, 2});
  Surface.Nodes()->AddData({0, 10, 3});
  Surface.Elements()->Add(Surface.Nodes()->GetNode(0), Surface.Nodes()->GetNode(1), Surface.Nodes()->GetNode(2));
  TBreakLine* line = Surface.AddBreakLine(bltCrest, false);
  line->Add(Surface.Nodes()->GetNodeSurface(0));
  line->Add(Surface.Nodes()->GetNodeSurface(1));
  line->SetVisible(true);
}

TBytes Write(TSurface& Surface, TFileVersion Version) {
  TMemoryStream stream;
  TFileVerify::Stream(TSurface::VerifyText, Version, &stream);
  Surface.StreamData(rwWrite, Version, stream, nullptr);
  return stream.Bytes();
}

// Nodes as positions, triangles and lines as node indices.
struct TSurfaceContent {
  std::vector<std::array<double, 3>> Nodes;
  std::vector<std::array<int, 3>> Triangles;
  std::vector<std::vector<int>> Lines;
  bool operator==(const TSurfaceContent&) const = default;
};

TSurfaceContent Content(const TSurface& Surface) {
  TSurfaceContent content;
  const TListNodeSurface& nodes = *Surface.Nodes();
  for (int i = 0; i < nodes.Count(); ++i) content.Nodes.push_back({nodes.GetNode(i)->CoOrd.x, nodes.GetNode(i)->CoOrd.y, nodes.GetNode(i)->CoOrd.z});
  for (int t = 0; t < Surface.Elements()->Count(); ++t) {
    const TElementSurface* e = Surface.Elements()->GetElement(t);
    content.Triangles.push_back({nodes.IndexOf(e->Node(0)), nodes.IndexOf(e->Node(1)), nodes.IndexOf(e->Node(2))});
  }
  for (const TBreakLine* line : *Surface.GetBreakLines()) {
    content.Lines.emplace_back();
    for (const TNodeSurface* node : *line) content.Lines.back().push_back(nodes.IndexOf(node));
  }
  return content;
}

void Read(TSurface& Surface, const TBytes& Bytes) {
  TMemoryStream stream(Bytes);
  Surface.StreamSurfaceFile(rwRead, nullptr, stream);
}

}  // namespace

TEST(SurfaceFile, SmallSurfaceByteForByte) {
  TSurface surface;
  MakeSmall(surface);
  const TBytes header = Text("Vesk DTM Surface 1.27");
  const TBytes node = Int32(0);  // no values, then the position, tag and code
  const TBytes nodeBlock =
      Int32(0)                                                        // description
      + TBytes{0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0}           // x, y, z formats
      + Int32(3)                                                      // N
      + node + Doubles({0, 0, 1}) + Int32(0) + Int32(0)               //
      + node + Doubles({10, 0, 2}) + Int32(0) + Int32(0)              //
      + node + Doubles({0, 10, 3}) + Int32(0) + Int32(0)              //
      + TBytes{1, 0} + Int32(0)                                       // visible, graphic active, value types
      + TBytes{0} + Doubles({0})                                      // data generation
      + TBytes{0, 4, 0, 0, 255, 0, 2, 0, 0, 0, 0, 4, 255, 0, 0, 0, 2, 0, 0,  // render options
               0, 0, 4, 255, 0, 0, 0, 1, 0, 0, 0, 1, 3, 0, 0, 0, 1};
  // No obsolete byte after the node block at 1.27.
  const TBytes kmlStyles = {
      0, 128, 128, 128, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 240,
      63, 0, 255, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      36, 64, 0, 255, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 255, 0, 0, 0,
      0, 0, 0, 0, 0, 128, 128, 128, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 255, 255,
      0, 0, 0, 0, 0, 0};
  const TBytes edges = TBytes{1} + Int32(3)                      // visible, E
                       + Int32(2) + Int32(1) + Int32(2)          //
                       + Int32(2) + Int32(2) + Int32(3)          //
                       + Int32(2) + Int32(3) + Int32(1);
  // ... ending with the value index shown, -1.
  const TBytes triangleRenderOptions = {
      0, 4, 0, 255, 0, 0, 1, 0, 0, 0, 0, 4, 255, 0, 0, 0, 2, 0, 0, 0,
      0, 4, 255, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 136, 195, 64, 0, 0,
      0, 0, 0, 0, 240, 63, 0, 0, 0, 0, 0, 0, 20, 64, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 128, 128, 128, 0, 1, 0, 0, 0,
      0, 4, 255, 0, 0, 0, 1, 0, 0, 0, 0, 255, 0, 0, 128, 64, 0, 0, 0, 0,
      0, 0, 0, 0, 200, 66, 50, 0, 0, 0, 0, 255, 255, 255, 255};
  const TBytes triangleBlock = kmlStyles + TBytes{1}  // visible
                               + edges + Int32(1)     // T
                               + Int32(3) + Int32(1) + Int32(2) + Int32(3) + triangleRenderOptions;
  const TBytes breakLines = Int32(1)                                   // L
                            + TBytes{1, 1, 0} + Int32(2)               // active, crest, open, n
                            + Int32(1) + Int32(2) + TBytes{1};        // node numbers, visible
  TMemoryStream stream;
  auto ui = std::make_shared<TRecordingUpdateUI>();
  surface.StreamSurfaceFile(rwWrite, ui, stream);
  EXPECT_EQ(stream.Bytes(), header + nodeBlock + triangleBlock + breakLines);
  EXPECT_EQ(ui->Initialised, QStringList{"Writing Vesk Surface File"});
  EXPECT_EQ(ui->Finalised, 1);

  TSurface read;
  auto readUI = std::make_shared<TRecordingUpdateUI>();
  stream.SetPosition(0);
  read.StreamSurfaceFile(rwRead, readUI, stream);
  EXPECT_EQ(Content(read), Content(surface));
  EXPECT_EQ(readUI->Initialised, QStringList{"Reading Vesk Surface File"});
  EXPECT_EQ(read.Nodes()->GetNodeSurface(0)->BreakNodeCount, 1);
  EXPECT_EQ(read.GetBreakLines()->ActiveIndex(), 0);
  EXPECT_EQ(read.GetBreakLines()->Items(0)->Elements(), read.Elements());
  // Circles and limits are made on reading, not stored.
  EXPECT_DOUBLE_EQ(read.Elements()->GetElement(0)->CircumCircle.R(), surface.Elements()->GetElement(0)->CircumCircle.R());

  // An empty surface: N = 0, E = 0, T = 0, L = 0.
  TSurface empty;
  const TBytes bytes = Write(empty, TFileVersion::Create());
  EXPECT_EQ(TBytes(bytes.end() - 4, bytes.end()), Int32(0));
  TSurface emptyRead;
  Read(emptyRead, bytes);
  EXPECT_EQ(Content(emptyRead), TSurfaceContent{});
}

TEST(SurfaceFile, OlderFilesThroughTheirGates) {
  TSurface surface;
  MakeSmall(surface);
  surface.Nodes()->SetDescription(QStringLiteral("Survey"));
  struct TCase {
    int Minor;
    bool Lines, LineVisible, Description;
  };
  // Each gate at the version before it and at its own: the description
  // (1.1), visible bytes (1.2), boundary edges and value types (1.4), node
  // values (1.6), one-byte strings (1.7), formats (1.8), break lines (1.10),
  // KML styles (1.19), the obsolete byte (up to 1.22), the lines' visible
  // byte (1.25).
  const TCase cases[] = {{0, false, false, false},  {1, false, false, true},  {2, false, false, true},
                         {3, false, false, true},   {4, false, false, true},  {5, false, false, true},
                         {6, false, false, true},   {7, false, false, true},  {8, false, false, true},
                         {9, false, false, true},   {10, true, false, true},  {18, true, false, true},
                         {19, true, false, true},   {22, true, false, true},  {23, true, false, true},
                         {24, true, false, true},   {25, true, true, true},   {27, true, true, true}};
  std::map<int, TBytes> files;
  for (const TCase& c : cases) {
    const TBytes bytes = Write(surface, TFileVersion::Create(1, c.Minor));
    files[c.Minor] = bytes;
    TSurface read;
    Read(read, bytes);
    TSurfaceContent expected = Content(surface);
    if (!c.Lines) expected.Lines.clear();
    EXPECT_EQ(Content(read), expected) << "1." << c.Minor;
    EXPECT_EQ(read.Nodes()->GetDescription(), c.Description ? QStringLiteral("Survey") : QString()) << "1." << c.Minor;
    if (c.Lines) {
      EXPECT_EQ(read.GetBreakLines()->Items(0)->GetVisible(), c.LineVisible) << "1." << c.Minor;
    }
    // Before 1.4 the boundary is made from the triangles.
    EXPECT_EQ(read.Elements()->BoundaryEdgeList->Count(), 3) << "1." << c.Minor;
  }
  // The break-line block closes the file from 1.10, its records with the
  // visible byte from 1.25.
  const TBytes lineRecord = Int32(1) + TBytes{1, 1, 0} + Int32(2) + Int32(1) + Int32(2);
  const auto tail = [&files](int Minor, std::size_t Size) { return TBytes(files[Minor].end() - static_cast<std::ptrdiff_t>(Size), files[Minor].end()); };
  EXPECT_EQ(tail(10, lineRecord.size()), lineRecord);
  EXPECT_EQ(tail(24, lineRecord.size()), lineRecord);
  EXPECT_EQ(tail(25, lineRecord.size() + 1), lineRecord + TBytes{1});
  EXPECT_NE(tail(9, lineRecord.size()), lineRecord);
  // The obsolete byte behind the node block, up to 1.22 only.
  std::map<int, TBytes> nodeBlocks;
  for (const int minor : {22, 23}) {
    TMemoryStream nodes;
    surface.Nodes()->StreamData(rwWrite, TFileVersion::Create(1, minor), nodes, nullptr);
    nodeBlocks[minor] = nodes.Bytes();
    EXPECT_TRUE(std::equal(nodes.Bytes().begin(), nodes.Bytes().end(), files[minor].begin() + 25)) << minor;
  }
  EXPECT_EQ(nodeBlocks[22], nodeBlocks[23] + TBytes{0});
}

TEST(SurfaceFile, ForeignNewerAndDamagedFilesLeaveTheSurface) {
  TSurface source;
  MakeSmall(source);
  const TBytes good = Write(source, TFileVersion::Create());

  // The surface read into already holds other data and a line.
  const auto prepared = [] {
    auto surface = std::make_unique<TSurface>();
    surface->Nodes()->AddData({5, 5, 5});
    surface->Nodes()->AddData({6, 5, 5});
    TBreakLine* line = surface->AddBreakLine(bltGeneral, false);
    line->Add(surface->Nodes()->GetNodeSurface(0));
    line->Add(surface->Nodes()->GetNodeSurface(1));
    return surface;
  };
  const TSurfaceContent before = Content(*prepared());

  // Not a surface file: said so, nothing read.
  {
    auto surface = prepared();
    Scripted().Reset();
    Scripted().Answer(mrOk);
    TBytes foreign = good;
    foreign[9] = 'X';  // "Vesk XTM Surface"
    Read(*surface, foreign);
    ASSERT_EQ(Scripted().Asked().size(), 1u);
    EXPECT_EQ(Scripted().Asked()[0].Text, QStringLiteral("The selected file is not a valid Vesk Surface File."));
    EXPECT_EQ(Content(*surface), before);
  }
  // Newer: the header check's message, then this one.
  {
    auto surface = prepared();
    Scripted().Reset();
    Scripted().Answer(mrOk);
    Scripted().Answer(mrOk);
    TBytes newer = good;
    newer[24] = '8';  // 1.28
    Read(*surface, newer);
    ASSERT_EQ(Scripted().Asked().size(), 2u);
    EXPECT_EQ(Scripted().Asked()[0].Text, MsgNewerFileVersion);
    EXPECT_EQ(Scripted().Asked()[1].Text, QStringLiteral("The selected file is not a valid Vesk Surface File."));
    EXPECT_EQ(Content(*surface), before);
  }
  // Cut short anywhere after the header: an error, and the surface as it was
  // (its line still counting its nodes).
  for (std::size_t keep = 30; keep < good.size(); keep += 37) {
    auto surface = prepared();
    const TBytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(keep));
    EXPECT_THROW(Read(*surface, cut), EVesk) << keep;
    EXPECT_EQ(Content(*surface), before) << keep;
    EXPECT_EQ(surface->Nodes()->GetNodeSurface(0)->BreakNodeCount, 1);
  }
  // A whole file replaces nodes, triangles and lines: the old line is gone,
  // not left naming nodes the read removed.
  auto surface = prepared();
  Read(*surface, good);
  EXPECT_EQ(Content(*surface), Content(source));
}

// A surface of a set reads a file: the set lists the surface's node list as
// it now is (the list it held before is freed with the read), parented to
// the set, at the surface's place.
TEST(SurfaceFile, ASurfaceOfASetReadsItsFile) {
  TSurface source;
  MakeSmall(source);
  const TBytes good = Write(source, TFileVersion::Create());
  TArraySurface set;
  set.Add();
  const ISurfacePtr target = set.Add();
  set.Add();
  set.SetActiveIndex(1);
  TMemoryStream stream(good);
  target->StreamSurfaceFile(rwRead, nullptr, stream);
  ASSERT_EQ(set.Count(), 3);
  EXPECT_EQ(set.GetSurface(1), target);
  EXPECT_EQ(set.GetNodes(1), target->GetNodesSurface());
  EXPECT_EQ(set.GetActiveDataList(), target->GetNodesSurface());
  EXPECT_EQ(target->GetNodesSurface()->GetParent(), &set);
  EXPECT_EQ(set.GetNodes(1)->Count(), 3);
  EXPECT_EQ(Content(*std::dynamic_pointer_cast<TSurface>(target)), Content(source));
}

// Loaded triangles are checked: a record naming a node that is not there,
// naming one node twice, or repeating another triangle's corners (in any
// order) is left out and reported, the rest kept. A node deleted with its
// triangles afterwards touches no freed triangle (it did with the last two).
TEST(SurfaceFile, DamagedTrianglesAreLeftOutAndReported) {
  TSurface surface;
  for (const TCoOrd& p : {TCoOrd(0, 0, 1), TCoOrd(10, 0, 2), TCoOrd(0, 10, 3), TCoOrd(10, 10, 4)}) surface.Nodes()->AddData(p);
  const auto node = [&surface](int i) { return surface.Nodes()->GetNode(i); };
  surface.Elements()->Add(node(0), node(1), node(2));
  surface.Elements()->Add(node(1), node(3), node(2));
  const TBytes bytes = Write(surface, TFileVersion::Create());
  // The second triangle's record: three corners, node numbers 2, 4, 3.
  const TBytes record = Int32(3) + Int32(2) + Int32(4) + Int32(3);
  const auto at = std::search(bytes.begin(), bytes.end(), record.begin(), record.end()) - bytes.begin();
  ASSERT_LT(at, static_cast<std::ptrdiff_t>(bytes.size()));
  struct TCase {
    const char* Name;
    std::array<int32_t, 3> Corners;
    const char* Report;
  };
  const TCase cases[] = {
      {"node 0", {2, 0, 3}, "1 damaged triangle(s) were left out: 1 naming a node that is not in the file."},
      {"beyond the nodes", {2, 9, 3}, "1 damaged triangle(s) were left out: 1 naming a node that is not in the file."},
      {"a node twice", {2, 2, 3}, "1 damaged triangle(s) were left out: 1 naming one node twice."},
      {"the first triangle again", {2, 3, 1}, "1 damaged triangle(s) were left out: 1 repeating the corners of another triangle."},
      {"the first triangle turned", {3, 2, 1}, "1 damaged triangle(s) were left out: 1 repeating the corners of another triangle."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBytes damaged = bytes;
    for (int k = 0; k < 3; ++k) std::copy_n(Int32(c.Corners[k]).begin(), 4, damaged.begin() + at + 4 * (k + 1));
    TSurface read;
    Scripted().Reset();
    Scripted().Answer(mrOk);
    Read(read, damaged);
    ASSERT_EQ(Scripted().Asked().size(), 1u);
    EXPECT_EQ(Scripted().Asked()[0].Type, mtWarning);
    EXPECT_EQ(Scripted().Asked()[0].Text, QString::fromLatin1(c.Report));
    ASSERT_EQ(read.Elements()->Count(), 1);
    EXPECT_EQ(Content(read).Triangles, (std::vector<std::array<int, 3>>{{0, 1, 2}}));
    for (int i = 0; i < read.Nodes()->Count(); ++i)
      for (const TNodeContainer* e : read.Nodes()->GetNode(i)->Elements) EXPECT_EQ(e, read.Elements()->GetElement(0));
    // The boundary is made again round what was kept.
    EXPECT_EQ(read.Elements()->BoundaryEdgeList->Count(), 3);
    TNode3D* gone = read.Nodes()->GetNode(1);
    EXPECT_TRUE(read.DeleteNodeAndElements(gone));
    EXPECT_EQ(read.Elements()->Count(), 0);
    EXPECT_EQ(read.Nodes()->Count(), 3);
  }
  Scripted().Reset();
  // A sound file reads without a word.
  TSurface sound;
  Read(sound, bytes);
  EXPECT_EQ(sound.Elements()->Count(), 2);
  EXPECT_TRUE(Scripted().Asked().empty());

  // A third triangle on an edge two others share (a fold over it) is left
  // out too: the boundary, toggled by each triangle on an edge, kept the
  // edge, and the node was freed under it.
  TSurface three;
  for (const TCoOrd& p : {TCoOrd(0, 0, 1), TCoOrd(10, 0, 2), TCoOrd(0, 10, 3), TCoOrd(10, 10, 4), TCoOrd(20, 0, 5)})
    three.Nodes()->AddData(p);
  const auto corner = [&three](int i) { return three.Nodes()->GetNode(i); };
  three.Elements()->Add(corner(0), corner(1), corner(2));
  three.Elements()->Add(corner(1), corner(3), corner(2));
  three.Elements()->Add(corner(1), corner(4), corner(3));
  TBytes folded = Write(three, TFileVersion::Create());
  // The third record, 2 5 4, made 2 5 3: on the edge 2 3 of the first two.
  const TBytes third = Int32(3) + Int32(2) + Int32(5) + Int32(4);
  const auto at3 = std::search(folded.begin(), folded.end(), third.begin(), third.end()) - folded.begin();
  ASSERT_LT(at3, static_cast<std::ptrdiff_t>(folded.size()));
  std::copy_n(Int32(3).begin(), 4, folded.begin() + at3 + 12);
  TSurface read;
  Scripted().Answer(mrOk);
  Read(read, folded);
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Text,
            QStringLiteral("1 damaged triangle(s) were left out: 1 on an edge two other triangles share."));
  EXPECT_EQ(Content(read).Triangles, (std::vector<std::array<int, 3>>{{0, 1, 2}, {1, 3, 2}}));
  EXPECT_EQ(read.Elements()->BoundaryEdgeList->Count(), 4);
  for (const int i : {2, 1}) {
    TNode3D* gone = read.Nodes()->GetNode(i);
    EXPECT_TRUE(read.DeleteNodeAndElements(gone)) << i;
  }
  EXPECT_EQ(read.Elements()->Count(), 0);
  Scripted().Reset();
}

// The reader checks all records at once by node position and takes them
// one by one only when that finds a copy or a fold: the check must find
// every copy (in any corner order) and every fold, honour the records left
// out, and give a sound set's free edges ascending (the stored boundary is
// compared with them).
TEST(SurfaceFile, IndexedCornerCheckFindsCopiesAndFolds) {
  using TCorners = std::array<int32_t, 3>;
  struct TCase {
    const char* Name;
    std::vector<TCorners> Triangles;
    std::vector<uint8_t> Skip;
    bool Sound;
    std::vector<uint64_t> Free;
  };
  const std::vector<uint64_t> square = {IndexedEdgeKey(0, 1), IndexedEdgeKey(0, 2), IndexedEdgeKey(1, 3),
                                        IndexedEdgeKey(2, 3)};
  const TCase cases[] = {
      {"two on an edge", {{0, 1, 2}, {1, 3, 2}}, {}, true, square},
      {"the second written from another corner", {{0, 1, 2}, {2, 1, 3}}, {}, true, square},
      {"a copy turned", {{0, 1, 2}, {1, 3, 2}, {2, 0, 1}}, {}, false, {}},
      {"a copy reversed", {{4, 1, 2}, {2, 1, 4}}, {}, false, {}},
      {"a third on an edge", {{0, 1, 2}, {1, 3, 2}, {1, 4, 2}}, {}, false, {}},
      {"the third left out", {{0, 1, 2}, {1, 3, 2}, {1, 4, 2}}, {0, 0, 1}, true, square},
      {"none", {}, {}, true, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TIndexedCornerCheck check = CheckIndexedCorners(c.Triangles, c.Skip, 5);
    EXPECT_EQ(check.Sound, c.Sound);
    EXPECT_EQ(check.FreeEdges, c.Free);
  }
}

// The one-by-one check (the readers' and imports' when copies or folds are
// about) answers as a set of corner sets and a count per edge do, whether
// its tables grow from empty or from a reserve too small or large enough:
// drawn from few nodes, the triangles repeat corners and fold over edges
// often. The readers take in what is neither; the surface read also takes
// in the triangles the list held, whatever they are (edges of three).
TEST(SurfaceFile, TriangleCornersAnswerAsSetsAndCountsDo) {
  TSurface surface;
  constexpr int nodeCount = 40;
  for (int i = 0; i < nodeCount; ++i) surface.Nodes()->AddData({1.5 * i, 0.25 * i, 0});
  using TKey = std::array<const TNode3D*, 3>;
  using TEdge = std::pair<const TNode3D*, const TNode3D*>;
  const auto edge = [](const TNode3D* A, const TNode3D* B) { return A < B ? TEdge(A, B) : TEdge(B, A); };
  for (const std::size_t reserve : {std::size_t(0), std::size_t(10), std::size_t(5000)}) {
    SCOPED_TRACE(reserve);
    TTriangleCorners made;
    if (reserve > 0) made.Reserve(reserve);
    std::set<TKey> corners;
    std::map<TEdge, int> uses;
    std::mt19937 engine(static_cast<unsigned>(reserve) + 1);
    std::uniform_int_distribution<int> pick(0, nodeCount - 1);
    for (int i = 0; i < 4000; ++i) {
      TKey t;
      do {
        for (const TNode3D*& n : t) n = surface.Nodes()->GetNode(pick(engine));
      } while (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]);
      TKey key = t;
      std::sort(key.begin(), key.end());
      const bool copy = corners.contains(key);
      const int ab = uses[edge(t[0], t[1])], bc = uses[edge(t[1], t[2])], ca = uses[edge(t[2], t[0])];
      const bool folds = ab >= 2 || bc >= 2 || ca >= 2;
      if (made.Made(t[0], t[1], t[2]) != copy || made.Folds(t[0], t[1], t[2]) != folds || made.Uses(t[0], t[1]) != ab ||
          made.Uses(t[2], t[1]) != bc) {
        ADD_FAILURE() << "triangle " << i << ": copy " << copy << ", edge uses " << ab << " " << bc << " " << ca;
        break;
      }
      if ((!copy && !folds) || i % 7 == 0) {
        made.Add(t[0], t[1], t[2]);
        corners.insert(key);
        for (const TEdge& e : {edge(t[0], t[1]), edge(t[1], t[2]), edge(t[2], t[0])}) ++uses[e];
      }
    }
  }
}

// Judged sound enough to keep: bytes after the surface (the file holds all
// it announces; another container may follow it), and a triangle stored
// clockwise (a folded one: kept as stored; it holds no point, and edits
// treat it as any other triangle).
TEST(SurfaceFile, TrailingBytesAndFoldedTrianglesAreKept) {
  TSurface surface;
  for (const TCoOrd& p : {TCoOrd(0, 0, 1), TCoOrd(10, 0, 2), TCoOrd(0, 10, 3), TCoOrd(10, 10, 4)}) surface.Nodes()->AddData(p);
  const auto node = [&surface](int i) { return surface.Nodes()->GetNode(i); };
  surface.Elements()->Add(node(0), node(1), node(2));
  surface.Elements()->Add(node(1), node(3), node(2));
  TBytes bytes = Write(surface, TFileVersion::Create());
  Scripted().Reset();
  {
    TSurface read;
    Read(read, bytes + TBytes{1, 2, 3, 4, 5});
    EXPECT_EQ(Content(read), Content(surface));
  }
  // The second triangle turned: 2, 3, 4 (clockwise).
  const TBytes record = Int32(3) + Int32(2) + Int32(4) + Int32(3);
  const auto at = std::search(bytes.begin(), bytes.end(), record.begin(), record.end()) - bytes.begin();
  std::copy_n(Int32(3).begin(), 4, bytes.begin() + at + 8);
  std::copy_n(Int32(4).begin(), 4, bytes.begin() + at + 12);
  TSurface read;
  Read(read, bytes);
  EXPECT_TRUE(Scripted().Asked().empty());
  EXPECT_EQ(Content(read).Triangles, (std::vector<std::array<int, 3>>{{0, 1, 2}, {1, 2, 3}}));
  EXPECT_TRUE(std::isnan(read.Elevation({7, 7, 0})));
  EXPECT_NEAR(read.Elevation({2, 2, 0}), 1.6, 1e-12);
  TNode3D* corner = read.Nodes()->GetNode(3);
  EXPECT_TRUE(read.DeleteNodeAndElements(corner));
  EXPECT_EQ(read.Elements()->Count(), 1);
}

// The stored boundary must be the triangles' free edges: one naming a node
// no triangle uses (or missing an edge) is made again from the triangles. It
// kept the node after the node was deleted, and freeing the list reached it.
TEST(SurfaceFile, StoredBoundaryFollowsTheTriangles) {
  TSurface surface;
  for (const TCoOrd& p : {TCoOrd(0, 0, 1), TCoOrd(10, 0, 2), TCoOrd(0, 10, 3), TCoOrd(10, 10, 4), TCoOrd(20, 20, 5)})
    surface.Nodes()->AddData(p);
  const auto node = [&surface](int i) { return surface.Nodes()->GetNode(i); };
  surface.Elements()->Add(node(0), node(1), node(2));
  surface.Elements()->Add(node(1), node(3), node(2));
  const TBytes bytes = Write(surface, TFileVersion::Create());
  // The first edge record (two nodes), made to end at the loose node 5.
  const TBytes count = Int32(4);
  const auto at = std::search(bytes.begin(), bytes.end(), count.begin(), count.end()) - bytes.begin();
  ASSERT_LT(at, static_cast<std::ptrdiff_t>(bytes.size()));
  ASSERT_EQ(TBytes(bytes.begin() + at + 4, bytes.begin() + at + 8), Int32(2));
  for (const int32_t far : {5, 0}) {
    SCOPED_TRACE(far);
    TBytes damaged = bytes;
    std::copy_n(Int32(far).begin(), 4, damaged.begin() + at + 12);
    TSurface read;
    Read(read, damaged);
    ASSERT_EQ(read.Elements()->BoundaryEdgeList->Count(), 4);
    for (int i = 0; i < 4; ++i) {
      const TTwoDEdge* edge = read.Elements()->BoundaryEdgeList->Edge(i);
      EXPECT_NE(edge->GetNode(0), read.Nodes()->GetNode(4));
      EXPECT_NE(edge->GetNode(1), read.Nodes()->GetNode(4));
    }
    TNode3D* loose = read.Nodes()->GetNode(4);
    EXPECT_TRUE(read.DeleteNodeAndElements(loose));
  }
  // A sound boundary is kept as stored: the file writes back the same.
  TSurface sound;
  Read(sound, bytes);
  EXPECT_EQ(Write(sound, TFileVersion::Create()), bytes);
}

// Writing reports over one range, nodes plus triangles, one step each (the
// triangles reported byte positions, past the end at the first of them).
TEST(SurfaceFile, WritingProgressRunsOverNodesAndTriangles) {
  TSurface surface;
  MakeSmall(surface);
  surface.Nodes()->AddData({10, 10, 4});
  surface.Elements()->Add(surface.Nodes()->GetNode(1), surface.Nodes()->GetNode(3), surface.Nodes()->GetNode(2));
  auto ui = std::make_shared<TRecordingUpdateUI>();
  TMemoryStream stream;
  surface.StreamSurfaceFile(rwWrite, ui, stream);
  EXPECT_EQ(ui->Initialised, QStringList{"Writing Vesk Surface File"});
  EXPECT_EQ(ui->InitialisedMax, std::vector<int>{6});
  EXPECT_EQ(ui->Steps, 6);
  EXPECT_TRUE(ui->Progress.empty()) << ui->Progress.size() << " positions, the first " << ui->Progress.front();
  EXPECT_EQ(ui->Finalised, 1);
}

// A triangle that lost a corner (its node left the list under it) is left
// out of the file, which could only name node 0 for the corner; the open
// model keeps it: saving changes nothing (the triangle was freed by a save).
TEST(SurfaceFile, SavingLeavesTheModelAsItWas) {
  TSurface surface;
  for (const TCoOrd& p : {TCoOrd(0, 0, 1), TCoOrd(10, 0, 2), TCoOrd(0, 10, 3), TCoOrd(10, 10, 4)}) surface.Nodes()->AddData(p);
  const auto node = [&surface](int i) { return surface.Nodes()->GetNode(i); };
  surface.Elements()->Add(node(0), node(1), node(2));
  surface.Elements()->Add(node(1), node(3), node(2));
  surface.Nodes()->DeleteIndexAndFree(3);
  ASSERT_EQ(surface.Elements()->Count(), 2);
  ASSERT_FALSE(surface.Elements()->GetElement(1)->Valid());
  const TBytes bytes = Write(surface, TFileVersion::Create());
  EXPECT_EQ(surface.Elements()->Count(), 2);
  const TBytes again = Write(surface, TFileVersion::Create());
  EXPECT_EQ(again, bytes);
  Scripted().Reset();
  TSurface read;
  Read(read, bytes);
  EXPECT_TRUE(Scripted().Asked().empty());
  EXPECT_EQ(Content(read).Triangles, (std::vector<std::array<int, 3>>{{0, 1, 2}}));
}

// Node positions no survey holds are refused with a message naming them;
// a node without an elevation (NaN z) is one the surface keeps.
TEST(SurfaceFile, NodePositionsOutOfRangeAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct TCase {
    TCoOrd Position;
    const char* Message;  // empty: read
  } cases[] = {
      {{1e39, 0, 0}, "Node 2: The coordinate 1E39 is out of range: a coordinate must be a finite number no larger than 1E12 in size."},
      {{0, -inf, 0}, "Node 2: The coordinate -INF is out of range: a coordinate must be a finite number no larger than 1E12 in size."},
      {{nan, 0, 0}, "Node 2: The coordinate NAN is out of range: a coordinate must be a finite number no larger than 1E12 in size."},
      {{0, 0, 2e12}, "Node 2: The coordinate 2000000000000 is out of range: a coordinate must be a finite number no larger than 1E12 in size."},
      {{0, 0, nan}, ""},
      {{-1e12, 1e12, 1e12}, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message);
    TSurface source;
    source.Nodes()->AddData({5, 5, 5});
    source.Nodes()->AddData(c.Position);
    const TBytes bytes = Write(source, TFileVersion::Create());
    TSurface read;
    read.Nodes()->AddData({1, 1, 1});
    if (*c.Message) {
      try {
        Read(read, bytes);
        ADD_FAILURE() << "read";
      } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message));
      }
      EXPECT_EQ(read.Nodes()->Count(), 1);
    } else {
      Read(read, bytes);
      EXPECT_EQ(read.Nodes()->Count(), 2);
    }
  }
}

TEST(SurfaceFile, ProjectStreamAndNodesAndTrianglesAlone) {
  TSurface surface;
  MakeSmall(surface);
  // The project file's stream is the file's body.
  TMemoryStream stream;
  surface.StreamData(rwWrite, TFileVersion::Create(), stream, nullptr);
  const TBytes file = Write(surface, TFileVersion::Create());
  EXPECT_EQ(TBytes(file.begin() + 25, file.end()), stream.Bytes());
  TSurface read;
  stream.SetPosition(0);
  read.StreamData(rwRead, TFileVersion::Create(), stream, nullptr);
  EXPECT_EQ(Content(read), Content(surface));

  // Nodes and triangles alone: counts and records; a count beyond the data
  // ends in "Corrupt Data File" with the triangles read so far kept.
  TMemoryStream plain;
  plain.WriteValue(int32_t{3});
  for (int i = 0; i < 3; ++i) surface.Nodes()->GetNode(i)->StreamData(rwWrite, TFileVersion::Create(), plain);
  plain.WriteValue(int32_t{2});
  surface.Elements()->GetElement(0)->StreamData(rwWrite, TFileVersion::Create(), plain, surface.Nodes());
  plain.SetPosition(0);
  TSurface alone;
  try {
    alone.StreamNodesElements(TFileVersion::Create(), nullptr, plain);
    ADD_FAILURE() << "a missing triangle was not noticed";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Corrupt Data File"));
  }
  EXPECT_EQ(alone.Nodes()->Count(), 3);
  EXPECT_EQ(alone.Elements()->Count(), 1);
}

// The reader lays the node objects out in its own order; the list, each
// node's record and the triangles' corners stay as stored. Nodes in an
// order unrelated to their places, with tags and codes, a node without
// elevation and two nodes at one place.
TEST(SurfaceFile, NodesReadKeepTheStoredOrderAndRecords) {
  TSurface source;
  std::mt19937 engine(5);
  std::vector<TCoOrd> places;
  for (int i = 0; i < 30; ++i)
    for (int j = 0; j < 30; ++j) places.push_back({100.0 * i + (j % 3), 50.0 * j, 7.0 + i - j});
  std::shuffle(places.begin(), places.end(), engine);
  places[17].z = std::numeric_limits<double>::quiet_NaN();
  places.push_back(places[3]);
  for (const TCoOrd& p : places) source.Nodes()->AddData(p);
  for (int i = 0; i < source.Nodes()->Count(); i += 7) {
    TNode3D* node = source.Nodes()->GetNode(i);
    node->Tag = QStringLiteral("t%1").arg(i);
    if (i % 2) node->Code = QStringLiteral("c%1").arg(i);
  }
  source.Triangulate(nullptr);
  ASSERT_GT(source.Elements()->Count(), 1500);
  const TBytes bytes = Write(source, TFileVersion::Create());

  TSurface read;
  Read(read, bytes);
  const auto same = [](double A, double B) { return A == B || (std::isnan(A) && std::isnan(B)); };
  ASSERT_EQ(read.Nodes()->Count(), source.Nodes()->Count());
  for (int i = 0; i < source.Nodes()->Count(); ++i) {
    SCOPED_TRACE(i);
    const TNode3D *a = source.Nodes()->GetNode(i), *b = read.Nodes()->GetNode(i);
    EXPECT_TRUE(same(a->CoOrd.x, b->CoOrd.x) && same(a->CoOrd.y, b->CoOrd.y) && same(a->CoOrd.z, b->CoOrd.z));
    EXPECT_EQ(b->DataIndex(), i);
    EXPECT_EQ(QString(b->Tag), QString(a->Tag));
    EXPECT_EQ(QString(b->Code), QString(a->Code));
  }
  ASSERT_EQ(read.Elements()->Count(), source.Elements()->Count());
  for (int t = 0; t < source.Elements()->Count(); ++t) {
    const TElementSurface *a = source.Elements()->GetElement(t), *b = read.Elements()->GetElement(t);
    for (int k = 0; k < 3; ++k) ASSERT_EQ(b->Node(k)->DataIndex(), a->Node(k)->DataIndex());
  }
  // Written again, the same bytes.
  EXPECT_EQ(Write(read, TFileVersion::Create()), bytes);
}

// A node list cut short keeps the nodes a reader taking one record at a
// time keeps (the stored count refused, or the records whole before the cut
// and the one cut), with the stream's error; cut after its records, every
// node is read.
TEST(SurfaceFile, NodeListCutShortKeepsWhatARecordByRecordReadKeeps) {
  TSurface source;
  // Tags make each record longer than the least a record takes, so that a
  // cut late in the records passes the count's check.
  for (int i = 0; i < 10; ++i) {
    source.Nodes()->AddData({1.5 + i, 2.0 * (i % 3), 3});
    source.Nodes()->GetNode(i)->Tag = QStringLiteral("tag %1").arg(i, 16, 10, QLatin1Char('0'));
  }
  TMemoryStream written;
  source.Nodes()->StreamData(rwWrite, TFileVersion::Create(), written, nullptr);
  const TBytes bytes = written.Bytes();
  TMemoryStream one;
  source.Nodes()->GetNode(0)->StreamData(rwWrite, TFileVersion::Create(), one);
  const TBytes record = one.Bytes();
  const auto found = std::search(bytes.begin(), bytes.end(), record.begin(), record.end());
  ASSERT_NE(found, bytes.end());
  const auto start = static_cast<std::size_t>(found - bytes.begin()), size = record.size();
  ASSERT_LE(start + 10 * size, bytes.size());
  for (const std::size_t cut : {start + size / 2, start + 7 * size + 9, start + 10 * size - 1, start + 10 * size + 1}) {
    SCOPED_TRACE(cut - start);
    const TBytes cutBytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    TMemoryStream stream(cutBytes);
    TSurface read;
    EXPECT_THROW(read.Nodes()->StreamData(rwRead, TFileVersion::Create(), stream, nullptr), EReadError);
    // The records alone, read by the list's own loop one at a time.
    TMemoryStream records(cutBytes);
    records.SetPosition(static_cast<int64_t>(start) - 4);
    TSurface plain;
    try {
      plain.Nodes()->ReadData(TFileVersion::Create(), records, nullptr);
    } catch (const EReadError&) {
    }
    ASSERT_EQ(read.Nodes()->Count(), plain.Nodes()->Count());
    for (int i = 0; i < plain.Nodes()->Count(); ++i) {
      EXPECT_EQ(read.Nodes()->GetNode(i)->CoOrd.x, plain.Nodes()->GetNode(i)->CoOrd.x);
      EXPECT_EQ(QString(read.Nodes()->GetNode(i)->Tag), QString(plain.Nodes()->GetNode(i)->Tag));
    }
    if (cut > start + size) {
      EXPECT_GE(read.Nodes()->Count(), static_cast<int>((cut - start) / size));
    }
  }
}

// The reader files each kept record under its corners and makes the node
// links from that filing: with records left out before others (in the
// check that takes them all at once, or one by one after a copy), every
// node must still link exactly the triangles it is a corner of, in list
// order.
TEST(SurfaceFile, NodeLinksFollowTheTrianglesKeptAroundDamagedRecords) {
  TSurface surface;
  // A 5 x 5 grid of nodes, two triangles a cell.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) surface.Nodes()->AddData({10.0 * x, 10.0 * y, double(x + y)});
  const auto node = [&surface](int x, int y) { return surface.Nodes()->GetNode(5 * y + x); };
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      surface.Elements()->Add(node(x, y), node(x + 1, y), node(x + 1, y + 1));
      surface.Elements()->Add(node(x, y), node(x + 1, y + 1), node(x, y + 1));
    }
  const TBytes bytes = Write(surface, TFileVersion::Create());
  const auto recordAt = [&](int Triangle) {
    const TElementSurface* e = surface.Elements()->GetElement(Triangle);
    const TBytes record = Int32(3) + Int32(e->Node(0)->DataIndex() + 1) + Int32(e->Node(1)->DataIndex() + 1) +
                          Int32(e->Node(2)->DataIndex() + 1);
    const auto at = std::search(bytes.begin(), bytes.end(), record.begin(), record.end()) - bytes.begin();
    EXPECT_LT(at, static_cast<std::ptrdiff_t>(bytes.size()));
    return at;
  };
  struct TCase {
    const char* Name;
    std::vector<std::pair<int, std::array<int32_t, 3>>> Damage;  // triangle, stored corners
    int Kept;
  };
  const TCase cases[] = {
      {"none", {}, 32},
      {"the first naming no node", {{0, {0, 2, 7}}}, 31},
      {"two in the middle naming one node twice and no node", {{9, {3, 3, 8}}, {14, {1, 99, 2}}}, 30},
      // A copy of triangle 1 in place of triangle 0: the later of the two
      // records is dropped, the records taken one by one.
      {"a copy before the first", {{0, {1, 7, 6}}}, 31},
      {"a copy and one naming no node", {{3, {-4, 2, 3}}, {20, {1, 7, 6}}}, 30},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBytes damaged = bytes;
    for (const auto& [triangle, corners] : c.Damage) {
      const auto at = recordAt(triangle);
      for (int k = 0; k < 3; ++k) std::copy_n(Int32(corners[k]).begin(), 4, damaged.begin() + at + 4 * (k + 1));
    }
    TSurface read;
    Scripted().Reset();
    Scripted().Answer(mrOk);
    Read(read, damaged);
    ASSERT_EQ(read.Elements()->Count(), c.Kept);
    for (int i = 0; i < read.Nodes()->Count(); ++i) {
      const TNode3D* n = read.Nodes()->GetNode(i);
      std::vector<const TNodeContainer*> expected, linked;
      for (int t = 0; t < read.Elements()->Count(); ++t) {
        const TElementSurface* e = read.Elements()->GetElement(t);
        if (e->Node(0) == n || e->Node(1) == n || e->Node(2) == n) expected.push_back(e);
      }
      for (const TNodeContainer* e : n->Elements) linked.push_back(e);
      EXPECT_EQ(linked, expected) << "node " << i;
    }
  }
  Scripted().Reset();
}
