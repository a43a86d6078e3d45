/*
 * Edits the grid lines of one axis, chosen by a grid and a direction: visibility, pen, and an
 * automatic or manual interval. The frame starts unbound with its controls disabled, and SetData
 * binds it, fills it and stores two callbacks, one for redrawing and one for telling the owner
 * that the visible box changed. Visibility is written on each toggle, whereas a typed interval
 * waits in the box until a key or, if ApplyOnExit is set, a loss of focus applies it. Interval
 * changes rebuild the grid and the axis before the redraw.
 */
#include "render/ui/FmeGridViewSettings.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "core/AxisData.h"
#include "core/HelperVCL.h"
#include "core/ui/NumberBox.h"
#include "render/GLGrid.h"
#include "render/ui/DlgEditPen.h"

TFmeGridViewSettings::TFmeGridViewSettings(QWidget* Parent) : QWidget(Parent) {
  chkVisible = new QCheckBox(QStringLiteral("Grid"), this);
  chkAutoInterval = new QCheckBox(QStringLiteral("Auto Interval"), this);
  lblInterval = new QLabel(QStringLiteral("Interval"), this);
  edtInterval = new TNumberBox(this);
  edtInterval->SetDecimals(1);
  edtInterval->setAlignment(Qt::AlignRight);
  btnPen = new QPushButton(QStringLiteral("Pen..."), this);
  btnPen->setAutoDefault(false);
  lblInterval->setBuddy(edtInterval);

  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(chkVisible, 0, 0);
  layout->addWidget(btnPen, 0, 1);
  layout->addWidget(chkAutoInterval, 1, 0, 1, 2);
  layout->addWidget(lblInterval, 2, 0);
  layout->addWidget(edtInterval, 2, 1);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

  edtInterval->installEventFilter(this);
  // toggled also reports changes made by SetGridVisible, which is how the owner's group box
  // reaches the axis.
  connect(chkVisible, &QCheckBox::toggled, this, [this] { chkVisibleClick(); });
  // clicked reports the user only, so filling the controls cannot change the grid option or
  // rebuild the grid.
  connect(chkAutoInterval, &QCheckBox::clicked, this, [this] { chkAutoIntervalClick(); });
  // textEdited is emitted for typing and not for text set by the program, so a filled box does not
  // count as an edit.
  connect(edtInterval, &QLineEdit::textEdited, this, [this] { DataChanged = true; });
  connect(btnPen, &QPushButton::clicked, this, [this] { btnPenClick(); });
  AxisToControls();
}

// Directions other than gdX and gdY have no axis here, and the frame is then disabled as it is
// without a grid.
IAxis* TFmeGridViewSettings::GetAxis() const {
  if (!FGrid) return nullptr;
  switch (FDirection) {
    case gdX:
      return FGrid->XAxis();
    case gdY:
      return FGrid->YAxis();
    default:
      return nullptr;
  }
}

// The other axis of the pair, which RefreshGrid passes to the axis being rebuilt.
IAxis* TFmeGridViewSettings::GetNormalAxis() const {
  if (!FGrid) return nullptr;
  switch (FDirection) {
    case gdX:
      return FGrid->YAxis();
    case gdY:
      return FGrid->XAxis();
    default:
      return nullptr;
  }
}

void TFmeGridViewSettings::SetData(TGridDirection ADirection, TGLGrid* AGrid, std::function<void()> AInvalidateView,
                                   std::function<void()> AUpdateState) {
  FDirection = ADirection;
  FGrid = AGrid;
  // Before the callbacks are stored: filling can toggle chkVisible, and on a first binding its
  // handler then finds no callback to run.
  AxisToControls();
  InvalidateView = std::move(AInvalidateView);
  UpdateState = std::move(AUpdateState);
}

void TFmeGridViewSettings::AxisToControls() {
  IAxis* axis = GetAxis();
  chkVisible->setEnabled(axis != nullptr);
  btnPen->setEnabled(axis != nullptr);
  lblInterval->setEnabled(axis != nullptr);
  if (!axis) {
    chkVisible->setChecked(false);
    chkAutoInterval->setEnabled(false);
    chkAutoInterval->setChecked(false);
    edtInterval->setEnabled(false);
    // NaN stands for no interval, and ApplyInterval refuses it as well.
    edtInterval->SetValue(std::nan(""));
    return;
  }
  chkVisible->setChecked(axis->GetGridVisible());
  const TAxisData* data = axis->GetAxisData();
  // An axis without data counts as automatic, which keeps the interval box disabled, as there is
  // nowhere to store a value.
  const bool automatic = !data || data->GridOption() == goAuto;
  chkAutoInterval->setEnabled(true);
  chkAutoInterval->setChecked(automatic);
  edtInterval->setEnabled(!automatic);
  edtInterval->SetValue(data ? data->GridInterval() : std::nan(""));
  DataChanged = false;
}

