/*
 * Extends a view settings dialog to a graph of four quadrants, adding the negative half-axes, the
 * choice of quantities and data ranges, and the style of the drawn list. The handlers write
 * straight into the grids, axes, limits and options and then ask for a redraw. FGrid holds the
 * quadrants at indexes 0 to 3, and Quadrants() tells which two a half-axis borders, so that both
 * sides are changed together. The tri-state boxes are derived from the counts of enabled and
 * checked parts. The constructor must create the controls before Initialise runs.
 */
#include "views/DlgSCViewSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/HelperVCL.h"
#include "render/GLGrid.h"
#include "render/IAxis.h"
#include "render/IRender.h"
#include "render/RenderOptions.h"
#include "render/ui/DlgEditPen.h"
#include "render/ui/DlgFont.h"
#include "render/ui/FmeGridViewSettings.h"
#include "views/DlgMinMax.h"
#include "views/IGLRenderSC.h"

namespace DlgSCViewSettingsDetail {
// The page the next dialog opens on, for the run of the program.
int LastPageIndex = 0;

// A grid frame under its caption, in rows 4 and 5 of an axis group.
void PlaceGridFrame(QGroupBox* Group, TFmeGridViewSettings* Frame, int Quadrant, int Row) {
  // The cast is unchecked: Group must already have a grid layout. Quadrant is the number in the
  // caption, one more than the index into FGrid.
  auto* layout = static_cast<QGridLayout*>(Group->layout());
  // The frame leaves its old cell before it moves into the captioned box, or the group's layout
  // would go on holding it.
  layout->removeWidget(Frame);
  auto* box = new QGroupBox(QStringLiteral("Grid (Quadrant %1)").arg(Quadrant), Group);
  box->setFlat(true);
  auto* inner = new QVBoxLayout(box);
  inner->setContentsMargins(0, 0, 0, 0);
  Frame->setParent(box);
  inner->addWidget(Frame);
  layout->addWidget(box, Row, 0, 1, 2);
}

// Copies the values into the target pen, which stays the same object inside its axis.
void CopyPen(const TPen& From, TPen& To) {
  To.Width = From.Width;
  To.Style = From.Style;
  To.Color = From.Color;
}
}  // namespace DlgSCViewSettingsDetail

using namespace DlgSCViewSettingsDetail;

int TDlgSCViewSettings::LastPage() { return LastPageIndex; }

// The value is not checked here; ShowPage treats anything but 1 and 2 as the axes page.
void TDlgSCViewSettings::SetLastPage(int Value) { LastPageIndex = Value; }

