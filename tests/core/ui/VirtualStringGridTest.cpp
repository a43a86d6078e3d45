// The list grid driven through real key, mouse, wheel and focus events: a
// window of records over a list, write-back with its events and undo, new
// records, refused entries, navigation and a million-record list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <array>
#include <ctime>

#include "core/FileData.h"
#include "core/SystemColors.h"
#include "core/Undo.h"
#include "core/ui/VirtualStringGrid.h"
#include "tests/core/ui/GridTestLists.h"
#include "tests/core/ui/WidgetTesting.h"
#include "tests/support/ScriptedPlatform.h"

namespace VirtualStringGridTest {

// Milliseconds of processor time the calling thread has spent since the
// clock was made.
class TThreadClock {
 public:
  TThreadClock() : FStart(Now()) {}
  double ElapsedMs() const { return (Now() - FStart) * 1e3; }

 private:
  static double Now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }
  double FStart;
};

// A data form in miniature: the grid, its scroll bar and another control.
class TGridHost : public QWidget {
 public:
  TGridHost() {
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    ScrollBar = new QScrollBar(Qt::Vertical, this);
    Grid = new TVirtualStringGrid(this, ScrollBar);
    row->addWidget(Grid, 1);
    row->addWidget(ScrollBar);
    layout->addLayout(row, 1);
    Other = new QLineEdit(this);
    layout->addWidget(Other);
    resize(420, 320);
  }
  QScrollBar* ScrollBar;
  TVirtualStringGrid* Grid;
  QLineEdit* Other;
};

struct TEvent {
  char Kind;  // 'f' field changing, 'c' changed, 'n' new data, 'a' active index
  int Index;
  friend bool operator==(const TEvent&, const TEvent&) = default;
};

class VirtualStringGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    Scripted().Reset();
    ModelDataChanged = false;
    Grid.SetSizeOptions({AutoNumberOfRows, AutoSetColWidth});
    Grid.SetFixedColWidth(0, 40);
    Grid.OnDataFieldChanging = [this](int Field, int Index) {
      Events.push_back({'f', Index});
      if (FList) Undo.Add(std::make_shared<TUndoGridValue>(*FList, Index, Field));
    };
    Grid.OnDataChanged = [this](int Index) { Events.push_back({'c', Index}); };
    Grid.OnAddNewData = [this](int Index) { Events.push_back({'n', Index}); };
    Grid.OnChangeActiveIndex = [this](int Index) { Events.push_back({'a', Index}); };
    EXPECT_TRUE(ShowActive(Host));
    Grid.setFocus();
    QApplication::processEvents();
  }
  void TearDown() override {
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
    ModelDataChanged = false;
  }

  void Bind(TGridPointList& List) {
    FList = &List;
    Grid.SetListGrid(&List);
    Events.clear();
  }
  // Keys go where the user's would: to the cell editor while one is open.
  QWidget* KeyTarget() { return Grid.CellEditor() ? Grid.CellEditor() : static_cast<QWidget*>(&Grid); }
  void Type(const QString& Text) {
    for (QChar c : Text) QTest::keyClick(KeyTarget(), c.toLatin1());
  }
  void Key(Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    QTest::keyClick(KeyTarget(), Key, Modifiers);
  }
  int VisibleCells() const { return (Grid.RowCount() - 1) * (Grid.ColCount() - 1); }

  TGridHost Host;
  TVirtualStringGrid& Grid = *Host.Grid;
  TUndoRedo Undo;
  std::vector<TEvent> Events;

 private:
  TGridPointList* FList = nullptr;
};

TGridPointList ThreePoints() {
  TGridPointList list;
  list.Records = {{1.234567, 10}, {2, 20}, {3, 30}};
  return list;
}

TGridPointList Points(int Count) {
  TGridPointList list;
  for (int i = 1; i <= Count; ++i) list.Records.push_back({static_cast<double>(i), -i * 1.0});
  return list;
}


