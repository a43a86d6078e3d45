// The vector grids' formats: which columns each grid formats in each run
// mode, and the stored form at 1.7 and 1.8.
#include <gtest/gtest.h>

#include <vector>

#include "core/Stream.h"
#include "deposition/geometry/RunData.h"
#include "deposition/geometry/VectorDataFormats.h"
#include "tests/deposition/inputs/InputsTestSupport.h"

namespace VectorDataFormatsTest {

// The program's run data and the grid shown, for the time of a test.
struct TModeScope {
  // Run is the scope's own run data, so a test can change its mode without touching what
  // GlobalRunData pointed at before. The grid is only saved here; the tests choose it themselves.
  TModeScope() : Saved(GlobalRunData), SavedGrid(VectorFormatsGrid()) { GlobalRunData = &Run; }
  ~TModeScope() {
    // Both are put back even when an ASSERT leaves the test early; otherwise GlobalRunData would
    // go on pointing at the destroyed Run.
    GlobalRunData = Saved;
    SetVectorFormatsGrid(SavedGrid);
  }
  TRunData Run;
  TRunData* Saved;
  uint8_t SavedGrid;
};

// Grid 0 shows the four VectorEditFormats, grid 1 the sequence columns picked by the run mode,
// grid 2 none. Formats are compared by address, so another format with equal settings would not
// pass.
TEST(VectorDataFormats, ColumnsOfEachGridAndMode) {
  TModeScope scope;
  TVectorDataFormats formats;
  EXPECT_EQ(VectorFormatsGrid(), 0) << "the vector grid at start";
  EXPECT_EQ(formats.Count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(formats.GetFormatDouble(i), formats.VectorEditFormats[static_cast<size_t>(i)].get());
  EXPECT_EQ(formats.GetFormatDouble(4), nullptr);

  SetVectorFormatsGrid(1);
  struct TCase {
    TDepositionRunMode Mode;
    std::vector<TDoubleFormat*> Columns;
  };
  const std::vector<TDoubleFormat*> automatic{&formats.XCoOrdAuto(), &formats.YCoOrdAuto(), &formats.OrderAuto()};
  const std::vector<TDoubleFormat*> manual{&formats.OrderManual(), &formats.ElevationManual()};
  const TCase cases[] = {
      {drmAutomatic, automatic},
      {drmAutomaticLift, automatic},
      {drmManual, manual},
      {drmManualLift, manual},
      {drmCancel, {}},
      {drmManualCancel, {}},
      {drmAutomaticLiftCancelImmediate, {}},
  };
  for (const TCase& c : cases) {
    scope.Run.SetRunMode(c.Mode);
    ASSERT_EQ(formats.Count(), static_cast<int>(c.Columns.size())) << int(c.Mode);
    for (size_t i = 0; i < c.Columns.size(); ++i) EXPECT_EQ(formats.GetFormatDouble(static_cast<int>(i)), c.Columns[i]);
    // One past the last column must give null: index 3 in the automatic modes, 2 in the manual
    // ones, 0 after a cancel.
    EXPECT_EQ(formats.GetFormatDouble(static_cast<int>(c.Columns.size())), nullptr) << int(c.Mode);
  }
  GlobalRunData = nullptr;
  EXPECT_EQ(formats.Count(), 0) << "no run data, no sequence columns";
  GlobalRunData = &scope.Run;
  SetVectorFormatsGrid(2);
  EXPECT_EQ(formats.Count(), 0);
  EXPECT_EQ(formats.GetFormatDouble(0), nullptr);
}

TEST(VectorDataFormats, StoredAt17And18) {
  TVectorDataFormats formats;
  int decimals = 1;
  // The count runs from 1 to 4 here and on from 5 to 9 over the five named formats below, so no
  // two formats hold the same value and a swapped pair shows in the bytes.
  for (auto& format : formats.VectorEditFormats) format->SetDecimals(decimals++);
  for (TDoubleFormat* format : {static_cast<TDoubleFormat*>(&formats.XCoOrdAuto()),
                                static_cast<TDoubleFormat*>(&formats.YCoOrdAuto()), &formats.OrderAuto(),
                                &formats.OrderManual(), static_cast<TDoubleFormat*>(&formats.ElevationManual())})
    format->SetDecimals(decimals++);
  // Nothing before 1.8.
  EXPECT_TRUE(StoredBytes([&](TStream& S) { formats.StreamData(rwWrite, TFileVersion::Create(1, 7), S); }).empty());
  TVectorDataFormats old;
  TMemoryStream none(std::vector<uint8_t>{});
  // Reading 1.7 from an empty stream must need no bytes and leave the defaults, which a fresh
  // object supplies for the comparison.
  old.StreamData(rwRead, TFileVersion::Create(1, 7), none);
  EXPECT_EQ(old.XCoOrdAuto().Decimals(), TVectorDataFormats().XCoOrdAuto().Decimals());
  // From 1.8: the four vector-grid formats, x, y, the automatic order, the
  // manual order, the manual elevation; each its kind byte and decimals
  // (Int64 before 1.27).
  TBytes expected;
  // The Int64 loop variable makes each decimals entry eight bytes, so a format takes nine with its
  // kind byte and the nine formats 81.
  for (int64_t d = 1; d <= 9; ++d) expected.Add(uint8_t{0}).Add(d);
  const auto bytes = StoredBytes([&](TStream& S) { formats.StreamData(rwWrite, TFileVersion::Create(1, 8), S); });
  EXPECT_EQ(bytes, expected.Bytes);
  TVectorDataFormats back;
  TMemoryStream stream(bytes);
  back.StreamData(rwRead, TFileVersion::Create(1, 8), stream);
  EXPECT_EQ(back.VectorEditFormats[3]->Decimals(), 4);
  EXPECT_EQ(back.XCoOrdAuto().Decimals(), 5);
  EXPECT_EQ(back.OrderManual().Decimals(), 8);
  EXPECT_EQ(back.ElevationManual().Decimals(), 9);
}

}  // namespace VectorDataFormatsTest
