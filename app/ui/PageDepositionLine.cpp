/*
 * Builds the page that edits the active deposition line: open or closed, deposition side, vector
 * direction and vector spacing. Fills copy the line into the controls while FFilling is non-zero,
 * and the toggle handlers stay quiet during that time. A click compares the control with the line,
 * pushes an undo item for most settings, changes the line, recalculates the deposition type where
 * it depends on the setting, and marks line and page as changed. Closing matters most: the
 * automatic options apply only to closed lines, so a change of closure refreshes both direction
 * groups.
 */
#include "app/ui/PageDepositionLine.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/ui/PageEditing.h"
#include "core/Platform.h"
#include "core/ui/NumberBox.h"
#include "deposition/geometry/DepositionLine.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/ui/UndoDepositionControls.h"
#include "deposition/run/ModelDataVeskTD.h"

namespace PageDepositionLineLayout {
// Caption and hint are read as Latin-1, so the literals passed in must stay within that character
// set. The parent owns the button and also decides which radio buttons exclude each other.
QRadioButton* Radio(QWidget* Parent, const char* Caption, const char* Hint) {
  auto* button = new QRadioButton(QString::fromLatin1(Caption), Parent);
  button->setToolTip(QString::fromLatin1(Hint));
  return button;
}

QCheckBox* Check(QWidget* Parent, const char* Caption, const char* Hint) {
  auto* box = new QCheckBox(QString::fromLatin1(Caption), Parent);
  box->setToolTip(QString::fromLatin1(Hint));
  return box;
}
}  // namespace PageDepositionLineLayout


