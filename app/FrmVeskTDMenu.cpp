// The Deposition menu's sub-menus (deposition boundary, boundary string,
// ponds), the deposition surface box, and the data grid's pop-up on the
// deposition kinds with its result-pond commands.
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <algorithm>
#include <cmath>

#include "app/FrmVeskTD.h"
#include "app/ui/DlgGetDTMString.h"
#include "core/ui/DlgValue.h"
#include "core/ui/VirtualStringGrid.h"
#include "deposition/geometry/DepositionLine.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/geometry/DepositionPath.h"
#include "deposition/geometry/RunData.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/ProfileLinear.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/run/DTMStringCollection.h"
#include "deposition/run/DepositionPond.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/RaiseFill.h"
#include "deposition/run/ResultPondData.h"
#include "deposition/run/SurfaceDeposition.h"
#include "forms/surface/FrmPondVolElev.h"
#include "geometry/PolyLine.h"
#include "render/GLRenderSphere.h"
#include "surface/ArraySurface.h"
#include "surface/DTMStrings.h"
#include "surface/ListEdge2D.h"
#include "surface/ListElementSurface.h"
#include "views/View.h"
#include "waterplanes/ArraySurfacePlaneVol.h"

namespace FrmVeskTDMenu {

// Looks among the deposition actions first, then among those of the base form, so names of either
// set can be asked for. An unknown name counts as unchecked.
bool Checked(const TFrmVeskTD& Form, const char* Name) {
  QAction* action = Form.TDAction(QString::fromLatin1(Name));
  if (!action) action = Form.Action(QString::fromLatin1(Name));
  return action && action->isChecked();
}

// An action another command group makes, found by its name.
QAction* Named(const TFrmVeskTD& Form, const char* Name) {
  // The search ends with findChild, which matches on the object name. This reaches actions that
  // are in neither lookup but are children of the form, such as those made by the make helper in
  // CreateDepositionMenu.
  if (QAction* action = Form.TDAction(QString::fromLatin1(Name))) return action;
  if (QAction* action = Form.Action(QString::fromLatin1(Name))) return action;
  return Form.findChild<QAction*>(QString::fromLatin1(Name));
}

// The sub-menus of the Deposition menu that are off while the window works.
const char* const WorkingMenus[] = {"Deposition Vectors", "Boundary String", "Deposition Boundary",
                                    "Embankments",        "Run Mode",        "Set Raise Elevations (Manual Mode)"};

}  // namespace FrmVeskTDMenu


