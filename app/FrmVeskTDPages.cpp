// The deposition data kinds of the main window: their page actions, the
// captions, the pages each kind shows, what may be deleted, the navigation
// codes, and the host through which the definition pages reach the window.
#include <algorithm>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <cmath>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>

#include "app/FrmVeskTD.h"
#include "app/ui/DepositionPageHost.h"
#include "app/ui/PageBeachProfile.h"
#include "app/ui/PageMaterial.h"
#include "app/ui/PagesPond.h"
#include "core/IContainerDataList.h"
#include "core/IList.h"
#include "core/Stream.h"
#include "core/ui/VirtualStringGrid.h"
#include "deposition/geometry/ArrayDepositionVector.h"
#include "deposition/geometry/DepositionLine.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/geometry/DepositionPath.h"
#include "deposition/geometry/DepositionVectorsList.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ArrayEmbankmentFill.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/ProfileLinear.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/VectorSlope.h"
#include "deposition/run/DepositionPond.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SurfaceDeposition.h"
#include "render/ArrayListData.h"
#include "surface/ArraySurface.h"
#include "deposition/run/TargetTonnage.h"
#include "deposition/run/ui/FrmTargetTonnage.h"
#include "geometry/ListNode3DLine.h"

// ======== The pages' host

class TFrmVeskTD::TPageHost : public IDepositionPageHost {
 public:
  // The host keeps a plain reference to the window. The window holds the host in FPageHost, and
  // the definition pages get a reference to the host when they are built, so it has to exist
  // before any of them.
  explicit TPageHost(TFrmVeskTD& AForm) : FForm(AForm) {}

  // Dereferences UndoRedo without a test, so a page may ask for it only while the window has its
  // undo object. RefreshDataGrid tests UndoRedo before it fills a page for that reason.
  TUndoRedo& PageUndoRedo() override { return *FForm.UndoRedo; }
  IListDataEdit* PageDataList() override { return FForm.DataList(); }
  TModelDataVeskTD* PageModel() override { return FForm.ModelTD(); }
  void SetPageDataChanged() override { FForm.SetDataChanged(true); }
  void SetPageDataList(IListDataEdit* List) override { FForm.SetDataList(List); }
  // Switches the beach profile between its definition page alone and definition plus grid. The
  // captions are set last because SetDataListCaptions finds the grid's tab by its index in pcData,
  // and ShowPages may just have changed the tabs.
  void ShowDataGridPage(bool Visible) override {
    if (Visible)
      FForm.ShowPages({FForm.tsBeachProfile, FForm.tsData});
    else
      FForm.ShowPages({FForm.tsBeachProfile});
    FForm.SetDataListCaptions();
  }
  // Shown means being one of the tabs of pcData, not being the current tab: indexOf returns -1 for
  // a page that is not inserted.
  bool MaterialPageShown() override { return FForm.pcData->indexOf(FForm.tsMaterial) >= 0; }
  // Asks for the checked kind, not for the page: with no active material the kind is on while the
  // material page is not among the tabs. An action not made yet counts as not shown.
  bool MaterialsShown() override {
    QAction* materials = FForm.TDAction(QStringLiteral("actMaterials"));
    return materials && materials->isChecked();
  }
  void RunFillResults() override { FForm.RunFillResults(); }
  void PassBeachProfileDataToWizard() override { FForm.PassBeachProfileDataToWizard(); }
  void PassPondDataToWizard() override { FForm.PassPondDataToWizard(); }
  void ProfileChanged() override {
    FForm.glSetDataList();
    FForm.Repaint();
  }

 private:
  TFrmVeskTD& FForm;
};

namespace FrmVeskTDPages {

// One row per data kind, read by creation, captions, enabling and visibility. A null text and an
// empty one differ: a null Sheet makes SetDataListCaptions pass the row over, an empty Noun clears
// the hints, and a null Button leaves the icon text as it was.
struct TKind {
  const char* Name;
  const char* Caption;
  const char* Hint;
  // The tsData caption and the noun of the add, delete and list hints
  // (empty: no hints).
  const char* Sheet;
  const char* Noun;
  // The data-kind tool bar's label (menus and tool tips keep the caption):
  // the row of kinds fits beside the run tool bar.
  const char* Button;
};

// In the order the active kind is looked for.
const TKind Kinds[] = {
    {"actDepositionLine", "Deposition Lines/Boundaries", "Activate Deposition Lines/Boundaries", "Deposition Line",
     "Deposition Line", "Lines"},
    {"actDepositionPath", "Deposition Paths", "Activate Deposition Paths", "Deposition Path", "Deposition Path", "Paths"},
    {"actDepositionNodes", "Deposition Nodes", "Activate Deposition Nodes", "Deposition Nodes", "", "Points"},
    {"actMaterials", "Materials", "Activate Materials", "Material", "Material", "Materials"},
    {"actVectorSlopes", "Vector Slopes", "Activate Vector Slopes", "Vector Slope", "Vector Slope", "Slopes"},
    {"actBeachProfiles", "Beach Profiles", "Activate Beach Profiles", "Beach Profile", "Beach Profile", "Profiles"},
    {"actRaiseElev", "Raise Elevations", "Activate Raise Elevations", "Raise Elevations", "", "Raises"},
    {"actPond", "Supernatant Pond", "Activate Pond Definition", "Supernatant Pond", "", "Pond"},
    {"actVectorSequence", "Vector Sequence", "Activate Vector Sequence", "Deposition Vectors/Sequence", "", "Sequence"},
    {"actTDResults", "Deposition Results", "Activate Deposition Results", "Basin Deposition Results", "", "Basin Results"},
    {"actEmbankmentResults", "Embankment Results", "Activate Embankment Results", "Embankment Results", "", "Embankments"},
    {"actPondBoundary", "Pond Boundary", "Activate Pond Boundary", nullptr, nullptr, nullptr},
    {"actDepositionVectors", "Deposition Vectors", "Activate Deposition Vectors", nullptr, nullptr, nullptr},
};

// Shared by SetDataArrayList and CanDeleteDataList, which refuse to add or delete embankment
// results with the same words.
const QString EmbankmentResultsText = QStringLiteral("Embankment Results cannot be manually edited");

}  // namespace FrmVeskTDPages

