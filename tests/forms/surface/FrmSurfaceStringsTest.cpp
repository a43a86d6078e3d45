// The string commands of the surface editor with the user's picks and
// dialog answers scripted: extending an end onto a V-shaped valley, joining
// with the undo items of the joined string, cross-section strings, offsets,
// interpolation and toe points onto new surfaces, and the survey windows.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QRadioButton>
#include <QPushButton>
#include <cmath>
#include <deque>

#include "core/Undo.h"
#include "core/ui/NumberBox.h"
#include "forms/surface/DlgJoin.h"
#include "forms/surface/DlgStrings.h"
#include "forms/surface/FrmUTM.h"
#include "forms/surface/FrmXSection.h"
#include "exchange/MapProjectionData.h"
#include "tests/support/UserDriver.h"
#include "waterplanes/ModelDataSurface.h"
#include "geometry/ListNode3DLine.h"
#include "surface/CrossSection.h"
#include "surface/Section.h"
#include "tests/forms/surface/SurfaceCommandFixture.h"
#include "views/FrmSection.h"

namespace SurfaceCommandTest {
namespace strings_test {

// The form's child windows of class T (the forms declare no meta-object of
// their own, so Qt's own search would match any dialog or window).
template <class T>
QList<T*> ChildrenOf(QObject* Parent) {
  QList<T*> found;
  // The search goes through the whole tree below Parent, not just its direct children, and a class
  // derived from T counts as a match too. The list is empty when nothing matches, so callers check
  // its size or use value(0) before they take an element.
  for (QObject* child : Parent->findChildren<QObject*>())
    if (auto* t = dynamic_cast<T*>(child)) found.push_back(t);
  return found;
}

// The editor with the user's answers queued: strings, points and sides to
// pick (an empty queue cancels), and what each modal dialog does.
class TFrmScriptedSurface : public TFrmCommandSurface {
 public:
  // A null return stands for a cancelled pick. IsDone is asked before the queue is touched, so a
  // pick that is already done leaves the queued string for the next one. The hint is recorded
  // first, so even a cancelled pick shows up in Hints.
  TDTMString* SelectString(QPoint, bool, const QString& Hint, std::function<bool()> IsDone) override {
    Hints.push_back(Hint);
    if ((IsDone && IsDone()) || Strings.empty()) return nullptr;
    TDTMString* s = Strings.front();
    Strings.pop_front();
    return s;
  }
  // With no point left it returns TCoOrd::Invalid(), whose x is NaN; the extend cases use the same
  // value to mean that no click was made.
  TCoOrd GetCoOrd(const QString& Hint) override {
    Hints.push_back(Hint);
    if (Points.empty()) return TCoOrd::Invalid();
    const TCoOrd p = Points.front();
    Points.pop_front();
    return p;
  }
  // The point and the line are ignored: the side comes from the queue alone, whatever string was
  // picked before. An empty queue gives wsNone, which is not the same answer as a queued wsOn.
  TWhichSide SelectStringSide(QPoint, TListNode3DLine*, const QString& Hint) override {
    Hints.push_back(Hint);
    if (Sides.empty()) return wsNone;
    const TWhichSide s = Sides.front();
    Sides.pop_front();
    return s;
  }
  // No modal loop runs here. Answer fills in the dialog's controls directly and its return value
  // stands for Ok or Cancel, so a dialog that does its work in accept() needs Answer to call
  // accept() itself. Without an Answer the dialog counts as cancelled.
  bool ExecuteDialog(QDialog& Dialog) override {
    if (!Answer) return false;
    return Answer(Dialog);
  }
  // The dialog lives on the stack, so the chosen surface has to be fetched before the return
  // destroys it. It is built with the real class and goes through ExecuteDialog, so Answer sees a
  // TDlgXSectionData here; a null surface means cancelled.
  ISurfacePtr GetXSectionSurface(TXSectionData& Data) override {
    TDlgXSectionData dialog(this, Data.Alignment, &Data, Surfaces);
    return ExecuteDialog(dialog) ? dialog.FmeSurface->GetSurface() : nullptr;
  }

