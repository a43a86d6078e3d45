/*
 * Checks the data classes behind surface volumes: processed marks, node audit and lookup, and the
 * cut and fill sums with their stored and clipboard forms. Each test builds its objects by hand,
 * calls them in a fixed order and compares exact figures, so later expectations often rest on sums
 * left by earlier calls in the same test. Records go through a memory stream and clipboard text
 * through the scripted platform.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <cstring>
#include <vector>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "surface/ElementStatus.h"
#include "surface/FillData.h"
#include "surface/NodeSurface.h"
#include "tests/core/LocaleScope.h"
#include "tests/support/ScriptedPlatform.h"

namespace {

// Lays the doubles end to end in the machine's own byte order, eight bytes each, so {1, 2, 3}
// gives 24 bytes to compare with, or feed to, a stream.
std::vector<uint8_t> Bytes(std::initializer_list<double> Values) {
  std::vector<uint8_t> bytes(Values.size() * sizeof(double));
  std::size_t at = 0;
  for (double v : Values) {
    std::memcpy(bytes.data() + at, &v, sizeof v);
    at += sizeof v;
  }
  return bytes;
}

}  // namespace

// Marks are kept by data pointer: setting the same one twice stores it once, and the type falls
// back to ptNone only when the last pointer is cleared.
TEST(ElementStatus, BarrierAndDataTransitions) {
  int a = 0, b = 0;
  TElementStatus status;
  status.SetProcessed(&a);
  status.SetProcessed(&a);
  EXPECT_EQ(status.DataList.size(), 1u);
  status.SetProcessed(&b);
  status.ClearData(&a);
  EXPECT_EQ(status.ProcessedType, ptData);
  EXPECT_FALSE(status.Processed(&a));
  EXPECT_TRUE(status.Processed(&b));
  status.ClearData(&b);
  EXPECT_EQ(status.ProcessedType, ptNone);

  status.SetProcessed(&a);
  // A null pointer sets a barrier that replaces the list. The later mark for b is not stored, yet
  // b counts as processed. ClearData and ClearProcessedData leave the barrier standing; Clear
  // removes it.
  status.SetProcessed(nullptr);
  status.SetProcessed(&b);
  EXPECT_EQ(status.ProcessedType, ptBarrier);
  EXPECT_TRUE(status.Processed(&b));
  EXPECT_TRUE(status.Processed(nullptr));
  EXPECT_TRUE(status.DataList.empty());
  status.ClearData(nullptr);
  status.ClearProcessedData();
  EXPECT_EQ(status.ProcessedType, ptBarrier);
  status.Clear();
  EXPECT_EQ(status.ProcessedType, ptNone);
}

TEST(NodeSurface, BreakLineNodesSurviveTheAudit) {
  struct TCase {
    int BreakCount;
    bool Marked, AuditID, Valid;
  };
  // A node with a break count is invalid under either AuditID. Without one, the only invalid case
  // is a marked node audited with AuditID false.
  const TCase cases[] = {{1, false, true, false}, {1, false, false, false}, {0, false, true, true},
                         {0, true, true, true},   {0, true, false, false}, {0, false, false, true}};
  for (const TCase& c : cases) {
    TNodeSurface node;
    node.BreakNodeCount = c.BreakCount;
    node.Marked = c.Marked;
    EXPECT_EQ(node.ValidAuditNode(c.AuditID), c.Valid) << c.BreakCount << c.Marked << c.AuditID;
  }
  TNodeSurface first;
  TNode3D other;
  // The next node here is a plain TNode3D, not a TNodeSurface, so Next raises instead of returning
  // it.
  first.SetNextData(&other);
  EXPECT_THROW(first.Next(), EVesk);
}

TEST(NodeSurface, NodeAtCoOrdDropsPassedNodes) {
  TNodeSurface nodes[4] = {TNodeSurface({0, 0, 0}), TNodeSurface({0.5, 0, 0}), TNodeSurface({1, 0, 0}),
                           TNodeSurface({1.005, 0, 0})};
  std::vector<TNode3D*> list;
  for (TNodeSurface& n : nodes) list.push_back(&n);
  // The search shortens the list it is given, so the second search needs a copy taken beforehand.
  std::vector<TNode3D*> second = list;
  EXPECT_EQ(SurfaceNodeArray::NodeAtCoOrd(list, {1, 0, 0}), &nodes[2]);
  EXPECT_EQ(list, (std::vector<TNode3D*>{&nodes[2], &nodes[3]}));
  // A miss shortens the list too: 0.02 off in y finds no node, but the nodes at x 0 and 0.5 are
  // still dropped.
  EXPECT_EQ(SurfaceNodeArray::NodeAtCoOrd(second, {1, 0.02, 0}), nullptr);
  EXPECT_EQ(second.size(), 2u);

  TMemoryStream stream;
  SurfaceNodeArray::WriteNodes({}, TFileVersion::Create(), &stream);
  // An empty list still writes four bytes. With a null stream the call below only has to return.
  EXPECT_EQ(stream.Size(), 4);
  SurfaceNodeArray::WriteNodes({}, TFileVersion::Create(), nullptr);
}

TEST(FillData, TrianglesGoToCutOrFillBySign) {
  TFillData data;
  // Plan area 2 each.
  data.AssignFill(1.5, 2, TTriangle({0, 0, 3}, {2, 0, 3}, {0, 2, 3}));
  data.AssignFill(1, 1, TTriangle({0, 0, -1}, {2, 0, -1}, {0, 2, -1}));
  data.AssignFill(1, 1, TTriangle({0, 0, 1}, {2, 0, -1}, {0, 2, 0}));  // no volume: nothing
  // Volume is plan area times mean height: 2 * 3 = 6 of fill, and 2 * 1 = 2 of cut, held positive.
  // The first two arguments scale the plan area to slope areas: 1.5 * 2 = 3 and 2 * 2 = 4. The
  // totals add both signs: 3 + 2 = 5 and 4 + 2 = 6.
  EXPECT_DOUBLE_EQ(data.Fill.Volume, 6);
  EXPECT_DOUBLE_EQ(data.Fill.AreaPlan, 2);
  EXPECT_DOUBLE_EQ(data.Fill.AreaSlopeBase, 3);
  EXPECT_DOUBLE_EQ(data.Fill.AreaSlopeModel, 4);
  EXPECT_DOUBLE_EQ(data.Cut.Volume, 2);
  EXPECT_DOUBLE_EQ(data.Cut.AreaPlan, 2);
  EXPECT_DOUBLE_EQ(data.AreaSlopeBase, 5);
  EXPECT_DOUBLE_EQ(data.AreaSlopeModel, 6);

  // Geometry records carry the cut negative; the accumulator keeps its size.
  TCutFill pair;
  pair.Cut.Volume = -4;
  pair.Cut.AreaPlan = 1;
  pair.Fill.Volume = 1;
  data.AddCutFill(pair);
  // The cut grows by the size of -4, so 2 + 4 = 6, and the fill by 1 to 7. The slope total stays
  // at 5.
  EXPECT_DOUBLE_EQ(data.Cut.Volume, 6);
  EXPECT_DOUBLE_EQ(data.Fill.Volume, 7);
  EXPECT_DOUBLE_EQ(data.AreaSlopeBase, 5);

  TFillData deposition;
  deposition.AssignFillDeposition(1, 1, TTriangle({0, 0, 3}, {2, 0, 3}, {0, 2, 3}));
  deposition.AssignFillDeposition(1, 1, TTriangle({0, 0, -1}, {2, 0, -1}, {0, 2, -1}));
  // For deposition the lowered triangle is taken off the fill, 6 - 2 = 4, instead of going to cut.
  // It adds no plan area, and the slope totals stay at zero.
  EXPECT_DOUBLE_EQ(deposition.Fill.Volume, 4);
  EXPECT_DOUBLE_EQ(deposition.Fill.AreaPlan, 2);
  EXPECT_DOUBLE_EQ(deposition.Cut.AreaPlan, 0);
  EXPECT_DOUBLE_EQ(deposition.AreaSlopeModel, 0);

  TFillData assigned;
  assigned.AreaSlopeBase = 9;
  assigned.Assign(data);
  // Assign takes over cut and fill but leaves the target's own slope total, 9 here and not the
  // source's 5.
  EXPECT_DOUBLE_EQ(assigned.AreaSlopeBase, 9);
  EXPECT_DOUBLE_EQ(assigned.Cut.Volume, 6);
}

// Fill volume, cut volume, fill area, cut area; from 1.10 the two totals.
TEST(FillData, StoredLayouts) {
  TFillData data;
  // The last two values are plan area and volume, so the numbers 1 to 6 show each field's place in
  // the record.
  data.Fill = {0, 0, 3, 1};
  data.Cut = {0, 0, 4, 2};
  data.AreaSlopeBase = 5;
  data.AreaSlopeModel = 6;
  struct TCase {
    TFileVersion Version;
    std::vector<uint8_t> Expected;
  };
  // 1.10 counts as later than 1.9: the minor number is compared as a whole number, not as a
  // decimal fraction.
  const TCase cases[] = {{TFileVersion::Create(1, 9), Bytes({1, 2, 3, 4})},
                         {TFileVersion::Create(1, 10), Bytes({1, 2, 3, 4, 5, 6})}};
  for (const TCase& c : cases) {
    TMemoryStream stream;
    data.WriteData(c.Version, stream);
    EXPECT_EQ(stream.Bytes(), c.Expected);
    stream.SetPosition(0);
    TFillData read;
    read.ReadData(c.Version, stream);
    EXPECT_DOUBLE_EQ(read.Cut.Volume, 2);
    // The older layout has no totals, so a new object keeps its zero.
    EXPECT_DOUBLE_EQ(read.AreaSlopeModel, c.Version.Minor == 9 ? 0 : 6);
  }
  // A stored negative cut (the grid volume's former sign) is read as stored.
  TMemoryStream negative(Bytes({1, -2, 3, 4}));
  TFillData read;
  read.ReadData(TFileVersion::Create(1, 9), negative);
  EXPECT_DOUBLE_EQ(read.Cut.Volume, -2);
  // A short record raises and leaves the object as it was.
  TMemoryStream shortRecord(Bytes({1, 2, 3}));
  EXPECT_THROW(read.ReadData(TFileVersion::Create(1, 9), shortRecord), EReadError);
  EXPECT_DOUBLE_EQ(read.Fill.Volume, 1);
  // This is the telling check: the short record also starts with 1, but a partly applied read
  // would have changed the cut volume to 2.
  EXPECT_DOUBLE_EQ(read.Cut.Volume, -2);
}

TEST(FillData, ClipboardInTheUsersLocale) {
  TFillData data;
  data.Fill = {0, 0, 1234.5, 10};
  data.Cut = {0, 0, 2, 0.25};
  struct TCase {
    TLocaleCase Locale;
    QString Text;
  };
  // Rows have four decimals and the locale's decimal sign, but no thousands separator, even for
  // 1234.5.
  const TCase cases[] = {
      {kEnglish, "Head\r\nFill Area\t1234.5000\r\nFill Volume\t10.0000\r\nCut Area\t2.0000\r\nCut Volume\t0.2500\r\n"},
      {kGerman, "Head\r\nFill Area\t1234,5000\r\nFill Volume\t10,0000\r\nCut Area\t2,0000\r\nCut Volume\t0,2500\r\n"},
  };
  for (const TCase& c : cases) {
    Scripted().Reset();
    TLocaleScope locale(c.Locale.Decimal, c.Locale.Thousand);
    QString text = "Head\r\n";
    // Given a string, the call appends to it; without one it puts the same rows on the clipboard.
    // Hence mid(6), which skips the six characters of the heading line.
    data.CopyToClipboard(text);
    EXPECT_EQ(text, c.Text) << c.Locale.Name;
    data.CopyToClipboard();
    EXPECT_EQ(Scripted().ClipboardText(), c.Text.mid(6)) << c.Locale.Name;
  }
  Scripted().Reset();
}

TEST(FillData, Arrays) {
  EXPECT_TRUE(FillDataArray::CreateFillDataArray(0).empty());
  TFillDataArray array = FillDataArray::CreateFillDataArray(2);
  // An empty record list is accepted and changes nothing, while a non-empty one shorter than the
  // array raises, as the single record below does.
  FillDataArray::AddCutFillArray(array, {});
  EXPECT_DOUBLE_EQ(array[0]->Fill.Volume, 0);
  std::vector<TCutFill> records(2);
  records[1].Fill.Volume = 3;
  FillDataArray::AddCutFillArray(array, records);
  EXPECT_DOUBLE_EQ(array[1]->Fill.Volume, 3);
  EXPECT_THROW(FillDataArray::AddCutFillArray(array, std::span(records).first(1)), EArgumentOutOfRange);
  FillDataArray::FreeFillDataArray(array);
  EXPECT_TRUE(array.empty());

  std::vector<TFillResult> results(2);
  for (TFillResult& r : results) r.Initialise();
  results[0].AssignFill(1, 1, TTriangle({0, 0, 3}, {2, 0, 3}, {0, 2, 3}));
  EXPECT_DOUBLE_EQ(results[0].Data->Fill.Volume, 6);
  // Unlike FreeFillDataArray, which empties the caller's array, this keeps the results in place
  // and only sets their Data to null.
  FillDataArray::FreeFillResultData(results);
  EXPECT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].Data, nullptr);
}
