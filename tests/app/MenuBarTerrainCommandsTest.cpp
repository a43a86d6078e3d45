// The main window's terrain commands in the "Digitial Terrain Model" module
// over the basin project, reached by their captions as a user reaches them:
// the string tools (which say why while the terrain has no string), the
// surface's element, node, identify, value, shading, break-line, boundary,
// slope and volume commands, the pond and survey tools. Each case asserts
// what the user sees and leaves the project as it found it (cancelled, or
// undone through Edit | Undo).
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>

#include "core/ui/FmeIndexResult.h"
#include "core/ui/NumberBox.h"
#include "flow/FVSW.h"
#include "flow/FileResultNM.h"
#include "flow/NMRunControl.h"
#include "flow/NumericalMethod.h"
#include "surface/ArraySurface.h"
#include "surface/BreakLineList.h"
#include "surface/ListElementSurface.h"
#include "surface/DTMStrings.h"
#include "tests/app/MenuBarFixture.h"
#include "tests/support/UserDriver.h"
#include "views/View.h"

namespace MenuBarTerrainCommandsTest {

class MenuBarTerrainCommands : public MenuBarFixture {
 protected:
  static void SetUpTestSuite() { OpenWindow(QStringLiteral("Digitial Terrain Model")); }
  // Each case starts on the terrain's nodes, as the window opens.
  void SetUp() override {
    MenuBarFixture::SetUp();
    ASSERT_TRUE(User::Menu(*Form, Path("Edit | Nodes")));
  }
  void TearDown() override {
    if (!HasFailure()) {
      EXPECT_FALSE(Form->GetDataChanged()) << "the case left the project changed";
    }
    Form->UndoRedo->Clear();
    Form->SetDataChanged(false);
    MenuBarFixture::TearDown();
  }
  static TListNodeSurface& Nodes() { return *Form->SurfaceModel()->GetNodesSurface(); }
  static int MarkedNodes() {
    int marked = 0;
    for (int i = 0; i < Nodes().Count(); ++i) marked += Nodes().GetNode(i)->Marked ? 1 : 0;
    return marked;
  }
  // A menu command whose work goes to the window's tasks, served until they
  // have ended as the program's event loop serves them.
  static bool Command(const QStringList& Captions) {
    Scripted().SetServingUIThread(true);
    const bool ran = User::Menu(*Form, Captions);
    Form->WaitForSurfaceTasks();
    Scripted().SetServingUIThread(false);
    QApplication::processEvents();
    return ran;
  }
  // Runs the command, and While once the window waits for a pick in the
  // view (its prompt in the status bar); false when no pick was asked.
  static bool DuringPick(const QStringList& Captions, const std::function<void()>& While) {
    bool asked = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (!Form->Picking()) return;
      watch.stop();
      asked = true;
      While();
    });
    watch.start();
    EXPECT_TRUE(User::Menu(*Form, Captions));
    watch.stop();
    return asked;
  }
  static void Escape() { QTest::keyClick(Form->GLView, Qt::Key_Escape); }
  // The strings from Keep on deleted as a user deletes them: each shown in
  // the data-list box of the strings' page, then Data | Delete Data List.
  static void DeleteStringsFrom(int Keep) {
    TArrayDTMString& strings = *Form->ModelTD()->StringArray();
    ASSERT_TRUE(User::Menu(*Form, Path("Edit | Strings")));
    while (strings.Count() > Keep) {
      ASSERT_TRUE(User::Choose(*Form->cbxList, Form->cbxList->itemText(strings.Count() - 1)));
      Scripted().AnswerTask({mrOk, true});
      ASSERT_TRUE(User::Menu(*Form, Path("Data | Delete Data List")));
    }
    ASSERT_TRUE(User::Menu(*Form, Path("Edit | Nodes")));
  }
  static void ClickAt(const TCoOrd& At) {
    const TPoint p = Form->GLView->ScreenLocation(TPoint3D{float(At.x), float(At.y), float(At.z)});
    QTest::mouseClick(Form->GLView, Qt::LeftButton, {}, QPoint(p.X, p.Y));
  }
};

