// The terrain view's coordinate grid in the plan (2-D) view: a flat box of
// terrain from 600,000 to 601,000 east lies between the grid lines of
// those coordinates as the view draws it, in Perspective as in
// Orthographic, and again after New Project and Open. The vector sequence,
// empty, once put elevation 0 into the view's extent: the grid (at the
// middle of that extent) lay far below the terrain, which Perspective then
// drew larger than its grid (600,000 to 601,000 over the grid's 599,930 to
// 601,120).
#include <QFile>

#include "core/AxisData.h"
#include "core/XMLLand.h"
#include "render/GLGrid.h"
#include "deposition/run/SurfaceDeposition.h"
#include "tests/app/MainWindowFixture.h"
#include "views/View.h"

namespace PlanViewGridTest {

constexpr double West = 600000, East = 601000, South = 7000000, North = 7001000, Elevation = 76.25;

// The box as LandXML: its four corners, two triangles.
void WriteBox(const QString& FileName) {
  QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                    "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\r\n"
                    "<Surfaces><Surface name=\"Box\"><Definition surfType=\"TIN\"><Pnts>\r\n";
  const double corners[4][2] = {{West, South}, {East, South}, {East, North}, {West, North}};
  for (int i = 0; i < 4; ++i)
    text += "<P id=\"" + QByteArray::number(i + 1) + "\">" + QByteArray::number(corners[i][1], 'f', 3) + " " +
            QByteArray::number(corners[i][0], 'f', 3) + " " + QByteArray::number(Elevation, 'f', 3) + "</P>\r\n";
  text += "</Pnts><Faces><F>1 2 3</F><F>1 3 4</F></Faces></Definition></Surface></Surfaces></LandXML>\r\n";
  QFile out(FileName);
  if (out.open(QIODevice::WriteOnly)) out.write(text);
}

// Across a band of rows through the middle of the view: the columns of the
// grid's north-south lines (silver in many rows of the band: the lines are
// dashed) and the first and last columns of the terrain (neither the
// view's grey nor a grid line's white).
struct TRowBand {
  std::vector<int> GridColumns;
  int TerrainLeft = -1, TerrainRight = -1;
};

TRowBand ReadBand(const QImage& Picture) {
  TRowBand band;
  const int middle = Picture.height() / 2, half = Picture.height() / 20;
  // The grid's pen is silver.
  const auto light = [](QRgb P) {
    return qRed(P) > 170 && std::abs(qRed(P) - qGreen(P)) <= 8 && std::abs(qRed(P) - qBlue(P)) <= 8;
  };
  const auto background = [](QRgb P) {
    return std::abs(qRed(P) - 128) <= 2 && std::abs(qGreen(P) - 128) <= 2 && std::abs(qBlue(P) - 128) <= 2;
  };
  for (int x = 0; x < Picture.width(); ++x) {
    int lit = 0, terrain = 0;
    for (int y = middle - half; y <= middle + half; ++y) {
      const QRgb p = Picture.pixel(x, y);
      if (light(p))
        ++lit;
      else if (!background(p))
        ++terrain;
    }
    if (lit > half / 2) band.GridColumns.push_back(x);
    if (terrain > half) {
      if (band.TerrainLeft < 0) band.TerrainLeft = x;
      band.TerrainRight = x;
    }
  }
  return band;
}

class PlanViewGrid : public MainWindowFixture {
 protected:
  QImage ViewPicture() {
    Form->GLView->repaint();
    QApplication::processEvents();
    return Form->GLView->CopyToBitmap();
  }

  // The terrain's east and west edges each on a grid line (within the
  // line's width), with the grid lines of every interval between them.
  void ExpectEdgesOnGridLines(const char* When) {
    SCOPED_TRACE(When);
    const TRowBand band = ReadBand(ViewPicture());
    ASSERT_GE(band.TerrainLeft, 0) << "no terrain drawn";
    const TAxisData* x = Form->RDDTM->GetGrid()->XAxisData();
    ASSERT_NE(x, nullptr);
    const double interval = const_cast<TAxisData*>(x)->GetInterval();
    ASSERT_GT(interval, 0);
    const auto nearest = [&band](int Column) {
      int best = 1 << 20;
      for (int g : band.GridColumns)
        if (std::abs(g - Column) < std::abs(best)) best = g - Column;
      return best;
    };
    EXPECT_LE(std::abs(nearest(band.TerrainLeft)), 3) << "the west edge (600,000) at column " << band.TerrainLeft;
    EXPECT_LE(std::abs(nearest(band.TerrainRight)), 3) << "the east edge (601,000) at column " << band.TerrainRight;
    int inside = 0;
    for (size_t i = 0; i < band.GridColumns.size(); ++i) {
      const int g = band.GridColumns[i];
      // A line two or three columns wide counts once.
      if (i > 0 && g == band.GridColumns[i - 1] + 1) continue;
      if (g > band.TerrainLeft + 3 && g < band.TerrainRight - 3) ++inside;
    }
    EXPECT_EQ(inside, static_cast<int>(std::lround((East - West) / interval)) - 1)
        << "grid lines over the terrain, every " << interval << " m";
  }
};

TEST_F(PlanViewGrid, TerrainEdgesLieOnTheirGridLines) {
  Open();
  // The box as the project's terrain.
  const QString xml = Dir.File(QStringLiteral("box.xml"));
  WriteBox(xml);
  {
    TXMLLand land(rwRead, xml, QString(), nullptr);
    ASSERT_EQ(Form->ModelTD()->XMLImport(land, nullptr).size(), 1u);
  }
  auto* surfaces = Form->ModelTD()->SurfaceModelArray();
  const int imported = surfaces->Count() - 1;
  surfaces->SurfaceTDIndex = imported;
  for (int i = imported - 1; i >= 0; --i) surfaces->Remove(i);
  Form->FinaliseDataLoad();
  ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("Zoom Extents")));

  // The 2-D button, then the projection's (its action checked).
  const auto plan = [this](const char* Projection, const char* Action) {
    ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("2-D")));
    ASSERT_TRUE(User::ToolButton(*Form, QString::fromLatin1(Projection)));
    ASSERT_TRUE(Form->Action(QStringLiteral("actViewPlan"))->isChecked());
    ASSERT_TRUE(Form->Action(QString::fromLatin1(Action))->isChecked());
  };
  plan("Perspective", "actViewPerspective");
  ExpectEdgesOnGridLines("perspective");
  User::Screenshot(*Form, QStringLiteral("plan-perspective"));
  plan("Orthographic", "actViewOrthographic");
  ExpectEdgesOnGridLines("orthographic");

  const QString project = Dir.File(QStringLiteral("box.vsk"));
  Scripted().AnswerSave(project);
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Save As")}));
  ASSERT_TRUE(QFile::exists(project));
  Scripted().Answer(mrYes);  // "All existing data will be deleted. ..."
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("New Project")}));
  Scripted().AnswerOpen({project});
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Open")}));
  plan("Perspective", "actViewPerspective");
  ExpectEdgesOnGridLines("opened, perspective");
  User::Screenshot(*Form, QStringLiteral("plan-perspective-opened"));
  plan("Orthographic", "actViewOrthographic");
  ExpectEdgesOnGridLines("opened, orthographic");
}

}  // namespace PlanViewGridTest