  // These pointers are borrowed from the form's StringArray. A string must still be in the array
  // when its turn comes, so don't queue one again after a join has removed it.
  std::deque<TDTMString*> Strings;
  std::deque<TCoOrd> Points;
  std::deque<TWhichSide> Sides;
  // Prompts in the order they were asked, from all three kinds of pick. Nothing in the form clears
  // the list, so a test that checks it in a loop clears it first.
  QStringList Hints;
  // Sets up and accepts (True) or cancels a dialog.
  std::function<bool(QDialog&)> Answer;
};

// Each test gets a fresh editor over the same V-shaped valley. It queues its picks and its Answer,
// runs a command of the form, then checks the strings, surfaces or child windows left behind. The
// valley has z = 0.2 |x - 50|, so its floor is 0 at x = 50 and it reaches 10 at x = 0 and x = 100.
class StringCommands : public ::testing::Test {
 protected:
  // The scripted platform is reset before the form exists, so that nothing queued by an earlier
  // test can answer this one. The nodes have to be in the surface before Triangulate, and
  // FinaliseDataLoad comes after both.
  void SetUp() override {
    Scripted().Reset();
    Scripted().SetServingUIThread(true);
    Form.reset(TFrmData::Create<TFrmScriptedSurface>());
    Form->resize(1000, 720);
    Form->show();
    ASSERT_TRUE(User::WaitExposed(Form.get()));
    Form->SetActiveModule(TFrmSurface::ModuleTerrain);
    // A valley along x = 50: z = 0.2 |x - 50| over 100 m by 100 m.
    const ISurfacePtr surface = Form->GetActiveSurface();
    // With nodes every 10 m a column of them falls on x = 50, so the fold of the V runs along
    // triangle edges and the triangles match the formula with no interpolation error. The checks
    // to 1e-9 below depend on this; a spacing that misses x = 50 would cut off the valley floor.
    surface->GetNodesSurface()->AddCoOrds(Lattice(100, 100, 10, [](double x, double) { return 0.2 * std::fabs(x - 50); }));
    surface->Triangulate(nullptr);
    Form->FinaliseDataLoad();
    QApplication::processEvents();
  }
  // Surface tasks are waited for while the form is still alive, since they work on its data.
  // AllAnswered is asked after the form has gone and before Reset clears the script, so an answer
  // that was queued but not used fails the test.
  void TearDown() override {
    if (Form) Form->WaitForSurfaceTasks();
    Form.reset();
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().SetServingUIThread(false);
    Scripted().Reset();
  }
  // The array takes ownership. The returned pointer is taken before the move and stays good for as
  // long as the string is in the array.
  TDTMString* AddString(const std::vector<TCoOrd>& Points, bool Closed = false) {
    auto string = std::make_unique<TDTMString>();
    string->AddCoOrds(Points);
    string->SetClosed(Closed);
    TDTMString* made = string.get();
    Form->StringArray->Add(std::move(string));
    return made;
  }
  // A negative index counts from the end: -1 on a string of 3 nodes gives node 2. The index is not
  // checked further, so the string must have that many nodes.
  static TCoOrd At(const TDTMString* S, int I) { return S->GetNode(I < 0 ? S->Count() + I : I)->CoOrd; }
  // The surface meets a ray in single precision.
  static void ExpectNear(const TCoOrd& A, const TCoOrd& B, const std::string& What) {
    // Between 64 and 128 neighbouring floats are about 7.6e-6 apart, so a crossing at x = 90
    // cannot be held much closer than the 1e-5 allowed here.
    EXPECT_NEAR(A.x, B.x, 1e-5) << What;
    EXPECT_NEAR(A.y, B.y, 1e-5) << What;
    EXPECT_NEAR(A.z, B.z, 1e-5) << What;
  }