// The string tools while the terrain has no string with nodes: each says
// so, and nothing changes.
TEST_F(MenuBarTerrainCommands, StringToolsSayWhenThereIsNoString) {
  struct TCase {
    const char* Path;
    const char* Text;
  };
  const TCase cases[] = {
      {"Strings | Longitudinal Section", "No strings are visible and/or defined."},
      {"Strings | Cross Section", "No strings are visible and/or defined."},
      {"Strings | Extend to Surface", "No strings are visible and/or defined."},
      {"Strings | Drape", "No strings are visible and/or defined."},
      {"Strings | Offset/Parallel", "No strings are visible and/or defined."},
      {"Strings | Interpolate Nodes", "No strings are visible and/or defined."},
      {"Strings | Toe Points", "No strings are visible and/or defined."},
      {"Strings | Set Surface Slope", "A String and a surface are required."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    Scripted().Reset();
    Scripted().Answer(mrOk);
    ASSERT_TRUE(User::Menu(*Form, Path(c.Path)));
    EXPECT_EQ(AskedTexts(), QStringList{QString::fromUtf8(c.Text)});
  }
  // Join picks two strings in the view: without strings there is nothing
  // to pick, and the command is off.
  EXPECT_FALSE(User::MenuState(*Form, Path("Strings | Join")).Enabled);
}

// With two strings on the terrain, Join asks for the first string in the
// view; Escape ends the pick and nothing is joined.
TEST_F(MenuBarTerrainCommands, JoinPicksTheStringsInTheView) {
  TArrayDTMString& strings = *Form->ModelTD()->StringArray();
  const int before = strings.Count();
  for (double y : {50.0, 150.0}) {
    auto* string = new TDTMString();
    string->AddCoOrds(std::vector<TCoOrd>{TCoOrd(50, y, 104), TCoOrd(150, y, 104)});
    strings.Add(std::unique_ptr<TDTMString>(string));
  }
  QString prompt;
  EXPECT_TRUE(DuringPick(Path("Strings | Join"), [&] {
    prompt = Form->StatusMessage();
    Escape();
  }));
  EXPECT_TRUE(prompt.startsWith(QStringLiteral("Select 1st string to be joined..."))) << prompt.toStdString();
  EXPECT_EQ(strings.Count(), before + 2);
  DeleteStringsFrom(before);
  Form->SetDataChanged(false);
}

// Commands that open their dialog first: its title, and Cancel changes
// nothing.
TEST_F(MenuBarTerrainCommands, DialogsOpenAndCancel) {
  struct TCase {
    const char* Path;
    const char* Title;
  };
  const TCase cases[] = {
      {"Surface | Elements | Refine | All", "Refine elements"},
      {"Surface | Merge Surface Models", "Merge Surfaces"},
      {"Surface | Intersection", "Surface Intersection"},
      {"Surface | Generate Grid", "Generate Node Grid"},
      {"Surface | Slope Analysis", "Slope Analysis"},
      {"Survey | Set Map Projection", "Set Map Projection"},
  };
  const int elements = Elements().Count();
  const int surfaces = Form->Surfaces->Count();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(DialogOf(Path(c.Path), QStringLiteral("Cancel")), QString::fromUtf8(c.Title));
    EXPECT_EQ(Elements().Count(), elements);
    EXPECT_EQ(Form->Surfaces->Count(), surfaces);
    EXPECT_EQ(Form->GetActiveSurface().get(), Form->SurfaceModel()) << "the terrain stays the active surface";
    // Merging marks the project changed, OK or not.
    Form->SetDataChanged(false);
  }
}

