// The ponds recorded with a raise or a sequence: sums and extremes (NaN for
// none), the stored layout with its presence flags and version gate, the
// sequence pond lists, and the container contract the data grid uses.
#include <gtest/gtest.h>

#include <QByteArray>
#include <cmath>
#include <vector>

#include "core/Exceptions.h"
#include "core/FileData.h"
#include "core/Stream.h"
#include "deposition/run/ResultPondData.h"
#include "tests/deposition/run/RaiseFillTestSupport.h"

namespace ResultPondDataTest {

const TFileVersion V119 = TFileVersion::Create(1, 19);
const TFileVersion V120 = TFileVersion::Create(1, 20);
const TFileVersion V127 = TFileVersion::Create(1, 27);

struct TPondValues {
  double Area, Volume, Elevation, BasinSlope;
  std::vector<double> CurveElevations;
  bool Boundary;
};

TResultPondData* AddPond(TListResultPondData& Ponds, const TPondValues& Values) {
  Ponds.AddNew(0);
  TResultPondData* pond = Ponds[Ponds.Count() - 1];
  pond->Data->SetAreaPlan(Values.Area);
  pond->Data->SetVolume(Values.Volume);
  pond->Data->SetElevation(Values.Elevation);
  pond->Data->AreaSlopeBase = Values.BasinSlope;
  for (double elevation : Values.CurveElevations) {
    auto point = std::make_unique<TVolElevData>();
    point->SetElevation(elevation);
    point->SetVolume(elevation * 10);
    pond->VolElevCurve->AddPoint(std::move(point));
  }
  if (Values.Boundary) {
    pond->Boundary = std::make_unique<TListPolyLine>();
    const TCoOrd ring[] = {
        {0, 0, Values.Elevation}, {10, 0, Values.Elevation}, {0, 10, Values.Elevation}, {0, 0, Values.Elevation}};
    pond->Boundary->Add(new TPolyLine(ring));
  }
  return pond;
}

}  // namespace ResultPondDataTest

using namespace RaiseFillTesting;
using namespace ResultPondDataTest;

TEST(ResultPondData, EmptyListGivesNaNNotZero) {
  TListResultPondData ponds;
  for (double value : {ponds.Area(), ponds.Volume(), ponds.BasinSlopeArea(), ponds.Elevation(), ponds.MaxElevation(),
                       ponds.MinElevation()})
    EXPECT_TRUE(std::isnan(value));
  EXPECT_FALSE(ponds.HasBoundary());
  EXPECT_FALSE(ponds.HasVolElevCurve());
  EXPECT_FALSE(ponds.HasData());
  EXPECT_EQ(ponds.ClipboardStrings(), QString());
  EXPECT_TRUE(ponds.AllHidden());
  EXPECT_TRUE(ponds.AllVisible());
  EXPECT_EQ(ponds.GetActiveDataList(), nullptr);
  EXPECT_EQ(ponds.FirstList(), nullptr);
  EXPECT_EQ(ponds.GetBoundaryPolyLines().Count(), 0);
}

TEST(ResultPondData, SumsAndExtremesOverThePonds) {
  TListResultPondData ponds;
  AddPond(ponds, {1200, 5000, 101.5, 1300, {99, 101.5, 104}, true});
  AddPond(ponds, {300, 800, 97.25, 310, {95, 97.25}, false});
  // Generated without boundary and curve: its curve exists but is empty.
  AddPond(ponds, {0, 0, 90, 0, {}, false});
  EXPECT_EQ(ponds.Area(), 1500);
  EXPECT_EQ(ponds.Volume(), 5800);
  EXPECT_EQ(ponds.BasinSlopeArea(), 1610);
  EXPECT_EQ(ponds.Elevation(), 101.5);
  EXPECT_EQ(ponds.MaxElevation(), 104);
  EXPECT_EQ(ponds.MinElevation(), 95);
  EXPECT_TRUE(ponds.HasBoundary());
  EXPECT_TRUE(ponds.HasVolElevCurve());

  const TResultPondData* bare = ponds[2];
  EXPECT_FALSE(bare->HasBoundary());
  EXPECT_FALSE(bare->HasVolElevCurve());
  EXPECT_TRUE(std::isnan(bare->MaxElevation()));

  // The boundary polylines stay the ponds'.
  const TList<TPolyLine*> lines = ponds.GetBoundaryPolyLines();
  ASSERT_EQ(lines.Count(), 1);
  EXPECT_EQ(lines[0], ponds[0]->Boundary->Items(0));
}

