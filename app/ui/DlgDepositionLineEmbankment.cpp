/*
 * Puts the cyclone embankment of one deposition line on three tabbed pages and writes the entries
 * back to it. The constructor creates the widgets, then LoadControls fills them from the
 * embankment and also sets the wall's upstream slope from the line. Clicks on the slope label and
 * the check box reach the model through SetUpstreamSlope, after which the label text is read back
 * from the wall. OK runs accept, which closes the dialog when WriteEmbankment answers true. Each
 * method looks the embankment up through Embankment() and passes over an absent embankment, wall
 * or raise data.
 */
#include "app/ui/DlgDepositionLineEmbankment.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

#include "core/ui/DialogButtons.h"
#include "core/ui/NumberBox.h"
#include "deposition/geometry/DepositionLine.h"
#include "deposition/inputs/EmbankmentCyclone.h"
#include "deposition/inputs/VectorSlope.h"
#include "surface/LineInterpolate.h"

namespace DlgDepositionLineEmbankmentLayout {
TNumberBox* NumberBox(QWidget* Parent, int Decimals, const char* Hint = "") {
  auto* box = new TNumberBox(Parent);
  box->SetDecimals(Decimals);
  box->setToolTip(QString::fromLatin1(Hint));
  return box;
}
}  // namespace DlgDepositionLineEmbankmentLayout

TDlgCycloneEmbankment::TDlgCycloneEmbankment(QWidget* Owner, TDepositionLine* ALine, TVectorSlopeArray* ASideSlopes)
    : QDialog(Owner), uDepositionLine(ALine), SideSlopes(ASideSlopes) {
  using DlgDepositionLineEmbankmentLayout::NumberBox;
  setWindowTitle(QStringLiteral("Deposition Embankment"));
  pcEmbankment = new QTabWidget(this);

  tsEmbankment = new QWidget;
  chkRunEmbankment = new QCheckBox(QStringLiteral("Generate Embankment"), tsEmbankment);
  edtCrestWidth = NumberBox(tsEmbankment, 2, "The embankment crest width");
  lblUpstreamSlopeValue = new QLabel(tsEmbankment);
  lblUpstreamSlopeValue->setToolTip(QStringLiteral("Select the upstream side slope"));
  lblUpstreamSlopeValue->setCursor(Qt::PointingHandCursor);
  // A QLabel has no clicked signal, so its mouse releases are caught in eventFilter.
  lblUpstreamSlopeValue->installEventFilter(this);
  edtDownstreamSlope = NumberBox(tsEmbankment, 4, "The embankment downstream slope");
  auto* embankmentLayout = new QFormLayout(tsEmbankment);
  embankmentLayout->addRow(chkRunEmbankment);
  embankmentLayout->addRow(QStringLiteral("Crest Width"), edtCrestWidth);
  embankmentLayout->addRow(QStringLiteral("Upstream Slope"), lblUpstreamSlopeValue);
  embankmentLayout->addRow(QStringLiteral("Downstream Slope"), edtDownstreamSlope);
  pcEmbankment->addTab(tsEmbankment, QStringLiteral("Embankment"));

  tsCrestNodes = new QWidget;
  rbNodeSpacing = new QRadioButton(QStringLiteral("Defined Spacing"), tsCrestNodes);
  edtNodeSpacing = NumberBox(tsCrestNodes, 1);
  rbTotalNodeCount = new QRadioButton(QStringLiteral("Total Number of Nodes"), tsCrestNodes);
  edtTotalNodeCount = NumberBox(tsCrestNodes, 0);
  rbNodeSegmentCount = new QRadioButton(QStringLiteral("Nodes per segment"), tsCrestNodes);
  edtNodeSegmentCount = NumberBox(tsCrestNodes, 0);
  // LoadControls overwrites just the box of the spacing kind in use. The other two keep these
  // numbers, so changing the kind finds a usable entry.
  rbNodeSpacing->setChecked(true);
  edtNodeSpacing->SetValue(20.0);
  edtTotalNodeCount->SetValue(100);
  edtNodeSegmentCount->SetValue(5);
  auto* crestLayout = new QGridLayout(tsCrestNodes);
  const std::pair<QRadioButton*, TNumberBox*> rows[] = {
      {rbNodeSpacing, edtNodeSpacing}, {rbTotalNodeCount, edtTotalNodeCount}, {rbNodeSegmentCount, edtNodeSegmentCount}};
  int row = 0;
  // textEdited comes from the user's typing and not from values set in code, so filling the boxes
  // does not move the radio choice. The init-capture copies the pointer, as the binding ends with
  // the loop pass.
  for (const auto& [button, box] : rows) {
    crestLayout->addWidget(button, row, 0);
    crestLayout->addWidget(box, row++, 1);
    // Typing into a box chooses its kind of spacing.
    connect(box, &QLineEdit::textEdited, this, [button = button] { button->setChecked(true); });
  }
  // Row is 3 here, one past the last filled row; the empty row takes the spare height and keeps
  // the boxes at the top.
  crestLayout->setRowStretch(row, 1);
  pcEmbankment->addTab(tsCrestNodes, QStringLiteral("Crest Nodes"));

  tsElevations = new QWidget;
  edtStartElevation = NumberBox(tsElevations, 2, "Initial embankment elevation");
  edtEndElevation = NumberBox(tsElevations, 2, "Final embankment elevation");
  edtRaiseHeight = NumberBox(tsElevations, 2, "Raised from Start Elevation to End Elevaiton");
  auto* elevationLayout = new QFormLayout(tsElevations);
  elevationLayout->addRow(QStringLiteral("Start Elevation"), edtStartElevation);
  elevationLayout->addRow(QStringLiteral("End Elevation"), edtEndElevation);
  elevationLayout->addRow(QStringLiteral("Raise Height"), edtRaiseHeight);
  pcEmbankment->addTab(tsElevations, QStringLiteral("Elevations"));

  const TDialogButtons buttons = CreateDialogButtons(this, QStringLiteral("OK"), QStringLiteral("Cancel"));
  btnOk = buttons.Ok;
  btnCancel = buttons.Cancel;
  btnHelp = buttons.Help;
  btnHelp->setText(QStringLiteral("&Help"));
  btnOk->setDefault(true);
  // QDialog::accept is virtual, so the click lands in this class's accept and its checks.
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The clicked signal is not sent by setChecked, so loading the box does not run the handler,
  // which would write a slope into the wall.
  connect(chkRunEmbankment, &QCheckBox::clicked, this, [this] { chkRunEmbankmentClick(); });
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addStretch();
  for (QPushButton* b : {btnOk, btnCancel, btnHelp}) buttonRow->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pcEmbankment);
  layout->addLayout(buttonRow);

  // Needs all the boxes and radio buttons to exist, so it follows the building of the pages.
  LoadControls();
  // With wsOn the face is vertical and there is no slope to pick; eventFilter tests this enabled
  // state.
  lblUpstreamSlopeValue->setEnabled(!uDepositionLine || uDepositionLine->VectorDirection() != wsOn);
  pcEmbankment->setCurrentIndex(0);
}

