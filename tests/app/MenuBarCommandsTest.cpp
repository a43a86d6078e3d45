// The main window's commands that the other menu-bar suites leave out,
// reached as a user reaches them in the deposition module over the basin
// project: the prints, the file and data-list commands, the clipboard, the
// unit conversion, the zoom tools, help, and the buttons of the data and run
// tool bars. Each case asserts what the user sees the command do (a dialog
// by its title, a question, a print, a file, a view, a page, a checked
// mode) and leaves the project as it found it.
#include <QApplication>
#include <QTimer>
#include <QMenuBar>
#include <QUrl>

#include "app/ui/DesktopLinks.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/run/DTMStringCollection.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/RaiseElev.h"
#include "surface/DTMStrings.h"
#include "tests/app/MenuBarFixture.h"
#include "tests/support/UserDriver.h"
#include "core/ui/VirtualStringGrid.h"
#include "views/View.h"

namespace MenuBarCommandsTest {

class MenuBarCommands : public MenuBarFixture {
 protected:
  static void SetUpTestSuite() { OpenWindow(QStringLiteral("Tailings Deposition")); }
  void TearDown() override {
    if (!HasFailure()) {
      EXPECT_FALSE(Form->GetDataChanged()) << "the case left the project changed";
    }
    Form->SetDataChanged(false);
    MenuBarFixture::TearDown();
  }
  static TListNodeSurface& Nodes() { return *Form->SurfaceModel()->GetNodesSurface(); }
};

// File | Print prints the view at once, the beach profile and side slope
// graphs after the print dialog on their pages, and the File tool bar's
// Print prints the list shown after the print dialog.
TEST_F(MenuBarCommands, PrintsGoToThePrinter) {
  ASSERT_TRUE(User::Menu(*Form, Path("File | Print | DTM")));
  ASSERT_EQ(Scripted().PrintJobs().size(), 1u);
  EXPECT_EQ(Scripted().PrintJobs()[0].Images.size(), 1u) << "the terrain view";
  struct TCase {
    const char* Page;
    const char* Print;
  };
  const TCase cases[] = {{"Edit | Beach Profiles", "File | Print | Beach Profile"},
                         {"Edit | Vector Slopes", "File | Print | Side Slope"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Print);
    Scripted().Reset();
    ASSERT_TRUE(User::Menu(*Form, Path(c.Page)));
    Scripted().Answer(mrOk);
    ASSERT_TRUE(User::Menu(*Form, Path(c.Print)));
    ASSERT_EQ(Scripted().PrintJobs().size(), 1u);
    EXPECT_EQ(Scripted().PrintJobs()[0].Images.size(), 1u) << "the 2-D graph";
    EXPECT_EQ(Scripted().Asked().size(), 1u) << "the print dialog";
  }
  Scripted().Reset();
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Raise Elevations")));
  Scripted().Answer(mrOk);
  ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("Print")));
  ASSERT_EQ(Scripted().PrintJobs().size(), 1u);
  EXPECT_FALSE(Scripted().PrintJobs()[0].Texts.empty()) << "the raise elevations' list";
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Nodes")));
}

// The file dialogs of the File tool bar's Open and of the LandXML import,
// and the questions of the DXF and surface-file imports over a terrain that
// has data: cancelled or answered No, nothing is read.
TEST_F(MenuBarCommands, ImportsAskFirstAndCancelledReadNothing) {
  const int nodes = Nodes().Count();
  Scripted().AnswerOpen({});
  ASSERT_TRUE(User::ToolButtonMenu(*Form, QStringLiteral("Open"), QStringLiteral("Open...")));
  EXPECT_TRUE(Scripted().AllAnswered()) << "the open dialog was asked";
  Scripted().AnswerOpen({});
  ASSERT_TRUE(User::Menu(*Form, Path("File | Import | LandXML")));
  EXPECT_TRUE(Scripted().AllAnswered()) << "the open dialog was asked";

  Scripted().Reset();
  Scripted().AnswerTask({mrCancel});
  ASSERT_TRUE(User::Menu(*Form, Path("File | Import | DXF")));
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Title, QStringLiteral("Data Exists"));

  Scripted().Reset();
  Scripted().Answer(mrNo);
  ASSERT_TRUE(User::Menu(*Form, Path("File | Import | Vesk Surface File")));
  EXPECT_EQ(AskedTexts(), QStringList{QStringLiteral("The active surface contains nodes and/or elements; the imported "
                                                     "surface will replace them. Do you want to continue?")});
  EXPECT_EQ(Nodes().Count(), nodes);
}

