// The value list and the target tonnages: the cursor over the targets, the
// tests a target run asks, the stored form, and the grid and clipboard texts
// in the user's locale.
#include <gtest/gtest.h>

#include <QByteArray>
#include <cmath>
#include <limits>
#include <vector>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "deposition/run/TargetTonnage.h"
#include "tests/core/LocaleScope.h"
#include "tests/support/ScriptedPlatform.h"

namespace TargetTonnageTest {

// Returns a copy of the held values, so a whole list can be compared with a vector in one
// expectation.
std::vector<double> Values(const TListDouble& List) { return List.VaueArray(); }

// Replaces whatever the list holds. The tests set switches, tolerance and iterations after this
// call, so that no reset done by Initialise can undo them.
void SetValues(TListDouble& List, const std::vector<double>& Values) {
  List.Initialise();
  for (double v : Values) List.Add(v);
}

// Writes the list as the given file version would and returns the bytes. QByteArray copies them,
// so the result outlives the local stream. The list is taken non-const because the same StreamData
// call also reads.
QByteArray Stored(TListTonnage& List, TFileVersion Version) {
  TMemoryStream stream;
  List.StreamData(rwWrite, Version, stream);
  return QByteArray(reinterpret_cast<const char*>(stream.Bytes().data()), static_cast<qsizetype>(stream.Size()));
}

TEST(TargetTonnage, NewListAndInitialise) {
  TListTonnage list;
  EXPECT_EQ(list.Iterations(), 30);
  EXPECT_EQ(list.Tolerance(), 1000.0);
  EXPECT_FALSE(list.TargetActive());
  EXPECT_FALSE(list.MaxTonnageActive());
  EXPECT_FALSE(list.Active());
  EXPECT_EQ(list.TargetTonnage(), 0.0);
  EXPECT_EQ(list.MaxTonnage(), 0.0);
  EXPECT_EQ(list.GetDataHeading(0), "Tonnage");

  // Every setting is moved off its default first; otherwise the checks after Initialise would pass
  // even if it reset nothing.
  list.SetTargetActive(true);
  list.SetMaxTonnageActive(true);
  list.SetIterations(5);
  list.SetTolerance(2);
  list.Add(10);
  list.Initialise();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Iterations(), 30);
  EXPECT_EQ(list.Tolerance(), 1000.0);
  EXPECT_FALSE(list.TargetActive() || list.MaxTonnageActive());
}

TEST(TargetTonnage, CurrentTarget) {
  struct TCase {
    const char* Name;
    std::vector<double> Targets;
    bool TargetOn, MaxOn;
    // Zero-based position of the cursor; a value equal to the number of targets means all of them
    // are done.
    int Index;
    double Expected;
    // Whether a target is still being aimed at. This is separate from Expected: with the maximum
    // alone, 8000 is reported while Active stays false.
    bool Active;
  };
  // The maximum is the last value of the list, and the smaller of it and the value at the cursor
  // is expected. With {9000, 8000} the cursor gives 9000 and the maximum 8000, so 8000 results. A
  // zero target, or a cursor past the end, leaves just the maximum.
  const TCase cases[] = {
      {"first target", {1000, 1500}, true, false, 0, 1000, true},
      {"second target", {1000, 1500}, true, false, 1, 1500, true},
      {"past the last", {1000, 1500}, true, false, 2, 0, false},
      {"a zero target becomes the maximum", {0, 8000}, true, true, 0, 8000, true},
      {"capped by the maximum", {9000, 8000}, true, true, 0, 8000, true},
      {"maximum alone", {1000, 8000}, false, true, 0, 8000, false},
      {"maximum past the last target", {1000, 8000}, true, true, 2, 8000, false},
      {"nothing on", {1000, 8000}, false, false, 0, 0, false},
      {"empty list", {}, true, true, 0, 0, false},
  };
  for (const TCase& c : cases) {
    TListTonnage list;
    SetValues(list, c.Targets);
    list.SetTargetActive(c.TargetOn);
    list.SetMaxTonnageActive(c.MaxOn);
    list.Index = c.Index;
    EXPECT_EQ(list.TargetTonnage(), c.Expected) << c.Name;
    EXPECT_EQ(list.Active(), c.Active) << c.Name;
    // A tonnage past the target iterates only while targets are active.
    EXPECT_EQ(list.Iterate(c.Expected + 1), c.Active) << c.Name;
    // The comparison is strict: a tonnage exactly on the target needs no search. The tolerance
    // plays no part here, as a single unit more already iterates although the default tolerance is
    // 1000.
    EXPECT_FALSE(list.Iterate(c.Expected)) << c.Name;
  }
}