void TFrmVeskTD::CreateDepositionMenu() {
  // Makes an action owned by the form and runs its command through RunCommand. The object name is
  // what Named searches for, so changing it breaks any lookup by the old name.
  const auto make = [this](const QString& Name, const QString& Caption, const QString& Hint,
                           std::function<void()> Command) {
    auto* action = new QAction(Caption, this);
    action->setObjectName(Name);
    if (!Hint.isEmpty()) action->setStatusTip(Hint), action->setToolTip(Hint);
    connect(action, &QAction::triggered, this, [Command = std::move(Command)] { RunCommand(Command); });
    return action;
  };
  const auto menu = [this](const QString& Name, const QString& Caption) {
    auto* sub = new QMenu(Caption, this);
    sub->setObjectName(Name);
    return sub;
  };

  // Deposition boundary.
  mnuDepositionBoundary = menu(QStringLiteral("mnuDepositionBoundary"), QStringLiteral("Deposition Boundary"));
  actShowDepositionBoundary = make(QStringLiteral("actShowDepositionBoundary"), QStringLiteral("Show"), QString(),
                                   [this] { actShowDepositionBoundaryExecute(); });
  actDepositionBoundaryToString = make(QStringLiteral("actDepositionBoundaryToString"), QStringLiteral("Copy to String"),
                                       QString(), [this] { actDepositionBoundaryToStringExecute(); });
  mnuDepositionBoundary->addAction(actShowDepositionBoundary);
  mnuDepositionBoundary->addAction(actDepositionBoundaryToString);

  // Boundary string.
  mnuBoundaryString = menu(QStringLiteral("mnuBoundaryString"), QStringLiteral("Boundary String"));
  mnuBoundaryString->menuAction()->setStatusTip(
      QStringLiteral("Deposition is limited to the area within the selected string"));
  mnuBoundaryString->setToolTipsVisible(true);
  mnuBoundaryStringSelectDTM = make(QStringLiteral("mnuBoundaryStringSelectDTM"), QStringLiteral("Select on DTM View"),
                                    QString(), [this] { mnuBoundaryStringSelectDTMClick(); });
  mnuBoundaryStringSelectList = make(QStringLiteral("mnuBoundaryStringSelectList"), QStringLiteral("Select from List"),
                                     QString(), [this] { mnuBoundaryStringSelectListClick(); });
  mnuBoundaryStringClear = make(QStringLiteral("mnuBoundaryStringClear"), QStringLiteral("Clear"), QString(),
                                [this] { mnuBoundaryStringClearClick(); });
  mnuBoundaryString->addAction(mnuBoundaryStringSelectDTM);
  mnuBoundaryString->addAction(mnuBoundaryStringSelectList);
  mnuBoundaryString->addAction(mnuBoundaryStringClear);
  // Whether Clear is available is decided as the sub-menu opens, so the commands that set or clear
  // the string need not update the action.
  connect(mnuBoundaryString, &QMenu::aboutToShow, this, [this] { mnuBoundaryStringPopup(); });

  // Ponds: the result display's submenu ("View Active Pond", enabled as it
  // opens by the result commands).
  mnuTDPonds = mnuPonds;

  mnuDeposition->addSeparator();
  mnuDeposition->addMenu(mnuBoundaryString);
  mnuDeposition->addMenu(mnuDepositionBoundary);
  // The ponds menu is the base's own mnuPonds under a second member name. It may already hang in
  // the Deposition menu, and the test keeps it from being added twice.
  if (!mnuTDPonds->menuAction()->associatedObjects().contains(mnuDeposition)) mnuDeposition->addMenu(mnuTDPonds);
  connect(mnuDeposition, &QMenu::aboutToShow, this, [this] { mnuDepositionPopup(); });

  // The grid's pop-up.
  mnpDefineComplexProfile = make(QStringLiteral("mnpDefineComplexProfile"), QStringLiteral("Define Complex Profile"),
                                 QString(), [this] { actMaterialEditDefExecute(); });
  mnpBeachProfileNonLinear = make(QStringLiteral("mnpBeachProfileNonLinear"),
                                  QStringLiteral("Define Non-linear Profile"), QString(),
                                  [this] { actBeachProfileNonLinearExecute(); });
  pmDataGrid->addAction(mnpDefineComplexProfile);
  pmDataGrid->addAction(mnpBeachProfileNonLinear);
  // The separators are kept in members so that pmDataGridPopupTD can hide them along with the
  // items they set apart.
  mnpDepositionActiveSeparator = pmDataGrid->addSeparator();
  mnpResultSeparator = pmDataGrid->addSeparator();
  // "Load Raise Surface" of the result display sits before "Pond".
  if (QAction* load = FrmVeskTDMenu::Named(*this, "mnuPMLoadLiftSurface")) {
    // Removing and adding again moves the action to the end of the menu as it stands now. The Pond
    // sub-menu is added further down, so it lands after it; moving this block below that call
    // would reverse the two.
    pmDataGrid->removeAction(load);
    pmDataGrid->addAction(load);
  }
  mnpPond = menu(QStringLiteral("mnpPond"), QStringLiteral("Pond"));
  mnpPondCopyBoundary = make(QStringLiteral("mnpPondCopyBoundary"), QStringLiteral("Copy Boundary to Strings"),
                             QString(), [this] { mnpPondCopyBoundaryClick(); });
  mnpPondVolumeElevation = make(QStringLiteral("mnpPondVolumeElevation"), QStringLiteral("Volume Elevation Curve"),
                                QString(), [this] { mnpPondVolumeElevationClick(); });
  mnpPondElevation = make(QStringLiteral("mnpPondElevation"), QStringLiteral("Elevation..."), QString(),
                          [this] { mnpPondElevationClick(); });
  mnpPondVisible = make(QStringLiteral("mnpPondVisible"), QStringLiteral("Visible"), QString(),
                        [this] { mnpPondVisibleClick(); });
  mnpPondVisible->setCheckable(true);
  for (QAction* item : {mnpPondCopyBoundary, mnpPondVolumeElevation, mnpPondElevation, mnpPondVisible})
    mnpPond->addAction(item);
  pmDataGrid->addMenu(mnpPond);
  // The sub-menu has its own handler for its four items, while pmDataGridPopupTD decides whether
  // the sub-menu itself is visible and enabled.
  connect(mnpPond, &QMenu::aboutToShow, this, [this] { mnpPondPopup(); });
  // After the editor's own handling of the pop-up.
  connect(pmDataGrid, &QMenu::aboutToShow, this, [this] { pmDataGridPopupTD(); });

  // After the base moved a surface in its list the box shows the
  // deposition surface again.
  udListOrder->OnClick = [this, base = udListOrder->OnClick](TUpDown::TUDBtnType Button) {
    if (base) base(Button);
    if (FrmVeskTDMenu::Checked(*this, "actNodes")) SetSurfaceLists();
  };
}