using namespace FrmVeskTDPages;

// Looks up both the kinds and the other commands registered by MakeTDAction. An unknown name gives
// a null pointer, as does every name before CreateDepositionPages has filled the map, so callers
// that can run that early must test the result.
QAction* TFrmVeskTD::TDAction(const QString& Name) const { return FTDActions.value(Name); }

namespace FrmVeskTDPages {
// Counts a missing action as unchecked, which lets the overrides below ask about a kind while the
// window is still being built and then fall through to the base class.
bool Checked(const TFrmVeskTD& Form, const char* Name) {
  QAction* action = Form.TDAction(QString::fromLatin1(Name));
  return action && action->isChecked();
}
}  // namespace FrmVeskTDPages

// ======== Construction

void TFrmVeskTD::CreateDepositionPages() {
  FPageHost = std::make_unique<TPageHost>(*this);
  tsBeachProfile = new TPageBeachProfile(*FPageHost, pcData);
  tsMaterial = new TPageMaterial(*FPageHost, pcData);
  PondPages = new TPondPages(*FPageHost, pcData);
  // The pages are children of pcData but not yet tabs of it. Unless hidden, such a child would be
  // painted over the tab widget at its top left corner, so they stay hidden until ShowPages
  // inserts them.
  for (QWidget* page : {static_cast<QWidget*>(tsBeachProfile), static_cast<QWidget*>(tsMaterial),
                        PondPages->tsPondControl, PondPages->tsPondGeneration})
    page->hide();

  // The kinds join the surface kinds' group: one checked at a time.
  QActionGroup* group = Action(QStringLiteral("actNodes"))->actionGroup();
  for (const TKind& kind : Kinds) {
    const QString name = QString::fromLatin1(kind.Name);
    // The results kind is the result display's action.
    QAction* action = name == QStringLiteral("actTDResults") && actTDResults
                          ? actTDResults
                          : MakeTDAction(name, QString::fromLatin1(kind.Caption), QString::fromLatin1(kind.Hint));
    // MakeTDAction has already registered the actions it made. For the results kind, when the
    // existing actTDResults is reused, this insert is what makes it findable through TDAction.
    FTDActions.insert(name, action);
    action->setCheckable(true);
    if (kind.Button) {
      action->setIconText(QString::fromLatin1(kind.Button));
      // A tool tip that only repeats the short label tells nothing, so the hint replaces it. Were
      // the tip of the results action "Basin Results", the same as its label, it would become
      // "Activate Deposition Results".
      if (action->toolTip() == action->iconText()) action->setToolTip(QString::fromLatin1(kind.Hint));
    }
    group->addAction(action);
  }
  // Each kind of the table gets its command here except actTDResults, which only joins the group
  // and the tool bar in this method.
  WireTDCommand(TDAction("actDepositionLine"), [this] { actDepositionLineExecute(); });
  WireTDCommand(TDAction("actDepositionPath"), [this] { actDepositionPathExecute(); });
  WireTDCommand(TDAction("actDepositionNodes"), [this] { actDepositionNodesExecute(); });
  WireTDCommand(TDAction("actPondBoundary"), [this] { actPondBoundaryExecute(); });
  WireTDCommand(TDAction("actMaterials"), [this] { actMaterialsExecute(); });
  WireTDCommand(TDAction("actVectorSlopes"), [this] { actVectorSlopesExecute(); });
  WireTDCommand(TDAction("actBeachProfiles"), [this] { actBeachProfilesExecute(); });
  WireTDCommand(TDAction("actRaiseElev"), [this] { actRaiseElevExecute(); });
  WireTDCommand(TDAction("actPond"), [this] { actPondExecute(); });
  WireTDCommand(TDAction("actDepositionVectors"), [this] { actDepositionVectorsExecute(); });
  WireTDCommand(TDAction("actVectorSequence"), [this] { actVectorSequenceExecute(); });
  WireTDCommand(TDAction("actEmbankmentResults"), [this] { actEmbankmentResultsExecute(); });
  WireTDCommand(MakeTDAction("actMaterialEditDef", "Edit Material Definition", ""), [this] { actMaterialEditDefExecute(); });
  WireTDCommand(MakeTDAction("actPondControlEdit", "Edit Pond Control", ""), [this] { actPondControlEditExecute(); });
  WireTDCommand(MakeTDAction("actPondGenerationEdit", "Edit Pond Generation", ""), [this] { actPondGenerationEditExecute(); });
  WireTDCommand(MakeTDAction("actPondDataEdit", "Edit Pond Data", ""), [this] { actPondDataEditExecute(); });
  QAction* editData = MakeTDAction("actEditData", "Edit Data", "");
  editData->setShortcut(QKeySequence(QStringLiteral("Ctrl+E")));
  WireTDCommand(editData, [this] { actEditDataExecute(); });
  WireTDCommand(MakeTDAction("actTargetTonnage", "Target Tonnage", ""), [this] { actTargetTonnageExecute(); });
  // The grid page is not always among the tabs, for instance for a pond controlled by minimum
  // freeboard, so the command does nothing when it is absent.
  WireTDCommand(MakeTDAction("actDataPage", "Data Page", ""), [this] {
    if (pcData->indexOf(tsData) >= 0) pcData->setCurrentWidget(tsData);
  });
  WireTDCommand(MakeTDAction("actDataGridFocus", "Data Grid", ""), [this] {
    if (DataGrid) DataGrid->setFocus();
  });
  WireTDCommand(MakeTDAction("actBeachProfileNonLinear", "Define Non-linear Beach Profile", ""),
       [this] { actBeachProfileNonLinearExecute(); });

  // The data-type tool bar and the Edit menu (the result kinds only on the
  // tool bar); the pond boundary and the vectors have neither.
  tbDataType->addSeparator();
  mnuEdit->addSeparator();
  for (const char* name : {"actDepositionLine", "actDepositionPath", "actDepositionNodes", "actMaterials",
                           "actVectorSlopes", "actBeachProfiles", "actRaiseElev", "actPond", "actVectorSequence",
                           "actTDResults", "actEmbankmentResults"}) {
    tbDataType->addAction(TDAction(name));
    if (QString::fromLatin1(name) != QStringLiteral("actTDResults") &&
        QString::fromLatin1(name) != QStringLiteral("actEmbankmentResults"))
      mnuEdit->addAction(TDAction(name));
  }
  mnuEdit->addAction(TDAction("actMaterialEditDef"));
  mnuEdit->addAction(TDAction("actPondControlEdit"));
  pmDataGrid->addAction(editData);
  // The deposition tool sheet: the deposition surface.
  tsDeposition = new QWidget(pcDataType);
  auto* sheetLayout = new QHBoxLayout(tsDeposition);
  sheetLayout->addWidget(new QLabel(QStringLiteral("Deposition Surface"), tsDeposition));
  cbxDepositionSurface = new QComboBox(tsDeposition);
  cbxDepositionSurface->setObjectName(QStringLiteral("cbxDepositionSurface"));
  cbxDepositionSurface->setMinimumWidth(160);
  sheetLayout->addWidget(cbxDepositionSurface);
  sheetLayout->addStretch();
  pcDataType->addTab(tsDeposition, QStringLiteral("Deposition"));
  // The activated signal comes only from a choice made by the user. Setting the index from code,
  // as SetSurfaceLists does, therefore does not run the surface change command.
  connect(cbxDepositionSurface, &QComboBox::activated, this,
          [this] { RunCommand([this] { cbxDepositionSurfaceChange(); }); });
  // Fills the box made just above. Calls of SetSurfaceLists before this point left it out, because
  // the method returns early while the box is null.
  SetSurfaceLists();

  // The deposition menu, before View.
  mnuDeposition = findChild<QMenu*>(QStringLiteral("mnuDeposition"));
  // The menu may already exist under this object name. It is then taken off the menu bar and put
  // back before View with its entries kept, and a separator marks off what is added here.
  // Otherwise a new one is made.
  if (mnuDeposition) {
    menuBar()->removeAction(mnuDeposition->menuAction());
    mnuDeposition->addSeparator();
  } else {
    mnuDeposition = new QMenu(QStringLiteral("Dep&osition"), this);
    mnuDeposition->setObjectName(QStringLiteral("mnuDeposition"));
  }
  menuBar()->insertMenu(mnuView->menuAction(), mnuDeposition);
  mnuDeposition->addAction(TDAction("actBeachProfileNonLinear"));
  mnuDeposition->addAction(TDAction("actTargetTonnage"));
  CreateDepositionMenu();
  CreateDepositionKinds();
  // These two calls come after all actions, menus and the tool sheet are made, because they set
  // the visibility and enabled state of exactly those objects and skip or cannot reach any that do
  // not exist yet.
  SetModuleActions();
  SetTDActionsEnabled(true);
}