// ARD and AListRaiseFill may be null, and the handlers test for that. FGrid is filled up with
// nullptr to four entries, so indexes 0 to 3 can be read directly while the entries still need a
// null test: one grid passed in gives one grid and three nullptr.
TDlgSCViewSettings::TDlgSCViewSettings(QWidget* AOwner, IView* AView, const std::vector<TGLGrid*>& AGrid,
                                       IGLRenderSC* ARD, IStageCapacityData* AListRaiseFill)
    : TDlgViewSettings(AOwner, AView, AGrid), RD(ARD), FListRaiseFill(AListRaiseFill) {
  while (FGrid.size() < 4) FGrid.push_back(nullptr);
  setProperty("HelpContext", HelpContext);

  // --- Axes page: four groups, two rows.
  grpXAxis->setTitle(QStringLiteral("X-Axis (Positive)"));
  grpYAxis->setTitle(QStringLiteral("Y-Axis (Positive)"));
  FmeXGridQ4 = new TFmeGridViewSettings(grpXAxis);
  FmeYGridQ2 = new TFmeGridViewSettings(grpYAxis);
  // NewNegGroup also sets the member pointers of the negative controls, including the four grid
  // frames placed below, so both calls must come before those placements.
  grpXAxisNeg = NewNegGroup(true);
  grpYAxisNeg = NewNegGroup(false);
  // Each half-axis group gets the grids of the two quadrants it borders: positive X has 1 and 4,
  // positive Y 1 and 2, negative X 2 and 3, negative Y 3 and 4.
  PlaceGridFrame(grpXAxis, FmeXGrid0Settings, 1, 4);
  PlaceGridFrame(grpXAxis, FmeXGridQ4, 4, 5);
  PlaceGridFrame(grpYAxis, FmeYGrid0Settings, 1, 4);
  PlaceGridFrame(grpYAxis, FmeYGridQ2, 2, 5);
  PlaceGridFrame(grpXAxisNeg, FmeXGridQ2, 2, 4);
  PlaceGridFrame(grpXAxisNeg, FmeXGridQ3, 3, 5);
  PlaceGridFrame(grpYAxisNeg, FmeYGridQ3, 3, 4);
  PlaceGridFrame(grpYAxisNeg, FmeYGridQ4, 4, 5);
  auto* axesPage = static_cast<QGridLayout*>(tsAxes->layout());
  // The box for all axes moves below the new groups: they take row 2, the box row 3, and the spare
  // height goes to row 4.
  axesPage->removeWidget(chkAxesVisible);
  axesPage->addWidget(grpYAxisNeg, 2, 0);
  axesPage->addWidget(grpXAxisNeg, 2, 1);
  axesPage->addWidget(chkAxesVisible, 3, 0, 1, 2);
  axesPage->setRowStretch(3, 0);
  axesPage->setRowStretch(4, 1);

  // The positive "Axis" boxes also show or hide the half-axis in its
  // second quadrant; their pens are copied there.
  connect(chkXAxis, &QCheckBox::toggled, this, [this](bool On) {
    // Index 3 is the fourth quadrant, below the positive X half-axis. Because toggled also fires
    // on changes made by code, this axis follows those too.
    if (IAxis* axis = QuadAxis(3, true)) axis->SetVisible(On);
    InvalidateView();
  });
  connect(chkYAxis, &QCheckBox::toggled, this, [this](bool On) {
    if (IAxis* axis = QuadAxis(1, false)) axis->SetVisible(On);
    InvalidateView();
  });
  // Removes whatever connects these clicks to the dialog, so that one click does not run an
  // earlier handler beside EditAxisPen.
  disconnect(btnXAxisPen, &QPushButton::clicked, this, nullptr);
  disconnect(btnYAxisPen, &QPushButton::clicked, this, nullptr);
  connect(btnXAxisPen, &QPushButton::clicked, this, [this] { EditAxisPen(scaXPos); });
  connect(btnYAxisPen, &QPushButton::clicked, this, [this] { EditAxisPen(scaYPos); });

  // --- Navigation
  actParameters = new QAction(QStringLiteral("Parameters"), this);
  actStyle = new QAction(QStringLiteral("Style"), this);
  btnParameters = NewPageButton(actParameters);
  btnStyle = NewPageButton(actStyle);
  connect(actParameters, &QAction::triggered, this, [this] { actParametersExecute(); });
  connect(actStyle, &QAction::triggered, this, [this] { actStyleExecute(); });
  // Releases the two added buttons when the axes page is chosen; ShowPage does the same for
  // switches that go through it.
  connect(actAxes, &QAction::triggered, this, [this] {
    actParameters->setChecked(false);
    actStyle->setChecked(false);
  });

  // --- Axis Parameters page
  tsParameters = new QWidget(pcOptions);
  pcOptions->addWidget(tsParameters);
  auto* parameters = new QGridLayout(tsParameters);
  parameters->addWidget(new QLabel(QStringLiteral("Positive"), tsParameters), 0, 1);
  parameters->addWidget(new QLabel(QStringLiteral("Negative"), tsParameters), 0, 3);
  parameters->addWidget(new QLabel(QStringLiteral("X Axis"), tsParameters), 1, 0);
  parameters->addWidget(new QLabel(QStringLiteral("Y Axis"), tsParameters), 2, 0);
  // Without results the boxes stay empty and their current index is -1, which ParameterChange
  // refuses.
  const QStringList names = FListRaiseFill ? FListRaiseFill->GraphQuantityNames() : QStringList();
  // The helper captures by reference because it is used only within this constructor. The handlers
  // it connects outlive it and so take Axis by value.
  const auto addParameter = [&](TStageCapacityAxis Axis, int Row, int Column, QComboBox*& Box, QPushButton*& Range) {
    Box = new QComboBox(tsParameters);
    Box->addItems(names);
    Box->setMinimumContentsLength(18);
    Range = new QPushButton(QStringLiteral("Data Range"), tsParameters);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then open a
    // range dialog.
    Range->setAutoDefault(false);
    parameters->addWidget(Box, Row, Column);
    parameters->addWidget(Range, Row, Column + 1);
    if (FListRaiseFill) Box->setCurrentIndex(FListRaiseFill->GraphQuantity(Axis));
    // Connected after the choice above: filling the dialog changes nothing.
    connect(Box, &QComboBox::currentIndexChanged, this, [this, Axis] { ParameterChange(Axis); });
    connect(Range, &QPushButton::clicked, this, [this, Axis] { DataRange(Axis); });
  };
  addParameter(scaXPos, 1, 1, cbxParamXAxisPos, btnDataRangeXPos);
  addParameter(scaXNeg, 1, 3, cbxParamXAxisNeg, btnDataRangeXNeg);
  addParameter(scaYPos, 2, 1, cbxParamYAxisPos, btnDataRangeYPos);
  addParameter(scaYNeg, 2, 3, cbxParamYAxisNeg, btnDataRangeYNeg);
  parameters->setRowStretch(3, 1);

  // --- Style page
  tsStyle = new QWidget(pcOptions);
  pcOptions->addWidget(tsStyle);
  chkVisibleList = new QCheckBox(QStringLiteral("Visible"), tsStyle);
  chkVisibleList->setChecked(true);
  btnStringPen = new QPushButton(QStringLiteral("Pen..."), tsStyle);
  btnStringPen->setAutoDefault(false);
  spnSize = new QSpinBox(tsStyle);
  spnSize->setRange(1, 50);
  auto* style = new QFormLayout(tsStyle);
  style->addRow(chkVisibleList);
  style->addRow(btnStringPen);
  style->addRow(QStringLiteral("Point Size"), spnSize);
  // Filled before the signals are connected, so that showing the stored size and visibility does
  // not write them back.
  if (FListRaiseFill) {
    if (IRender* list = FListRaiseFill->GraphRender()) chkVisibleList->setChecked(list->GetVisible());
    if (const TRenderOptionsNode* options = FListRaiseFill->GraphOptions()) spnSize->setValue(options->Size);
  }
  connect(chkVisibleList, &QCheckBox::clicked, this, [this] { chkVisibleListClick(); });
  connect(btnStringPen, &QPushButton::clicked, this, [this] { btnStringPenClick(); });
  connect(spnSize, &QSpinBox::valueChanged, this, [this] { spnSizeChange(); });

  // Without results there is nothing to choose or style.
  actParameters->setEnabled(FListRaiseFill != nullptr);
  actStyle->setEnabled(FListRaiseFill != nullptr);
  // The pages are disabled along with their actions because ShowPage tests the page itself when it
  // restores the last one.
  tsParameters->setEnabled(FListRaiseFill != nullptr);
  tsStyle->setEnabled(FListRaiseFill != nullptr);

  // Comes after every control is made, since the overridden filling methods use them. The
  // tri-state boxes follow, as their states are counted from the filled controls.
  Initialise();
  chkNegXAxisVisible->setCheckState(XNegAxisState());
  chkNegYAxisVisible->setCheckState(YNegAxisState());
  chkAxesVisible->setCheckState(AxesState());
  // Setting up the controls is not an edit by the user, so the flag starts out clear.
  DataChanged = false;
}

