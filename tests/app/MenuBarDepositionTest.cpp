// The main window's menu bar in the deposition module over the basin
// project, every command reached by its captions as a user reaches it: the
// dialog it opens (closed again by its own button), the file dialog it asks
// (cancelled), the page or mouse mode it shows, the question it asks. One
// window serves the whole suite; each case leaves the project as it found
// it (cancelled, or undone through Edit | Undo).
#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include "app/ui/PageMaterial.h"
#include "app/ui/PagesPond.h"
#include "tests/app/MenuBarFixture.h"
#include "tests/support/UserDriver.h"

namespace {

class MenuBarDeposition : public MenuBarFixture {
 protected:
  static void SetUpTestSuite() { OpenWindow(QStringLiteral("Tailings Deposition")); }
};

// Commands that open a dialog of their own: its title, and its Cancel (or
// Close) leaves the project unchanged.
TEST_F(MenuBarDeposition, DialogsOpenAndCancel) {
  struct TCase {
    const char* Path;
    const char* Title;
    const char* Button;
  };
  const TCase cases[] = {
      {"Edit | Environment Settings", "Environment Settings", "Cancel"},
      {"Edit | Scale", "Data Types", "Cancel"},
      {"Edit | Translate", "Data Types", "Cancel"},
      {"Data | Format", "Default Data Formats", "Cancel"},
      {"File | Export | KML (Google Earth) | Surface", "KML Data", "Cancel"},
      {"File | Export | KML (Google Earth) | Value Surface", "KML Data", "Cancel"},
      {"Surface | Elements | Audit Boundary Elements", "Boundary Audit Data", "Cancel"},
      {"Deposition | Define Non-linear Beach Profile", "Non-linear Beach Profile", "Cancel"},
      {"Deposition | Target Tonnage", "Target Tonnage", "Cancel"},
      {"Deposition | Set Raise Elevations (Manual Mode)", "Deposition Elevation", "Cancel"},
      {"Deposition | Settings", "Settings", "Cancel"},
      {"Tools | Project Information", "Project Information", "OK"},
      {"Help | About", "About", "OK"},
  };
  const int elements = Elements().Count();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(DialogOf(Path(c.Path), QString::fromUtf8(c.Button)), QString::fromUtf8(c.Title));
    EXPECT_FALSE(Form->GetDataChanged());
    EXPECT_EQ(Elements().Count(), elements);
  }
}

// Commands that open a window beside the main window: it shows with its
// title and closes again (by its button where it has one, else as the
// window manager closes it).
TEST_F(MenuBarDeposition, WindowsShowBesideTheMainWindow) {
  struct TCase {
    const char* Path;
    const char* Title;
    const char* Button;  // empty: closed by the window manager
  };
  const TCase cases[] = {
      {"Deposition | Results | Result Detail", "Deposition Result Detail", ""},
      {"Tools | Wizards | Embankment Wizard", "Embankment Wizard", "Cancel"},
      {"View | Properties", "Properties", ""},
      {"Deposition | Verify Run Data", "Data Validation", ""},
      {"Deposition | Verify All Data", "Data Validation", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    // The window is met when it shows, also when the command waits on it.
    QPointer<QWidget> shown;  // gone once closed, for windows deleted on close
    bool met = false;
    QTimer meet;
    meet.setInterval(20);
    QObject::connect(&meet, &QTimer::timeout, [&] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (top != Form && top->isVisible() && top->windowTitle() == QString::fromUtf8(c.Title)) shown = top;
      if (!shown) return;
      met = true;
      meet.stop();
      EXPECT_TRUE(User::WaitExposed(shown));
      if (*c.Button)
        EXPECT_TRUE(User::Button(*shown, QString::fromUtf8(c.Button)));
      else
        shown->close();
    });
    meet.start();
    ASSERT_TRUE(User::Menu(*Form, Path(c.Path)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return met && (!shown || !shown->isVisible()); }, User::Patience)) << "shown and closed";
    QApplication::processEvents();
  }
  EXPECT_FALSE(Form->GetDataChanged());
}