TEST(TargetTonnage, MoveNextPassesTargetsWithinTheTolerance) {
  struct TCase {
    const char* Name;
    std::vector<double> Targets;
    double Tolerance;
    int From, Expected;
  };
  // The first step is unconditional; after it a target is passed over when its successor lies
  // within the tolerance, the exact tolerance included. From 1000 in {1000, 1500, 5000} the cursor
  // stops at 1500, since 5000 is 3500 away; in {1000, 1500, 2500} the gap of exactly 1000 carries
  // it on to 2500.
  const TCase cases[] = {
      {"next differs by more than the tolerance", {1000, 1500, 5000}, 1000, 0, 1},
      {"a run within the tolerance ends at its last", {1000, 1500, 2000}, 1000, 0, 2},
      {"exactly the tolerance apart", {1000, 1500, 2500}, 1000, 0, 2},
      {"zero tolerance merges equal targets", {1000, 2000, 2000, 3000}, 0, 0, 2},
      {"zero tolerance keeps near ones", {1000, 2000, 2000.001, 3000}, 0, 0, 1},
      {"past the last", {1000, 2000}, 1000, 1, 2},
  };
  for (const TCase& c : cases) {
    TListTonnage list;
    SetValues(list, c.Targets);
    list.SetTolerance(c.Tolerance);
    list.SetTargetActive(true);
    list.Index = c.From;
    list.MoveNext();
    EXPECT_EQ(list.Index, c.Expected) << c.Name;
  }
}

TEST(TargetTonnage, ConvergedAndMaximumReached) {
  TListTonnage list;
  SetValues(list, {5000, 8000});
  list.SetTargetActive(true);
  struct TConverged {
    int Iteration;
    double Tonnage;
    bool Expected;
  };
  // The target is 5000 with the default tolerance 1000 and 30 iterations. Iteration 31 ends the
  // search whatever the tonnage, 30 does not yet. The tolerance is strict here, unlike in
  // MoveNext: 5999 is 999 away and converges, 6000 is exactly 1000 away and does not.
  const TConverged converged[] = {
      {31, 1e9, true}, {30, 1e9, false}, {0, 5999, true}, {0, 6000, false}, {0, 4000.5, true}, {0, 4000, false},
  };
  for (const TConverged& c : converged)
    EXPECT_EQ(list.Converged(c.Iteration, c.Tonnage), c.Expected) << c.Iteration << " " << c.Tonnage;

  struct TReached {
    bool MaxOn;
    double Tonnage;
    bool Expected;
  };
  // The maximum counts as reached once the tonnage is more than 8000 - 1000 = 7000, so 7000 itself
  // is not enough. With the switch off no tonnage reaches it.
  const TReached reached[] = {{true, 7000.5, true}, {true, 7000, false}, {true, 9000, true}, {false, 9000, false}};
  for (const TReached& c : reached) {
    list.SetMaxTonnageActive(c.MaxOn);
    EXPECT_EQ(list.MaxTonnageReached(c.Tonnage), c.Expected) << c.MaxOn << " " << c.Tonnage;
  }
  // No maximum without targets.
  TListTonnage empty;
  empty.SetMaxTonnageActive(true);
  EXPECT_FALSE(empty.MaxTonnageReached(1e9));
}

TEST(TargetTonnage, InterpolatorOverTheRaiseFraction) {
  TListTonnage list;
  SetValues(list, {1500});
  list.SetTargetActive(true);
  list.SetIterations(7);
  const IInterpolatePtr finder = list.GetInterpolate(1000, 3000);
  EXPECT_EQ(finder->GetMinValue(), 0.0f);
  EXPECT_EQ(finder->GetMaxValue(), 1.0f);
  EXPECT_EQ(finder->GetTargetValue(), 1500.0f);
  // The first guess is linear between the tonnages at fractions 0 and 1: (1500 - 1000) / (3000 -
  // 1000) = 0.25.
  EXPECT_DOUBLE_EQ(finder->GetValue(), 0.25);
  // Past the tonnage of the whole raise the fraction stays 1.
  list.Index = 0;
  list.Initialise();
  SetValues(list, {5000});
  list.SetTargetActive(true);
  // Unlimited, the fraction would be (5000 - 1000) / 2000 = 2.
  EXPECT_EQ(list.GetInterpolate(1000, 3000)->GetValue(), 1.0);
}

