/*
 * Builds the axes page and keeps three layers in step: item boxes that write to the axis objects,
 * a tri-state box for each axis group, and one tri-state box over both groups. A change to an item
 * box goes through its handler to the axis, then UpdateAxisState recomputes the boxes above it and
 * redraws. A click on a tri-state box goes the other way, setting the item boxes and letting their
 * handlers do the writing. Both axes share the same code, with a bool X choosing the side.
 * InvalidateView is the common end of these paths and sets DataChanged.
 */
#include "render/ui/DlgViewSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/HelperVCL.h"
#include "core/ui/ColourBox.h"
#include "render/GLGrid.h"
#include "render/IAxis.h"
#include "render/IView.h"
#include "render/ui/DlgEditPen.h"
#include "render/ui/DlgFont.h"
#include "render/ui/FmeGridViewSettings.h"

TDlgViewSettings::TDlgViewSettings(QWidget* AOwner, IView* AView, const std::vector<TGLGrid*>& AGrid)
    : QDialog(AOwner), FGrid(AGrid), View(AView) {
  setWindowTitle(QStringLiteral("View Settings"));
  // Other methods call FGrid.front() without testing for an empty vector, so there must be one
  // entry, even if it is nullptr.
  if (FGrid.empty()) FGrid.push_back(nullptr);

  // Navigation strip: pages are chosen here, the page control shows no tabs.
  NavigationStrip = new QWidget(this);
  auto* navigation = new QVBoxLayout(NavigationStrip);
  navigation->setContentsMargins(0, 0, 0, 0);
  actAxes = new QAction(QStringLiteral("Axes"), this);
  actAxes->setCheckable(true);
  actAxes->setChecked(true);
  actAxes->setProperty("category", QStringLiteral("Navigation"));
  btnAxes = new QToolButton(NavigationStrip);
  btnAxes->setDefaultAction(actAxes);
  btnAxes->setToolButtonStyle(Qt::ToolButtonTextOnly);
  btnAxes->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  navigation->addWidget(btnAxes);
  navigation->addStretch(1);

  pcOptions = new QStackedWidget(this);
  tsAxes = new QWidget(pcOptions);
  pcOptions->addWidget(tsAxes);
  lblBackground = new QLabel(QStringLiteral("Background Colour"), tsAxes);
  colBackground = new TColourBox(tsAxes);
  // A starting colour, which stays when there is no view to read one from.
  colBackground->SetSelected(clGray);
  lblBackground->setBuddy(colBackground);
  // The group is a child of tsAxes and its handlers reach the controls through the members, so the
  // page must exist before this call.
  grpYAxis = NewAxisGroup(QStringLiteral("Y-Axis"), false);
  grpXAxis = NewAxisGroup(QStringLiteral("X-Axis"), true);
  chkAxesVisible = new QCheckBox(QStringLiteral("Axes Visible"), tsAxes);
  chkAxesVisible->setTristate(true);

  auto* axesPage = new QGridLayout(tsAxes);
  axesPage->addWidget(lblBackground, 0, 0);
  axesPage->addWidget(colBackground, 0, 1);
  axesPage->addWidget(grpYAxis, 1, 0);
  axesPage->addWidget(grpXAxis, 1, 1);
  axesPage->addWidget(chkAxesVisible, 2, 0, 1, 2);
  axesPage->setRowStretch(3, 1);

  btnOk = new QPushButton(QStringLiteral("Ok"), this);
  btnOk->setDefault(true);
  btnHelp = new QPushButton(QStringLiteral("Help"), this);
  btnHelp->setAutoDefault(false);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(btnOk);
  bottom->addWidget(btnHelp);
  auto* body = new QHBoxLayout;
  body->addWidget(NavigationStrip);
  body->addWidget(pcOptions, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addLayout(bottom);

  connect(actAxes, &QAction::triggered, this, [this] { actAxesExecute(); });
  // currentIndexChanged stays silent when the user picks the current entry again, while activated
  // reports that too. An ordinary pick raises both, which colBackgroundChange absorbs by comparing
  // colours.
  for (auto signal : {&QComboBox::currentIndexChanged, &QComboBox::activated})
    connect(colBackground, signal, this, [this] { colBackgroundChange(); });
  connect(chkAxesVisible, &QCheckBox::clicked, this, [this] { chkAxesVisibleClick(); });
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnHelp, &QPushButton::clicked, this, [this] { done(HelpResult); });

  // Virtual calls made during construction stop at this class, so the overrides of a descendant do
  // not run here. That is why such a descendant has to call Initialise() again itself.
  Initialise();
}

