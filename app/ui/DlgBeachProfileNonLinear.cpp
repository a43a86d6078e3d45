/*
 * Asks for a point count, a shape factor and, for a defined profile, a length and a fall, and
 * replaces the profile's points with the curve they give. The radio buttons write the model into
 * the profile at once, whereas the points change only when OK passes the checks in Apply. The
 * model found at opening is therefore kept, so that a switch can be undone after either way of
 * closing. The resulting undo item waits in FUndoItem until TakeUndoItem hands it over.
 */
#include "app/ui/DlgBeachProfileNonLinear.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "core/Platform.h"
#include "core/SysUtils.h"
#include "core/UndoDataList.h"
#include "core/UndoListData.h"
#include "core/ui/DialogButtons.h"
#include "deposition/inputs/ProfileLinear.h"

// AProfile is read in the initialiser list, so it must not be null, and it has to outlive the
// dialog, which changes it directly.
TDlgBeachProfileNonLinear::TDlgBeachProfileNonLinear(QWidget* AOwner, TProfileLinear* AProfile)
    : QDialog(AOwner), FProfile(AProfile), FOpenModel(AProfile->ProfileModel) {
  setWindowTitle(QStringLiteral("Non-linear Beach Profile"));
  auto* gbType = new QGroupBox(QStringLiteral("Profile Type"), this);
  rbtnDefined = new QRadioButton(QStringLiteral("Defined Profile"), gbType);
  rbtnMaster = new QRadioButton(QStringLiteral("Master Profile"), gbType);
  auto* typeLayout = new QHBoxLayout(gbType);
  typeLayout->addWidget(rbtnDefined);
  typeLayout->addWidget(rbtnMaster);

  auto* gbDefinition = new QGroupBox(QStringLiteral("Profile Definition"), this);
  edtPointCount = new QLineEdit(gbDefinition);
  edtShapeFactor = new QLineEdit(gbDefinition);
  edtBeachLength = new QLineEdit(gbDefinition);
  edtBeachFall = new QLineEdit(gbDefinition);
  lblBeachLength = new QLabel(QStringLiteral("Beach Length"), gbDefinition);
  lblBeachFall = new QLabel(QStringLiteral("Beach Fall"), gbDefinition);
  auto* form = new QFormLayout(gbDefinition);
  form->addRow(QStringLiteral("Number of Points"), edtPointCount);
  form->addRow(QStringLiteral("Shape Factor"), edtShapeFactor);
  form->addRow(lblBeachLength, edtBeachLength);
  form->addRow(lblBeachFall, edtBeachFall);

  const TDialogButtons dialogButtons = CreateDialogButtons(this, QStringLiteral("OK"), QStringLiteral("Cancel"));
  btnOk = dialogButtons.Ok;
  btnCancel = dialogButtons.Cancel;
  btnHelp = dialogButtons.Help;
  btnHelp->setText(QStringLiteral("&Help"));
  btnOk->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(gbType);
  layout->addWidget(gbDefinition);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnHelp);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  if (FProfile->ProfileModel == pmMaster) rbtnMaster->setChecked(true);
  if (FProfile->ProfileModel == pmDefined) rbtnDefined->setChecked(true);
  // For a model that is neither master nor defined, no button is checked and the boxes stay
  // enabled.
  SetProfileType(FProfile->ProfileModel);
  // Connected after the initial state, so opening changes nothing.
  connect(rbtnDefined, &QRadioButton::clicked, this, [this] { rbtnDefinedClick(); });
  connect(rbtnMaster, &QRadioButton::clicked, this, [this] { rbtnMasterClick(); });
}

TDlgBeachProfileNonLinear::~TDlgBeachProfileNonLinear() {
  // An item still held here was not taken by the caller, so its data is released with the dialog.
  if (FUndoItem) FUndoItem->FreeData();
}

void TDlgBeachProfileNonLinear::SetProfileType(TProfileModel Value) {
  if (Value != pmMaster && Value != pmDefined) return;
  const bool defined = Value == pmDefined;
  for (QWidget* w : {static_cast<QWidget*>(lblBeachLength), static_cast<QWidget*>(edtBeachLength),
                     static_cast<QWidget*>(lblBeachFall), static_cast<QWidget*>(edtBeachFall)})
    w->setEnabled(defined);
}

void TDlgBeachProfileNonLinear::rbtnDefinedClick() {
  FProfile->ProfileModel = pmDefined;
  SetProfileType(pmDefined);
}

void TDlgBeachProfileNonLinear::rbtnMasterClick() {
  FProfile->ProfileModel = pmMaster;
  SetProfileType(pmMaster);
}

void TDlgBeachProfileNonLinear::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  edtPointCount->setFocus();
}

// Returns false in every case, so that a check in Apply can report, select the faulty text and
// leave in one statement.
bool TDlgBeachProfileNonLinear::Refuse(QLineEdit* Box, const QString& Message) {
  MessageDlg(Message, mtWarning, {mbOK});
  Box->setFocus();
  Box->selectAll();
  return false;
}

