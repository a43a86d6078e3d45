// The editable value list and its undo items; the reference-counted lists.
#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "core/FileData.h"
#include "core/ListEdit.h"
#include "core/Undo.h"
#include "core/VeskInterfacedList.h"
#include "tests/core/LocaleScope.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"

namespace {

using TPair = std::pair<double, double>;

// Rows of two values, "A" and "B". A pasted line overwrites its row or
// appends one; an appended row gives an undo item that deletes it again.
class TPairList : public TListEdit<TPair> {
 public:
  QString Descriptor() const override { return QStringLiteral("Pairs"); }
  int FieldCount() const override { return 2; }
  QString GetDataHeading(int Index) const override { return Index == 0 ? QStringLiteral("A") : QStringLiteral("B"); }
  // Forwards a zero pair to the two-argument base Insert. Declaring this overload hides the base's
  // Insert functions, so the using declaration below it is needed for calls such as
  // Insert(Count(), pair).
  bool Insert(int Index) override {
    TListEdit<TPair>::Insert(Index, TPair{});
    return true;
  }
  using TListEdit<TPair>::Insert;
  bool InsertRecord(int Index) override { return Insert(Index); }
  // Records count from 1 and items from 0, so record 1 reads Items(0). A record outside 1 to
  // Count() gives an empty string instead of an index error.
  QString EdtToString(int Record, int Field) override {
    if (Record < 1 || Record > Count()) return QString();
    const TPair& pair = Items(Record - 1);
    return FloatToStr(Field == 0 ? pair.first : pair.second);
  }
  // Writing past the end grows the list with zero pairs until the record exists: record 4 on three
  // rows adds one pair and then sets one of its fields, leaving the other at 0.
  void EdtToValue(int Record, int Field, const QString& Text) override {
    while (Count() < Record) Add(TPair{});
    TPair& pair = Items(Record - 1);
    (Field == 0 ? pair.first : pair.second) = StrToFloat(Text);
  }
  // Index counts from 0 here while GetDataText takes a record number, hence the + 1.
  QString ClipboardLineText(QChar Separator, int Index) override {
    return GetDataText(Separator, Index + 1);
  }
  TUndoPtr ClipboardPasteLineText(int Index, const QString& Text) override {
    QString line = Text;
    // ExtractFloat takes a number off the front of line, so the order of the two calls matters.
    // Braces guarantee left to right evaluation, which parentheses would not.
    TPair pair{ExtractFloat(line), ExtractFloat(line)};
    // A line with one number leaves the second as NaN, so pasting "4" gives {4, 0}.
    if (std::isnan(pair.second)) pair.second = 0;
    if (Index < Count()) {
      Items(Index) = pair;
      return nullptr;
    }
    // The pair goes in first, so that Count() - 1 is its own index when the undo item is made.
    Insert(Count(), pair);
    return std::static_pointer_cast<TUndo>(GetUndo(UndoActionInsert, Count() - 1, nullptr));
  }

  std::vector<TPair> Pairs() const { return ToVector(); }
};

class ListEditTest : public ::testing::Test {
 protected:
  // ModelDataChanged is a global, so it is cleared here to keep one test's change from showing in
  // the next. The rows become {1, 10}, {2, 20} and {3, 30}.
  void SetUp() override {
    Scripted().Reset();
    ModelDataChanged = false;
    for (int i = 1; i <= 3; ++i) List.Add({i, 10 * i});
  }
  void TearDown() override { EXPECT_TRUE(Scripted().AllAnswered()); }

