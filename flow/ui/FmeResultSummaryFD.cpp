/*
 * Shows a model's run figures as rows of caption and value. The labels are the only store: Refresh
 * formats the model's current figures into them, Clear overwrites them, and CopyToClipboard reads
 * them back. Nothing updates by itself, so the figures are as old as the last Refresh.
 */
#include "flow/ui/FmeResultSummaryFD.h"

#include <QGridLayout>
#include <QLabel>
#include <QLayout>

#include "core/Platform.h"
#include "core/SysUtils.h"
#include "flow/FVSW.h"

TFmeResultSummaryFD::TFmeResultSummaryFD(TFVSW* AModel, QWidget* AOwner) : TFmeResultSummary(AOwner), CFD(AModel) {
  auto* grid = new QGridLayout;
  // Label and Value are references to the members, so each call both creates a row and sets the
  // two pointers the other methods use.
  auto row = [this, grid](int Row, const QString& Caption, QLabel*& Label, QLabel*& Value) {
    Label = new QLabel(Caption, this);
    Value = new QLabel(QStringLiteral("0"), this);
    Value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(Label, Row, 0);
    grid->addWidget(Value, Row, 1);
  };
  row(0, QStringLiteral("Time:"), lblTime, lblTimeValue);
  row(1, QStringLiteral("Maximum Flow Depth:"), lblMaxFlowDepth, lblMaxFlowDepthValue);
  row(2, QStringLiteral("Average Velocity:"), lblVelocity, lblVelocityValue);
  row(3, QStringLiteral("Maximum Flux:"), lblMaxFlux, lblMaxFluxValue);
  row(4, QStringLiteral("Release Volume:"), lblReleaseVolume, lblReleaseVolumeValue);
  ContentLayout()->addLayout(grid);
  if (AOwner && AOwner->layout()) AOwner->layout()->addWidget(this);
}

// The unit is picked from the unrounded seconds, and each limit belongs to the larger unit: 45
// gives "45.0 sec", 60 gives "1.00 min", 90 gives "1.50 min" and 5400 gives "1.50 hr".
QString TFmeResultSummaryFD::TimeText(double Seconds) {
  if (Seconds < 60) return FormatFloat(QStringLiteral("#,##0.0"), Seconds) + QStringLiteral(" sec");
  if (Seconds < 3600) return FormatFloat(QStringLiteral("#,##0.00"), Seconds / 60) + QStringLiteral(" min");
  return FormatFloat(QStringLiteral("#,##0.00"), Seconds / 3600) + QStringLiteral(" hr");
}

void TFmeResultSummaryFD::Clear() {
  lblTimeValue->setText(QStringLiteral("0.0"));
  for (QLabel* value : {lblMaxFlowDepthValue, lblMaxFluxValue, lblVelocityValue}) value->setText(QStringLiteral("0.00"));
}

void TFmeResultSummaryFD::Refresh() {
  // Without a model the labels keep their last text.
  if (!CFD) return;
  lblTimeValue->setText(TimeText(CFD->GetTime()));
  lblMaxFlowDepthValue->setText(FormatFloat(QStringLiteral("#,##0.00"), CFD->MaxFlowDepth()));
  lblMaxFluxValue->setText(FormatFloat(QStringLiteral("#,##0.00"), CFD->MaxFlux()));
  lblVelocityValue->setText(FormatFloat(QStringLiteral("#,##0.00"), CFD->MaxVelocity()));
  lblReleaseVolumeValue->setText(FormatFloat(QStringLiteral("#,##0"), CFD->ReleaseVolume()));
}

void TFmeResultSummaryFD::CopyToClipboard() {
  QStringList lines;
  // Takes the texts as displayed, units included, so the copy matches the screen even if the model
  // has moved on. There is no line break after the last row.
  for (auto [label, value] : {std::pair{lblTime, lblTimeValue}, std::pair{lblMaxFlowDepth, lblMaxFlowDepthValue},
                              std::pair{lblVelocity, lblVelocityValue}, std::pair{lblMaxFlux, lblMaxFluxValue}})
    lines += label->text() + QLatin1Char('\t') + value->text();
  Platform().SetClipboardText(lines.join(QStringLiteral("\r\n")));
}
