// The deposition line, path and point pages of the main window: the pages
// in the data panel with the host through which they reach the window, the
// edit-definition actions, the points' "Deposition Active" and the node
// elevations of lines, paths and points.
#include <QAction>
#include <QMenu>
#include <QTabWidget>

#include "app/FrmVeskTD.h"
#include "app/ui/DlgDepositionLineEmbankment.h"
#include "app/ui/DlgTDModelSettings.h"
#include "app/ui/PageDepositionLine.h"
#include "app/ui/PageDepositionPath.h"
#include "app/ui/PageDepositionPoint.h"
#include "core/IList.h"
#include "deposition/geometry/DepositionLine.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/geometry/DepositionPath.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SurfaceDeposition.h"
#include "views/View.h"

namespace FrmVeskTDLines {
// A name with no action behind it reads as unchecked, so the callers below need no null test of
// their own.
bool Checked(const TFrmVeskTD& Form, const char* Name) {
  QAction* action = Form.TDAction(QString::fromLatin1(Name));
  return action && action->isChecked();
}
}  // namespace FrmVeskTDLines

// ======== The pages' host

class TFrmVeskTD::TLinePageHost : public IDepositionLinePageHost {
 public:
  explicit TLinePageHost(TFrmVeskTD& AForm) : FForm(AForm) {}

  TUndoRedo& PageUndoRedo() override { return *FForm.UndoRedo; }
  IListDataEdit* PageDataList() override { return FForm.DataList(); }
  TModelDataVeskTD* PageModel() override { return FForm.ModelTD(); }
  void SetPageDataChanged() override { FForm.SetDataChanged(true); }
  void SetPageDataList(IListDataEdit* List) override { FForm.SetDataList(List); }
  // This host serves only the line and path pages, so the requests about grid pages, materials,
  // beach profiles and ponds do nothing or answer false.
  void ShowDataGridPage(bool) override {}
  bool MaterialPageShown() override { return false; }
  bool MaterialsShown() override { return false; }
  void RunFillResults() override { FForm.RunFillResults(); }
  void PassBeachProfileDataToWizard() override {}
  void PassPondDataToWizard() override {}
  void ProfileChanged() override {}

  bool LinesShown() override { return FrmVeskTDLines::Checked(FForm, "actDepositionLine"); }
  bool LinePageShown() override {
    // Shown means that the page is one of the tabs of pcData, not that it is the current tab;
    // indexOf gives -1 for a page that has not been added.
    return FForm.tsDepositionLine && FForm.pcData->indexOf(FForm.tsDepositionLine) >= 0;
  }
  // Rebuilds the line's GL data and redraws. The view's context is made current first because
  // glSetData works on whichever context is current; without a view that step is skipped.
  void LineViewsChanged(TDepositionLine* Line) override {
    if (FForm.GLView) FForm.GLView->MakeCurrent();
    Line->glSetData();
    FForm.Repaint();
  }
  void ReloadGrid() override { FForm.RefreshDataGrid(); }
  // The deposition settings, opened on their deposition-line page.
  void ShowModelOptions() override { FForm.ShowTDOptions(&TDlgOptionsTD::actNavDepositionLines); }
  // The result of exec is not looked at: the line is refreshed however the dialog closes, so the
  // view matches the line in either case.
  void ShowEmbankmentDialog(TDepositionLine* Line) override {
    TDlgCycloneEmbankment dialog(&FForm, Line, FForm.ModelTD()->SideSlopes.get());
    dialog.exec();
    LineViewsChanged(Line);
  }

 private:
  TFrmVeskTD& FForm;
};

// ======== Construction