// Hides the definition pages that are not asked for, then hands the wanted set to SetDataPages. A
// page that loses its tab is still a child of pcData and has to be hidden explicitly. The null
// tests allow a call before the pages are made.
void TFrmVeskTD::ShowPages(std::vector<QWidget*> Sheets) {
  for (QWidget* page : {static_cast<QWidget*>(tsBeachProfile), static_cast<QWidget*>(tsMaterial),
                        PondPages ? PondPages->tsPondControl : nullptr, PondPages ? PondPages->tsPondGeneration : nullptr})
    if (page && std::find(Sheets.begin(), Sheets.end(), page) == Sheets.end()) page->hide();
  SetDataPages(Sheets);
}

// ======== The kinds

void TFrmVeskTD::actDepositionLineExecute() {
  // The kind is checked before anything else because AddActiveListUndo refreshes the captions and
  // the 2D view, and the captions follow the checked kind. setChecked does not emit triggered, so
  // the command does not call itself. The other kinds below follow the same order.
  TDAction("actDepositionLine")->setChecked(true);
  AddActiveListUndo();
  SetDataArray(ModelTD()->DepositionLines.get());
}

void TFrmVeskTD::actDepositionPathExecute() {
  TDAction("actDepositionPath")->setChecked(true);
  AddActiveListUndo();
  SetDataArray(ModelTD()->DepositionPaths.get());
}

void TFrmVeskTD::actDepositionNodesExecute() {
  TDAction("actDepositionNodes")->setChecked(true);
  AddActiveListUndo();
  // The nodes are a single list without an array around it. The array is cleared first, and then
  // the list is set directly; the boundary, the raises, the pond and the vector sequence do the
  // same.
  SetDataArray(nullptr);
  SetDataList(ModelTD()->DepositionNodes.get());
}

void TFrmVeskTD::actPondBoundaryExecute() {
  TDAction("actPondBoundary")->setChecked(true);
  // Unlike most kinds, the pond boundary and the deposition vectors do not call AddActiveListUndo,
  // so neither an undo step nor the caption refresh in that method happens on their activation.
  SetDataArray(nullptr);
  SetDataList(ModelTD()->PoolBoundary.get());
}

void TFrmVeskTD::actMaterialsExecute() {
  TDAction("actMaterials")->setChecked(true);
  AddActiveListUndo();
  SetDataArray(ModelTD()->Materials.get());
  // Called after the array is set, so that the page sees the materials just activated.
  // SelectDataList makes the same call, but only while the material page is a tab.
  tsMaterial->MaterialsActivated();
}

void TFrmVeskTD::actVectorSlopesExecute() {
  TDAction("actVectorSlopes")->setChecked(true);
  AddActiveListUndo();
  SetDataArray(ModelTD()->SideSlopes.get());
}

void TFrmVeskTD::actBeachProfilesExecute() {
  TDAction("actBeachProfiles")->setChecked(true);
  AddActiveListUndo();
  SetDataArray(ModelTD()->Profiles.get());
}

void TFrmVeskTD::actRaiseElevExecute() {
  TDAction("actRaiseElev")->setChecked(true);
  AddActiveListUndo();
  IListDataEdit* raises = ModelTD()->RaiseElevs.get();
  // When the raises are already the active list, choosing the kind again stops here, so the list
  // is not cleared and assigned a second time.
  if (DataList() == raises) return;
  SetDataArray(nullptr);
  SetDataList(raises);
}