// The child widgets still exist in the destructor's body, so the current page can be read here;
// the base class deletes them later.
TDlgSCViewSettings::~TDlgSCViewSettings() { LastPageIndex = CurrentPage(); }

QToolButton* TDlgSCViewSettings::NewPageButton(QAction* Action) {
  Action->setCheckable(true);
  Action->setProperty("category", QStringLiteral("Navigation"));
  auto* button = new QToolButton(NavigationStrip);
  button->setDefaultAction(Action);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* navigation = static_cast<QVBoxLayout*>(NavigationStrip->layout());
  // Inserts before the layout's last item, which stays last, so the buttons appear in the order
  // they are made.
  navigation->insertWidget(navigation->count() - 1, button);
  return button;
}

// Builds one negative group for either axis and stores its controls in the members of that axis.
// The two grid frames stand for quadrants 2 and 3 with X and for 3 and 4 with Y. NegControls reads
// the same members, so the two must agree on which frame is which.
QGroupBox* TDlgSCViewSettings::NewNegGroup(bool X) {
  auto* group = new QGroupBox(X ? QStringLiteral("X-Axis (Negative)") : QStringLiteral("Y-Axis (Negative)"), tsAxes);
  auto* axis = new QCheckBox(QStringLiteral("Axis"), group);
  auto* pen = new QPushButton(QStringLiteral("Pen..."), group);
  auto* label = new QCheckBox(QStringLiteral("Label"), group);
  auto* labelFont = new QPushButton(QStringLiteral("Font..."), group);
  auto* values = new QCheckBox(QStringLiteral("Values"), group);
  auto* valuesFont = new QPushButton(QStringLiteral("Font..."), group);
  auto* visible = new QCheckBox(QStringLiteral("Visible"), group);
  visible->setTristate(true);
  auto* grid1 = new TFmeGridViewSettings(group);
  auto* grid2 = new TFmeGridViewSettings(group);
  for (QPushButton* button : {pen, labelFont, valuesFont}) button->setAutoDefault(false);
  auto* layout = new QGridLayout(group);
  layout->addWidget(axis, 0, 0);
  layout->addWidget(pen, 0, 1);
  layout->addWidget(label, 1, 0);
  layout->addWidget(labelFont, 1, 1);
  layout->addWidget(values, 2, 0);
  layout->addWidget(valuesFont, 2, 1);
  layout->addWidget(visible, 3, 0, 1, 2);
  layout->addWidget(grid1, 4, 0, 1, 2);
  layout->addWidget(grid2, 5, 0, 1, 2);
  if (X) {
    chkXAxisNeg = axis, btnXAxisNegPen = pen, chkXAxisNegLabel = label, btnXAxisNegLabelFont = labelFont;
    chkXAxisNegValues = values, btnXAxisNegValuesFont = valuesFont, chkNegXAxisVisible = visible;
    FmeXGridQ2 = grid1, FmeXGridQ3 = grid2;
  } else {
    chkYAxisNeg = axis, btnYAxisNegPen = pen, chkYAxisNegLabel = label, btnYAxisNegLabelFont = labelFont;
    chkYAxisNegValues = values, btnYAxisNegValuesFont = valuesFont, chkNegYAxisVisible = visible;
    FmeYGridQ3 = grid1, FmeYGridQ4 = grid2;
  }
  // toggled is used here so that SetXNegAxisVisible and SetYNegAxisVisible, which only set the
  // checks, reach the axes through these handlers.
  connect(axis, &QCheckBox::toggled, this, [this, X] { chkNegAxisClick(X); });
  connect(label, &QCheckBox::toggled, this, [this, X] { chkNegTextClick(X, true); });
  connect(values, &QCheckBox::toggled, this, [this, X] { chkNegTextClick(X, false); });
  connect(visible, &QCheckBox::clicked, this, [this, X] {
    // A click takes a tri-state box from unchecked to partial, from partial to checked, and from
    // checked to unchecked. Partial therefore counts as on: one click on an empty box shows the
    // whole group, and the setter then puts the real state into the box.
    const bool on = NegControls(X).Visible->checkState() != Qt::Unchecked;
    X ? SetXNegAxisVisible(on) : SetYNegAxisVisible(on);
    chkAxesVisible->setCheckState(AxesState());
  });
  connect(pen, &QPushButton::clicked, this, [this, X] { EditAxisPen(X ? scaXNeg : scaYNeg); });
  connect(labelFont, &QPushButton::clicked, this, [this, X] { btnNegFontClick(X, true); });
  connect(valuesFont, &QPushButton::clicked, this, [this, X] { btnNegFontClick(X, false); });
  return group;
}