// The file dialogs the import, export and result commands ask, cancelled:
// nothing is read or written and the project stays unchanged. The save
// dialogs offer the kind of file the command writes.
TEST_F(MenuBarDeposition, FileDialogsCancelled) {
  struct TCase {
    const char* Path;
    const char* SaveFilter;  // empty: an open dialog
  };
  const TCase cases[] = {
      {"File | Open Fluid Dynamics Result File", ""},
      {"File | Import | ASCII", ""},
      {"File | Import | Comma Delimited File (csv)", ""},
      {"File | Export | ASCII", "*.txt"},
      {"File | Export | Comma Delimited File (csv)", "*.csv"},
      {"File | Export | DXF | Surface", "*.dxf"},
      {"File | Export | DXF | Value Surface", "*.dxf"},
      {"File | Export | LandXML", "*.xml"},
      {"File | Export | Vesk Surface File", "*.VDTM"},
      {"Deposition | Results | Open Deposition Result File", ""},
      {"Deposition | Results | Load Deposition Results", ""},
  };
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Nodes")));
  const int elements = Elements().Count();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    Scripted().Reset();
    const bool save = *c.SaveFilter != 0;
    if (save)
      Scripted().AnswerSave(QString());
    else
      Scripted().AnswerOpen({});
    ASSERT_TRUE(User::Menu(*Form, Path(c.Path)));
    EXPECT_TRUE(Scripted().AllAnswered()) << "the file dialog was asked";
    EXPECT_TRUE(Scripted().Asked().empty());
    if (save && !Scripted().SaveDialogs().empty()) {
      EXPECT_TRUE(Scripted().SaveDialogs().back().Filter.contains(QString::fromUtf8(c.SaveFilter)))
          << Scripted().SaveDialogs().back().Filter.toStdString();
    }
    EXPECT_EQ(Elements().Count(), elements);
    EXPECT_FALSE(Form->GetDataChanged());
  }
}

// The data kinds of the Edit menu and the result views of the Deposition
// menu: each shows its page, with its command checked.
TEST_F(MenuBarDeposition, PagesShowTheirKind) {
  const char* paths[] = {
      "Edit | Lines", "Edit | Area Lines", "Edit | Strings", "Edit | Break Lines",
      "Edit | Deposition Lines/Boundaries", "Edit | Deposition Paths", "Edit | Deposition Nodes",
      "Edit | Materials", "Edit | Vector Slopes", "Edit | Beach Profiles", "Edit | Raise Elevations",
      "Edit | Supernatant Pond", "Edit | Vector Sequence", "Edit | Nodes",
      "Deposition | Results | Deposition Results", "Deposition | Results | Results", "Deposition | Results | DTM",
  };
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(User::Menu(*Form, Path(path)));
    EXPECT_TRUE(User::MenuState(*Form, Path(path)).Checked);
  }
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Edit Material Definition")));
  EXPECT_EQ(Form->pcData->currentWidget(), Form->tsMaterial);
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Edit Pond Control")));
  EXPECT_EQ(Form->pcData->currentWidget(), Form->PondPages->tsPondControl);
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Nodes")));
  EXPECT_FALSE(Form->GetDataChanged());
}

// Mouse tools of the views and run modes: the item chosen is the one
// checked, in the menu as on the view.
TEST_F(MenuBarDeposition, ModesAreChecked) {
  const char* paths[] = {
      "Edit | Visual | Add", "Edit | Visual | Delete", "Edit | Visual | Drag",
      "Surface | Elements | Add", "Surface | Elements | Swap Diagonal", "Surface | Elements | Delete | Single",
      "View | Pan", "View | Zoom | Zoom Out",
      "View | View | Three Dimensional View", "View | Projection | Perspective", "View | Projection | Orthographic",
      "View | View | Plan View", "View | Depth (Plan View)",
      "Deposition | Run Mode | Manual - Sequence", "Deposition | Run Mode | Manual - Raise",
      "Deposition | Run Mode | Automatic - Raise", "Deposition | Run Mode | Automatic - Sequence",
  };
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(User::Menu(*Form, Path(path)));
    EXPECT_TRUE(User::MenuState(*Form, Path(path)).Checked);
  }
  ASSERT_TRUE(User::Menu(*Form, Path("View | Depth (Plan View)")));
  EXPECT_FALSE(User::MenuState(*Form, Path("View | Depth (Plan View)")).Checked);
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Nodes")));
  Form->SetDataChanged(false);
}

