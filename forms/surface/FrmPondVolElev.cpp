// The volume-elevation window and the pond window over the document's
// ponds.
#include "forms/surface/FrmPondVolElev.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QMenu>

#include "core/Exceptions.h"
#include "core/Platform.h"
#include "core/ui/VirtualStringGrid.h"
#include "exchange/GoogleEarthKML.h"
#include "exchange/MapProjectionData.h"
#include "exchange/ui/FrmKMLLine.h"
#include "geometry/PolyLine.h"
#include "render/GLRender2D.h"
#include "render/IAxis.h"
#include "views/View.h"
#include "waterplanes/ArraySurfacePlaneVol.h"
#include "waterplanes/ElementPlane.h"
#include "waterplanes/SurfacePlaneVol.h"

namespace {
// A shared pointer without an owner: it hands Render to the graph but does not delete it. The
// curve belongs to its pond, so the graph has to be cleared before that curve goes.
std::shared_ptr<IRender> UnownedVolElev(IRender* Render) {
  return std::shared_ptr<IRender>(std::shared_ptr<IRender>(), Render);
}

// Working, status and progress of one command; released also on errors.
class TPondWork {
 public:
  TPondWork(TFrmData& Form, const QString& Status) : FForm(Form) {
    FForm.SetWorking(true);
    FForm.InitialiseProgress(Status);
  }
  // Runs on every way out of the block, which matters to FileOpen and FileSave with their several
  // returns.
  ~TPondWork() {
    FForm.FinaliseProgress();
    FForm.SetWorking(false);
  }
  // Two copies would each end the progress and the working state.
  TPondWork(const TPondWork&) = delete;
  TPondWork& operator=(const TPondWork&) = delete;

 private:
  TFrmData& FForm;
};
}  // namespace

// ======== TFrmVolElev

TFrmVolElev::TFrmVolElev(std::function<void()> AOnDataChanged, QWidget* AOwner)
    : TFrm2DGraph(AOwner), OnDataChanged(std::move(AOnDataChanged)) {
  setWindowTitle(QStringLiteral("Volume Elevation"));
}

// The window does not own the curve it shows; it only takes it out of the graph before the base
// class is torn down.
TFrmVolElev::~TFrmVolElev() {
  StopStatusCoOrds();
  if (GLView) GLView->MakeCurrent();
  if (RD2D) RD2D->RemoveAllData();
}

void TFrmVolElev::Construct() {
  TFrm2DGraph::Construct();
  if (RD2D) RD2D->ZoomExtents();
}

// A list may have been set before the view existed, in which case SetDataList could pass it to the
// base class but not draw it. It is set once more now that the views are there.
void TFrmVolElev::InitialiseViews() {
  TFrm2DGraph::InitialiseViews();
  if (FDataList) {
    IListDataEdit* shown = FDataList;
    // SetDataList draws only when the value differs from FDataList; without this reset the call
    // below would leave the graph empty.
    FDataList = nullptr;
    SetDataList(shown);
  }
}

// Three cases while the views exist: a drawable list replaces the graph's data, null empties the
// graph, and a list that cannot be drawn leaves the graph as it is. Giving the list already shown
// redraws nothing, so a caller whose curve has changed in place must pass null first.
void TFrmVolElev::SetDataList(IListDataEdit* Value) {
  if (GLView && RD2D && Value != FDataList) {
    GLView->MakeCurrent();
    if (auto* drawable = dynamic_cast<IRenderInit*>(Value)) {
      RD2D->RemoveAllData();
      drawable->glSetData();
      RD2D->AddGraphData(UnownedVolElev(drawable));
      RD2D->ZoomExtents();
      // The cast gives null for a list without axis labels, which then takes the previous list's
      // labels away.
      RD2D->SetAxisLabelData(dynamic_cast<IAxisLabelData*>(Value));
      Repaint();
    } else if (!Value) {
      // Nothing to show (the last pond went): an empty graph.
      RD2D->RemoveAllData();
      RD2D->SetAxisLabelData(nullptr);
      Repaint();
    }
  }
  // Comes last because the test above compares with the list shown until now. It runs in every
  // case, also without a view.
  TFrm2DGraph::SetDataList(Value);
}

// ======== TFrmPondVolElev

TFrmPondVolElev::TFrmPondVolElev(std::function<void()> AOnDataChanged, TOnDeletePond AOnDeletePond,
                                 TArraySurfacePlaneVol* APondArray, QWidget* AOwner)
    : TFrmVolElev(std::move(AOnDataChanged), AOwner), OnDeletePond(std::move(AOnDeletePond)), FPondArray(APondArray) {
  setAttribute(Qt::WA_DeleteOnClose);
  // Instance() returns the window made last.
  FInstance = this;
}

