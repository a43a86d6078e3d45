// The cut/fill window and its file.
#include "forms/surface/FrmCutFill.h"

#include <QAction>
#include <QActionGroup>
#include <QFile>
#include <QFileInfo>
#include <QToolBar>

#include "core/FileVerify.h"
#include "core/HelperVCL.h"
#include "core/Stream.h"
#include "render/GLRender2D.h"
#include "render/RenderOptionsLine.h"
#include "views/View.h"
#include "waterplanes/CutFillFile.h"
#include "waterplanes/VolElevCurve.h"

// Taken from TCutFillFile, so the header FileOpen tests for comes from the same class that reads
// and writes the curves.
const QString TFrmCutFill::VerifyText = TCutFillFile::VerifyText();

namespace {
// The aliasing constructor with an empty owner gives a pointer whose get() returns Render but
// which deletes nothing. The window's unique_ptrs keep ownership, so the graph must drop its data
// before a curve is freed.
std::shared_ptr<IRender> UnownedCurve(IRender* Render) { return std::shared_ptr<IRender>(std::shared_ptr<IRender>(), Render); }

// The working state, status and progress of one file operation; released
// also when the operation raises.
class TCutFillWork {
 public:
  TCutFillWork(TFrmData& Form, const QString& Status, int64_t Steps) : FForm(Form) {
    FForm.SetWorking(true);
    FForm.InitialiseProgress(Status);
    // The bar counts in int while Steps may be a stream size: 3,000,000,000 bytes become
    // 2,147,483,647 here instead of overflowing in the cast.
    FForm.InitialiseProgressBar(0, static_cast<int>(std::min<int64_t>(Steps, INT32_MAX)));
  }
  ~TCutFillWork() {
    FForm.FinaliseProgress();
    FForm.SetWorking(false);
  }
  // A copy would finish the progress and clear the working state a second time.
  TCutFillWork(const TCutFillWork&) = delete;
  TCutFillWork& operator=(const TCutFillWork&) = delete;

 private:
  TFrmData& FForm;
};
}  // namespace

TFrmCutFill::TFrmCutFill(QWidget* AOwner) : TFrm2DGraph(AOwner) {
  setWindowTitle(QStringLiteral("Cut/Fill"));
  setAttribute(Qt::WA_DeleteOnClose);
}

// The graph and the grid hold plain references to the curves, so both let go here, before the
// members FCut and FFill are destroyed after this body. The view's context is made current first
// because OpenGL calls act on whichever context is current.
TFrmCutFill::~TFrmCutFill() {
  StopStatusCoOrds();
  if (GLView) GLView->MakeCurrent();
  if (RD2D) RD2D->RemoveAllData();
  SetDataList(nullptr);
}

void TFrmCutFill::Construct() {
  TFrm2DGraph::Construct();
  // One curve pair, no list of lists: no list tools, navigation or
  // description, and no new project.
  for (QToolBar* bar : {tbData, tbNavigation, tbDescription})
    if (bar) bar->setVisible(false);
  for (QWidget* panel : {pnlNavigation, pnlDescription})
    if (panel) panel->setVisible(false);
  actNewProject->setVisible(false);
  actNewProject->setEnabled(false);

  tbCutFill = addToolBar(QStringLiteral("Cut/Fill"));
  tbCutFill->setObjectName("tbCutFill");
  // The group is exclusive by default, so checking one action unchecks the other; the code
  // elsewhere only has to check the one it wants.
  auto* group = new QActionGroup(this);
  actFill = new QAction(QStringLiteral("Fill"), this);
  actFill->setObjectName("actFill");
  actFill->setToolTip(QStringLiteral("Fill elevations, areas, and volumes"));
  actCut = new QAction(QStringLiteral("Cut"), this);
  actCut->setObjectName("actCut");
  actCut->setToolTip(QStringLiteral("Cut elevations, areas, and volumes"));
  for (QAction* action : {actFill, actCut}) {
    action->setCheckable(true);
    group->addAction(action);
    tbCutFill->addAction(action);
  }
  actFill->setChecked(true);
  // triggered comes from a click, not from setChecked, so the handlers can set the check mark
  // without starting themselves again.
  connect(actFill, &QAction::triggered, this, [this] { RunCommand([this] { actFillExecute(); }); });
  connect(actCut, &QAction::triggered, this, [this] { RunCommand([this] { actCutExecute(); }); });
  // Two empty curves, so that FFill and FCut can be dereferenced by the commands and ShowCurves
  // from here on.
  SetCurves(nullptr, nullptr);
}

// Same order as in SetCurves: graph, grid, then the curves. Afterwards FCut and FFill are null,
// and ShowCurves and WriteCutFill may not run until SetCurves has filled them again.
void TFrmCutFill::DisposeObjects() {
  if (GLView) GLView->MakeCurrent();
  if (RD2D) RD2D->RemoveAllData();
  SetDataList(nullptr);
  FCut.reset();
  FFill.reset();
  TFrm2DGraph::DisposeObjects();
}

