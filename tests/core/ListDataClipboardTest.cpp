// The text exchange of data lists: clipboard copy and paste (with undo),
// ASCII and comma-separated export, printing and the grid colours.
#include <gtest/gtest.h>

#include <QFile>
#include <atomic>
#include <memory>
#include <vector>

#include "core/Exceptions.h"
#include "core/HelperVCL.h"
#include "core/Undo.h"
#include "tests/core/LocaleScope.h"
#include "tests/core/PointList.h"
#include "tests/support/RecordingUpdateUI.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"

namespace {

// Extra grid columns of a host list: "|<row>" per row while active.
class TTagExtend : public IListGridExtend {
 public:
  void Add() override {}
  // The text brings its own leading tab, so it can be appended to a finished row as one more
  // column. Index counts from 0: the first item gets "|0".
  QString DataString(int Index) override { return QStringLiteral("\t|%1").arg(Index); }
  bool GetGridDataActive() const override { return Active; }
  void Move(int64_t, int64_t) override {}
  void SetGridDataActive(bool Value) override { Active = Value; }
  void SetItemIndex(int, int) override {}
  void SortIndex() override {}
  QStringList DataHeadings() const override { return {}; }
  QString DataToString(int, int) override { return {}; }
  int FieldCount() const override { return 1; }
  QString GetDataHeading(int) const override { return {}; }
  bool InsertRecord(int) override { return true; }
  bool MonitorDataChanged() const override { return false; }
  void StringToData(int, int, const QString&) override {}
  void Delete(int64_t) override {}
  QString Descriptor() const override { return {}; }
  int GetCount() const override { return 0; }
  TObject* GetObject() override { return nullptr; }
  bool HasData() const override { return false; }
  bool Insert(int) override { return true; }
  void RemoveAll(const TIndexValid&) override {}
  bool Supports(TDataListFunction) const override { return false; }

  bool Active = false;
};

// Each test gets a fresh, empty List and a reset scripted platform. TPointItem::Live counts the
// points alive in every list and undo item together, so TearDown can tell whether any holder
// failed to free what it owned.
class ListDataClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TPointItem::Live = 0;
    Scripted().Reset();
    Scripted().SetClipboardText(QString());
  }
  void TearDown() override {
    // The list goes first, since its points still count as live. Undo items local to a test body
    // are gone by now, so whatever remains was leaked.
    List.reset();
    EXPECT_EQ(TPointItem::Live, 0) << "points leaked";
    EXPECT_TRUE(Scripted().AllAnswered());
  }

  std::unique_ptr<TPointList> List = std::make_unique<TPointList>();
};

TEST_F(ListDataClipboardTest, ClipboardTextHasAHeadingLineAndOneLinePerItem) {
  // An empty list still gives the heading line, ended by a carriage return and line feed.
  EXPECT_EQ(List->ClipboardString(), QStringLiteral("X\tY\tZ\r\n"));
  List->AddPoint(1, 2, 3);
  List->AddPoint(-4.5, 0, 1e20);
  TTagExtend extend;
  List->ListExtendAdd(&extend);
  EXPECT_EQ(List->ClipboardString(), QStringLiteral("X\tY\tZ\r\n1\t2\t3\r\n-4.5\t0\t1E20\r\n"))
      << "an inactive extension adds nothing";
  extend.Active = true;
  List->ClipboardCopy();
  EXPECT_EQ(Scripted().ClipboardText(), QStringLiteral("X\tY\tZ\r\n1\t2\t3\t|0\r\n-4.5\t0\t1E20\t|1\r\n"));
  // The extension is a local that dies with the test body, while List lives until TearDown, so it
  // has to be taken off the list here.
  List->ListExtendRemove(&extend);

  // A known text goes in first, so that even copying an empty string would show.
  Scripted().SetClipboardText(QStringLiteral("unchanged"));
  List->CopyMarked();
  EXPECT_EQ(Scripted().ClipboardText(), QStringLiteral("unchanged")) << "no marked item: nothing copied";
  List->SetMarked(1, true);
  List->CopyMarked();
  // Marked items are copied without the heading line, unlike ClipboardCopy.
  EXPECT_EQ(Scripted().ClipboardText(), QStringLiteral("-4.5\t0\t1E20\r\n"));
}