void TFrmVeskTD::actPondExecute() {
  TDAction("actPond")->setChecked(true);
  AddActiveListUndo();
  SetDataArray(nullptr);
  TDepositionPond* pond = ModelTD()->DepositionPond();
  // Without a pond the active list is null. The pages still appear, because GetDataPagesVisible
  // accepts the pond kind without a list.
  SetDataList(pond ? pond->ActiveDataList() : nullptr);
}

void TFrmVeskTD::actDepositionVectorsExecute() {
  TDAction("actDepositionVectors")->setChecked(true);
  SetDataArray(ModelTD()->DepositionVectorArray.get());
}

void TFrmVeskTD::actVectorSequenceExecute() {
  TDAction("actVectorSequence")->setChecked(true);
  AddActiveListUndo();
  SetDataArray(nullptr);
  SetDataList(ModelTD()->DepositionVectorArray->VectorSequence.get());
}

void TFrmVeskTD::actEmbankmentResultsExecute() {
  TDAction("actEmbankmentResults")->setChecked(true);
  AddActiveListUndo();
  TSurfaceDeposition* surface = SurfaceModel();
  // The results hang on the deposition surface model, so without one the kind is active with no
  // array.
  SetDataArray(surface ? surface->EmbankmentResults.get() : nullptr);
}

void TFrmVeskTD::actMaterialEditDefExecute() {
  actMaterialsExecute();
  // With no active material InitialiseDataPages shows the grid alone, and then the window stays on
  // that page.
  if (pcData->indexOf(tsMaterial) >= 0) pcData->setCurrentWidget(tsMaterial);
}

void TFrmVeskTD::actPondControlEditExecute() {
  actPondExecute();
  // No test for the tab is made here or in the generation command, because InitialiseDataPages
  // includes both pages in either of its pond layouts. Only the grid page can be missing, which
  // actPondDataEditExecute tests for.
  pcData->setCurrentWidget(PondPages->tsPondControl);
}

void TFrmVeskTD::actPondGenerationEditExecute() {
  actPondExecute();
  pcData->setCurrentWidget(PondPages->tsPondGeneration);
}

void TFrmVeskTD::actPondDataEditExecute() {
  actPondExecute();
  if (pcData->indexOf(tsData) >= 0) pcData->setCurrentWidget(tsData);
}

void TFrmVeskTD::actEditDataExecute() {
  IListDataEdit* list = DataList();
  // Deposition lines and paths get the first chance through ToggleLinePage. When that returns true
  // the toggle is done, and the cases below are for materials, linear profiles and the pond.
  if (!list || ToggleLinePage(list)) return;
  QWidget* definition = nullptr;
  if (dynamic_cast<TMaterial*>(list)) definition = tsMaterial;
  if (dynamic_cast<TProfileLinear*>(list)) definition = tsBeachProfile;
  if (definition) {
    // Toggles between definition and grid: from the definition page to the grid, from any other
    // page to the definition. If the target is not a tab, the current page stays.
    QWidget* target = pcData->currentWidget() == definition ? tsData : definition;
    if (pcData->indexOf(target) >= 0) pcData->setCurrentWidget(target);
    return;
  }
  if (dynamic_cast<TPondDefinedElevation*>(list)) {
    QWidget* current = pcData->currentWidget();
    // Steps through the pond pages in a ring: from the grid to the control page, from there to the
    // generation page, and from there back to the grid. A step to a page that is not among the
    // tabs leaves the current one in place.
    QWidget* next = current == tsData                  ? PondPages->tsPondControl
                    : current == PondPages->tsPondControl ? PondPages->tsPondGeneration
                                                          : tsData;
    if (pcData->indexOf(next) >= 0) pcData->setCurrentWidget(next);
  }
  // The raise values and the output options come with their windows.
}

void TFrmVeskTD::actTargetTonnageExecute() {
  TListTonnage& tonnages = *ModelTD()->ListTonnage;
  // The dialog edits the stored list in place (its values at once, the
  // switches, iterations and tolerance on OK): what it changed is a change
  // of the project, which closing asks to save.
  const auto stored = [&tonnages] {
    // Writes the whole list in the current file format to memory, so two snapshots can be compared
    // byte by byte without knowing which fields the dialog edits.
    TMemoryStream stream;
    tonnages.StreamData(rwWrite, CurrentFileVersion(), stream);
    // Copies only the first Size() bytes, the part that was written, so any spare room in the
    // buffer cannot make two equal lists look different.
    return std::vector<uint8_t>(stream.Bytes().begin(), stream.Bytes().begin() + stream.Size());
  };
  const std::vector<uint8_t> before = stored();
  TFrmTargetTonnage form(this, &tonnages);
  form.exec();
  // The dialog's result code is not used, since values are stored at once and can remain after a
  // cancel. An edit that was typed back to its old value gives equal bytes and does not mark the
  // project as changed.
  if (stored() != before) SetDataChanged(true);
}

// ======== Overrides of the data kinds

QAction* TFrmVeskTD::GetActiveDataAction() {
  // Terrain strings and nodes are asked first, then the deposition kinds in table order, and the
  // base class decides when none of them is checked. Before the deposition actions exist the table
  // finds nothing and the base class answers too.
  for (const char* name : {"actStrings", "actNodes"})
    if (QAction* action = Action(QString::fromLatin1(name)); action && action->isChecked()) return action;
  for (const TKind& kind : Kinds)
    if (QAction* action = TDAction(QString::fromLatin1(kind.Name)); action && action->isChecked()) return action;
  return TFrmSurface::GetActiveDataAction();
}

