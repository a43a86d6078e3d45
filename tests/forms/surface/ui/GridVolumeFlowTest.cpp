// The dialogs of a grid volume in the order the editor shows them: nodes at
// z = 10 generated through "Generate Node Grid" into a new surface over a
// flat 100 x 100 base, triangulated, the pair and spacing chosen in "Grid
// Volume", the result shown in "Cut/Fill": 10 m over 100 x 100 m is
// 100,000 m3 of fill on 10,000 m2, and no cut.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "forms/surface/ui/DlgSurfaces.h"
#include "forms/surface/ui/DlgVolume.h"
#include "forms/surface/ui/FrmGridSurface.h"
#include "surface/DTMStrings.h"
#include "surface/FillData.h"
#include "tests/core/ui/WidgetTesting.h"
#include "core/VeskIniFile.h"
#include "tests/forms/surface/ui/DialogTestSupport.h"
#include "views/GridData.h"

using namespace SurfaceFormDialogTests;

namespace {

class GridVolumeFlow : public DialogTest {};

}  // namespace

TEST_F(GridVolumeFlow, GridNodesThenGridVolume) {
  QFile::remove(IniFolder() + TFrmGridSurface::IniFileName());
  TDlgSurfaces::RememberedIndex = {-1, -1};
  TDlgSurfaceGrid::RememberedSpacing = 5;

  // The base: the 100 x 100 square at z = 0, and the square as a string.
  TArraySurface surfaces;
  const ISurfacePtr base = surfaces.Add();
  TArrayDTMString strings;
  strings.AddNew(-1);
  for (const TCoOrd& c : {TCoOrd(0, 0, 0), TCoOrd(100, 0, 0), TCoOrd(100, 100, 0), TCoOrd(0, 100, 0)}) {
    base->GetNodesSurface()->AddData(c);
    strings.GetDataArray(0)->AddData(c);
  }
  strings.GetDataArray(0)->SetClosed(true);
  base->Triangulate(nullptr);

  TGridDataSurface grid;
  WhenShown<TFrmGridSurface>([](TFrmGridSurface& f) {
    f.rbRectangular->setChecked(true);
    Type(f.edtDeltaX, QStringLiteral("10"));
    Type(f.edtDeltaY, QStringLiteral("10"));
    f.rbBoundaryString->setChecked(true);
    f.rbElevationDefined->setChecked(true);
    Type(f.edtElevation, QStringLiteral("10"));
    f.rbAddNewSurface->setChecked(true);
    SaveDialogScreenshot(f, QStringLiteral("flow-generate-node-grid"));
    f.btnOk->click();
  });
  ASSERT_TRUE(TFrmGridSurface::Execute(grid, &surfaces, &strings));
  ASSERT_EQ(surfaces.SurfaceCount(), 2);
  const ISurfacePtr top = grid.DestinationModel;
  ASSERT_EQ(top, surfaces.GetSurface(1));
  ASSERT_TRUE(grid.Generate([&top](const TCoOrd& p) { top->GetNodesSurface()->AddData(p); }, nullptr));
  EXPECT_EQ(top->GetNodes()->Count(), 11 * 11);  // (W/dx + 1)(H/dy + 1)
  top->Triangulate(nullptr);

  WhenShown<TDlgSurfaceGrid>([](TDlgSurfaceGrid& d) {
    // The volume surface offered is the last (the new one), the base the first.
    EXPECT_EQ(d.cbxSurface1->currentIndex(), 1);
    EXPECT_EQ(d.cbxSurface2->currentIndex(), 0);
    Type(d.edtGridSpacing, QStringLiteral("4"));
    SaveDialogScreenshot(d, QStringLiteral("flow-grid-volume"));
    d.btnOk->click();
  });
  const std::unique_ptr<TDataSurfacesGrid> choice = TDlgSurfaceGrid::SurfacesGrid(&surfaces);
  ASSERT_NE(choice, nullptr);
  const std::unique_ptr<TFillData> result =
      choice->Surface[0]->GridVolume(choice->Spacing, choice->Surface[1].get(), nullptr, nullptr);
  ASSERT_NE(result, nullptr);

  WhenShown<TDlgVolume>([](TDlgVolume& d) {
    EXPECT_EQ(d.lblFillVolumeValue->text(), QStringLiteral("100,000.00"));
    EXPECT_EQ(d.lblFillAreaValue->text(), QStringLiteral("10,000.00"));
    EXPECT_EQ(d.lblCutVolumeValue->text(), QStringLiteral("0.00"));
    SaveDialogScreenshot(d, QStringLiteral("flow-cut-fill"));
    d.btnCopy->click();
    d.btnOk->click();
  });
  TDlgVolume::ShowVolume(*result);
  EXPECT_EQ(Scripted().ClipboardText(), QStringLiteral("Cut Area\t0.00\r\nCut Volume\t0.00\r\nFill Area\t10,000.00\r\n"
                                                       "Fill Volume\t100,000.00"));
  QFile::remove(IniFolder() + TFrmGridSurface::IniFileName());
}