TEST_F(ListDataClipboardTest, PasteAppendsOverwritesAndSkipsLinesWithoutNumbers) {
  struct TCase {
    const char* Name;
    std::vector<double> Xs;  // the list before, points (x, 0, 0)
    // The row the first pasted line goes to, counted from 0; it may lie beyond the end of the
    // list.
    int Index;
    QString Text;
    TModalResult Answer;  // mrNone: nothing is asked
    bool Undo;            // an undo item is answered
    // The rows expected after the paste, and again after undo and redo.
    TRows After;
  };
  // A line without a digit takes up no row, and missing fields become 0. Pasting at 5 into three
  // points fills rows 3 and 4 with zeros and puts the line in row 5, six rows in all. The
  // overwrite question comes only when a line with numbers would land on a present row: at index 1
  // a list of one point is extended unasked, while a list of two has its second point overwritten
  // and the next line appended.
  const std::vector<TCase> cases{
      {"copied list into an empty one", {}, 0, QStringLiteral("X\tY\tZ\r\n1\t2\t3\r\n4\t5\t6\r\n"), mrNone, true,
       {{1, 2, 3}, {4, 5, 6}}},
      {"past the end fills the gap", {7, 8, 9}, 5, QStringLiteral("1\t2\t3\r\n"), mrNone, true,
       {{7, 0, 0}, {8, 0, 0}, {9, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 2, 3}}},
      {"no line end", {7}, 1, QStringLiteral("1\t2"), mrNone, true, {{7, 0, 0}, {1, 2, 0}}},
      {"a single character", {}, 0, QStringLiteral("7"), mrNone, true, {{7, 0, 0}}},
      {"line feeds alone end lines", {}, 0, QStringLiteral("1\t2\t3\n4\t5\t6\n"), mrNone, true,
       {{1, 2, 3}, {4, 5, 6}}},
      {"blank and text lines", {}, 0, QStringLiteral("1\r\n\r\nnone\r\n2\r"), mrNone, true, {{1, 0, 0}, {2, 0, 0}}},
      {"no digit at all", {7}, 1, QStringLiteral("X\tY\r\n"), mrNone, false, {{7, 0, 0}}},
      {"overwrite confirmed", {7, 8}, 1, QStringLiteral("1\t2\t3\r\n4\t5\t6"), mrOk, true,
       {{7, 0, 0}, {1, 2, 3}, {4, 5, 6}}},
      {"overwrite declined", {7, 8}, 0, QStringLiteral("1\t2\t3"), mrCancel, false, {{7, 0, 0}, {8, 0, 0}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Asked() must hold the questions of this case alone, as their number is checked below.
    Scripted().Reset();
    if (c.Answer != mrNone) Scripted().Answer(c.Answer);
    // Declared before the undo and redo items, the list is destroyed after them, so they never
    // outlive the list they act on.
    TPointList list;
    for (double x : c.Xs) list.AddPoint(x, 0, 0);
    const TUndoPtr undo = list.ClipboardPaste(c.Index, c.Text, nullptr);
    EXPECT_EQ(undo != nullptr, c.Undo);
    EXPECT_EQ(list.Rows(), c.After);
    const auto asked = Scripted().Asked();
    ASSERT_EQ(asked.size(), c.Answer != mrNone ? 1u : 0u);
    if (!asked.empty()) {
      EXPECT_EQ(asked[0].Text, QStringLiteral("Overwrite existing data?"));
      EXPECT_EQ(asked[0].Type, mtConfirmation);
    }
    // A null result means the list was left alone, because no line held a number or the user
    // declined, so there is nothing to undo.
    if (!undo) continue;
    // Undone, the list is as before; redone, as after the paste.
    IUndoPtr redo = undo->Undo();
    TRows before;
    for (double x : c.Xs) before.push_back({x, 0, 0});
    EXPECT_EQ(list.Rows(), before);
    ASSERT_TRUE(redo);
    // The redo is itself an undo item, so calling Undo on it carries out the paste again.
    redo->Undo();
    EXPECT_EQ(list.Rows(), c.After);
  }
}

TEST_F(ListDataClipboardTest, PasteThroughTheManagerIsOneUndoStep) {
  List->AddPoint(1, 1, 1);
  {
    // The inner block destroys the manager while List still exists, so that the points freed with
    // it can be counted afterwards.
    TUndoRedo undo;
    Scripted().Answer(mrOk);
    undo.Add(List->ClipboardPaste(0, QStringLiteral("5\t5\t5\r\n6\t6\t6\r\n7\t7\t7\r\n"), nullptr));
    EXPECT_EQ(List->Rows(), (TRows{{5, 5, 5}, {6, 6, 6}, {7, 7, 7}}));
    undo.DoUndo();
    EXPECT_EQ(List->Rows(), (TRows{{1, 1, 1}}));
    // One point is in the list and two are in the redo. Row 0 was overwritten in place, so it
    // needs no further point.
    EXPECT_EQ(TPointItem::Live, 3) << "the appended points wait in the redo";
    undo.DoRedo();
    EXPECT_EQ(List->Rows(), (TRows{{5, 5, 5}, {6, 6, 6}, {7, 7, 7}}));
    // This hands the two appended points back to the redo; after a last DoRedo the list would own
    // them and the count below would be 3.
    undo.DoUndo();
  }
  EXPECT_EQ(TPointItem::Live, 1) << "dropping the redo frees the points it held";
}

// Spreadsheets in a locale with a decimal comma: the clipboard carries
// "1,5" and pastes back as 1.5.
TEST_F(ListDataClipboardTest, ClipboardRoundTripInTheUsersLocale) {
  for (const TLocaleCase& locale : {kEnglish, kGerman}) {
    SCOPED_TRACE(locale.Name);
    TLocaleScope scope(locale.Decimal, locale.Thousand);
    // The values include a fraction, a negative number and one above a thousand, so the decimal
    // sign, and a thousands separator if one were written, must be read back correctly.
    TPointList source;
    source.AddPoint(1.5, -2.25, 1234.5);
    source.AddPoint(0.001, 2, 3);
    source.ClipboardCopy();
    const QString text = Scripted().ClipboardText();
    // The comparison works both ways: "1,5" must appear with a decimal comma and must not appear
    // with a decimal point.
    EXPECT_EQ(text.contains(QStringLiteral("1,5")), locale.Decimal == QLatin1Char(','));
    TPointList target;
    ASSERT_TRUE(target.ClipboardPaste(0, text, nullptr));
    EXPECT_EQ(target.Rows(), source.Rows());
  }
}

TEST_F(ListDataClipboardTest, ExportWritesOneLinePerItem) {
  TTempDir dir;
  List->AddPoint(1, 2, 3);
  List->AddPoint(4.5, -6, 0);
  const QString ascii = dir.File(QStringLiteral("points.txt"));
  const QString csv = dir.File(QStringLiteral("points.csv"));
  // The old file has 43 bytes and the export 17, so writing without truncating would leave old
  // text behind the new rows.
  QFile old(csv);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("an older and longer file that is replaced\r\n");
  old.close();
  List->ExportASCII(ascii);
  List->ExportCSV(csv);
  // Neither export writes a heading line; the two differ only in the separator.
  EXPECT_EQ(ReadFileBytes(ascii), QByteArray("1 2 3\r\n4.5 -6 0\r\n"));
  EXPECT_EQ(ReadFileBytes(csv), QByteArray("1,2,3\r\n4.5,-6,0\r\n"));

  // A file that cannot be created: the user is told, nothing is raised.
  Scripted().Answer(mrOk);
  List->ExportCSV(dir.File(QStringLiteral("no such folder/points.csv")));
  const auto asked = Scripted().Asked();
  // A single dialog also shows that the two successful exports above asked nothing.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Text, QStringLiteral("The file could not be accessed; please ensure that it is not open."));
  EXPECT_EQ(asked[0].Type, mtError);
}

TEST_F(ListDataClipboardTest, PrintsHeadingsAndOneRowPerItem) {
  List->AddPoint(1, 2, 3);
  List->AddPoint(40, 50, 60);
  List->Print();
  const auto jobs = Scripted().PrintJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].Ended);
  QStringList rows;
  // No text is expected at -1, so the first one opens a row; without that, rows.last() would be
  // called on an empty list.
  int y = -1;
  for (const TPrintedText& text : jobs[0].Texts) {
    // A change of Y starts a new row. This relies on the cells being recorded row by row: going
    // back to an earlier Y would open another row, not continue the old one.
    if (text.Y != y) rows << QString();
    y = text.Y;
    rows.last() += (rows.last().isEmpty() ? QString() : QStringLiteral(" ")) + text.Text;
  }
  EXPECT_EQ(rows, (QStringList{QStringLiteral("X Y Z"), QStringLiteral("1 2 3"), QStringLiteral("40 50 60")}));
}

