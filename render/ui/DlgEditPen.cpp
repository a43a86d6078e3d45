/*
 * Shows a pen's colour, style and width in controls and writes each user change straight back to
 * the pen, then calls the change callback. SetPen carries values from pen to controls, and the
 * change handlers carry them back. FFilling separates the two directions: while it is set, the
 * handlers ignore the signals that filling causes.
 */
#include "render/ui/DlgEditPen.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "core/HelperVCL.h"
#include "core/SysUtils.h"
#include "core/ui/ColourBox.h"

TDlgEditPen::TDlgEditPen(QWidget* AOwner, TPen* APen, std::function<void()> AOnChange) : QDialog(AOwner) {
  setWindowTitle(QStringLiteral("Line Colour/Style"));
  lblColour = new QLabel(QStringLiteral("Colour"), this);
  colbxPen = new TColourBox(this);
  lblStyle = new QLabel(QStringLiteral("Style"), this);
  cbxStyle = new QComboBox(this);
  cbxStyle->setToolTip(QStringLiteral("Pen Style"));
  // One entry per style up to psClear, in the order of the styles.
  cbxStyle->addItems({QStringLiteral("Solid"), QStringLiteral("Dash"), QStringLiteral("Dot"),
                      QStringLiteral("Dash Dot"), QStringLiteral("Dash Dot Dot"), QStringLiteral("Clear")});
  lblWidth = new QLabel(QStringLiteral("Width"), this);
  edtWidth = new QSpinBox(this);
  edtWidth->setToolTip(QStringLiteral("Set the pen width"));
  edtWidth->setRange(MinWidth, MaxWidth);
  edtWidth->setValue(1);
  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setDefault(true);
  lblColour->setBuddy(colbxPen);
  lblStyle->setBuddy(cbxStyle);
  lblWidth->setBuddy(edtWidth);

  auto* grid = new QGridLayout;
  grid->addWidget(lblColour, 0, 0);
  grid->addWidget(colbxPen, 0, 1);
  grid->addWidget(lblStyle, 1, 0);
  grid->addWidget(cbxStyle, 1, 1);
  grid->addWidget(lblWidth, 2, 0);
  grid->addWidget(edtWidth, 2, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(btnOk, 0, Qt::AlignRight);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  cbxStyle->installEventFilter(this);
  // The colour box reports through both signals, so one choice can arrive twice; colbxPenChange
  // drops the second because the pen already has that colour.
  for (auto signal : {&QComboBox::currentIndexChanged, &QComboBox::activated})
    connect(colbxPen, signal, this, [this] { colbxPenChange(); });
  // Unlike currentIndexChanged, activated comes only from the user, not from setCurrentIndex.
  connect(cbxStyle, &QComboBox::activated, this, [this](int Index) { cbxStyleChange(Index); });
  connect(edtWidth, &QSpinBox::valueChanged, this, [this] { edtWidthChange(); });
  connect(edtWidth, &QSpinBox::editingFinished, this, [this] { edtWidthExit(); });
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

  SetPen(APen);
  // Stored after SetPen, so filling the controls cannot call it.
  FOnChange = std::move(AOnChange);
  colbxPen->setFocus();
}

int TDlgEditPen::ClampedWidth(double Value) {
  // Clamping before the conversion keeps the number within int range: 0.4 gives 1, 2.5 gives 2 and
  // 40 gives 15.
  return static_cast<int>(Round(std::clamp(Value, static_cast<double>(MinWidth), static_cast<double>(MaxWidth))));
}

void TDlgEditPen::SetPen(TPen* Value) {
  FPen = Value;
  if (!FPen) return;
  FFilling = true;
  // The list index and the TPenStyle value are the same number, here and in cbxStyleChange, so the
  // entries must stay in the order of the styles.
  cbxStyle->setCurrentIndex(FPen->Style <= psClear ? static_cast<int>(FPen->Style) : -1);
  // A pen of width 20 shows as 15 here but keeps its 20, because FFilling holds back
  // edtWidthChange.
  edtWidth->setValue(ClampedWidth(FPen->Width));
  colbxPen->SetSelected(FPen->Color);
  FFilling = false;
}

void TDlgEditPen::showEvent(QShowEvent* Event) {
  // The pen may have changed since SetPen, so its width is read again on each showing.
  if (FPen) {
    FFilling = true;
    edtWidth->setValue(ClampedWidth(FPen->Width));
    FFilling = false;
  }
  QDialog::showEvent(Event);
}

bool TDlgEditPen::eventFilter(QObject* Object, QEvent* Event) {
  // Typing into the style list chooses nothing.
  if (Object == cbxStyle && Event->type() == QEvent::KeyPress &&
      !static_cast<QKeyEvent*>(Event)->text().isEmpty())
    return true;
  return QDialog::eventFilter(Object, Event);
}

void TDlgEditPen::DoChange() {
  if (FOnChange) FOnChange();
}

void TDlgEditPen::colbxPenChange() {
  if (FFilling || !FPen || colbxPen->Selected() == FPen->Color) return;
  FPen->Color = colbxPen->Selected();
  DoChange();
}

void TDlgEditPen::cbxStyleChange(int Index) {
  if (FFilling || !FPen || Index < 0 || Index > psClear) return;
  FPen->Style = static_cast<TPenStyle>(Index);
  DoChange();
}

void TDlgEditPen::edtWidthChange() {
  if (FFilling || !FPen) return;
  FPen->Width = ClampedWidth(edtWidth->value());
  DoChange();
}

void TDlgEditPen::edtWidthExit() {
  // Takes over the shown width when editing ends even if the number was not changed, so a pen of
  // width 20 shown as 15 becomes 15.
  if (FPen && edtWidth->value() != FPen->Width) FPen->Width = ClampedWidth(edtWidth->value());
}
