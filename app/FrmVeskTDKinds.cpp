// The deposition data kinds in the surface editor's machinery: which kind
// shows in which graph, the deposition surface the editor creates, the
// graphics of lines and paths in the terrain view, navigation to deposition
// data, the views and null surfaces let go of, the enabling overrides, the
// list description and the shared mouse-down handler of the definition
// pages.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <algorithm>

#include "app/FrmVeskTD.h"
#include "app/ui/PageBeachProfile.h"
#include "app/ui/PageMaterial.h"
#include "deposition/geometry/DepositionLine.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/geometry/DepositionPath.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/ProfileLinear.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SurfaceDeposition.h"
#include "render/GLRender2D.h"
#include "render/GLRenderSphere.h"
#include "views/GLRenderSC.h"
#include "surface/ArraySurface.h"
#include "views/View.h"

namespace FrmVeskTDKinds {

std::shared_ptr<IRender> Unowned(IRender* Render) { return std::shared_ptr<IRender>(std::shared_ptr<IRender>(), Render); }

bool Checked(const TFrmVeskTD& Form, const char* Name) {
  QAction* action = Form.TDAction(QString::fromLatin1(Name));
  if (!action) action = Form.Action(QString::fromLatin1(Name));
  return action && action->isChecked();
}

// Presses on the check boxes and radio buttons of a definition page.
class TControlMouseDown : public QObject {
 public:
  TControlMouseDown(TFrmVeskTD& AForm, QObject* AParent) : QObject(AParent), FForm(AForm) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::MouseButtonPress)
      if (auto* control = qobject_cast<QAbstractButton*>(Watched)) FForm.ControlMouseDown(control);
    return QObject::eventFilter(Watched, Event);
  }

 private:
  TFrmVeskTD& FForm;
};

}  // namespace FrmVeskTDKinds


void TFrmVeskTD::CreateDepositionKinds() {
  // After the base form stored the text (its handler was connected first).
  connect(edtListDescription, &QLineEdit::textEdited, this,
          [this](const QString&) { RunCommand([this] { ListDescriptionChanged(); }); });
  InstallControlMouseDown(tsBeachProfile);
  InstallControlMouseDown(tsMaterial);
}

bool TFrmVeskTD::IsGraphDataPage(int Kind) const {
  switch (Kind) {
    case 0:
      for (const char* name : {"actNodes", "actDepositionLine", "actDepositionNodes", "actVectorSequence", "actStrings"})
        if (FrmVeskTDKinds::Checked(*this, name)) return true;
      return false;
    case 1: return FrmVeskTDKinds::Checked(*this, "actVectorSlopes") || FrmVeskTDKinds::Checked(*this, "actBeachProfiles");
    case 2: return FrmVeskTDKinds::Checked(*this, "actTDResults");
    default: return false;
  }
}

ISurfacePtr TFrmVeskTD::CreateSurface() {
  TModelDataVeskTD* model = ModelTD();
  return std::make_shared<TSurfaceDeposition>(model ? model->VecParams.get() : nullptr);
}

void TFrmVeskTD::AddArrayGraphData(int Start, IContainerDataList* DataArray) {
  TModelDataVeskTD* model = ModelTD();
  if (model && DataArray && DataArray == model->DepositionPaths.get()) {
    GLView->MakeCurrent();
    for (int i = std::max(Start, 0); i < model->DepositionPaths->Count(); ++i)
      RDDTM->AddGraphData(FrmVeskTDKinds::Unowned(model->DepositionPaths->Path(i)));
    return;
  }
  if (model && DataArray && DataArray == model->DepositionLines.get()) {
    // Every line: a line draws its vectors and embankment with it.
    GLView->MakeCurrent();
    for (int i = 0; i < model->DepositionLines->Count(); ++i)
      RDDTM->AddGraphData(FrmVeskTDKinds::Unowned(model->DepositionLines->GetDataArray(i)));
    return;
  }
  TFrmSurface::AddArrayGraphData(Start, DataArray);
}

void TFrmVeskTD::AddActivePageGraphData() {
  TModelDataVeskTD* model = ModelTD();
  if (model && FrmVeskTDKinds::Checked(*this, "actDepositionPath")) {
    GLView->MakeCurrent();
    if (TDepositionPath* path = model->DepositionPaths->ActiveData()) RDDTM->AddGraphData(FrmVeskTDKinds::Unowned(path));
    return;
  }
  if (model && FrmVeskTDKinds::Checked(*this, "actDepositionLine")) {
    GLView->MakeCurrent();
    if (TDepositionLine* line = model->DepositionLines->ActiveData()) RDDTM->AddGraphData(FrmVeskTDKinds::Unowned(line));
    return;
  }
  TFrmSurface::AddActivePageGraphData();
}

bool TFrmVeskTD::NavigateToData(IData* Data) {
  if (auto* object = dynamic_cast<TObject*>(Data); object && NavigateToData(object)) return true;
  return TFrmSurface::NavigateToData(Data);
}

bool TFrmVeskTD::NavigateToData(TObject* Data) {
  TModelDataVeskTD* model = ModelTD();
  if (model && Data) {
    if (Data == static_cast<TObject*>(model->DepositionNodes.get())) {
      TDAction(QStringLiteral("actDepositionNodes"))->trigger();
      return true;
    }
    const auto find = [Data](auto& Array) {
      for (int i = 0; i < Array.Count(); ++i)
        if (static_cast<TObject*>(Array.GetDataArray(i)) == Data) return i;
      return -1;
    };
    if (const int i = find(*model->DepositionPaths); i >= 0) {
      model->DepositionPaths->SetActiveIndex(std::clamp(i, -1, model->DepositionPaths->Count() - 1));
      TDAction(QStringLiteral("actDepositionPath"))->trigger();
      return true;
    }
    if (const int i = find(*model->DepositionLines); i >= 0) {
      model->DepositionLines->SetActiveIndex(std::clamp(i, -1, model->DepositionLines->Count() - 1));
      TDAction(QStringLiteral("actDepositionLine"))->trigger();
      return true;
    }
  }
  return TFrmSurface::NavigateToData(Data);
}