TEST_F(ListDataClipboardTest, GridColoursAlternateRowsAndShowMarkedItemsInRed) {
  List->AddPoint(1, 0, 0);
  List->AddPoint(2, 0, 0);
  List->SetMarked(1, true);
  // Shifts bind tighter than the bitwise or, so the three parts fill separate bytes, 245 the
  // lowest: 0xE7EFF5.
  EXPECT_EQ(List->GridColourBrush(1), 245 | 239 << 8 | 231 << 16);
  EXPECT_EQ(List->GridColourBrush(2), clWhite);
  EXPECT_EQ(List->GridColourBrush(7), List->GridColourBrush(1)) << "not tested against the count";
  EXPECT_EQ(List->GridColourFont(0), clBlack);
  EXPECT_EQ(List->GridColourFont(1), clRed);
  // Index 2 is one past the last item and gets the plain colour instead of an error.
  EXPECT_EQ(List->GridColourFont(2), clBlack) << "Count";
}

// A paste of 100,000 rows appends in linear time and is one undo step; a
// paste that renumbered or searched the list per row would not finish in
// the test's time.
TEST_F(ListDataClipboardTest, LargePasteStaysLinearAndUndoesInOneStep) {
  // Being constexpr, count - 1 may stand in the braced list of doubles below; a plain int variable
  // would be a narrowing error.
  constexpr int count = 100000;
  QString text = QStringLiteral("X\tY\tZ\r\n");
  // Row i holds i, count - i and 1.5, so any row can be checked from its index; the last is 99999,
  // 1, 1.5.
  for (int i = 0; i < count; ++i) text += QStringLiteral("%1\t%2\t1.5\r\n").arg(i).arg(count - i);
  TUndoRedo undo;
  undo.Add(List->ClipboardPaste(0, text, nullptr));
  ASSERT_EQ(List->Count(), count);
  EXPECT_EQ(List->At(count - 1)->Values(), (std::vector<double>{count - 1, 1, 1.5}));
  EXPECT_EQ(List->At(count - 1)->DataIndex(), count - 1);
  EXPECT_EQ(undo.UndoStack().Count(), 1);
  undo.DoUndo();
  EXPECT_FALSE(List->HasData());
  undo.DoRedo();
  EXPECT_EQ(List->Count(), count);
  EXPECT_EQ(List->At(count / 2)->X, count / 2);
}

