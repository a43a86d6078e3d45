// The drawable list base without a GL context: paint options, nearest items,
// value ranges, DXF export, the stored flags, extension columns and property
// lines.
#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <limits>
#include <typeinfo>

#include "core/Snap.h"
#include "core/Stream.h"
#include "core/UndoDataList.h"
#include "core/ValueListStrings.h"
#include "exchange/DXF.h"
#include "render/ListDataVisual.h"
#include "tests/render/DrawableTestList.h"
#include "tests/support/TempDir.h"

namespace {
// NaN compares unequal even to itself, so expectations about it must go through std::isnan instead
// of an equality check.
constexpr double ListVisualNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double ListVisualInf = std::numeric_limits<double>::infinity();

// An item of another kind among drawable ones.
class TListVisualForeignItem : public TData {};

// Extra columns another list appends to the node list's grid.
class TListVisualExtraColumns : public IListGridExtend {
 public:
  // Headings fixes both the names and the number of the extra columns. AActive is just the
  // starting state, since SetGridDataActive can change it later.
  TListVisualExtraColumns(QStringList AHeadings, bool AActive) : Headings(std::move(AHeadings)), Active(AActive) {}

  QStringList DataHeadings() const override { return Headings; }
  // DataIndex counts from this grid's own first column, so the host must have subtracted its own
  // columns and those of the grids before. The plain subscript needs an index within Headings.
  QString DataToString(int Index, int DataIndex) override {
    return Headings[DataIndex] + QString::number(Index);
  }
  int FieldCount() const override { return static_cast<int>(Headings.size()); }
  // Unlike the subscript in DataToString, value() accepts an index out of range and answers an
  // empty string.
  QString GetDataHeading(int Index) const override { return Headings.value(Index); }
  // Logs the edit as item:heading:text, for example "1:B:typed". The last two texts go into one
  // arg call, so a percent sign in the typed text is not taken for a placeholder.
  void StringToData(int Index, int DataIndex, const QString& DataString) override {
    Stored += QStringLiteral("%1:%2:%3").arg(Index).arg(Headings[DataIndex], DataString);
  }
  bool GetGridDataActive() const override { return Active; }
  void SetGridDataActive(bool Value) override { Active = Value; }
  // Rows follow the host; nothing to keep here.
  void Add() override {}
  QString DataString(int) override { return QString(); }
  void Move(int64_t, int64_t) override {}
  void SetItemIndex(int, int) override {}
  void SortIndex() override {}
  bool InsertRecord(int) override { return true; }
  bool MonitorDataChanged() const override { return false; }
  void Delete(int64_t) override {}
  QString Descriptor() const override { return QStringLiteral("Extra"); }
  int GetCount() const override { return 0; }
  TObject* GetObject() override { return nullptr; }
  bool HasData() const override { return false; }
  bool Insert(int) override { return true; }
  void RemoveAll(const TIndexValid&) override {}
  bool Supports(TDataListFunction) const override { return false; }