void TFrmVeskTD::SetDataListCaptions() {
  for (const TKind& kind : Kinds) {
    // Kinds without a sheet caption, the pond boundary and the deposition vectors, are passed over
    // and end in the base class's captions.
    if (!kind.Sheet || !Checked(*this, kind.Name)) continue;
    pcData->setTabText(pcData->indexOf(tsData), QString::fromLatin1(kind.Sheet));
    const QString noun = QString::fromLatin1(kind.Noun);
    // Materials give the tab "Material" and the hints "Add Material", "Delete Material" and
    // "Active Material". Raise elevations have no noun, so the hints set earlier are cleared; an
    // action with an empty tool tip then shows its own text again.
    actDataListNew->setToolTip(noun.isEmpty() ? QString() : QStringLiteral("Add ") + noun);
    actDataListDelete->setToolTip(noun.isEmpty() ? QString() : QStringLiteral("Delete ") + noun);
    cbxList->setToolTip(noun.isEmpty() ? QString() : QStringLiteral("Active ") + noun);
    // Embankment results cannot be added or deleted and so have no noun, but they can still be
    // chosen in the list box, which gets a hint of its own.
    if (QString::fromLatin1(kind.Name) == QStringLiteral("actEmbankmentResults"))
      cbxList->setToolTip(QStringLiteral("Active Embankment Results"));
    return;
  }
  TFrmSurface::SetDataListCaptions();
}

bool TFrmVeskTD::DefineBeachProfile() {
  TModelDataVeskTD* model = ModelTD();
  return model && TPageBeachProfile::DefineBeachProfile(model->Profiles->ActiveData());
}

void TFrmVeskTD::InitialiseDataPages() {
  // The base class can ask for the pages while the window is being built. Until the host exists
  // there are no definition pages, and only the base layout applies.
  if (!FPageHost) {
    TFrmSurface::InitialiseDataPages();
    return;
  }
  TUndoRedo& undoRedo = *UndoRedo;
  if (Checked(*this, "actMaterials")) {
    // The definition page needs a material to describe, so it appears beside the grid only when a
    // list is active, and only then is it filled.
    ShowPages(DataList() ? std::vector<QWidget*>{tsData, tsMaterial} : std::vector<QWidget*>{tsData});
    if (DataList()) tsMaterial->FillMaterialPage();
  } else if (Checked(*this, "actBeachProfiles")) {
    // Only a linear profile has the definition page. It gets the grid as well when
    // DefineBeachProfile says so for the active profile; a profile of another type is edited in
    // the grid alone.
    if (dynamic_cast<TProfileLinear*>(DataList())) {
      ShowPages(DefineBeachProfile() ? std::vector<QWidget*>{tsBeachProfile, tsData}
                                     : std::vector<QWidget*>{tsBeachProfile});
      // Filling the controls is not an edit by the user, so undo recording is suspended until the
      // end of this block.
      const TUndoSuspend off(undoRedo);
      tsBeachProfile->FillBeachProfilePage();
    } else {
      ShowPages({tsData});
    }
  } else if (Checked(*this, "actPond")) {
    TDepositionPond* pond = ModelTD()->DepositionPond();
    // Under minimum freeboard control the pond is described by the control and generation pages
    // alone, so the grid is left out. A missing pond falls into the other branch and shows all
    // three.
    if (pond && pond->PondControl() == pcMinFreeboard)
      ShowPages({PondPages->tsPondControl, PondPages->tsPondGeneration});
    else
      ShowPages({PondPages->tsPondControl, PondPages->tsPondGeneration, tsData});
    PondPages->GetPondData();
  } else if (!InitialiseLinePages()) {
    ShowPages({tsData});
    TFrmSurface::InitialiseDataPages();
  }
}

// The pond's control and generation pages are useful without a list, so the pond kind keeps the
// pages visible even when its active list is null.
bool TFrmVeskTD::GetDataPagesVisible() { return DataList() != nullptr || Checked(*this, "actPond"); }

void TFrmVeskTD::AssignDataList(IListDataEdit* List) {
  TFrmSurface::AssignDataList(List);
  // The cast yields null for no list or for one that is not a material, and the material page is
  // told so in the same call. The test of tsMaterial covers assignments made before the pages
  // exist.
  if (tsMaterial && Checked(*this, "actMaterials")) tsMaterial->EnableMaterialPage(dynamic_cast<TMaterial*>(List));
  LinePagesAssigned(List);
}

void TFrmVeskTD::SelectDataList() {
  TFrmSurface::SelectDataList();
  Refresh2DView();
  if (tsMaterial && pcData->indexOf(tsMaterial) >= 0) tsMaterial->MaterialsActivated();
  FillLinePages();
}

void TFrmVeskTD::RefreshDataGrid() {
  TFrmSurface::RefreshDataGrid();
  // The grid can be refreshed before the pages or the undo object exist, in which case the base
  // refresh is all there is to do. Afterwards the definition page that is among the tabs is
  // refilled without recording undo steps.
  if (!FPageHost || !UndoRedo) return;
  const TUndoSuspend off(*UndoRedo);
  if (dynamic_cast<TMaterial*>(DataList()) && pcData->indexOf(tsMaterial) >= 0) tsMaterial->FillMaterialPage();
  if (dynamic_cast<TProfileLinear*>(DataList()) && pcData->indexOf(tsBeachProfile) >= 0)
    tsBeachProfile->FillBeachProfilePage();
  FillLinePages();
}

void TFrmVeskTD::AddActiveListUndo() {
  TFrmSurface::AddActiveListUndo();
  if (!UndoRedo) return;
  // The base class has recorded its step by now. The suspension covers only the refresh of the
  // views and captions, so that it leaves no steps of its own.
  const TUndoSuspend off(*UndoRedo);
  Set2DViewVisible();
  Update2DViewData();
  SetDataListCaptions();
}

IListDataEdit* TFrmVeskTD::SetDataArrayList(IContainerDataList* DataArray) {
  if (Checked(*this, "actEmbankmentResults")) {
    MessageDlg(EmbankmentResultsText, mtError, {mbOK});
    return nullptr;
  }
  // Makes sure a material is active before a deposition path is added: with none, a first one is
  // created. This has to precede the base call, which adds the path.
  if (Checked(*this, "actDepositionPath") && ModelTD()->Materials->GetActiveDataList() == nullptr)
    ModelTD()->Materials->AddNew(0);
  IListDataEdit* list = TFrmSurface::SetDataArrayList(DataArray);
  // A new material changes what the fill results cover, so they are run again, just as after
  // deleting a material or changing its data.
  if (Checked(*this, "actMaterials")) RunFillResults();
  return list;
}

