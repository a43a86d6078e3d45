// Volume-elevation points and curves: their text forms, grid fields, stored
// forms at the version gates of the formats and the basin slope area, and
// graph limits.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "core/ValueListStrings.h"
#include "surface/FillData.h"
#include "waterplanes/VolElevCurve.h"

namespace {

// Gives each of the eight figures its own value, so a wrong number in a test tells both which
// member was read and whether it came from the fill or the cut.
TFillData Fill() {
  TFillData data;
  data.Fill = {1, 2, 3, 4};  // AreaSlopeBase, AreaSlopeModel, AreaPlan, Volume
  data.Cut = {5, 6, 7, 8};
  return data;
}

TEST(VolElevPoint, FromCutOrFill) {
  const TFillData data = Fill();
  TVolElevData fill, cut;
  fill.AssignFill(10, data);
  cut.AssignCut(11, data);
  EXPECT_EQ(fill.Elevation(), 10);
  EXPECT_EQ(fill.AreaSlopeBase, 1);
  EXPECT_EQ(fill.AreaSlopeModel, 2);
  EXPECT_EQ(fill.AreaPlan(), 3);
  EXPECT_EQ(fill.Volume(), 4);
  EXPECT_EQ(cut.Elevation(), 11);
  EXPECT_EQ(cut.AreaSlopeBase, 5);
  EXPECT_EQ(cut.AreaSlopeModel, 6);
  EXPECT_EQ(cut.AreaPlan(), 7);
  EXPECT_EQ(cut.Volume(), 8);
  // The point asked about is (11, 7) and the cut lies at volume 8 and elevation 11, so 3 squared
  // plus 4 squared makes 25. With the two axes exchanged the result would be 1.
  EXPECT_EQ(cut.Dist2DSqr({8 + 3, 11 - 4, 0}), 25) << "in the graph plane: volume across, elevation up";
}

TEST(VolElevCurve, ClipboardColumnsFollowTheCurveKind) {
  const TFillData data = Fill();
  TVolElevCurve general;
  TVolElevCurvePlane pond;
  general.AddFill(10, data);
  pond.AddFill(10, data);
  // Row 0 of the clipboard text is the heading, so item 1 is the first point; its cells are
  // counted by the tabs between them.
  const auto columns = [](const QString& Text) { return Text.split(QStringLiteral("\r\n"))[1].split(QLatin1Char('\t')).size(); };
  // The two kinds are asked in turn, twice, so a column choice that leaked from one curve into the
  // other would show in the second round.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(columns(pond.ClipboardString()), 4);
    EXPECT_EQ(columns(general.ClipboardString()), 5);
  }
  // The pond row 10, 3, 1, 4 leaves out the model slope area, which is 2 in the data. The general
  // curve prints it as column 3, between the base slope area and the volume.
  EXPECT_TRUE(pond.ClipboardString().startsWith(
      QStringLiteral("Elevation\tPond Plan Area\tPond Basin Slope Area\tPond Volume\r\n10\t3\t1\t4\r\n")));
  EXPECT_EQ(general.PrintStrings()[1], (QStringList{"10.0000", "3.0000", "1.0000", "2.0000", "4.0000"}));
  EXPECT_EQ(pond.PrintStrings()[1].size(), 4);
  EXPECT_FALSE(pond.ColHeadingActive(3));
  EXPECT_TRUE(general.ColHeadingActive(3));
}

TEST(VolElevCurve, FieldsLabelsAndLimits) {
  TVolElevCurvePlane pond;
  // With no points there is no elevation to answer. NaN compares unequal even to itself, hence the
  // isnan test.
  EXPECT_TRUE(std::isnan(pond.MinElevation()));
  EXPECT_EQ(pond.FieldToString(1, 0), QString());
  // Rows count from 1 and columns from 0, so this sets the volume of the second point. The first
  // point is created along the way with zeros, and the thousands comma is accepted.
  pond.StringToField(2, 3, QStringLiteral("1,250.5"));
  ASSERT_EQ(pond.Count(), 2) << "the curve grows to the row";
  EXPECT_EQ(pond.Point(1)->Volume(), 1250.5);
  pond.StringToField(1, 0, QStringLiteral("7"));
  // A column that does not exist is passed over without an exception, and the elevation set just
  // before stays 7.
  pond.StringToField(1, 9, QStringLiteral("99"));
  EXPECT_EQ(pond.Point(0)->Elevation(), 7);
  EXPECT_EQ(pond.MinElevation(), 7) << "the first point, not the lowest";
  // The last point was given a volume but no elevation, so it still answers 0 although the first
  // holds 7.
  EXPECT_EQ(pond.MaxElevation(), 0);
  EXPECT_THROW(pond.StringToField(1, 1, QStringLiteral("wet")), EConvertError);
  EXPECT_EQ(pond.GetDataFormats()->GetFormatDouble(4), nullptr);

  for (int axis : {0, 3}) EXPECT_EQ(pond.alLabel(axis), QString());
  EXPECT_EQ(pond.alLabel(1), QStringLiteral("Volume"));
  EXPECT_EQ(pond.alLabel(2), QStringLiteral("Elevation"));
  // Unlike MinElevation, the limits are true extremes: the points (0, 7) and (1250.5, 0) give 0 to
  // 1250.5 across and 0 to 7 up.
  const TLocationLimits limits = pond.CoOrdLimits(0);
  EXPECT_EQ(limits.Minimum.x, 0);
  EXPECT_EQ(limits.Maximum.x, 1250.5);
  EXPECT_EQ(limits.Minimum.y, 0);
  EXPECT_EQ(limits.Maximum.y, 7);
  EXPECT_TRUE(std::isinf(limits.Minimum.z));
  EXPECT_EQ(pond.RenderLimits(0).Maximum.z, 0);
  EXPECT_FALSE(pond.Supports(dlfEditAdd));

  TVolElevData point;
  TValueListStrings editor;
  point.SetElevation(1234.5);
  point.SetProperties(editor);
  EXPECT_EQ(editor.Values(QStringLiteral("Elevation")), QStringLiteral("1,234.500"));
  editor.SetValue(editor.IndexOfKey(QStringLiteral("Volume")), QStringLiteral("none"));
  editor.SetValue(editor.IndexOfKey(QStringLiteral("Plan Area")), QStringLiteral("2,000"));
  // Plan Area is read before Volume, so 2000 is already stored when "none" throws. A caller that
  // catches the exception is left with a partly updated point.
  EXPECT_THROW(point.GetProperties(editor), EConvertError);
  EXPECT_EQ(point.AreaPlan(), 2000) << "the rows before the bad one are kept";
}