  QStringList Headings;
  bool Active;
  // Edits in the order they arrived; an empty list proves that the host passed nothing to this
  // grid.
  QStringList Stored;
};

// Writes the list as the given file version would hold it, so that layouts can be compared byte
// for byte.
std::vector<uint8_t> StoredVisualList(TTestNodeList& List, TFileVersion Version) {
  TMemoryStream stream;
  List.StreamData(rwWrite, Version, stream, nullptr);
  return stream.Bytes();
}

// A file that can't be opened gives an empty array, the same as an empty file.
QByteArray DXFExportBytes(const QString& FileName) {
  QFile file(FileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}  // namespace

// Items come in by five routes: added, inserted, added next to another item, merged and moved from
// a donor. That makes 1 + 1 + 1 + 2 + 1 = 6. Reading from a stream is the sixth route, tested on a
// second list. An item that missed the pointer to its list's options would draw with none or with
// those of its former list.
TEST(ListDataVisual, PaintOptionsReachEveryItemThatEnters) {
  TTestNodeList list;
  TTestNodeList other;
  list.AddNode(1, 1);
  list.Insert(0);
  list.Add(list.At(0), std::make_unique<TTestNode>(5, 5, 0));
  other.AddNode(7, 7);
  other.AddNode(8, 8);
  list.MergeLists(other);
  TTestNodeList donor;
  donor.AddNode(9, 9);
  list.MoveDataToList(donor.At(0), &donor);
  TMemoryStream stream;
  list.StreamData(rwWrite, TFileVersion::Create(), stream, nullptr);
  // Writing leaves the position at the end, so the stream must be rewound before the second list
  // can read from it.
  stream.SetPosition(0);
  TTestNodeList read;
  read.StreamData(rwRead, TFileVersion::Create(), stream, nullptr);

  ASSERT_EQ(list.Count(), 6);
  for (TTestNodeList* l : {&list, &read}) {
    // One set of options serves the whole list: it is made once and shared by pointer, not made
    // anew for each item.
    EXPECT_EQ(l->PaintOptionsMade, 1);
    for (int i = 0; i < l->Count(); ++i) EXPECT_EQ(l->At(i)->PaintOptions(), l->PaintOptions()) << i;
  }
  EXPECT_EQ(read.Count(), 6);
}

TEST(ListDataVisual, ReplacedPaintOptionsReachItemsAnUndoPutsBack) {
  // An item taken out by an undoable delete still points to the options it
  // had; an undo after the options were replaced must not give it the freed
  // ones back.
  TTestNodeList list;
  list.AddNode(1, 1);
  list.AddNode(2, 2);
  // Kept to show that the undo returns this very object and not a copy of it.
  TTestNode* taken = list.At(0);
  // The undo has to be obtained before the delete, while item 0 is still in the list.
  IUndoPtr undo = list.GetUndo(UndoActionDelete, 0, nullptr);
  list.Delete(0);
  // The taken item is outside the list at this moment, so a walk over the list's items can't give
  // it the new options. They have to reach it when it comes back.
  list.SetPaintOptions(TRenderOptionsNode::Create(psCross, 5));
  undo->Undo();
  // Asserted, not just expected, because the next line reads through the pointer.
  ASSERT_EQ(list.At(0), taken);
  EXPECT_EQ(taken->PaintOptions(), list.PaintOptions());
  EXPECT_EQ(list.At(1)->PaintOptions(), list.PaintOptions());
  EXPECT_EQ(list.NodeOptions().Shape, psCross);
}

// Passing a list the options it already owns must neither free them nor walk the items again.
TEST(ListDataVisual, SettingTheSameOptionsAgainTouchesNothing) {
  TTestNodeList list;
  list.AddNode(1, 1);
  list.AddNode(2, 2);
  TRenderOptions* options = list.PaintOptions();
  list.At(1)->SetPaintOptions(nullptr);  // marks whether the items are visited
  // For a moment two owners hold the same pointer. The setter has to notice this and let go of the
  // argument without deleting; otherwise the list would be left with freed options.
  list.SetPaintOptions(std::unique_ptr<TRenderOptions>(options));
  EXPECT_EQ(list.PaintOptions(), options);
  EXPECT_EQ(list.At(0)->PaintOptions(), options);
  // Still null, so the items were not visited. A setter that went through them would have restored
  // the pointer.
  EXPECT_EQ(list.At(1)->PaintOptions(), nullptr);
  options->Pen.Color = clRed;  // still alive (the sanitizer build checks)
  EXPECT_EQ(list.GetColour(), clRed);
  list.SetColour(clLime);
  EXPECT_EQ(options->Pen.Color, clLime);
}

// Nearness is measured in plan and in single precision, with no limit on the distance. Near 10000
// neighbouring floats lie about 0.001 apart, so 10000.0001 and 10000 become equal and index 0
// wins, although item 1 is closer in double precision. In the z case item 0 has plan distance 0
// and beats 0.5 despite its height of 1000.
TEST(ListDataVisual, GetClosestTakesTheLowerIndexOfEqualDistancesAndSkipsNaN) {
  struct Case {
    const char* Name;
    std::vector<TCoOrd> Items;
    TCoOrd At;
    int Expected;  // index, -1 for none
  } cases[] = {
      {"empty list", {}, {0, 0, 0}, -1},
      {"nearest wins without tolerance", {{100, 0, 0}, {1e6, 1e6, 0}}, {9e5, 9e5, 0}, 1},
      {"equal distances: the lower index", {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}}, {0, 0, 0}, 0},
      {"equal after rounding to single precision", {{1e4 + 1e-4, 0, 0}, {1e4, 0, 0}}, {0, 0, 0}, 0},
      {"a NaN item never wins", {{ListVisualNaN, 0, 0}, {50, 50, 0}}, {0, 0, 0}, 1},
      {"only NaN items", {{ListVisualNaN, 0, 0}, {0, ListVisualNaN, 0}}, {0, 0, 0}, -1},
      {"an infinite item never wins", {{ListVisualInf, 0, 0}}, {0, 0, 0}, -1},
      {"a NaN location finds nothing", {{1, 1, 0}}, {ListVisualNaN, 0, 0}, -1},
      {"z is not measured", {{0, 0, 1000}, {0.5, 0, 0}}, {0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    TTestNodeList list;
    for (const TCoOrd& p : c.Items) list.AddNode(p.x, p.y, p.z);
    IDataCoOrd* closest = list.GetClosest(c.At);
    // The index -1 stands for no item and must not reach At.
    if (c.Expected < 0)
      EXPECT_EQ(closest, nullptr) << c.Name;
    else
      EXPECT_EQ(closest, list.At(c.Expected)) << c.Name;
  }
}

// Covers the distance itself and the second search, PlanGetClosest, which differs from GetClosest
// when no item has a usable location.
TEST(ListDataVisual, ClosestDistanceAndPlanClosest) {
  TTestNodeList list;
  // Infinity is the answer for an empty list, so a caller that looks for the smallest of several
  // distances can use it unchecked.
  EXPECT_EQ(list.ClosestDistance({0, 0, 0}), std::numeric_limits<float>::infinity());
  EXPECT_EQ(list.PlanGetClosest({0, 0, 0}), nullptr);

  list.AddNode(3, 4, 9);
  // A 3-4-5 triangle: the height of 9 is left out. With it the distance would be about 10.3.
  EXPECT_EQ(list.ClosestDistance({0, 0, 0}), 5.0f);

  // A first item without a location neither hides the others nor poisons
  // the distance.
  TTestNodeList gaps;
  gaps.AddNode(ListVisualNaN, 0);
  gaps.AddNode(6, 8);
  gaps.AddNode(ListVisualNaN, ListVisualNaN);
  // The same place as item 1, so the search also has to settle a tie: the lower index is expected.
  gaps.AddNode(6, 8);
  EXPECT_EQ(gaps.ClosestDistance({0, 0, 0}), 10.0f);
  EXPECT_EQ(gaps.PlanGetClosest({0, 0, 0}), gaps.At(1));

  TTestNodeList nowhere;
  nowhere.AddNode(ListVisualNaN, 0);
  nowhere.AddNode(0, ListVisualNaN);
  // With items but no usable location the distance is NaN, not the infinity of an empty list. The
  // search then answers the first item, where GetClosest answers null.
  EXPECT_TRUE(std::isnan(nowhere.ClosestDistance({0, 0, 0})));
  EXPECT_EQ(nowhere.PlanGetClosest({0, 0, 0}), nowhere.At(0));
}

// The answer counts as initialised in all three requests, so a caller must look at Data to learn
// whether an item was found.
TEST(ListDataVisual, SnapAnswersTheClosestItemOnlyForAnActiveRequest) {
  TTestNodeList list;
  list.AddNode(10, 10);
  const TCoOrd at{9, 9, 3};
  auto snap = TSnapData::Create();
  // No request at all and a new request, which is not active yet, must give the same answer: the
  // point asked for and no item.
  for (TSnapData* request : {static_cast<TSnapData*>(nullptr), snap.get()}) {
    const TClosestData answer = list.GetClosestSnap(at, request);
    EXPECT_TRUE(answer.Initialised);
    EXPECT_EQ(answer.Data, nullptr);
    EXPECT_EQ(answer.CoOrd.x, 9);
    EXPECT_EQ(answer.CoOrd.z, 3);
  }
  snap->Active = true;
  const TClosestData answer = list.GetClosestSnap(at, snap.get());
  EXPECT_TRUE(answer.Initialised);
  EXPECT_EQ(answer.Data, list.At(0));
  EXPECT_EQ(answer.CoOrd.x, 9);  // the request's own point, not the item's
}

// The range is built in one pass and depends on the order. For 1, NaN, 5 it goes from [1, 1] to
// [NaN, NaN] to [5, 5], so the 1 is lost. An empty list leaves the minimum at plus infinity and
// the maximum at minus infinity, which a caller can recognise by the minimum exceeding the
// maximum.
TEST(ListDataVisual, DataValueRangeFollowsTheItemsInOrder) {
  struct Case {
    std::vector<double> Values;
    double Min, Max;  // NaN where NaN is expected
  } cases[] = {
      {{}, ListVisualInf, -ListVisualInf},
      {{3, -2, 7}, -2, 7},
      {{4}, 4, 4},
      {{1, ListVisualNaN}, ListVisualNaN, ListVisualNaN},  // a NaN replaces both ends
      {{1, ListVisualNaN, 5}, 5, 5},                      // and the next value replaces the NaN
  };
  for (const Case& c : cases) {
    TTestNodeList list;
    for (double v : c.Values) list.AddNode(v, 0);
    // Column 0 is x, where AddNode put the value.
    const std::array<double, 2> range = list.DataValueRange(0);
    for (int i = 0; i < 2; ++i) {
      const double expected = i == 0 ? c.Min : c.Max;
      if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(range[i])) << c.Values.size() << " " << i;
      else
        EXPECT_EQ(range[i], expected) << c.Values.size() << " " << i;
    }
  }
}

// The two ends treat an item of another kind differently: FinalData answers null, while BaseData
// throws std::bad_cast. Both answer null for an empty list.
TEST(ListDataVisual, FirstAndLastItemsAsDrawableItems) {
  TTestNodeList list;
  EXPECT_EQ(list.BaseData(), nullptr);
  EXPECT_EQ(list.FinalData(), nullptr);
  list.AddNode(1, 1);
  // The qualified name picks the base list's Add, which accepts an item that is not a node.
  list.TListData::Add(std::make_unique<TListVisualForeignItem>());
  EXPECT_EQ(list.BaseData(), list.At(0));
  EXPECT_EQ(list.FinalData(), nullptr);  // an item of another kind
  // The search passes over the foreign item instead of failing on it.
  EXPECT_EQ(list.GetClosest({5, 5, 0}), list.At(0));
  // Brings the foreign item to the front, where BaseData meets it.
  list.Move(1, 0);
  EXPECT_THROW((void)list.BaseData(), std::bad_cast);
}

TEST(ListDataVisual, ExportDXFWritesTheItemsOfAVisibleListOnly) {
  TTempDir dir;
  TTestNodeList list;
  list.AddNode(1.5, 2.5, 3.5);
  list.AddNode(4, 5, 6);
  // Writes a complete file in the order open, initialise, items, finalise, and reads it back after
  // that. A null list gives the file's frame alone, as a baseline for the other two exports.
  auto exportTo = [&](const QString& Name, TListDataVisual* List) {
    const QString file = dir.File(Name);
    TDXF dxf;
    EXPECT_TRUE(dxf.OpenFile(file, rwWrite));
    dxf.Initialise(TLocationLimits::Create({0, 0, 0}, {10, 10, 10}));
    if (List) List->ExportDXF(dxf);
    dxf.Finalise();
    return DXFExportBytes(file);
  };
  const QByteArray none = exportTo(QStringLiteral("none.dxf"), nullptr);
  const QByteArray visible = exportTo(QStringLiteral("visible.dxf"), &list);
  // Subtracting the baseline keeps the count right even if the frame itself contains the word.
  EXPECT_EQ(visible.count("POINT") - none.count("POINT"), 2);
  EXPECT_TRUE(visible.contains("1.5"));
  list.SetVisible(false);
  // A hidden list must leave no trace, so the whole file is compared and not just the number of
  // points.
  EXPECT_EQ(exportTo(QStringLiteral("hidden.dxf"), &list), none);
}

// Both flags are set to the opposite of a new list's values, so a flag that was not stored or not
// read shows up.
TEST(ListDataVisual, StoredFlagsFromVersion12) {
  TTestNodeList list;
  list.SetDescription(QStringLiteral("N"));
  list.AddNode(1, 2, 3);
  list.SetVisible(false);
  list.GraphicActive = true;

  // Description (count 1, then "N" in one byte from 1.7, two below), the
  // item count, the item (three Doubles), then from 1.2 Visible and
  // GraphicActive.
  std::vector<uint8_t> item;
  for (double v : {1.0, 2.0, 3.0}) {
    // Copies the double as it lies in memory, which matches the stored form on a little-endian
    // machine.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&v);
    item.insert(item.end(), bytes, bytes + 8);
  }
  std::vector<uint8_t> at12 = {1, 0, 0, 0, 'N', 0, 1, 0, 0, 0};
  at12.insert(at12.end(), item.begin(), item.end());
  // Copied before the two flags are appended, so the 1.1 form has 34 bytes and the 1.2 form 36.
  std::vector<uint8_t> at11 = at12;
  at12.insert(at12.end(), {0, 1});
  EXPECT_EQ(StoredVisualList(list, TFileVersion::Create(1, 2)), at12);
  EXPECT_EQ(StoredVisualList(list, TFileVersion::Create(1, 1)), at11);

  struct Case {
    TFileVersion Version;
    std::vector<uint8_t> Bytes;
    // The 1.1 form holds no flags, so the reading list keeps its defaults: visible and not
    // GraphicActive.
    bool Visible, GraphicActive;
  } cases[] = {{TFileVersion::Create(1, 1), at11, true, false}, {TFileVersion::Create(1, 2), at12, false, true}};
  for (const Case& c : cases) {
    TMemoryStream stream(c.Bytes);
    TTestNodeList read;
    read.StreamData(rwRead, c.Version, stream, nullptr);
    // Bytes left over would shift whatever follows the list in a larger file.
    EXPECT_EQ(stream.BytesLeft(), 0) << c.Version.ToString().toStdString();
    EXPECT_EQ(read.GetVisible(), c.Visible) << c.Version.ToString().toStdString();
    EXPECT_EQ(read.GraphicActive, c.GraphicActive) << c.Version.ToString().toStdString();
    ASSERT_EQ(read.Count(), 1);
    EXPECT_EQ(read.At(0)->Z, 3);
  }
}

// Column numbers run through the list's own three columns and then through the active grids in the
// order they were added. Items are numbered from 1 here, so item 1 is At(0).
TEST(ListDataVisual, ExtensionColumnsFollowTheOwnColumnsSkippingInactiveGrids) {
  TTestNodeList list;
  list.AddNode(1, 2, 3);
  // Without extension grids a column past the own ones is empty.
  EXPECT_EQ(list.DataToString(1, 3), QString());
  EXPECT_EQ(list.FieldCount(), 3);

  TListVisualExtraColumns inactive({QStringLiteral("Hidden")}, false);
  TListVisualExtraColumns values({QStringLiteral("A"), QStringLiteral("B")}, true);
  list.ListExtendAdd(&inactive);
  list.ListExtendAdd(&values);

  // Three own columns and two from the active grid; the inactive one adds none.
  EXPECT_EQ(list.FieldCount(), 5);
  EXPECT_EQ(list.DataHeadings(),
            QStringList({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"), QStringLiteral("A"),
                         QStringLiteral("B")}));
  // Column 4 less the three own ones is index 1 of the active grid, hence "B1". Column 5 lies past
  // the last grid and gives "No List", whereas the list without grids answered an empty string.
  struct Case {
    int Col;
    QString Text;
  } cases[] = {{0, QStringLiteral("1")}, {2, QStringLiteral("3")}, {3, QStringLiteral("A1")},
               {4, QStringLiteral("B1")}, {5, QStringLiteral("No List")}};
  for (const Case& c : cases) EXPECT_EQ(list.DataToString(1, c.Col), c.Text) << c.Col;

  list.StringToData(1, 4, QStringLiteral("typed"));
  list.StringToData(1, 7, QStringLiteral("lost"));  // held by no grid
  list.StringToData(1, 1, QStringLiteral("20"));
  EXPECT_EQ(values.Stored, QStringList({QStringLiteral("1:B:typed")}));
  EXPECT_TRUE(inactive.Stored.isEmpty());
  EXPECT_EQ(list.At(0)->Y, 20);

  // The edit list counts the extension columns as its own, so it names
  // them itself (the grids take their headings from DataHeadings).
  EXPECT_EQ(list.GetDataHeading(1), QStringLiteral("Y"));
  EXPECT_EQ(list.GetDataHeading(3), QString());

  // Switching a grid on moves the columns after it: "A" goes from column 3 to 4. A column number
  // is therefore good only as long as no grid changes its state.
  inactive.SetGridDataActive(true);
  EXPECT_EQ(list.FieldCount(), 6);
  EXPECT_EQ(list.DataToString(1, 3), QStringLiteral("Hidden1"));
  EXPECT_EQ(list.DataToString(1, 4), QStringLiteral("A1"));
}

// Column 3 is the first extension column, so three own columns are counted although FieldHeadings
// names one. Positions in DataHeadings therefore differ from column numbers here: "A" is entry 1
// there but column 3.
TEST(ListDataVisual, PlainDrawableListTakesHeadingsOfExtensionColumns) {
  // A drawable list that is not edited in a grid counts only its own
  // columns; a column past them is named by the grid that holds it.
  class TShownOnly : public TListDataVisual {
   public:
    std::unique_ptr<TListData> NewList() const override { return std::make_unique<TShownOnly>(); }
    std::unique_ptr<TData> NewData() override { return std::make_unique<TTestNode>(); }
    void InitialiseDataFormats() override { SetDataFormats(std::make_unique<TTestNodeFormats>()); }
    std::unique_ptr<TRenderOptions> CreatePaintOptions() override { return TRenderOptions::Create(); }
    QStringList FieldHeadings() const override { return {QStringLiteral("X")}; }
    void glSetData() override { TListDataVisual::glSetData(); }
  } list;
  TListVisualExtraColumns inactive({QStringLiteral("Hidden")}, false);
  TListVisualExtraColumns values({QStringLiteral("A"), QStringLiteral("B")}, true);
  list.ListExtendAdd(&inactive);
  list.ListExtendAdd(&values);
  EXPECT_EQ(list.GetDataHeading(3), QStringLiteral("A"));
  EXPECT_EQ(list.GetDataHeading(4), QStringLiteral("B"));
  EXPECT_EQ(list.GetDataHeading(5), QString());
  EXPECT_EQ(list.DataHeadings(), QStringList({QStringLiteral("X"), QStringLiteral("A"), QStringLiteral("B")}));
}

// SetProperties fills the editor from the list and GetProperties takes the edited values back. The
// key texts start with the list's descriptor, "Node".
TEST(ListDataVisual, PropertyLinesShowAndReadTheVisibilityAndPaintOptions) {
  TTestNodeList list;
  TValueListStrings editor;
  list.SetProperties(editor);
  ASSERT_GE(editor.Count(), 3);
  EXPECT_EQ(editor.Key(0), QStringLiteral("Node Properties"));
  EXPECT_EQ(editor.Value(0), QString());
  EXPECT_EQ(editor.Key(1), QStringLiteral("Node Visible"));
  EXPECT_EQ(editor.Value(1), QStringLiteral("True"));
  // Read-only together with a pick list: the value is meant to be chosen, not typed.
  EXPECT_TRUE(editor.ItemProp(1).ReadOnly);
  EXPECT_EQ(editor.ItemProp(1).PickList, QStringList({QStringLiteral("True"), QStringLiteral("False")}));
  // Looked up by key because its row depends on how many lines the paint options put before it.
  const int width = editor.IndexOfKey(QStringLiteral("Node Width"));
  ASSERT_GE(width, 0);  // the paint options' rows under the same descriptor

  editor.SetValue(1, QStringLiteral("False"));
  editor.SetValue(width, QStringLiteral("7"));
  // The edits reach the list through this call, which passes the width on to the paint options.
  list.GetProperties(editor);
  EXPECT_FALSE(list.GetVisible());
  EXPECT_EQ(list.PaintOptions()->Pen.Width, 7);
  EXPECT_FALSE(list.IsShown());
}