// ---------------------------------------------------------------------------
// Quadrants and half-axes

IAxis* TDlgSCViewSettings::QuadAxis(int Index, bool X) const {
  // Answers nullptr for an index out of range as well as for a quadrant without a grid, so callers
  // need a single null test.
  const TGLGrid* grid = Index >= 0 && Index < static_cast<int>(FGrid.size()) ? FGrid[static_cast<size_t>(Index)] : nullptr;
  if (!grid) return nullptr;
  return X ? grid->XAxis() : grid->YAxis();
}

// Indexes into FGrid and the limits, not caption numbers: scaXPos gives 0 and 3, captioned
// quadrants 1 and 4. The order counts too, since EditAxisPen edits the pen of the first and copies
// it to the second.
std::array<int, 2> TDlgSCViewSettings::Quadrants(TStageCapacityAxis Axis) {
  switch (Axis) {
    case scaXPos: return {0, 3};
    case scaXNeg: return {1, 2};
    case scaYPos: return {0, 1};
    case scaYNeg: break;
  }
  return {2, 3};
}

QComboBox* TDlgSCViewSettings::ParameterBox(TStageCapacityAxis Axis) const {
  switch (Axis) {
    case scaXPos: return cbxParamXAxisPos;
    case scaXNeg: return cbxParamXAxisNeg;
    case scaYPos: return cbxParamYAxisPos;
    case scaYNeg: break;
  }
  return cbxParamYAxisNeg;
}