// A long paste tells its progress once per percent over its lines, and a
// paste cancelled half way, over present rows and past them, leaves the
// list as it was: the rows it wrote over hold their values again, the rows
// it appended are freed, and the undo items before it still undo.
TEST_F(ListDataClipboardTest, LongPasteReportsEachPercentOnceAndACancelLeavesTheListAsItWas) {
  constexpr int count = 100000;
  QString text = QStringLiteral("X\tY\tZ\r\n");
  for (int i = 0; i < count; ++i) text += QStringLiteral("%1\t%2\t1.5\r\n").arg(i).arg(count - i);

  auto progress = std::make_shared<TRecordingUpdateUI>();
  std::atomic<bool> cancel{false};
  ASSERT_TRUE(List->ClipboardPasteRows(0, text, nullptr, progress, &cancel));
  EXPECT_EQ(List->Count(), count);
  EXPECT_EQ(progress->Max, count + 1) << "the range is the text's lines, the heading too";
  // With 100,001 lines, a report per line would give far more than 101 entries. Either 100 or 101
  // is accepted.
  EXPECT_LE(progress->Progress.size(), 101u);
  EXPECT_GE(progress->Progress.size(), 100u);
  EXPECT_TRUE(std::is_sorted(progress->Progress.begin(), progress->Progress.end()));
  EXPECT_EQ(progress->Progress.back(), count + 1);
  // The 100,000 points are freed here, so that the live count at the end covers only the three
  // added next.
  List = std::make_unique<TPointList>();

  for (double x : {1, 2, 3}) List->AddPoint(x, 0, 0);
  TUndoRedo undo;
  // The undo item is taken while X is still 1, before the edit to 10, so undoing it at the end
  // must bring back 1.
  undo.Add(std::make_shared<TUndoPointValues>(List->At(0)));
  List->At(0)->X = 10;
  // The addresses are kept to show that the cancelled paste restores the same objects rather than
  // equal copies.
  const std::vector<TPointItem*> items{List->At(0), List->At(1), List->At(2)};
  progress = std::make_shared<TRecordingUpdateUI>();
  progress->OnProgress = [&](int64_t Line) {
    if (Line >= count / 2) cancel = true;
  };
  EXPECT_THROW(List->ClipboardPasteRows(1, text, [] { FAIL() << "nothing is told of an undo on the way out"; },
                                        progress, &cancel),
               ECancelled);
  EXPECT_EQ(List->Rows(), (TRows{{10, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(List->At(i), items[static_cast<size_t>(i)]);
    EXPECT_EQ(List->At(i)->DataIndex(), i);
  }
  // Only the three original points may be alive, so the appended ones were freed and not just
  // taken out of the list.
  EXPECT_EQ(TPointItem::Live, 3);
  ASSERT_EQ(undo.UndoStack().Count(), 1);
  undo.DoUndo();
  EXPECT_EQ(List->At(0)->X, 1);
}

}  // namespace
