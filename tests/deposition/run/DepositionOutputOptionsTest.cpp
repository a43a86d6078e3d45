// The choice of raise result columns: the settings keys as the settings files
// hold them (written and read back by Python's configparser), the defaults,
// the two column orders, the dialog's empty choice, and the unit functions.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QStringList>
#include <vector>

#include "deposition/run/DepositionOutputOptions.h"
#include "tests/core/IniParser.h"
#include "tests/core/SettingsFixture.h"
#include "tests/deposition/run/OutputOptionTesting.h"
#include "tests/support/ScriptedPlatform.h"

namespace DepositionOutputOptionsTest {

// Checks the choice of result columns at its three meeting points: the settings file, the
// in-memory list and the dialog. An options object built on a section takes its list from the file
// in settings order, while StoreChoice takes an unordered set, lays it out in dialog order and
// keeps it for the next object built on that section. The files are written and parsed by a
// separate INI parser, so a mistake shared by the class's own reader and writer would still show.
// The key and heading table is indexed by option value, so its rows must stay in enum order.
const QString kSection = QStringLiteral("FillOutputOptions");

// The 30 keys and headings in option order, as the settings files and the
// result tables have them.
const std::vector<std::pair<const char*, const char*>> kKeysAndHeadings{
    {"ooDate", "Date"},
    {"ooMinElevation", "Min Elev"},
    {"ooMaxElevation", "Max Elev"},
    {"ooMinBeachHeadElevation", "Min Beachhead"},
    {"ooMaxBeachHeadElevation", "Max Beachhead"},
    {"ooMaxDepElevation", "Max Deposition Elev"},
    {"ooFillTime", "Fill Time"},
    {"ooArea", "Area (Raise)"},
    {"ooSubAerialVol", "Sub-Aerial Volume"},
    {"ooSubAqueousVol", "Sub-Aqueous Volume"},
    {"ooTotalVol", "Raise Volume"},
    {"ooCumulativeVol", "Cumulative Volume"},
    {"ooSubAerialTons", "Sub-Aerial Tonnage"},
    {"ooSubAqueousTons", "Sub-Aqueous Tonnage"},
    {"ooTotalTons", "Raise Tonnage"},
    {"ooCumulativeTons", "Cumulative Tonnage"},
    {"ooROR", "Rate of Rise"},
    {"ooCycloneBeachHead", "Cyclone Beachhead"},
    {"ooSubAerialBeachHead", "Sub-Aerial Beachhead"},
    {"ooSubAqueousBeachHead", "Sub-Aqueous Beachhead"},
    {"ooCycloneBeachLength", "Cyclone Beach Length"},
    {"ooSubAerialBeachLength", "Sub-Aerial Beach Length"},
    {"ooSubAqueousBeachLength", "Sub-Aqueous Beach Length"},
    {"ooCycloneVol", "Cyclone Volume"},
    {"ooCycloneTons", "Cyclone Tonnage"},
    {"ooPercentUnderflow", "Percent Underflow"},
    {"ooPondElevation", "Pond Elevation"},
    {"PondArea", "Pond Plan Area"},
    {"ooPondBasinArea", "Pond Basin Slope Area"},
    {"ooPondVolume", "Pond Volume"},
};

// Options become bits of a set, so their order is lost and a repeated option counts once.
TOutputOptionSet SetOf(std::initializer_list<TOutputOption> Options) {
  TOutputOptionSet set;
  for (TOutputOption option : Options) set.set(option);
  return set;
}

// Gives each test a settings folder through the base class and leaves no scripted answers or
// recorded questions behind. Tests that need no settings use another suite name, because gtest
// refuses TEST and TEST_F under one name.
class DepositionOutputOptions : public SettingsFolderTest {
 protected:
  void TearDown() override {
    // Scripted() is shared between tests: an answer left in its queue, or a question left in its
    // record, would reach the next test.
    Scripted().Reset();
    SettingsFolderTest::TearDown();
  }
};

}  // namespace DepositionOutputOptionsTest

using namespace DepositionOutputOptionsTest;