// A target run over a mock facility: the cumulative tonnage at a surface
// elevation e is 50 (e - 1000)^2; lifts of 2 m from 1000 to 1020; a raise
// part-way up its lift reaches start + (lift - start) x fraction.
TEST(TargetTonnage, MockRunStopsAtEveryTargetAndAtTheMaximum) {
  const auto tons = [](double e) { return 50 * (e - 1000) * (e - 1000); };
  std::vector<double> lifts;
  for (int k = 1; k <= 10; ++k) lifts.push_back(1000 + 2 * k);

  TListTonnage list;
  // 6000 lies within the tolerance of 6100, which it is passed over for.
  SetValues(list, {2500, 6000, 6100, 9000});
  list.SetTargetActive(true);
  list.SetMaxTonnageActive(true);
  list.SetTolerance(200);
  list.InitialiseRun();

  std::vector<double> raises, searched;
  // The state of the mock facility. The two change together, so that cumulative stays equal to
  // tons(elevation).
  double cumulative = 0, elevation = 1000;
  size_t lift = 0;
  int guesses = 0;
  while (lift < lifts.size() && !list.MaxTonnageReached(cumulative)) {
    const double high = tons(lifts[lift]);
    // The lift is tried at its full height before it is accepted. Only acceptance advances the
    // lift index, which is why a lift split by a target comes round again for its remainder.
    if (!list.Iterate(high)) {
      elevation = lifts[lift++];
      cumulative = high;
      raises.push_back(cumulative);
      continue;
    }
    // The raise went past the target: search the fraction of it that meets
    // the target, then run the same lift again from there.
    const double target = list.TargetTonnage();
    const IInterpolatePtr finder = list.GetInterpolate(cumulative, high);
    double tonnage = high, reached = elevation;
    // The body has to run at least once, because reached starts at the old elevation while tonnage
    // starts at the full lift. The overshoots here see to that: 3200 over 2500, 7200 over 6100 and
    // 9800 over 9000 all exceed the tolerance of 200.
    for (int iteration = 0; !list.Converged(iteration, tonnage); ++iteration) {
      // For the first target the raise runs from 1800 to 3200, so the first guess is (2500 - 1800)
      // / 1400 = 0.5. That reaches elevation 1007 and tonnage 50 x 49 = 2450, within 200 of the
      // target, and the search ends.
      const double fraction = finder->GetValue();
      reached = elevation + (lifts[lift] - elevation) * fraction;
      tonnage = tons(reached);
      // Tonnage goes first and fraction second: the finder looks up a fraction for a wanted
      // tonnage.
      finder->AddData(tonnage, fraction);
      ++guesses;
    }
    // This must follow the search, as Converged measures against the target at the cursor. It is
    // also why the target was saved beforehand: from here on TargetTonnage answers for the next
    // one.
    list.MoveNext();
    EXPECT_NEAR(tonnage, target, 200) << target;
    searched.push_back(target);
    elevation = reached;
    cumulative = tonnage;
    raises.push_back(cumulative);
  }

  EXPECT_EQ(searched, (std::vector<double>{2500, 6100, 9000}));
  // Full raises at 200, 800, 1800, then split ones; the maximum ends it.
  EXPECT_EQ(std::vector<double>(raises.begin(), raises.begin() + 3), (std::vector<double>{200, 800, 1800}));
  // The last target is also the maximum. Its search ends less than 200 from 9000, hence above
  // 8800, which is where the maximum counts as reached.
  EXPECT_TRUE(list.MaxTonnageReached(raises.back()));
  EXPECT_FALSE(list.Active());
  // Strict growth shows that each raise starts from where the one before it stopped, including the
  // remainder of a split lift.
  for (size_t i = 1; i < raises.size(); ++i) EXPECT_GT(raises[i], raises[i - 1]);
  EXPECT_LT(guesses, 15);
}