// Builds one group in local variables, then stores them in the X or the Y members, from which
// Controls() later picks the same set. The connections capture X, so one handler serves both
// groups.
QGroupBox* TDlgViewSettings::NewAxisGroup(const QString& Title, bool X) {
  auto* group = new QGroupBox(Title, tsAxes);
  auto* axis = new QCheckBox(QStringLiteral("Axis"), group);
  auto* pen = new QPushButton(QStringLiteral("Pen..."), group);
  auto* label = new QCheckBox(QStringLiteral("Label"), group);
  auto* labelFont = new QPushButton(QStringLiteral("Font..."), group);
  auto* values = new QCheckBox(QStringLiteral("Values"), group);
  auto* valuesFont = new QPushButton(QStringLiteral("Font..."), group);
  auto* visible = new QCheckBox(QStringLiteral("Visible"), group);
  visible->setTristate(true);
  auto* grid = new TFmeGridViewSettings(group);
  // Without this, Enter pressed while one of these buttons has the focus would open its dialog
  // instead of pressing Ok.
  for (QPushButton* button : {pen, labelFont, valuesFont}) button->setAutoDefault(false);
  auto* layout = new QGridLayout(group);
  layout->addWidget(axis, 0, 0);
  layout->addWidget(pen, 0, 1);
  layout->addWidget(label, 1, 0);
  layout->addWidget(labelFont, 1, 1);
  layout->addWidget(values, 2, 0);
  layout->addWidget(valuesFont, 2, 1);
  layout->addWidget(visible, 3, 0, 1, 2);
  layout->addWidget(grid, 4, 0, 1, 2);
  if (X) {
    chkXAxis = axis, btnXAxisPen = pen, chkXAxisLabel = label, btnXAxisLabelFont = labelFont;
    chkXAxisValues = values, btnXAxisValuesFont = valuesFont, chkXAxisVisible = visible, FmeXGrid0Settings = grid;
  } else {
    chkYAxis = axis, btnYAxisPen = pen, chkYAxisLabel = label, btnYAxisLabelFont = labelFont;
    chkYAxisValues = values, btnYAxisValuesFont = valuesFont, chkYAxisVisible = visible, FmeYGrid0Settings = grid;
  }
  // Item boxes act whenever they change (also when the dialog changes them);
  // the tri-state box acts on the user's click.
  connect(axis, &QCheckBox::toggled, this, [this, X] { chkAxisClick(X); });
  connect(label, &QCheckBox::toggled, this, [this, X] { chkLabelClick(X); });
  connect(values, &QCheckBox::toggled, this, [this, X] { chkValuesClick(X); });
  // clicked and not toggled or a state signal: the program sets this box itself after every item
  // change, and reacting to that would overwrite the item boxes.
  connect(visible, &QCheckBox::clicked, this, [this, X] { chkGroupVisibleClick(X); });
  connect(pen, &QPushButton::clicked, this, [this, X] { btnPenClick(X); });
  connect(labelFont, &QPushButton::clicked, this, [this, X] { btnFontClick(X, true); });
  connect(valuesFont, &QPushButton::clicked, this, [this, X] { btnFontClick(X, false); });
  return group;
}

// The order matters. Filling the controls comes first because it can set DataChanged through the
// handlers, and the flags are cleared after it. The group states are computed again at the end
// because an unbound grid box is disabled and not counted: with three item boxes checked and the
// grid off, the first pass sees 3 of 3 and shows checked, the second sees 3 of 4 and shows grayed.
void TDlgViewSettings::Initialise() {
  XGridSpacingChanged = YGridSpacingChanged = false;
  ViewToControls();
  // Filling the boxes ran their handlers: that was no change.
  AxesChanged = false;
  DataChanged = false;
  pcOptions->setCurrentWidget(tsAxes);
  ShowFirstPage();
  InitialiseGridFrames();
  // The group states count the grid boxes, which are bound only now.
  chkXAxisVisible->setCheckState(XAxisState());
  chkYAxisVisible->setCheckState(YAxisState());
  chkAxesVisible->setCheckState(AxesState());
}

