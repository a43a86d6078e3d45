// The deposition model wizard's command of the main window.
#include <QAction>
#include <algorithm>
#include <QMenu>
#include <QScreen>
#include <QToolBar>

#include "app/FrmVeskTD.h"
#include "app/ui/FrmWizardTD.h"
#include "app/ui/PagesPond.h"

namespace {

// Frees the open wizard when the window's own parts go, before the base
// window frees its children: the wizard's end must not reach a window half
// gone.
class TWizardLink : public QObject {
 public:
  explicit TWizardLink(QPointer<TFrmWizardTD>& AWizard) : FWizard(AWizard) {}
  ~TWizardLink() override {
    if (FWizard) {
      QObject::disconnect(FWizard, nullptr, this, nullptr);
      delete FWizard.data();
    }
  }

 private:
  QPointer<TFrmWizardTD>& FWizard;
};

}  // namespace

void TFrmVeskTD::CreateWizardCommands() {
  FWizardLink = std::make_unique<TWizardLink>(FWizard);
  actDepositionWizard = new QAction(QStringLiteral("Deposition Wizard"), this);
  actDepositionWizard->setObjectName(QStringLiteral("actDepositionWizard"));
  actDepositionWizard->setStatusTip(QStringLiteral("Deposition Model Wizard"));
  actDepositionWizard->setProperty("category", QStringLiteral("Wizards"));
  connect(actDepositionWizard, &QAction::triggered, this,
          [this] { RunCommand([this] { actDepositionWizardExecute(); }); });
  mnuWizards->addAction(actDepositionWizard);
  if (WizardToolBar) WizardToolBar->addAction(actDepositionWizard);
  actDepositionWizard->setVisible(ActiveModule() == ModuleDeposition);

  // The wizard switches the add tool off when it leaves a page: the view's
  // add command shows whether the tool is on.
  actViewDTMAdd->setCheckable(true);
  // Action to action: the add tool also goes off while the base window is
  // taken down, when this window's own parts are gone.
  connect(actGraphAdd, &QAction::toggled, actViewDTMAdd, &QAction::setChecked);
}

void TFrmVeskTD::actDepositionWizardExecute() {
  SetStatusMessage(QStringLiteral("Deposition Model Wizard"));
  struct TClearStatus {
    TFrmVeskTD* Form;
    ~TClearStatus() { Form->SetStatusMessage(QString()); }
  } clear{this};
  if (!pnlData->isVisible()) mniViewDataGrid->trigger();
  mniViewDataGrid->setEnabled(false);
  if (FWizard) return;
  auto* wizard = new TFrmWizardTD(CreateWizardActions(), this);
  FWizard = wizard;
  connect(wizard, &QObject::destroyed, FWizardLink.get(), [this] { WizardClosed(); });
  PlaceWizard(*wizard);
  wizard->show();
}

void TFrmVeskTD::PlaceWizard(QWidget& Wizard) {
  // The wizard's steps edit the grid and pages of the data panel: it stands
  // beside them, at the top right of the view, and on the screen.
  constexpr int Margin = 8;
  Wizard.adjustSize();
  const QSize size = Wizard.size();
  const QRect data(pnlData->mapToGlobal(QPoint(0, 0)), pnlData->size());
  const QRect view(pnlView->mapToGlobal(QPoint(0, 0)), pnlView->size());
  QPoint at(std::max(view.right() - size.width() - Margin, data.right() + Margin), view.top() + Margin);
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width() - Margin)));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - size.height() - Margin)));
  }
  Wizard.move(at);
}

TFrmWizardTD* TFrmVeskTD::DepositionWizard() const { return FWizard; }

void TFrmVeskTD::PassPondDataToWizard() {
  if (FWizard) FWizard->RefreshPondPage();
}

void TFrmVeskTD::PassBeachProfileDataToWizard() {
  if (FWizard) FWizard->SetBeachProfileActions();
}