TEST(TargetTonnage, StoredForm) {
  TListTonnage list;
  SetValues(list, {1000, 2500.5});
  list.SetTargetActive(true);
  list.SetTolerance(500);
  list.SetIterations(12);
  // Target switch, maximum switch, tolerance (Double), iterations (Int32),
  // value count (Int32), the values (Doubles).
  const QByteArray bytes = Stored(list, TFileVersion::Create(1, 18));
  EXPECT_EQ(bytes.toHex(), QByteArray("01" "00" "0000000000407f40" "0c000000" "02000000"
                                      "0000000000408f40" "000000000089a340"));
  EXPECT_EQ(Stored(list, TFileVersion::Create(1, 27)), bytes);
  // Before 1.18 nothing is written, and reading leaves the list alone.
  EXPECT_TRUE(Stored(list, TFileVersion::Create(1, 17)).isEmpty());
  // The stream holds a complete valid record, so a position still at 0 shows that the version
  // alone kept the reader from touching it.
  TMemoryStream none(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  TListTonnage untouched;
  untouched.StreamData(rwRead, TFileVersion::Create(1, 17), none);
  EXPECT_EQ(none.Position(), 0);
  EXPECT_FALSE(untouched.TargetActive());

  // Reading appends the values to those held and takes the settings.
  TListTonnage back;
  back.Add(7);
  TMemoryStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  back.StreamData(rwRead, TFileVersion::Create(1, 18), stream);
  EXPECT_EQ(Values(back), (std::vector<double>{7, 1000, 2500.5}));
  EXPECT_TRUE(back.TargetActive());
  EXPECT_FALSE(back.MaxTonnageActive());
  EXPECT_EQ(back.Tolerance(), 500);
  EXPECT_EQ(back.Iterations(), 12);
  EXPECT_EQ(stream.Position(), stream.Size());

  // A count the bytes cannot hold is refused before anything changes.
  QByteArray damaged = bytes;
  // The count follows two switches of one byte, a Double and an Int32, so its low byte is at
  // offset 1 + 1 + 8 + 4 = 14. Three values would need 24 bytes where 16 are left.
  damaged[14] = 3;
  TMemoryStream bad(std::vector<uint8_t>(damaged.begin(), damaged.end()));
  TListTonnage kept;
  try {
    kept.StreamData(rwRead, TFileVersion::Create(1, 18), bad);
    ADD_FAILURE() << "read a damaged count";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "The data is corrupt or truncated: 3 target tonnage cannot fit in the rest of the data.");
  }
  EXPECT_EQ(kept.Count(), 0);
  // The target switch is stored ahead of the count, so it stays off only if the count is checked
  // before any setting is taken over.
  EXPECT_FALSE(kept.TargetActive());
}

TEST(ValueList, GridCells) {
  for (const TLocaleCase& locale : {kEnglish, kGerman}) {
    const TLocaleScope scope(locale.Decimal, locale.Thousand);
    TListDouble list;
    SetValues(list, {1234.5, 2});
    // Records count from 1 in the grid calls. The cell shows whole numbers, with the half rounded
    // up: 1234.5 becomes 1235. The record just past the last reads as empty text, whereas record 0
    // throws.
    EXPECT_EQ(list.EdtToString(1, 0), QStringLiteral("1") + locale.Thousand + QStringLiteral("235")) << locale.Name;
    EXPECT_EQ(list.EdtToString(3, 0), QString()) << locale.Name;
    EXPECT_THROW(list.EdtToString(0, 0), EArgumentOutOfRange) << locale.Name;
    // Typing into record 4 of two values makes four, the third 0.
    list.EdtToValue(4, 0, QStringLiteral("50") + locale.Thousand + QStringLiteral("000") + locale.Decimal + QStringLiteral("01"));
    EXPECT_EQ(Values(list), (std::vector<double>{1234.5, 2, 0, 50000.01})) << locale.Name;
    // Text that is no number: an error, and the list has grown all the same.
    try {
      list.EdtToValue(6, 0, QStringLiteral("ab"));
      ADD_FAILURE() << locale.Name;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "Invalid data was entered.");
    }
    EXPECT_EQ(Values(list), (std::vector<double>{1234.5, 2, 0, 50000.01, 0, 0})) << locale.Name;
  }
}

