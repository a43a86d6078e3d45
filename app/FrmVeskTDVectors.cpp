// The deposition vector commands: generation when the shaping data changed
// or always, the reset of the changed status, the vector sequence page and
// the grid pop-up's vector items. Generation runs on the UI thread inside the
// working state.
#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

#include "app/FrmVeskTD.h"
#include "core/Platform.h"
#include "deposition/geometry/ArrayDepositionVector.h"
#include "deposition/geometry/DepositionLine.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/geometry/DepositionPath.h"
#include "deposition/geometry/ListDepositionVector.h"
#include "deposition/geometry/VectorDataFormats.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/VectorSlope.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "views/View.h"

namespace FrmVeskTDVectors {

// A menu entry with its own caption that runs Command's action and shares
// its state when the menu opens.
QAction* MenuItem(QMenu* Menu, const QString& Caption, QAction* Command) {
  QAction* item = Menu->addAction(Caption);
  item->setObjectName(QStringLiteral("mnu") + Command->objectName().mid(3));
  item->setStatusTip(Command->statusTip());
  QObject::connect(item, &QAction::triggered, Command, &QAction::trigger);
  QObject::connect(Menu, &QMenu::aboutToShow, item, [item, Command] { item->setEnabled(Command->isEnabled()); });
  return item;
}

// A button for Command on the deposition tool sheet, before its closing
// stretch.
void SheetButton(QWidget* Sheet, QAction* Command) {
  if (!Sheet) return;
  auto* layout = qobject_cast<QHBoxLayout*>(Sheet->layout());
  if (!layout) return;
  auto* button = new QToolButton(Sheet);
  button->setDefaultAction(Command);
  button->setObjectName(QStringLiteral("btn") + Command->objectName().mid(3));
  layout->insertWidget(std::max(0, layout->count() - 1), button);
}

}  // namespace FrmVeskTDVectors

using namespace FrmVeskTDVectors;

void TFrmVeskTD::CreateVectorCommands() {
  // Found by name through TDAction as the page actions are.
  const auto MakeAction = [this](const QString& Name, const QString& Caption, const QString& Hint) {
    auto* action = new QAction(Caption, this);
    action->setObjectName(Name);
    if (!Hint.isEmpty()) action->setStatusTip(Hint), action->setToolTip(Hint);
    FTDActions.insert(Name, action);
    return action;
  };
  const auto wire = [this](QAction* Action, std::function<void()> Command) {
    connect(Action, &QAction::triggered, this, [this, Command = std::move(Command)] {
      RunCommand([this, &Command] {
        BeforeCommand();
        Command();
      });
    });
  };
  actGenerateChangedVectors = MakeAction(QStringLiteral("actGenerateChangedVectors"),
                                         QStringLiteral("Generate Changed Vectors"),
                                         QStringLiteral("Generate Deposition Vectors (Data Changed)"));
  actGenerateAllVectors = MakeAction(QStringLiteral("actGenerateAllVectors"), QStringLiteral("Generate All Vectors"),
                                     QStringLiteral("Generate Deposition Vectors"));
  actVectorResetChangedStatus =
      MakeAction(QStringLiteral("actVectorResetChangedStatus"), QStringLiteral("Reset Status"), QString());
  wire(actGenerateChangedVectors, [this] { actGenerateChangedVectorsExecute(); });
  wire(actGenerateAllVectors, [this] { actGenerateAllVectorsExecute(); });
  wire(actVectorResetChangedStatus, [this] { actVectorResetChangedStatusExecute(); });

  mnuDepositionVectors = new QMenu(QStringLiteral("Deposition Vectors"), this);
  mnuDepositionVectors->setObjectName(QStringLiteral("mnuDepositionVectors"));
  mnuDepositionVectors->addAction(actVectorResetChangedStatus);
  mnuDepositionVectors->addSeparator();
  MenuItem(mnuDepositionVectors, QStringLiteral("Generate Changed"), actGenerateChangedVectors);
  MenuItem(mnuDepositionVectors, QStringLiteral("Generate All"), actGenerateAllVectors);
  if (mnuDeposition) {
    mnuDeposition->addSeparator();
    mnuDeposition->addMenu(mnuDepositionVectors);
    connect(mnuDeposition, &QMenu::aboutToShow, this,
            [this] { mnuDepositionVectors->menuAction()->setEnabled(!GetWorking()); });
  }
  SheetButton(tsDeposition, actGenerateChangedVectors);
  SheetButton(tsDeposition, actGenerateAllVectors);

  // The vector sequence page brings the vectors up to date first; the
  // vector list page shows the vector columns again.
  if (QAction* sequence = TDAction(QStringLiteral("actVectorSequence"))) {
    QObject::disconnect(sequence, &QAction::triggered, this, nullptr);
    wire(sequence, [this] { VectorSequencePageExecute(); });
  }
  if (QAction* vectors = TDAction(QStringLiteral("actDepositionVectors"))) {
    QObject::disconnect(vectors, &QAction::triggered, this, nullptr);
    wire(vectors, [this] {
      SetVectorFormatsGrid(0);
      actDepositionVectorsExecute();
    });
  }

  // The grid pop-up: the vectors of a line or of the points.
  mnpVectors = new QMenu(QStringLiteral("Vectors"), this);
  mnpVectors->setObjectName(QStringLiteral("mnpVectors"));
  mnpVectorsVisible = mnpVectors->addAction(QStringLiteral("Visible"));
  mnpVectorsVisible->setObjectName(QStringLiteral("mnpVectorsVisible"));
  mnpVectorsVisible->setCheckable(true);
  mnpVectorsColour = mnpVectors->addAction(QStringLiteral("Colour/Style"));
  mnpVectorsColour->setObjectName(QStringLiteral("mnpVectorsColour"));
  wire(mnpVectorsVisible, [this] { mnpVectorsVisibleClick(); });
  wire(mnpVectorsColour, [this] { mnpVectorsColourClick(); });
  pmDataGrid->addMenu(mnpVectors);
  DataGridPopupVectors = [this] { SetVectorPopupItems(); };
  SetVectorPopupItems();
}