QString TFrmCutFill::GetOpenFilter() { return QStringLiteral("Vesk Cut/Fill|*.vskcfv|All Files|*.*|"); }

void TFrmCutFill::SetCurves(std::unique_ptr<TVolElevCurve> ACut, std::unique_ptr<TVolElevCurve> AFill) {
  if (GLView) GLView->MakeCurrent();
  if (RD2D) RD2D->RemoveAllData();
  SetDataList(nullptr);
  // The assignment frees the old curve, which is why the graph and the grid were emptied above.
  FCut = ACut ? std::move(ACut) : std::make_unique<TVolElevCurve>();
  FFill = AFill ? std::move(AFill) : std::make_unique<TVolElevCurve>();
  ShowCurves();
  // Checking the action does not run its handler, so the grid is given the fill curve explicitly.
  actFill->setChecked(true);
  SetDataList(FFill.get());
}

// Needs both curves to be non-null. Without a renderer only the pens are set.
void TFrmCutFill::ShowCurves() {
  const auto pen = [](TVolElevCurve& Curve, TColor Colour) {
    TPen& p = Curve.LinePaintOptions()->Pen;
    p.Color = Colour;
    p.Width = 3;
  };
  pen(*FFill, clGreen);
  pen(*FCut, clRed);
  if (!RD2D) return;
  GLView->MakeCurrent();
  RD2D->RemoveAllData();
  for (TVolElevCurve* curve : {FFill.get(), FCut.get()}) {
    curve->glSetData();
    RD2D->AddGraphData(UnownedCurve(curve));
  }
  // Both curves share one pair of axes; the fill curve alone supplies the labels.
  RD2D->SetAxisLabelData(FFill.get());
  // Fitted after both curves are added, so that neither is left out of the extents.
  RD2D->ZoomExtents();
  Repaint();
}

// Only the grid changes hands, as the graph already holds both curves. The action is checked here
// too, so a direct call leaves the toolbar right.
void TFrmCutFill::actFillExecute() {
  actFill->setChecked(true);
  SetDataList(FFill.get());
  RefreshDataGrid();
}

void TFrmCutFill::actCutExecute() {
  actCut->setChecked(true);
  SetDataList(FCut.get());
  RefreshDataGrid();
}

void TFrmCutFill::WriteCutFill(TFileVersion Version, TStream& Stream, const QString& FileName) {
  // Progress is counted in curve rows: 40 cut and 60 fill rows give a bar of 100. Reading counts
  // in bytes of the stream instead.
  TCutFillWork work(*this, QStringLiteral("Saving Cut Fill: ") + FileName, FCut->Count() + FFill->Count());
  TCutFillFile::Write(Stream, *FCut, *FFill, Version, GetUpdateUI(false, nullptr));
}

void TFrmCutFill::ReadCutFill(const QString& FileName, TFileVersion Version, TStream& Stream) {
  // Read into new curves: a file cut short leaves the window as it was.
  auto cut = std::make_unique<TVolElevCurve>();
  auto fill = std::make_unique<TVolElevCurve>();
  {
    // The inner block ends the progress and working state before SetCurves redraws the window.
    TCutFillWork work(*this, QStringLiteral("Opening Cut/Fill Volumes: ") + FileName, Stream.Size());
    try {
      TCutFillFile::Read(Stream, Version, *cut, *fill, GetUpdateUI(false, nullptr));
    } catch (...) {
      RefreshDataGrid();
      throw;
    }
  }
  SetCurves(std::move(cut), std::move(fill));
  RefreshDataGrid();
}

// The stream's block closes the file before the base class opens it again by name as text.
bool TFrmCutFill::FileOpen(const QString& FileName) {
  {
    TFileStream stream(FileName, TFileMode::fmOpenRead);
    TFileVerify verify;
    if (verify.Verify(VerifyText, &stream)) {
      // Continues on the stream Verify has read from, so it starts behind the header. An exception
      // skips the caption change.
      ReadCutFill(FileName, verify.Version, stream);
      SetCaptionFileName(FileName);
      return true;
    }
    // A cut/fill file of a version this program cannot read: the user was
    // told why; it is not text to import.
    if (verify.LastResult == vrTooNew || verify.LastResult == vrBadVersion) return false;
  }
  return TFrm2DGraph::FileOpen(FileName);
}

bool TFrmCutFill::FileSave(TFileVersion Version, const QString& FileName) {
  // Any letter case: a name typed "RESULT.VSKCFV" is still a cut/fill file.
  if (QFileInfo(FileName).suffix().compare(GetDefaultExt(), Qt::CaseInsensitive) != 0)
    return TFrm2DGraph::FileSave(Version, FileName);
  TFileStream stream(FileName, TFileMode::fmCreate);
  WriteCutFill(Version, stream, FileName);
  return true;
}