TEST(VolElevCurve, StoredFormsAtTheirGates) {
  const TFillData data = Fill();
  // Neighbouring rows stand on either side of a gate. A point takes 44 bytes at 1.11 and 36 at
  // 1.10; the formats take 36 bytes at 1.10, 27 at 1.9 with one format fewer, and none at 1.7.
  const struct {
    TFileVersion Version;
    int64_t PointBytes;   // value count (from 1.6), x y z, tag, code, AreaSlopeBase (from 1.11)
    int64_t FormatBytes;  // per stored format: kind byte and decimals (Int64 before 1.27)
    bool KeepsSlopeBase;
  } rows[] = {
      {TFileVersion::Create(1, 27), 4 + 24 + 4 + 4 + 8, 4 * (1 + 4), true},
      {TFileVersion::Create(1, 11), 4 + 24 + 4 + 4 + 8, 4 * (1 + 8), true},
      {TFileVersion::Create(1, 10), 4 + 24 + 4 + 4, 4 * (1 + 8), false},
      {TFileVersion::Create(1, 9), 4 + 24 + 4 + 4, 3 * (1 + 8), false},
      {TFileVersion::Create(1, 8), 4 + 24 + 4 + 4, 3 * (1 + 8), false},
      {TFileVersion::Create(1, 7), 4 + 24 + 4 + 4, 0, false},
  };
  for (const auto& row : rows) {
    TVolElevData point;
    point.AssignFill(3, data);
    TMemoryStream p;
    point.StreamData(rwWrite, row.Version, p);
    EXPECT_EQ(p.Size(), row.PointBytes) << row.Version.Minor;
    p.SetPosition(0);
    TVolElevData read;
    read.StreamData(rwRead, row.Version, p);
    EXPECT_EQ(read.AreaSlopeBase, row.KeepsSlopeBase ? 1 : 0) << row.Version.Minor;
    EXPECT_EQ(read.AreaSlopeModel, 0) << "never stored";
    EXPECT_EQ(read.Volume(), 4);

    TVolumeElevationFormats formats;
    formats.Volume->SetDecimals(5);
    formats.AreaSlopeModel->SetDecimals(6);
    TMemoryStream f;
    formats.StreamData(rwWrite, row.Version, f);
    EXPECT_EQ(f.Size(), row.FormatBytes) << row.Version.Minor;
    f.SetPosition(0);
    TVolumeElevationFormats back;
    back.StreamData(rwRead, row.Version, f);
    // At 1.7 no format bytes exist to carry the 5, so only the rows with stored formats are
    // compared with it.
    EXPECT_EQ(back.Volume->Decimals(), row.FormatBytes ? 5 : back.Volume->Decimals()) << row.Version.Minor;
    EXPECT_NE(back.AreaSlopeModel->Decimals(), 6) << "the model slope format is never stored";
  }

  // A whole curve written and read at 1.9.
  TVolElevCurve curve;
  curve.AddFill(1, data);
  curve.AddFill(2, data);
  TMemoryStream stream;
  curve.StreamData(rwWrite, TFileVersion::Create(1, 9), stream, nullptr);
  stream.SetPosition(0);
  TVolElevCurve back;
  back.StreamData(rwRead, TFileVersion::Create(1, 9), stream, nullptr);
  // The reader has to end exactly where the writer did, or whatever follows the curve in a file
  // would be read from the wrong place.
  EXPECT_EQ(stream.Position(), stream.Size());
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.Point(1)->Elevation(), 2);
  // The points were written with a base slope area of 1, but 1.9 lies before the gate at 1.11, so
  // it comes back as 0.
  EXPECT_EQ(back.Point(1)->AreaSlopeBase, 0);
}

}  // namespace