TEmbankmentCyclone* TDlgCycloneEmbankment::Embankment() const {
  return uDepositionLine ? uDepositionLine->CycloneEmbankment.get() : nullptr;
}

// Without an embankment or a wall the value is dropped silently, so callers need no checks of
// their own.
void TDlgCycloneEmbankment::SetUpstreamSlope(double Value) {
  if (TEmbankmentCyclone* embankment = Embankment())
    if (TWallData* wall = embankment->WallData()) wall->SetUpstreamSlope(Value);
}

// The direction wsOn is answered before the wall is looked at, so such a line reads "Vertical"
// whatever slope is stored. Otherwise the sign is dropped and the slope inverted: -0.4 gives 1 /
// 0.4 and reads "1V in 2.5H".
QString TDlgCycloneEmbankment::UpstreamSlopeText() const {
  if (uDepositionLine && uDepositionLine->VectorDirection() == wsOn) return QStringLiteral("Vertical");
  TEmbankmentCyclone* embankment = Embankment();
  TWallData* wall = embankment ? embankment->WallData() : nullptr;
  if (!wall) return QStringLiteral("Not Assigned");
  const double slope = std::fabs(wall->UpstreamSlope());
  // Keeps a zero slope out of the division below.
  if (slope <= 1e-12) return QStringLiteral("Horizontal");
  return QStringLiteral("1V in ") + QString::number(std::fabs(1.0 / slope), 'f', 1) + QStringLiteral("H");
}

// Not a pure read: the wall's upstream slope is brought into line with the deposition line here,
// so opening the dialog already changes the model.
void TDlgCycloneEmbankment::LoadControls() {
  TEmbankmentCyclone* embankment = Embankment();
  if (embankment) {
    chkRunEmbankment->setChecked(embankment->RunEmbankment);
    edtCrestWidth->SetValue(embankment->CrestWidth);
    // For wsOn the wall gets -1000, a face rising 1000 per unit of run, as a vertical one has no
    // finite slope.
    if (TWallData* wall = embankment->WallData()) {
      if (uDepositionLine)
        SetUpstreamSlope(uDepositionLine->VectorDirection() == wsOn ? -1000.0 : uDepositionLine->Slope());
      // The box shows the size without the sign: a stored -0.5 appears as 0.5.
      edtDownstreamSlope->SetValue(std::fabs(wall->DownstreamSlope()));
    }
  }
  // Read after the slope was set above, because the text comes from the wall.
  lblUpstreamSlopeValue->setText(UpstreamSlopeText());

  TLineInterpolate* interpolation = embankment ? embankment->InterpolateData.get() : nullptr;
  // The kind of spacing is the class of the object, so the casts choose the radio button. A null
  // pointer fails all three casts and ends in the last branch, a spacing of 20.
  if (auto* segments = dynamic_cast<TSISegmentCount*>(interpolation)) {
    rbNodeSegmentCount->setChecked(true);
    edtNodeSegmentCount->SetValue(segments->Count);
  } else if (auto* total = dynamic_cast<TSITotalNodeCount*>(interpolation)) {
    rbTotalNodeCount->setChecked(true);
    edtTotalNodeCount->SetValue(total->Count);
  } else if (auto* spacing = dynamic_cast<TSINodeSpacing*>(interpolation)) {
    rbNodeSpacing->setChecked(true);
    edtNodeSpacing->SetValue(spacing->Spacing());
  } else {
    rbNodeSpacing->setChecked(true);
    edtNodeSpacing->SetValue(20.0);
  }

  if (embankment && embankment->RaiseElev) {
    edtStartElevation->SetValue(embankment->RaiseElev->StartElevation);
    edtEndElevation->SetValue(embankment->RaiseElev->EndElevation);
    edtRaiseHeight->SetValue(embankment->RaiseElev->RaiseHeight);
  }
}

