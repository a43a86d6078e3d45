// The main window's terrain and dam-breach menus over the basin project,
// reached by their captions as a user reaches them, each in its own module:
// the node audit's and identification's questions and dialogs in the
// "Digitial Terrain Model" module, the flow model's dialogs and pages in
// the "Dam Breach" module.
#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include "tests/app/MenuBarFixture.h"

namespace {

class MenuBarTerrain : public MenuBarFixture {
 protected:
  static void SetUpTestSuite() { OpenWindow(QStringLiteral("Digitial Terrain Model")); }
};

// Questions asked before the surface changes, answered No, and messages
// where a command does not apply: the surface stays as it was.
TEST_F(MenuBarTerrain, QuestionsAnsweredNoChangeNothing) {
  struct TCase {
    const char* Path;
    const char* Text;
    TModalResult Answer;
  };
  const TCase cases[] = {
      {"Surface | Nodes | Audit | All",
       "The surface will be re-triangulated following the Node audit. You will not be able to undo this "
       "operation.\nDo you want to continue?",
       mrNo},
      {"Surface | Nodes | Audit | Outside Area",
       "The surface will be re-triangulated following the Node audit. You will not be able to undo this "
       "operation.\nDo you want to continue?",
       mrNo},
      {"Surface | Identify and Manipulate | Identify | Below Surface",
       "The Surface must differ from the Active Surface.", mrOk},
      {"Surface | Identify and Manipulate | Identify | Above Surface",
       "The Surface must differ from the Active Surface.", mrOk},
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
    // Every audit stays at hand after one answered No.
    EXPECT_TRUE(User::MenuState(*Form, Path("Surface | Nodes | Audit | Inside Area")).Enabled);
  }
}

// With every node identified, the manipulations open their dialogs, and
// their Cancel leaves the surface as it was.
TEST_F(MenuBarTerrain, IdentifiedNodesDialogsCancel) {
  ASSERT_TRUE(User::Menu(*Form, Path("Surface | Identify and Manipulate | Identify | All")));
  struct TCase {
    const char* Path;
    const char* Title;
  };
  const TCase cases[] = {
      {"Surface | Identify and Manipulate | Identify | Elevation", "Node Elevation"},
      {"Surface | Identify and Manipulate | Manipulate | Set Elevation", "Set Node Elevation"},
      {"Surface | Identify and Manipulate | Manipulate | Adjust Coordinate", "Coordinate Delta"},
  };
  const int elements = Elements().Count();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(DialogOf(Path(c.Path), QStringLiteral("Cancel")), QString::fromUtf8(c.Title));
    EXPECT_EQ(Elements().Count(), elements);
    EXPECT_FALSE(Form->GetDataChanged());
  }
  ASSERT_TRUE(User::Menu(*Form, Path("Surface | Identify and Manipulate | Identify | Clear")));
  for (const char* path : {"Surface | Identify and Manipulate | Identify | Exclude",
                           "Surface | Identify and Manipulate | Show Marked"}) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(User::Menu(*Form, Path(path)));
    EXPECT_TRUE(User::MenuState(*Form, Path(path)).Checked);
  }
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Nodes")));
  Form->SetDataChanged(false);
}

// The string and survey commands are on the menu bar with the other
// terrain tools: with no string on the terrain a string command says so,
// and the survey tools open their windows.
TEST_F(MenuBarTerrain, StringAndSurveyMenusAreThere) {
  Scripted().Answer(mrOk);
  ASSERT_TRUE(User::Menu(*Form, Path("Strings | Open/Close String")));
  EXPECT_EQ(AskedTexts(), QStringList{QStringLiteral("No strings are visible and/or defined.")});
  struct TCase {
    const char* Path;
    const char* Title;
  };
  const TCase cases[] = {
      {"Survey | Get Latitude/Longitude", "Get Lattitude/Longitude"},
      {"Survey | Get UTM Coordinates", "UTM Coordinate"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    ASSERT_TRUE(User::Menu(*Form, Path(c.Path)));
    QWidget* shown = ShownWindow(QString::fromUtf8(c.Title));
    EXPECT_NE(shown, nullptr);
    if (shown) shown->close();
  }
  EXPECT_FALSE(Form->GetDataChanged());
}

class MenuBarDamBreach : public MenuBarFixture {
 protected:
  static void SetUpTestSuite() { OpenWindow(QStringLiteral("Dam Breach")); }
};

// Without a flow model only "Add Model" applies; with one, its dialogs open
// and cancel, its pages show and its data are verified in their window.
TEST_F(MenuBarDamBreach, ModelCommands) {
  EXPECT_FALSE(User::MenuState(*Form, Path("Dam Breach | Settings")).Enabled);
  ASSERT_TRUE(User::Menu(*Form, Path("Dam Breach | Add Model")));
  struct TCase {
    const char* Path;
    const char* Title;
  };
  const TCase cases[] = {
      {"Dam Breach | Set Value Index", "Values"},
      {"Dam Breach | Set Initial Conditions", "Set Initial Values"},
      {"Dam Breach | Settings", "Settings"},
      {"Dam Breach | Set Initial Depth", "Values"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(DialogOf(Path(c.Path), QStringLiteral("Cancel")), QString::fromUtf8(c.Title));
  }
  for (const char* path : {"Dam Breach | Friction Model", "Dam Breach | Boundary Condition"}) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(User::Menu(*Form, Path(path)));
    EXPECT_TRUE(User::MenuState(*Form, Path(path)).Checked);
  }
  ASSERT_TRUE(User::Menu(*Form, Path("Dam Breach | Verify Data")));
  QWidget* verified = ShownWindow(QStringLiteral("Data Validation"));
  EXPECT_NE(verified, nullptr);
  if (verified) verified->close();
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Nodes")));
}

}  // namespace
