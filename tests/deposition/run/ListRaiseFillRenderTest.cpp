// The four quadrants of the raise graph drawn in a headless GL context and
// read back as pixels.
#include <gtest/gtest.h>

#include "core/SpecialFolders.h"
#include "render/UniformMatrix.h"
#include "tests/deposition/run/RaiseFillTestSupport.h"
#include "tests/render/GLTestFixture.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"

using namespace RaiseFillTesting;

namespace ListRaiseFillRenderTest {

class RaiseGraph : public TGLTest {
 protected:
  void SetUp() override {
    TGLTest::SetUp();
    FSavedAppData = AppDataFolder;
    AppDataFolder = IncludeTrailingPathDelimiter(FHome.Path());
  }
  void TearDown() override {
    AppDataFolder = FSavedAppData;
    TGLTest::TearDown();
  }

  // Four raises whose values are pixel positions: across, the area runs 20
  // to 200 and the fill time 40 to 100; up, the cumulative volume rises 10
  // to 100 and the cumulative tonnage falls 110 to 20.
  void Build(TListRaiseFill& List) {
    TDepositionPaintOptions& paint = *List.RenderData();
    paint.XPos = ooLiftArea;
    paint.XNeg = ooFillTime;
    paint.YPos = ooCumulativeVolume;
    paint.YNeg = ooCumulativeTons;
    paint.Pen.Color = 0xFF0000;  // blue
    paint.Pen.Width = 3;
    paint.Size = 7;
    for (int i = 0; i < 4; ++i) {
      auto* raise = static_cast<TRaiseFill*>(List.Add());
      raise->Area = 20 + 60 * i;
      raise->TotalFill.FillTime = 40 + 20 * i;
      raise->TotalFill.CumulativeVolume = 10 + 30 * i;
      raise->TotalFill.CumulativeTonnage = 110 - 30 * i;
    }
  }

  bool Blue(int X, int Y) { return (RGB(X, Y) & 0xFF) > 128; }

  TTempDir FHome;
  QString FSavedAppData;
  TRaiseModel Model;
};

}  // namespace ListRaiseFillRenderTest

using namespace ListRaiseFillRenderTest;

TEST_F(RaiseGraph, FourQuadrants) {
  TListRaiseFill list(&Model.Embankments, &Model.Materials);
  Build(list);
  list.InitialiseGraphics();
  ASSERT_EQ(list.VBO().size(), 4u);
  struct TQuadrant {
    int Index;
    int Left, Right, Bottom, Top;
    // A point on the series between two raises, and one off it.
    std::pair<int, int> On, Off;
  };
  const TQuadrant quadrants[] = {
      {0, 20, 200, 10, 100, {50, 25}, {50, 90}},    // area, cumulative volume: rising
      {1, 40, 100, 10, 100, {50, 25}, {90, 20}},    // fill time, cumulative volume
      {2, 40, 100, 20, 110, {50, 95}, {50, 25}},    // fill time, cumulative tonnage: falling
      {3, 20, 200, 20, 110, {50, 95}, {170, 100}},  // area, cumulative tonnage
  };
  for (const TQuadrant& q : quadrants) {
    Clear();
    list.SetRenderIndex(q.Index);
    list.Render(PixelUniforms());
    SaveImage(QStringLiteral("raise-graph-%1").arg(q.Index));
    const TPixelBox ink = InkBox(2);
    ASSERT_FALSE(ink.Empty()) << q.Index;
    // The line is 3 pixels wide and the end points 7 pixels across.
    EXPECT_NEAR(ink.Left, q.Left, 4) << q.Index;
    EXPECT_NEAR(ink.Right, q.Right, 4) << q.Index;
    EXPECT_NEAR(ink.Bottom, q.Bottom, 4) << q.Index;
    EXPECT_NEAR(ink.Top, q.Top, 4) << q.Index;
    EXPECT_TRUE(Blue(q.On.first, q.On.second)) << q.Index;
    EXPECT_FALSE(Blue(q.Off.first, q.Off.second)) << q.Index;
    // The first raise's point reaches behind the line's start.
    EXPECT_TRUE(Blue(q.Left - 2, q.Index < 2 ? q.Bottom + 2 : q.Top - 2)) << q.Index;
    EXPECT_EQ(GLErrors(), QString()) << q.Index;
  }

  // A raise added after the buffers were filled is not drawn until they are
  // filled again, and nothing outside the buffer is read.
  auto* late = static_cast<TRaiseFill*>(list.Add());
  late->Area = 240;
  late->TotalFill.CumulativeVolume = 120;
  list.SetRenderIndex(0);
  Clear();
  list.Render(PixelUniforms());
  EXPECT_FALSE(Blue(239, 119));
  list.glSetData();
  Clear();
  list.Render(PixelUniforms());
  EXPECT_TRUE(Blue(239, 119));
  EXPECT_EQ(GLErrors(), QString());

  list.glBuffersDestroy();
  EXPECT_TRUE(list.VBO().empty());
  Clear();
  list.Render(PixelUniforms());
  EXPECT_TRUE(InkBox(2).Empty()) << "no buffers, nothing drawn";
}

