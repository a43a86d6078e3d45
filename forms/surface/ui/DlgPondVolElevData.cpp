/*
 * Builds the modeless pond form, checks its entries and ends it with a result its caller can read.
 * A seed enters through SetPoint, from the constructor or from a pick, and lands both in FPoint
 * and in the boxes; typing changes only the boxes, and btnOkClick compares the two. Stored choices
 * are read once the controls exist and written back by the destructor. Ending hides the form
 * without freeing it, so its values stay readable.
 */
#include "forms/surface/ui/DlgPondVolElevData.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "core/Platform.h"
#include "core/VeskIniFile.h"
#include "core/ui/NumberBox.h"

// Names the settings section for both the constructor and the destructor; with another text,
// choices already stored would no longer be found.
const QString TDlgPondVolElevData::Section = QStringLiteral("Pond");

namespace {
TNumberBox* PondBox(QWidget* Parent, int Decimals, const QString& Hint) {
  auto* box = new TNumberBox(Parent);
  box->SetDecimals(Decimals);
  box->setToolTip(Hint);
  return box;
}
}  // namespace

// The pick callback may be empty, in which case "Select Point" merely hides and shows the form.
// APoint is shown last, after the settings are read, and the focus goes to the elevation because
// the seed is normally filled in already.
TDlgPondVolElevData::TDlgPondVolElevData(QWidget* AOwner, const TCoOrd& APoint, TGetInitCoOrd AGetInitCoOrd)
    : QDialog(AOwner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      FGetInitCoOrd(std::move(AGetInitCoOrd)) {
  setWindowTitle(QStringLiteral("Pond"));
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  edtXCoOrd = PondBox(this, 2, QStringLiteral("The x-coordinate of a point in the pond"));
  edtYCoOrd = PondBox(this, 2, QStringLiteral("The y-coordinate of a point in the pond"));
  edtMaxElevation = PondBox(this, 2, QStringLiteral("The pond maximum elevation"));
  edtInterval = PondBox(this, 3, QStringLiteral("The volume elevation depth interval"));
  edtInterval->SetValue(0.5);
  btnSelectPoint = new QPushButton(QStringLiteral("Select Point"), this);
  btnSelectPoint->setToolTip(QStringLiteral("Select a point on the graphic"));
  const auto row = [this, grid](int Row, const QString& Caption, QWidget* Box) {
    auto* label = new QLabel(Caption, this);
    label->setBuddy(Box);
    grid->addWidget(label, Row, 0);
    grid->addWidget(Box, Row, 1);
  };
  row(0, QStringLiteral("X Co-Ordinate"), edtXCoOrd);
  row(1, QStringLiteral("Y Co-Ordinate"), edtYCoOrd);
  // Spans rows 0 and 1, beside both the X and the Y box, since one pick fills the two.
  grid->addWidget(btnSelectPoint, 0, 2, 2, 1);
  row(2, QStringLiteral("Maximum Pond Elevation"), edtMaxElevation);
  row(3, QStringLiteral("Volume Elevation Interval"), edtInterval);
  layout->addLayout(grid);
  chkGenerateBoundaryStrings = new QCheckBox(QStringLiteral("Generate Boundary String(s)"), this);
  chkGenerateBoundaryStrings->setToolTip(QStringLiteral("Generate pond boundary string(s)"));
  chkViewCurve = new QCheckBox(QStringLiteral("View Curve"), this);
  chkViewCurve->setToolTip(QStringLiteral("View volume elevation curve following pond generation"));
  chkCopyToClipboard = new QCheckBox(QStringLiteral("Copy Curve Data to Clipboard"), this);
  chkCopyToClipboard->setToolTip(QStringLiteral("Copy volume elevation curve to clipboard following pond generation"));
  for (QCheckBox* box : {chkGenerateBoundaryStrings, chkViewCurve, chkCopyToClipboard}) layout->addWidget(box);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnOk = new QPushButton(QStringLiteral("Ok"), this);
  btnOk->setDefault(true);
  btnHelp = new QPushButton(QStringLiteral("&Help"), this);
  btnHelp->setEnabled(false);  // no help viewer
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  for (QPushButton* button : {btnOk, btnHelp, btnCancel}) buttons->addWidget(button);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(btnSelectPoint, &QPushButton::clicked, this, [this] { btnSelectPointClick(); });

  // The interval falls back to 0.5. Its lower bound is the smallest positive normal double, which
  // shuts out zero and negative values that btnOkClick would refuse.
  TVeskIniFile ini(DefaultIniName());
  chkGenerateBoundaryStrings->setChecked(ini.ReadBool(Section, QStringLiteral("BoundaryStrings"), false));
  chkCopyToClipboard->setChecked(ini.ReadBool(Section, QStringLiteral("CopyToClipboard"), false));
  chkViewCurve->setChecked(ini.ReadBool(Section, QStringLiteral("ViewGraph"), false));
  // An interval the form would refuse is not offered.
  edtInterval->SetValue(ini.ReadFloat(Section, QStringLiteral("ElevationInterval"), 0.5,
                                      std::numeric_limits<double>::min(), std::numeric_limits<double>::max()));
  SetPoint(APoint);
  edtMaxElevation->setFocus();
}

// Child widgets are deleted later, by the QWidget base destructor, so the boxes can still be read
// here.
TDlgPondVolElevData::~TDlgPondVolElevData() {
  TVeskIniFile ini(DefaultIniName());
  ini.WriteBool(Section, QStringLiteral("BoundaryStrings"), chkGenerateBoundaryStrings->isChecked());
  ini.WriteBool(Section, QStringLiteral("CopyToClipboard"), chkCopyToClipboard->isChecked());
  ini.WriteBool(Section, QStringLiteral("ViewGraph"), chkViewCurve->isChecked());
  // A box without a number keeps what was stored.
  const double interval = edtInterval->Value();
  // Value() is not finite for a box without a number.
  if (std::isfinite(interval)) ini.WriteFloat(Section, QStringLiteral("ElevationInterval"), interval);
}

// The surface elevation of the seed also becomes the starting pond level, which the user then
// raises.
void TDlgPondVolElevData::SetPoint(const TCoOrd& Value) {
  FPoint = Value;
  edtXCoOrd->SetValue(Value.x);
  edtYCoOrd->SetValue(Value.y);
  edtMaxElevation->SetValue(Value.z);
}

// Read from the boxes and not from FPoint, so coordinates typed by hand count.
TCoOrd TDlgPondVolElevData::CoOrd() const { return TCoOrd(edtXCoOrd->Value(), edtYCoOrd->Value(), MaxElevation()); }
double TDlgPondVolElevData::MaxElevation() const { return edtMaxElevation->Value(); }
double TDlgPondVolElevData::Interval() const { return edtInterval->Value(); }

void TDlgPondVolElevData::btnSelectPointClick() {
  // The form stays on top of other windows, so it has to go before the user can pick in the view.
  hide();
  bool taken = false;
  try {
    if (FGetInitCoOrd) {
      const TCoOrd picked = FGetInitCoOrd(QStringLiteral("Select a point in the pond basin"));
      // An invalid point leaves FPoint and the boxes as they were; the focus then goes to X
      // instead of the elevation.
      if (picked.Valid()) {
        SetPoint(picked);
        taken = true;
      }
    }
  } catch (...) {
    // Without this a throwing pick would leave the form hidden and without a result while its
    // caller waits.
    show();
    throw;
  }
  show();
  (taken ? edtMaxElevation : edtXCoOrd)->setFocus();
}

// The elevation is checked against FPoint only while X and Y are both within 0.1 of it. With a
// seed of (100, 200, 50), X at 100.05 and a level of 49.5 give the warning and put 50 in the box;
// with X at 100.5 the ground level is unknown and the check is skipped. The negated comparison
// also catches a level that is not a number.
void TDlgPondVolElevData::btnOkClick() {
  const double elevation = MaxElevation();
  // Only while the seed is still the picked point is its elevation known.
  if (FPoint.Valid() && std::fabs(edtXCoOrd->Value() - FPoint.x) <= 0.1 &&
      std::fabs(edtYCoOrd->Value() - FPoint.y) <= 0.1 && !(elevation >= FPoint.z)) {
    MessageDlg(QStringLiteral("The pond elevation must be above the surface"), mtWarning, {mbOK});
    edtMaxElevation->SetValue(FPoint.z);
    edtMaxElevation->setFocus();
    return;
  }
  // Written as a negation so that a box without a number is refused along with zero and negatives.
  if (!(Interval() > 0)) {
    MessageDlg(QStringLiteral("The elevation interval must be greater than zero."), mtWarning, {mbOK});
    edtInterval->setFocus();
    return;
  }
  // Numbers the flood needs: a seed and a level.
  for (TNumberBox* box : {edtXCoOrd, edtYCoOrd, edtMaxElevation})
    if (!VerifyNumberBox(*box)) return;
  done(mrOk);
}

// Escape arrives here. QDialog's own reject would end with result 0, which closeEvent takes to
// mean that no choice was made.
void TDlgPondVolElevData::reject() { done(mrCancel); }

void TDlgPondVolElevData::closeEvent(QCloseEvent* Event) {
  // A result that is already set, such as mrOk, is kept.
  if (result() == 0) setResult(mrCancel);
  Event->ignore();
  hide();
}
