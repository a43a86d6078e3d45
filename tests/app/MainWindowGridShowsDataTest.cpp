// The data grid of the main window's pages shows what its list holds after
// every step a user takes in it: a value typed and committed with Return,
// Ctrl+Z, Edit | Redo, an entry the list refuses, and Edit | Undo.
// Undo items of some lists tell nobody what they changed, and a refused
// entry used to stay in its cell: the grid then showed a value the list did
// not hold, and the user who took it for the data pressed Undo once too
// often.
#include <gtest/gtest.h>

#include "core/IList.h"
#include "core/Undo.h"
#include "core/ui/VirtualStringGrid.h"
#include "tests/app/MainWindowRunFixture.h"
#include "tests/support/UserDriver.h"

namespace MainWindowGridShowsDataTest {

class MainWindowGridShowsData : public MainWindowRun::MainWindowRunTest {
 protected:
  TVirtualStringGrid& Grid() const { return *Form->DataGrid; }
  // What the list holds in a cell, as its own format writes it.
  QString Stored(int Record, int Field) const { return Grid().ListGrid()->DataToString(Record, Field); }
  // What the grid shows there; the record must be in the grid's window.
  QString Shown(int Record, int Field) const {
    return Grid().Cells(Grid().DataStartCol() + Field, Record - Grid().StartRecordNo() + Grid().DataStartRow());
  }
  int UndoCount() const { return Form->GetUndoRedo()->UndoStack().Count(); }
};

TEST_F(MainWindowGridShowsData, EveryPageShowsItsListAfterUndoRedoAndARefusal) {
  struct TCase {
    const char* Page;
    int Record, Field;
    const char* Typed;
    const char* Refused;
    const char* Message;
  };
  const TCase cases[] = {
      {"Raise Elevations", 1, 1, "106", "abc", "'abc' is not a valid floating point value"},
      {"Materials", 1, 1, "1500", "-5000", "The deposition rate cannot be negative: '-5000' was not taken."},
      {"Nodes", 3, 2, "123.5", "abc", "'abc' is not a valid floating point value"},
      {"Deposition Lines/Boundaries", 1, 0, "61", "abc", "'abc' is not a valid floating point value"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Page);
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QString::fromLatin1(c.Page)}));
    ASSERT_TRUE(Grid().ListGrid());
    ASSERT_LE(c.Record, Grid().ListGrid()->GetCount());
    const QString before = Stored(c.Record, c.Field);
    ASSERT_EQ(Shown(c.Record, c.Field), before);
    const int undoItems = UndoCount();
    const auto expectShown = [&](const char* Step) {
      SCOPED_TRACE(Step);
      EXPECT_EQ(Shown(c.Record, c.Field), Stored(c.Record, c.Field));
      EXPECT_FALSE(Grid().DataChanged);
    };

    ASSERT_TRUE(User::ClickCell(Grid(), c.Record, c.Field));
    ASSERT_TRUE(User::TypeCell(Grid(), c.Record, c.Field, QString::fromLatin1(c.Typed)));
    const QString edited = Stored(c.Record, c.Field);
    ASSERT_NE(edited, before);
    expectShown("typed");
    ASSERT_EQ(UndoCount(), undoItems + 1);

    User::Keys(*Form, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Stored(c.Record, c.Field), before);
    expectShown("undone");

    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Redo")}));
    EXPECT_EQ(Stored(c.Record, c.Field), edited);
    expectShown("redone");

    // The refusal is told, the cell shows the value the list kept and stays
    // current, and nothing is left to undo for it.
    Scripted().Reset();
    Scripted().Answer(mrOk);
    ASSERT_TRUE(User::TypeCell(Grid(), c.Record, c.Field, QString::fromLatin1(c.Refused)));
    ASSERT_EQ(Scripted().Asked().size(), 1u);
    EXPECT_EQ(Scripted().Asked()[0].Text, QString::fromLatin1(c.Message));
    EXPECT_EQ(Stored(c.Record, c.Field), edited);
    expectShown("refused");
    EXPECT_EQ(Grid().ActiveRecord(), c.Record);
    EXPECT_EQ(Grid().Col(), Grid().DataStartCol() + c.Field);
    EXPECT_EQ(UndoCount(), undoItems + 1);
    Scripted().Reset();

    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Edit"), QStringLiteral("Undo")}));
    EXPECT_EQ(Stored(c.Record, c.Field), before) << "the one undo of the typed value";
    expectShown("undone after the refusal");
  }
}

}  // namespace MainWindowGridShowsDataTest