TEST_F(VirtualStringGrid, ShowsAWindowOfTheListWithHeadingsAndRecordNumbers) {
  TGridPointList list = ThreePoints();
  list.Headings = {QStringLiteral("X")};  // fewer headings than fields
  Bind(list);
  EXPECT_TRUE(Grid.isEnabled());
  EXPECT_TRUE(Grid.CellEditing());
  EXPECT_EQ(Grid.toolTip(), QStringLiteral("Test Points"));
  EXPECT_EQ(Grid.ColCount(), 3);
  EXPECT_GT(Grid.RowCount(), 5);
  EXPECT_EQ(Grid.Cells(0, 0), QStringLiteral("No"));
  EXPECT_EQ(Grid.Cells(1, 0), QStringLiteral("X"));
  EXPECT_EQ(Grid.Cells(2, 0), QString());
  EXPECT_EQ(Grid.Cells(0, 1), QStringLiteral("1"));
  EXPECT_EQ(Grid.Cells(0, 4), QStringLiteral("4"));
  EXPECT_EQ(Grid.Cells(1, 1), QStringLiteral("1.23"));
  EXPECT_EQ(Grid.Cells(2, 3), QStringLiteral("30.00"));
  EXPECT_EQ(Grid.Cells(1, 4), QString());  // past the end of the list
  EXPECT_EQ(Grid.LastDataRow(), 4);
  EXPECT_EQ(Grid.ActiveRecord(), 1);
  EXPECT_EQ(Grid.columnWidth(0), static_cast<int>(std::lround(40 * TVirtualStringGrid::ScreenScale())));
  // The rows fill the grid's height.
  int height = 0;
  for (int r = 0; r < Grid.RowCount(); ++r) height += Grid.rowHeight(r);
  EXPECT_EQ(height, Grid.viewport()->height());
  EXPECT_EQ(list.DataToStringCalls, VisibleCells());
  SaveDialogScreenshot(Host, QStringLiteral("list-grid"));

  Grid.SetListGrid(nullptr);
  EXPECT_FALSE(Grid.isEnabled());
  EXPECT_EQ(Grid.ColCount(), 4);
  EXPECT_EQ(Grid.Cells(1, 1), QString());
}

TEST_F(VirtualStringGrid, TypedCellIsWrittenBackWithItsEventsAndUndone) {
  TGridPointList list = ThreePoints();
  Bind(list);
  Type(QStringLiteral("42.5"));
  EXPECT_TRUE(Grid.DataChanged);
  EXPECT_TRUE(ModelDataChanged);
  EXPECT_EQ(list.StringToDataCalls, 0);
  Key(Qt::Key_Return);
  EXPECT_EQ(list.Records[0][0], 42.5);
  EXPECT_FALSE(Grid.DataChanged);
  EXPECT_EQ(Grid.Cells(1, 1), QStringLiteral("42.50"));
  EXPECT_EQ(Grid.ActiveRecord(), 1);  // Return writes back and stays
  EXPECT_EQ(Events, (std::vector<TEvent>{{'f', 0}, {'c', 0}}));

  // The second field of the third record, reached by keys.
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  Key(Qt::Key_Right);
  Type(QStringLiteral("-7"));
  Key(Qt::Key_Up);
  EXPECT_EQ(list.Records[2][1], -7);
  EXPECT_EQ(Grid.ActiveRecord(), 2);

  Undo.DoUndo();
  Grid.TransferDataIn();
  EXPECT_EQ(list.Records[2][1], 30);
  Undo.DoUndo();
  Grid.TransferDataIn();
  EXPECT_EQ(list.Records[0][0], 1.234567);  // not the shown 1.23
  EXPECT_EQ(Grid.Cells(1, 1), QStringLiteral("1.23"));
  Undo.DoRedo();
  EXPECT_EQ(list.Records[0][0], 42.5);
}