TEST(ResultPondData, StoredLayout) {
  TListResultPondData ponds;
  TResultPondData* first = AddPond(ponds, {1200, 5000, 101.5, 1300, {99, 101.5}, true});
  TResultPondData* second = AddPond(ponds, {300, 800, 97.25, 310, {}, false});

  // The pond count, then per pond three flagged blocks: the point, the
  // curve, the boundary (absent: flag 0 and nothing else).
  const auto pondBytes = [](TResultPondData& Pond, TFileVersion Version) {
    QByteArray bytes;
    bytes += char(1) + Bytes([&](TStream& s) { Pond.Data->StreamData(rwWrite, Version, s); });
    bytes += char(1) + Bytes([&](TStream& s) { Pond.VolElevCurve->StreamData(rwWrite, Version, s, nullptr); });
    if (Pond.Boundary)
      bytes += char(1) + Bytes([&](TStream& s) { Pond.Boundary->WriteData(Version, s); });
    else
      bytes += char(0);
    return bytes;
  };
  for (TFileVersion version : {V120, V127}) {
    const QByteArray expected = Raw<int32_t>(2) + pondBytes(*first, version) + pondBytes(*second, version);
    EXPECT_EQ(Bytes([&](TStream& s) { ponds.WriteData(version, s); }), expected) << version.ToString().toStdString();
  }
  EXPECT_TRUE(Bytes([&](TStream& s) { ponds.WriteData(V119, s); }).isEmpty());

  // Read back, appended to a pond already held.
  const QByteArray stored = Bytes([&](TStream& s) { ponds.WriteData(V127, s); });
  TListResultPondData read;
  read.AddNew(0);
  TMemoryStream stream = StreamOf(stored);
  read.ReadData(V127, stream);
  EXPECT_EQ(stream.Position(), stream.Size());
  ASSERT_EQ(read.Count(), 3);
  EXPECT_EQ(read[1]->Data->AreaPlan(), 1200);
  EXPECT_EQ(read[1]->VolElevCurve->Count(), 2);
  EXPECT_TRUE(read[1]->HasBoundary());
  EXPECT_EQ(read[2]->Data->Volume(), 800);
  EXPECT_EQ(read[2]->Boundary, nullptr);
  EXPECT_EQ(Bytes([&](TStream& s) { read[1]->WriteData(V127, s); }), pondBytes(*first, V127));

  // Older files hold nothing: nothing is read.
  TMemoryStream old = StreamOf(stored);
  read.ReadData(V119, old);
  EXPECT_EQ(old.Position(), 0);

  // Damage: a flag that is not 0 or 1, a count beyond the bytes, a record
  // cut short. Nothing is appended.
  QByteArray badFlag = stored;
  badFlag[4] = 2;
  QByteArray badCount = stored;
  badCount[3] = 0x10;
  const QByteArray cut = stored.left(stored.size() - 3);
  for (const QByteArray& damaged : {badFlag, badCount, cut}) {
    TMemoryStream s = StreamOf(damaged);
    EXPECT_THROW(read.ReadData(V127, s), EReadError);
    EXPECT_EQ(read.Count(), 3);
  }
}

// A stored pond count is bounded by the fewest bytes a pond takes as its
// writer stores it (its point and an empty curve without a description):
// no such pond takes fewer in any version that stores ponds, and a count of
// more ponds than the bytes left hold so is refused before any is made.
TEST(ResultPondData, APondCountIsBoundedByTheBytesAPondTakes) {
  for (int minor = 20; minor <= TFileVersion::CurrentMinor; ++minor) {
    const TFileVersion version = TFileVersion::Create(1, minor);
    SCOPED_TRACE(version.ToString().toStdString());
    TResultPondData empty;
    empty.VolElevCurve->SetDescription(QString());
    EXPECT_GE(Bytes([&](TStream& s) { empty.WriteData(version, s); }).size(), TResultPondData::MinStoredSize);
    // One pond stored, a count of three: refused as read, nothing past the
    // count read.
    TListResultPondData ponds;
    AddPond(ponds, {1200, 5000, 101.5, 1300, {}, false});
    QByteArray stored = Bytes([&](TStream& s) { ponds.WriteData(version, s); });
    ASSERT_LT(stored.size() - 4, 3 * TResultPondData::MinStoredSize);
    stored.replace(0, 4, Raw<int32_t>(3));
    TListResultPondData read;
    TMemoryStream stream = StreamOf(stored);
    EXPECT_THROW(read.ReadData(version, stream), EReadError);
    EXPECT_EQ(stream.Position(), 4);
    EXPECT_EQ(read.Count(), 0);
  }
}

TEST(ResultPondData, SequencePondListsRoundTrip) {
  TListDepositionPonds sequences;
  AddPond(*sequences.AddDepositionPonds(), {10, 20, 30, 5, {}, false});
  sequences.AddDepositionPonds();
  AddPond(*sequences.AddDepositionPonds(), {40, 50, 60, 7, {59}, true});
  const QByteArray stored = Bytes([&](TStream& s) { sequences.WriteData(V127, s); });
  EXPECT_EQ(stored.left(8), Raw<int32_t>(3) + Raw<int32_t>(1));
  EXPECT_TRUE(Bytes([&](TStream& s) { sequences.WriteData(V119, s); }).isEmpty());

  TListDepositionPonds read;
  read.AddDepositionPonds();
  TMemoryStream stream = StreamOf(stored);
  read.ReadData(V127, stream);
  ASSERT_EQ(read.Count(), 4);
  EXPECT_EQ(read[1]->Volume(), 20);
  EXPECT_EQ(read[2]->Count(), 0);
  EXPECT_EQ(read[3]->Elevation(), 60);
  EXPECT_TRUE(read[3]->HasBoundary());
  EXPECT_EQ(stream.Position(), stream.Size());
}