void TFrmVeskTD::DataListEdited() {
  if (!IsGraphDataPage(1) || !RD2DView) {
    TFrmSurface::DataListEdited();
    return;
  }
  // An edit in the 2D graph: the graph, the grid and the page follow it; the
  // list counts as changed so that its vectors are made again.
  if (GLView) GLView->MakeCurrent();
  RD2DView->SetViews();
  Repaint();
  if (IListDataEdit* list = DataList()) list->SetDataChanged(true);
  RefreshDataGrid();
}

void TFrmVeskTD::ResetViews() {
  if (GLView) GLView->MakeCurrent();
  if (RD2DView) RD2DView->RemoveAllData();
  if (RDStageCapacity) RDStageCapacity->SetListRaiseFill(nullptr);
  TFrmSurface::ResetViews();
}

void TFrmVeskTD::DisposeNullSurfaces() {
  // The deposition surface may be among the surfaces that go, its results
  // with it: the graph holds none of them meanwhile.
  if (RDStageCapacity) RDStageCapacity->SetListRaiseFill(nullptr);
  TFrmSurface::DisposeNullSurfaces();
  if (RDStageCapacity) RDStageCapacity->SetListRaiseFill(StageCapacityData());
}

void TFrmVeskTD::SetFileOperation(bool Value) {
  TFrmSurface::SetFileOperation(Value);
  // Work still going when the file operation ends turns them on itself.
  SetRunActionsEnabled(!Value && !GetWorking());
}

void TFrmVeskTD::SetActionsEnabled(bool Value) {
  TFrmSurface::SetActionsEnabled(Value);
  for (QAction* action : {actTDLoadResults, actTDOpenResultFile, actTDSaveResultFile})
    if (action) action->setEnabled(Value);
}

void TFrmVeskTD::WizardClosed() { mniViewDataGrid->setEnabled(true); }

void TFrmVeskTD::SetImportExportActionsEnabled(bool Value) {
  TFrmSurface::SetImportExportActionsEnabled(Value);
  for (const char* name : {"actImportModelMakerNodes", "actImportModelMakerNodesTriangles"})
    if (QAction* action = Action(QString::fromLatin1(name)); action && !UnbuiltActions().contains(name))
      action->setEnabled(Value);
}

void TFrmVeskTD::SetConfirmMode(bool Value) {
  TFrmSurface::SetConfirmMode(Value);
  SetTDActionsEnabled(!Value);
}

void TFrmVeskTD::SetWizardActionsEnabled(bool Value) {
  TFrmSurface::SetWizardActionsEnabled(Value);
  if (QAction* wizard = findChild<QAction*>(QStringLiteral("actDepositionWizard"))) wizard->setEnabled(Value);
}

void TFrmVeskTD::SetListNavigationEnabled(bool Value) {
  TFrmSurface::SetListNavigationEnabled(Value);
  if (cbxDepositionSurface && FrmVeskTDKinds::Checked(*this, "actNodes"))
    cbxDepositionSurface->setEnabled(Value && ModelTD() && ModelTD()->SurfaceModelArray()->Count() > 1);
}

void TFrmVeskTD::SetDataList(IListDataEdit* Value) {
  TFrmSurface::SetDataList(Value);
  // The 2D graph shows the active side slope or beach profile.
  Update2DViewData();
}

void TFrmVeskTD::SelectPreviousDataList() {
  TFrmSurface::SelectPreviousDataList();
  Refresh2DView();
}

void TFrmVeskTD::SelectNextDataList() {
  TFrmSurface::SelectNextDataList();
  Refresh2DView();
}

void TFrmVeskTD::ListDescriptionChanged() {
  TModelDataVeskTD* model = ModelTD();
  if (!model) return;
  if (FrmVeskTDKinds::Checked(*this, "actBeachProfiles") && dynamic_cast<TProfileLinear*>(DataList())) {
    // The material page names the profiles of its zones.
    if (tsMaterial) tsMaterial->ShowProfileDescriptions(model->Materials->GetDataArray(model->Materials->ActiveIndex()));
    return;
  }
  if (FrmVeskTDKinds::Checked(*this, "actNodes") && cbxDepositionSurface) {
    TArraySurfaceDeposition* surfaces = model->SurfaceModelArray();
    const QSignalBlocker block(cbxDepositionSurface);
    for (int i = 0; i < surfaces->Count() && i < cbxDepositionSurface->count(); ++i)
      cbxDepositionSurface->setItemText(i, surfaces->GetNodes(i)->GetDescription());
    for (int i = 0; i < surfaces->Count() && i < cbxActiveSurface->count(); ++i)
      cbxActiveSurface->setItemText(i, surfaces->GetNodes(i)->GetDescription());
  }
}

void TFrmVeskTD::InstallControlMouseDown(QWidget* Page) {
  if (!Page) return;
  auto* filter = new FrmVeskTDKinds::TControlMouseDown(*this, Page);
  for (QAbstractButton* control : Page->findChildren<QAbstractButton*>())
    if (control->isCheckable()) control->installEventFilter(filter);
}

void TFrmVeskTD::ControlMouseDown(QAbstractButton* Control) {
  // Pressing the radio button already chosen changes nothing.
  if (qobject_cast<QRadioButton*>(Control) && Control->isChecked()) return;
  SetDataChanged(true);
}