// ---------------------------------------------------------------------------
// Axes and controls

IAxis* TDlgViewSettings::AxisOf(bool X) const {
  const TGLGrid* grid = FGrid.empty() ? nullptr : FGrid.front();
  if (!grid) return nullptr;
  return X ? grid->XAxis() : grid->YAxis();
}

IAxis* TDlgViewSettings::XAxis() const { return AxisOf(true); }

IAxis* TDlgViewSettings::YAxis() const { return AxisOf(false); }

TDlgViewSettings::TAxisControls TDlgViewSettings::Controls(bool X) const {
  if (X)
    return {chkXAxis, btnXAxisPen, chkXAxisLabel, btnXAxisLabelFont, chkXAxisValues, btnXAxisValuesFont, chkXAxisVisible,
            FmeXGrid0Settings};
  return {chkYAxis, btnYAxisPen, chkYAxisLabel, btnYAxisLabelFont, chkYAxisValues, btnYAxisValuesFont, chkYAxisVisible,
          FmeYGrid0Settings};
}

// Fills the item boxes of one axis and disables those that have nothing behind them. A setChecked
// that changes a box runs its handler, which writes the value just read back to the same object,
// so the model stays as it was. Each handler reads only its own box, so boxes not yet filled
// cannot leak into the axis.
void TDlgViewSettings::AxisToControls(bool X) {
  const TAxisControls c = Controls(X);
  IAxis* axis = AxisOf(X);
  const bool hasLabel = axis && axis->GetFontLabel();
  const bool hasValues = axis && axis->GetFontValues();
  if (axis) c.Axis->setChecked(axis->GetVisible());
  if (hasLabel) c.Label->setChecked(axis->GetFontLabel()->GetVisible());
  if (hasValues) c.Values->setChecked(axis->GetFontValues()->GetVisible());
  c.Axis->setEnabled(axis != nullptr);
  c.Pen->setEnabled(axis != nullptr);
  c.Label->setEnabled(hasLabel);
  c.LabelFont->setEnabled(hasLabel);
  c.Values->setEnabled(hasValues);
  c.ValuesFont->setEnabled(hasValues);
}

void TDlgViewSettings::ViewToControls() {
  if (View) colBackground->SetSelected(View->GetColour());
  AxisToControls(true);
  AxisToControls(false);
  // Set again although the handlers have done so: they ran before the enabled states were final,
  // and not at all for boxes whose value did not change.
  chkXAxisVisible->setCheckState(XAxisState());
  chkYAxisVisible->setCheckState(YAxisState());
  chkAxesVisible->setCheckState(AxesState());
}

// Zero is tested first so that a group with nothing enabled, 0 of 0, is unchecked and not checked.
// Otherwise 4 of 4 gives checked and 2 of 4 gives grayed.
Qt::CheckState TDlgViewSettings::CheckStateOf(int EnabledCount, int CheckedCount) {
  if (CheckedCount == 0) return Qt::Unchecked;
  return CheckedCount == EnabledCount ? Qt::Checked : Qt::PartiallyChecked;
}

Qt::CheckState TDlgViewSettings::AxesState() {
  // Checked only when both groups are: a grayed group beside an unchecked
  // one is a mixture, not all on.
  const Qt::CheckState x = XAxisState(), y = YAxisState();
  if (x == Qt::Unchecked && y == Qt::Unchecked) return Qt::Unchecked;
  if (x == Qt::Checked && y == Qt::Checked) return Qt::Checked;
  return Qt::PartiallyChecked;
}

// Between 0 and 4: up to three item boxes, plus 1 when the grid frame has an axis.
int TDlgViewSettings::EnabledCount(bool X) {
  const TAxisControls c = Controls(X);
  int count = 0;
  for (const QCheckBox* box : {c.Axis, c.Label, c.Values}) count += box->isEnabled() ? 1 : 0;
  return count + c.Grid->GetEnabledCount();
}

