/*
 * Shows the active raise of a list as captioned values in a floating box and gives the same
 * content as text. The constructor builds the rows once; after that Refresh rewrites the value
 * labels, falling back to Clear when there is no raise to show. The labels are the only store of
 * what is displayed: SummaryText reads them back instead of asking the raise, so copied text
 * matches the box even if the raise has changed since the last Refresh.
 */
#include "deposition/run/ui/FmeResultSummaryVeskTD.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/Platform.h"
#include "core/SysUtils.h"
#include "deposition/run/ListRaiseFill.h"

namespace FmeResultSummaryVeskTDText {

const QString kNumber = QStringLiteral("#,##0");
const QString kDate = QStringLiteral("dd mmm yyyy");

}  // namespace FmeResultSummaryVeskTDText

TFmeResultSummaryVeskTD::TFmeResultSummaryVeskTD(TListRaiseFill* AListRaiseFill, QWidget* AOwner)
    : TFmeResultSummary(AOwner), ListRaiseFill(AListRaiseFill) {
  auto* grid = new QGridLayout;
  ContentLayout()->addLayout(grid);
  int row = 0;
  // Label and Value are references to the pointer fields, so each call fills two of them. The
  // shared row counter moves on by one per call, which makes the order of the calls the order of
  // the rows.
  const auto pair = [&](const char* Caption, QLabel*& Label, QLabel*& Value) {
    Label = new QLabel(QString::fromLatin1(Caption), this);
    Value = new QLabel(QStringLiteral("0"), this);
    Value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(Label, row, 0);
    grid->addWidget(Value, row, 1);
    ++row;
  };
  pair("Date:", lblDate, lblDateValue);
  pair("Raise Volume:", lblRaiseVolume, lblRaiseVolumeValue);
  pair("Raise Tonnage:", lblRaiseTonnage, lblRaiseTonnageValue);
  pair("Cumulative Volume:", lblCumulativeVolume, lblCumulativeVolumeValue);
  pair("Cumulative Tonnage:", lblCumulativeTonnage, lblCumulativeTonnageValue);
  lblNotes = new QLabel(this);
  lblNotes->setWordWrap(true);
  lblNotes->setVisible(false);
  ContentLayout()->addWidget(lblNotes);
}

void TFmeResultSummaryVeskTD::Clear() {
  lblDateValue->setText(QString());
  for (QLabel* value : {lblRaiseVolumeValue, lblRaiseTonnageValue, lblCumulativeVolumeValue, lblCumulativeTonnageValue})
    value->setText(QStringLiteral("0"));
  lblNotes->clear();
  lblNotes->setVisible(false);
}

void TFmeResultSummaryVeskTD::Refresh() {
  using namespace FmeResultSummaryVeskTDText;
  const TRaiseFill* raise = ListRaiseFill ? ListRaiseFill->Active() : nullptr;
  if (!raise) {
    Clear();
    return;
  }
  lblDateValue->setText(FormatDateTime(kDate, raise->EndDate));
  lblRaiseVolumeValue->setText(FormatFloat(kNumber, raise->TotalVolume()));
  lblRaiseTonnageValue->setText(FormatFloat(kNumber, raise->TotalTonnage()));
  // While the list counts no raises there is nothing to cumulate over, and the raise's own totals
  // are shown on the cumulative rows.
  const bool cumulative = ListRaiseFill->Count() > 0;
  lblCumulativeVolumeValue->setText(FormatFloat(kNumber, cumulative ? raise->VolumeCumlative() : raise->TotalVolume()));
  lblCumulativeTonnageValue->setText(
      FormatFloat(kNumber, cumulative ? raise->TonnageCumulative() : raise->TotalTonnage()));
  lblNotes->setText(raise->Notes.join(QLatin1Char('\n')));
  lblNotes->setVisible(!raise->Notes.isEmpty());
}

QString TFmeResultSummaryVeskTD::SummaryText() const {
  QStringList lines;
  for (const auto& [label, value] : {std::pair{lblDate, lblDateValue},
                                     {lblRaiseVolume, lblRaiseVolumeValue},
                                     {lblRaiseTonnage, lblRaiseTonnageValue},
                                     {lblCumulativeVolume, lblCumulativeVolumeValue},
                                     {lblCumulativeTonnage, lblCumulativeTonnageValue}})
    lines.append(label->text() + QLatin1Char('\t') + value->text());
  // Splitting an empty text yields one empty part, so without this test a raise with no notes
  // would still add a bare "Note:" line.
  if (!lblNotes->text().isEmpty())
    for (const QString& note : lblNotes->text().split(QLatin1Char('\n')))
      lines.append(QStringLiteral("Note:\t") + note);
  return lines.join(QStringLiteral("\r\n"));
}

void TFmeResultSummaryVeskTD::CopyToClipboard() { Platform().SetClipboardText(SummaryText()); }
