/*
 * Edits a shading in place while the dialog is open, so the views can follow each step. The
 * constructor copies the shading into the controls and then connects them. Typing only raises a
 * changed flag; the event filter turns Tab and Enter into CommitEdit and Escape into a restore.
 * Colour choices and the range button write to the shading at once, and OK checks both boxes and
 * stores them a last time. The shading is held by pointer and must outlive the dialog.
 */
#include "core/ui/DlgIntervalEdit.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/ui/ColourBox.h"
#include "core/ui/NumberBox.h"

namespace DlgIntervalEdit {

// Both elevation boxes are made here so that they share one number format and width.
TNumberBox* NewElevationBox(QWidget* Parent) {
  auto* box = new TNumberBox(Parent);
  box->SetDisplayFormat(QStringLiteral(",0.000;-,0.000"));
  box->setMinimumWidth(140);
  return box;
}

}  // namespace DlgIntervalEdit

TDlgIntervalEdit::TDlgIntervalEdit(QWidget* AOwner, int AValueIndex, const QString& Descriptor, TZRange AZRange,
                                   TIntervalShading* AIntervalData, std::function<void()> AInvalidateView)
    : QDialog(AOwner),
      OnInvalidateView(std::move(AInvalidateView)),
      IntervalData(AIntervalData),
      ValueIndex(AValueIndex),
      ZRange(std::move(AZRange)) {
  setWindowTitle(QStringLiteral("Shading"));
  const QString min = QStringLiteral("Min");
  const QString max = QStringLiteral("Max");
  const QString colour = QStringLiteral("Colour");
  lblValueMin = new QLabel(min + QLatin1Char(' ') + Descriptor, this);
  lblColourMin = new QLabel(min + QLatin1Char(' ') + Descriptor + QLatin1Char(' ') + colour, this);
  lblValueMax = new QLabel(max + QLatin1Char(' ') + Descriptor, this);
  lblColourMax = new QLabel(max + QLatin1Char(' ') + Descriptor + QLatin1Char(' ') + colour, this);
  edtStartElev = DlgIntervalEdit::NewElevationBox(this);
  edtEndElev = DlgIntervalEdit::NewElevationBox(this);
  colbxStartCol = new TColourBox(this);
  colbxEndCol = new TColourBox(this);
  btnElev = new QPushButton(Descriptor + QStringLiteral("..."), this);
  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnHelp = new QPushButton(QStringLiteral("&Help"), this);
  // OK is the only default button; the other two give up auto-default so that Enter does not press
  // them when they have the focus.
  btnOk->setDefault(true);
  btnElev->setAutoDefault(false);
  btnHelp->setAutoDefault(false);

  auto* grid = new QGridLayout;
  grid->addWidget(lblValueMin, 0, 0);
  grid->addWidget(edtStartElev, 0, 1);
  grid->addWidget(lblColourMin, 1, 0);
  grid->addWidget(colbxStartCol, 1, 1);
  grid->addWidget(lblValueMax, 2, 0);
  grid->addWidget(edtEndElev, 2, 1);
  grid->addWidget(lblColourMax, 3, 0);
  grid->addWidget(colbxEndCol, 3, 1);
  grid->addWidget(btnElev, 4, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnHelp);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addSpacing(8);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // An empty range function leaves the button visible but disabled.
  btnElev->setEnabled(static_cast<bool>(ZRange));
  // The controls are loaded before any signal is connected, so filling them neither writes to the
  // shading nor redraws the views.
  edtStartElev->SetValue(IntervalData->StartElevation());
  edtEndElev->SetValue(IntervalData->EndElevation());
  colbxStartCol->SetSelected(IntervalData->StartColour());
  colbxEndCol->SetSelected(IntervalData->EndColour());

  // The filter sees a key before the box does, which lets it keep Enter and Escape from reaching
  // the dialog.
  for (TNumberBox* edit : {edtStartElev, edtEndElev}) edit->installEventFilter(this);
  // QLineEdit sends textEdited for the user's edits but not for setText, so the flag stands for
  // typing that is not yet committed.
  connect(edtStartElev, &QLineEdit::textEdited, this, [this] { StartElevationChanged = true; });
  connect(edtEndElev, &QLineEdit::textEdited, this, [this] { EndElevationChanged = true; });
  // A second custom colour keeps the box on its custom entry: the choice is
  // seen through the activation, after the box took the colour.
  for (auto signal : {&QComboBox::currentIndexChanged, &QComboBox::activated}) {
    // One choice can send both signals; the handler compares colours first, so the second call
    // changes nothing.
    connect(colbxStartCol, signal, this, [this] { colbxStartColChange(); });
    connect(colbxEndCol, signal, this, [this] { colbxEndColChange(); });
  }
  connect(btnElev, &QPushButton::clicked, this, [this] { btnElevClick(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnHelp, &QPushButton::clicked, this, [this] { done(HelpResult); });
}

void TDlgIntervalEdit::InvalidateView() {
  if (OnInvalidateView) OnInvalidateView();
}

// Without typed changes it does nothing and answers False, which lets Enter go on to OK. Otherwise
// it answers True even when the text held no number, because the edit was still dealt with.
bool TDlgIntervalEdit::CommitEdit(TNumberBox* Edit) {
  bool& changed = Edit == edtStartElev ? StartElevationChanged : EndElevationChanged;
  if (!changed) return false;
  const double value = Edit->Value();
  // A box that holds no number keeps the shading's value.
  if (!std::isnan(value)) {
    if (Edit == edtStartElev)
      IntervalData->SetStartElevation(static_cast<float>(value));
    else
      IntervalData->SetEndElevation(static_cast<float>(value));
  }
  // Shows what the shading now holds: the value narrowed to float, or the old value when the text
  // was no number.
  Edit->SetValue(Edit == edtStartElev ? IntervalData->StartElevation() : IntervalData->EndElevation());
  InvalidateView();
  changed = false;
  return true;
}

// True swallows the key, False lets the box and then the dialog handle it. Keys of other objects
// go to the base class.
bool TDlgIntervalEdit::eventFilter(QObject* Object, QEvent* Event) {
  TNumberBox* edit = Object == edtStartElev ? edtStartElev : (Object == edtEndElev ? edtEndElev : nullptr);
  if (!edit || Event->type() != QEvent::KeyPress) return QDialog::eventFilter(Object, Event);
  const auto* key = static_cast<QKeyEvent*>(Event);
  bool& changed = edit == edtStartElev ? StartElevationChanged : EndElevationChanged;
  switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      // The result is ignored and the key passed on, so Tab still moves the focus after the
      // commit.
      CommitEdit(edit);
      return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A committed value keeps the dialog open; otherwise OK closes it.
      return CommitEdit(edit);
    case Qt::Key_Escape:
      // With nothing typed, Escape passes on and QDialog closes. Elevations and colours already
      // stored stay in the shading.
      if (!changed) return false;
      edit->SetValue(edit == edtStartElev ? IntervalData->StartElevation() : IntervalData->EndElevation());
      changed = false;
      return true;
    default:
      return false;
  }
}

void TDlgIntervalEdit::colbxStartColChange() {
  // Stops the repeated signal, and choosing the same colour again, from causing a needless redraw.
  if (colbxStartCol->Selected() == IntervalData->StartColour()) return;
  IntervalData->SetStartColour(colbxStartCol->Selected());
  InvalidateView();
}

void TDlgIntervalEdit::colbxEndColChange() {
  if (colbxEndCol->Selected() == IntervalData->EndColour()) return;
  IntervalData->SetEndColour(colbxEndCol->Selected());
  InvalidateView();
}

// Widens the data range outwards to whole tens: 123.4 to 187.2 becomes 120 to 190, and a minimum
// of -3 becomes -10. Bounds already on a ten stay as they are. With fewer than two values the
// elevations are left alone.
void TDlgIntervalEdit::btnElevClick() {
  if (ZRange) {
    const std::vector<float> range = ZRange(ValueIndex);
    if (range.size() >= 2) {
      IntervalData->SetStartElevation(static_cast<float>(std::floor(range[0] / 10.0) * 10));
      IntervalData->SetEndElevation(static_cast<float>(std::ceil(range[1] / 10.0) * 10));
      edtStartElev->SetValue(IntervalData->StartElevation());
      edtEndElev->SetValue(IntervalData->EndElevation());
      // The boxes now show the stored values, so typing that was pending is dropped and must not
      // be committed later.
      StartElevationChanged = EndElevationChanged = false;
    }
  }
  InvalidateView();
}

// The second box is checked only when the first passes, so at most one box is reported at a time.
bool TDlgIntervalEdit::VerifyData() { return VerifyNumberBox(*edtStartElev) && VerifyNumberBox(*edtEndElev); }

void TDlgIntervalEdit::btnOkClick() {
  if (!VerifyData()) return;
  // Stores both boxes whatever the changed flags say, so text typed without Tab or Enter is taken
  // too.
  IntervalData->SetStartElevation(static_cast<float>(edtStartElev->Value()));
  IntervalData->SetEndElevation(static_cast<float>(edtEndElev->Value()));
  accept();
}

void InstallIntervalShadingEditor() {
  SetIntervalShadingEditor([](TIntervalShading& Shading, int ValueIndex, const QString& Descriptor,
                              const TZRange& ZRange, const std::function<void()>& Update) {
    // The dialog works on the caller's shading by address. The result of exec is not needed, since
    // the edits are already in the shading.
    TDlgIntervalEdit dialog(QApplication::activeWindow(), ValueIndex, Descriptor, ZRange, &Shading, Update);
    dialog.exec();
  });
}