TEST(ResultPondData, ContainerOfTheCurves) {
  TListResultPondData ponds;
  EXPECT_FALSE(ponds.EditCanAdd());
  EXPECT_FALSE(ponds.EditCanDelete());
  EXPECT_EQ(ponds.DetermineNewDataType(), -1);

  // Counts: grow by AddNew, shrink from the end.
  ponds.AddNew(0);
  ponds.SetListCount(3);
  ASSERT_EQ(ponds.Count(), 3);
  EXPECT_EQ(ponds.GetActiveIndex(), 0);
  TResultPondData* first = ponds[0];
  ModelDataChanged = false;
  ponds.SetListCount(1);
  ASSERT_EQ(ponds.Count(), 1);
  EXPECT_EQ(ponds[0], first);
  EXPECT_TRUE(ModelDataChanged);

  // Moving: the active pond moves and stays active; nothing at the ends.
  ponds.SetListCount(3);
  ponds.SetActiveIndex(0);
  ponds.MoveDown();
  EXPECT_EQ(ponds[0], first);
  ponds.MoveUp();
  EXPECT_EQ(ponds[1], first);
  EXPECT_EQ(ponds.GetActiveIndex(), 1);
  ponds.SetActiveIndex(2);
  TResultPondData* last = ponds[2];
  ponds.MoveUp();
  EXPECT_EQ(ponds[2], last);
  ponds.SetActiveIndex(7);  // stored as it is; moving does nothing then
  ponds.MoveDown();
  EXPECT_EQ(ponds[2], last);
  EXPECT_EQ(ponds.GetActiveDataList(), nullptr);

  // Finding the curves.
  IListDataEdit* curve = ponds.LastList();
  EXPECT_EQ(ponds.IndexOf(curve), 2);
  EXPECT_EQ(ponds.IndexOf(nullptr), -1);
  ponds.SetActiveDataList(curve);
  EXPECT_EQ(ponds.GetActiveIndex(), 2);
  EXPECT_EQ(ponds.GetActiveDataList(), curve);
  EXPECT_EQ(ponds.ItemNoString(2), "3");
  EXPECT_EQ(ponds.ItemNoString(3), "");

  // Removing while the first pond is active: the last remaining pond
  // becomes active; the only pond removed leaves none active.
  TListResultPondData other;
  other.AddNew(0);
  EXPECT_EQ(ponds.Remove(other.FirstList()), -1);
  EXPECT_EQ(ponds.Count(), 3);
  ponds.SetActiveIndex(0);
  EXPECT_EQ(ponds.Remove(ponds.FirstList()), 0);
  EXPECT_EQ(ponds.GetActiveIndex(), 1);
  ponds.SetListCount(1);
  EXPECT_EQ(ponds.Remove(ponds.FirstList()), 0);
  EXPECT_EQ(ponds.GetActiveIndex(), -1);

  // Visibility over the curves.
  ponds.SetListCount(2);
  ponds.HideAll();
  EXPECT_TRUE(ponds.AllHidden());
  EXPECT_FALSE(ponds.AllVisible());
  ponds[1]->VolElevCurve->SetVisible(true);
  EXPECT_FALSE(ponds.AllHidden());
  ponds.ShowAll();
  EXPECT_TRUE(ponds.AllVisible());

  ModelDataChanged = false;
  ponds.RemoveAll();
  EXPECT_EQ(ponds.Count(), 0);
  EXPECT_EQ(ponds.GetActiveIndex(), -1);
  EXPECT_TRUE(ModelDataChanged);
  ModelDataChanged = false;
}

TEST(ResultPondData, ClipboardTextOfTheCurves) {
  TListResultPondData ponds;
  AddPond(ponds, {1, 2, 3, 4, {100, 101}, false});
  AddPond(ponds, {1, 2, 3, 4, {}, false});
  ponds[0]->VolElevCurve->SetDescription(QStringLiteral("Main pond"));
  TVolElevCurve& curve0 = *ponds[0]->VolElevCurve;
  TVolElevCurve& curve1 = *ponds[1]->VolElevCurve;
  EXPECT_EQ(ponds.ClipboardStrings(), "Volume Elevation 1\r\nMain pond\r\n" + curve0.ClipboardString() +
                                          "\r\n\r\nVolume Elevation 2\r\n\r\n" + curve1.ClipboardString() + "\r\n\r\n");
}