// The profile's points stay untouched until every box has passed, because each refusal returns
// before ReplacePoints.
bool TDlgBeachProfileNonLinear::Apply() {
  int n = 0;
  if (!TryStrToInt(edtPointCount->text().trimmed(), n))
    return Refuse(edtPointCount, QStringLiteral("An integer value is required for the number of points."));
  if (n <= 0)
    return Refuse(edtPointCount, QStringLiteral("The number of interpolation points must be greater than zero."));
  double s = 0;
  // NaN is refused by name: every ordered comparison with it is false, so it would slip through
  // the range test below.
  if (!TryStrToFloat(edtShapeFactor->text().trimmed(), s) || std::isnan(s))
    return Refuse(edtShapeFactor, QStringLiteral("A real number is required for the Shape Factor."));
  if (s < 0) return Refuse(edtShapeFactor, QStringLiteral("The Shape Factor must be positive."));
  // Without the defined model the length and fall boxes are not read, and these values give a unit
  // curve: chainage 0 to 1, fall 1 to 0 for a shape factor above zero.
  double l = 1.0;
  double f = 1.0;
  if (rbtnDefined->isChecked()) {
    if (!TryStrToFloat(edtBeachLength->text().trimmed(), l) || std::isnan(l))
      return Refuse(edtBeachLength, QStringLiteral("A real number is required for the Beach Length."));
    if (l <= 0) return Refuse(edtBeachLength, QStringLiteral("The Beach Length must be greater than zero."));
    if (!TryStrToFloat(edtBeachFall->text().trimmed(), f) || std::isnan(f))
      return Refuse(edtBeachFall, QStringLiteral("A real number is required for the Beach Fall."));
    if (f <= 0) return Refuse(edtBeachFall, QStringLiteral("The Beach Fall must be greater than zero."));
  }
  FUndoItem = ReplacePoints(*FProfile, CurvePoints(n, s, l, f), FOpenModel, OnUndo);
  return true;
}

void TDlgBeachProfileNonLinear::done(int Result) {
  // Returning before QDialog::done keeps the dialog open with the refused box selected.
  if (Result == QDialog::Accepted && !Apply()) return;
  // Cancelling does not put back a model the radio buttons have changed; the switch stays and gets
  // an undo item of its own. With the model as it was at opening, there is nothing to undo and
  // FUndoItem stays empty.
  if (Result != QDialog::Accepted && FProfile->ProfileModel != FOpenModel) {
    FUndoItem = std::make_shared<TUndoProfileModel>(FProfile, FOpenModel);
    FProfile->SetDataChanged(true);
  }
  QDialog::done(Result);
}

// Moving the item out leaves none for the destructor, which would otherwise free data the new
// holder needs for its undo.
IUndoPtr TDlgBeachProfileNonLinear::TakeUndoItem() { return std::move(FUndoItem); }

// Gives N + 1 points, both ends included, with fall F * (1 - t)^S at chainage t * L. For N = 2, S
// = 2, L = 100 and F = 10 they are (0, 10), (50, 2.5) and (100, 0).
std::vector<T2DCoOrd> TDlgBeachProfileNonLinear::CurvePoints(int N, double S, double L, double F) {
  std::vector<T2DCoOrd> points;
  if (N <= 0) return points;
  points.reserve(static_cast<size_t>(N) + 1);
  const double d = 1.0 / N;
  // Should t pass 1.0, the base 1 - t is negative and pow would give NaN for a fractional S; the
  // test in the loop prevents that.
  double t = 0.0;
  for (int i = 0; i <= N; ++i) {
    // The chainage grows by repeated addition, so the last one may miss 1.0
    // by rounding; a fall past the end of the curve is 0.
    const double fall = t > 1.0 ? 0.0 : F * std::pow(1.0 - t, S);
    points.push_back(T2DCoOrd{t * L, fall});
    t += d;
  }
  return points;
}

IUndoPtr TDlgBeachProfileNonLinear::ReplacePoints(TProfileLinear& Profile, const std::vector<T2DCoOrd>& Points,
                                                  TProfileModel OldModel, const TOnUndo& OnUndo) {
  auto undo = std::make_shared<TUndoListData>(true, OnUndo, &Profile);
  // Undone first to last: the model, the new points newest first, then the
  // old points back.
  undo->Push(Profile.GetUndoDeleteAll(true, nullptr, TIndexValid()));
  for (const T2DCoOrd& p : Points) {
    Profile.Add(TCoOrd(p.x, p.y, 0));
    undo->Push(Profile.GetUndoAdd(nullptr));
  }
  // The profile already bears the new model, so the item is built from OldModel. Switching to and
  // fro and ending on the opening model adds no item.
  if (Profile.ProfileModel != OldModel) undo->Push(std::make_shared<TUndoProfileModel>(&Profile, OldModel));
  Profile.SetDataChanged(true);
  return undo;
}

// The item works on the profile through a pointer, so it names that profile as the object it
// depends on; a null Item never matches.
bool TUndoProfileModel::Dependent(const TObject* Item) { return Item && Item == Profile; }

bool TUndoProfileModel::DependentObjects(TIdentitySet& Objects) {
  Objects.insert(Profile);
  return true;
}

IUndoPtr TUndoProfileModel::Undo() {
  // The current model is saved before it is overwritten, which makes the returned item the exact
  // inverse. After a switch from defined to master, undo sets defined and returns an item holding
  // master, whose own Undo switches forward again.
  auto redo = std::make_shared<TUndoProfileModel>(Profile, Profile->ProfileModel);
  Profile->ProfileModel = Model;
  Profile->SetDataChanged(true);
  return redo;
}
