// The elevation legend of the surface editor shows the range of the surface
// as it arrives: survey points made into a TIN (also after the default
// colours changed) and a LandXML TIN; a range the user chose stays. Each
// path is taken through the menus, and the legend is read as drawn.
#include "tests/forms/surface/SurfaceCommandFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include "core/IntervalShading.h"
#include "render/GLRenderSphere.h"
#include "render/Legend.h"
#include "render/ValueBar.h"
#include "surface/ListElementSurface.h"
#include "tests/support/UserDriver.h"

namespace SurfaceCommandTest {
namespace {

class SurfaceLegendRange : public SurfaceCommandFixture {
 protected:
  void SetUp() override {
    SurfaceCommandFixture::SetUp();
    ASSERT_TRUE(Folder.isValid());
  }
  QString WriteFile(const QString& Name, const QByteArray& Bytes) const {
    QFile file(Folder.filePath(Name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bytes);
    return file.fileName();
  }
  // The legend's elevation bar after the view has drawn.
  TValueBar& Bar() {
    Form->GLView->Render();
    QApplication::processEvents();
    return *Form->RDDTM->ElevationBar;
  }
  // The legend shows the active surface's own elevations: its range holds
  // them and is not much wider (the automatic shading adds 30 % each side
  // and rounds), its labels start at its bottom, and the surface colours
  // by the range shown.
  void ExpectOwnRange(const std::string& Where) {
    const ISurfacePtr surface = Form->GetActiveSurface();
    ASSERT_TRUE(surface) << Where;
    const double low = surface->ElevationMin(), high = surface->ElevationMax();
    TValueBar& bar = Bar();
    ASSERT_NE(bar.GLInterval(), nullptr) << Where;
    EXPECT_TRUE(Form->RDDTM->LegendElevationBar->GetVisible()) << Where;
    const TLimits shown = bar.ElevationRange();
    EXPECT_LE(shown.Min, low) << Where;
    EXPECT_GE(shown.Max, high) << Where;
    EXPECT_LT(shown.Max - shown.Min, 2 * (high - low) + 2) << Where << ": " << shown.Min << " to " << shown.Max;
    ASSERT_FALSE(bar.Text.empty()) << Where;
    EXPECT_EQ(bar.Text.front().Value(), shown.Min) << Where;
    EXPECT_LE(bar.Text.back().Value(), shown.Max) << Where;
    const TIntervalShading& shading = *surface->GetElements()->ElementOptions()->IntervalData;
    EXPECT_EQ(shading.StartElevation(), shown.Min) << Where;
    EXPECT_EQ(shading.EndElevation(), shown.Max) << Where;
  }

  QTemporaryDir Folder;
};

// Survey points from 1150.25 to 1259.75 m as a surveyor's CSV file.
QByteArray ValleyCSV() {
  QByteArray csv = "x,y,z\r\n";
  for (int i = 0; i <= 10; ++i)
    for (int j = 0; j <= 10; ++j) {
      const double z = 1150.25 + 109.5 * std::abs(i - 5) / 5.0 - 0.01 * j;
      csv += QByteArray::number(480000 + 20 * i) + ',' + QByteArray::number(6990000 + 20 * j) + ',' +
             QByteArray::number(z, 'f', 2) + "\r\n";
    }
  return csv;
}

TEST_F(SurfaceLegendRange, SurveyPointsMadeIntoATin) {
  Scripted().AnswerOpen({WriteFile("valley.csv", ValleyCSV())});
  ASSERT_TRUE(User::Menu(*Form, {"File", "Import", "Comma Delimited File (csv)"}));
  Form->WaitForSurfaceTasks();
  ASSERT_EQ(Form->GetActiveSurface()->GetNodesSurface()->Count(), 121);
  ASSERT_TRUE(User::Menu(*Form, {"Surface", "Elements", "Triangulate"}));
  Form->WaitForSurfaceTasks();
  ASSERT_EQ(Form->GetActiveSurface()->GetElements()->Count(), 200);
  ExpectOwnRange("triangulated survey");
  SaveWindowScreenshot(QStringLiteral("legend-survey-tin"));

  // Triangulated again after more points: still its own range, the one
  // the first triangulation set.
  const TLimits first = Bar().ElevationRange();
  Scripted().Answer(mrYes);
  ASSERT_TRUE(User::Menu(*Form, {"Surface", "Elements", "Triangulate"}));
  Form->WaitForSurfaceTasks();
  EXPECT_EQ(Bar().ElevationRange().Min, first.Min);
  EXPECT_EQ(Bar().ElevationRange().Max, first.Max);
}

TEST_F(SurfaceLegendRange, ARangeTheUserChoseStaysThroughATriangulation) {
  Scripted().AnswerOpen({WriteFile("valley.csv", ValleyCSV())});
  ASSERT_TRUE(User::Menu(*Form, {"File", "Import", "Comma Delimited File (csv)"}));
  Form->WaitForSurfaceTasks();
  TListElementSurface& elements = *Form->GetActiveSurface()->GetElements();
  elements.ElementOptions()->SetShading({1000, 1500}, {clBlue, clRed});
  ASSERT_TRUE(User::Menu(*Form, {"Surface", "Elements", "Triangulate"}));
  Form->WaitForSurfaceTasks();
  const TLimits shown = Bar().ElevationRange();
  EXPECT_EQ(shown.Min, 1000);
  EXPECT_EQ(shown.Max, 1500);
}

TEST_F(SurfaceLegendRange, LandXMLTin) {
  // A LandXML TIN from 1150.5 to 1262.25 m.
  const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<LandXML xmlns="http://www.landxml.org/schema/LandXML-1.2" version="1.2">
  <Surfaces><Surface name="Valley"><Definition surfType="TIN">
    <Pnts>
      <P id="1">6990000.0 480000.0 1262.25</P>
      <P id="2">6990100.0 480000.0 1150.5</P>
      <P id="3">6990100.0 480100.0 1151.75</P>
      <P id="4">6990000.0 480100.0 1260.0</P>
    </Pnts>
    <Faces><F>1 2 3</F><F>1 3 4</F></Faces>
  </Definition></Surface></Surfaces>
</LandXML>
)";
  Scripted().AnswerOpen({WriteFile("valley.xml", xml)});
  ASSERT_TRUE(User::Menu(*Form, {"File", "Import", "LandXML"}));
  Form->WaitForSurfaceTasks();
  ASSERT_EQ(Form->GetActiveSurface()->GetElements()->Count(), 2);
  ExpectOwnRange("LandXML");