TFrmPondVolElev::~TFrmPondVolElev() {
  // Only the registered window clears the pointer; the end of an earlier one leaves a later one
  // registered.
  if (FInstance == this) FInstance = nullptr;
  if (GLView) GLView->MakeCurrent();
  if (RD2D) RD2D->RemoveAllData();
  // The ponds stay with the document, so the grid and FDataList merely forget the curve.
  if (DataGrid) DataGrid->SetListGrid(nullptr);
  FDataList = nullptr;
}

// Detaches the graph and the document's pond array before the base class disposes of what it
// holds.
void TFrmPondVolElev::DisposeObjects() {
  if (GLView) GLView->MakeCurrent();
  if (RD2D) RD2D->RemoveAllData();
  SetDataArray(nullptr);
  TFrmVolElev::DisposeObjects();
}

void TFrmPondVolElev::Construct() {
  TFrmVolElev::Construct();
  actNewProject->setVisible(false);
  actNewProject->setEnabled(false);
  // The inner lambdas copy this and the method pointer, so the connections stay valid after this
  // local helper is gone. BeforeCommand runs inside RunCommand, ahead of the command itself.
  const auto command = [this](QAction* Action, void (TFrmPondVolElev::*Command)()) {
    connect(Action, &QAction::triggered, this, [this, Command] {
      RunCommand([this, Command] {
        BeforeCommand();
        (this->*Command)();
      });
    });
  };
  actExportKML = new QAction(QStringLiteral("Export KML"), this);
  actExportKML->setObjectName("actExportKML");
  mniBoundarySeparator = mnuExport->addSeparator();
  // Inserted before the separator just added, so the menu ends with Export KML, the separator,
  // then Boundary Strings.
  mnuExport->insertAction(mniBoundarySeparator, actExportKML);
  actBondaryStrings = new QAction(QStringLiteral("Boundary Strings"), this);
  actBondaryStrings->setObjectName("actBondaryStrings");
  mnuExport->addAction(actBondaryStrings);
  pmDataGrid->addSeparator();
  actPondVisible = new QAction(QStringLiteral("Pond Visible"), this);
  actPondVisible->setObjectName("actPondVisible");
  actPondVisible->setCheckable(true);
  actPondElevation = new QAction(QStringLiteral("Apply Pond Elevation"), this);
  actPondElevation->setObjectName("actPondElevation");
  pmDataGrid->addAction(actPondVisible);
  pmDataGrid->addAction(actPondElevation);
  command(actExportKML, &TFrmPondVolElev::actExportKMLExecute);
  command(actBondaryStrings, &TFrmPondVolElev::actBondaryStringsExecute);
  command(actPondVisible, &TFrmPondVolElev::actPondVisibleExecute);
  command(actPondElevation, &TFrmPondVolElev::actPondElevationExecute);
  // Enabling and check mark are worked out each time the menu opens, so changes of pond or row
  // need not update them.
  connect(pmDataGrid, &QMenu::aboutToShow, this, [this] { UpdatePopupItems(); });
  // The array goes in first, then the active pond's curve. With a null array or no active pond
  // SetGraphs does nothing.
  SetDataArray(FPondArray);
  SetGraphs();
  UpdateExportVisibility();
}

// Asked of the array on each call, not kept, so the answer follows the active pond. The shared
// pointer keeps the pond alive while the caller works with it.
std::shared_ptr<ISurfacePlaneVol> TFrmPondVolElev::Pond() const {
  return FPondArray ? FPondArray->GetActivePlane() : nullptr;
}

TListElementPlane* TFrmPondVolElev::PondElements() const {
  const auto pond = Pond();
  return pond ? pond->GetPlaneElementList() : nullptr;
}

void TFrmPondVolElev::SetGetBoundaryStrings(TPolyLinesAction Value) {
  FGetBoundaryStrings = std::move(Value);
  UpdateExportVisibility();
}

// The window keeps only the pointer, so the projection data must outlive it or be replaced by
// null.
void TFrmPondVolElev::SetProjection(TProjectionData* Value) {
  FProjection = Value;
  UpdateExportVisibility();
}

void TFrmPondVolElev::SetProjectionFileName(std::function<QString()> Value) {
  FProjectionFileName = std::move(Value);
  UpdateExportVisibility();
}

void TFrmPondVolElev::UpdateExportVisibility() {
  // The setters may be called before Construct has made the actions. Their values are kept, and
  // Construct ends with this method to apply them.
  if (!actExportKML) return;
  actExportKML->setVisible(FProjection && FProjectionFileName);
  actBondaryStrings->setVisible(static_cast<bool>(FGetBoundaryStrings));
  mniBoundarySeparator->setVisible(static_cast<bool>(FGetBoundaryStrings));
  SetExportActionsEnabled();
}