// Keys given to the window, as the window system hands them over, find the
// grid and then its cell editor through the focus: typing, Tab to the next
// field, Return; each field is one undo step.
TEST_F(VirtualStringGrid, KeysGivenToTheWindowReachTheCellThroughTheFocus) {
  TGridPointList list = ThreePoints();
  Bind(list);
  ASSERT_TRUE(ShowActive(Host));
  Grid.setFocus();
  QWindow* window = Host.windowHandle();
  ASSERT_NE(window, nullptr);
  const auto type = [window](const char* Text) {
    for (const char* c = Text; *c; ++c) QTest::keyClick(window, *c);
  };
  type("2.5");
  ASSERT_NE(Grid.CellEditor(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), Grid.CellEditor());
  SaveDialogScreenshot(Host, QStringLiteral("list-grid-editing"));
  QTest::keyClick(window, Qt::Key_Tab);
  type("-4");
  QTest::keyClick(window, Qt::Key_Return);
  EXPECT_EQ(list.Records[0], (std::array<double, 2>{2.5, -4}));
  EXPECT_EQ(Grid.Cells(1, 1), QStringLiteral("2.50"));
  EXPECT_EQ(Grid.Cells(2, 1), QStringLiteral("-4.00"));
  EXPECT_EQ(Events, (std::vector<TEvent>{{'f', 0}, {'c', 0}, {'a', 0}, {'f', 0}, {'c', 0}}));
  EXPECT_EQ(Undo.UndoStack().Count(), 2);

  Undo.DoUndo();
  Grid.TransferDataIn();
  EXPECT_EQ(list.Records[0], (std::array<double, 2>{2.5, 10}));
  Undo.DoUndo();
  Grid.TransferDataIn();
  EXPECT_EQ(list.Records[0], (std::array<double, 2>{1.234567, 10}));
  EXPECT_EQ(Grid.Cells(1, 1), QStringLiteral("1.23"));
  EXPECT_EQ(Grid.Cells(2, 1), QStringLiteral("10.00"));
}

TEST_F(VirtualStringGrid, LeavingTheGridWritesBackOnlyAChangedCell) {
  TGridPointList list = ThreePoints();
  Bind(list);
  // Unchanged cells are not written back: the shown, rounded text would
  // replace the stored value.
  ASSERT_TRUE(ShowActive(Host));
  Grid.setFocus();
  ASSERT_TRUE(Grid.hasFocus());
  Host.Other->setFocus();
  EXPECT_EQ(list.StringToDataCalls, 0);
  EXPECT_EQ(list.Records[0][0], 1.234567);
  EXPECT_TRUE(Events.empty());

  ASSERT_TRUE(ShowActive(Host));
  Grid.setFocus();
  Type(QStringLiteral("7"));
  ASSERT_TRUE(ShowActive(Host));
  Host.Other->setFocus();
  EXPECT_EQ(list.Records[0][0], 7);
  EXPECT_EQ(Events, (std::vector<TEvent>{{'f', 0}, {'c', 0}}));
  EXPECT_EQ(Undo.UndoStack().Count(), 1);
}

TEST_F(VirtualStringGrid, EscapeShowsTheListsValueAndDropsTheEdit) {
  TGridPointList list = ThreePoints();
  Bind(list);
  Type(QStringLiteral("99"));
  EXPECT_EQ(Grid.Cells(1, 1), QStringLiteral("99"));
  Key(Qt::Key_Escape);
  EXPECT_EQ(Grid.Cells(1, 1), QStringLiteral("1.23"));
  EXPECT_FALSE(Grid.DataChanged);
  EXPECT_EQ(Grid.CellEditor(), nullptr);
  Key(Qt::Key_Down);
  EXPECT_EQ(list.StringToDataCalls, 0);
  EXPECT_EQ(list.Records[0][0], 1.234567);
  EXPECT_EQ(Events, (std::vector<TEvent>{{'a', 1}}));
}

