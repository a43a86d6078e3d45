/*
 * Asks whether a model run is to be finalised or resumed, and answers with a pointer: null to
 * finalise, else the run control to resume with. The radio buttons trigger two actions that set
 * the caption of the single push button, and entering or changing the run control's fields chooses
 * Resume. The button ends the dialog with mrYes or mrNo, and after mrNo RunComplete writes the
 * entries to the control and returns it.
 */
#include "flow/ui/DlgNMDRunComplete.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/Platform.h"
#include "core/ui/NumberBox.h"
#include "flow/NumericalMethod.h"
#include "flow/ui/FmeRunControl.h"

TDlgNMDRunComplete::TDlgNMDRunComplete(QWidget* AOwner, const INMRunControlPtr& RC, INumericalMethodDynamic* NM)
    : QDialog(AOwner), NumericalMethod(NM) {
  setWindowTitle(QStringLiteral("Model Run"));
  actFinalise = new QAction(QStringLiteral("Finalise Model Run"), this);
  actResume = new QAction(QStringLiteral("Resume Model Run"), this);
  rbComplete = new QRadioButton(actFinalise->text(), this);
  rbResume = new QRadioButton(actResume->text(), this);
  // No signal is connected yet, so this triggers no action; the button's first caption is set by
  // hand below to match.
  rbComplete->setChecked(true);
  FmeRunControl = new TFmeRunControl(this);
  btnRunResume = new QPushButton(QStringLiteral("Finalise Model Run"), this);
  btnRunResume->setDefault(true);
  btnRunResume->setAutoDefault(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(rbComplete);
  layout->addWidget(rbResume);
  auto* frame = new QHBoxLayout;
  frame->addSpacing(20);
  frame->addWidget(FmeRunControl, 1);
  layout->addLayout(frame);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnRunResume);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // A change of choice toggles both radio buttons, so the handlers act just on the one that was
  // switched on.
  connect(rbComplete, &QRadioButton::toggled, this, [this](bool Checked) {
    if (Checked) actFinalise->trigger();
  });
  connect(rbResume, &QRadioButton::toggled, this, [this](bool Checked) {
    if (Checked) actResume->trigger();
  });
  connect(actFinalise, &QAction::triggered, this, [this] { actFinaliseExecute(); });
  connect(actResume, &QAction::triggered, this, [this] { actResumeExecute(); });
  connect(btnRunResume, &QPushButton::clicked, this, [this] { btnRunResumeClick(); });
  // The frame makes the control of the new type first (its own connection
  // comes first), then the dialog chooses Resume.
  connect(FmeRunControl->cbxControlType, &QComboBox::currentIndexChanged, this, [this] { SelectResume(); });
  FmeRunControl->cbxControlType->installEventFilter(this);
  FmeRunControl->edtValue->installEventFilter(this);

  FmeRunControl->Initialise(RC, NM);
  // Focus starts on the button and not on a watched field, whose FocusIn would choose Resume.
  btnRunResume->setFocus();
}

const INMRunControlPtr& TDlgNMDRunComplete::RunControl() const { return FmeRunControl->RunControl(); }

void TDlgNMDRunComplete::SetData() { FmeRunControl->SetDataValues(); }

bool TDlgNMDRunComplete::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::FocusIn &&
      (Watched == FmeRunControl->cbxControlType || Watched == FmeRunControl->edtValue))
    SelectResume();
  // The event is passed on, so the field still receives its focus.
  return QDialog::eventFilter(Watched, Event);
}

void TDlgNMDRunComplete::actFinaliseExecute() { btnRunResume->setText(QStringLiteral("Finalise Model Run")); }

void TDlgNMDRunComplete::actResumeExecute() {
  btnRunResume->setText(QStringLiteral("Resume Model Run"));
  // isVisibleTo asks whether the field itself is hidden, and works even before the dialog is on
  // screen. The new focus comes back through eventFilter to SelectResume, which finds Resume
  // already checked and stops there.
  if (FmeRunControl->edtValue->isVisibleTo(this)) FmeRunControl->edtValue->setFocus();
}

void TDlgNMDRunComplete::btnRunResumeClick() {
  if (rbComplete->isChecked()) {
    done(mrYes);
    return;
  }
  // An entry the control cannot take keeps the dialog open.
  if (FmeRunControl->VerifyData()) done(mrNo);
}

void TDlgNMDRunComplete::SelectResume() {
  if (!rbResume->isChecked()) rbResume->setChecked(true);
}

INMRunControlPtr TDlgNMDRunComplete::RunComplete(QWidget* AOwner, const INMRunControlPtr& RunControl,
                                                 INumericalMethodDynamic* NumericalMethod) {
  TDlgNMDRunComplete dialog(AOwner, RunControl, NumericalMethod);
  // Any result but mrNo counts as finalising, and the entries are then dropped without reaching
  // the run control.
  if (dialog.exec() != mrNo) return nullptr;
  // Must come after the test: on this path VerifyData has accepted the entries.
  dialog.SetData();
  // Returning by value copies the pointer out of the frame before the dialog is destroyed.
  return dialog.RunControl();
}

void InstallRunCompleteDialog() {
  // The active window is looked up when the callback runs, not at installation, so the parent is
  // the window in use at the end of the run.
  SetRunCompleteDialog([](const INMRunControlPtr& RunControl, INumericalMethodDynamic* NumericalMethod) {
    return TDlgNMDRunComplete::RunComplete(QApplication::activeWindow(), RunControl, NumericalMethod);
  });
}