// The values are matched to the fields by position, so their order must follow the struct. The
// pointers are usable once NewNegGroup has run for that axis.
TDlgSCViewSettings::TNegControls TDlgSCViewSettings::NegControls(bool X) const {
  if (X) return {chkXAxisNeg, chkXAxisNegLabel, chkXAxisNegValues, chkNegXAxisVisible, FmeXGridQ2, FmeXGridQ3};
  return {chkYAxisNeg, chkYAxisNegLabel, chkYAxisNegValues, chkNegYAxisVisible, FmeYGridQ3, FmeYGridQ4};
}

// ---------------------------------------------------------------------------
// Filling the controls and the tri-state boxes

void TDlgSCViewSettings::NegAxisToControls(bool X) {
  const TNegControls c = NegControls(X);
  // Index 2, the third quadrant, borders both negative half-axes, so its axes stand for them here.
  IAxis* axis = QuadAxis(2, X);
  const bool hasLabel = axis && axis->GetFontLabel();
  const bool hasValues = axis && axis->GetFontValues();
  // If this flips the box, chkNegAxisClick runs and gives the axis in the other bordering quadrant
  // the same visibility.
  if (axis) c.Axis->setChecked(axis->GetVisible());
  if (hasLabel) c.Label->setChecked(axis->GetFontLabel()->GetVisible());
  if (hasValues) c.Values->setChecked(axis->GetFontValues()->GetVisible());
  // Parts that do not exist are disabled, which also takes them out of the counts behind the
  // tri-state box.
  c.Axis->setEnabled(axis != nullptr);
  c.Label->setEnabled(hasLabel);
  c.Values->setEnabled(hasValues);
  (X ? btnXAxisNegPen : btnYAxisNegPen)->setEnabled(axis != nullptr);
  (X ? btnXAxisNegLabelFont : btnYAxisNegLabelFont)->setEnabled(hasLabel);
  (X ? btnXAxisNegValuesFont : btnYAxisNegValuesFont)->setEnabled(hasValues);
}

// The negative groups are filled before the base runs, so a state taken there through the
// overridden AxesState already sees them.
void TDlgSCViewSettings::ViewToControls() {
  NegAxisToControls(true);
  NegAxisToControls(false);
  chkNegXAxisVisible->setCheckState(XNegAxisState());
  chkNegYAxisVisible->setCheckState(YNegAxisState());
  TDlgViewSettings::ViewToControls();
}

// Mixed unless all four agree: with X checked and the other three unchecked both flags end up
// false and the answer is partial. One partial half-axis has the same effect.
Qt::CheckState TDlgSCViewSettings::AxesState() {
  const Qt::CheckState states[4] = {XAxisState(), YAxisState(), XNegAxisState(), YNegAxisState()};
  bool allOff = true, allOn = true;
  for (Qt::CheckState state : states) {
    allOff = allOff && state == Qt::Unchecked;
    allOn = allOn && state == Qt::Checked;
  }
  if (allOff) return Qt::Unchecked;
  return allOn ? Qt::Checked : Qt::PartiallyChecked;
}

// Gives each added frame the grid of its quadrant and a callback for the half-axis group that
// shows it. So the X grid of quadrant 4 reports to the positive X state, while those of quadrants
// 2 and 3 report to the negative one. A quadrant without a grid passes nullptr.
void TDlgSCViewSettings::InitialiseGridFrames() {
  TDlgViewSettings::InitialiseGridFrames();
  const auto invalidate = [this] { InvalidateView(); };
  FmeXGridQ2->SetData(gdX, FGrid[1], invalidate, [this] { UpdateXNegAxisState(); });
  FmeXGridQ3->SetData(gdX, FGrid[2], invalidate, [this] { UpdateXNegAxisState(); });
  FmeXGridQ4->SetData(gdX, FGrid[3], invalidate, [this] { UpdateXAxisState(); });
  FmeYGridQ2->SetData(gdY, FGrid[1], invalidate, [this] { UpdateYAxisState(); });
  FmeYGridQ3->SetData(gdY, FGrid[2], invalidate, [this] { UpdateYNegAxisState(); });
  FmeYGridQ4->SetData(gdY, FGrid[3], invalidate, [this] { UpdateYNegAxisState(); });
}