void TFrmVeskTD::CreateLinePages() {
  // The host has to exist before the two pages, because both are constructed with it.
  FLinePageHost = std::make_unique<TLinePageHost>(*this);
  tsDepositionLine = new TPageDepositionLine(*FLinePageHost, pcData);
  tsDepositionPath = new TPageDepositionPath(*FLinePageHost, pcData);
  // The pages are children of pcData but not yet tabs. Without hide, Qt would show them as loose
  // child widgets on top of the tab widget; ShowPages brings them in later.
  tsDepositionLine->hide();
  tsDepositionPath->hide();
  // A press on the line page's check boxes and radio buttons marks the project.
  InstallControlMouseDown(tsDepositionLine);

  // The name given here is the key by which TDAction finds the action again, as
  // actDepositionEnabledExecute does, so the two spellings must stay the same.
  const auto make = [this](const char* Name, const char* Caption, std::function<void()> Command) {
    QAction* action = MakeTDAction(QString::fromLatin1(Name), QString::fromLatin1(Caption));
    WireTDCommand(action, std::move(Command));
    return action;
  };
  QAction* lineDef = make("actDepositionLineEditDef", "Edit Definition", [this] { actDepositionLineEditDefExecute(); });
  QAction* pathDef = make("actDepositionPathEditDef", "Edit Definition", [this] { actDepositionPathEditDefExecute(); });
  lineDef->setStatusTip(QStringLiteral("Edit the deposition line definition"));
  pathDef->setStatusTip(QStringLiteral("Edit the deposition path definition"));
  QAction* enabled = make("actDepositionEnabled", "Deposition Active", [this] { actDepositionEnabledExecute(); });
  enabled->setCheckable(true);
  pmDataGrid->addAction(enabled);
  // Visibility, enabling and tick are worked out each time the menu opens, so they follow the
  // active point without any update when the selection moves. With another data kind shown, point
  // stays null and the item is hidden.
  connect(pmDataGrid, &QMenu::aboutToShow, this, [this, enabled] {
    const bool points = FrmVeskTDLines::Checked(*this, "actDepositionNodes");
    TDepositionNodePoint* point =
        points ? DepositionPointCommands::ActivePoint(ModelTD()->DepositionNodes.get()) : nullptr;
    enabled->setVisible(points);
    enabled->setEnabled(point != nullptr);
    enabled->setChecked(point && point->Enabled());
  });
  // The surface editor's "Closed" first, then the line page follows it.
  connect(ClosedMenu, &QAction::triggered, this, [this] {
    if (auto* line = dynamic_cast<TDepositionLine*>(DataList())) {
      line->SetDataChanged(true);
      tsDepositionLine->LineClosedByCommand();
    }
  });
}

// ======== Commands

void TFrmVeskTD::actDepositionLineEditDefExecute() {
  // The data kind is switched first, then its page is brought to the front. The page can be
  // missing from the tabs, since InitialiseLinePages shows only tsData when there is no data list;
  // hence the indexOf test.
  TDAction("actDepositionLine")->trigger();
  if (pcData->indexOf(tsDepositionLine) >= 0) pcData->setCurrentWidget(tsDepositionLine);
}

void TFrmVeskTD::actDepositionPathEditDefExecute() {
  TDAction("actDepositionPath")->trigger();
  if (pcData->indexOf(tsDepositionPath) >= 0) pcData->setCurrentWidget(tsDepositionPath);
}

void TFrmVeskTD::actDepositionEnabledExecute() {
  TListDepositionNodePoint* points = ModelTD()->DepositionNodes.get();
  // An empty optional means no point was toggled, and then the project is not marked as changed.
  // Otherwise it holds the point's new state, which is copied to the menu item's tick.
  const std::optional<bool> state = DepositionPointCommands::ToggleActivePoint(points);
  if (!state) return;
  TDAction("actDepositionEnabled")->setChecked(*state);
  SetDataChanged(true);
  RefreshDataGrid();
  Repaint();
}