int TDlgViewSettings::CheckedCount(bool X) {
  const TAxisControls c = Controls(X);
  int count = 0;
  // A disabled box can still hold a check mark, so it is left out here as in EnabledCount;
  // otherwise the checked count could exceed the enabled one.
  for (const QCheckBox* box : {c.Axis, c.Label, c.Values}) count += box->isEnabled() && box->isChecked() ? 1 : 0;
  return count + c.Grid->GetCheckedCount();
}

// The group states are computed from these four virtual counts, so a descendant with more boxes in
// a group can add them by overriding both counts of that axis.
int TDlgViewSettings::XAxisEnabledCount() { return EnabledCount(true); }

int TDlgViewSettings::XAxisCheckedCount() { return CheckedCount(true); }

int TDlgViewSettings::YAxisEnabledCount() { return EnabledCount(false); }

int TDlgViewSettings::YAxisCheckedCount() { return CheckedCount(false); }

void TDlgViewSettings::InitialiseGridFrames() {
  // SetData fills the frame before it stores the callbacks, so this first binding neither redraws
  // nor marks the data changed.
  FmeXGrid0Settings->SetData(gdX, FGrid.front(), [this] { InvalidateView(); }, [this] { UpdateXAxisState(); });
  FmeYGrid0Settings->SetData(gdY, FGrid.front(), [this] { InvalidateView(); }, [this] { UpdateYAxisState(); });
  // The Y interval is applied by Enter or "=" only, not by leaving the box.
  FmeYGrid0Settings->ApplyOnExit = false;
}

void TDlgViewSettings::InvalidateView() {
  if (View) View->Render();
  // Set even without a view, since the change has reached the axis or grid objects all the same.
  DataChanged = true;
}

void TDlgViewSettings::UpdateXAxis() {
  if (TGLGrid* grid = FGrid.front()) {
    grid->GLSetData();
    // The axis is rebuilt after the grid and is given the other axis as its argument; UpdateYAxis
    // does the same with the two swapped.
    if (IAxis* axis = XAxis()) axis->GLSetData(YAxis());
  }
  InvalidateView();
}

void TDlgViewSettings::UpdateYAxis() {
  if (TGLGrid* grid = FGrid.front()) {
    grid->GLSetData();
    if (IAxis* axis = YAxis()) axis->GLSetData(XAxis());
  }
  InvalidateView();
}

void TDlgViewSettings::ShowFirstPage() { pcOptions->setCurrentIndex(0); }

// Switches the boxes and leaves the writing to their toggled handlers, so each box that really
// changes also redraws the view.
void TDlgViewSettings::SetAxisVisible(bool X, bool Value) {
  const TAxisControls c = Controls(X);
  for (QCheckBox* box : {c.Axis, c.Label, c.Values})
    if (box->isEnabled()) box->setChecked(Value);
  c.Grid->SetGridVisible(Value);
  // Needed even when no box changed. In a group with nothing enabled, a click moves the box from
  // unchecked to grayed, no handler runs, and only this line returns it to unchecked.
  c.Visible->setCheckState(X ? XAxisState() : YAxisState());
}

void TDlgViewSettings::SetXAxisVisible(bool Value) { SetAxisVisible(true, Value); }

void TDlgViewSettings::SetYAxisVisible(bool Value) { SetAxisVisible(false, Value); }

// Goes through the virtual setters, so a descendant's additions to one axis also follow the common
// box.
void TDlgViewSettings::SetAxesChecked(bool Value) {
  SetXAxisVisible(Value);
  SetYAxisVisible(Value);
}

void TDlgViewSettings::SetAxesVisible(Qt::CheckState State) {
  if (State == Qt::PartiallyChecked) return;
  SetXAxisVisible(State == Qt::Checked);
  SetYAxisVisible(State == Qt::Checked);
}

// Works from the inside out: the group's box, then the box over both groups, then the redraw. Both
// boxes listen to clicked only, so setting them here does not come back as a new user action.
void TDlgViewSettings::UpdateAxisState(bool X) {
  Controls(X).Visible->setCheckState(X ? XAxisState() : YAxisState());
  chkAxesVisible->setCheckState(AxesState());
  InvalidateView();
}

// ---------------------------------------------------------------------------
// Handlers