TEST(DepositionOutputOptionsText, HeadingsKeysAndValueTypes) {
  const QStringList headings = OutputOptionHeadings();
  // An assertion that stops the test, since the loop below indexes headings up to 29.
  ASSERT_EQ(headings.size(), 30);
  for (int i = 0; i < 30; ++i) {
    // The row number is cast to the option, so a row inserted out of enum order makes all three
    // text comparisons fail from there on.
    const auto option = static_cast<TOutputOption>(i);
    EXPECT_EQ(headings[i], QLatin1String(kKeysAndHeadings[size_t(i)].second)) << i;
    EXPECT_EQ(TDepositionOutputOptions::ColHeading(option), headings[i]) << i;
    EXPECT_EQ(OutputOptionKey(option), QLatin1String(kKeysAndHeadings[size_t(i)].first)) << i;
    EXPECT_EQ(OutputOptionValueType(option), option == ooDate ? vtDateTime : vtFloat) << i;
  }
  // ooNone has no heading: the caller's text comes back.
  EXPECT_EQ(TDepositionOutputOptions::ColHeading(ooNone), QString());
  EXPECT_EQ(TDepositionOutputOptions::ColHeading(ooNone, QStringLiteral("kept")), QStringLiteral("kept"));
  EXPECT_EQ(OutputOptionKey(ooNone), QString());
}

TEST_F(DepositionOutputOptions, FreshSettingsGiveTheDefaultsAndAllThirtyKeysAreWritten) {
  {
    // The inner block ends this object's life before the file is parsed, so the parser sees
    // whatever construction and destruction wrote.
    TDepositionOutputOptions options(kSection);
    EXPECT_EQ(options.Options,
              (std::vector<TOutputOption>{ooDate, ooCumulativeVolume, ooCumulativeTons, ooRateOfRise}));
    // Filling in defaults does not count as a change by the user.
    EXPECT_FALSE(options.Changed());
    EXPECT_TRUE(options.AutoMinArea && options.AutoEndDate);
    EXPECT_EQ(options.MaxVolume, 0.0);
  }
  const QJsonObject sections = ParseIniIndependently(IniPath(DefaultIniName()));
  const QJsonObject section = sections.value(kSection).toObject();
  // An exact count: an extra key, for instance one for ooNone, would fail here although the loop
  // below would not notice it.
  ASSERT_EQ(section.size(), 30);
  for (const auto& [key, heading] : kKeysAndHeadings) {
    // The same four columns as the default list above, told by heading; the other 26 keys must be
    // present and hold "0", not be left out.
    const bool chosen = QLatin1String(heading) == QLatin1String("Date") ||
                        QLatin1String(heading) == QLatin1String("Cumulative Volume") ||
                        QLatin1String(heading) == QLatin1String("Cumulative Tonnage") ||
                        QLatin1String(heading) == QLatin1String("Rate of Rise");
    EXPECT_EQ(section.value(QLatin1String(key)).toString(), chosen ? "1" : "0") << key;
  }
}

TEST_F(DepositionOutputOptions, SettingsOrderAndDialogOrder) {
  // No options object exists yet, so the folder is made here before the other writer puts a file
  // in it.
  ForceDirectories(IniFolder());
  // Written by another INI writer: keys in no particular order, and a key
  // named like the option ooPondPlanArea, which is never read ("PondArea"
  // is its key).
  WriteIniIndependently(IniPath(DefaultIniName()),
                        QJsonObject{{kSection, QJsonObject{{"ooPondVolume", "1"},
                                                           {"ooPercentUnderflow", "1"},
                                                           {"ooMinBeachHeadElevation", "1"},
                                                           {"ooMaxDepElevation", "1"},
                                                           {"ooROR", "1"},
                                                           {"ooCumulativeVol", "0"},
                                                           {"ooCumulativeTons", "0"},
                                                           {"ooPondPlanArea", "1"},
                                                           {"ooSubAqueousBeachLength", "1"}}}});
  // A missing key takes its default and a present one overrides it: ooDate is not in the file yet
  // is chosen, while the two cumulative columns, on by default, are switched off by their "0".
  TDepositionOutputOptions options(kSection);
  // Settings order: the beachhead elevation before the deposition
  // elevation, the underflow before the rate of rise.
  EXPECT_EQ(options.Options,
            (std::vector<TOutputOption>{ooDate, ooMinBeachHeadElevation, ooMaxDepElevation, ooPercentUnderflow,
                                        ooRateOfRise, ooSubAqueousBeachLength, ooPondVolume}));
  // The dialog keeps the same choice in its own order.
  EXPECT_TRUE(options.StoreChoice(options.OptionSet()));
  // The choice went through a set, so the settings order is gone: the underflow moves from fourth
  // to sixth place and the two elevations swap.
  EXPECT_EQ(options.Options,
            (std::vector<TOutputOption>{ooDate, ooMaxDepElevation, ooMinBeachHeadElevation, ooRateOfRise,
                                        ooSubAqueousBeachLength, ooPercentUnderflow, ooPondVolume}));
  // A choice with at least one option is stored without a question.
  EXPECT_TRUE(Scripted().Asked().empty());

  // "PondArea" alone counts for the pond plan area.
  WriteIniIndependently(IniPath(DefaultIniName()), QJsonObject{{kSection, QJsonObject{{"PondArea", "1"}}}});
  // Reads the section again into the same object, replacing the list the dialog choice left there.
  options.ReadOptions();
  EXPECT_TRUE(options.InOptions(ooPondPlanArea));
}