// The volume commands need a second surface and say so.
TEST_F(MenuBarTerrainCommands, VolumesNeedTwoSurfaces) {
  struct TCase {
    const char* Path;
    const char* Text;
  };
  const TCase cases[] = {
      {"Surface | Volumes | Grid Area Volume", "At least two surface models are required to calculate fill volumes."},
      {"Surface | Volumes | Grid Volume", "At least two surface models are required to calculate fill volumes."},
      {"Surface | Volumes | TIN Volume", "Two surfaces are required to calculate fill volumes."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    Scripted().Reset();
    Scripted().Answer(mrOk);
    ASSERT_TRUE(User::Menu(*Form, Path(c.Path)));
    EXPECT_EQ(AskedTexts(), QStringList{QString::fromUtf8(c.Text)});
  }
}

// The area picks wait for the area's string and its Ok; Cancel there
// leaves the surface as it was, and the node audit inside an area asks
// before it re-triangulates.
TEST_F(MenuBarTerrainCommands, AreaPicksCancelled) {
  const int elements = Elements().Count();
  const int nodes = Nodes().Count();
  for (const char* path : {"Surface | Elements | Refine | Area", "Surface | Nodes | Delete | Inside Area",
                           "Surface | Nodes | Delete | Outside Area",
                           "Surface | Identify and Manipulate | Identify | Inside Area",
                           "Surface | Identify and Manipulate | Identify | Outside Area"}) {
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
    EXPECT_EQ(Elements().Count(), elements);
    EXPECT_EQ(Nodes().Count(), nodes);
    EXPECT_EQ(MarkedNodes(), 0);
    EXPECT_EQ(Form->Surfaces->Count(), 1) << "no surface made for the pick";
    EXPECT_EQ(Form->GetActiveSurface().get(), Form->SurfaceModel()) << "the terrain stays the active surface";
    EXPECT_EQ(Form->pcData->currentWidget(), Form->tsData);
    EXPECT_TRUE(User::MenuState(*Form, Path("Edit | Nodes")).Checked) << "the page shown before the pick";
  }
  // The pick's area is a line of the scratch "Area Lines" page, which stays.
  Form->SetDataChanged(false);

  // An area digitised in the view and accepted: the nodes inside it are
  // identified; refining inside one asks the node spacing first.
  const auto digitise = [&](const char* Command, const std::function<void()>& After) {
    SCOPED_TRACE(Command);
    bool drawn = false;
    QTimer draw;
    draw.setInterval(20);
    QObject::connect(&draw, &QTimer::timeout, [&] {
      if (!Form->gpConfirm->isVisible()) return;
      draw.stop();
      for (const TCoOrd& c : {TCoOrd(75, 75, 0), TCoOrd(125, 75, 0), TCoOrd(125, 125, 0), TCoOrd(75, 125, 0)}) ClickAt(c);
      drawn = User::Button(*Form->gpConfirm, QStringLiteral("Ok"));
    });
    draw.start();
    EXPECT_TRUE(User::Menu(*Form, Path(Command)));
    EXPECT_TRUE(drawn);
    After();
  };
  digitise("Surface | Identify and Manipulate | Identify | Inside Area", [] {
    // The 5 x 5 grid nodes from 80 to 120.
    EXPECT_EQ(MarkedNodes(), 25);
  });
  ASSERT_TRUE(User::Menu(*Form, Path("Surface | Identify and Manipulate | Identify | Clear")));
  QString spacing;
  {
    User::TNextDialog ask([&](QWidget& Dialog) {
      spacing = Dialog.windowTitle();
      EXPECT_TRUE(User::Button(Dialog, QStringLiteral("Cancel")));
    });
    digitise("Surface | Elements | Refine | Area", [] {});
  }
  EXPECT_EQ(spacing, QStringLiteral("Refine elements"));
  EXPECT_EQ(Elements().Count(), elements);
  EXPECT_EQ(Form->Surfaces->Count(), 1);
  Form->SetDataChanged(false);

  Scripted().Answer(mrNo);
  ASSERT_TRUE(User::Menu(*Form, Path("Surface | Nodes | Audit | Inside Area")));
  EXPECT_EQ(AskedTexts(), QStringList{QStringLiteral("The surface will be re-triangulated following the Node audit. You "
                                                     "will not be able to undo this operation.\nDo you want to continue?")});
  EXPECT_EQ(Elements().Count(), elements);
}

// Identify: "Invert" identifies every node while none is, "Include" is the
// mode's checked item, "No Element" finds the node no triangle holds; the
// manipulations act on the identified nodes and Edit | Undo takes them
// back.
TEST_F(MenuBarTerrainCommands, IdentifiedNodesAndTheirManipulations) {
  const int nodes = Nodes().Count();
  const int elements = Elements().Count();
  ASSERT_TRUE(User::Menu(*Form, Path("Surface | Identify and Manipulate | Identify | Include")));
  EXPECT_TRUE(User::MenuState(*Form, Path("Surface | Identify and Manipulate | Identify | Include")).Checked);
  ASSERT_TRUE(User::Menu(*Form, Path("Surface | Identify and Manipulate | Identify | Invert")));
  EXPECT_EQ(MarkedNodes(), nodes);
  ASSERT_TRUE(User::Menu(*Form, Path("Surface | Identify and Manipulate | Identify | Clear")));
  EXPECT_EQ(MarkedNodes(), 0);

  // A node off the surface's triangles.
  Nodes().Add(TCoOrd(300, 300, 100));
  ASSERT_TRUE(User::Menu(*Form, Path("Surface | Identify and Manipulate | Identify | No Element")));
  ASSERT_EQ(MarkedNodes(), 1);
  EXPECT_TRUE(Nodes().GetNode(Nodes().Count() - 1)->Marked);
  ASSERT_TRUE(Command(Path("Surface | Identify and Manipulate | Manipulate | Delete")));
  EXPECT_EQ(Nodes().Count(), nodes);
  EXPECT_EQ(Elements().Count(), elements);

  // The middle node identified: its six triangles go with "Deletee
  // Elements", and come back with Edit | Undo.
  ASSERT_TRUE(User::Menu(*Form, Path("Surface | Identify and Manipulate | Identify | Clear")));
  Nodes().ClosestNode(TCoOrd(100, 100, 0))->Marked = true;
  ASSERT_TRUE(Command(Path("Surface | Identify and Manipulate | Manipulate | Deletee Elements")));
  EXPECT_EQ(Elements().Count(), elements - 6);
  ASSERT_TRUE(Command(Path("Edit | Undo")));
  EXPECT_EQ(Elements().Count(), elements);
  ASSERT_TRUE(User::Menu(*Form, Path("Surface | Identify and Manipulate | Identify | Clear")));
  Form->SetDataChanged(false);
}

// Sort orders the node list by its co-ordinates, one way and the other:
// the grid's first row follows.
TEST_F(MenuBarTerrainCommands, NodesSort) {
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Nodes")));
  ASSERT_TRUE(User::Menu(*Form, Path("Surface | Nodes | Sort | Descending")));
  const TCoOrd first = Nodes().GetNode(0)->CoOrd;
  EXPECT_EQ(first.x, 200);
  ASSERT_TRUE(User::Menu(*Form, Path("Surface | Nodes | Sort | Ascending")));
  EXPECT_EQ(Nodes().GetNode(0)->CoOrd.x, 0);
  EXPECT_EQ(Nodes().GetNode(0)->CoOrd.y, 0);
  Form->SetDataChanged(false);
}

// A node put over another: the coincident-node check asks which to keep in
// its chooser and takes the other out.
TEST_F(MenuBarTerrainCommands, CoincidentNodeCheckTakesTheDuplicateOut) {
  const int nodes = Nodes().Count();
  // The same place, another elevation: the user chooses the one to keep.
  const TCoOrd at = Nodes().GetNode(30)->CoOrd;
  Nodes().Add(TCoOrd(at.x, at.y, at.z + 1));
  QString title;
  {
    User::TNextDialog chooser([&](QWidget& Dialog) {
      title = Dialog.windowTitle();
      EXPECT_TRUE(User::Button(Dialog, QStringLiteral("OK")));
    });
    ASSERT_TRUE(Command(Path("Surface | Nodes | Coincident Node Check")));
  }
  EXPECT_EQ(title, QStringLiteral("Coincident Coordinates"));
  EXPECT_EQ(Nodes().Count(), nodes);
  Form->SetDataChanged(false);
}

// The value commands: off while the surface has no value set; the
// elevations copied into one through the descriptor's box; the value set
// chosen for shading, its colours edited, the shading modes, the value
// copies of identified nodes both ways, the set deleted one by one and
// all at once.
TEST_F(MenuBarTerrainCommands, ValueSets) {
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Nodes")));
  for (const char* path : {"Surface | Copy Values to Elevations...", "Surface | Delete Value(s)...",
                           "Surface | Clear/Delete All Values", "Surface | Manage Values...",
                           "Surface | Use Value Colour...", "Surface | Set Value Colour..."})
    EXPECT_FALSE(User::MenuState(*Form, Path(path)).Enabled) << path << " without a value set";

  // The dialogs a command opens, in order, each closed by the button
  // given for its title.
  QStringList titles;
  const auto dialogs = [&](const QStringList& Captions, const std::map<QString, QString>& Buttons) {
    titles.clear();
    QTimer watch;
    watch.setInterval(20);
    QPointer<QWidget> last;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible() || modal == last) return;
      last = modal;
      titles << modal->windowTitle();
      // The value-set box of the "Values" dialog ("None", then the sets):
      // the one set made below.
      for (QComboBox* box : modal->findChildren<QComboBox*>())
        if (box->isVisible() && box->count() == 2 && box->currentIndex() == 0) {
          EXPECT_TRUE(User::Choose(*box, box->itemText(1)));
        }
      const auto button = Buttons.find(modal->windowTitle());
      if (button == Buttons.end() || !User::Button(*modal, button->second))
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    });
    watch.start();
    EXPECT_TRUE(Command(Captions));
  };
  const auto typeDescriptor = [](QWidget& Dialog) {
    auto* edit = Dialog.findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QStringLiteral("Elevation"));
    EXPECT_TRUE(User::Button(Dialog, QStringLiteral("OK")));
  };
  {
    User::TNextDialog descriptor(typeDescriptor);
    ASSERT_TRUE(Command(Path("Surface | Copy Elevations to Values...")));
  }
  ASSERT_TRUE(Nodes().HasValues());
  EXPECT_TRUE(Form->GetDataChanged());

  dialogs(Path("Surface | Use Value Colour..."), {{QStringLiteral("Values"), QStringLiteral("OK")}});
  EXPECT_EQ(titles, QStringList{QStringLiteral("Values")});
  ASSERT_EQ(Form->SurfaceModel()->GetValueIndex(), 0) << "the value set shades the surface";
  dialogs(Path("Surface | Set Value Colour..."),
          {{QStringLiteral("Values"), QStringLiteral("OK")}, {QStringLiteral("Shading"), QStringLiteral("OK")}});
  EXPECT_EQ(titles, (QStringList{QStringLiteral("Values"), QStringLiteral("Shading")}));
  dialogs(Path("Surface | Manage Values..."), {{QStringLiteral("Values"), QStringLiteral("Cancel")}});
  EXPECT_EQ(titles, QStringList{QStringLiteral("Values")});
  for (const char* path : {"Surface | Shading | Value Shading Mode - Elevation", "Surface | Shading | Value Shading Mode - Depth"}) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(User::Menu(*Form, Path(path)));
    EXPECT_TRUE(User::MenuState(*Form, Path(path)).Checked);
  }
  ASSERT_TRUE(User::Menu(*Form, Path("Surface | Shading | Copy Surface Shading to Value Shading")));
  EXPECT_TRUE(User::MenuState(*Form, Path("Surface | Shading | Value Shading Mode - Elevation")).Checked)
      << "the surface's elevation shading is the value set's now";

  // The node of record 31 raised by 5 and identified: its value
  // still holds the old elevation, which "Copy Values to ID Elevations"
  // gives back; raised again, "Copy Elevations to ID Values" makes the new
  // elevation its value. "Copy Values to Elevations" asks for the set.
  TNodeSurface* node = Nodes().GetNodeSurface(30);
  const double ground = node->CoOrd.z;
  node->CoOrd.z = ground + 5;
  Nodes().SetMarked(30, true);
  ASSERT_TRUE(Command(Path("Surface | Copy Values to ID Elevations...")));
  EXPECT_NEAR(node->CoOrd.z, ground, 1e-4);
  node->CoOrd.z = ground + 7;
  Nodes().SetMarked(30, true);
  const int set = Form->SurfaceModel()->GetValueIndex();
  ASSERT_EQ(set, 0);
  ASSERT_TRUE(Command(Path("Surface | Copy Elevations to ID Values...")));
  EXPECT_NEAR(node->GetValue(set), ground + 7, 1e-4);
  node->CoOrd.z = ground;
  Nodes().SetMarked(30, false);
  dialogs(Path("Surface | Copy Values to Elevations..."), {{QStringLiteral("Values"), QStringLiteral("Cancel")}});
  EXPECT_EQ(titles, QStringList{QStringLiteral("Values")});

  dialogs(Path("Surface | Delete Value(s)..."), {{QStringLiteral("Values"), QStringLiteral("OK")}});
  EXPECT_EQ(titles, QStringList{QStringLiteral("Values")});
  EXPECT_FALSE(Nodes().HasValues());
  {
    User::TNextDialog descriptor(typeDescriptor);
    ASSERT_TRUE(Command(Path("Surface | Copy Elevations to Values...")));
  }
  ASSERT_TRUE(Nodes().HasValues());
  Scripted().Answer(mrYes);
  ASSERT_TRUE(Command(Path("Surface | Clear/Delete All Values")));
  EXPECT_EQ(AskedTexts(), QStringList{QStringLiteral("Do you want to delete all Values?")});
  EXPECT_FALSE(Nodes().HasValues());
  Form->UndoRedo->Clear();
  Form->SetDataChanged(false);
}