void TDlgViewSettings::chkAxisClick(bool X) {
  if (IAxis* axis = AxisOf(X)) axis->SetVisible(Controls(X).Axis->isChecked());
  UpdateAxisState(X);
}

void TDlgViewSettings::chkLabelClick(bool X) {
  IAxis* axis = AxisOf(X);
  // The title may be missing on an existing axis, so both are tested; the states are refreshed in
  // any case.
  if (IRenderFont* label = axis ? axis->GetFontLabel() : nullptr) label->SetVisible(Controls(X).Label->isChecked());
  UpdateAxisState(X);
}

void TDlgViewSettings::chkValuesClick(bool X) {
  IAxis* axis = AxisOf(X);
  if (IRenderFont* values = axis ? axis->GetFontValues() : nullptr)
    values->SetVisible(Controls(X).Values->isChecked());
  UpdateAxisState(X);
}

void TDlgViewSettings::chkGroupVisibleClick(bool X) {
  // The click has moved the box on: unchecked, grayed, checked, unchecked.
  SetAxisVisible(X, Controls(X).Visible->checkState() != Qt::Unchecked);
  chkAxesVisible->setCheckState(AxesState());
}

// The click has already advanced the box. From checked it arrives at unchecked and all goes off;
// from unchecked it arrives at grayed, and from grayed at checked, and both switch all on. The
// true state is then computed, so grayed does not remain when everything could be switched on.
void TDlgViewSettings::chkAxesVisibleClick() {
  SetAxesChecked(chkAxesVisible->checkState() != Qt::Unchecked);
  chkAxesVisible->setCheckState(AxesState());
}

void TDlgViewSettings::btnPenClick(bool X) {
  IAxis* axis = AxisOf(X);
  if (!axis) return;
  // The pen is the axis's own; the dialog edits it in place.
  TDlgEditPen dialog(this, const_cast<TPen*>(&axis->GetPen()), [this] { InvalidateView(); });
  dialog.exec();
}

// Label chooses the axis title, otherwise the value texts. Both are offered through IRenderFont,
// so the same font dialog serves either.
void TDlgViewSettings::btnFontClick(bool X, bool Label) {
  IAxis* axis = AxisOf(X);
  IRenderFont* text = !axis ? nullptr : (Label ? axis->GetFontLabel() : axis->GetFontValues());
  if (!text) return;
  TDlgFont dialog(this, text, [this] { InvalidateView(); });
  dialog.Execute();
}

void TDlgViewSettings::btnXAxisGridPenClick() {
  IAxis* axis = XAxis();
  if (!axis) return;
  // The grid lines have a pen apart from the axis line's, and it too is edited in place.
  TDlgEditPen dialog(this, const_cast<TPen*>(&axis->GetGridPen()), [this] { InvalidateView(); });
  dialog.exec();
  InvalidateView();
}

void TDlgViewSettings::btnYAxisGridPenClick() {
  IAxis* axis = YAxis();
  if (!axis) return;
  TDlgEditPen dialog(this, const_cast<TPen*>(&axis->GetGridPen()), [this] { InvalidateView(); });
  dialog.exec();
  InvalidateView();
}

void TDlgViewSettings::btnAxesPenClick() {
  TGLGrid* grid = FGrid.front();
  if (!grid || !grid->PaintOptions) return;
  // This pen belongs to the paint options of the whole grid, not to one axis, hence the separate
  // test for options that may be absent.
  TDlgEditPen dialog(this, &grid->PaintOptions->Pen, [this] { InvalidateView(); });
  dialog.exec();
}

void TDlgViewSettings::colBackgroundChange() {
  if (!View) return;
  // One pick can arrive twice, through both combo signals; the second finds the colours equal and
  // causes no further redraw. Filling the box from the view's own colour passes without a redraw
  // for the same reason.
  if (View->GetColour() != colBackground->Selected()) {
    View->SetColour(colBackground->Selected());
    InvalidateView();
  }
}

void TDlgViewSettings::actAxesExecute() {
  if (pcOptions->currentWidget() != tsAxes) pcOptions->setCurrentWidget(tsAxes);
  // The click has toggled the action, so a click on the button of the current page would leave it
  // unchecked without this.
  actAxes->setChecked(true);
}