// Asks the model whether the active list is still needed, with a separate rule for each kind.
// Embankment results are refused with a message box, so this is not a silent query: calling it
// merely to enable a button would pop up the message.
bool TFrmVeskTD::CanDeleteDataList() {
  IListDataEdit* list = DataList();
  TModelDataVeskTD* model = ModelTD();
  if (!list || !model) return TFrmSurface::CanDeleteDataList();
  if (Checked(*this, "actDepositionLine")) return model->CanRemoveBoundary();
  if (Checked(*this, "actBeachProfiles")) return model->CanRemoveBeachProfile(dynamic_cast<TProfileLinear*>(list));
  if (Checked(*this, "actVectorSlopes")) return model->CanRemoveVectorSlope(dynamic_cast<TVectorSlope*>(list));
  if (Checked(*this, "actMaterials")) return model->CanRemoveMaterial(dynamic_cast<TMaterial*>(list));
  if (Checked(*this, "actEmbankmentResults")) {
    MessageDlg(EmbankmentResultsText, mtError, {mbOK});
    return false;
  }
  return TFrmSurface::CanDeleteDataList();
}

void TFrmVeskTD::DeleteDataList() {
  if (!CanDeleteDataList()) return;
  if (Checked(*this, "actDepositionLine"))
    if (auto* line = dynamic_cast<TDepositionLine*>(DataList())) ModelTD()->RemoveVectors(line->DepositionVectors);
  TFrmSurface::DeleteDataList();
  if (Checked(*this, "actMaterials")) RunFillResults();
}

IUndoPtr TFrmVeskTD::GetUndoDeleteRow(int Index) {
  // A null result means that the row is not deleted. That happens for a row outside the list, for
  // an item that is not a raise, and for a raise still in use, which also gets a warning.
  if (Checked(*this, "actRaiseElev") && ModelTD()) {
    auto* raise = Index >= 0 && Index < ModelTD()->RaiseElevs->Count()
                      ? dynamic_cast<TRaiseElev*>(ModelTD()->RaiseElevs->Items(Index))
                      : nullptr;
    if (!raise) return nullptr;
    if (ModelTD()->RaiseElevUsed(raise)) {
      MessageDlg(TListRaiseElev::UsedRaisesText, mtWarning, {mbOK});
      return nullptr;
    }
  }
  return TFrmSurface::GetUndoDeleteRow(Index);
}

bool TFrmVeskTD::SelectDataPage(int Code) {
  // The names below stand in the order of the page codes, beginning at PageRaiseElev: code
  // PageRaiseElev + 3 picks names[3], "actMaterials". A code inserted in this range needs a name
  // at the same position, or the later codes open the wrong kind.
  if (ActiveModule() == ModuleDeposition && Code >= PageRaiseElev && Code <= PageEmbankmentResults) {
    static const char* const names[] = {"actRaiseElev",       "actVectorSlopes",   "actBeachProfiles",
                                        "actMaterials",       "actPond",           "actDepositionNodes",
                                        "actDepositionPath",  "actDepositionLine", "actTDResults",
                                        "actEmbankmentResults"};
    if (QAction* action = TDAction(QString::fromLatin1(names[Code - PageRaiseElev]))) action->trigger();
    return true;
  }
  return TFrmSurface::SelectDataPage(Code);
}

// While a run is going on the results kind stays available: with Value false and Running() true it
// is enabled and the other kinds are not.
void TFrmVeskTD::SetDataPageActionsEnabled(bool Value) {
  TFrmSurface::SetDataPageActionsEnabled(Value);
  for (const TKind& kind : Kinds)
    if (QAction* action = TDAction(QString::fromLatin1(kind.Name)))
      action->setEnabled(QString::fromLatin1(kind.Name) == QStringLiteral("actTDResults") ? Value || Running() : Value);
}

void TFrmVeskTD::SetModuleActions() {
  TFrmSurface::SetModuleActions();
  const bool deposition = ActiveModule() == ModuleDeposition;
  // The deposition module edits the terrain too, and has its run tool bar
  // (Verify, Run and its modes) shown.
  if (deposition) SetTerrainLayout(true);
  if (tbRun) tbRun->setVisible(deposition);
  // The deposition results' views and boxes belong to the deposition
  // module: another module shows the terrain, never the results' graph
  // (hidden actions take their short cuts with them).
  if (!deposition && actViewResults && actViewResults->isChecked()) actViewDTMExecute();
  for (QAction* action : {actViewDTM, actViewResults, actTDResultDetail})
    if (action) action->setVisible(deposition);
  if (tbResults) tbResults->setVisible(deposition);
  // The run's summary box is shown and closed from the View menu.
  if (deposition) Action(QStringLiteral("actResultSummaryView"))->setVisible(true);
  // The base class may set the module before the deposition actions are made, and then there is
  // nothing more to do. Past this point the actions are used without a null test, so the names
  // below must all be registered.
  if (FTDActions.isEmpty()) return;
  // The pond boundary and the vectors have no place on the tool bar or in the Edit menu, so their
  // visibility is not touched.
  for (const TKind& kind : Kinds)
    if (QString::fromLatin1(kind.Name) != QStringLiteral("actPondBoundary") &&
        QString::fromLatin1(kind.Name) != QStringLiteral("actDepositionVectors"))
      TDAction(QString::fromLatin1(kind.Name))->setVisible(deposition);
  for (const char* name : {"actTargetTonnage", "actBeachProfileNonLinear", "actMaterialEditDef", "actPondControlEdit"})
    TDAction(QString::fromLatin1(name))->setVisible(deposition);
  if (mnuDeposition) mnuDeposition->menuAction()->setVisible(deposition);
  if (actDepositionWizard) actDepositionWizard->setVisible(deposition);
  if (tsDeposition) {
    pcDataType->setTabVisible(pcDataType->indexOf(tsDeposition), deposition);
    // Hiding the tab of the current sheet is not enough; the node sheet is selected so that the
    // other module starts on a sheet of its own.
    if (!deposition && pcDataType->currentWidget() == tsDeposition) pcDataType->setCurrentWidget(tsNode);
  }
}

