/*
 * Provides a dialog frame with Ok and Cancel, and on it an editor with one row for each number or
 * date field of a set of formats. The boxes are filled once at construction and written back only
 * when Ok is clicked, so cancelling leaves the formats alone. Both box lists are indexed by field
 * number, with null where a field has no box of that kind.
 */
#include "core/ui/DlgFormatData.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/DataFormat.h"
#include "core/FormatData.h"

TDataFormatDlg::TDataFormatDlg(QWidget* Parent) : QDialog(Parent) {
  setWindowTitle(QStringLiteral("Data Formats"));
  auto* layout = new QVBoxLayout(this);
  FBody = new QVBoxLayout;
  layout->addLayout(FBody);
  auto* buttons = new QDialogButtonBox(this);
  btnOk = buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
  btnCancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
  btnOk->setDefault(true);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The dialog stays open when SetData answers false, so a descendant can refuse the input.
void TDataFormatDlg::btnOkClick() {
  if (SetData()) accept();
}

QSpinBox* TDataFormatDlg::NewDecimalsBox(QWidget* Parent) {
  auto* box = new QSpinBox(Parent);
  box->setRange(0, TDoubleFormat::MaxSettingDecimals);
  return box;
}

QComboBox* TDataFormatDlg::NewDatePatternBox(QWidget* Parent) {
  auto* box = new QComboBox(Parent);
  box->setEditable(false);
  QStringList patterns;
  TDateTimeFormat::PopulateStrings(patterns);
  box->addItems(patterns);
  return box;
}

// The box is not editable, so a pattern missing from the standard list is inserted at the top;
// otherwise the current format could not be shown and Ok would replace it with another.
void TDataFormatDlg::ShowPattern(QComboBox& Box, const QString& Pattern) {
  int index = Box.findText(Pattern);
  if (index < 0) {
    Box.insertItem(0, Pattern);
    index = 0;
  }
  Box.setCurrentIndex(index);
}

TDlgFormatData::TDlgFormatData(TFormatData& Formats, const QStringList& FieldNames, QWidget* Parent)
    : TDataFormatDlg(Parent), FFormats(Formats) {
  auto* form = new QFormLayout;
  Body()->addLayout(form);
  const int count = Formats.Count();
  // Both lists get the full count up front, so a field number is a valid index in either, and a
  // field that is neither number nor date keeps null in both and gets no row.
  FDecimals.assign(static_cast<size_t>(count), nullptr);
  FPatterns.assign(static_cast<size_t>(count), nullptr);
  for (int f = 0; f < count; ++f) {
    // A list of names that is too short is allowed: with two names, the third field (f = 2) is
    // labelled "Field 3".
    const QString name = FieldNames.value(f, QStringLiteral("Field %1").arg(f + 1));
    if (Formats.GetFormatDouble(f)) {
      FDecimals[static_cast<size_t>(f)] = NewDecimalsBox(this);
      form->addRow(name, FDecimals[static_cast<size_t>(f)]);
    } else if (Formats.GetFormatDateTime(f)) {
      FPatterns[static_cast<size_t>(f)] = NewDatePatternBox(this);
      form->addRow(name, FPatterns[static_cast<size_t>(f)]);
    }
  }
  // Has to come after the loop, as it fills the boxes made there.
  GetData();
}

// Answers null for a number out of range as well as for a field of another kind, so callers test
// the pointer alone.
QSpinBox* TDlgFormatData::DecimalsBox(int Field) const {
  return Field >= 0 && Field < static_cast<int>(FDecimals.size()) ? FDecimals[static_cast<size_t>(Field)] : nullptr;
}

QComboBox* TDlgFormatData::PatternBox(int Field) const {
  return Field >= 0 && Field < static_cast<int>(FPatterns.size()) ? FPatterns[static_cast<size_t>(Field)] : nullptr;
}

void TDlgFormatData::GetData() {
  for (int f = 0; f < static_cast<int>(FDecimals.size()); ++f) {
    // A box exists only where the constructor found a format of that kind, so the format is used
    // without a test; this relies on the fields keeping their kinds while the dialog is open.
    if (QSpinBox* box = DecimalsBox(f)) box->setValue(FFormats.GetFormatDouble(f)->Decimals());
    if (QComboBox* box = PatternBox(f)) ShowPattern(*box, FFormats.GetFormatDateTime(f)->FormatString);
  }
}

bool TDlgFormatData::SetData() {
  for (int f = 0; f < static_cast<int>(FDecimals.size()); ++f) {
    if (QSpinBox* box = DecimalsBox(f)) FFormats.GetFormatDouble(f)->SetDecimals(box->value());
    if (QComboBox* box = PatternBox(f)) FFormats.GetFormatDateTime(f)->FormatString = box->currentText();
  }
  return true;
}

// Registers a callback that runs the dialog modally over the active window and answers true only
// when it was accepted, by which time SetData has stored the values.
void InstallFormatDataEditor() {
  SetFormatDataEditor([](TFormatData& Formats, const QStringList& FieldNames) {
    TDlgFormatData dialog(Formats, FieldNames, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
  });
}