TEST_F(DepositionOutputOptions, DialogChoices) {
  TDepositionOutputOptions options(kSection);
  // "Set All": every option, the two hidden elevation options included, in
  // the dialog's order.
  EXPECT_TRUE(options.StoreChoice(TOutputOptionSet().set()));
  // The size is compared first because std::equal takes its length from this list alone.
  EXPECT_EQ(options.Options.size(), 30u);
  EXPECT_TRUE(std::equal(options.Options.begin(), options.Options.end(), OutputOptionsDialogOrder().begin()));
  EXPECT_EQ(options.Options[1], ooMinElevation);
  EXPECT_EQ(options.Options[3], ooMaxDepElevation);
  EXPECT_EQ(options.Options[25], ooPercentUnderflow);

  // "Clear All" then OK: the warning, then Date and Rate of Rise.
  Scripted().Answer(mrOk);
  // False tells the caller that the empty choice was not taken as given. The answer had to be
  // queued beforehand, as the warning is asked during this call.
  EXPECT_FALSE(options.StoreChoice(TOutputOptionSet()));
  EXPECT_EQ(options.Options, (std::vector<TOutputOption>{ooDate, ooRateOfRise}));
  const auto asked = Scripted().Asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Text, "At least one output item must be selected; Date and Rate of Rise are being enabled.");
  EXPECT_EQ(asked[0].Type, mtWarning);

  // A second column of the same kind.
  options.AddData(ooDate);
  // AddData appends without looking for duplicates, so Count gives 3 columns while OptionSet folds
  // the two dates into one and holds 2 options.
  EXPECT_EQ(options.Options, (std::vector<TOutputOption>{ooDate, ooRateOfRise, ooDate}));
  EXPECT_EQ(options.Count(), 3);
  EXPECT_EQ(options.OptionSet(), SetOf({ooDate, ooRateOfRise}));
}

TEST_F(DepositionOutputOptions, TwoSectionsKeepTheirOwnChoiceAcrossRestarts) {
  {
    TDepositionOutputOptions fill(kSection);
    TDepositionOutputOptions detail(QStringLiteral("DetailedLiftOutputOptions"));
    // Both objects end with this block, so the pair built after it can know the choices only from
    // the file.
    fill.StoreChoice(SetOf({ooTotalVolume, ooPondVolume}));
    detail.StoreChoice(SetOf({ooFillTime}));
  }
  TDepositionOutputOptions fill(kSection);
  TDepositionOutputOptions detail(QStringLiteral("DetailedLiftOutputOptions"));
  // The default columns do not creep back in: unchosen options are stored as "0", and a key merely
  // left out would take its default again.
  EXPECT_EQ(fill.Options, (std::vector<TOutputOption>{ooTotalVolume, ooPondVolume}));
  EXPECT_EQ(detail.Options, (std::vector<TOutputOption>{ooFillTime}));
}

TEST_F(DepositionOutputOptions, EditGoesThroughTheInstalledDialog) {
  TDepositionOutputOptions options(kSection);
  // With no dialog installed, Edit reports that nothing was accepted.
  EXPECT_FALSE(options.Edit());
  // Setting an editor returns the one before it. Edit passes on the editor's result, here the true
  // that StoreChoice gives for a choice that is not empty.
  const TDepositionOutputOptionsEditor previous =
      SetDepositionOutputOptionsEditor([](TDepositionOutputOptions& O) { return O.StoreChoice(SetOf({ooLiftArea})); });
  EXPECT_TRUE(options.Edit());
  EXPECT_EQ(options.Options, (std::vector<TOutputOption>{ooLiftArea}));
  // The editor is shared by all options objects, so the earlier one is put back for the tests that
  // follow.
  SetDepositionOutputOptionsEditor(previous);
}
