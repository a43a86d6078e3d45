/*
 * Asks for a boundary type with six radio buttons and turns the answer into a type code. Buttons
 * and choice table are tied together by position alone: the constructor captions them in table
 * order, and Answer passes the checked position to SWBoundaryTypeOfChoice. Both push buttons and a
 * double click go through the two actions, so the dialog closes by one path whichever is used.
 */
#include "flow/ui/DlgSWBoundaryType.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "flow/FDBoundary.h"

TDlgSWBoundaryType::TDlgSWBoundaryType(QWidget* AOwner) : QDialog(AOwner) {
  setWindowTitle(QStringLiteral("Boundary Type"));
  const auto& choices = SWBoundaryTypeChoices();
  auto* layout = new QVBoxLayout(this);
  // Must keep the same order as Choice and hold one slot for each entry of the table. A seventh
  // entry would run past the array, and a shorter table would leave buttons unset that Answer
  // reads.
  QRadioButton** buttons[] = {&rbFlux, &rbHead, &rbVelocity, &rbSuperCritical, &rbNoFlow, &rbOutfall};
  for (size_t i = 0; i < choices.size(); ++i) {
    *buttons[i] = new QRadioButton(choices[i].Caption, this);
    (*buttons[i])->installEventFilter(this);
    layout->addWidget(*buttons[i]);
  }
  rbFlux->setChecked(true);
  actOk = new QAction(QStringLiteral("Ok"), this);
  actCancel = new QAction(QStringLiteral("Cancel"), this);
  btnOk = new QPushButton(actOk->text(), this);
  btnCancel = new QPushButton(actCancel->text(), this);
  btnOk->setDefault(true);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(btnOk);
  row->addWidget(btnCancel);
  layout->addLayout(row);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(actOk, &QAction::triggered, this, [this] { accept(); });
  connect(actCancel, &QAction::triggered, this, [this] { reject(); });
  connect(btnOk, &QPushButton::clicked, actOk, &QAction::trigger);
  connect(btnCancel, &QPushButton::clicked, actCancel, &QAction::trigger);
  rbFlux->setFocus();
}

QRadioButton* TDlgSWBoundaryType::Choice(int Index) const {
  QRadioButton* const buttons[] = {rbFlux, rbHead, rbVelocity, rbSuperCritical, rbNoFlow, rbOutfall};
  return Index >= 0 && Index < 6 ? buttons[Index] : nullptr;
}

// The position stays -1 when no button is checked. With Velocity checked and the dialog accepted,
// position 2 is looked up.
int TDlgSWBoundaryType::Answer(int Result) const {
  int chosen = -1;
  for (int i = 0; i < 6; ++i)
    if (Choice(i)->isChecked()) chosen = i;
  return SWBoundaryTypeOfChoice(Result == QDialog::Accepted, chosen);
}

bool TDlgSWBoundaryType::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::MouseButtonDblClick)
    if (auto* button = qobject_cast<QRadioButton*>(Watched)) {
      button->setChecked(true);
      actOk->trigger();
      // The event is consumed here, since the dialog is already closing.
      return true;
    }
  return QDialog::eventFilter(Watched, Event);
}

int TDlgSWBoundaryType::BoundaryType() {
  QWidget* owner = QApplication::activeWindow();
  TDlgSWBoundaryType dialog(owner);
  // Centred on the main window (Qt centres a dialog on its parent).
  const int result = dialog.exec();
  // Read while the dialog still exists, as the answer comes from its radio buttons.
  return dialog.Answer(result);
}

void InstallBoundaryTypeDialog() { SetBoundaryTypeDialog([] { return TDlgSWBoundaryType::BoundaryType(); }); }