  std::unique_ptr<TFrmScriptedSurface> Form;
};

}  // namespace strings_test

using strings_test::StringCommands;
using strings_test::ChildrenOf;

// At elevation 8 the valley is met where 0.2 |x - 50| = 8, that is at x = 10 and x = 90, and the
// expected ends come from that. An end already there stays put and the other one is moved without
// asking; with neither end there, the click decides.
TEST_F(StringCommands, ExtendMovesTheChosenEndAlongItsSegmentOntoTheSurface) {
  const TCoOrd nan = TCoOrd::Invalid();
  struct TCase {
    const char* Name;
    TCoOrd Start, End;
    TCoOrd Click;  // when neither end is at the surface
    TCoOrd NewStart, NewEnd;
  };
  // Halfway means x = 30 between ends at 20 and 40, 10 from both, and the tie goes to the end
  // node. The click at 21 is 1 from the start and 19 from the end, so the start runs left from 20
  // to 10.
  const TCase cases[] = {
      // Level at 8 from the left slope: the end runs on to the right slope.
      {"start at the surface", {10, 50, 8}, {40, 50, 8}, nan, {10, 50, 8}, {90, 50, 8}},
      {"end at the surface", {40, 50, 8}, {90, 50, 8}, nan, {10, 50, 8}, {90, 50, 8}},
      // A click exactly halfway extends the end node.
      {"click halfway", {20, 50, 8}, {40, 50, 8}, {30, 50, 0}, {20, 50, 8}, {90, 50, 8}},
      {"click near the start", {20, 50, 8}, {40, 50, 8}, {21, 50, 0}, {10, 50, 8}, {40, 50, 8}},
      // A cancelled click ends the command: neither end moves.
      {"cancelled click", {20, 50, 8}, {40, 50, 8}, nan, {20, 50, 8}, {40, 50, 8}},
  };
  for (const TCase& c : cases) {
    TDTMString* s = AddString({c.Start, c.End});
    // A NaN click is not queued. The empty queue then makes GetCoOrd return an invalid point,
    // which is how the cancelled case comes about.
    if (!std::isnan(c.Click.x)) Form->Points.push_back(c.Click);
    Form->Hints.clear();
    Form->ExtendStringToSurface(s);
    ExpectNear(At(s, 0), c.NewStart, c.Name);
    ExpectNear(At(s, -1), c.NewEnd, c.Name);
    // Whether a prompt is expected is read from the case's name: those beginning with "click" and
    // the one called "cancelled click" expect it. Renaming a case, or adding one, can therefore
    // change what is checked.
    const bool asked = std::string(c.Name).rfind("click", 0) == 0 || std::string(c.Name) == "cancelled click";
    EXPECT_EQ(Form->Hints.contains(QStringLiteral("Click close the string end you want to extend...")), asked)
        << c.Name << " " << Form->Hints.join(QLatin1Char('|')).toStdString();
  }
}

TEST_F(StringCommands, ExtendRefusalsSayWhy) {
  struct TCase {
    std::vector<TCoOrd> Points;
    bool Closed;
    const char* Message;
    TMsgDlgType Type;
  };
  // The cases reach the refusals one at a time. The third has three nodes and ends only 0.00001
  // apart, so coincidence is judged with a tolerance and on the end nodes, not on the length of
  // the string. The fourth has its ends at x = 10 and x = 90, both on the surface at 8.
  const TCase cases[] = {
      {{{20, 50, 8}, {40, 50, 8}, {40, 60, 8}}, true, "Closed strings cannot be extended.", mtError},
      {{{20, 50, 8}}, false, "At least two nodes are required to extend the string.", mtWarning},
      {{{20, 50, 8}, {40, 50, 8}, {20.00001, 50, 8}}, false,
       "The start and end nodes are coincident.\nThe string cannot be extended.", mtError},
      {{{10, 50, 8}, {90, 50, 8}}, false,
       "The string start and end elevations are at the surface elevation.\nThe string cannot be extended.",
       mtInformation},
  };
  for (const TCase& c : cases) {
    TDTMString* s = AddString(c.Points, c.Closed);
    // The answer has to be queued before the command runs, because the message is raised and
    // answered inside the call.
    Scripted().Answer(mrOk);
    Form->ExtendStringToSurface(s);
    ASSERT_EQ(Scripted().Asked().size(), 1u) << c.Message;
    EXPECT_EQ(Scripted().Asked()[0].Text, QLatin1String(c.Message));
    EXPECT_EQ(Scripted().Asked()[0].Type, c.Type) << c.Message;
    EXPECT_EQ(At(s, 0), c.Points.front()) << c.Message;
    // This also empties the list of messages asked, which the check for exactly one message relies
    // on in the next pass.
    Scripted().Reset();
  }
}

TEST_F(StringCommands, JoinRemovesTheJoinedStringWithTheUndoItemsThatNameIt) {
  TDTMString* to = AddString({{10, 10, 0}, {20, 10, 0}});
  TDTMString* from = AddString({{30, 10, 0}, {40, 10, 0}, {45, 10, 0}});
  // An edit of the string to be joined, with its undo item on the stack.
  Form->UndoRedo->Add(from->GetUndo(UndoActionDelete, 2, nullptr));
  // The undo item was taken before this delete, while node 2 was still there to be recorded. The
  // string goes into the join with two nodes, at x = 30 and 40.
  from->Delete(2);
  ASSERT_EQ(Form->UndoRedo->UndoStack().Count(), 1);

  // The first pick is the string that is joined and disappears; the second is the destination that
  // survives.
  Form->Strings = {from, to};
  Form->Answer = [](QDialog& Dialog) {
    auto& join = dynamic_cast<TDlgStringJoin&>(Dialog);
    EXPECT_EQ(join.windowTitle(), QStringLiteral("Join Strings"));
    // The join string's first node onto the destination's last.
    join.FirstJoinStringRadioButton->setChecked(true);
    join.LastDestinationStringRadioButton->setChecked(true);
    return true;
  };
  Form->actStringJoinExecute();
  EXPECT_EQ(Form->Hints, (QStringList{QStringLiteral("Select 1st string to be joined..."),
                                      QStringLiteral("Select 2nd string to be joined...")}));
  // The joined string is gone from here on, so the pointer named from must not be used again.
  ASSERT_EQ(Form->StringArray->Count(), 1);
  EXPECT_EQ(Form->StringArray->GetDataArray(0), to);
  // Two nodes of the destination plus two joined ones. Joining first node to last keeps the
  // direction of both, so x runs 10, 20, 30, 40 and the joined nodes start at index 2.
  ASSERT_EQ(to->Count(), 4);
  EXPECT_EQ(At(to, 2), TCoOrd(30, 10, 0));
  EXPECT_EQ(At(to, 3), TCoOrd(40, 10, 0));
  EXPECT_TRUE(Form->UndoRedo->Enabled());
  // The edit of the freed string cannot be undone into it.
  EXPECT_EQ(Form->UndoRedo->UndoStack().Count(), 0);
  // With the stack empty this must do nothing; an item left behind would reach into the string
  // that was removed.
  Form->UndoRedo->DoUndo();

  // A cancelled second pick joins nothing.
  TDTMString* other = AddString({{60, 10, 0}, {70, 10, 0}});
  // One string for two picks: the first succeeds and the second finds the queue empty. Answer is
  // still set and would accept the dialog, so it is the missing pick that stops the join.
  Form->Strings = {other};
  Form->actStringJoinExecute();
  EXPECT_EQ(Form->StringArray->Count(), 2);
  EXPECT_TRUE(Form->UndoRedo->Enabled());
}

TEST_F(StringCommands, CrossSectionsOpenTheirWindowAndAddStringsNamedByChainage) {
  TDTMString* alignment = AddString({{10, 50, 0}, {90, 50, 0}});
  TDTMString* unnamed = AddString({{50, 10, 0}, {50, 90, 0}});
  alignment->SetDescription(QStringLiteral("Centre line"));
  for (TDTMString* s : {alignment, unnamed}) {
    // Counted afresh in each pass because the sections are added to the same array: the first pass
    // goes from 2 strings to 5, the second from 5 to 8.
    const int before = Form->StringArray->Count();
    Form->Strings = {s};
    Form->Answer = [](QDialog& Dialog) {
      auto& data = dynamic_cast<TDlgXSectionData&>(Dialog);
      data.edtOffsetLeft->SetValue(20);
      data.edtOffsetRight->SetValue(20);
      data.edtSpacing->SetValue(40);
      data.chkAddToDTM->setChecked(true);
      data.accept();
      // The result is read back instead of returning true, so an accept() that turned its input
      // down would count as a cancel.
      return data.result() == QDialog::Accepted;
    };
    Form->actStringExtractCrossSectionExecute();
    // Sections at 0, 40 and 80 along the 80 m alignment.
    ASSERT_EQ(Form->StringArray->Count(), before + 3);
    // The description of the alignment goes in front of the chainage; an alignment without one
    // gives the bare chainage, with no separator.
    const QString prefix = s == alignment ? QStringLiteral("Centre line : ") : QString();
    EXPECT_EQ(Form->StringArray->GetDataArray(before + 1)->GetDescription(),
              prefix + QStringLiteral("Cross Section Chainage: 40"));
    // The second of the three new strings is the section at 40. Its plan length is the two offsets
    // together, 20 + 20 = 40.
    const TDTMString* cut = Form->StringArray->GetDataArray(before + 1);
    ASSERT_EQ(cut->Count(), 2);
    EXPECT_NEAR(std::hypot(At(cut, 0).x - At(cut, 1).x, At(cut, 0).y - At(cut, 1).y), 40, 1e-6);
  }
  const QList<TFrmXSection*> windows = ChildrenOf<TFrmXSection>(Form.get());
  // One window for each run of the command; the second run does not reuse the first window.
  ASSERT_EQ(windows.size(), 2);
  EXPECT_EQ(windows[0]->XSections()->Count(), 3);
  EXPECT_TRUE(windows[0]->isVisible());
}

TEST_F(StringCommands, OffsetStringsUntilAPickOnTheStringEndsTheLoop) {
  TDTMString* s = AddString({{20, 20, 0}, {80, 20, 0}});
  Form->Strings = {s, s, s};
  // Each round of the loop takes a string and then a side. Left and right make one offset string
  // each, and wsOn ends the loop with nothing made, so three picks give two new strings.
  Form->Sides = {wsLeft, wsRight, wsOn};
  Form->actStringParallelExecute();
  ASSERT_EQ(Form->StringArray->Count(), 3);
  // The default offset of 10 on each side.
  EXPECT_NEAR(std::fabs(At(Form->StringArray->GetDataArray(1), 0).y - 20), 10, 1e-9);
  EXPECT_NEAR(std::fabs(At(Form->StringArray->GetDataArray(2), 0).y - 20), 10, 1e-9);
  // The two checks above take the distance without its sign, so this one shows that the strings
  // lie on opposite sides, at y = 10 and y = 30.
  EXPECT_NE(At(Form->StringArray->GetDataArray(1), 0).y, At(Form->StringArray->GetDataArray(2), 0).y);
  // An empty queue proves that the third pick was really made and that its side, not a lack of
  // strings, ended the loop.
  EXPECT_TRUE(Form->Strings.empty());
  EXPECT_TRUE(ChildrenOf<TDlgOffset>(Form.get()).isEmpty());
}

TEST_F(StringCommands, InterpolationAndToePointsFillNewSurfacesShownInTheView) {
  TDTMString* s = AddString({{20, 50, 8}, {40, 50, 8}});
  Form->Strings = {s};
  Form->Answer = [](QDialog& Dialog) {
    auto& d = dynamic_cast<TDlgStringInterpolateNodes&>(Dialog);
    // The last entry of the list stands for a new surface, which is why the number of surfaces
    // goes from 1 to 2.
    d.cbxSurfaceAdd->setCurrentIndex(d.cbxSurfaceAdd->count() - 1);
    d.Spacing.edtNodeSpacing->SetValue(5);
    d.rbSurfaceElevation->setChecked(true);
    d.accept();
    return d.result() == QDialog::Accepted;
  };
  Form->actStringInterpolateNodesExecute();
  ASSERT_EQ(Form->Surfaces->Count(), 2);
  const TListNodeSurface* nodes = Form->Surfaces->GetNodes(1);
  // From x = 20 to 40 every 5 m, both ends included: 20, 25, 30, 35, 40. Their elevations run from
  // 6 down to 2, not the string's own 8, because the surface elevation was chosen.
  ASSERT_EQ(nodes->Count(), 5);
  // Elevations from the valley: 0.2 |x - 50|.
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(nodes->GetNode(i)->CoOrd.z, 0.2 * (30 - 5 * i), 1e-9) << i;
  EXPECT_TRUE(Form->RDDTM->HasDataList(Form->Surfaces->GetSurface(1).get()));

  // Toe points of a level crest at 8 over the valley floor, down at 1V:2H
  // on the north side, onto a third surface.
  TDTMString* crest = AddString({{40, 50, 8}, {60, 50, 8}});
  Form->Strings = {crest};
  // The crest runs towards +x, so its left is +y, the north side. From (50, 50) the slope falls 8
  // to the floor, which it reaches 16 m out; from x = 40, where the ground is at 2, it falls 6
  // over 12 m.
  Form->Sides = {wsLeft};
  Form->Answer = [](QDialog& Dialog) {
    auto& d = dynamic_cast<TDlgStringToePoint&>(Dialog);
    d.cbxSurfaceAdd->setCurrentIndex(d.cbxSurfaceAdd->count() - 1);
    // Index 0 is the valley. The slope has to be run down onto it, not onto the interpolated
    // points added as the second surface.
    d.cbxSurfaceBase->setCurrentIndex(0);
    d.edtSideSlope->SetValue(2);
    d.rbDown->setChecked(true);
    d.Spacing.edtNodeSpacing->SetValue(10);
    d.accept();
    return d.result() == QDialog::Accepted;
  };
  Form->actStringToePointsExecute();
  ASSERT_EQ(Form->Surfaces->Count(), 3);
  EXPECT_GT(Form->Surfaces->GetNodes(2)->Count(), 0);
  EXPECT_FALSE(crest->GraphicActive);
  EXPECT_TRUE(Form->RDDTM->HasDataList(Form->Surfaces->GetSurface(2).get()));
}

TEST_F(StringCommands, OpenCloseAndTheSurveyWindows) {
  TDTMString* s = AddString({{20, 20, 0}, {80, 20, 0}, {80, 80, 0}});
  Form->Strings = {s};
  Form->actStringClosedExecute();
  EXPECT_TRUE(s->Closed());

  Form->Points = {TCoOrd(0, 0, 10), TCoOrd(3, 4, 12)};
  Form->mnuJoinClick();
  const QList<TDlgJoin*> joins = ChildrenOf<TDlgJoin>(Form.get());
  ASSERT_EQ(joins.size(), 1);
  // The length is taken in space, not in plan: the differences 3, 4 and 2 give the square root of
  // 29, 5.385, shown as 5.39. The plan length would be 5.
  EXPECT_EQ(joins[0]->FmeJoin->ResultValue(1), QStringLiteral("5.39"));
  EXPECT_TRUE(Form->RDDTM->HasDataList(joins[0]->FmeJoin->LineRender.get()));
  joins[0]->close();
  QApplication::processEvents();
  EXPECT_FALSE(Form->RDDTM->HasDataList(nullptr));

  Form->mnuGetSurveyCoOrdClick();
  Form->mnuGetLatLongClick();
  EXPECT_EQ(ChildrenOf<TFrmUTMCoOrd>(Form.get()).size(), 1);
  EXPECT_EQ(ChildrenOf<TFrmUTMLatLong>(Form.get()).size(), 1);
  // These commands must not be reported among the form's unbuilt actions.
  for (const char* name : {"mnuJoin", "mnuGetLatLong", "mnuGetSurveyCoOrd", "actSetMapProjection", "mnuProjections",
                           "actStringDrape", "actStringToePoints"})
    EXPECT_FALSE(Form->UnbuiltActions().contains(QLatin1String(name))) << name;
}

// As a user works: a string drawn across the valley is draped onto it from
// the menu, its long and cross sections are cut, the sections are saved and
// opened again through the editor's Open, and a point goes to UTM and back.
TEST_F(StringCommands, EndToEndDrapeSectionsFileAndUTM) {
  // Events are processed before the folder is looked at, so a run without screenshots goes through
  // the same painting and posted events as one with them.
  const auto shot = [](QWidget& Widget, const QString& Name) {
    const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    if (folder.isEmpty()) return;
    const QImage picture = Widget.screen()->grabWindow(Widget.winId()).toImage();
    EXPECT_FALSE(picture.isNull());
    QDir().mkpath(folder);
    picture.save(QDir(folder).filePath(Name + QStringLiteral(".png")));
  };
  // The nodes at x = 5, 50 and 95 drape to 9, 0 and 9. The loop below goes by the string's count
  // after the command, so nodes the drape may add are held to the valley as well.
  TDTMString* road = AddString({{5, 30, 0}, {50, 55, 0}, {95, 80, 0}});
  road->SetDescription(QStringLiteral("Road"));
  Form->AddArrayGraphData(0, Form->StringArray);
  Form->Strings = {road};
  Form->Action(QStringLiteral("actStringDrape"))->trigger();
  for (int i = 0; i < road->Count(); ++i)
    EXPECT_NEAR(road->GetNode(i)->CoOrd.z, 0.2 * std::fabs(road->GetNode(i)->CoOrd.x - 50), 1e-9) << i;
  Form->actView3DExecute();
  shot(*Form, QStringLiteral("e2e-draped-string"));

  Form->Strings = {road};
  Form->Action(QStringLiteral("actStringExtractLongSection"))->trigger();
  const QList<TFrmSection*> longs = ChildrenOf<TFrmSection>(Form.get());
  ASSERT_EQ(longs.size(), 1);
  ASSERT_EQ(longs[0]->ArraySection()->Count(), 1);
  // The section's profile falls to the valley floor and rises again.
  const TSectionLine* profile = longs[0]->ArraySection()->ActiveSection()->Section();
  // In the profile, y is the elevation. The start value lies far above the valley, so a profile
  // without nodes fails the check instead of passing as 0.
  double lowest = 1e9;
  for (int i = 0; i < profile->Count(); ++i) lowest = std::min(lowest, profile->GetNode(i)->CoOrd.y);
  EXPECT_NEAR(lowest, 0, 1e-6);
  shot(*longs[0], QStringLiteral("e2e-long-section"));

  Form->Strings = {road};
  Form->Answer = [](QDialog& Dialog) {
    auto& data = dynamic_cast<TDlgXSectionData&>(Dialog);
    data.edtOffsetLeft->SetValue(15);
    data.edtOffsetRight->SetValue(15);
    data.edtSpacing->SetValue(25);
    data.chkAddToDTM->setChecked(false);
    data.accept();
    return data.result() == QDialog::Accepted;
  };
  Form->Action(QStringLiteral("actStringExtractCrossSection"))->trigger();
  const QList<TFrmXSection*> cuts = ChildrenOf<TFrmXSection>(Form.get());
  ASSERT_EQ(cuts.size(), 1);
  const int sections = cuts[0]->XSections()->Count();
  // The road has two legs of about 51.5 m, 103 m in all, so a spacing of 25 gives sections at 0,
  // 25, 50, 75 and 100. At least 5 leaves room for one more at the road's end.
  EXPECT_GE(sections, 5);
  shot(*cuts[0], QStringLiteral("e2e-cross-section"));
  // The directory and the saved file are removed when this goes out of scope, so it has to outlive
  // the reopening.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("road.xsc"));
  ASSERT_TRUE(cuts[0]->FileSave(TFileVersion::Create(1, 27), file));
  ASSERT_TRUE(Form->FileOpen(file));
  const QList<TFrmXSection*> both = ChildrenOf<TFrmXSection>(Form.get());
  ASSERT_EQ(both.size(), 2);
  // The new window is told apart by its pointer, so the order in which ChildrenOf finds the two
  // does not matter.
  TFrmXSection* reopened = both[0] == cuts[0] ? both[1] : both[0];
  EXPECT_EQ(reopened->XSections()->Count(), sections);
  EXPECT_EQ(reopened->XSections()->ActiveIndex(), 0);
  reopened->cbxList->setCurrentIndex(sections / 2);
  // The handler is called directly, so showing the middle section does not depend on a signal from
  // the box.
  reopened->cbxListChange();
  shot(*reopened, QStringLiteral("e2e-cross-section-reopened"));

  // Zone 31 on WGS 84 from the projection database.
  TProjectionData& projection = *Form->Model()->Projection;
  projection.ProjectionType = mptUTM;
  projection.Zone = 31;
  projection.SetProjectionName(QStringLiteral("WGS 84"));
  Form->Action(QStringLiteral("mnuGetSurveyCoOrd"))->trigger();
  Form->Action(QStringLiteral("mnuGetLatLong"))->trigger();
  TFrmUTMCoOrd* toGrid = ChildrenOf<TFrmUTMCoOrd>(Form.get()).value(0);
  TFrmUTMLatLong* back = ChildrenOf<TFrmUTMLatLong>(Form.get()).value(0);
  ASSERT_TRUE(toGrid && back);
  // Longitude 2.294 lies in zone 31, which covers 0 to 6 degrees east, so the zone set above suits
  // the point.
  toGrid->edtLattitude->SetValue(48.858);
  toGrid->edtLongitude->SetValue(2.294);
  QTest::mouseClick(toGrid->btnCalculate, Qt::LeftButton);
  // The coordinates go back as the text shown, with its rounding. The fourth decimal of a degree
  // of latitude is about 11 m, so rounding of a metre or less does not spoil the comparison.
  back->edtXCoOrd->setText(toGrid->lblXCoOrdValue->text());
  back->edtYCoOrd->setText(toGrid->lblYCoOrdValue->text());
  QTest::mouseClick(back->btnCalculate, Qt::LeftButton);
  EXPECT_EQ(back->lblLattitudeValue->text(), QStringLiteral("48.8580"));
  EXPECT_EQ(back->lblLongitudeValue->text(), QStringLiteral("2.2940"));
  shot(*toGrid, QStringLiteral("e2e-utm-coordinate"));
  shot(*back, QStringLiteral("e2e-utm-latlong"));
}

}  // namespace SurfaceCommandTest