void TFrmVeskTD::EnableDataActions() {
  TFrmSurface::EnableDataActions();
  SetTDActionsEnabled(true);
}

void TFrmVeskTD::DisableDataActions() {
  TFrmSurface::DisableDataActions();
  SetTDActionsEnabled(false);
}

// Works out the whole state again from the model on each call, so it can be called after any
// change. The later conditions narrow Value further: the raise box and the video need results and
// at least two raises, so a single raise leaves both disabled.
void TFrmVeskTD::SetTDActionsEnabled(bool Value) {
  for (const char* name : {"actBeachProfileNonLinear", "actTargetTonnage"})
    if (QAction* action = TDAction(QString::fromLatin1(name))) action->setEnabled(Value);
  for (QAction* action : {actShowDepositionBoundary, actGenerateChangedVectors, actGenerateAllVectors})
    if (action) action->setEnabled(Value);
  // The result boxes: a raise to choose only among several, the deposition
  // surface only while no result file binds the results to it.
  TModelDataVeskTD* model = ModelTD();
  TSurfaceDeposition* surface = model ? model->DepositionSurface() : nullptr;
  const bool results = surface && surface->HasDepositionResults();
  if (cbxRaise) cbxRaise->setEnabled(Value && results && cbxRaise->count() > 1);
  if (actTDVideo) actTDVideo->setEnabled(Value && results && cbxRaise && cbxRaise->count() > 1);
  // Value plays no part here, so the material of existing results can be changed even while the
  // other actions are disabled. The model needs no null test, because results can be true only
  // when there is one.
  if (cbxResultMaterial) cbxResultMaterial->setEnabled(results && model->Materials && model->Materials->Count() > 1);
  if (cbxDepositionSurface && model)
    cbxDepositionSurface->setEnabled(Value && model->SurfaceModelArray()->Count() > 1 &&
                                     !QFileInfo::exists(Session().ResultFile()));
}

// ======== Grid edits

void TFrmVeskTD::DataListChanged() {
  TFrmSurface::DataListChanged();
  if (Checked(*this, "actMaterials")) RunFillResults();
  if (Checked(*this, "actVectorSlopes"))
    if (IListDataEdit* list = DataList()) list->SetDataChanged(true);
}

void TFrmVeskTD::GridDataChanged(int DataIndex) {
  // Slopes and beach profiles shape more than the edited row, so the scene's data, the 2D view and
  // the window are refreshed as a whole; the base handling of a single DataIndex is skipped.
  if (Checked(*this, "actVectorSlopes") || Checked(*this, "actBeachProfiles")) {
    glSetDataList();
    Refresh2DView();
    Repaint();
    return;
  }
  TFrmSurface::GridDataChanged(DataIndex);
}

void TFrmVeskTD::SetSurfaceLists() {
  TFrmSurface::SetSurfaceLists();
  TModelDataVeskTD* model = ModelTD();
  if (!cbxDepositionSurface || !model) return;
  TArraySurfaceDeposition* surfaces = model->SurfaceModelArray();
  // Clearing and refilling moves the current index several times; with signals blocked no listener
  // sees these steps.
  const QSignalBlocker block(cbxDepositionSurface);
  cbxDepositionSurface->clear();
  // Items are added in array order, so an index in the box is also the surface's index in the
  // array. cbxDepositionSurfaceChange passes it on unchanged and depends on that.
  for (int i = 0; i < surfaces->Count(); ++i) cbxDepositionSurface->addItem(surfaces->GetNodes(i)->GetDescription());
  cbxDepositionSurface->setCurrentIndex(surfaces->SurfaceTDIndex);
  cbxDepositionSurface->setEnabled(surfaces->Count() > 1 && !GetWorking());
}

void TFrmVeskTD::cbxDepositionSurfaceChange() { SetDepositionSurfaceIndex(cbxDepositionSurface->currentIndex()); }

TClosestEdit TFrmVeskTD::GetClosestEdit(const TCoOrd& CoOrd) {
  // Collects the nearest hit of each kind, beginning with the terrain's own, and lets GetClosest
  // pick among them. Paths and lines build their own candidate, while the node points give only a
  // distance that is wrapped here.
  std::vector<TClosestEdit> candidates{TFrmSurface::GetClosestEdit(CoOrd)};
  if (TModelDataVeskTD* model = ModelTD()) {
    TListDepositionNodePoint* points = model->DepositionNodes.get();
    if (points && points->Count() > 0) {
      const float distance = points->ClosestDistance(CoOrd);
      // A NaN compares false with every number and would upset the choice of the nearest, so such
      // a distance is not entered.
      if (!std::isnan(distance)) candidates.push_back(TClosestEdit::Create(distance, points));
    }
    candidates.push_back(model->DepositionPaths->GetClosestEdit(CoOrd));
    candidates.push_back(model->DepositionLines->GetClosestEdit(CoOrd));
  }
  return TClosestEdit::GetClosest(candidates);
}

void TFrmVeskTD::SetSubaerialComboEnabled(bool Value) {
  if (tsMaterial) tsMaterial->SetSubaerialComboEnabled(Value);
}

void TFrmVeskTD::SetSubaqueousComboEnabled(bool Value) {
  if (tsMaterial) tsMaterial->SetSubaqueousComboEnabled(Value);
}

// ======== The grid's pop-up