// Break lines: off while the surface has none; shown, deleted and given
// back by Edit | Undo.
TEST_F(MenuBarTerrainCommands, BreakLines) {
  const char* paths[] = {"Surface | Break Lines | Show - Active Surface", "Surface | Break Lines | Show - All",
                         "Surface | Break Lines | Delete - Active Surface", "Surface | Break Lines | Delete - All"};
  for (const char* path : paths) EXPECT_FALSE(User::MenuState(*Form, Path(path)).Enabled) << path;
  TBreakLines& lines = *Form->SurfaceModel()->GetBreakLines();
  TBreakLine* line = lines.AddNewLine();
  line->Add(Nodes().GetNodeSurface(0));
  line->Add(Nodes().GetNodeSurface(22));
  for (const char* path : {paths[0], paths[1]}) {
    SCOPED_TRACE(path);
    line->SetVisible(false);
    ASSERT_TRUE(User::Menu(*Form, Path(path)));
    EXPECT_TRUE(line->GetVisible());
  }
  for (const char* path : {paths[2], paths[3]}) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(User::Menu(*Form, Path(path)));
    EXPECT_EQ(lines.Count(), 0);
    ASSERT_TRUE(User::Menu(*Form, Path("Edit | Undo")));
    EXPECT_EQ(lines.Count(), 1);
  }
  ASSERT_TRUE(User::Menu(*Form, Path(paths[3])));
  Form->UndoRedo->Clear();
  Form->SetDataChanged(false);
}