  TPairList List;
};

TEST_F(ListEditTest, UndoOfDeleteAndInsert) {
  EXPECT_EQ(List.GetUndo(UndoActionAdd, 0, nullptr), nullptr);
  int called = 0;
  // The item is taken while row 2 is still in the list; after the Delete its values {3, 30} could
  // no longer be read from there.
  IUndoPtr undoDelete = List.GetUndo(UndoActionDelete, 2, [&] { ++called; });
  List.Delete(2);
  // Undo returns the inverse item: running redo below deletes the restored row again.
  IUndoPtr redo = undoDelete->Undo();
  EXPECT_EQ(List.Pairs(), (std::vector<TPair>{{1, 10}, {2, 20}, {3, 30}}));
  EXPECT_EQ(called, 1);
  redo->Undo();
  EXPECT_EQ(List.Pairs(), (std::vector<TPair>{{1, 10}, {2, 20}}));

  List.Insert(0, TPair{7, 70});
  // An insert works the other way round from a delete: the row is already in the list when its
  // undo item is requested.
  IUndoPtr undoInsert = List.GetUndo(UndoActionInsert, 0, nullptr);
  IUndoPtr redoInsert = undoInsert->Undo();
  EXPECT_EQ(List.Pairs(), (std::vector<TPair>{{1, 10}, {2, 20}}));
  redoInsert->Undo();
  EXPECT_EQ(List.Pairs(), (std::vector<TPair>{{7, 70}, {1, 10}, {2, 20}}));
  // The list holds three rows again at this point, so index 3 is the first one out of range.
  EXPECT_THROW(List.GetUndo(UndoActionDelete, 3, nullptr), EArgumentOutOfRange);
}

// The items depend on their list, so that disposing of the list takes them
// off the stack before the list is freed.
TEST_F(ListEditTest, UndoItemsGoWithTheirList) {
  // Held by pointer so that this list can be freed while the undo stack lives on.
  auto other = std::make_unique<TPairList>();
  other->Add({5, 50});
  TUndoRedo undo;
  undo.Add(List.GetUndo(UndoActionDelete, 0, nullptr));
  undo.Add(other->GetUndo(UndoActionDelete, 0, nullptr));
  other->Delete(0);
  // Must come before the reset. An item left on the stack would still refer to the freed list, and
  // being the last one added it would be the first that DoUndo runs.
  undo.DisposeItem(other.get());
  other.reset();
  ASSERT_EQ(undo.UndoStack().Count(), 1);
  List.Delete(0);
  undo.DoUndo();
  EXPECT_EQ(List.Pairs().front(), (TPair{1, 10}));
}

TEST_F(ListEditTest, PasteOverwritesAfterAskingAndAppendsWithoutAsking) {
  struct TCase {
    const char* Name;
    int Index;
    QString Text;
    // A value other than mrNone is also scripted as the reply, and exactly one question is then
    // expected.
    TModalResult Answer;  // mrNone: nothing is asked
    bool Undo;
    std::vector<TPair> After;
  };
  // Index 3 equals the row count, so those pastes append. In the confirmed overwrite, which starts
  // at 2, the first line replaces {3, 30} and the second is appended as a fourth row. Heading
  // lines without a number add no row.
  const std::vector<TCase> cases{
      {"at the end", 3, QStringLiteral("4\t40\r\n"), mrNone, true, {{1, 10}, {2, 20}, {3, 30}, {4, 40}}},
      {"a single character", 3, QStringLiteral("4"), mrNone, true, {{1, 10}, {2, 20}, {3, 30}, {4, 0}}},
      {"the copied list with its heading", 3, QStringLiteral("A\tB\r\n8\t80\n9\t90"), mrNone, true,
       {{1, 10}, {2, 20}, {3, 30}, {8, 80}, {9, 90}}},
      {"overwrite confirmed", 2, QStringLiteral("5\t50\r\n6\t60\r\n"), mrOk, true,
       {{1, 10}, {2, 20}, {5, 50}, {6, 60}}},
      {"overwrite declined", 0, QStringLiteral("5\t50"), mrCancel, false, {{1, 10}, {2, 20}, {3, 30}}},
      {"no digit", 0, QStringLiteral("A\tB"), mrNone, false, {{1, 10}, {2, 20}, {3, 30}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Scripted().Reset();
    // The reply has to be in place before the paste, because the question is asked during that
    // call.
    if (c.Answer != mrNone) Scripted().Answer(c.Answer);
    TPairList list;
    for (int i = 1; i <= 3; ++i) list.Add({i, 10 * i});
    TUndoPtr undo = list.ClipboardPaste(c.Index, c.Text, nullptr);
    EXPECT_EQ(undo != nullptr, c.Undo);
    EXPECT_EQ(list.Pairs(), c.After);
    EXPECT_EQ(Scripted().Asked().size(), c.Answer != mrNone ? 1u : 0u);
  }
}

TEST_F(ListEditTest, ClipboardCopyPastesBackRowForRow) {
  List.ClipboardCopy();
  EXPECT_EQ(Scripted().ClipboardText(), QStringLiteral("A\tB\r\n1\t10\r\n2\t20\r\n3\t30\r\n"));
  // Pasting at 0 into an empty list appends, so no reply needs scripting. The heading line in the
  // copied text must not turn into a row, or the comparison fails.
  TPairList copy;
  copy.ClipboardPaste(0, Scripted().ClipboardText(), nullptr);
  EXPECT_EQ(copy.Pairs(), List.Pairs());
}

TEST_F(ListEditTest, ExportWritesOneLinePerRecord) {
  TTempDir dir;
  List.Delete(2);
  List.ExportCSV(dir.File(QStringLiteral("pairs.csv")));
  List.ExportASCII(dir.File(QStringLiteral("pairs.txt")));
  EXPECT_EQ(ReadFileBytes(dir.File(QStringLiteral("pairs.csv"))), QByteArray("1,10\r\n2,20\r\n")) << "no empty lines";
  EXPECT_EQ(ReadFileBytes(dir.File(QStringLiteral("pairs.txt"))), QByteArray("1 10\r\n2 20\r\n"));
  {
    // Where the comma is the decimal separator it cannot also separate fields.
    TLocaleScope german(kGerman.Decimal, kGerman.Thousand);
    // Items gives a reference, so this changes the stored row. The value 1.5 is then written as
    // "1,5", and the field separator becomes a semicolon.
    List.Items(0).first = 1.5;
    List.ExportCSV(dir.File(QStringLiteral("pairs.csv")));
    EXPECT_EQ(ReadFileBytes(dir.File(QStringLiteral("pairs.csv"))), QByteArray("1,5;10\r\n2;20\r\n"));
  }
  Scripted().Answer(mrOk);
  // The directory "missing" was never created, so the file cannot be opened. The failure shows as
  // one message, which takes the mrOk scripted above.
  List.ExportASCII(dir.File(QStringLiteral("missing/pairs.txt")));
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Text,
            QStringLiteral("The file could not be accessed; please ensure that it is not open."));
}

TEST_F(ListEditTest, PrintsHeadingsAndRecords) {
  List.Print();
  const auto jobs = Scripted().PrintJobs();
  ASSERT_EQ(jobs.size(), 1u);
  QStringList texts;
  for (const TPrintedText& text : jobs[0].Texts) texts << text.Text;
  EXPECT_EQ(texts, (QStringList{"A", "B", "1", "10", "2", "20", "3", "30"}));
}

TEST_F(ListEditTest, ContractAnswers) {
  EXPECT_TRUE(List.Supports(dlfEdit));
  for (TDataListFunction f : {dlfEditAdd, dlfEditDelete, dlfViewInsert}) EXPECT_FALSE(List.Supports(f));
  EXPECT_EQ(List.DataHeadings(), (QStringList{"A", "B"}));
  // Records count from 1 but fields from 0: record 2, field 1 is the B value of the second row.
  EXPECT_EQ(List.DataToString(2, 1), QStringLiteral("20"));
  // Record 4 is one past the three rows, so a zero pair is appended and its first value set.
  List.StringToData(4, 0, QStringLiteral("4"));
  EXPECT_EQ(List.Pairs().back(), (TPair{4, 0}));
  EXPECT_TRUE(List.MonitorDataChanged());

  List.SetDataChanged(true);
  EXPECT_TRUE(List.GetDataChanged());
  EXPECT_TRUE(ModelDataChanged);
  List.SetDataChanged(false);
  EXPECT_TRUE(ModelDataChanged) << "clearing the list's flag leaves the model's";

  // The chosen import action travels as the dialog's result, hence the cast to TModalResult.
  Scripted().AnswerTask({static_cast<TModalResult>(ImportActionDeleteWithUndo)});
  EXPECT_EQ(List.DataImportAction(), ImportActionDeleteWithUndo);
  Scripted().Reset();
  // With no rows to replace there is nothing to choose, so appending is the answer without a
  // question.
  TPairList empty;
  EXPECT_EQ(empty.DataImportAction(), ImportActionAppend);
  EXPECT_TRUE(Scripted().Asked().empty());

  // A predicate removes only the values it accepts (a failed import removes
  // the row it appended this way); none removes all.
  List.RemoveAll([](int Index) { return Index >= 2; });
  // Four rows were left by the steps above; the predicate accepts indexes 2 and 3.
  EXPECT_EQ(List.Count(), 2);
  List.RemoveAll(nullptr);
  EXPECT_FALSE(List.HasData());
}

TEST(VeskInterfacedList, CountingReferencesNeverFreesAndQueriesAnswerTheContracts) {
  class IRowCount {
   public:
    virtual ~IRowCount() = default;
    virtual int Rows() = 0;
  };
  class TRowList : public TIList<int>, public IRowCount {
   public:
    int Rows() override { return Count(); }
  };
  class IOther {
   public:
    virtual ~IOther() = default;
  };
  TRowList rows;
  rows.Add(1);
  EXPECT_EQ(rows.AddRef(), 1);
  EXPECT_EQ(rows.Release(), 0);
  EXPECT_EQ(rows.Count(), 1) << "alive at 0";
  IRowCount* contract = nullptr;
  EXPECT_EQ(rows.QueryInterface(contract), 0);
  // The contract is a second base class, so its address can differ from that of the list. The cast
  // gives the adjusted pointer to compare with.
  ASSERT_EQ(contract, static_cast<IRowCount*>(&rows));
  EXPECT_EQ(contract->Rows(), 1);
  IOther unrelated;
  // Starts out non-null so that the check below proves a failed query clears the pointer.
  IOther* other = &unrelated;
  EXPECT_EQ(rows.QueryInterface(other), E_NOINTERFACE_RESULT);
  EXPECT_EQ(other, nullptr);

  struct TCounted {
    explicit TCounted(int& ALive) : Live(ALive) { ++Live; }
    ~TCounted() { --Live; }
    int& Live;
  };
  int live = 0;
  {
    TIObjectList<TCounted> owning;
    owning.Add(new TCounted(live));
    owning.Add(new TCounted(live));
    owning.Delete(0);
    EXPECT_EQ(live, 1);
    // The count is deliberately left at 1: the list still frees its remaining object when it
    // leaves scope.
    EXPECT_EQ(owning.AddRef(), 1);
  }
  EXPECT_EQ(live, 0) << "an owning list frees its objects";
  // A local object, which a list must not delete; ownership is therefore switched off below.
  TCounted kept(live);
  {
    TIObjectList<TCounted> borrowing(false);
    borrowing.Add(&kept);
  }
  EXPECT_EQ(live, 1) << "a list made without ownership frees nothing";
}

}  // namespace