// Starts with the count mode chosen and the spacing box disabled, the same pairing the fill and
// VectorSpacingClick keep later. Handlers are connected last, so the default checks reach none of
// them.
TPageDepositionLine::TPageDepositionLine(IDepositionLinePageHost& AHost, QWidget* AParent)
    : QWidget(AParent), FHost(AHost) {
  using PageDepositionLineLayout::Check;
  using PageDepositionLineLayout::Radio;
  setWindowTitle(QStringLiteral("Deposition Line Data"));
  chkDepositionLineActive = Check(this, "Active", "Enable or disable deposition");
  chkClosedBoundary = Check(this, "Boundary Closed", "Closed or open  boundary");

  gbAuto = new QGroupBox(QStringLiteral("Auto"), this);
  chkAutoDepositionDirection =
      Check(gbAuto, "Deposition Direction",
            "Automatically determine the deposition Direction (inside the boundary if closed)");
  chkAutoVectorDirection =
      Check(gbAuto, "Vector Direction",
            "Automatically determine the Vector movement direction (inside the boundary if closed)");
  auto* autoLayout = new QVBoxLayout(gbAuto);
  autoLayout->addWidget(chkAutoDepositionDirection);
  autoLayout->addWidget(chkAutoVectorDirection);

  gbDepositionDirection = new QGroupBox(QStringLiteral("Deposition Direction"), this);
  // The captions of left and right here, and of inside and outside below, are starting texts;
  // SetDirectionCaptions replaces them according to whether the line is closed.
  rbLeft = Radio(gbDepositionDirection, "Left of Line", "As defined from first to second point");
  rbRight = Radio(gbDepositionDirection, "Right of Line", "As defined from first to second point");
  rbOn = Radio(gbDepositionDirection, "360 Degrees", "Circular Deposition");
  rbLeft->setChecked(true);
  auto* sideLayout = new QVBoxLayout(gbDepositionDirection);
  for (QRadioButton* rb : {rbLeft, rbRight, rbOn}) sideLayout->addWidget(rb);

  gbVectorDirection = new QGroupBox(QStringLiteral("Vector Direction"), this);
  gbVectorDirection->setToolTip(QStringLiteral("Deposition Vector Movement Direction"));
  rbInsideBoundary =
      Radio(gbVectorDirection, "Inside Boundary", "Direction of Vector Movement (Upstream or Downstream)");
  rbOutsideBoundary =
      Radio(gbVectorDirection, "Outside Boundary", "Direction of Vector Movement (Upstream or Downstream)");
  rbOnBoundary = Radio(gbVectorDirection, "On Boundary (Vertical)", "Deposition Point Raised Vertically");
  rbInsideBoundary->setChecked(true);
  auto* directionLayout = new QVBoxLayout(gbVectorDirection);
  for (QRadioButton* rb : {rbInsideBoundary, rbOutsideBoundary, rbOnBoundary}) directionLayout->addWidget(rb);

  gbVectorSpacing = new QGroupBox(QStringLiteral("Vector Spacing"), this);
  rbFixedNoVectors = Radio(gbVectorSpacing, "Fixed Number of Vectors", "A fixed number of vectors per line interval");
  rbFixedDistance = Radio(gbVectorSpacing, "Fixed Vector Spacing", "Fixed distance between vectors");
  rbFixedNoVectors->setChecked(true);
  const QString boxHint = QStringLiteral("The number of (per line segment) or spacing between vectors");
  edtVectorCount = new TNumberBox(gbVectorSpacing);
  edtVectorCount->SetDisplayFormat(QStringLiteral(",0;(,0)"));
  edtVectorCount->setToolTip(boxHint);
  edtVectorSpacing = new TNumberBox(gbVectorSpacing);
  edtVectorSpacing->SetDisplayFormat(QStringLiteral(",0.0;(,0.0)"));
  edtVectorSpacing->setToolTip(boxHint);
  // Only the box of the chosen spacing mode is editable, and the count mode was checked just
  // above.
  edtVectorSpacing->setEnabled(false);
  auto* spacingLayout = new QGridLayout(gbVectorSpacing);
  spacingLayout->addWidget(rbFixedNoVectors, 0, 0);
  spacingLayout->addWidget(edtVectorCount, 0, 1);
  spacingLayout->addWidget(rbFixedDistance, 1, 0);
  spacingLayout->addWidget(edtVectorSpacing, 1, 1);

  lblDepositionType = new QLabel(QStringLiteral("UPSTREAM DEPOSITION"), this);
  QFont bold = lblDepositionType->font();
  bold.setBold(true);
  lblDepositionType->setFont(bold);
  btnOptions = new QPushButton(QStringLiteral("Model Options"), this);
  btnOptions->setToolTip(QStringLiteral("Set model options"));
  btnEmbankment = new QPushButton(QStringLiteral("Embankment"), this);
  btnEmbankment->setToolTip(QStringLiteral("Set embankment options"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnOptions);
  buttons->addWidget(btnEmbankment);

  // One column: the data panel is narrow.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(chkDepositionLineActive);
  layout->addWidget(chkClosedBoundary);
  // The casts give the braced list a single element type; without them the loop cannot deduce one
  // from a mix of widget classes if the groups ever differ.
  for (QWidget* group : {static_cast<QWidget*>(gbAuto), static_cast<QWidget*>(gbDepositionDirection),
                         static_cast<QWidget*>(gbVectorDirection), static_cast<QWidget*>(gbVectorSpacing)})
    layout->addWidget(group);
  layout->addWidget(lblDepositionType);
  layout->addLayout(buttons);
  layout->addStretch();

  // All pairs must have the same type for this list to compile, so each handler listed has to be a
  // member function with the same signature.
  for (const auto& [box, handler] :
       {std::pair{chkDepositionLineActive, &TPageDepositionLine::chkDepositionLineActiveClick},
        std::pair{chkClosedBoundary, &TPageDepositionLine::ClosedBoundaryChanged},
        std::pair{chkAutoDepositionDirection, &TPageDepositionLine::chkAutoDepositionDirectionClick},
        std::pair{chkAutoVectorDirection, &TPageDepositionLine::chkAutoVectorDirectionClick}})
    OnToggledUnlessFilling(this, box, FFilling, handler);
  // Wraps the two conditions shared by the radio buttons: react to the button going on, not to the
  // one going off, and do nothing while a fill is setting them. The counter is read when the
  // signal arrives, not when it is connected.
  const auto onRadio = [this](QRadioButton* Button, std::function<void()> Handler) {
    connect(Button, &QRadioButton::toggled, this, [this, Handler](bool Checked) {
      if (Checked && FFilling == 0) Handler();
    });
  };
  onRadio(rbLeft, [this] { DepositionSideClick(wsLeft); });
  onRadio(rbRight, [this] { DepositionSideClick(wsRight); });
  onRadio(rbOn, [this] { DepositionSideClick(wsOn); });
  // Vector directions reuse the side values: wsLeft is inside the boundary, wsRight outside and
  // wsOn vertical. DirectionButton makes the same translation backwards.
  onRadio(rbInsideBoundary, [this] { VectorDirectionClick(wsLeft); });
  onRadio(rbOutsideBoundary, [this] { VectorDirectionClick(wsRight); });
  onRadio(rbOnBoundary, [this] { VectorDirectionClick(wsOn); });
  onRadio(rbFixedDistance, [this] { VectorSpacingClick(true); });
  onRadio(rbFixedNoVectors, [this] { VectorSpacingClick(false); });
  // The number boxes have no FFilling test. Their commits compare with the stored number and do
  // nothing to the line when it is the same.
  connect(edtVectorCount, &QLineEdit::editingFinished, this, [this] { CommitVectorCount(); });
  connect(edtVectorSpacing, &QLineEdit::editingFinished, this, [this] { CommitVectorSpacing(); });
  connect(btnOptions, &QPushButton::clicked, this, [this] { btnOptionsClick(); });
  connect(btnEmbankment, &QPushButton::clicked, this, [this] { btnEmbankmentClick(); });
}

// Null when the host's list is missing or is not a deposition line; the handlers treat both as
// nothing to edit.
TDepositionLine* TPageDepositionLine::ActiveLine() const {
  return dynamic_cast<TDepositionLine*>(FHost.PageDataList());
}

// Accepts a null line and a line without vectors, so callers need one test on the result. A
// non-null result also proves the line non-null. The pointer is borrowed: the line's vectors keep
// ownership.
TDepositionVectorData* TPageDepositionLine::GenData(TDepositionLine* Line) const {
  return Line && Line->DepositionVectors ? Line->DepositionVectors->VectorGenData.get() : nullptr;
}

// Any side other than left or right maps to the 360 degree button, so the result is never null.
QRadioButton* TPageDepositionLine::SideButton(TWhichSide Side) const {
  return Side == wsLeft ? rbLeft : Side == wsRight ? rbRight : rbOn;
}

QRadioButton* TPageDepositionLine::DirectionButton(TWhichSide Direction) const {
  return Direction == wsLeft ? rbInsideBoundary : Direction == wsRight ? rbOutsideBoundary : rbOnBoundary;
}

// Marks the line's own data as well as the page. chkDepositionLineActiveClick bypasses this on
// purpose and marks the page alone. The line must not be null.
void TPageDepositionLine::MarkChanged(TDepositionLine* Line) {
  Line->SetDataChanged(true);
  FHost.SetPageDataChanged();
}

QString TPageDepositionLine::DepositionTypeText(int Type) {
  switch (Type) {
    case dtUpstream:
      return QStringLiteral("UPSTREAM DEPOSITION");
    case dtDownstream:
      return QStringLiteral("DOWNSTREAM DEPOSITION");
    case dtCentreLine:
      return QStringLiteral("CENTRELINE DEPOSITION");
    case dtUpstreamEmbankment:
      return QStringLiteral("UPSTREAM DEPOSITION (EMBANKMENT)");
    case dtDownStreamEmbankment:
      return QStringLiteral("DOWNSTREAM DEPOSITION (EMBANKMENT)");
    case dtCentreLineEmbankment:
      return QStringLiteral("CENTRELINE DEPOSITION (EMBANKMENT)");
    // Also covers dtNone, which ShowDepositionType passes when there is no active line.
    default:
      return QStringLiteral("CUSTOM DEPOSITION");
  }
}

// --- Fill and enabling

void TPageDepositionLine::GetDepositionLineData() {
  TDepositionLine* line = ActiveLine();
  if (!line || !FHost.LinesShown()) return;
  // Both guards last to the end of the method: one keeps undo items from being recorded, the other
  // keeps the toggle handlers from running while the controls are set one after another.
  const TUndoSuspend suspend(FHost.PageUndoRedo());
  const TPageFilling filling(FFilling);
  chkDepositionLineActive->setChecked(line->Enabled());
  chkClosedBoundary->setChecked(line->Closed());
  // A line without generation data leaves the spacing group as it was; the direction and type
  // parts below are still refreshed.
  if (TDepositionVectorData* gen = GenData(line)) {
    // The stored mode decides both the button and which box can be edited, so button and box
    // cannot disagree after a fill.
    const bool interval = gen->GenType == vgtInterval;
    rbFixedDistance->setChecked(interval);
    rbFixedNoVectors->setChecked(!interval);
    edtVectorCount->SetValue(gen->Count);
    edtVectorCount->setEnabled(!interval);
    edtVectorSpacing->SetValue(gen->Spacing);
    edtVectorSpacing->setEnabled(interval);
  }
  // Each of these three fetches the line again and checks it, so they can also be called alone, as
  // the handlers do.
  UpdateDepositionDirectionControls();
  ShowVectorDirection();
  ShowDepositionType();
}

void TPageDepositionLine::UpdateDepositionDirectionControls() {
  TDepositionLine* line = ActiveLine();
  if (!line || !FHost.LinePageShown()) return;
  // The callers may already be filling. FFilling is tested against zero, so a nested fill must not
  // end the outer one early; it has to be a count and not a flag.
  const TPageFilling filling(FFilling);
  const bool closed = line->Closed();
  chkAutoDepositionDirection->setEnabled(closed);
  // The box shows the option in effect, not the stored flag: an open line shows it unchecked even
  // when AutoDepositionSide is still set, and the flag takes effect again once the line is closed.
  chkAutoDepositionDirection->setChecked(closed && line->AutoDepositionSide);
  chkAutoVectorDirection->setEnabled(closed);
  const bool automatic = closed && line->AutoDepositionSide;
  if (automatic) {
    rbLeft->setChecked(true);
    // This refresh also writes to the line: with the automatic option in effect the side is set to
    // left, which means inside for a closed boundary. No undo item or change mark is made here;
    // the click handlers take care of those.
    line->SetDepositionSide(wsLeft);
  } else {
    // The stored side is shown and not the effective one, because the two can differ for a closed
    // line.
    SideButton(line->StoredDepositionSide())->setChecked(true);
  }
  gbDepositionDirection->setEnabled(!automatic);
  for (QRadioButton* rb : {rbLeft, rbRight, rbOn}) rb->setEnabled(!automatic);
  SetDirectionCaptions();
}

void TPageDepositionLine::SetDirectionCaptions() {
  TDepositionLine* line = ActiveLine();
  // Inside and outside make sense only for a closed line. Without a line, or when lines are not
  // shown, the texts fall back to left and right.
  const bool boundary = FHost.LinesShown() && line && line->Closed();
  const QString left = boundary ? QStringLiteral("Inside Boundary") : QStringLiteral("Left of Line");
  const QString right = boundary ? QStringLiteral("Outside Boundary") : QStringLiteral("Right of Line");
  rbLeft->setText(left);
  // The first two buttons of both groups share their texts, so side and direction always speak of
  // the line in the same terms.
  rbInsideBoundary->setText(left);
  rbRight->setText(right);
  rbOutsideBoundary->setText(right);
}

void TPageDepositionLine::ShowVectorDirection() {
  TDepositionLine* line = ActiveLine();
  if (!line) return;
  const TPageFilling filling(FFilling);
  const bool closed = line->Closed();
  // Like the deposition option, the automatic direction shows as checked only on a closed line,
  // whatever flag is stored.
  chkAutoVectorDirection->setChecked(closed && line->AutoVectorDirection);
  DirectionButton(line->StoredVectorDirection())->setChecked(true);
  // The direction can be chosen by hand unless the line is closed and automatic. An open line
  // therefore has these buttons enabled.
  EnableVectorDirection(!(closed && chkAutoVectorDirection->isChecked()));
}

void TPageDepositionLine::EnableVectorDirection(bool Enabled) {
  gbVectorDirection->setEnabled(Enabled);
  for (QRadioButton* rb : {rbInsideBoundary, rbOutsideBoundary, rbOnBoundary}) rb->setEnabled(Enabled);
}

void TPageDepositionLine::ShowDepositionType() {
  if (!FHost.LinesShown()) return;
  TDepositionLine* line = ActiveLine();
  lblDepositionType->setText(DepositionTypeText(line ? line->GetDepositionType() : dtNone));
}

// Switches the listed controls together without looking at the line. Enabling also turns on both
// spacing boxes and the automatic options, whatever the line allows, so the finer states come from
// a fill made afterwards. The Active box is not in the list and keeps its own state.
void TPageDepositionLine::SetDepositionLineControlsEnabled(bool Enabled) {
  for (QWidget* w : std::initializer_list<QWidget*>{
           btnOptions, btnEmbankment, chkClosedBoundary, chkAutoDepositionDirection, chkAutoVectorDirection, rbLeft,
           rbRight, rbOn, rbInsideBoundary, rbOutsideBoundary, rbOnBoundary, rbFixedNoVectors, rbFixedDistance,
           edtVectorCount, edtVectorSpacing})
    w->setEnabled(Enabled);
}

// --- Check boxes

void TPageDepositionLine::chkDepositionLineActiveClick() {
  TDepositionLine* line = ActiveLine();
  // Equal states mean there is nothing to store, so the project is not marked as changed for a
  // mere refresh.
  if (!line || chkDepositionLineActive->isChecked() == line->Enabled()) return;
  // Not an edit of the vectors' data (no undo, the vectors stay valid), but
  // the project changed: it is stored.
  line->SetEnabled(chkDepositionLineActive->isChecked());
  FHost.SetPageDataChanged();
  FHost.LineViewsChanged(line);
}

void TPageDepositionLine::ClosedBoundaryChanged() {
  TDepositionLine* line = ActiveLine();
  if (!line || chkClosedBoundary->isChecked() == line->Closed()) return;
  // Recorded while the line still has its old closure; the check box already shows the new one.
  PushPageUndo(FHost, std::make_shared<TUndoDepositionLineCheckBox>(chkClosedBoundary, line));
  line->SetClosed(chkClosedBoundary->isChecked());
  // Follows SetClosed because the automatic options, the stored side shown and the captions all
  // depend on the new closure.
  UpdateDepositionDirectionControls();
  ShowVectorDirection();
  // UpdateDepositionDirectionControls returns early when the line page is not shown. Setting the
  // two boxes and the captions here as well keeps them right in that case.
  chkAutoDepositionDirection->setEnabled(chkClosedBoundary->isChecked());
  chkAutoVectorDirection->setEnabled(chkClosedBoundary->isChecked());
  SetDirectionCaptions();
  // The type is recalculated after the side may have been set to left above, and only then shown;
  // ShowDepositionType just reads the line's result.
  line->UpdateDepositionType();
  ShowDepositionType();
  FHost.LineViewsChanged(line);
  MarkChanged(line);
}

void TPageDepositionLine::chkAutoDepositionDirectionClick() {
  TDepositionLine* line = ActiveLine();
  // Compares with the stored flag, so a check that matches the line leaves no undo item.
  if (!line || chkAutoDepositionDirection->isChecked() == line->AutoDepositionSide) return;
  PushPageUndo(FHost, std::make_shared<TUndoDepositionLineCheckBox>(chkAutoDepositionDirection, line));
  line->AutoDepositionSide = chkAutoDepositionDirection->isChecked();
  // Needs the new flag: switched on, it checks left, stores that side and locks the group;
  // switched off, it shows the stored side and unlocks the group.
  UpdateDepositionDirectionControls();
  line->UpdateDepositionType();
  ShowDepositionType();
  MarkChanged(line);
}

void TPageDepositionLine::chkAutoVectorDirectionClick() {
  TDepositionLine* line = ActiveLine();
  if (!line || chkAutoVectorDirection->isChecked() == line->AutoVectorDirection) return;
  PushPageUndo(FHost, std::make_shared<TUndoDepositionLineCheckBox>(chkAutoVectorDirection, line));
  line->AutoVectorDirection = chkAutoVectorDirection->isChecked();
  if (line->AutoVectorDirection) {
    EnableVectorDirection(false);
    // Automatic means inside. The line is given that direction directly, because the radio button
    // is then checked under the filling guard and its handler will not store it.
    line->StoreVectorDirection(wsLeft);
    const TPageFilling filling(FFilling);
    rbInsideBoundary->setChecked(true);
  } else {
    // The direction chosen by the automatic option stays stored; switching it off merely lets the
    // user change it.
    EnableVectorDirection(true);
  }
  line->UpdateDepositionType();
  ShowDepositionType();
  MarkChanged(line);
}

// Brings the page in line with a closure that was changed on the line itself and not through the
// check box. It adds no undo item and no change mark.
void TPageDepositionLine::LineClosedByCommand() {
  TDepositionLine* line = ActiveLine();
  if (!line) return;
  {
    // The guard covers only the check box; the calls after the block set their own where they need
    // it. Without it the toggle would run ClosedBoundaryChanged.
    const TPageFilling filling(FFilling);
    chkClosedBoundary->setChecked(line->Closed());
  }
  UpdateDepositionDirectionControls();
  ShowVectorDirection();
  SetDirectionCaptions();
  ShowDepositionType();
}

// --- Radio buttons

void TPageDepositionLine::DepositionSideClick(TWhichSide Side) {
  TDepositionLine* line = ActiveLine();
  if (!line) return;
  // Left and right are compared with the stored side, on with the effective one. Take a closed
  // line stored as left whose effective side is right: a click on right must go through, and
  // comparing with the effective side would drop it.
  if (Side == wsOn ? line->DepositionSide() == wsOn : line->StoredDepositionSide() == Side) return;
  // The button shown before the click is the one of the stored side (for a
  // closed clockwise line the effective side is the other one).
  PushPageUndo(FHost, std::make_shared<TUndoDepositionLineRadioButton>(SideButton(line->StoredDepositionSide()),
                                                                       SideButton(Side), line));
  line->SetDepositionSide(Side);
  line->UpdateDepositionType();
  ShowDepositionType();
  MarkChanged(line);
}

void TPageDepositionLine::VectorDirectionClick(TWhichSide Direction) {
  TDepositionLine* line = ActiveLine();
  if (!line) return;
  // The same rule as for the deposition side: stored value for inside and outside, effective value
  // for vertical.
  if (Direction == wsOn ? line->VectorDirection() == wsOn : line->StoredVectorDirection() == Direction) return;
  PushPageUndo(FHost, std::make_shared<TUndoDepositionLineRadioButton>(
                          DirectionButton(line->StoredVectorDirection()), DirectionButton(Direction), line));
  if (Direction == wsRight)
    line->SetVectorDirection(wsRight);
  else
    line->StoreVectorDirection(Direction);
  // A change of direction can give another deposition type, so it ends in the fuller commit that
  // also looks after side slopes and the grid.
  CommitDepositionType(line);
}

void TPageDepositionLine::CommitDepositionType(TDepositionLine* Line) {
  // The type comes first, so that the side slopes, the label and the grid are all handled with the
  // new type in place.
  Line->UpdateDepositionType();
  // Without a model there are no side slopes to pass on, and this step is skipped while the rest
  // of the commit goes ahead.
  if (TModelDataVeskTD* model = FHost.PageModel()) Line->EnsureSideSlopes(model->SideSlopes.get());
  ShowDepositionType();
  FHost.ReloadGrid();
  MarkChanged(Line);
}

void TPageDepositionLine::VectorSpacingClick(bool FixedDistance) {
  TDepositionLine* line = ActiveLine();
  TDepositionVectorData* gen = GenData(line);
  // Enough to protect the line as well, since GenData gives null for a null line.
  if (!gen) return;
  const TVectorGenType type = FixedDistance ? vgtInterval : vgtNoPoints;
  if (gen->GenType == type) return;
  QRadioButton* clicked = FixedDistance ? rbFixedDistance : rbFixedNoVectors;
  QRadioButton* other = FixedDistance ? rbFixedNoVectors : rbFixedDistance;
  // The button being left is known without asking the line: there are two modes, and the early
  // return has ruled out the current one.
  PushPageUndo(FHost, std::make_shared<TUndoDepositionLineRadioButton>(other, clicked, line));
  gen->GenType = type;
  // Moves editing to the box of the new mode. The number in the other box stays stored and is used
  // again when the mode is switched back.
  edtVectorSpacing->setEnabled(FixedDistance);
  edtVectorCount->setEnabled(!FixedDistance);
  MarkChanged(line);
}

// --- Number boxes

bool TPageDepositionLine::CommitVectorCount() {
  TDepositionLine* line = ActiveLine();
  TDepositionVectorData* gen = GenData(line);
  if (!gen) return false;
  const double value = edtVectorCount->Value();
  bool changed = false;
  if (!std::isnan(value)) {
    // Rounds, drops the sign and limits to the largest 32-bit int before the cast, which would
    // otherwise be undefined for larger numbers. So -4.6 becomes 5, 0.3 becomes 0 and is raised to
    // 1 below, and 3e9 becomes 2147483647.
    const double whole = std::min(std::fabs(std::round(value)), 2147483647.0);
    const int count = std::max(1, static_cast<int>(whole));
    if (count != gen->Count) {
      PushPageUndo(FHost, std::make_shared<TUndoDepositionLineVectorCount>(edtVectorCount, line));
      gen->Count = count;
      MarkChanged(line);
      changed = true;
    }
  }
  // Written back in every case, so the box ends up showing the stored count after an adjusted,
  // unchanged or unusable entry.
  edtVectorCount->SetValue(gen->Count);
  return changed;
}

bool TPageDepositionLine::CommitVectorSpacing() {
  TDepositionLine* line = ActiveLine();
  TDepositionVectorData* gen = GenData(line);
  if (!gen) return false;
  const double value = edtVectorSpacing->Value();
  bool changed = false;
  // NaN has to be excluded before clamping, as std::clamp gives no useful bound for it. The box
  // then returns to the stored spacing.
  if (!std::isnan(value)) {
    // The sign is not dropped here as it is for the count: 0.02 and -5 both become 0.1, and 2e9
    // becomes 1e9.
    const double spacing = std::clamp(value, 0.1, 1e9);
    if (!PageValuesEqual(spacing, gen->Spacing)) {
      PushPageUndo(FHost, std::make_shared<TUndoDepositionLineVectorSpacing>(edtVectorSpacing, line));
      gen->Spacing = spacing;
      MarkChanged(line);
      changed = true;
    }
  }
  edtVectorSpacing->SetValue(gen->Spacing);
  return changed;
}

// --- Buttons

void TPageDepositionLine::btnOptionsClick() {
  TModelDataVeskTD* model = FHost.PageModel();
  // The options need an active line in the model's own list, so this asks the model and not the
  // page's ActiveLine.
  if (!model || !model->DepositionLines->ActiveData()) {
    MessageDlg(NoLinesText, mtError, {mbOK});
    return;
  }
  FHost.ShowModelOptions();
}

void TPageDepositionLine::btnEmbankmentClick() {
  TModelDataVeskTD* model = FHost.PageModel();
  TDepositionLine* line = ActiveLine();
  // When the page's list is not a deposition line, the model's active line is used instead, so the
  // button still works. With no model either, the message below is shown.
  if (!line && model) line = model->DepositionLines->ActiveData();
  if (!line) {
    MessageDlg(NoLinesText, mtError, {mbOK});
    return;
  }
  FHost.ShowEmbankmentDialog(line);
  // The type is recalculated after the dialog because the embankment settings are part of what
  // decides it: upstream, downstream and centreline each have an embankment variant.
  line->UpdateDepositionType();
  ShowDepositionType();
}