bool TFrmVeskTD::GenerateVectorsIfChanged() {
  TModelDataVeskTD* model = ModelTD();
  if (!model) return false;
  if (model->HasVectors() && !model->VectorDataChanged()) return true;
  if (VerifyData(0) == 2) {
    MessageDlg(VectorDataErrorText, mtError, {mbOK}, mbOK);
    return false;
  }
  GenerateDepositionVectors();
  return true;
}

void TFrmVeskTD::actGenerateChangedVectorsExecute() {
  if (GetWorking()) return;
  GenerateVectorsIfChanged();
}

void TFrmVeskTD::actGenerateAllVectorsExecute() {
  if (GetWorking() || !ModelTD()) return;
  ModelTD()->DisposeAllVectors();
  bool generated = false;
  struct TShowAfter {
    TFrmVeskTD* Form;
    bool& Generated;
    // The grid and the view let go of the disposed vectors also when no new
    // ones were made.
    ~TShowAfter() {
      if (Generated) return;
      Form->RefreshDataGrid();
      if (Form->GLView) Form->GLView->Invalidate();
    }
  } showAfter{this, generated};
  generated = GenerateVectorsIfChanged();
}

void TFrmVeskTD::actVectorResetChangedStatusExecute() {
  TModelDataVeskTD* model = ModelTD();
  if (!model || GetWorking()) return;
  if (MessageDlg(ResetVectorStatusText, mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes) return;
  model->SideSlopes->SetDataChanged(false);
  for (int i = 0; i < model->SideSlopes->Count(); ++i)
    if (TVectorSlope* slope = model->SideSlopes->GetDataArray(i)) slope->SetDataChanged(false);
  model->DepositionNodes->SetDataChanged(false);
  model->DepositionPaths->SetDataChanged(false);
  for (int i = 0; i < model->DepositionPaths->Count(); ++i)
    if (TDepositionPath* path = model->DepositionPaths->Path(i)) path->SetDataChanged(false);
  model->DepositionLines->SetDataChanged(false);
  for (int i = 0; i < model->DepositionLines->Count(); ++i)
    if (TDepositionLine* line = model->DepositionLines->Line(i)) line->SetDataChanged(false);
  model->RaiseElevs->SetDataChanged(false);
}

void TFrmVeskTD::VectorSequencePageExecute() {
  SetVectorFormatsGrid(1);
  // The page opens on the old (or empty) sequence when the data have errors;
  // the raise elevations then stay marked changed, so that the next
  // generation still takes them in.
  const bool generated = GenerateVectorsIfChanged();
  actVectorSequenceExecute();
  if (generated) ModelTD()->RaiseElevs->SetDataChanged(false);
}

TListDepositionVector* TFrmVeskTD::GetVectorListVisual() const {
  IListDataEdit* list = DataList();
  if (!list || !ModelTD()) return nullptr;
  if (auto* line = dynamic_cast<TDepositionLine*>(list)) return line->DepositionVectors;
  if (list == ModelTD()->DepositionNodes.get()) return ModelTD()->DepositionNodes->Vectors;
  return nullptr;
}

void TFrmVeskTD::mnpVectorsVisibleClick() {
  TListDepositionVector* vectors = GetVectorListVisual();
  if (!vectors) return;
  vectors->SetVisible(!vectors->Visible());
  mnpVectorsVisible->setChecked(vectors->Visible());
  if (GLView) GLView->Invalidate();
}

void TFrmVeskTD::mnpVectorsColourClick() {
  TListDepositionVector* vectors = GetVectorListVisual();
  if (!vectors || !vectors->PaintOptions()) return;
  EditLine(vectors->PaintOptions()->Pen);
  if (GLView) GLView->Invalidate();
}

void TFrmVeskTD::SetVectorPopupItems() {
  if (!mnpVectors) return;
  TListDepositionVector* vectors = GetVectorListVisual();
  mnpVectors->menuAction()->setVisible(vectors != nullptr);
  mnpVectorsVisible->setChecked(vectors && vectors->Visible());
}
