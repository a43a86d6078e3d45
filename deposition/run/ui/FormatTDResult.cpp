/*
 * Edits the date pattern and decimal counts of a set of result formats in place. The constructor
 * ties each spin box to a function that finds its format, and GetData and SetData then walk that
 * one table in opposite directions. GetData must have run before SetData, because it records what
 * each box showed and SetData writes only the boxes that differ from it. The dialog wraps the
 * frame and forwards its own loading and storing to it, and the install function at the end
 * registers the dialog as the editor of these formats.
 */
#include "deposition/run/ui/FormatTDResult.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QSpinBox>

#include "core/DataFormat.h"

namespace FormatTDResultText {

QSpinBox* DecimalsBox(QWidget* Parent) {
  auto* box = new QSpinBox(Parent);
  box->setRange(0, 100);
  box->setAlignment(Qt::AlignRight);
  return box;
}

}  // namespace FormatTDResultText

TResultDataFormatsFme::TResultDataFormatsFme(QWidget* Parent) : QWidget(Parent) {
  using FormatTDResultText::DecimalsBox;
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  // Hands back the group box together with its form layout, because add needs the first as parent
  // and the second for the row. The entry in FGroups is what Group searches later.
  const auto group = [&](const char* Caption, int Row, int Col) {
    auto* g = new QGroupBox(QString::fromLatin1(Caption), this);
    auto* form = new QFormLayout(g);
    grid->addWidget(g, Row, Col);
    FGroups.push_back(g);
    return std::make_pair(g, form);
  };
  // Box is a reference to the named field, so the field and the table entry point to the same spin
  // box. Format is a plain function pointer, which the lambdas below convert to because they
  // capture nothing. It returns a reference, so one function serves both reading and writing, and
  // it takes the formats as an argument, so the table stays valid when SetFormats brings another
  // object.
  const auto add = [&](std::pair<QGroupBox*, QFormLayout*> G, const char* Label, QSpinBox*& Box,
                       TDoubleFormat& (*Format)(TDepositionResultFormats&)) {
    Box = DecimalsBox(G.first);
    G.second->addRow(QString::fromLatin1(Label), Box);
    FBoxes.push_back({Box, Format});
  };
  using F = TDepositionResultFormats;
  auto time = group("Time", 0, 0);
  cbbDate = new QComboBox(time.first);
  cbbDate->setEditable(true);
  time.second->addRow(QStringLiteral("Date"), cbbDate);
  add(time, "Time to Fill", seTimeToFill, [](F& f) -> TDoubleFormat& { return f.FillTime(); });
  auto elevation = group("Elevation", 1, 0);
  add(elevation, "Rate of Rise", seRateOfRise, [](F& f) -> TDoubleFormat& { return f.RateOfRise(); });
  add(elevation, "Max Deposition Elevation", seMaxDepositionElevation,
      [](F& f) -> TDoubleFormat& { return f.MaxDepositionElevation(); });
  add(elevation, "Min Beach Head", seMinBeachHead, [](F& f) -> TDoubleFormat& { return f.MinBeachhead(); });
  add(elevation, "Max Beach Head", seMaxBeachHead, [](F& f) -> TDoubleFormat& { return f.MaxBeachhead(); });
  add(elevation, "Min Elevation", seMinElevation, [](F& f) -> TDoubleFormat& { return f.MinElevation(); });
  add(elevation, "Max Elevation", seMaxElevation, [](F& f) -> TDoubleFormat& { return f.MaxElevation(); });
  auto area = group("Deposition Area", 2, 0);
  add(area, "Deposition Area", seDepositionArea, [](F& f) -> TDoubleFormat& { return f.PlanArea(); });
  auto volume = group("Deposition Volume", 0, 1);
  add(volume, "Sub-Aerial Volume", seSubAerialVolume, [](F& f) -> TDoubleFormat& { return f.SubAerialVolume(); });
  add(volume, "Sub-Aqueous Volume", seSubAqueousVolume, [](F& f) -> TDoubleFormat& { return f.SubAqueousVolume(); });
  add(volume, "Total Volume", seTotalVolume, [](F& f) -> TDoubleFormat& { return f.LiftVolume(); });
  add(volume, "Cumulative Volume", seCumulativeVolume, [](F& f) -> TDoubleFormat& { return f.CumulativeVolume(); });
  auto tonnage = group("Deposition Tonnage", 1, 1);
  add(tonnage, "Sub-Aerial Tonnage", seSubAerialTonnage, [](F& f) -> TDoubleFormat& { return f.SubAerialTonnage(); });
  add(tonnage, "Sub-Aqueous Tonnage", seSubAqueousTonnage,
      [](F& f) -> TDoubleFormat& { return f.SubAqueousTonnage(); });
  add(tonnage, "Total Tonnage", seTotalTonnage, [](F& f) -> TDoubleFormat& { return f.LiftTonnage(); });
  add(tonnage, "Cumulative Tonnage", seCumulativeTonnage,
      [](F& f) -> TDoubleFormat& { return f.CumulativeTonnage(); });
}

QGroupBox* TResultDataFormatsFme::Group(const QString& Caption) const {
  for (QGroupBox* group : FGroups)
    if (group->title() == Caption) return group;
  return nullptr;
}

void TResultDataFormatsFme::SetFormats(TDepositionResultFormats* Value) {
  FDataFormats = Value;
  GetData();
}

void TResultDataFormatsFme::GetData() {
  if (!FDataFormats) return;
  QStringList patterns;
  TDateTimeFormat::PopulateStrings(patterns);
  // Emptied first, so that a repeated load does not list the patterns twice. The edit text is set
  // last because filling an empty combo box selects its first item and would replace the text.
  cbbDate->clear();
  cbbDate->addItems(patterns);
  cbbDate->setEditText(FDataFormats->Date().FormatString);
  for (TBox& box : FBoxes) {
    box.Box->setValue(box.Format(*FDataFormats).Decimals());
    // Read back from the box, not from the format, because the spin box limits what it is given.
    // For a stored count of 120 the box shows 100 and Shown is 100, so an untouched box compares
    // equal in SetData and the 120 stays.
    box.Shown = box.Box->value();
  }
}

bool TResultDataFormatsFme::SetData() {
  if (!FDataFormats) return false;
  FDataFormats->Date().FormatString = cbbDate->currentText();
  for (const TBox& box : FBoxes) {
    // An untouched box keeps its format as it is: a stored count beyond the
    // box's range is not cut down by a mere OK.
    if (box.Box->value() != box.Shown) box.Format(*FDataFormats).SetDecimals(box.Box->value());
  }
  return true;
}

TResultDataFormatDlg::TResultDataFormatDlg(QWidget* AOwner, TDepositionResultFormats* AFormats)
    : TDataFormatDlg(AOwner) {
  // The frame has to exist before SetFormats, which passes straight through to it, as do the
  // GetData and SetData overrides.
  ResultDataFormatsFme = new TResultDataFormatsFme(this);
  Body()->addWidget(ResultDataFormatsFme);
  SetFormats(AFormats);
}

void InstallResultDataFormatsDialog() {
  // The dialog works on the caller's object through the pointer, so the result of exec is not
  // needed. The pointer stays valid because exec returns only once the dialog is finished.
  SetDepositionResultFormatsEditor([](TDepositionResultFormats& Formats) {
    TResultDataFormatDlg dialog(QApplication::activeWindow(), &Formats);
    dialog.exec();
  });
}