void TFrmVeskTD::UpdateEditDataAction() {
  QAction* editData = TDAction(QStringLiteral("actEditData"));
  IListDataEdit* list = DataList();
  // An empty caption stands for a list without an edit command and hides the action in the end.
  // The casts run one after another, so if a list matched two of them the later caption would win.
  QString caption;
  if (dynamic_cast<TMaterial*>(list)) caption = QStringLiteral("Edit Material Data");
  if (dynamic_cast<TProfileLinear*>(list)) caption = QStringLiteral("Edit Beach Profile Data");
  if (dynamic_cast<TDepositionLine*>(list)) caption = QStringLiteral("Edit Deposition Boundary Data");
  if (dynamic_cast<TDepositionPath*>(list)) caption = QStringLiteral("Edit Deposition Path");
  if (dynamic_cast<TListRaiseFill*>(list)) caption = QStringLiteral("Set Result Options");
  if (dynamic_cast<TPondDefinedElevation*>(list)) caption = QStringLiteral("Edit Deposition Pond Data");
  bool enabled = !caption.isEmpty();
  // The raises are recognised by being the model's own list, not by type. Their command applies to
  // one row and needs a valid one: with 5 raises the rows 0 to 4 enable it, while -1 or 5 leaves
  // it visible but disabled.
  if (list && ModelTD() && list == ModelTD()->RaiseElevs.get()) {
    caption = QStringLiteral("Valid Elevations");
    const int row = DataGrid ? DataGrid->ActiveIndex() : -1;
    enabled = row >= 0 && row < list->GetCount();
  }
  editData->setVisible(!caption.isEmpty());
  editData->setEnabled(enabled);
  if (!caption.isEmpty()) editData->setText(caption);
}

// ======== The wizard's record

TWizardActionsTD TFrmVeskTD::CreateWizardActions() {
  // The deposition commands are the window's own, the terrain commands the
  // surface editor's.
  const auto find = [this](const char* Name) {
    const QString name = QString::fromLatin1(Name);
    QAction* action = TDAction(name);
    return action ? action : Action(name);
  };
  // The functions stored in this record capture the window, so the record must not be used after
  // the window is gone. They look up the model and the pond pages when called, not when the record
  // is made.
  TWizardActionsTD actions;
  actions.BeachProfileEdit = find("actBeachProfiles");
  actions.DepositionLineEdit = find("actDepositionLine");
  actions.DepositionLineDefEdit = find("actDepositionLineEditDef");
  actions.DepositionNodeEdit = find("actDepositionNodes");
  actions.DepositionPathEdit = find("actDepositionPath");
  actions.DepositionPathDefEdit = find("actDepositionPathEditDef");
  actions.MaterialEdit = find("actMaterials");
  actions.MaterialDefEdit = find("actMaterialEditDef");
  actions.PondEdit = find("actPondDataEdit");
  actions.PondControlEdit = find("actPondControlEdit");
  actions.PondGenerationEdit = find("actPondGenerationEdit");
  actions.RaiseElevEdit = find("actRaiseElev");
  actions.RaiseElevIncrementEdit = actRaiseElevCount;
  actions.SurfaceEdit = find("actNodes");
  actions.VectorSlopeEdit = find("actVectorSlopes");
  actions.ElementRefineAll = find("actElementRefineAll");
  actions.ElementRefineArea = find("actElementRefineArea");
  actions.ElementTriangulate = find("actTriangulate");
  actions.NodeImportASCII = find("actImportASCII");
  actions.NodeImportCSV = find("actImportCSV");
  actions.NodeImportDXF = find("actImportDXF");
  actions.NodeImportSurface = find("actLoadVeskSurfaceFile");
  actions.NodeIDElevation = find("actNodeiDElevation");
  actions.NodeIDInsideArea = find("actNodeIDInsideArea");
  actions.NodeIDOutsideArea = find("actNodeIDOutsideArea");
  actions.NodeIDDelete = find("actNodeIDDelete");
  actions.NodeAuditInsideArea = find("actNodeAuditInsideArea");
  actions.NodeAuditOutsideArea = find("actNodeAuditOutsideArea");
  actions.NodeAuditAll = find("actNodeAuditAll");
  actions.ModelOptionsEdit = actTDSettings;
  actions.ViewOptionsEdit = actGraphEditViewOptions;
  actions.DataListAdd = actDataListNew;
  actions.ViewAdd = actViewDTMAdd;
  actions.DataPageActivate = find("actDataPage");
  actions.DataGridFocus = find("actDataGridFocus");
  actions.BeachProfileNonLinear = find("actBeachProfileNonLinear");
  actions.VectorsGenerate = actGenerateAllVectors;
  // Goes through the window's own command, so a mode set by the wizard takes the same path as one
  // chosen by the user. A mode outside the four, or a command that was not made, does nothing.
  actions.RunModeSet = [this](TDepositionRunMode Mode) {
    QAction* command = Mode == drmManual           ? actRunSetManual
                       : Mode == drmAutomatic      ? actRunSetAutomatic
                       : Mode == drmManualLift     ? actRunSetManualLift
                       : Mode == drmAutomaticLift  ? actRunSetAutomaticLift
                                                   : nullptr;
    if (command) command->trigger();
  };
  // What the check found stays in view after the wizard went.
  actions.VerifyData = [this] {
    // Only severity 2 stops the wizard. A severity of 0 returns true and shows nothing, 1 shows
    // the results and still returns true, and 2 shows them and returns false.
    const int severity = VerifyData(0);
    if (severity > 0) ShowVerifyResults();
    return severity != 2;
  };
  actions.PondDataSet = [this] {
    if (PondPages) PondPages->GetPondData();
  };
  actions.ModelData = [this] { return ModelTD(); };
  actions.PondControlSet = [this](TPondControlType Control) {
    if (PondPages) PondPages->PondControlClick(Control);
  };
  return actions;
}

// The window is the parent and so owns the action. The name serves both as object name and as key
// in FTDActions, where making a second action of the same name would replace the first entry. An
// empty hint leaves Qt's default tool tip, derived from the caption.
QAction* TFrmVeskTD::MakeTDAction(const QString& Name, const QString& Caption, const QString& Hint) {
  auto* action = new QAction(Caption, this);
  action->setObjectName(Name);
  if (!Hint.isEmpty()) action->setStatusTip(Hint), action->setToolTip(Hint);
  FTDActions.insert(Name, action);
  return action;
}

// Every command wired here runs inside RunCommand, with BeforeCommand called first, so a command
// method need not do either itself. The function is moved into the connection and lives as long as
// that does.
void TFrmVeskTD::WireTDCommand(QAction* Action, std::function<void()> Command) {
  connect(Action, &QAction::triggered, this, [this, Command = std::move(Command)] {
    RunCommand([this, &Command] {
      BeforeCommand();
      Command();
    });
  });
}
