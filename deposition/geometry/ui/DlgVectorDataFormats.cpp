/*
 * Edits the decimals of vector coordinates on two tabs, one for manual and one for automatic
 * sequences. Both pages receive the same caller-owned format set when the dialog is built, and
 * each can load and store its own figures. From then on the dialog's GetData and SetData ask for
 * the current sequence mode at every call and pass the work to that mode's page alone.
 */
#include "deposition/geometry/ui/DlgVectorDataFormats.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "deposition/geometry/VectorDataFormats.h"

namespace DlgVectorDataFormatsText {

// A spin box clamps what it is given, so a stored count above 100 shows as 100. Its value is
// always a whole number in range, which is why the pages store it without checking.
QSpinBox* DecimalsBox(QWidget* Parent) {
  auto* box = new QSpinBox(Parent);
  box->setRange(0, 100);
  box->setAlignment(Qt::AlignRight);
  return box;
}

}  // namespace DlgVectorDataFormatsText

// --- Manual page -------------------------------------------------------------------

TFmeFormatVectorSequenceManual::TFmeFormatVectorSequenceManual(QWidget* Parent) : QWidget(Parent) {
  ElevationLabel = new QLabel(QStringLiteral("Elevation"), this);
  ElevationEdit = DlgVectorDataFormatsText::DecimalsBox(this);
  ElevationLabel->setBuddy(ElevationEdit);
  auto* grid = new QGridLayout(this);
  grid->addWidget(ElevationLabel, 0, 0);
  grid->addWidget(ElevationEdit, 0, 1);
  grid->setRowStretch(1, 1);
}

// A null set is stored without refreshing, so the box keeps its old text, but SetData then refuses
// to store it.
void TFmeFormatVectorSequenceManual::SetFormats(TVectorDataFormats* Value) {
  FFormats = Value;
  if (FFormats) GetData();
}

// A page without a set, or one disabled directly or through a parent, shows a blank box rather
// than a misleading number.
void TFmeFormatVectorSequenceManual::GetData() {
  if (isEnabled() && FFormats)
    ElevationEdit->setValue(FFormats->ElevationManual().Decimals());
  else
    ElevationEdit->clear();
}

// Refuses under the same conditions that make GetData blank the box, so a blanked page is never
// written to the formats.
bool TFmeFormatVectorSequenceManual::SetData() {
  if (!isEnabled() || !FFormats) return false;
  FFormats->ElevationManual().SetDecimals(ElevationEdit->value());
  return true;
}

// --- Automatic page ----------------------------------------------------------------

TFmeFormatVectorSequenceAutomatic::TFmeFormatVectorSequenceAutomatic(QWidget* Parent) : QWidget(Parent) {
  XLabel = new QLabel(QStringLiteral("X"), this);
  XEdit = DlgVectorDataFormatsText::DecimalsBox(this);
  XLabel->setBuddy(XEdit);
  YLabel = new QLabel(QStringLiteral("Y"), this);
  YEdit = DlgVectorDataFormatsText::DecimalsBox(this);
  YLabel->setBuddy(YEdit);
  auto* grid = new QGridLayout(this);
  grid->addWidget(XLabel, 0, 0);
  grid->addWidget(XEdit, 0, 1);
  grid->addWidget(YLabel, 1, 0);
  grid->addWidget(YEdit, 1, 1);
  // The empty row below the boxes takes the spare height and keeps them at the top.
  grid->setRowStretch(2, 1);
}

void TFmeFormatVectorSequenceAutomatic::SetFormats(TVectorDataFormats* Value) {
  FFormats = Value;
  if (FFormats) GetData();
}

void TFmeFormatVectorSequenceAutomatic::GetData() {
  if (isEnabled() && FFormats) {
    XEdit->setValue(FFormats->XCoOrdAuto().Decimals());
    YEdit->setValue(FFormats->YCoOrdAuto().Decimals());
  } else {
    XEdit->clear();
    YEdit->clear();
  }
}

bool TFmeFormatVectorSequenceAutomatic::SetData() {
  // Checked before either count is written, so X and Y are stored together or not at all.
  if (!isEnabled() || !FFormats) return false;
  FFormats->XCoOrdAuto().SetDecimals(XEdit->value());
  FFormats->YCoOrdAuto().SetDecimals(YEdit->value());
  return true;
}

// --- The dialog ---------------------------------------------------------------------

TVectorSequenceDataFormatsDlg::TVectorSequenceDataFormatsDlg(QWidget* AOwner, TVectorDataFormats* AFormats)
    : TDataFormatDlg(AOwner) {
  PageControl = new QTabWidget(this);
  // Created without a parent; addTab below hands both sheets to the tab widget, which then owns
  // them and the frames inside.
  ManualTabSheet = new QWidget;
  AutomaticTabSheet = new QWidget;
  VectorManualSequenceDataFormatFme = new TFmeFormatVectorSequenceManual(ManualTabSheet);
  VectorAutomaticSequenceDataFormatsFme = new TFmeFormatVectorSequenceAutomatic(AutomaticTabSheet);
  (new QVBoxLayout(ManualTabSheet))->addWidget(VectorManualSequenceDataFormatFme);
  (new QVBoxLayout(AutomaticTabSheet))->addWidget(VectorAutomaticSequenceDataFormatsFme);
  PageControl->addTab(ManualTabSheet, QStringLiteral("Manual"));
  PageControl->addTab(AutomaticTabSheet, QStringLiteral("Automatic"));
  Body()->addWidget(PageControl);
  // Both pages are filled here whatever the mode, because the dialog's GetData refreshes only one
  // of them.
  VectorManualSequenceDataFormatFme->SetFormats(AFormats);
  VectorAutomaticSequenceDataFormatsFme->SetFormats(AFormats);
  // Opens on the tab of the current mode; any other mode leaves the first tab, Manual, showing.
  switch (TVectorDataFormats::SequenceMode()) {
    case drmManual:
      PageControl->setCurrentWidget(ManualTabSheet);
      break;
    case drmAutomatic:
      PageControl->setCurrentWidget(AutomaticTabSheet);
      break;
    default:
      break;
  }
}

void TVectorSequenceDataFormatsDlg::GetData() {
  switch (TVectorDataFormats::SequenceMode()) {
    case drmManual:
      VectorManualSequenceDataFormatFme->GetData();
      break;
    case drmAutomatic:
      VectorAutomaticSequenceDataFormatsFme->GetData();
      break;
    default:
      break;
  }
}

// The sequence mode picks the page to store, not the tab on view: in drmManual only the elevation
// decimals are written, even while the Automatic tab is showing. A mode with no page answers false
// and stores nothing.
bool TVectorSequenceDataFormatsDlg::SetData() {
  switch (TVectorDataFormats::SequenceMode()) {
    case drmManual:
      return VectorManualSequenceDataFormatFme->SetData();
    case drmAutomatic:
      return VectorAutomaticSequenceDataFormatsFme->SetData();
    default:
      return false;
  }
}

bool TVectorSequenceDataFormatsDlg::Edit(TVectorDataFormats& Formats) {
  TVectorSequenceDataFormatsDlg dialog(QApplication::activeWindow(), &Formats);
  return dialog.exec() == QDialog::Accepted;
}

void InstallVectorDataFormatsDialog() {
  // The lambda captures nothing, so it can stay installed for the life of the program; each call
  // builds a fresh dialog.
  SetVectorDataFormatsEditor([](TVectorDataFormats& Formats) { return TVectorSequenceDataFormatsDlg::Edit(Formats); });
}