// The enabled and checked counts must cover the same parts. A frame added to one of them has to be
// added to the other, or the two can no longer be compared.
int TDlgSCViewSettings::XAxisEnabledCount() { return TDlgViewSettings::XAxisEnabledCount() + FmeXGridQ4->GetEnabledCount(); }

int TDlgSCViewSettings::XAxisCheckedCount() { return TDlgViewSettings::XAxisCheckedCount() + FmeXGridQ4->GetCheckedCount(); }

int TDlgSCViewSettings::YAxisEnabledCount() { return TDlgViewSettings::YAxisEnabledCount() + FmeYGridQ2->GetEnabledCount(); }

int TDlgSCViewSettings::YAxisCheckedCount() { return TDlgViewSettings::YAxisCheckedCount() + FmeYGridQ2->GetCheckedCount(); }

// With "Axis" and "Values" enabled, no label, and two enabled parts in each grid frame, the count
// is 2 + 2 + 2 = 6.
int TDlgSCViewSettings::NegEnabledCount(bool X) {
  const TNegControls c = NegControls(X);
  int count = 0;
  for (const QCheckBox* box : {c.Axis, c.Label, c.Values}) count += box->isEnabled() ? 1 : 0;
  return count + c.Grid1->GetEnabledCount() + c.Grid2->GetEnabledCount();
}

int TDlgSCViewSettings::NegCheckedCount(bool X) {
  const TNegControls c = NegControls(X);
  int count = 0;
  // A disabled box can still be checked; leaving it out keeps these three boxes from adding more
  // here than in NegEnabledCount.
  for (const QCheckBox* box : {c.Axis, c.Label, c.Values}) count += box->isEnabled() && box->isChecked() ? 1 : 0;
  return count + c.Grid1->GetCheckedCount() + c.Grid2->GetCheckedCount();
}

int TDlgSCViewSettings::XNegAxisEnabledCount() { return NegEnabledCount(true); }

int TDlgSCViewSettings::XNegAxisCheckedCount() { return NegCheckedCount(true); }

int TDlgSCViewSettings::YNegAxisEnabledCount() { return NegEnabledCount(false); }

int TDlgSCViewSettings::YNegAxisCheckedCount() { return NegCheckedCount(false); }

// The frame of the fourth quadrant is set before the base call, so counts taken during that call
// include its new state.
void TDlgSCViewSettings::SetXAxisVisible(bool Value) {
  FmeXGridQ4->SetGridVisible(Value);
  TDlgViewSettings::SetXAxisVisible(Value);
}

void TDlgSCViewSettings::SetYAxisVisible(bool Value) {
  FmeYGridQ2->SetGridVisible(Value);
  TDlgViewSettings::SetYAxisVisible(Value);
}

// Sets the checks and lets their toggled handlers change the axes. Boxes already at Value emit
// nothing, and disabled ones keep their check. The group's box may pass through partial as the
// parts change one by one, so its state is set once more at the end.
void TDlgSCViewSettings::SetXNegAxisVisible(bool Value) {
  const TNegControls c = NegControls(true);
  for (QCheckBox* box : {c.Axis, c.Label, c.Values})
    if (box->isEnabled()) box->setChecked(Value);
  c.Grid1->SetGridVisible(Value);
  c.Grid2->SetGridVisible(Value);
  c.Visible->setCheckState(XNegAxisState());
}

void TDlgSCViewSettings::SetYNegAxisVisible(bool Value) {
  const TNegControls c = NegControls(false);
  for (QCheckBox* box : {c.Axis, c.Label, c.Values})
    if (box->isEnabled()) box->setChecked(Value);
  c.Grid1->SetGridVisible(Value);
  c.Grid2->SetGridVisible(Value);
  c.Visible->setCheckState(YNegAxisState());
}

void TDlgSCViewSettings::SetAxesChecked(bool Value) {
  SetXAxisVisible(Value);
  SetYAxisVisible(Value);
  SetXNegAxisVisible(Value);
  SetYNegAxisVisible(Value);
}

void TDlgSCViewSettings::SetAxesVisible(Qt::CheckState State) {
  // Partial describes a mixture and is not an order to show or hide, so the parts are left as they
  // are.
  if (State == Qt::PartiallyChecked) return;
  SetAxesChecked(State == Qt::Checked);
}

// Runs after any part of the group has changed. The group's own box is connected through clicked,
// which setCheckState does not emit, so this refresh does not switch the whole group.
void TDlgSCViewSettings::UpdateXNegAxisState() {
  chkNegXAxisVisible->setCheckState(XNegAxisState());
  chkAxesVisible->setCheckState(AxesState());
  InvalidateView();
}

