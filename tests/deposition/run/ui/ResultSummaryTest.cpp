// The result summary box: values of the active raise in the locale's
// formats, the copied text, closing, and following the raises of a run.
#include <gtest/gtest.h>

#include <QLabel>
#include <QToolButton>

#include "core/Platform.h"
#include "core/SysUtils.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/ui/FmeResultSummaryVeskTD.h"
#include "tests/deposition/run/RaiseFillTestSupport.h"
#include "tests/deposition/run/ui/RunDialogTesting.h"

using namespace RunDialogTesting;
using namespace RaiseFillTesting;

namespace ResultSummaryTest {

QStringList Values(const TFmeResultSummaryVeskTD& S) {
  return {S.lblDateValue->text(), S.lblRaiseVolumeValue->text(), S.lblRaiseTonnageValue->text(),
          S.lblCumulativeVolumeValue->text(), S.lblCumulativeTonnageValue->text()};
}

class ResultSummary : public RunDialogTest {
 protected:
  TRaiseModel Model;
};

}  // namespace ResultSummaryTest

using namespace ResultSummaryTest;

TEST_F(ResultSummary, ShowsCopiesAndClears) {
  TListRaiseFill list(&Model.Embankments, &Model.Materials);
  TFmeResultSummaryVeskTD summary(&list);
  EXPECT_EQ(Values(summary), (QStringList{"0", "0", "0", "0", "0"}));
  summary.Refresh();
  EXPECT_EQ(Values(summary), (QStringList{"", "0", "0", "0", "0"})) << "no raise";

  auto* raise = static_cast<TRaiseFill*>(list.Add());
  raise->EndDate = EncodeDate(2026, 3, 5);
  raise->TotalFill.SubAerialVolume = 1234567.6;
  raise->TotalFill.SubAerialTonnage = 999.4;
  raise->TotalFill.CumulativeVolume = 2234567.5;
  raise->TotalFill.CumulativeTonnage = 1999.5;
  list.SetRaiseIndex(0);
  summary.Refresh();
  EXPECT_EQ(Values(summary), (QStringList{"05 Mar 2026", "1,234,568", "999", "2,234,568", "2,000"}));
  {
    // The locale's separator between thousands.
    TFormatSettings& settings = FormatSettings();
    const QChar saved = settings.ThousandSeparator;
    settings.ThousandSeparator = QLatin1Char('.');
    summary.Refresh();
    settings.ThousandSeparator = saved;
    EXPECT_EQ(summary.lblRaiseVolumeValue->text(), QStringLiteral("1.234.568"));
    summary.Refresh();
  }

  summary.CopyAction()->trigger();
  EXPECT_EQ(Platform().ClipboardText(), QStringLiteral("Date:\t05 Mar 2026\r\nRaise Volume:\t1,234,568\r\n"
                                                       "Raise Tonnage:\t999\r\nCumulative Volume:\t2,234,568\r\n"
                                                       "Cumulative Tonnage:\t2,000"));
  SaveDialogScreenshot(summary, QStringLiteral("result-summary"));
  EXPECT_TRUE(summary.lblNotes->isHidden()) << "a raise without notes shows none";

  // A raise the run could not bring to its target says so under the values
  // and in the copied text.
  raise->Notes = QStringList{QStringLiteral("Target tonnage 375,075 not reached in 3 trials: the raise holds "
                                            "374,120 (the last trial is kept).")};
  summary.Refresh();
  EXPECT_FALSE(summary.lblNotes->isHidden());
  EXPECT_EQ(summary.lblNotes->text(), raise->Notes.first());
  summary.CopyAction()->trigger();
  EXPECT_TRUE(Platform().ClipboardText().endsWith(QStringLiteral("Cumulative Tonnage:\t2,000\r\nNote:\t") +
                                                  raise->Notes.first()));
  // As the surface editor does after each refresh: the box takes the room
  // its values and notes need.
  summary.adjustSize();
  SaveDialogScreenshot(summary, QStringLiteral("result-summary-notes"));
  raise->Notes.clear();
  summary.Refresh();
  EXPECT_TRUE(summary.lblNotes->isHidden());

  // Closing without a callback hides and clears.
  summary.show();
  summary.CloseButton()->click();
  EXPECT_FALSE(summary.isVisible());
  EXPECT_EQ(Values(summary), (QStringList{"", "0", "0", "0", "0"}));

  // Without a list: cleared.
  TFmeResultSummaryVeskTD none(nullptr);
  none.Refresh();
  EXPECT_EQ(Values(none), (QStringList{"", "0", "0", "0", "0"}));
}

TEST_F(ResultSummary, FollowsTheRaisesOfARun) {
  // A worker stands for the run: it stores raise after raise and, as the
  // run's progress sink does, has the box refreshed on the UI thread while
  // it waits.
  TMaterial* material = Model.AddMaterial(1.5, {{0, 100}});
  TListRaiseFill list(&Model.Embankments, &Model.Materials);
  TFmeResultSummaryVeskTD summary(&list);
  summary.show();
  std::vector<QStringList> seen;
  Scripted().RunOnWorker([&] {
    for (int r = 0; r < 3; ++r) {
      auto* raise = static_cast<TRaiseFill*>(list.Add());
      raise->SequenceFillArray.push_back(Model.Sequence(material, {{1000.0 * (r + 1), 1.0}}));
      list.RunFill();
      list.SetRaiseIndex(r);
      Platform().Synchronize([&] {
        summary.Refresh();
        seen.push_back(Values(summary));
      });
    }
  });
  ASSERT_EQ(seen.size(), 3u);
  // 1.5 t/m3 at 100 t a day: 15, 30 and 45 days.
  const double days[] = {15, 45, 90};
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(seen[r][0], FormatDateTime(QStringLiteral("dd mmm yyyy"), Start + days[r]));
    EXPECT_EQ(seen[r][1], FormatFloat(QStringLiteral("#,##0"), 1000.0 * (r + 1)));
    EXPECT_EQ(seen[r][2], FormatFloat(QStringLiteral("#,##0"), 1500.0 * (r + 1)));
  }
  EXPECT_EQ(seen[2][3], QStringLiteral("6,000"));
  EXPECT_EQ(seen[2][4], QStringLiteral("9,000"));
}