// The model boundary: shown for one frame, made again, copied to a string.
TEST_F(MenuBarTerrainCommands, ModelBoundary) {
  for (const char* path : {"Surface | Boundary | Show", "Surface | Boundary | Regenerate"}) {
    SCOPED_TRACE(path);
    const int renders = Form->GLView->RenderCount();
    ASSERT_TRUE(User::Menu(*Form, Path(path)));
    QApplication::processEvents();
    EXPECT_GT(Form->GLView->RenderCount(), renders) << "the view drew";
  }
  TArrayDTMString& strings = *Form->ModelTD()->StringArray();
  const int before = strings.Count();
  ASSERT_TRUE(User::Menu(*Form, Path("Surface | Boundary | Copy to String")));
  ASSERT_EQ(strings.Count(), before + 1);
  // The 80 boundary nodes of the 20 x 20 grid, round to the first again.
  const TDTMString& outline = *strings.GetDataArray(before);
  ASSERT_EQ(outline.Count(), 81);
  for (int i = 0; i < outline.Count(); ++i) {
    const TCoOrd c = outline.Node(i)->CoOrd;
    EXPECT_TRUE(c.x == 0 || c.x == 200 || c.y == 0 || c.y == 200) << c.x << " " << c.y;
  }
  DeleteStringsFrom(before);
  Form->UndoRedo->Clear();
  Form->SetDataChanged(false);
}