// ======== The Deposition menu

void TFrmVeskTD::mnuDepositionPopup() {
  // Long work in progress switches off the entries that would change its input. The state is taken
  // afresh each time the menu opens.
  const bool idle = !GetWorking();
  for (QAction* item : mnuDeposition->actions()) {
    // Separators and plain commands have no sub-menu and keep their state.
    QMenu* sub = item->menu();
    if (!sub) continue;
    const QString title = sub->title();
    // The match is on the visible caption, not the object name. Changing a caption in
    // CreateDepositionMenu means changing it in WorkingMenus too, or that sub-menu stays enabled
    // during work.
    for (const char* name : FrmVeskTDMenu::WorkingMenus)
      if (title == QString::fromLatin1(name)) item->setEnabled(idle);
  }
  // "Set Raise Elevations (Manual Mode)" is an item of its own.
  if (QAction* raises = FrmVeskTDMenu::Named(*this, "mnuRaiseElevations")) raises->setEnabled(idle);
  mnuTDPonds->menuAction()->setEnabled(idle && ActiveDepPond() != nullptr);
}

void TFrmVeskTD::actShowDepositionBoundaryExecute() { ShowValueBoundary(-1); }

// Turns the edges of the deposition area into strings and returns how many were added; 0 means
// that there was no surface, no string array or no boundary, and that the project is left
// unmarked.
int TFrmVeskTD::actDepositionBoundaryToStringExecute() {
  TSurfaceDeposition* surface = ModelTD() ? ModelTD()->SurfaceModel() : nullptr;
  if (!surface || !StringArray) return 0;
  const TFormWorking working(*this);
  const std::unique_ptr<TTwoDEdgeList> edges = surface->GetDepositionEdgeList();
  std::vector<std::unique_ptr<TDTMString>> strings = TDTMString::GetStrings(*edges);
  int n = 0;
  // The counter is raised before use, so numbering starts at 1 and n ends as the number of
  // strings. With "3" in the raise box, two strings become "Lift 3 Deposition Boundary 1" and
  // "Lift 3 Deposition Boundary 2".
  for (auto& string : strings)
    string->SetDescription(QStringLiteral("Lift ") + cbxRaise->currentText() + QStringLiteral(" Deposition Boundary ") +
                           QString::number(++n));
  if (n == 0) return 0;
  // Ownership of the strings passes to AddStrings; the vector must not be used after this.
  AddStrings(std::move(strings));
  SetDataChanged(true);
  return n;
}

// ======== Boundary string

void TFrmVeskTD::mnuBoundaryStringPopup() {
  mnuBoundaryStringClear->setEnabled(ModelTD() && ModelTD()->BoundaryStrings->HasString());
}

TDTMString* TFrmVeskTD::ChooseDTMString(TDTMString* Current) {
  TDlgGetDTMString dialog(this, Current, StringArray);
  // Returns the dialog's string only when it was accepted with result 1, otherwise Current. A
  // cancel thus looks like an unchanged choice, and the callers detect it by comparing pointers.
  return ExecuteDialog(dialog) && dialog.result() == 1 ? dialog.DTMString() : Current;
}