TEST_F(VirtualStringGrid, TypingIntoAnEmptyRowAddsARecord) {
  TGridPointList list;
  Bind(list);
  EXPECT_EQ(Host.ScrollBar->minimum(), Grid.DataStartRow());
  // A key that types nothing adds nothing.
  Key(Qt::Key_Shift);
  Key(Qt::Key_Return);
  EXPECT_TRUE(Events.empty());
  Type(QStringLiteral("5"));
  EXPECT_TRUE(Grid.NewData);
  Key(Qt::Key_Return);
  ASSERT_EQ(list.Records.size(), 1u);
  EXPECT_EQ(list.Records[0][0], 5);
  EXPECT_EQ(Events, (std::vector<TEvent>{{'f', 0}, {'c', 0}, {'n', 0}}));
  EXPECT_FALSE(Grid.NewData);
  // Typed two rows further down, the list makes the records up to it.
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  Type(QStringLiteral("8"));
  Key(Qt::Key_Tab);
  EXPECT_EQ(list.Records.size(), 3u);
  EXPECT_EQ(list.Records[2][0], 8);
  EXPECT_EQ(Events.back(), (TEvent{'a', 2}));
  EXPECT_EQ(Grid.Col(), 2);
  Undo.DoUndo();
  EXPECT_EQ(list.Records.size(), 1u);
}

// An entry the list refuses is told; the cell shows the list's value again
// (never a value the list does not hold) and stays current, and the next
// entry is written as any other.
TEST_F(VirtualStringGrid, ARefusedEntryIsShownAndTheCellShowsTheList) {
  TGridPointList list = ThreePoints();
  Bind(list);
  const QString stored = Grid.Cells(1, 1);
  Type(QStringLiteral("abc"));
  Scripted().Answer(mrOk);
  Key(Qt::Key_Down);
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Type, mtError);
  EXPECT_EQ(Scripted().Asked()[0].Text, QStringLiteral("'abc' is not a valid floating point value"));
  EXPECT_EQ(Grid.ActiveRecord(), 1);
  EXPECT_FALSE(Grid.DataChanged);
  EXPECT_EQ(Grid.CellEditor(), nullptr);
  EXPECT_EQ(Grid.Cells(1, 1), stored);
  EXPECT_EQ(Grid.Cells(1, 1), list.DataToString(1, 0));
  EXPECT_EQ(Events, (std::vector<TEvent>{{'f', 0}}));  // no OnDataChanged
  // A key without an entry writes nothing back; the next entry is taken.
  Key(Qt::Key_Return);
  EXPECT_EQ(Events.size(), 1u);
  Type(QStringLiteral("4"));
  Key(Qt::Key_Down);
  EXPECT_EQ(list.Records[0][0], 4);
  EXPECT_EQ(Grid.ActiveRecord(), 2);
}

TEST_F(VirtualStringGrid, KeysMoveTheActiveRecordLikeASpreadsheet) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> Keys;
    int Record, Start, Col;
    bool Announced = true;  // OnChangeActiveIndex follows
  };
  const auto down = std::make_pair(Qt::Key_Down, Qt::KeyboardModifiers());
  const auto pageDown = std::make_pair(Qt::Key_PageDown, Qt::KeyboardModifiers());
  const auto pageUp = std::make_pair(Qt::Key_PageUp, Qt::KeyboardModifiers());
  const auto tab = std::make_pair(Qt::Key_Tab, Qt::KeyboardModifiers());
  const TCase cases[] = {
      {"down", {down}, 2, 1, 1},
      {"down past the window scrolls", {down, down, down, down, down, down, down, down, down, down}, 11, 2, 1},
      {"page down", {pageDown}, 11, 11, 1},
      {"page up returns as far", {down, down, down, pageDown, pageDown, pageUp}, 14, 11, 1},
      {"page up near the top", {down, down, pageUp}, 1, 1, 1},
      {"page up on record 1", {pageUp}, 1, 1, 1},
      {"up on record 1", {{Qt::Key_Up, Qt::NoModifier}}, 1, 1, 1},
      {"ctrl down to the last record", {{Qt::Key_Down, Qt::ControlModifier}}, 100, 97, 1},
      {"ctrl up to the first", {{Qt::Key_Down, Qt::ControlModifier}, {Qt::Key_Up, Qt::ControlModifier}}, 1, 1, 1},
      {"tab", {tab}, 1, 1, 2},
      {"tab wraps to the next record", {tab, tab}, 2, 1, 1},
      {"shift tab at the first cell", {{Qt::Key_Tab, Qt::ShiftModifier}}, 1, 1, 1},
      {"ctrl right", {{Qt::Key_Right, Qt::ControlModifier}}, 1, 1, 2, false},
      {"end and ctrl left", {{Qt::Key_End, Qt::NoModifier}, {Qt::Key_Left, Qt::ControlModifier}}, 1, 1, 1, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TGridPointList list = Points(100);
    Bind(list);
    Grid.SetRowCount(11);  // ten records shown
    Grid.MoveCurrent(1, 1);  // binding keeps the column of the last case
    for (const auto& key : c.Keys) Key(key.first, key.second);
    EXPECT_EQ(Grid.ActiveRecord(), c.Record);
    EXPECT_EQ(Grid.StartRecordNo(), c.Start);
    EXPECT_EQ(Grid.Col(), c.Col);
    EXPECT_EQ(Grid.Cells(1, Grid.Row()), list.DataToString(c.Record, 0));
    if (c.Announced) {
      ASSERT_FALSE(Events.empty());
      EXPECT_EQ(Events.back(), (TEvent{'a', c.Record - 1}));
    } else {
      EXPECT_TRUE(Events.empty());
    }
    EXPECT_EQ(Host.ScrollBar->value(), c.Record);
    Grid.SetSizeOptions({AutoNumberOfRows, AutoSetColWidth});
  }
}