// The pond tools: the curves window, and the pond wizard's point picked in
// the basin before its dialog; the wizard of the Tools menu asks the same
// point, and Escape ends it.
TEST_F(MenuBarTerrainCommands, PondTools) {
  ASSERT_TRUE(User::Menu(*Form, Path("Pond | View Volume Elevation Curves")));
  QWidget* curves = ShownWindow(QStringLiteral("Volume Elevation"));
  ASSERT_NE(curves, nullptr);
  curves->close();
  QApplication::processEvents();

  QString prompt;
  EXPECT_TRUE(DuringPick(Path("Tools | Wizards | Pond Wizard"), [&] {
    prompt = Form->StatusMessage();
    Escape();
  }));
  EXPECT_TRUE(prompt.startsWith(QStringLiteral("Select a point in the pond basin"))) << prompt.toStdString();
  // The "Pond" dialog stays beside the view (its picks go on in the view)
  // while the command waits for its answer.
  bool pondShown = false;
  QTimer cancel;
  cancel.setInterval(20);
  QObject::connect(&cancel, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible() && top->windowTitle() == QStringLiteral("Pond")) {
        cancel.stop();
        pondShown = User::Button(*top, QStringLiteral("Cancel"));
      }
  });
  cancel.start();
  EXPECT_TRUE(DuringPick(Path("Pond | Pond Wizard"), [] { ClickAt(TCoOrd(100, 100, 100)); }));
  EXPECT_TRUE(pondShown);
  EXPECT_FALSE(Form->GetDataChanged());
}