// The checked data kind picks one branch. In each, the order matters: elevations are set first,
// vectors are generated from the moved nodes, and the GL data is built last from both.
void TFrmVeskTD::mnpSetNodeElevationsClick() {
  TModelDataVeskTD* model = ModelTD();
  TSurfaceDeposition* surface = SurfaceModel();
  TListElementSurface* elements = surface ? surface->Elements() : nullptr;
  if (model && FrmVeskTDLines::Checked(*this, "actDepositionLine")) {
    if (TDepositionLine* line = model->DepositionLines->ActiveData()) {
      SetNodeElevations(line);
      // Vectors are regenerated only where they already exist, and for lines and points only when
      // a surface supplies elements. Path vectors take no elements, so the path branch has no such
      // test.
      if (elements && line->HasVectors()) line->GenerateDepositionVectors(elements);
      if (GLView) GLView->MakeCurrent();
      line->glSetData();
    }
  } else if (model && FrmVeskTDLines::Checked(*this, "actDepositionPath")) {
    if (TDepositionPath* path = model->DepositionPaths->ActiveData()) {
      SetNodeElevations(path);
      path->SetDataChanged(true);
      if (model->DepositionPaths->HasVectors()) model->DepositionPaths->GenerateDepositionVectors();
      if (GLView) GLView->MakeCurrent();
      path->glSetData();
    }
  } else if (model && FrmVeskTDLines::Checked(*this, "actDepositionNodes")) {
    TListDepositionNodePoint* points = model->DepositionNodes.get();
    SetNodeElevations(points);
    if (elements && points->HasVectors()) points->GenerateDepositionVectors(elements);
    if (GLView) GLView->MakeCurrent();
    points->glSetData();
  }
  // The base handler runs in every case, also after one of the branches above or without a model.
  TFrmSurface::mnpSetNodeElevationsClick();
}

// ======== Hooks of the data kinds

bool TFrmVeskTD::InitialiseLinePages() {
  // The result tells whether the pages were set up here: false before CreateLinePages has run or
  // when neither kind is checked, which leaves the choice of pages to the caller.
  if (!tsDepositionLine) return false;
  const bool lines = FrmVeskTDLines::Checked(*this, "actDepositionLine");
  const bool paths = FrmVeskTDLines::Checked(*this, "actDepositionPath");
  if (!lines && !paths) return false;
  QWidget* page = lines ? static_cast<QWidget*>(tsDepositionLine) : static_cast<QWidget*>(tsDepositionPath);
  // The definition page needs a list to describe, so without one only the data tab is shown and
  // nothing is filled. Were both kinds checked, the line page would win.
  ShowPages(DataList() ? std::vector<QWidget*>{tsData, page} : std::vector<QWidget*>{tsData});
  if (DataList()) FillLinePages();
  return true;
}

void TFrmVeskTD::LinePagesAssigned(IListDataEdit* List) {
  if (!tsDepositionLine) return;
  // A list of another kind, or none, reaches the page as null through the cast.
  if (FrmVeskTDLines::Checked(*this, "actDepositionLine")) tsDepositionLine->SetDepositionLineControlsEnabled(dynamic_cast<TDepositionLine*>(List));
  if (FrmVeskTDLines::Checked(*this, "actDepositionPath")) tsDepositionPath->EnablePathPage(dynamic_cast<TDepositionPath*>(List));
}

void TFrmVeskTD::FillLinePages() {
  if (!tsDepositionLine || !UndoRedo) return;
  // Undo is suspended until the function returns, so that loading values into the controls is not
  // recorded as edits by the user.
  const TUndoSuspend off(*UndoRedo);
  // Both the type of the list and the checked action must agree, so a page is not filled from a
  // list left over while the kind is being switched.
  if (dynamic_cast<TDepositionLine*>(DataList()) && FrmVeskTDLines::Checked(*this, "actDepositionLine")) {
    tsDepositionLine->GetDepositionLineData();
    tsDepositionLine->SetDirectionCaptions();
  }
  if (dynamic_cast<TDepositionPath*>(DataList()) && FrmVeskTDLines::Checked(*this, "actDepositionPath"))
    tsDepositionPath->GetDepositionPathData();
}

bool TFrmVeskTD::ToggleLinePage(IListDataEdit* List) {
  // The type of the list alone picks the definition page; the checked actions play no part here.
  QWidget* definition = dynamic_cast<TDepositionLine*>(List)   ? static_cast<QWidget*>(tsDepositionLine)
                        : dynamic_cast<TDepositionPath*>(List) ? static_cast<QWidget*>(tsDepositionPath)
                                                               : nullptr;
  if (!definition) return false;
  // From the definition page this goes to the data tab, from any other tab to the definition page.
  // True is returned even if the target is not among the tabs: it says that the list is a line or
  // path.
  QWidget* target = pcData->currentWidget() == definition ? tsData : definition;
  if (pcData->indexOf(target) >= 0) pcData->setCurrentWidget(target);
  return true;
}
