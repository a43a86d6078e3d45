// The summary box of deposition results that floats over the view: the date
// reached, the volume and tonnage of the active raise and cumulated up to
// it. Dates and numbers follow the user's locale ("dd mmm yyyy", "#,##0").
//
// During a run the run's progress sink calls the main window's summary
// callback on the UI thread, and that callback calls Refresh: the box then
// follows the raise the run has just stored. A raise the run could not
// bring where it was asked (a target, a pond volume, an underflow) shows its
// notes under the values.
#pragma once

#include "core/ui/FmeResultSummary.h"

class QLabel;
class TListRaiseFill;

class TFmeResultSummaryVeskTD : public TFmeResultSummary {
 public:
  // Keeps the list (not owned; nullptr for none); AOwner becomes the parent.
  explicit TFmeResultSummaryVeskTD(TListRaiseFill* AListRaiseFill, QWidget* AOwner = nullptr);

  // Five lines "caption<TAB>value" joined by CR LF, the last one unended;
  // then one line "Note:<TAB>note" for each note of the raise.
  void CopyToClipboard() override;
  // The date empty, the four numbers "0", no notes.
  void Clear() override;
  // The list's active raise; cleared without a list or an active raise.
  void Refresh() override;
  // The lines CopyToClipboard puts on the clipboard.
  QString SummaryText() const;

  QLabel* lblDate;
  QLabel* lblDateValue;
  QLabel* lblRaiseVolume;
  QLabel* lblRaiseVolumeValue;
  QLabel* lblRaiseTonnage;
  QLabel* lblRaiseTonnageValue;
  QLabel* lblCumulativeVolume;
  QLabel* lblCumulativeVolumeValue;
  QLabel* lblCumulativeTonnage;
  QLabel* lblCumulativeTonnageValue;
  // The active raise's notes, one a line; hidden when it has none.
  QLabel* lblNotes;
  TListRaiseFill* ListRaiseFill;
};