// Edit | Redo gives back what Edit | Undo took; Edit | Copy to Clipboard
// copies the cell clicked and all the lists of the page.
TEST_F(MenuBarCommands, RedoAndTheClipboard) {
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Materials")));
  TMaterial& material = *Form->ModelTD()->Materials->GetDataArray(0);
  ASSERT_EQ(material.Count(), 1);
  ASSERT_TRUE(User::Menu(*Form, Path("Data | Delete All Data")));
  EXPECT_EQ(material.Count(), 0);
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Undo")));
  EXPECT_EQ(material.Count(), 1);
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Redo")));
  EXPECT_EQ(material.Count(), 0);
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Undo")));
  ASSERT_EQ(material.Count(), 1);

  ASSERT_TRUE(User::ClickCell(*Form->DataGrid, 1, 1));
  Platform().SetClipboardText(QString());
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Copy to Clipboard | Cell")));
  TVirtualStringGrid& grid = *Form->DataGrid;
  const QString cell = grid.Cells(grid.DataStartCol() + 1, grid.DataStartRow());
  ASSERT_FALSE(cell.trimmed().isEmpty());
  EXPECT_EQ(Scripted().ClipboardText().trimmed(), cell.trimmed());
  Platform().SetClipboardText(QString());
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Copy to Clipboard | All Data Lists")));
  // Every material's name and throughput.
  EXPECT_TRUE(Scripted().ClipboardText().contains(QStringLiteral("Material 1")) &&
              Scripted().ClipboardText().contains(QStringLiteral("2000")))
      << Scripted().ClipboardText().toStdString();
  Form->UndoRedo->Clear();
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Nodes")));
  Form->SetDataChanged(false);
}

// Edit | Convert Unit System scales every co-ordinate by a foot's metres,
// and the other way back.
TEST_F(MenuBarCommands, ConvertUnitSystem) {
  const TCoOrd before = Nodes().GetNode(1)->CoOrd;
  ASSERT_NE(before.x, 0);
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Convert Unit System | Imperial to Metric")));
  EXPECT_NEAR(Nodes().GetNode(1)->CoOrd.x, before.x * 0.3048, 1e-9);
  EXPECT_NEAR(Nodes().GetNode(1)->CoOrd.z, before.z * 0.3048, 1e-9);
  EXPECT_TRUE(Form->GetDataChanged());
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Convert Unit System | Metric to Imperial")));
  EXPECT_NEAR(Nodes().GetNode(1)->CoOrd.x, before.x, 1e-9);
  EXPECT_NEAR(Nodes().GetNode(1)->CoOrd.z, before.z, 1e-9);
  Form->UndoRedo->Clear();
  Form->SetDataChanged(false);
}

// The Data menu's list commands on the strings page: a new list, stepping
// between the lists, the list deleted after its question.
TEST_F(MenuBarCommands, DataListsAddStepAndDelete) {
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Strings")));
  TArrayDTMString& strings = *Form->ModelTD()->StringArray();
  const int lists = strings.Count();
  EXPECT_FALSE(User::MenuState(*Form, Path("Data | Next Data List")).Enabled || lists > 1) << "one list: no step";
  ASSERT_TRUE(User::Menu(*Form, Path("Data | New Data List")));
  ASSERT_EQ(strings.Count(), lists + 1);
  EXPECT_EQ(strings.GetActiveIndex(), lists) << "the new list is shown";
  ASSERT_TRUE(User::Menu(*Form, Path("Data | Previous Data List")));
  EXPECT_EQ(strings.GetActiveIndex(), lists - 1);
  ASSERT_TRUE(User::Menu(*Form, Path("Data | Next Data List")));
  EXPECT_EQ(strings.GetActiveIndex(), lists);
  Scripted().AnswerTask({mrOk, true});
  ASSERT_TRUE(User::Menu(*Form, Path("Data | Delete Data List")));
  EXPECT_EQ(AskedTexts(), QStringList{QStringLiteral("Do you want to permanently delete the Data List?")});
  EXPECT_EQ(strings.Count(), lists);
  Form->UndoRedo->Clear();
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Nodes")));
  Form->SetDataChanged(false);
}