// The survey tools: the join's two points picked in the view, then its
// window; the projections of the map-projection database in theirs.
TEST_F(MenuBarTerrainCommands, SurveyTools) {
  int picks = 0;
  QTimer pick;
  pick.setInterval(20);
  QObject::connect(&pick, &QTimer::timeout, [&] {
    if (!Form->Picking()) return;
    ClickAt(picks++ == 0 ? TCoOrd(50, 50, 0) : TCoOrd(150, 150, 0));
  });
  pick.start();
  ASSERT_TRUE(User::Menu(*Form, Path("Survey | Join")));
  pick.stop();
  EXPECT_EQ(picks, 2);
  QWidget* join = ShownWindow(QStringLiteral("Join"));
  ASSERT_NE(join, nullptr);
  join->close();
  QApplication::processEvents();

  QString title;
  {
    User::TNextDialog projections([&](QWidget& Dialog) {
      title = Dialog.windowTitle();
      Dialog.close();
    });
    ASSERT_TRUE(User::Menu(*Form, Path("Survey | Map Projections")));
  }
  EXPECT_EQ(title, QStringLiteral("Projections"));
  EXPECT_FALSE(Form->GetDataChanged());
}

class MenuBarDamBreachCommands : public MenuBarFixture {
 protected:
  static void SetUpTestSuite() { OpenWindow(QStringLiteral("Dam Breach")); }
};

