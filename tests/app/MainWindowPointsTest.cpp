// A deposition point placed by its plan position, as a user types it into
// the grid of the Points page: it stands on the deposition surface under it
// ("Elevation From Surface", the model settings' default) or at the known
// elevation of the settings, never at 0 under a floor at 100; a z typed
// after the position stays as typed. A node typed into a deposition line
// stands the same way, by the line's own settings.
#include <QTest>

#include "core/ui/VirtualStringGrid.h"
#include "deposition/geometry/DepositionLine.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "tests/app/MainWindowRunFixture.h"
#include "tests/support/UserDriver.h"

using namespace MainWindowRun;

namespace {

class MainWindowPoints : public MainWindowRunTest {
 protected:
  void TypeCell(int Record, int Field, const QString& Text) {
    ASSERT_TRUE(User::TypeCell(*Form->DataGrid, Record, Field, Text));
  }
};

TEST_F(MainWindowPoints, ANewPointStandsOnTheSurfaceOrAtTheKnownElevation) {
  // The bowl: z = 100 + ((x - 100)^2 + (y - 100)^2) / 400 at nodes 10 m
  // apart, linear between them (on a grid line whatever the diagonals).
  struct TCase {
    const char* X;
    const char* Y;
    const char* TypedZ;  // typed after the position, or none
    bool Known;          // "Known Elevation" 112.5 in the settings
    double Z;
  };
  const TCase cases[] = {
      {"100", "100", nullptr, false, 100.0},     // the floor
      {"65", "130", nullptr, false, 105.375},  // halfway between 106.25 and 104.5
      {"65", "130", nullptr, true, 112.5},
      {"65", "130", "104.25", false, 104.25},  // a typed z stays
      {"500", "500", nullptr, false, 0.0},     // off the surface: as given
  };
  ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("Points")));
  TListDepositionNodePoint* points = Form->ModelTD()->DepositionNodes.get();
  ASSERT_EQ(Form->DataList(), static_cast<IListDataEdit*>(points));
  TDataGenerate* generate = points->DataGenerate();
  ASSERT_NE(generate, nullptr);
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.X) + "," + c.Y);
    generate->ElevationSource = c.Known ? esFixed : esModel;
    generate->FixedElevation = 112.5;
    const int record = points->Count() + 1;
    TypeCell(record, 0, QString::fromLatin1(c.X));
    TypeCell(record, 1, QString::fromLatin1(c.Y));
    if (c.TypedZ) TypeCell(record, 2, QString::fromLatin1(c.TypedZ));
    ASSERT_EQ(points->Count(), record);
    EXPECT_DOUBLE_EQ(points->GetNode(record - 1)->CoOrd.z, c.Z);
    EXPECT_EQ(Form->DataGrid->Cells(Form->DataGrid->DataStartCol() + 2,
                                    record - Form->DataGrid->StartRecordNo() + Form->DataGrid->DataStartRow()),
              points->FieldToString(record, 2))
        << "the grid shows the elevation";
  }
  generate->ElevationSource = esModel;
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("View"), QStringLiteral("View"), QStringLiteral("Three Dimensional View")}));
  ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("Zoom Extents")));
  User::Screenshot(*Form, QStringLiteral("deposition-point-on-the-floor"));
}

// The same bowl under a deposition line's new nodes: "Elevation From Surface"
// (a line's default) puts them on it, "Known Elevation" at the line's own
// elevation, a typed z stays; a node moved in plan follows the surface.
TEST_F(MainWindowPoints, ANewLineNodeStandsOnTheSurfaceOrAtTheLinesKnownElevation) {
  struct TCase {
    const char* X;
    const char* Y;
    const char* TypedZ;
    bool Known;  // "Known Elevation" 97.25 in the line's settings
    double Z;
  };
  const TCase cases[] = {
      {"100", "100", nullptr, false, 100.0},
      {"65", "130", nullptr, false, 105.375},
      {"65", "130", nullptr, true, 97.25},
      {"65", "130", "104.25", false, 104.25},
      {"500", "500", nullptr, false, 0.0},
  };
  ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("Lines")));
  TDepositionLine* line = Form->ModelTD()->DepositionLines->Line(0);
  ASSERT_EQ(Form->DataList(), static_cast<IListDataEdit*>(line));
  TDataGenerate* generate = line->DataGenerate();
  ASSERT_NE(generate, nullptr);
  EXPECT_EQ(generate->ElevationSource, esModel);
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.X) + "," + c.Y);
    generate->ElevationSource = c.Known ? esFixed : esModel;
    generate->FixedElevation = 97.25;
    const int record = line->Count() + 1;
    TypeCell(record, 0, QString::fromLatin1(c.X));
    TypeCell(record, 1, QString::fromLatin1(c.Y));
    if (c.TypedZ) TypeCell(record, 2, QString::fromLatin1(c.TypedZ));
    ASSERT_EQ(line->Count(), record);
    EXPECT_DOUBLE_EQ(line->GetNode(record - 1)->CoOrd.z, c.Z);
  }
  // The first node (104 in the project) moved to the floor in plan.
  generate->ElevationSource = esModel;
  TypeCell(1, 0, QStringLiteral("100"));
  TypeCell(1, 1, QStringLiteral("100"));
  EXPECT_DOUBLE_EQ(line->GetNode(0)->CoOrd.z, 100.0);
}

}  // namespace