// The Data tool bar's Insert Row and Delete Row, on the raise table.
TEST_F(MenuBarCommands, DataToolBarInsertsAndDeletesRows) {
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Raise Elevations")));
  TListRaiseElev& raises = *Form->ModelTD()->RaiseElevs;
  ASSERT_EQ(raises.Count(), 1);
  ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("Insert Row")));
  EXPECT_EQ(raises.Count(), 2);
  ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("Delete Row")));
  EXPECT_EQ(raises.Count(), 1);
  EXPECT_EQ(raises.Record(0)->Elevations, (std::vector<double>{103, 113}));
  Form->UndoRedo->Clear();
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Nodes")));
  Form->SetDataChanged(false);
}

// View | Zoom: the window and zoom-in tools are modes of the view, checked
// while chosen; Zoom Previous takes the view back to where it was before a
// zoom tool's click zoomed it.
TEST_F(MenuBarCommands, ZoomToolsAndZoomPrevious) {
  for (const char* path : {"View | Zoom | Zoom Window", "View | Zoom | Zoom In"}) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(User::Menu(*Form, Path(path)));
    EXPECT_TRUE(User::MenuState(*Form, Path(path)).Checked);
    ASSERT_TRUE(User::Menu(*Form, Path(path)));
    EXPECT_FALSE(User::MenuState(*Form, Path(path)).Checked);
  }
  const TPoint3D corner{0, 0, 150};
  const TPoint before = Form->GLView->ScreenLocation(corner);
  ASSERT_TRUE(User::Menu(*Form, Path("View | Zoom | Zoom In")));
  QTest::mouseClick(Form->GLView, Qt::LeftButton, {}, QPoint(Form->GLView->width() / 2, Form->GLView->height() / 2));
  QApplication::processEvents();
  ASSERT_NE(Form->GLView->ScreenLocation(corner).X, before.X) << "the click zoomed in";
  ASSERT_TRUE(User::Menu(*Form, Path("View | Zoom | Zoom In")));
  ASSERT_TRUE(User::Menu(*Form, Path("View | Zoom | Zoom Previous")));
  EXPECT_EQ(Form->GLView->ScreenLocation(corner).X, before.X);
  EXPECT_EQ(Form->GLView->ScreenLocation(corner).Y, before.Y);
}

// Help | Help opens the help's contents page through the desktop.
TEST_F(MenuBarCommands, HelpOpensTheContents) {
  QList<QUrl> opened;
  const auto previous = DesktopLinks::SetUrlOpener([&opened](const QUrl& Url) {
    opened << Url;
    return true;
  });
  const bool ran = User::Menu(*Form, Path("Help | Help"));
  DesktopLinks::SetUrlOpener(previous);
  ASSERT_TRUE(ran);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_TRUE(opened[0].toString().endsWith(QStringLiteral("help/index.html"))) << opened[0].toString().toStdString();
}

// The run tool bar: the run button's drop-down sets the raise mode, and
// Verify Run Data shows the data's check in its window.
TEST_F(MenuBarCommands, RunToolBarModesAndVerify) {
  ASSERT_TRUE(User::ToolButtonMenu(*Form, QStringLiteral("Run"), QStringLiteral("Manual - Raise")));
  EXPECT_EQ(Form->RunData()->RunMode(), drmManualLift);
  EXPECT_TRUE(User::MenuState(*Form, Path("Deposition | Run Mode | Manual - Raise")).Checked);
  ASSERT_TRUE(User::Menu(*Form, Path("Deposition | Run Mode | Automatic - Sequence")));
  EXPECT_EQ(Form->RunData()->RunMode(), drmAutomatic);
  ASSERT_TRUE(User::ToolButton(*Form, QStringLiteral("Verify Run Data")));
  QWidget* shown = ShownWindow(QStringLiteral("Data Validation"));
  ASSERT_NE(shown, nullptr);
  shown->close();
  QApplication::processEvents();
  Form->SetDataChanged(false);
}