  SaveWindowScreenshot(QStringLiteral("legend-landxml-tin"));
}

TEST_F(SurfaceLegendRange, NewDefaultColoursLeaveAnUnshadedSurfaceUnshaded) {
  // The user picks other default colours after the surface was made (the
  // settings dialog, or a project saved in a session with other colours).
  const TShadingColours previous = DefaultShadingColours();
  struct TRestore {
    TShadingColours Colours;
    ~TRestore() { DefaultShadingColours() = Colours; }
  } restore{previous};
  DefaultShadingColours() = {clYellow, clMaroon};
  Scripted().AnswerOpen({WriteFile("valley.csv", ValleyCSV())});
  ASSERT_TRUE(User::Menu(*Form, {"File", "Import", "Comma Delimited File (csv)"}));
  Form->WaitForSurfaceTasks();
  ASSERT_TRUE(User::Menu(*Form, {"Surface", "Elements", "Triangulate"}));
  Form->WaitForSurfaceTasks();
  ExpectOwnRange("after new default colours");
  const TIntervalShading& shading = *Form->GetActiveSurface()->GetElements()->ElementOptions()->IntervalData;
  EXPECT_EQ(shading.StartColour(), clYellow) << "shaded with the defaults of now";
  EXPECT_EQ(shading.EndColour(), clMaroon);
}

}  // namespace
}  // namespace SurfaceCommandTest