// The filter sees the release before the label does, even when the label is disabled, hence the
// isEnabled test. True ends the event here; other events go on to QDialog.
bool TDlgCycloneEmbankment::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == lblUpstreamSlopeValue && Event->type() == QEvent::MouseButtonRelease &&
      lblUpstreamSlopeValue->isEnabled()) {
    lblUpstreamSlopeValueClick();
    return true;
  }
  return QDialog::eventFilter(Watched, Event);
}

void TDlgCycloneEmbankment::lblUpstreamSlopeValueClick() {
  if (!uDepositionLine) return;
  TVectorSlope* current = uDepositionLine->VectorSlope();
  // Without a list to pick from, the line's current slope is applied again; a null result leaves
  // line, wall and label as they were.
  TVectorSlope* chosen = SideSlopes ? PickVectorSlope(current, SideSlopes) : current;
  if (!chosen) return;
  uDepositionLine->SetSideSlope(chosen);
  SetUpstreamSlope(chosen->Slope());
  lblUpstreamSlopeValue->setText(UpstreamSlopeText());
}

// Ticking the box on a line that has a vector slope and is not wsOn copies that slope to the wall.
// Unticking it stores the nearly flat -0.001, which the label of such a line shows as "1V in
// 1000.0H".
void TDlgCycloneEmbankment::chkRunEmbankmentClick() {
  TVectorSlope* slope = uDepositionLine ? uDepositionLine->VectorSlope() : nullptr;
  if (chkRunEmbankment->isChecked() && uDepositionLine && uDepositionLine->VectorDirection() != wsOn && slope)
    SetUpstreamSlope(slope->Slope());
  else
    SetUpstreamSlope(-0.001);
  lblUpstreamSlopeValue->setText(UpstreamSlopeText());
}

// Writes first and judges last: the result concerns the crest-node entry alone, and a False does
// not take back what was stored. Without an embankment there is nothing to write and the dialog
// may close.
bool TDlgCycloneEmbankment::WriteEmbankment() {
  TEmbankmentCyclone* embankment = Embankment();
  if (!embankment) return true;
  embankment->RunEmbankment = chkRunEmbankment->isChecked();
  // A box without a number answers NaN; the crest width, downstream slope and raise height then
  // keep their stored values.
  if (const double width = edtCrestWidth->Value(); !std::isnan(width)) embankment->CrestWidth = width;
  if (TWallData* wall = embankment->WallData())
    if (const double slope = edtDownstreamSlope->Value(); !std::isnan(slope)) wall->SetDownstreamSlope(slope);
  if (embankment->RaiseElev) {
    // A blank elevation is no elevation.
    embankment->RaiseElev->StartElevation = edtStartElevation->Value();
    embankment->RaiseElev->EndElevation = edtEndElevation->Value();
    if (const double height = edtRaiseHeight->Value(); !std::isnan(height))
      embankment->RaiseElev->RaiseHeight = height;
  }

  const TInterpolateType kind = rbNodeSegmentCount->isChecked()  ? itSegmentCount
                                : rbTotalNodeCount->isChecked() ? itTotalCount
                                                                 : itSpacing;
  TNumberBox* box = kind == itSegmentCount ? edtNodeSegmentCount : kind == itTotalCount ? edtTotalNodeCount : edtNodeSpacing;
  const double value = box->Value();
  // A new object is made even when the kind stays the same, since the kind is fixed by the class.
  // What must survive the swap has to be copied over before the move below.
  std::unique_ptr<TLineInterpolate> interpolation = TLineInterpolate::Create(kind);
  // The crests keep testing points against the terrain as before.
  if (embankment->InterpolateData)
    interpolation->InterpolateOptions = embankment->InterpolateData->InterpolateOptions;
  // With a blank entry the new object keeps the spacing it was created with.
  if (!std::isnan(value)) interpolation->SetSpacing(value);
  embankment->InterpolateData = std::move(interpolation);
  // Hands the embankment its own base model again; this comes after the swap so that the setter
  // finds the new interpolation in place.
  embankment->SetBaseModel(embankment->BaseModel());
  // NaN > 0 is false, so a blank entry counts as invalid just like 0. Either one keeps the dialog
  // open while the embankment is generated, and is let through when it is not.
  const bool valid = value > 0;
  return valid || !embankment->RunEmbankment;
}

void TDlgCycloneEmbankment::accept() {
  if (WriteEmbankment()) QDialog::accept();
}