void TDlgSCViewSettings::UpdateYNegAxisState() {
  chkNegYAxisVisible->setCheckState(YNegAxisState());
  chkAxesVisible->setCheckState(AxesState());
  InvalidateView();
}

// Brings the fourth quadrant up to date, then leaves the rest to the base. The grid sets its data
// before its axis, which is given the grid's other axis to work with.
void TDlgSCViewSettings::UpdateXAxis() {
  if (TGLGrid* grid = FGrid[3]) {
    grid->GLSetData();
    if (IAxis* axis = grid->XAxis()) axis->GLSetData(grid->YAxis());
  }
  TDlgViewSettings::UpdateXAxis();
}

void TDlgSCViewSettings::UpdateYAxis() {
  if (TGLGrid* grid = FGrid[1]) {
    grid->GLSetData();
    if (IAxis* axis = grid->YAxis()) axis->GLSetData(grid->XAxis());
  }
  TDlgViewSettings::UpdateYAxis();
}

// ---------------------------------------------------------------------------
// Handlers of the negative groups, pens and fonts

void TDlgSCViewSettings::chkNegAxisClick(bool X) {
  const bool on = NegControls(X).Axis->isChecked();
  // Both bordering quadrants have an axis on this half, so both are switched; changing one would
  // leave the other as it was.
  for (int index : Quadrants(X ? scaXNeg : scaYNeg))
    if (IAxis* axis = QuadAxis(index, X)) axis->SetVisible(on);
  X ? UpdateXNegAxisState() : UpdateYNegAxisState();
}

void TDlgSCViewSettings::chkNegTextClick(bool X, bool Label) {
  const TNegControls c = NegControls(X);
  // Unlike the axis line, the label and values are taken from the third quadrant alone, as in
  // NegAxisToControls, so there is no second axis to update.
  IAxis* axis = QuadAxis(2, X);
  IRenderFont* text = !axis ? nullptr : (Label ? axis->GetFontLabel() : axis->GetFontValues());
  if (text) text->SetVisible((Label ? c.Label : c.Values)->isChecked());
  X ? UpdateXNegAxisState() : UpdateYNegAxisState();
}

void TDlgSCViewSettings::btnNegFontClick(bool X, bool Label) {
  IAxis* axis = QuadAxis(2, X);
  IRenderFont* text = !axis ? nullptr : (Label ? axis->GetFontLabel() : axis->GetFontValues());
  if (!text) return;
  // The dialog gets the axis's own font object, not a copy made here, and its callback redraws the
  // view.
  TDlgFont dialog(this, text, [this] { InvalidateView(); });
  dialog.Execute();
}

void TDlgSCViewSettings::EditAxisPen(TStageCapacityAxis Axis) {
  const std::array<int, 2> quadrants = Quadrants(Axis);
  IAxis* first = QuadAxis(quadrants[0], IsX(Axis));
  IAxis* second = QuadAxis(quadrants[1], IsX(Axis));
  // The first quadrant's axis supplies the pen, so without it there is nothing to edit, even if
  // the second exists.
  if (!first) return;
  // The pens are the axes' own; the dialog edits the first in place.
  auto* pen = const_cast<TPen*>(&first->GetPen());
  // The callback copies the pen to the axis on the other side before the redraw, so that both draw
  // this half alike. The captured pointers need to last only until exec() returns.
  TDlgEditPen dialog(this, pen, [this, pen, second] {
    if (second) CopyPen(*pen, *const_cast<TPen*>(&second->GetPen()));
    InvalidateView();
  });
  dialog.exec();
}

// ---------------------------------------------------------------------------
// Axis parameters

void TDlgSCViewSettings::ParameterChange(TStageCapacityAxis Axis) {
  const int index = ParameterBox(Axis)->currentIndex();
  // An empty box has index -1, which must not reach the list as a quantity.
  if (!FListRaiseFill || index < 0) return;
  FListRaiseFill->SetGraphQuantity(Axis, index);
  // Quantity 0 is the one shown as dates; the rest are plain numbers. DataRange relies on the same
  // rule to pick its dialog. Both bordering quadrants get the type, so their numbers match.
  for (int quadrant : Quadrants(Axis))
    if (IAxis* axis = QuadAxis(quadrant, IsX(Axis))) axis->SetAxisType(index == 0 ? vtDateTime : vtFloat);
  // The list rebuilds its data after the quantity and axis types are set, and before the views are
  // set from it.
  FListRaiseFill->GraphSetData();
  // The limits stay; the axes' numbers are written afresh in their kind.
  if (RD) RD->SetViews();
  InvalidateView();
}