// Deposition | Boundary String: the barrier picked in the view, confirmed
// in the string chooser, and cleared again.
TEST_F(MenuBarCommands, BoundaryStringPickedInTheViewAndCleared) {
  TArrayDTMString& strings = *Form->ModelTD()->StringArray();
  TDTMStringCollection& barriers = *Form->ModelTD()->BoundaryStrings;
  auto* barrier = new TDTMString();
  barrier->AddCoOrds(std::vector<TCoOrd>{TCoOrd(90, 90, 101), TCoOrd(110, 90, 101), TCoOrd(110, 110, 101)});
  strings.Add(std::unique_ptr<TDTMString>(barrier));
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Nodes")));
  EXPECT_FALSE(User::MenuState(*Form, Path("Deposition | Boundary String | Clear")).Enabled) << "no barrier yet";

  QString chooser;
  User::TNextDialog confirm([&](QWidget& Dialog) {
    chooser = Dialog.windowTitle();
    EXPECT_TRUE(User::Button(Dialog, QStringLiteral("OK")));
  });
  bool picked = false;
  QTimer pick;
  pick.setInterval(20);
  QObject::connect(&pick, &QTimer::timeout, [&] {
    if (!Form->Picking()) return;
    pick.stop();
    picked = true;
    const TPoint p = Form->GLView->ScreenLocation(TPoint3D{100, 90, 101});
    QTest::mouseClick(Form->GLView, Qt::LeftButton, {}, QPoint(p.X, p.Y));
  });
  pick.start();
  ASSERT_TRUE(User::Menu(*Form, Path("Deposition | Boundary String | Select on DTM View")));
  EXPECT_TRUE(picked);
  EXPECT_EQ(chooser, QStringLiteral("Select String"));
  EXPECT_EQ(barriers.GetString(0), barrier);
  EXPECT_TRUE(Form->GetDataChanged());

  ASSERT_TRUE(User::Menu(*Form, Path("Deposition | Boundary String | Clear")));
  EXPECT_FALSE(barriers.HasString());
  // The string deleted as a user deletes it.
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Strings")));
  ASSERT_TRUE(User::Choose(*Form->cbxList, Form->cbxList->itemText(strings.IndexOf(barrier))));
  Scripted().AnswerTask({mrOk, true});
  ASSERT_TRUE(User::Menu(*Form, Path("Data | Delete Data List")));
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Nodes")));
  Form->UndoRedo->Clear();
  Form->SetDataChanged(false);
}

// Edit | Visual | Insert: on a deposition line's page, the view's tool
// that puts nodes between the line's nodes, checked while chosen.
TEST_F(MenuBarCommands, VisualInsertOnALine) {
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Deposition Lines/Boundaries")));
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Visual | Insert")));
  EXPECT_TRUE(User::MenuState(*Form, Path("Edit | Visual | Insert")).Checked);
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Visual | Insert")));
  EXPECT_FALSE(User::MenuState(*Form, Path("Edit | Visual | Insert")).Checked);
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Nodes")));
  Form->SetDataChanged(false);
}

// File | Close with nothing changed closes the window without a question.
class MainWindowClose : public MainWindowFixture {};

TEST_F(MainWindowClose, FileCloseClosesTheWindow) {
  Open();
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("File"), QStringLiteral("Close")}));
  EXPECT_TRUE(QTest::qWaitFor([this] { return !Form->isVisible(); }, User::Patience));
  EXPECT_TRUE(Scripted().Asked().empty());
}

}  // namespace MenuBarCommandsTest