TEST(ValueList, RowsAndUndo) {
  TListDouble list;
  SetValues(list, {1, 2});
  // InsertRecord needs an existing zero-based row, so the position equal to the count is refused.
  // Insert below accepts that position and appends a 0, but refuses anything beyond it.
  EXPECT_FALSE(list.InsertRecord(2));
  EXPECT_TRUE(list.InsertRecord(1));
  EXPECT_EQ(Values(list), (std::vector<double>{1, 0, 2}));
  EXPECT_TRUE(list.Insert(3));
  EXPECT_FALSE(list.Insert(5));
  EXPECT_EQ(Values(list), (std::vector<double>{1, 0, 2, 0}));
  // Edits of the list are not undoable.
  for (int action : {UndoActionAdd, UndoActionDelete, UndoActionInsert}) EXPECT_EQ(list.GetUndo(action, 0, nullptr), nullptr);
  EXPECT_EQ(list.Descriptor(), "Value");
  EXPECT_EQ(list.FieldCount(), 1);

  SetValues(list, {3, std::numeric_limits<double>::quiet_NaN(), -1, 2});
  list.SortAscending();
  const std::vector<double> sorted = Values(list);
  // NaN sorts to the end. It is unequal even to itself, so comparing whole vectors would fail; the
  // numbers and the NaN are checked apart.
  EXPECT_EQ(std::vector<double>(sorted.begin(), sorted.begin() + 3), (std::vector<double>{-1, 2, 3}));
  EXPECT_TRUE(std::isnan(sorted[3]));
}

TEST(ValueList, ClipboardPasteAndCopy) {
  struct TCase {
    const char* Name;
    std::vector<double> Before;
    int Index;
    QString Text;
    std::vector<double> After;
  };
  // Index is zero-based. Lines that do not read as a number are skipped and take up no row: "abc"
  // between 1,200.5 and 300 leaves two values. Pasting three lines at index 1 of {1, 2, 3}
  // overwrites 2 and 3, then appends 9.
  const TCase cases[] = {
      {"lines ended by carriage returns", {}, 0, QStringLiteral("1,200.5\rabc\r300"), {1200.5, 300}},
      {"lines ended by CR LF", {}, 0, QStringLiteral("1\r\n2\r\n"), {1, 2}},
      // Other programs on this platform end lines with a line feed alone.
      {"lines ended by line feeds", {}, 0, QStringLiteral("1,200.5\nabc\n300\n"), {1200.5, 300}},
      {"a single digit", {}, 0, QStringLiteral("5"), {5}},
      {"overwrites, then appends", {1, 2, 3}, 1, QStringLiteral("7\r\n8\r\n9"), {1, 7, 8, 9}},
      {"at the end", {1}, 1, QStringLiteral("4"), {1, 4}},
      {"a line whose number does not read", {}, 0, QStringLiteral("12m\r\n6"), {6}},
  };
  for (const TCase& c : cases) {
    TListDouble list;
    SetValues(list, c.Before);
    list.ListClipboard().ClipboardPaste(c.Index, c.Text);
    EXPECT_EQ(Values(list), c.After) << c.Name;
  }
  TListDouble list;
  SetValues(list, {1});
  // With one value held, index 1 is the end and may be pasted at, as the next paste does; index 2
  // would leave a gap and throws with the list unchanged.
  EXPECT_THROW(list.ClipboardPaste(2, QStringLiteral("5")), EArgumentOutOfRange);
  EXPECT_EQ(Values(list), std::vector<double>{1});
  // The grid's paste asks nothing and makes no undo item.
  EXPECT_EQ(list.ClipboardPaste(1, QStringLiteral("5\n6"), nullptr), nullptr);
  EXPECT_EQ(Values(list), (std::vector<double>{1, 5, 6}));
  EXPECT_TRUE(Scripted().Asked().empty());

  {
    const TLocaleScope german(kGerman.Decimal, kGerman.Thousand);
    SetValues(list, {});
    list.ClipboardPaste(0, QStringLiteral("1.200,5\n7"));
    EXPECT_EQ(Values(list), (std::vector<double>{1200.5, 7}));
    // Copying writes three decimals and ends each line with CR LF, even though the pasted text
    // used a line feed.
    EXPECT_EQ(list.ListClipboard().ClipboardCopy(), QStringLiteral("1.200,500\r\n7,000\r\n"));
  }
  const TLocaleScope english(kEnglish.Decimal, kEnglish.Thousand);
  SetValues(list, {1234.5});
  EXPECT_EQ(list.ListClipboard().ClipboardCopy(), QStringLiteral("1,234.500\r\n"));
  list.ClipboardCopy();
  EXPECT_EQ(Scripted().ClipboardText(), QStringLiteral("1,234.500\r\n"));
  // The grid rounds the same value that the clipboard text carries with three decimals, so a copy
  // is not limited to what the cell shows.
  EXPECT_EQ(list.EdtToString(1, 0), QStringLiteral("1,235"));
}

}  // namespace TargetTonnageTest