void TFrmVeskTD::mnuBoundaryStringSelectDTMClick() {
  TDTMStringCollection& strings = *ModelTD()->BoundaryStrings;
  // The boundary string commands read and write entry 0 of the collection. The old pointer is kept
  // for the comparison after both selection steps.
  TDTMString* before = strings.GetString(0);
  // A pick the user cancels keeps the string there was; the chooser then
  // confirms or changes the choice.
  TDTMString* picked = SelectString(QPoint(), false, QStringLiteral("Select Deposition Barrier String"));
  TDTMString* chosen = ChooseDTMString(picked ? picked : before);
  // The same pointer covers both a cancel and choosing the same string again; neither marks the
  // project as changed.
  if (chosen == before) return;
  strings.SetString(0, chosen);
  SetDataChanged(true);
}

void TFrmVeskTD::mnuBoundaryStringSelectListClick() {
  TDTMStringCollection& strings = *ModelTD()->BoundaryStrings;
  // Same rule as for picking on the view, but the current string goes straight to the chooser.
  TDTMString* chosen = ChooseDTMString(strings.GetString(0));
  if (chosen == strings.GetString(0)) return;
  strings.SetString(0, chosen);
  SetDataChanged(true);
}

void TFrmVeskTD::mnuBoundaryStringClearClick() {
  // With nothing to clear, the project must not be marked as changed.
  if (!ModelTD()->BoundaryStrings->HasString()) return;
  ModelTD()->BoundaryStrings->Clear();
  SetDataChanged(true);
}

// ======== Deposition surface

void TFrmVeskTD::SetDepositionSurfaceIndex(int Index) {
  TArraySurfaceDeposition* surfaces = ModelTD()->SurfaceModelArray();
  // An empty array has to leave here: the upper limit below would be -1, less than the lower limit
  // 0, which std::clamp does not allow.
  if (surfaces->Count() == 0) return;
  // With three surfaces, an Index of 5 becomes 2 and an Index of -1 becomes 0.
  const int index = std::clamp(Index, 0, surfaces->Count() - 1);
  // Only a real change marks the project and binds the stage capacity again, so asking for the
  // present index is harmless to the changed state.
  if (index != surfaces->SurfaceTDIndex) {
    surfaces->SurfaceTDIndex = index;
    SetDataChanged(true);
    BindStageCapacity();
  }
  {
    // The box is set even when the index did not change, so that it shows the clamped value. The
    // signals are blocked meanwhile, otherwise setting the box would announce a new selection and
    // could lead back here.
    const QSignalBlocker block(cbxDepositionSurface);
    cbxDepositionSurface->setCurrentIndex(index);
  }
  // The results are fetched again for the surface now selected, so a grid showing results does not
  // stay on the previous surface's list.
  if (actTDResults && actTDResults->isChecked() && SurfaceModel()) SetDataList(DepositionResults());
}

// ======== Result ponds

TListSurfacePlaneVol* TFrmVeskTD::ActiveDepPond() const {
  // Missing results, missing ponds and an empty pond list all come back as null, so callers need
  // only one test before using the list.
  TListRaiseFill* results = DepositionResults();
  TListSurfacePlaneVol* ponds = results ? results->ActivePonds() : nullptr;
  return ponds && ponds->Count() > 0 ? ponds : nullptr;
}

TRaiseFill* TFrmVeskTD::ShownRaiseFill() const {
  TListRaiseFill* results = DepositionResults();
  bool ok = false;
  // The raise box's entries are raise numbers; raise n is result n - 1.
  const int raise = cbxRaise->currentText().toInt(&ok);
  if (!results || !ok || raise < 1 || raise > results->Count()) return nullptr;
  return results->Raise(raise - 1);
}