// A flow model over the basin from the Dam Breach menu: water a metre deep
// in the bowl set as its initial condition, the run to its end (the "Model
// Run" dialog finalises it, its records in the result file), the node
// grid's flow columns and the boundary lines' page shown and hidden, and a
// video of the records.
TEST_F(MenuBarDamBreachCommands, RunResultsBoundaryLinesAndVideo) {
  ASSERT_TRUE(User::Menu(*Form, Path("Dam Breach | Add Model")));
  TFVSW* model = Form->GetActiveFlowModel();
  ASSERT_NE(model, nullptr);
  TListNodeSurface& nodes = *Form->SurfaceModel()->GetNodesSurface();
  for (int i = 0; i < nodes.Count(); ++i) {
    const TCoOrd c = nodes.GetNode(i)->CoOrd;
    nodes.SetMarked(i, (c.x - 100) * (c.x - 100) + (c.y - 100) * (c.y - 100) <= 40 * 40);
  }
  {
    User::TNextDialog initial([](QWidget& Dialog) {
      EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Set Initial Values"));
      EXPECT_TRUE(User::Button(Dialog, QStringLiteral("Head/Flow Depth")));
      auto* head = Dialog.findChildren<TNumberBox*>().value(0);
      ASSERT_NE(head, nullptr);
      head->selectAll();
      QTest::keyClicks(head, QStringLiteral("105"));
      EXPECT_TRUE(User::Button(Dialog, QStringLiteral("Identified Nodes")));
      EXPECT_TRUE(User::Button(Dialog, QStringLiteral("OK")));
    });
    ASSERT_TRUE(User::Menu(*Form, Path("Dam Breach | Set Initial Conditions")));
  }
  for (int i = 0; i < nodes.Count(); ++i) nodes.SetMarked(i, false);
  // Two seconds of flow, a record each half second.
  auto control = std::make_shared<TNMRunControlMaxTime>(model);
  control->Time = 2;
  model->SetRunControl(control);
  model->ResultFile()->Interval = TInterval::Create(0.5f);

  bool finalised = false;
  {
    User::TNextDialog end([&](QWidget& Dialog) {
      EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Model Run"));
      finalised = User::Button(Dialog, QStringLiteral("Finalise Model Run"));
    });
    Scripted().SetServingUIThread(true);
    ASSERT_TRUE(User::Menu(*Form, Path("Dam Breach | Run")));
    EXPECT_TRUE(QTest::qWaitFor([] {
      Platform().ProcessMessages();
      return !Form->FlowRunning();
    }, User::Patience));
    Form->WaitForSurfaceTasks();
    Scripted().SetServingUIThread(false);
  }
  EXPECT_TRUE(finalised);
  ASSERT_TRUE(model->HasResults());
  const int records = Form->fmeDamBreach->Count();
  EXPECT_GE(records, 5) << "0, 0.5, 1, 1.5 and 2 s";

  // A boundary made on the boundary page, its type chosen in its dialog:
  // the boundary lines' page has a boundary to draw lines for.
  EXPECT_FALSE(User::MenuState(*Form, Path("Dam Breach | Boundary Line")).Enabled) << "no boundary yet";
  ASSERT_TRUE(User::Menu(*Form, Path("Dam Breach | Boundary Condition")));
  {
    User::TNextDialog type([](QWidget& Dialog) {
      EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Boundary Type"));
      EXPECT_TRUE(User::Button(Dialog, QStringLiteral("Ok")));
    });
    ASSERT_TRUE(User::Menu(*Form, Path("Data | New Data List")));
  }
  for (const char* path : {"Dam Breach | Results", "Dam Breach | Boundary Line"}) {
    SCOPED_TRACE(path);
    const bool was = User::MenuState(*Form, Path(path)).Checked;
    ASSERT_TRUE(User::Menu(*Form, Path(path)));
    EXPECT_NE(User::MenuState(*Form, Path(path)).Checked, was);
    if (was) {
      ASSERT_TRUE(User::Menu(*Form, Path(path)));
    }
  }

  const QString video = Dir->File(QStringLiteral("flow.gif"));
  Scripted().AnswerSave(video);
  {
    User::TNextDialog parameters([](QWidget& Dialog) {
      EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Video Parameters"));
      EXPECT_TRUE(User::Button(Dialog, QStringLiteral("Ok")));
    });
    ASSERT_TRUE(User::Menu(*Form, Path("Dam Breach | Video")));
  }
  ASSERT_TRUE(QFile::exists(video));
  EXPECT_GT(QFileInfo(video).size(), 0);
  ASSERT_TRUE(User::Menu(*Form, Path("Edit | Nodes")));
  Form->SetDataChanged(false);
}

}  // namespace MenuBarTerrainCommandsTest