void TFrmPondVolElev::SetExportActionsEnabled() {
  TFrmVolElev::SetExportActionsEnabled();
  // Guarded because the override can be reached before the action exists. Export needs an active
  // entry in the list as well as a pond.
  if (actExportKML) actExportKML->setEnabled(FDataArray && FDataArray->GetActiveIndex() >= 0 && Pond());
}

// Without a pond the list shown stays; a caller that wants an empty graph has to set null itself.
void TFrmPondVolElev::SetGraphs() {
  if (const auto pond = Pond()) SetDataList(pond->GetVolumeElevation());
}

void TFrmPondVolElev::UpdatePonds() {
  GetListBoxItems();
  if (FDataArray && FDataArray->GetActiveDataList()) {
    // The wizard may have refilled the same curve object, and SetDataList ignores a list it
    // already shows. Passing null first forces the redraw.
    SetDataList(nullptr);
    SetDataList(FDataArray->GetActiveDataList());
  }
  SetGraphs();
  SetExportActionsEnabled();
  RefreshDataGrid();
}

void TFrmPondVolElev::cbxListChange() {
  // The base class handles the choice first; only then is the active pond asked for its curve.
  TFrmVolElev::cbxListChange();
  SetGraphs();
  SetExportActionsEnabled();
}

void TFrmPondVolElev::UpdatePopupItems() {
  // Applying an elevation needs an active row, whereas showing or hiding needs only a pond.
  actPondElevation->setEnabled(FDataList && FDataList->GetActiveData());
  const auto pond = Pond();
  actPondVisible->setEnabled(pond != nullptr);
  actPondVisible->setChecked(pond && pond->GetVisible());
}

void TFrmPondVolElev::actPondVisibleExecute() {
  const auto pond = Pond();
  if (!pond) return;
  // Flipped from the pond's own state, because a checkable action has already toggled itself on
  // the click. The action is then set to match the pond.
  pond->SetVisible(!pond->GetVisible());
  actPondVisible->setChecked(pond->GetVisible());
  if (OnDataChanged) OnDataChanged();
}

// With the active row at elevation 12.5 the pond's plane moves to 12.5. The plane's drawing data
// is rebuilt before OnDataChanged tells the owner. Without a pond, or with a row that is not a
// TVolElevData, nothing happens.
void TFrmPondVolElev::actPondElevationExecute() {
  const auto pond = Pond();
  auto* row = FDataList ? dynamic_cast<TVolElevData*>(FDataList->GetActiveData()) : nullptr;
  if (!pond || !row) return;
  pond->SetElevationPlane(row->Elevation());
  if (ISurface3DElevation* plane = pond->GetPlane()) plane->glSetData();
  if (OnDataChanged) OnDataChanged();
}

void TFrmPondVolElev::actBondaryStringsExecute() {
  const auto pond = Pond();
  if (!FGetBoundaryStrings || !pond) return;
  // Owned here and freed on return, so the receiver must copy whatever it wants to keep.
  const std::unique_ptr<TListPolyLine> boundary = pond->GetBoundary();
  if (boundary) FGetBoundaryStrings(*boundary);
}

QString TFrmPondVolElev::KMLFileName() const {
  if (!FDataList) return QString();
  QString name = FDataList->GetDescription();
  // A pond without a description is named by the chooser: with "3" selected the result is "Pond
  // 3.kml".
  if (name.isEmpty()) name = QStringLiteral("Pond ") + cbxList->currentText();
  return name + QStringLiteral(".kml");
}

void TFrmPondVolElev::actExportKMLExecute() {
  if (!FProjection || !FProjectionFileName || !PondElements()) return;
  TFrmKMLBoundary form(FProjectionFileName(), this);
  // The form gets the elements' own style object, not a copy.
  form.SetLineStyle(PondElements()->KMLBoundaryStyle.get());
  form.SetProjectionData(FProjection);
  form.SetFileName(KMLFileName());
  // ExecuteKMLForm stands in for the modal loop when set; any result but Accepted leaves without
  // writing.
  const int answer = ExecuteKMLForm ? ExecuteKMLForm(form) : form.exec();
  if (answer != QDialog::Accepted) return;
  ExportKML(form.FileName());
}

void TFrmPondVolElev::ExportKML(const QString& FileName) {
  TListElementPlane* elements = PondElements();
  if (!FProjection || !elements) return;
  // FProjection can be set while the projection inside it is not usable; its Error() then says
  // why, with a general text when that is empty. Tested before the progress starts, so the message
  // appears without a working state.
  if (!FProjection->Projection) {
    const QString& why = FProjection->Projection.Error();
    ShowError(why.isEmpty() ? QStringLiteral("A KML file can only be written with a map projection.") : why);
    return;
  }
  TPondWork work(*this, QStringLiteral("Writing KML (Google Earth) File"));
  InitialiseProgressBar(0, 100);
  TKMLDocument document(FProjection->Projection, FileName, GetUpdateUI(false, nullptr));
  // The order is fixed: the document's opening part, the elements, then the closing part that
  // completes the file.
  document.WriteIni();
  elements->ExportKML(-1, document, GetUpdateUI(false, nullptr));
  document.WriteFin();
  ClearStatusMessage();
}