void TFrmVeskTD::mnpPondPopup() {
  // The items have two sources. Copy Boundary and Volume Elevation Curve depend on the pond data
  // of the active raise; Elevation and Visible depend on the ponds on display, and so need at
  // least one pond.
  TRaiseFill* raise = GetActiveRaiseFill();
  TListResultPondData* data = raise && raise->HasPondData() ? raise->PondData.get() : nullptr;
  mnpPondCopyBoundary->setEnabled(data && data->HasBoundary());
  mnpPondVolumeElevation->setEnabled(data && data->HasVolElevCurve());
  TListSurfacePlaneVol* ponds = ActiveDepPond();
  mnpPondElevation->setEnabled(ponds != nullptr);
  mnpPondVisible->setEnabled(ponds != nullptr);
  mnpPondVisible->setChecked(ponds && ponds->GetVisible());
}

void TFrmVeskTD::mnpPondVisibleClick() {
  TListSurfacePlaneVol* ponds = ActiveDepPond();
  if (!ponds) return;
  // Only the display changes, so the view is repainted and the project is not marked as changed.
  ponds->SetVisible(!ponds->GetVisible());
  Repaint();
}

void TFrmVeskTD::mnpPondElevationClick() {
  TListSurfacePlaneVol* ponds = ActiveDepPond();
  // The ponds shown are those of the raise in the raise box: its result
  // takes the elevation.
  TRaiseFill* raise = ShownRaiseFill();
  // Both halves are needed: the ponds on display, to be moved, and the raise's pond data, to give
  // the limits. The command does nothing outside the results display.
  if (!actTDResults->isChecked() || !ponds || !raise || !raise->HasPondData()) return;
  const TListResultPondData& data = *raise->PondData;
  // The dialog starts from the raise's present pond elevation and is given the lowest and highest
  // elevation of its pond data as limits.
  TDlgValue dialog(this, QStringLiteral("Pond Elevation"), QStringLiteral("Pond Elevation"), raise->PondElevation(),
                   data.MinElevation(), data.MaxElevation());
  if (!ExecuteDialog(dialog)) return;
  const double value = dialog.Value();
  // A NaN stands for no usable number and would otherwise be stored as the elevation of the raise
  // and its planes.
  if (std::isnan(value)) return;
  // The value goes to both the result and the displayed planes, so that the two agree the next
  // time the dialog opens. The view's context is made current before the planes are touched.
  raise->SetPondElevation(value);
  if (GLView) GLView->MakeCurrent();
  ponds->SetElevationPlane(value);
  Repaint();
}

int TFrmVeskTD::mnpPondCopyBoundaryClick() {
  TRaiseFill* raise = GetActiveRaiseFill();
  if (!raise || !raise->HasPondData() || !StringArray) return 0;
  const TList<TPolyLine*> lines = raise->PondData->GetBoundaryPolyLines();
  std::vector<std::unique_ptr<TDTMString>> strings;
  // Each boundary line is copied into a string of its own, so the strings given to the project are
  // separate objects from the lines held by the pond data.
  for (int i = 0; i < lines.Count(); ++i) {
    auto string = std::make_unique<TDTMString>();
    string->CopyPolyLine(*lines[i]);
    strings.push_back(std::move(string));
  }
  // The count is taken before AddStrings, because the vector is moved from there and its size can
  // no longer be relied on.
  const int n = static_cast<int>(strings.size());
  if (n == 0) return 0;
  AddStrings(std::move(strings));
  SetDataChanged(true);
  return n;
}

void TFrmVeskTD::mnpPondVolumeElevationClick() {
  TRaiseFill* raise = GetActiveRaiseFill();
  if (!raise || !raise->HasPondData()) return;
  // A window that is still open is reused and just given the new data. WA_DeleteOnClose destroys
  // it when the user closes it, so FResultPondCurves has to read as null afterwards for this test
  // to make a new one.
  if (!FResultPondCurves) {
    FResultPondCurves = TFrmData::Create<TFrmVolElev>([this] { Repaint(); }, this);
    FResultPondCurves->setWindowFlag(Qt::Window);
    FResultPondCurves->setAttribute(Qt::WA_DeleteOnClose);
  }
  FResultPondCurves->SetDataArray(raise->PondData.get());
  FResultPondCurves->show();
  // This is the Qt call that brings the window to the front, needed when it was already open
  // behind another; it has nothing to do with the local variable raise.
  FResultPondCurves->raise();
}