// The columns share the grid's width equally unless that cuts a heading or
// a value: where the width holds every column's widest text, each column
// gets that width and an equal share of the rest; where it holds them not,
// each column is as wide as its texts, the grid scrolls sideways and the
// host hears that the texts need more room.
TEST_F(VirtualStringGrid, ColumnsShareTheWidthSoThatTextsReadWhole) {
  Host.resize(220, 320);
  QApplication::processEvents();
  struct TCase {
    const char* Name;
    QStringList Headings;
    bool Equal, Cut;
  };
  const TCase cases[] = {{"short", {QStringLiteral("X"), QStringLiteral("Y")}, true, false},
                         {"one long", {QStringLiteral("X"), QStringLiteral("Vector Slope")}, false, false},
                         {"both long",
                          {QStringLiteral("Elevation of the Deposited Ground"), QStringLiteral("Vector Slope Angle")},
                          false, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    int heard = 0;
    Grid.OnTextsCut = [&heard](TVirtualStringGrid*) { ++heard; };
    TGridPointList list = Points(5);
    list.Headings = c.Headings;
    Bind(list);
    const int cells = Grid.viewport()->width() - Grid.columnWidth(0);
    const int w1 = Grid.columnWidth(1), w2 = Grid.columnWidth(2);
    const int h1 = Grid.TextWidth(1), h2 = Grid.TextWidth(2);
    // The cases hold for the font the test runs with.
    ASSERT_EQ(h1 + h2 > cells, c.Cut) << h1 << " + " << h2 << " against " << cells;
    if (!c.Cut) {
      ASSERT_EQ(std::max(h1, h2) <= cells / 2, c.Equal);
    }
    EXPECT_EQ(Grid.Cells(2, 0), c.Headings[1]);
    if (c.Cut) {
      EXPECT_EQ(w1, h1);
      EXPECT_EQ(w2, h2);
      QApplication::processEvents();
      EXPECT_GT(Grid.horizontalScrollBar()->maximum(), 0) << "the grid scrolls to the rest";
    } else if (c.Equal) {
      EXPECT_NEAR(w1 + w2, cells, 2) << "the columns fill the grid";
      EXPECT_LE(std::abs(w1 - w2), 1);
    } else {
      EXPECT_NEAR(w1 + w2, cells, 2) << "the columns fill the grid";
      EXPECT_GE(w1, h1);
      EXPECT_GE(w2, h2);
      EXPECT_NEAR(w2 - w1, h2 - h1, 1);
    }
    EXPECT_EQ(heard, c.Cut ? 1 : 0);
    EXPECT_EQ(Grid.TextsWidth(), Grid.columnWidth(0) + std::max(1, h1) + std::max(1, h2));
    Grid.SetListGrid(nullptr);
  }
  Grid.OnTextsCut = nullptr;
}

TEST_F(VirtualStringGrid, SettingTheActiveRecordPlacesItInTheWindow) {
  struct TCase {
    int Value, Start, Row;
  };
  const TCase cases[] = {{15, 1, 15}, {21, 21, 1}, {22, 19, 4}, {100, 97, 4}, {0, 1, 1}, {-5, 1, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Value);
    TGridPointList list = Points(200);
    Bind(list);
    Grid.SetRowCount(20);  // the heading row and 19 records
    Grid.SetActiveRecord(2);
    Grid.SetActiveRecord(c.Value);
    EXPECT_EQ(Grid.StartRecordNo(), c.Start);
    EXPECT_EQ(Grid.Row(), c.Row);
    EXPECT_EQ(Grid.ActiveRecord(), std::max(c.Value, 1));
    Grid.SetSizeOptions({AutoNumberOfRows, AutoSetColWidth});
  }
  TGridPointList list = Points(200);
  Bind(list);
  Grid.SetActiveIndex(49);
  EXPECT_EQ(Grid.ActiveRecord(), 50);
  EXPECT_EQ(Events, (std::vector<TEvent>{{'a', 49}}));
}

TEST_F(VirtualStringGrid, MouseWheelAndScrollBarMoveTheActiveRecord) {
  TGridPointList list = Points(300);
  Bind(list);
  const QPoint centre = Grid.visualRect(Grid.model()->index(3, 2)).center();
  QTest::mouseClick(Grid.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
  EXPECT_EQ(Grid.ActiveRecord(), 3);
  EXPECT_EQ(Grid.Col(), 2);
  EXPECT_EQ(Events.back(), (TEvent{'a', 2}));

  QWheelEvent wheel(QPointF(centre), QPointF(Grid.viewport()->mapToGlobal(centre)), QPoint(), QPoint(0, -240),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(Grid.viewport(), &wheel);
  EXPECT_EQ(Grid.ActiveRecord(), 5);
  EXPECT_EQ(Host.ScrollBar->value(), 5);

  Host.ScrollBar->setValue(250);  // as a drag of the scroll bar does
  EXPECT_EQ(Grid.ActiveRecord(), 250);
  EXPECT_EQ(Grid.Cells(1, Grid.Row()), QStringLiteral("250.00"));
  EXPECT_EQ(Events.back(), (TEvent{'a', 249}));

  // A changed cell is written back to its own record before the window moves.
  Type(QStringLiteral("1"));
  Host.ScrollBar->setValue(10);
  EXPECT_EQ(list.Records[249][1], 1);
  EXPECT_EQ(Grid.ActiveRecord(), 10);
}

TEST_F(VirtualStringGrid, AChangedCellLeavingAShrinkingGridGoesToItsOwnRecord) {
  TGridPointList list = Points(50);
  Bind(list);
  const int lastRow = Grid.RowCount() - 1;
  ASSERT_TRUE(Grid.MoveCurrent(1, lastRow));
  Type(QStringLiteral("9"));
  Host.resize(420, 160);
  QApplication::processEvents();
  ASSERT_LT(Grid.RowCount() - 1, lastRow);
  EXPECT_EQ(list.Records[static_cast<size_t>(lastRow - 1)][0], 9);
  EXPECT_EQ(Events, (std::vector<TEvent>{{'f', lastRow - 1}, {'c', lastRow - 1}}));
  EXPECT_FALSE(Grid.DataChanged);
}

TEST_F(VirtualStringGrid, AMillionRecordsCostNoMoreThanTheVisibleCells) {
  TMillionList list;
  // The processor time of this thread, not the wall clock: on a busy
  // machine the thread waits its turn for long, but a pass over every
  // record would cost the work itself.
  const TThreadClock cpu;
  Bind(list);
  EXPECT_EQ(list.DataToStringCalls, VisibleCells());
  list.DataToStringCalls = 0;
  Key(Qt::Key_Down, Qt::ControlModifier);
  Key(Qt::Key_PageUp);
  Key(Qt::Key_Up);
  EXPECT_LT(cpu.ElapsedMs(), 1000);
  EXPECT_EQ(Grid.ActiveRecord(), 1000000 - (Grid.RowCount() - 1) - 1);
  EXPECT_LE(list.DataToStringCalls, 6 * VisibleCells());
  EXPECT_GE(Host.ScrollBar->maximum(), 1000000);
  EXPECT_EQ(Grid.Cells(1, Grid.Row()), QStringLiteral("%1.0").arg(Grid.ActiveRecord()));
}

TEST_F(VirtualStringGrid, ARefreshAskedForDuringARefreshReturnsAtOnce) {
  TGridPointList list = ThreePoints();
  list.OnDataToString = [this] { Grid.TransferDataIn(); };
  Bind(list);
  EXPECT_EQ(list.DataToStringCalls, VisibleCells());
  // An exception in a refresh does not block later ones.
  list.OnDataToString = [] { throw EVesk(QStringLiteral("gone")); };
  EXPECT_THROW(Grid.TransferDataIn(), EVesk);
  list.OnDataToString = nullptr;
  list.DataToStringCalls = 0;
  Grid.TransferDataIn();
  EXPECT_EQ(list.DataToStringCalls, VisibleCells());
}

TEST_F(VirtualStringGrid, NoEditingWhileWorkingOrForReadOnlyLists) {
  TGridPointList list = ThreePoints();
  list.Editable = false;
  Bind(list);
  EXPECT_FALSE(Grid.CellEditing());
  Type(QStringLiteral("5"));
  EXPECT_EQ(Grid.CellEditor(), nullptr);
  EXPECT_FALSE(Grid.DataChanged);

  list.Editable = true;
  Bind(list);
  Grid.SetWorking(true);
  EXPECT_FALSE(Grid.CellEditing());
  EXPECT_EQ(Grid.cursor().shape(), Qt::WaitCursor);
  Type(QStringLiteral("5"));
  EXPECT_FALSE(Grid.DataChanged);
  Grid.SetWorking(false);
  EXPECT_TRUE(Grid.CellEditing());
  EXPECT_EQ(Grid.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(VirtualStringGrid, RowColoursComeFromTheListOrAlternate) {
  TGridPointList plain = Points(10);
  Bind(plain);
  Grid.SetSizeOptions({AutoNumberOfRows, AutoSetColWidth});
  QApplication::processEvents();
  const auto pixelOfRow = [this](int Row) {
    const QRect cell = Grid.visualRect(Grid.model()->index(Row, 2));
    return Grid.viewport()->grab().toImage().pixelColor(cell.left() + 3, cell.top() + 3);
  };
  EXPECT_EQ(pixelOfRow(2), QColor(245, 239, 231));  // record index 1
  EXPECT_EQ(pixelOfRow(3), QColor(Qt::white));
  TColouredPointList coloured;
  coloured.Records = plain.Records;
  Bind(coloured);
  QApplication::processEvents();
  EXPECT_EQ(pixelOfRow(4), QColor(255, 255, 0));  // record index 3
  EXPECT_EQ(pixelOfRow(3), QColor(Qt::white));
}

// A coloured list that counts every question asked of it while it is
// changing (as another thread's work changes a list under a held grid).
class TChangingList : public TGridPointList, public IGridColours {
 public:
  bool Changing = false;
  mutable int AskedWhileChanging = 0;
  TColor Brush = 0x00FFFF;

  int GetCount() const override { return Asked(), TGridPointList::GetCount(); }
  bool HasData() const override { return Asked(), TGridPointList::HasData(); }
  bool Supports(TDataListFunction Value) const override { return Asked(), TGridPointList::Supports(Value); }
  QStringList DataHeadings() const override { return Asked(), TGridPointList::DataHeadings(); }
  QString DataToString(int Index, int DataIndex) override {
    return Asked(), TGridPointList::DataToString(Index, DataIndex);
  }
  int FieldCount() const override { return Asked(), TGridPointList::FieldCount(); }
  bool InsertRecord(int Index) override { return Asked(), TGridPointList::InsertRecord(Index); }
  bool MonitorDataChanged() const override { return Asked(), true; }
  void StringToData(int Index, int DataIndex, const QString& Text) override {
    Asked();
    TGridPointList::StringToData(Index, DataIndex, Text);
  }
  TColor GridColourBrush(int Index) override { return Asked(), Index % 3 == 0 ? Brush : 0xFFFFFF; }
  TColor GridColourFont(int) override { return Asked(), 0; }

 private:
  void Asked() const {
    if (Changing) ++AskedWhileChanging;
  }
};

// Held, the grid asks its list nothing however it is painted (a grab
// ignores whether updates are on), resized, scrolled, clicked, keyed or
// rebound, and shows the texts and colours it had; released, it reads the
// list as it now stands and takes input again.
TEST_F(VirtualStringGrid, AHeldGridAsksItsListNothingUntilReleased) {
  TChangingList list;
  for (int i = 1; i <= 300; ++i) list.Records.push_back({static_cast<double>(i), -i * 1.0});
  Bind(list);
  ASSERT_TRUE(Grid.MoveCurrent(1, 2));
  QApplication::processEvents();
  const auto pixelOfRow = [this](int Row) {
    const QRect cell = Grid.visualRect(Grid.model()->index(Row, 2));
    return Grid.viewport()->grab().toImage().pixelColor(cell.left() + 3, cell.top() + 3);
  };
  ASSERT_EQ(pixelOfRow(4), QColor(255, 255, 0));  // record index 3

  Grid.Hold();
  Grid.Hold();  // holds nest
  list.Changing = true;
  list.Brush = 0xFF0000;
  const QPoint centre = Grid.visualRect(Grid.model()->index(3, 2)).center();
  EXPECT_EQ(pixelOfRow(4), QColor(255, 255, 0)) << "the colour it had when held";
  Grid.grab();
  Host.resize(420, 500);
  QApplication::processEvents();
  QTest::mouseClick(Grid.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
  QWheelEvent wheel(QPointF(centre), QPointF(Grid.viewport()->mapToGlobal(centre)), QPoint(), QPoint(0, -240),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(Grid.viewport(), &wheel);
  QTest::keyClick(&Grid, Qt::Key_PageDown);
  Host.ScrollBar->setValue(250);
  Grid.TransferDataIn();
  Grid.SetDataChanged();
  Grid.SetActiveRecord(200);
  Grid.SetListGrid(&list);
  QApplication::processEvents();
  Grid.grab();
  EXPECT_EQ(list.AskedWhileChanging, 0);
  EXPECT_FALSE(Grid.isEnabled());
  EXPECT_FALSE(Host.ScrollBar->isEnabled());

  // The work ends: five records remain, of other values.
  list.Records = {{7, 70}, {8, 80}, {9, 90}, {10, 100}, {11, 110}};
  list.Changing = false;
  Grid.Release();
  EXPECT_TRUE(Grid.Held());
  Grid.Release();
  EXPECT_FALSE(Grid.Held());
  EXPECT_TRUE(Grid.isEnabled());
  EXPECT_TRUE(Host.ScrollBar->isEnabled());
  EXPECT_LE(Grid.ActiveRecord(), 5);
  EXPECT_EQ(Grid.Cells(1, 1), QStringLiteral("7.00"));
  EXPECT_EQ(Grid.Cells(2, 5), QStringLiteral("110.00"));
  EXPECT_TRUE(Grid.Cells(1, 6).isEmpty());
  EXPECT_EQ(pixelOfRow(4), QColor(0, 0, 255)) << "the list's colour now";
  Events.clear();
  QTest::mouseClick(Grid.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
  EXPECT_EQ(Grid.ActiveRecord(), 3);
  EXPECT_EQ(Events.back(), (TEvent{'a', 2}));
}

TEST_F(VirtualStringGrid, ASecondFixedWidthTakesEffectAtTheNextLayout) {
  TGridPointList list = ThreePoints();
  Bind(list);
  const int before = Grid.columnWidth(0);
  Grid.SetFixedColWidth(0, 60);
  EXPECT_EQ(Grid.columnWidth(0), before);
  Grid.SetColWidth();
  EXPECT_EQ(Grid.columnWidth(0), static_cast<int>(std::lround(60 * TVirtualStringGrid::ScreenScale())));
}

}  // namespace VirtualStringGridTest