void TDlgSCViewSettings::DataRange(TStageCapacityAxis Axis) {
  if (!RD) return;
  // A reference, so the assignments below change the renderer's own limits.
  TLimitsQuad& limits = RD->GetLimitsQuad();
  const bool x = IsX(Axis);
  // Where the half-axis's range is read: quadrant 0 for the positive ones,
  // quadrant 1 across and 2 up for the negative ones.
  const TLocationLimits& from = limits[Axis == scaXNeg ? 1 : Axis == scaYNeg ? 2 : 0];
  // Takes the pair for this axis alone. The quadrant read is the first one Quadrants() names for
  // the half-axis, and it stands for both.
  const std::array<double, 2> current =
      x ? std::array<double, 2>{from.Minimum.x, from.Maximum.x} : std::array<double, 2>{from.Minimum.y, from.Maximum.y};
  const std::vector<double> range = ParameterBox(Axis)->currentIndex() == 0 ? TDlgMinMaxDate::DateRange(current, this)
                                                                             : TDlgMinMaxValue::ValueRange(current, this);
  // A cancelled dialog returns an empty vector, and the limits then stay as they are.
  if (range.size() != 2) return;
  // Writes the range to both bordering quadrants so their scales agree. For positive X, a range of
  // 10 to 50 goes into the x limits of indexes 0 and 3, and their y limits are left alone.
  for (int quadrant : Quadrants(Axis)) {
    TLocationLimits& to = limits[static_cast<size_t>(quadrant)];
    (x ? to.Minimum.x : to.Minimum.y) = range[0];
    (x ? to.Maximum.x : to.Maximum.y) = range[1];
  }
  // The new limits are in place by now; the views are set from them before the redraw.
  RD->SetViews();
  InvalidateView();
}

// ---------------------------------------------------------------------------
// Style page

void TDlgSCViewSettings::chkVisibleListClick() {
  // Both the results and their drawn list can be missing; in either case the click has no effect.
  IRender* list = FListRaiseFill ? FListRaiseFill->GraphRender() : nullptr;
  if (!list) return;
  list->SetVisible(chkVisibleList->isChecked());
  InvalidateView();
}

void TDlgSCViewSettings::btnStringPenClick() {
  TRenderOptionsNode* options = FListRaiseFill ? FListRaiseFill->GraphOptions() : nullptr;
  if (!options) return;
  // The pen is edited in place inside the list's options, so nothing needs copying back
  // afterwards.
  TDlgEditPen dialog(this, &options->Pen, [this] { InvalidateView(); });
  dialog.exec();
}

void TDlgSCViewSettings::spnSizeChange() {
  TRenderOptionsNode* options = FListRaiseFill ? FListRaiseFill->GraphOptions() : nullptr;
  // Skips the redraw when the options already hold this size.
  if (!options || options->Size == spnSize->value()) return;
  options->Size = spnSize->value();
  InvalidateView();
}

// ---------------------------------------------------------------------------
// Pages

int TDlgSCViewSettings::CurrentPage() const {
  QWidget* page = pcOptions->currentWidget();
  return page == tsParameters ? 1 : page == tsStyle ? 2 : 0;
}

void TDlgSCViewSettings::ShowPage(int Index) {
  QWidget* page = Index == 1 ? tsParameters : Index == 2 ? tsStyle : tsAxes;
  // The last page may come from a dialog that had results. If it was 2 and this dialog has none,
  // the style page is disabled and the axes page is shown, with the buttons checked to match.
  if (!page->isEnabled()) page = tsAxes;
  pcOptions->setCurrentWidget(page);
  actAxes->setChecked(page == tsAxes);
  actParameters->setChecked(page == tsParameters);
  actStyle->setChecked(page == tsStyle);
}

void TDlgSCViewSettings::ShowFirstPage() {
  // The base constructor runs this before the pages exist.
  if (!tsParameters || !tsStyle) return;
  ShowPage(LastPageIndex);
}

// Goes through ShowPage even if the page is already on show, because the click has just toggled
// the action's check and it has to be set again.
void TDlgSCViewSettings::actParametersExecute() { ShowPage(1); }

void TDlgSCViewSettings::actStyleExecute() { ShowPage(2); }