// View | Data Grid and View | View hide their panel and show it again.
TEST_F(MenuBarDeposition, PanelsHideAndShow) {
  struct TCase {
    const char* Path;
    QWidget* Panel;
  };
  const TCase cases[] = {{"View | Data Grid", Form->pnlData}, {"View | View", Form->pnlView}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    ASSERT_TRUE(c.Panel->isVisible());
    ASSERT_TRUE(User::Menu(*Form, Path(c.Path)));
    EXPECT_FALSE(c.Panel->isVisible());
    EXPECT_FALSE(User::MenuState(*Form, Path(c.Path)).Checked);
    ASSERT_TRUE(User::Menu(*Form, Path(c.Path)));
    EXPECT_TRUE(c.Panel->isVisible());
    EXPECT_TRUE(User::MenuState(*Form, Path(c.Path)).Checked);
  }
}

// Questions a command asks before it changes anything, answered No (or
// taken note of where the command does not apply): nothing changes.
TEST_F(MenuBarDeposition, QuestionsAnsweredNoChangeNothing) {
  struct TCase {
    const char* Path;
    const char* Text;
    TModalResult Answer;
  };
  const TCase cases[] = {
      {"Surface | Elements | Triangulate",
       "Elements already exist; continuing will delete them. Do you want to continue?", mrNo},
      {"Deposition | Deposition Vectors | Reset Status", "Are you sure you want to reset the data changed status?",
       mrNo},
      {"Deposition | Results | Save Deposition Result File", "There are no results.", mrOk},
  };
  const int elements = Elements().Count();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    Scripted().Reset();
    Scripted().Answer(c.Answer);
    ASSERT_TRUE(User::Menu(*Form, Path(c.Path)));
    EXPECT_EQ(AskedTexts(), QStringList{QString::fromUtf8(c.Text)});
    EXPECT_EQ(Elements().Count(), elements);
    EXPECT_FALSE(Form->GetDataChanged());
  }
}

// Surface | Elements | Delete | All empties the surface, Edit | Undo brings
// it back; the area and line deletions wait for the user's pick and Cancel
// of the pick deletes nothing.
TEST_F(MenuBarDeposition, ElementDeletionsUndoneOrCancelled) {
  const int elements = Elements().Count();
  ASSERT_GT(elements, 0);
  ASSERT_TRUE(User::Menu(*Form, Path("Surface | Elements | Delete | All")));
  EXPECT_EQ(Elements().Count(), 0);
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Undo")));
  EXPECT_EQ(Elements().Count(), elements);

  for (const char* path : {"Surface | Elements | Delete | Line", "Surface | Elements | Delete | Inside Area",
                           "Surface | Elements | Delete | Outside Area"}) {
    SCOPED_TRACE(path);
    bool asked = false;
    QTimer cancel;
    cancel.setInterval(20);
    QObject::connect(&cancel, &QTimer::timeout, [&] {
      if (!Form->gpConfirm->isVisible()) return;
      cancel.stop();
      asked = true;
      EXPECT_TRUE(User::Button(*Form->gpConfirm, QStringLiteral("Cancel")));
    });
    cancel.start();
    ASSERT_TRUE(User::Menu(*Form, Path(path)));
    EXPECT_TRUE(asked) << "the pick's Ok and Cancel were shown";
    EXPECT_FALSE(Form->gpConfirm->isVisible());
    EXPECT_EQ(Elements().Count(), elements);
  }
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Nodes")));
  Form->UndoRedo->Clear();
  Form->SetDataChanged(false);
}

// Edit | Copy to Clipboard: the data list as text, the view as a picture.
TEST_F(MenuBarDeposition, CopiesToTheClipboard) {
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Raise Elevations")));
  Platform().SetClipboardText(QString());
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Copy to Clipboard | Data List")));
  EXPECT_TRUE(Scripted().ClipboardText().contains(QStringLiteral("103"))) << Scripted().ClipboardText().toStdString();
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Copy to Clipboard | View")));
  EXPECT_FALSE(Scripted().ClipboardImage().isNull());
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Nodes")));
}

}  // namespace