TEST_F(RaiseGraph, NothingWithoutRaisesOrPoints) {
  TListRaiseFill list(&Model.Embankments, &Model.Materials);
  list.InitialiseGraphics();
  Clear();
  list.Render(PixelUniforms());
  EXPECT_TRUE(InkBox(2).Empty());
  EXPECT_EQ(GLErrors(), QString());

  // A point size of 0 draws the line alone, without a GL error.
  Build(list);
  list.RenderData()->Size = 0;
  list.glSetData();
  Clear();
  list.Render(PixelUniforms());
  EXPECT_TRUE(Blue(50, 25));
  EXPECT_FALSE(Blue(18, 12)) << "no point behind the line's start";
  EXPECT_EQ(GLErrors(), QString());
}

TEST_F(RaiseGraph, ThreeRaisesThroughTheResultFileToGridGraphClipboardAndExports) {
  // Three raises of two sequences from vector fills: 1.2 t/m3 at 500 t a
  // day from Start.
  TMaterial* material = Model.AddMaterial(1.2, {{0, 500}});
  TListRaiseFill list(&Model.Embankments, &Model.Materials);
  const double volumes[3][2] = {{1000, 250}, {1500, 500}, {750, 2000}};
  for (int r = 0; r < 3; ++r) {
    auto* raise = static_cast<TRaiseFill*>(list.Add());
    raise->Area = 2000 + 100 * r;
    for (int s = 0; s < 2; ++s)
      raise->SequenceFillArray.push_back(
          Model.Sequence(material, {{volumes[r][s] / 2, 0.5 + r, 100.0 + r, 2 * s}, {volumes[r][s] / 2, 0.25}}));
  }
  list.RunFill();

  // Written as the tail of a result file behind other records, read back
  // from the file into the list of a new model, recomputed.
  TTempDir dir;
  const QString fileName = dir.File(QStringLiteral("run.res"));
  {
    TFileStream file(fileName, TFileMode::fmCreate);
    const QByteArray records(333, '\x5A');
    file.WriteBuffer(records.constData(), records.size());
    list.StreamData(rwWrite, TFileVersion::Create(), file, nullptr);
  }
  TListRaiseFill read(&Model.Embankments, &Model.Materials);
  {
    TFileStream file(fileName, TFileMode::fmOpenRead);
    read.StreamData(rwRead, TFileVersion::Create(), file, nullptr);
  }
  ASSERT_EQ(read.Count(), 3);
  TDateTime end = Start;
  for (int r = 0; r < 3; ++r) {
    end += 1.2 * (volumes[r][0] + volumes[r][1]) / 500;
    EXPECT_NEAR(read.Raise(r)->EndDate, end, 1e-9) << r;
    EXPECT_NEAR(read.Raise(r)->ROR(read.Raise(r)->TotalFill),
                (0.5 + r) / (1.2 * (volumes[r][0] + volumes[r][1]) / 500) * 365.25, 1e-9)
        << r;
  }

  // The grid.
  read.OutputOptions->Options = {ooDate, ooTotalVolume, ooRateOfRise};
  EXPECT_EQ(read.DataToString(3, 1), "2,750.00");
  EXPECT_EQ(read.DataToString(1, 0), FormatDateTime(QStringLiteral("yyyy/mm/dd"), Start + 1.2 * 1250 / 500));

  // The graph: the default quadrant 3 (date across, cumulative tonnage up)
  // scaled onto the frame through its limits.
  read.SetRenderIndex(3);
  const TLocationLimits limits = read.CoOrdLimits(3);
  EXPECT_NEAR(limits.Maximum.y, 1.2 * 6000, 1e-6);
  read.InitialiseGraphics();
  Clear();
  TGLUniforms uniforms = PixelUniforms();
  auto projection = std::make_shared<TUniformMatrix>("projection");
  projection->SetMatrix(Ortho(float(limits.Minimum.x - 1), float(limits.Maximum.x + 1), float(limits.Minimum.y - 500),
                              float(limits.Maximum.y + 500), -10, 10));
  uniforms[2] = projection;
  read.Render(uniforms);
  SaveImage(QStringLiteral("raise-graph-end-to-end"));
  const TPixelBox ink = InkBox(2);
  ASSERT_FALSE(ink.Empty());
  EXPECT_GT(ink.Width(), Width / 2);
  EXPECT_GT(ink.Height(), Height / 2);
  EXPECT_EQ(GLErrors(), QString());

  // The clipboard and the exports.
  read.ClipboardCopy();
  const QStringList clip = Scripted().ClipboardText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(clip.size(), 4);
  EXPECT_EQ(clip[0], "Date\tRaise Volume\tRate of Rise");
  EXPECT_EQ(clip[3].section(QLatin1Char('\t'), 1, 1), "2750");
  read.ExportCSV(dir.File(QStringLiteral("raises.csv")));
  read.ExportASCII(dir.File(QStringLiteral("raises.txt")));
  const QList<QByteArray> csv = ReadFileBytes(dir.File(QStringLiteral("raises.csv"))).split('\n');
  ASSERT_EQ(csv.size(), 4);
  EXPECT_EQ(csv[1].split(',').size(), 3);
  EXPECT_EQ(ReadFileBytes(dir.File(QStringLiteral("raises.txt"))).count('\t'), 6);
  Scripted().Reset();
}
