/*
 * Lets the user edit two date patterns and four decimal counts of an embankment format set. The
 * frame builds the boxes and holds a plain pointer to the set: GetData copies the set into the
 * boxes, SetData copies the boxes back. The dialog wraps the frame and forwards its own GetData
 * and SetData to it. Nothing is written to the set until SetData runs, so a dialog that ends
 * without it leaves the set as it was.
 */
#include "deposition/inputs/ui/DlgFormatEmbankmentResults.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>

#include "deposition/inputs/EmbankmentDataFormats.h"

namespace FormatEmbankmentResults {

// A group of two labelled rows.
QGroupBox* Group(QWidget* Parent, const QString& Caption, QLabel*& FirstLabel, QWidget* First, QLabel*& SecondLabel,
                 QWidget* Second, const QString& FirstText, const QString& SecondText) {
  // The labels are created here and handed back through the reference parameters, while the two
  // boxes are made by the caller.
  auto* group = new QGroupBox(Caption, Parent);
  // The boxes arrive without a parent; from here the group owns them and deletes them with itself.
  First->setParent(group);
  Second->setParent(group);
  FirstLabel = new QLabel(FirstText, group);
  SecondLabel = new QLabel(SecondText, group);
  FirstLabel->setBuddy(First);
  SecondLabel->setBuddy(Second);
  auto* grid = new QGridLayout(group);
  grid->addWidget(FirstLabel, 0, 0);
  grid->addWidget(First, 0, 1);
  grid->addWidget(SecondLabel, 1, 0);
  grid->addWidget(Second, 1, 1);
  grid->setColumnStretch(1, 1);
  return group;
}

QSpinBox* Decimals() {
  auto* box = new QSpinBox;
  // A spin box clamps what it is given: a count of 120 would be shown as 100, and SetData would
  // then store 100.
  box->setRange(0, 100);
  box->setAlignment(Qt::AlignRight);
  return box;
}

// The pattern in force is shown even when it is not one of those offered;
// it is changed only by choosing from the list.
QComboBox* Pattern(QObject* Filter) {
  auto* box = new QComboBox;
  box->setEditable(true);
  // lineEdit() is null unless the box is editable, so setEditable has to come first.
  box->lineEdit()->setReadOnly(true);
  box->installEventFilter(Filter);
  // Keys can be delivered to the box or to its line edit, so both are filtered.
  box->lineEdit()->installEventFilter(Filter);
  return box;
}

// The order matters. Clearing first keeps a second call from listing the patterns twice, and the
// text is set last because adding items to an empty box selects the first of them and would
// overwrite it.
void ShowPattern(QComboBox& Box, const QString& Pattern) {
  QStringList patterns;
  TDateTimeFormat::PopulateStrings(patterns);
  Box.clear();
  Box.addItems(patterns);
  Box.setEditText(Pattern);
}

}  // namespace FormatEmbankmentResults

TFmeFormatEmbankmentResults::TFmeFormatEmbankmentResults(QWidget* Parent) : QWidget(Parent) {
  using namespace FormatEmbankmentResults;
  // Both date boxes are made before either is grouped: setParent in Group sends events to a box,
  // and eventFilter then reads both members.
  cbxStartDate = Pattern(this);
  cbxEndDate = Pattern(this);
  grpDate = Group(this, QStringLiteral("Date"), lblStartDate, cbxStartDate, lblEndDate, cbxEndDate,
                  QStringLiteral("Start Date"), QStringLiteral("End Date"));
  edtMinElevation = Decimals();
  edtMaxElevation = Decimals();
  grpElevation = Group(this, QStringLiteral("Elevation"), lblMinElevation, edtMinElevation, lblMaxElevation,
                       edtMaxElevation, QStringLiteral("Min Elevation"), QStringLiteral("Max Elevation"));
  edtArea = Decimals();
  edtVolume = Decimals();
  grpFillResults = Group(this, QStringLiteral("Fill Results"), lblArea, edtArea, lblVolume, edtVolume,
                         QStringLiteral("Area"), QStringLiteral("Volume"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(grpDate);
  layout->addWidget(grpElevation);
  layout->addWidget(grpFillResults);
}

bool TFmeFormatEmbankmentResults::eventFilter(QObject* Watched, QEvent* Event) {
  const bool dateBox = Watched == cbxStartDate || Watched == cbxStartDate->lineEdit() || Watched == cbxEndDate ||
                       Watched == cbxEndDate->lineEdit();
  // Returning true ends the delivery, so the key reaches neither the box nor the dialog behind it.
  // Mouse events pass, and the popup list is not filtered, which leaves choosing from it possible.
  if (dateBox && Event->type() == QEvent::KeyPress) return true;
  return QWidget::eventFilter(Watched, Event);
}

// With nullptr the boxes keep what they show, and GetData and SetData do nothing until a set is
// given.
void TFmeFormatEmbankmentResults::SetDataFormats(TEmbankmentDataFormats* Value) {
  FDataFormats = Value;
  if (FDataFormats) GetData();
}

void TFmeFormatEmbankmentResults::GetData() {
  if (!FDataFormats) return;
  FormatEmbankmentResults::ShowPattern(*cbxStartDate, FDataFormats->StartDate().FormatString);
  FormatEmbankmentResults::ShowPattern(*cbxEndDate, FDataFormats->EndDate().FormatString);
  edtMinElevation->setValue(FDataFormats->MinElevation().Decimals());
  edtMaxElevation->setValue(FDataFormats->MaxElevation().Decimals());
  edtArea->setValue(FDataFormats->Area().Decimals());
  edtVolume->setValue(FDataFormats->Volume().Decimals());
}

bool TFmeFormatEmbankmentResults::SetData() {
  if (!FDataFormats) return false;
  // The current text of an editable box is its edit text, so a pattern that is not among those
  // offered is written back unchanged when the user picks nothing.
  FDataFormats->StartDate().FormatString = cbxStartDate->currentText();
  FDataFormats->EndDate().FormatString = cbxEndDate->currentText();
  FDataFormats->MinElevation().SetDecimals(edtMinElevation->value());
  FDataFormats->MaxElevation().SetDecimals(edtMaxElevation->value());
  FDataFormats->Area().SetDecimals(edtArea->value());
  FDataFormats->Volume().SetDecimals(edtVolume->value());
  return true;
}

TDlgFormatEmbankmentResults::TDlgFormatEmbankmentResults(QWidget* AOwner, TEmbankmentDataFormats* AFormats)
    : TDataFormatDlg(AOwner) {
  setWindowTitle(QStringLiteral("Data Format"));
  FmeFormatEmbankmentResults = new TFmeFormatEmbankmentResults(this);
  Body()->addWidget(FmeFormatEmbankmentResults);
  // Fills the boxes directly through the frame, which must exist by now; a virtual call made in
  // the base constructor would not reach this class's GetData.
  FmeFormatEmbankmentResults->SetDataFormats(AFormats);
}

bool TDlgFormatEmbankmentResults::Edit(TEmbankmentDataFormats& Formats) {
  TDlgFormatEmbankmentResults dialog(QApplication::activeWindow(), &Formats);
  return dialog.exec() == QDialog::Accepted;
}

void InstallFormatEmbankmentResultsDialog() {
  SetEmbankmentFormatEditor([](TEmbankmentDataFormats& Formats) { return TDlgFormatEmbankmentResults::Edit(Formats); });
}