int TFmeGridViewSettings::GetCheckedCount() const {
  return chkVisible->isEnabled() && chkVisible->isChecked() ? 1 : 0;
}

int TFmeGridViewSettings::GetEnabledCount() const { return chkVisible->isEnabled() ? 1 : 0; }

void TFmeGridViewSettings::SetGridVisible(bool Value) {
  // A disabled box stays as it is, matching the counts, which leave it out too.
  if (chkVisible->isEnabled()) chkVisible->setChecked(Value);
}

bool TFmeGridViewSettings::GridVisible() const {
  IAxis* axis = GetAxis();
  return axis && axis->GetGridVisible();
}

void TFmeGridViewSettings::DoInvalidateView() {
  if (InvalidateView) InvalidateView();
}

void TFmeGridViewSettings::chkVisibleClick() {
  if (IAxis* axis = GetAxis()) axis->SetGridVisible(chkVisible->isChecked());
  DoInvalidateView();
  // After the axis has its new value, so that the owner computes its group states from a finished
  // change.
  if (UpdateState) UpdateState();
}

void TFmeGridViewSettings::chkAutoIntervalClick() {
  IAxis* axis = GetAxis();
  TAxisData* data = axis ? axis->GetAxisData() : nullptr;
  if (data) data->SetGridOption(chkAutoInterval->isChecked() ? goAuto : goManual);
  // Read back from the data and not from the box, so without data the interval stays disabled
  // whatever was clicked.
  edtInterval->setEnabled(data && data->GridOption() == goManual);
  RefreshGrid();
}

// Returns true only when an interval was stored. Typing 2.5 and pressing Enter stores 2.5 and
// clears DataChanged, so leaving the box afterwards finds nothing pending and does not rebuild
// again. Text that is no number keeps DataChanged set, so a later attempt is still considered.
bool TFmeGridViewSettings::ApplyInterval() {
  IAxis* axis = GetAxis();
  TAxisData* data = axis ? axis->GetAxisData() : nullptr;
  if (!DataChanged || chkAutoInterval->isChecked() || !data) return false;
  const double value = edtInterval->Value();
  // Text that is no number leaves the interval as it was.
  if (std::isnan(value)) return false;
  data->SetGridInterval(static_cast<float>(value));
  RefreshGrid();
  DataChanged = false;
  return true;
}

// Grid first, then the axis against its normal axis, then the redraw, so that the view draws the
// rebuilt data.
void TFmeGridViewSettings::RefreshGrid() {
  if (FGrid) {
    FGrid->GLSetData();
    if (IAxis* axis = GetAxis()) axis->GLSetData(GetNormalAxis());
  }
  DoInvalidateView();
}

void TFmeGridViewSettings::btnPenClick() {
  IAxis* axis = GetAxis();
  if (!axis) return;
  // The grid pen is the axis's own; the dialog edits it in place.
  TDlgEditPen dialog(window(), const_cast<TPen*>(&axis->GetGridPen()), [this] { DoInvalidateView(); });
  dialog.exec();
}

bool TFmeGridViewSettings::eventFilter(QObject* Object, QEvent* Event) {
  if (Object == edtInterval) {
    // The event is not consumed: the box still gets its own focus handling below.
    if (Event->type() == QEvent::FocusOut && ApplyOnExit) ApplyInterval();
    if (Event->type() == QEvent::KeyPress) {
      switch (static_cast<QKeyEvent*>(Event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Equal:
        case Qt::Key_Plus:
          // The key applies the interval and goes no further: neither into
          // the box nor to the dialog's default button.
          ApplyInterval();
          // Consumed even when ApplyInterval had nothing to apply, so these keys never reach the
          // box and a plus sign cannot be typed into it.
          return true;
        default:
          break;
      }
    }
  }
  return QWidget::eventFilter(Object, Event);
}
