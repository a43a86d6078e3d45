/*
 * Edits the shared default date pattern and default decimals through one set of controls. The
 * constructor builds the controls and then loads them with GetData; SetData writes them back into
 * the same default objects. Both walk the table from Boxes(), so a number kind listed there is
 * both shown and stored.
 */
#include "core/ui/DlgFormatDefault.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/DataFormat.h"

// Default is a reference into the shared defaults, so SetDecimals on it changes the program's
// setting even through a const TBox.
struct TDlgFormatDefault::TBox {
  QSpinBox* Box;
  TDoubleFormat& Default;
};

TDlgFormatDefault::TDlgFormatDefault(QWidget* Parent) : TDataFormatDlg(Parent) {
  setWindowTitle(QStringLiteral("Default Data Formats"));
  auto* dateRow = new QHBoxLayout;
  Body()->addLayout(dateRow);
  auto* dateLabel = new QLabel(QStringLiteral("Date"), this);
  cbxDate = NewDatePatternBox(this);
  dateLabel->setBuddy(cbxDate);
  dateRow->addWidget(dateLabel);
  dateRow->addWidget(cbxDate, 1);

  auto* group = new QGroupBox(QStringLiteral("Decimals"), this);
  Body()->addWidget(group);
  auto* grid = new QGridLayout(group);
  // Each caption and box pair takes two grid columns: column 0 fills grid columns 0 and 1, column
  // 1 fills 2 and 3.
  const auto add = [&](const QString& caption, int row, int column) {
    QSpinBox* box = NewDecimalsBox(group);
    auto* label = new QLabel(caption, group);
    label->setBuddy(box);
    grid->addWidget(label, row, column * 2);
    grid->addWidget(box, row, column * 2 + 1);
    return box;
  };
  edtGeneral = add(QStringLiteral("General"), 0, 0);
  edtCoOrd = add(QStringLiteral("Coordinate"), 1, 0);
  edtXCoOrd = add(QStringLiteral("X Coordinate"), 2, 0);
  edtYCoOrd = add(QStringLiteral("Y Coordinate"), 3, 0);
  edtZCoOrd = add(QStringLiteral("Z Coordinate"), 4, 0);
  edtElevation = add(QStringLiteral("Elevation"), 0, 1);
  edtArea = add(QStringLiteral("Area"), 1, 1);
  edtVolume = add(QStringLiteral("Volume"), 2, 1);
  edtTonnage = add(QStringLiteral("Tonnage"), 3, 1);
  edtTime = add(QStringLiteral("Time"), 4, 1);
  grid->setHorizontalSpacing(12);
  // Must stay last, because GetData reads the date box and all the spin boxes made above.
  GetData();
}

// A spin box left out of this table would neither show nor store its default.
std::vector<TDlgFormatDefault::TBox> TDlgFormatDefault::Boxes() const {
  TDefaultDoubleFormats& d = DefaultDoubleFormats();
  return {{edtGeneral, d.General},     {edtCoOrd, d.CoOrd},   {edtXCoOrd, d.XCoOrd}, {edtYCoOrd, d.YCoOrd},
          {edtZCoOrd, d.ZCoOrd},       {edtElevation, d.Elevation}, {edtArea, d.Area}, {edtVolume, d.Volume},
          {edtTonnage, d.Tonnage},     {edtTime, d.Time}};
}

void TDlgFormatDefault::GetData() {
  ShowPattern(*cbxDate, DefaultDateFormat().Format.FormatString);
  for (const TBox& b : Boxes()) b.Box->setValue(b.Default.Decimals());
}

bool TDlgFormatDefault::SetData() {
  DefaultDateFormat().Format.FormatString = cbxDate->currentText();
  for (const TBox& b : Boxes()) b.Default.SetDecimals(b.Box->value());
  return true;
}