// ======== The grid's pop-up

void TFrmVeskTD::pmDataGridPopupTD() {
  IListDataEdit* list = DataList();
  TModelDataVeskTD* model = ModelTD();
  // Without a model the pop-up is left as the earlier handlers set it. Otherwise the checked data
  // kinds decide below which items are visible, and the data behind them decides which are
  // enabled.
  if (!model) return;
  const bool points = FrmVeskTDMenu::Checked(*this, "actDepositionNodes");
  const bool raises = FrmVeskTDMenu::Checked(*this, "actRaiseElev");
  const bool profiles = FrmVeskTDMenu::Checked(*this, "actBeachProfiles");
  const bool results = actTDResults && actTDResults->isChecked();

  // 1. Node elevations on the kinds made of nodes.
  if (QAction* elevations = FrmVeskTDMenu::Named(*this, "mnpSetNodeElevations"))
    elevations->setVisible(points || FrmVeskTDMenu::Checked(*this, "actNodes") || FrmVeskTDMenu::Checked(*this, "actStrings") ||
                           FrmVeskTDMenu::Checked(*this, "actDepositionLine") || FrmVeskTDMenu::Checked(*this, "actDepositionPath"));
  // 2.
  mnpDepositionActiveSeparator->setVisible(raises);
  // 3.
  mnpDefineComplexProfile->setVisible(profiles);
  mnpBeachProfileNonLinear->setVisible(profiles);
  if (QAction* nonLinear = TDAction(QStringLiteral("actBeachProfileNonLinear")))
    mnpBeachProfileNonLinear->setEnabled(nonLinear->isEnabled());
  // 4. The manual raise commands.
  const bool manual = model->RunData() && model->RunData()->ManualRun() && FrmVeskTDMenu::Checked(*this, "actVectorSequence");
  for (const char* name : {"actRaiseElevSet", "actRaiseElevAdjust"})
    if (QAction* action = FrmVeskTDMenu::Named(*this, name)) action->setVisible(manual);
  // 5.
  UpdateEditDataAction();
  // 6. The deposition points' switch.
  if (QAction* enabled = FrmVeskTDMenu::Named(*this, "actDepositionEnabled")) {
    enabled->setVisible(points);
    // The point is taken from the list in the grid. An empty list, no active entry or an entry of
    // another type gives null, which disables the item and clears its tick.
    auto* point = points && list ? dynamic_cast<TDepositionNodePoint*>(list->GetActiveData()) : nullptr;
    enabled->setEnabled(point != nullptr);
    // The action must be checkable before its tick can show.
    enabled->setCheckable(true);
    enabled->setChecked(point && point->Enabled());
  }
  // 7. Raise results.
  TListRaiseFill* raiseResults = DepositionResults();
  // An empty result list hides the whole group, separator included, even while the results display
  // is checked.
  const bool withResults = results && raiseResults && raiseResults->Count() > 0;
  mnpResultSeparator->setVisible(withResults);
  mnpPond->menuAction()->setVisible(withResults);
  if (QAction* load = FrmVeskTDMenu::Named(*this, "mnuPMLoadLiftSurface")) {
    load->setVisible(withResults);
    // The lookup takes the grid's active index plus one, so index 2 asks for 3, and 0 is passed
    // when there is no grid. A negative answer means no surface to load.
    load->setEnabled(withResults && ResultFileDTMLiftIndex(DataGrid ? DataGrid->ActiveIndex() + 1 : 0) >= 0);
  }
  TRaiseFill* raise = withResults ? GetActiveRaiseFill() : nullptr;
  // Pond data with neither a boundary nor a curve leaves the whole sub-menu disabled, so its other
  // items cannot be reached either.
  mnpPond->menuAction()->setEnabled(raise && raise->HasPondData() &&
                                    (raise->PondData->HasBoundary() || raise->PondData->HasVolElevCurve()));
  // 8, 9: the embankment and vector command groups.
  if (DataGridPopupEmbankment) DataGridPopupEmbankment();
  if (DataGridPopupVectors) DataGridPopupVectors();
}