bool TFrmPondVolElev::FileSave(TFileVersion Version, const QString& FileName) {
  // A name of blanks only, such as "   ", is refused before any work begins.
  if (FileName.trimmed().isEmpty()) {
    MessageDlg(QStringLiteral("The specified file name is not valid."), mtError, {mbOK});
    return false;
  }
  TPondWork work(*this, QStringLiteral("Saving File: ") + FileName);
  try {
    const auto pond = Pond();
    if (!pond || !FPondArray) throw EVesk(QStringLiteral("There is no pond to save."));
    FPondArray->SaveFile(Version, FileName, pond, GetUpdateUI(false, nullptr));
  } catch (const std::exception&) {
    MessageDlg(QStringLiteral("An error occurred while processing the file."), mtError, {mbOK});
    return false;
  }
  return true;
}

bool TFrmPondVolElev::FileOpen(const QString& FileName) {
  if (!FPondArray) {
    MessageDlg(QStringLiteral("There are currently no Pond/Dam data structures"), mtError, {mbOK});
    return false;
  }
  // Also refuses a folder, for which isFile() is false.
  if (!QFileInfo(FileName).isFile()) {
    MessageDlg(QStringLiteral("The file does not exist"), mtError, {mbOK});
    return false;
  }
  // Declared before the work object and therefore destroyed after it: on every exit from here on,
  // the grid is refreshed once the working state has ended.
  struct TReload {
    TFrmPondVolElev* Form;
    ~TReload() { Form->RefreshDataGrid(); }
  } reload{this};
  TPondWork work(*this, QStringLiteral("Opening Volume Elevation File: ") + FileName);
  const auto pond = FPondArray->OpenFile(FileName, GetUpdateUI(false, nullptr));
  if (!pond) {
    MessageDlg(QStringLiteral("The file is not a valid Vesk Pond/Dam file"), mtError, {mbOK});
    return false;
  }
  // Activated first, because the chooser and SetGraphs below both work from the array's active
  // pond.
  FPondArray->SetActivePlane(pond);
  SetDataArray(FPondArray);
  GetListBoxItems();
  SetGraphs();
  // When the window's parent is a graph form, the new pond is added to its drawing as well. That
  // may switch the OpenGL context, so this window's own is made current again afterwards.
  if (auto* owner = dynamic_cast<TFrmGraphData*>(parentWidget())) {
    pond->glSetData();
    owner->AddGraphData(0, pond);
    owner->Repaint();
    if (GLView) GLView->MakeCurrent();
  }
  return true;
}

void TFrmPondVolElev::DeleteDataList() {
  if (!FDataArray) {
    MessageDlg(QStringLiteral("The active data does not belong to a list."), mtInformation, {mbOK});
  } else if (FDataArray->GetListCount() == 0) {
    MessageDlg(QStringLiteral("There are no data lists."), mtInformation, {mbOK});
  } else if (FDataList && FDataArray->GetActiveIndex() >= 0 && ConfirmDeleteDataList()) {
    if (GLView) GLView->MakeCurrent();
    if (RD2D) RD2D->RemoveAllData();
    // Held until the end: the editor lets go of its drawing first.
    const auto pond = Pond();
    if (OnDeletePond && pond) OnDeletePond(pond);
    // The callback works on the editor's view and may leave that context current.
    if (GLView) GLView->MakeCurrent();
    // Kept in a local because FDataList is cleared before the array is asked to remove it. Undo
    // items, grid and FDataList all let go first, so none of them refers to the list during
    // Remove.
    IListDataEdit* list = FDataList;
    UndoRedo->DisposeItem(list->GetObject());
    if (DataGrid) DataGrid->SetListGrid(nullptr);
    FDataList = nullptr;
    // SetDataList compares with the FDataList just cleared, so the next pond's curve counts as new
    // and is drawn. If there is none, the value equals null and the graph stays as emptied above.
    if (FDataArray->Remove(list) >= 0) SetDataList(FDataArray->GetActiveDataList());
    RefreshDataGrid();
    GetListBoxItems();
  }
  // From here on the steps run for every branch, also after a message or a refused confirmation.
  SetGraphs();
  Repaint();
  SetDataArray(FDataArray);
  if (OnDataChanged) OnDataChanged();
}
