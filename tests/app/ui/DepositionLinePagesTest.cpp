// The deposition line and path pages over a bare model, the points' active
// switch and the line embankment dialog: captions and type labels that
// follow the line, each radio group and box restored by undo, the clamps of
// the boxes, the material and raise numbers a path may take, and what the
// dialog writes at once, on OK and never.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <functional>

#include "app/ui/DlgDepositionLineEmbankment.h"
#include "app/ui/PageDepositionLine.h"
#include "app/ui/PageDepositionPath.h"
#include "app/ui/PageDepositionPoint.h"
#include "core/ui/NumberBox.h"
#include "deposition/geometry/DepositionLine.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/geometry/DepositionPath.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/EmbankmentCyclone.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/VectorSlope.h"
#include "surface/LineInterpolate.h"
#include "tests/app/ui/PagesTestHost.h"
#include "tests/support/ScriptedPlatform.h"

namespace DepositionLinePagesTest {

// Qt's setText does not emit editingFinished, so the signal is sent by hand to stand for leaving
// the box. The tests depend on this second step, since it is where the pages take the number,
// store it and record an undo step.
void Type(TNumberBox* Box, const QString& Text) {
  Box->setText(Text);
  Q_EMIT Box->editingFinished();
}

// The bare model's host with what the line page asks of the window.
class TLineHost : public IDepositionLinePageHost {
 public:
  // The model side of the host is handed on to Base, so the undo stack, the list shown and the
  // project flag that the page changes are the same ones the tests read through Host.Base.
  TUndoRedo& PageUndoRedo() override { return Base.PageUndoRedo(); }
  IListDataEdit* PageDataList() override { return Base.PageDataList(); }
  TModelDataVeskTD* PageModel() override { return Base.PageModel(); }
  void SetPageDataChanged() override { Base.SetPageDataChanged(); }
  void SetPageDataList(IListDataEdit* List) override { Base.SetPageDataList(List); }
  void ShowDataGridPage(bool Visible) override { Base.ShowDataGridPage(Visible); }
  // The material page and the material list count as hidden, so this host needs no answer for
  // them. The calls below with empty bodies are requests whose effect is not checked here.
  bool MaterialPageShown() override { return false; }
  bool MaterialsShown() override { return false; }
  void RunFillResults() override {}
  void PassBeachProfileDataToWizard() override {}
  void PassPondDataToWizard() override {}
  void ProfileChanged() override {}
  // Both answers are true so that the page sees its line as visible.
  bool LinesShown() override { return true; }
  bool LinePageShown() override { return true; }
  // The requests that the tests check are only counted and open nothing. A test can therefore tell
  // one call from two, or from none.
  void LineViewsChanged(TDepositionLine*) override { ++ViewChanges; }
  void ReloadGrid() override { ++GridReloads; }
  void ShowModelOptions() override { ++OptionsShown; }
  void ShowEmbankmentDialog(TDepositionLine*) override { ++EmbankmentShown; }

  // Base is public so that the fixture can swap the list, clear the history and read the project
  // flag directly.
  TPagesTestHost Base;
  int ViewChanges = 0, GridReloads = 0, OptionsShown = 0, EmbankmentShown = 0;
};

// The line's own changed flag (its slopes and the raise table have theirs).
bool LineChanged(const TDepositionLine* Line) { return Line->TListData::GetDataChanged(); }

// A 100 m square, anticlockwise unless Clockwise.
TDepositionLine* AddSquare(TModelDataVeskTD& Model, bool Clockwise = false) {
  // The square is built by adding nodes straight to the model's line, without the page, so no undo
  // step comes from it. It stays open until a test calls SetClosed.
  auto* line = dynamic_cast<TDepositionLine*>(Model.DepositionLines->AddNew(0));
  const double xs[] = {0, 100, 100, 0};
  const double ys[] = {0, 0, 100, 100};
  for (int i = 0; i < 4; ++i) {
    // Clockwise walks the corner tables backwards. With i from 0 to 3, k is 3, 2, 1, 0 and the
    // nodes are (0,100), (100,100), (100,0), (0,0). Forwards, the inside of the square lies to the
    // left of the line; backwards, it lies to the right.
    const int k = Clockwise ? 3 - i : i;
    line->Add(TCoOrd(xs[k], ys[k], 10));
  }
  return line;
}

// Fixture of the line page tests: one open square line, shown on the page, with an empty history
// and lowered flags. What a test finds recorded or changed afterwards comes from its own actions.
class LinePage : public ::testing::Test {
 protected:
  void SetUp() override {
    Line = AddSquare(*Host.Base.Model);
    // The list must be set before the page is filled, because the fill reads its line through the
    // host.
    Host.Base.List = Line;
    // With both automatic switches off, closing the line leaves the side and the direction as the
    // tests store them. Tests of the automatic side turn it on themselves.
    Line->AutoDepositionSide = false;
    Line->AutoVectorDirection = false;
    Page.GetDepositionLineData();
    // The flags and the history are cleared last, after the fill, so that neither the building of
    // the line nor the first fill can be taken for an edit.
    Line->SetDataChanged(false);
    Host.Base.ProjectChanged = false;
    Host.Base.UndoRedo.Clear();
  }

  // Host comes before Page because members are built in this order and destroyed in reverse. The
  // page holds a reference to the host and must not outlive it.
  TLineHost Host;
  TDepositionLine* Line = nullptr;
  TPageDepositionLine Page{Host};
};

TEST_F(LinePage, FillRecordsNothingAndShowsTheLine) {
  // These values go into the line behind the page's back, so only the refill below can bring them
  // to the controls. That refill checks radio buttons and sets boxes, which must not run the
  // handlers meant for the user.
  Line->SetDepositionSide(wsRight);
  Line->DepositionVectors->VectorGenData->GenType = vgtInterval;
  Line->DepositionVectors->VectorGenData->Spacing = 42.5;
  Page.GetDepositionLineData();
  EXPECT_TRUE(Page.rbRight->isChecked());
  EXPECT_TRUE(Page.rbFixedDistance->isChecked());
  // Vectors at a fixed distance use the spacing box alone. The count box belongs to another kind
  // of generation and is disabled.
  EXPECT_TRUE(Page.edtVectorSpacing->isEnabled());
  EXPECT_FALSE(Page.edtVectorCount->isEnabled());
  EXPECT_DOUBLE_EQ(Page.edtVectorSpacing->Value(), 42.5);
  EXPECT_EQ(Host.Base.UndoRedo.UndoStack().Count(), 0);
  EXPECT_FALSE(Host.Base.ProjectChanged);
  EXPECT_FALSE(LineChanged(Line));
  // The auto switches count on a closed line only.
  EXPECT_FALSE(Page.chkAutoDepositionDirection->isEnabled());
  EXPECT_FALSE(Page.chkAutoVectorDirection->isEnabled());
  Line->SetClosed(true);
  // Closing alone enables the two automatic boxes. The side group is disabled only when the line
  // is closed and the automatic side is on as well, which is why both are set before this refill.
  Line->AutoDepositionSide = true;
  Page.GetDepositionLineData();
  EXPECT_TRUE(Page.chkAutoDepositionDirection->isEnabled());
  EXPECT_TRUE(Page.chkAutoVectorDirection->isEnabled());
  EXPECT_FALSE(Page.gbDepositionDirection->isEnabled());
}

TEST_F(LinePage, ClosingWithAutomaticSideChecksInsideAndDisablesTheSideGroup) {
  // The automatic side is on but the line is open, so the stored right side still counts and the
  // group stays enabled. The opposite side is stored on purpose, to make the change on closing
  // visible.
  Line->AutoDepositionSide = true;
  Line->SetDepositionSide(wsRight);
  Page.GetDepositionLineData();
  // Open: the captions are the line's sides, in both groups.
  EXPECT_EQ(Page.rbLeft->text(), QStringLiteral("Left of Line"));
  EXPECT_EQ(Page.rbInsideBoundary->text(), QStringLiteral("Left of Line"));
  EXPECT_EQ(Page.rbRight->text(), QStringLiteral("Right of Line"));
  EXPECT_EQ(Page.rbOutsideBoundary->text(), QStringLiteral("Right of Line"));
  EXPECT_FALSE(Page.chkAutoDepositionDirection->isEnabled());
  EXPECT_TRUE(Page.gbDepositionDirection->isEnabled());

  // click toggles the box and emits clicked as a user would, while setChecked emits toggled only.
  // The handler for the user's action therefore runs whichever of the two signals it is connected
  // to.
  Page.chkClosedBoundary->click();
  EXPECT_TRUE(Line->Closed());
  EXPECT_TRUE(Page.chkAutoDepositionDirection->isChecked());
  EXPECT_TRUE(Page.rbLeft->isChecked());
  // The square runs anticlockwise, so its inside is on the left. Closing must write that over the
  // stored wsRight, and not merely check the other button.
  EXPECT_EQ(Line->StoredDepositionSide(), wsLeft);
  EXPECT_FALSE(Page.gbDepositionDirection->isEnabled());
  EXPECT_FALSE(Page.rbRight->isEnabled());
  EXPECT_EQ(Page.rbLeft->text(), QStringLiteral("Inside Boundary"));
  EXPECT_EQ(Page.rbInsideBoundary->text(), QStringLiteral("Inside Boundary"));
  EXPECT_EQ(Page.rbOutsideBoundary->text(), QStringLiteral("Outside Boundary"));
  EXPECT_TRUE(LineChanged(Line));
  // Closing changes the side and the captions too, but the views are told once for the whole
  // click.
  EXPECT_EQ(Host.ViewChanges, 1);

  // Undo has to bring back more than the closed flag: the captions and the enabled side group
  // depend on it, so the page must be refreshed from the line again.
  Host.Base.UndoRedo.DoUndo();
  EXPECT_FALSE(Line->Closed());
  EXPECT_FALSE(Page.chkClosedBoundary->isChecked());
  EXPECT_TRUE(Page.gbDepositionDirection->isEnabled());
  EXPECT_EQ(Page.rbLeft->text(), QStringLiteral("Left of Line"));
  Host.Base.UndoRedo.DoRedo();
  EXPECT_TRUE(Line->Closed());
  EXPECT_EQ(Page.rbRight->text(), QStringLiteral("Outside Boundary"));
}

// The label depends on three things: the deposition side, the vector direction and the embankment
// flag. With the side left, the direction decides: left is upstream, right is downstream, vertical
// is centreline. Deposition all round with sloped vectors is custom. The embankment flag adds the
// suffix.
TEST_F(LinePage, TypeLabelFollowsTheLine) {
  struct TCase {
    const char* Name;
    std::function<void(TPageDepositionLine&, TDepositionLine&)> Act;
    const char* Label;
  };
  const TCase cases[] = {
      {"left, inside", [](TPageDepositionLine&, TDepositionLine&) {}, "UPSTREAM DEPOSITION"},
      {"vectors to the right", [](TPageDepositionLine& P, TDepositionLine&) { P.rbOutsideBoundary->click(); },
       "DOWNSTREAM DEPOSITION"},
      {"vertical vectors", [](TPageDepositionLine& P, TDepositionLine&) { P.rbOnBoundary->click(); },
       "CENTRELINE DEPOSITION"},
      {"all round, sloped vectors", [](TPageDepositionLine& P, TDepositionLine&) { P.rbOn->click(); },
       "CUSTOM DEPOSITION"},
      {"embankment, upstream",
       [](TPageDepositionLine& P, TDepositionLine& L) {
         // The flag is set on the line itself, which tells the page nothing, so a refill is needed
         // to renew the label. In the two cases below, the click on a direction button renews it.
         L.CycloneEmbankment->RunEmbankment = true;
         P.GetDepositionLineData();
       },
       "UPSTREAM DEPOSITION (EMBANKMENT)"},
      {"embankment, downstream",
       [](TPageDepositionLine& P, TDepositionLine& L) {
         L.CycloneEmbankment->RunEmbankment = true;
         P.rbOutsideBoundary->click();
       },
       "DOWNSTREAM DEPOSITION (EMBANKMENT)"},
      {"embankment, vertical",
       [](TPageDepositionLine& P, TDepositionLine& L) {
         L.CycloneEmbankment->RunEmbankment = true;
         P.rbOnBoundary->click();
       },
       "CENTRELINE DEPOSITION (EMBANKMENT)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The cases share one line, so the side, the direction and the flag are put back first. The
    // refill then checks the matching buttons again; without it, a button left checked by the
    // previous case would not change when clicked.
    Line->SetDepositionSide(wsLeft);
    Line->StoreVectorDirection(wsLeft);
    Line->CycloneEmbankment->RunEmbankment = false;
    Page.GetDepositionLineData();
    c.Act(Page, *Line);
    EXPECT_EQ(Page.lblDepositionType->text(), QString::fromLatin1(c.Label));
  }
  // Without a line there is no side or direction to read, and the label falls back to the custom
  // text.
  Host.Base.List = nullptr;
  Page.ShowDepositionType();
  EXPECT_EQ(Page.lblDepositionType->text(), QStringLiteral("CUSTOM DEPOSITION"));
}

TEST_F(LinePage, UndoRestoresEachRadioGroup) {
  TVectorSlope* slope = Host.Base.Model->SideSlopes->GetDataArray(0);
  ASSERT_NE(slope, nullptr);
  // SetSideSlope gives the nodes a known slope. The direction buttons look for a slope when nodes
  // have none, so a slope already present must come through the click and the undo unchanged.
  Line->SetSideSlope(slope);
  struct TCase {
    const char* Name;
    bool Clockwise;
    QRadioButton* Before;
    QRadioButton* Clicked;
    std::function<int(const TDepositionLine&)> Field;
    int Was, Becomes;
  };
  // The enums are turned into int so that sides and generation kinds fit the same table. The
  // stored values are read, not the effective ones, because a closed clockwise line reports the
  // other side as its effective one.
  const auto side = [](const TDepositionLine& L) { return int(L.StoredDepositionSide()); };
  const auto direction = [](const TDepositionLine& L) { return int(L.StoredVectorDirection()); };
  const auto spacing = [](const TDepositionLine& L) { return int(L.DepositionVectors->VectorGenData->GenType); };
  const TCase cases[] = {
      {"side right", false, Page.rbLeft, Page.rbRight, side, wsLeft, wsRight},
      {"side all round", false, Page.rbLeft, Page.rbOn, side, wsLeft, wsOn},
      // The effective side of a closed clockwise line is the other one: the
      // button shown before the click is still the one undo checks.
      {"side right, closed clockwise", true, Page.rbLeft, Page.rbRight, side, wsLeft, wsRight},
      {"direction outside", false, Page.rbInsideBoundary, Page.rbOutsideBoundary, direction, wsLeft, wsRight},
      {"direction vertical", false, Page.rbInsideBoundary, Page.rbOnBoundary, direction, wsLeft, wsOn},
      {"fixed spacing", false, Page.rbFixedNoVectors, Page.rbFixedDistance, spacing, vgtNoPoints, vgtInterval},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TModelDataVeskTD& model = *Host.Base.Model;
    // Each case starts from a new line, since the winding is fixed when the nodes are added. Line
    // and the host's list must both point to the new line before the page is filled again.
    model.DepositionLines->RemoveAll();
    Line = AddSquare(model, c.Clockwise);
    // Only the clockwise case is closed. The others stay open, where stored and effective side are
    // expected to agree.
    Line->SetClosed(c.Clockwise);
    Line->AutoDepositionSide = false;
    Line->AutoVectorDirection = false;
    Line->SetSideSlope(slope);
    Line->DepositionVectors->VectorGenData->GenType = vgtNoPoints;
    Host.Base.List = Line;
    Page.GetDepositionLineData();
    Host.Base.UndoRedo.Clear();
    Host.Base.ProjectChanged = false;
    // The expected button must be checked before the click. Otherwise the undo check further down
    // would compare with a state that was never shown.
    ASSERT_TRUE(c.Before->isChecked());

    c.Clicked->click();
    EXPECT_EQ(c.Field(*Line), c.Becomes);
    EXPECT_TRUE(LineChanged(Line));
    EXPECT_TRUE(Host.Base.ProjectChanged);
    // Checking one radio button unchecks its neighbour, which also emits a signal. The count of
    // one proves that the pair makes a single undo step.
    ASSERT_EQ(Host.Base.UndoRedo.UndoStack().Count(), 1);
    Host.Base.UndoRedo.DoUndo();
    EXPECT_TRUE(c.Before->isChecked());
    EXPECT_EQ(c.Field(*Line), c.Was);
    EXPECT_EQ(Line->Node(0)->VectorSlope(), slope) << "the nodes keep their slope";
    // Redo checks the button from code. If that ran the click handler again, a second step would
    // be recorded and the count below would no longer be 1.
    Host.Base.UndoRedo.DoRedo();
    EXPECT_TRUE(c.Clicked->isChecked());
    EXPECT_EQ(c.Field(*Line), c.Becomes);
    EXPECT_EQ(Host.Base.UndoRedo.UndoStack().Count(), 1);
  }
}

// Choosing a sloped direction needs a slope on the nodes. When they have none, the page takes one
// from the model and gives the same object to every node, then asks for one reload of the grid,
// not one per node.
TEST_F(LinePage, DirectionFindsSideSlopesForNodesWithoutOne) {
  for (int i = 0; i < Line->Count(); ++i) Line->Node(i)->SetVectorSlope(nullptr);
  Page.rbOutsideBoundary->click();
  TVectorSlope* slope = Line->Node(0)->VectorSlope();
  ASSERT_NE(slope, nullptr);
  for (int i = 0; i < Line->Count(); ++i) EXPECT_EQ(Line->Node(i)->VectorSlope(), slope);
  EXPECT_EQ(Host.GridReloads, 1);
}

// The count is rounded and loses its sign: 2.6 becomes 3 and -7 becomes 7. It is then held between
// 1 and the largest 32-bit int, so 0 becomes 1 and 1e12 becomes 2147483647. The spacing keeps its
// sign before it is held between 0.1 and 1e9, so -5 becomes 0.1, not 5.
TEST_F(LinePage, VectorBoxesKeepTheirRangeAndUndo) {
  struct TCase {
    const char* Name;
    TNumberBox* Box;
    const char* Typed;
    double Stored;
    std::function<double()> Field;
  };
  // The lambdas below read through this reference. It stays good for the whole test because the
  // line and its generator data are not replaced.
  TDepositionVectorData& gen = *Line->DepositionVectors->VectorGenData;
  const auto count = [&gen] { return double(gen.Count); };
  const auto spacing = [&gen] { return gen.Spacing; };
  const TCase cases[] = {
      {"count 0", Page.edtVectorCount, "0", 1, count},
      {"count -7", Page.edtVectorCount, "-7", 7, count},
      {"count 2.6", Page.edtVectorCount, "2.6", 3, count},
      {"count 1e12", Page.edtVectorCount, "1000000000000", 2147483647, count},
      {"spacing 0", Page.edtVectorSpacing, "0", 0.1, spacing},
      {"spacing -5", Page.edtVectorSpacing, "-5", 0.1, spacing},
      {"spacing 2e9", Page.edtVectorSpacing, "2000000000", 1e9, spacing},
      {"spacing 25", Page.edtVectorSpacing, "25", 25, spacing},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The starting values 5 and 100 differ from every stored result in the table, so each case is
    // a real change and must record a step.
    gen.Count = 5;
    gen.Spacing = 100;
    Page.GetDepositionLineData();
    Host.Base.UndoRedo.Clear();
    Line->SetDataChanged(false);
    // Setting the text and emitting the signal work on a disabled box too, so the cases need not
    // choose the kind of generation that would enable each box.
    Type(c.Box, QString::fromLatin1(c.Typed));
    EXPECT_EQ(c.Field(), c.Stored);
    EXPECT_DOUBLE_EQ(c.Box->Value(), c.Stored);
    EXPECT_TRUE(LineChanged(Line));
    ASSERT_EQ(Host.Base.UndoRedo.UndoStack().Count(), 1);
    Host.Base.UndoRedo.DoUndo();
    // Both fields are checked after each undo, so a step that put back the wrong one, or touched
    // its neighbour, would fail here.
    EXPECT_EQ(count(), 5);
    EXPECT_EQ(spacing(), 100);
    Host.Base.UndoRedo.DoRedo();
    EXPECT_EQ(c.Field(), c.Stored);
  }
  // The value already stored, or no number, records nothing.
  Host.Base.UndoRedo.Clear();
  Type(Page.edtVectorSpacing, Page.edtVectorSpacing->text());
  // Text that is no number is dropped without an undo step, and the box shows the stored count
  // again.
  Type(Page.edtVectorCount, QStringLiteral("abc"));
  EXPECT_EQ(Host.Base.UndoRedo.UndoStack().Count(), 0);
  EXPECT_DOUBLE_EQ(Page.edtVectorCount->Value(), gen.Count);
}

TEST_F(LinePage, ActiveChangesTheProjectButNotTheVectorsOrTheHistory) {
  // The line starts active, so one click turns it off. The switch is deliberately outside the undo
  // history: the project must be saved, but the line is not marked as changed.
  Page.chkDepositionLineActive->click();
  EXPECT_FALSE(Line->Enabled());
  EXPECT_TRUE(Host.Base.ProjectChanged) << "stored with the project";
  EXPECT_FALSE(LineChanged(Line)) << "the vectors stay valid";
  EXPECT_EQ(Host.Base.UndoRedo.UndoStack().Count(), 0);
}

TEST_F(LinePage, ButtonsNeedADepositionLine) {
  Page.btnOptions->click();
  Page.btnEmbankment->click();
  EXPECT_EQ(Host.OptionsShown, 1);
  EXPECT_EQ(Host.EmbankmentShown, 1);

  // The list shown and the model's lines both have to go, so that the page can find no deposition
  // line by either way. The fixture's Line pointer must not be used after this.
  Host.Base.List = nullptr;
  Host.Base.Model->DepositionLines->RemoveAll();
  Scripted().Reset();
  // One answer is queued for each button before the clicks, because the message box takes its
  // reply from the script instead of waiting for a user.
  Scripted().Answer(mrOk);
  Scripted().Answer(mrOk);
  Page.btnOptions->click();
  Page.btnEmbankment->click();
  ASSERT_EQ(Scripted().Asked().size(), 2u);
  for (const TAskedDialog& asked : Scripted().Asked()) {
    EXPECT_EQ(asked.Text, TPageDepositionLine::NoLinesText);
    EXPECT_EQ(asked.Type, mtError);
  }
  // The counters still stand at 1 from the first two clicks, so the refused clicks did not reach
  // the host.
  EXPECT_EQ(Host.OptionsShown, 1);
  EXPECT_EQ(Host.EmbankmentShown, 1);
}

// ======== Path page

class PathPage : public ::testing::Test {
 protected:
  // The path falls from 10 to 8 over 50 m, a slope of 0.04. As for the line, the list is set
  // before the fill, and the flags and history are cleared after it.
  void SetUp() override {
    TModelDataVeskTD& model = *Host.Model;
    Path = dynamic_cast<TDepositionPath*>(model.DepositionPaths->AddNew(0));
    Path->Add(TCoOrd(0, 0, 10));
    Path->Add(TCoOrd(50, 0, 8));
    // The material is stored as an index from 0 and the raise elevation as a number from 1. Index
    // 0 and number 1 both mean the first item and both show as 1 in their boxes.
    Path->SetMaterialIndex(0);
    Path->SetRaiseElevNo(1);
    Host.List = Path;
    Page.GetDepositionPathData();
    Path->SetDataChanged(false);
    Host.ProjectChanged = false;
    Host.UndoRedo.Clear();
  }

  TPagesTestHost Host;
  TDepositionPath* Path = nullptr;
  TPageDepositionPath Page{Host};
};

// The offset may be negative and is stored as typed. The slopes and the order are sizes, so a
// typed minus sign is dropped: -0.02 is stored as 0.02 and -3 as 3.
TEST_F(PathPage, NumberBoxesStoreTheirRuleAndUndo) {
  struct TCase {
    const char* Name;
    TNumberBox* Box;
    const char* Typed;
    double Stored;
    bool PathChanged;
    std::function<double(const TDepositionPath&)> Field;
  };
  const TCase cases[] = {
      // The offset is built into the vector: the path changed.
      {"offset", Page.edtElevationOffset, "-2.5", -2.5, true,
       [](const TDepositionPath& P) { return P.ElevationOffset(); }},
      {"minimum slope", Page.edtFlowPathMinSlope, "-0.02", 0.02, true,
       [](const TDepositionPath& P) { return P.MinSlope(); }},
      {"maximum slope", Page.edtFlowPathMaxSlope, "0.3", 0.3, true,
       [](const TDepositionPath& P) { return P.MaxSlope(); }},
      {"order", Page.edtPathDepositionOrder, "-3", 3, true,
       [](const TDepositionPath& P) { return double(P.DepositionOrder()); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Host.UndoRedo.Clear();
    Path->SetDataChanged(false);
    Host.ProjectChanged = false;
    // The value before typing is read from the path, because the cases do not reset it. Each case
    // ends on redo, so the minimum slope of 0.02 is still set when the maximum of 0.3 is typed.
    const double before = c.Field(*Path);
    Type(c.Box, QString::fromLatin1(c.Typed));
    EXPECT_DOUBLE_EQ(c.Field(*Path), c.Stored);
    EXPECT_DOUBLE_EQ(c.Box->Value(), c.Stored);
    EXPECT_EQ(Path->GetDataChanged(), c.PathChanged);
    EXPECT_TRUE(Host.ProjectChanged);
    ASSERT_EQ(Host.UndoRedo.UndoStack().Count(), 1);
    Host.UndoRedo.DoUndo();
    EXPECT_DOUBLE_EQ(c.Field(*Path), before);
    EXPECT_DOUBLE_EQ(c.Box->Value(), before);
    Host.UndoRedo.DoRedo();
    EXPECT_DOUBLE_EQ(c.Field(*Path), c.Stored);
  }
}

TEST_F(PathPage, MaterialAndRaiseNumbersNameAnItemOrTheNextNewOne) {
  TModelDataVeskTD& model = *Host.Model;
  struct TCase {
    const char* Name;
    bool Material;
    const char* Typed;
    int Number;     // shown and used afterwards
    int Count;      // items of the list afterwards
    const char* Refused;  // the message, or nullptr
  };
  // The table counts on lists of exactly one item: number 1 exists, number 2 is the next new one,
  // and anything higher is refused. Both messages name the range 1 to 2 for the same reason.
  ASSERT_EQ(model.Materials->Count(), 1);
  ASSERT_EQ(model.RaiseElevs->Count(), 1);
  const TCase cases[] = {
      {"material 0 is the first", true, "0", 1, 1, nullptr},
      {"material count + 1 is made", true, "2", 2, 2, nullptr},
      {"material count + 2 is refused", true, "4", 1, 1, "The material number must be from 1 to 2."},
      {"material 10^6 is refused", true, "1000000", 1, 1, "The material number must be from 1 to 2."},
      {"raise 0 is the first", false, "0", 1, 1, nullptr},
      {"raise count + 1 is made", false, "2", 2, 2, nullptr},
      {"raise 10^6 is refused", false, "1000000", 1, 1, "The raise elevation number must be from 1 to 2."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The path goes back to the first items before the lists are cut to one, so it does not refer
    // to an item that is about to be removed.
    Path->SetMaterialIndex(0);
    Path->SetRaiseElevNo(1);
    while (model.Materials->Count() > 1) model.Materials->DeleteList(model.Materials->Count() - 1);
    model.RaiseElevs->SetCount(1);
    Page.GetDepositionPathData();
    Host.UndoRedo.Clear();
    Scripted().Reset();
    // An answer is queued only when a message is expected. The accepted numbers must be taken
    // without asking anything.
    if (c.Refused) Scripted().Answer(mrOk);
    TNumberBox* box = c.Material ? Page.edtFlowPathMaterial : Page.edtFlowPathRaiseData;
    Type(box, QString::fromLatin1(c.Typed));
    // The material index is raised by one to give the number the user sees. The raise number is
    // already in that form.
    const int number = c.Material ? Path->MaterialIndex() + 1 : Path->RaiseElevNo();
    EXPECT_EQ(number, c.Number);
    EXPECT_DOUBLE_EQ(box->Value(), c.Number);
    // A number beyond the next new one must leave the list as it was. Typing 1000000 may not
    // create a million items on the way to the refusal.
    EXPECT_EQ(c.Material ? model.Materials->Count() : model.RaiseElevs->Count(), c.Count);
    if (c.Refused) {
      ASSERT_EQ(Scripted().Asked().size(), 1u);
      EXPECT_EQ(Scripted().Asked()[0].Text, QString::fromLatin1(c.Refused));
      EXPECT_EQ(Host.UndoRedo.UndoStack().Count(), 0);
    } else {
      EXPECT_TRUE(Scripted().Asked().empty());
    }
    // Typing 0 ends on number 1, which was already set, so only the cases that reach number 2 have
    // a step to undo. Undo is checked for the path's number and the box, not for the length of the
    // list.
    if (c.Number != 1) {
      ASSERT_EQ(Host.UndoRedo.UndoStack().Count(), 1);
      Host.UndoRedo.DoUndo();
      EXPECT_EQ(c.Material ? Path->MaterialIndex() + 1 : Path->RaiseElevNo(), 1);
      EXPECT_DOUBLE_EQ(box->Value(), 1);
    }
  }
}

TEST_F(PathPage, CheckBoxesUndoAndActiveOnlyChangesTheProject) {
  struct TCase {
    const char* Name;
    QCheckBox* Box;
    std::function<bool(const TDepositionPath&)> Field;
  };
  const TCase cases[] = {
      {"start", Page.chkExtendStartNode, [](const TDepositionPath& P) { return P.ExtendStartElevation(); }},
      {"end", Page.chkExtendEndNode, [](const TDepositionPath& P) { return P.ExtendEndElevation(); }},
      {"minimum slope", Page.chkFlowPathMinSlope, [](const TDepositionPath& P) { return P.UseMinSlope(); }},
  };
  // The three boxes start unchecked, so a click must set the field and an undo must clear both the
  // field and the box.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Host.UndoRedo.Clear();
    Path->SetDataChanged(false);
    c.Box->click();
    EXPECT_TRUE(c.Field(*Path));
    EXPECT_TRUE(Path->GetDataChanged());
    ASSERT_EQ(Host.UndoRedo.UndoStack().Count(), 1);
    Host.UndoRedo.DoUndo();
    EXPECT_FALSE(c.Field(*Path));
    EXPECT_FALSE(c.Box->isChecked());
  }
  // The maximum slope counts only above the minimum one.
  Path->SetMaxSlope(0.5);
  Page.chkFlowPathMaxSlope->click();
  EXPECT_TRUE(Path->UseMaxSlope());

  Host.UndoRedo.Clear();
  Host.ProjectChanged = false;
  Path->SetDataChanged(false);
  // As on the line page, the active switch marks the project only. It leaves the path's own flag
  // and the history alone.
  Page.chkPathActive->click();
  EXPECT_FALSE(Path->Enabled());
  EXPECT_TRUE(Host.ProjectChanged);
  EXPECT_FALSE(Path->GetDataChanged());
  EXPECT_EQ(Host.UndoRedo.UndoStack().Count(), 0);

  // Disabling the page leaves the active switch and the deposition order usable, while the other
  // inputs checked here are disabled.
  Page.EnablePathPage(false);
  EXPECT_TRUE(Page.chkPathActive->isEnabled());
  EXPECT_TRUE(Page.edtPathDepositionOrder->isEnabled());
  EXPECT_FALSE(Page.edtFlowPathMaterial->isEnabled());
  EXPECT_FALSE(Page.chkExtendEndNode->isEnabled());
}

// The result is the new state of the active point, or no value when there is no point to toggle.
// Two toggles return false and then true, so the point ends as it began.
TEST(DepositionPoints, ActiveToggleSwitchesTheActivePoint) {
  TPagesTestHost host;
  TListDepositionNodePoint* points = host.Model->DepositionNodes.get();
  EXPECT_FALSE(DepositionPointCommands::ToggleActivePoint(points).has_value()) << "no point: nothing";
  points->Add(TCoOrd(5, 5, 1));
  points->Add(TCoOrd(9, 5, 1));
  // Active index 1 is the second point. The first must stay enabled, which shows that the toggle
  // follows the index and does not act on the whole list.
  points->SetActiveIndex(1);
  EXPECT_EQ(DepositionPointCommands::ToggleActivePoint(points), std::optional<bool>(false));
  EXPECT_FALSE(points->Point(1)->Enabled());
  EXPECT_TRUE(points->Point(0)->Enabled());
  EXPECT_EQ(DepositionPointCommands::ToggleActivePoint(points), std::optional<bool>(true));
}

// ======== Embankment dialog

class EmbankmentDialog : public ::testing::Test {
 protected:
  // The automatic direction is off so that the direction a test stores on this closed line is the
  // one the dialog reads. Slopes is a plain pointer into the model, which keeps the ownership.
  void SetUp() override {
    Line = AddSquare(*Host.Model);
    Line->SetClosed(true);
    Line->AutoVectorDirection = false;
    Slopes = Host.Model->SideSlopes.get();
    Scripted().Reset();
  }
  // Every queued answer must have been used. A test that expects a message which does not appear
  // fails here, even if its other checks pass.
  void TearDown() override { EXPECT_TRUE(Scripted().AllAnswered()); }
  TWallData& Wall() { return *Line->CycloneEmbankment->WallData(); }
  // The new slope is read back as the last item, since AddNew(-1) puts it at the end. The pointer
  // belongs to the array.
  TVectorSlope* NewSlope(double Value) {
    Slopes->AddNew(-1);
    TVectorSlope* slope = Slopes->GetDataArray(Slopes->Count() - 1);
    slope->SetSlope(Value);
    return slope;
  }

  TPagesTestHost Host;
  TDepositionLine* Line = nullptr;
  TVectorSlopeArray* Slopes = nullptr;
};

// Building the dialog is enough to write the wall's upstream slope; OK is not needed. The text
// shows the inverse, so 0.25 reads 1V in 4.0H (1 / 0.25 = 4), and the wall holds it as -0.25.
// Vertical vectors ignore the slope of the nodes and give -1000.
TEST_F(EmbankmentDialog, UpstreamSlopeComesFromTheLine) {
  struct TCase {
    const char* Name;
    TWhichSide Direction;
    double SideSlope;  // NaN: no slope on the nodes
    const char* Text;
    double Upstream;
  };
  // NaN marks the case without a slope. It compares unequal even to itself, so the loop has to
  // test for it with isnan.
  const double none = std::nan("");
  const TCase cases[] = {
      {"vertical", wsOn, 0.25, "Vertical", -1000},
      {"a quarter", wsLeft, 0.25, "1V in 4.0H", -0.25},
      {"a half", wsRight, 0.5, "1V in 2.0H", -0.5},
      {"no slope", wsLeft, none, "Horizontal", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Line->SetSideSlope(std::isnan(c.SideSlope) ? nullptr : NewSlope(c.SideSlope));
    Line->StoreVectorDirection(c.Direction);
    TDlgCycloneEmbankment dialog(nullptr, Line, Slopes);
    EXPECT_EQ(dialog.lblUpstreamSlopeValue->text(), QString::fromLatin1(c.Text));
    EXPECT_EQ(dialog.lblUpstreamSlopeValue->isEnabled(), c.Direction != wsOn);
    EXPECT_NEAR(Wall().UpstreamSlope(), c.Upstream, 1e-6);
  }
  // A dialog without a line must still open and give a text, so there is no wall to check here.
  TDlgCycloneEmbankment lineless(nullptr, nullptr, Slopes);
  EXPECT_EQ(lineless.UpstreamSlopeText(), QStringLiteral("Not Assigned"));
}

// The type of the interpolation object decides which button is checked and which box takes its
// number. Without an object, the dialog shows node spacing with 20.
TEST_F(EmbankmentDialog, CrestNodesShowTheInterpolationKind) {
  struct TCase {
    const char* Name;
    std::function<std::unique_ptr<TLineInterpolate>()> Make;
    int Checked;  // 0 spacing, 1 total, 2 per segment
    double Value;
  };
  const TCase cases[] = {
      {"none", [] { return std::unique_ptr<TLineInterpolate>(); }, 0, 20},
      {"spacing",
       [] {
         auto i = std::make_unique<TSINodeSpacing>();
         i->SetSpacing(35);
         return std::unique_ptr<TLineInterpolate>(std::move(i));
       },
       0, 35},
      {"total", [] { return std::unique_ptr<TLineInterpolate>(std::make_unique<TSITotalNodeCount>(40)); }, 1, 40},
      {"per segment",
       [] {
         auto i = std::make_unique<TSISegmentCount>();
         i->Count = 7;
         return std::unique_ptr<TLineInterpolate>(std::move(i));
       },
       2, 7},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The object is put in place before the dialog is built, because the dialog reads it while
    // filling its controls.
    Line->CycloneEmbankment->InterpolateData = c.Make();
    TDlgCycloneEmbankment dialog(nullptr, Line, Slopes);
    // Both arrays follow the order of Checked, so one index picks a button and the box that
    // belongs to it.
    QRadioButton* buttons[] = {dialog.rbNodeSpacing, dialog.rbTotalNodeCount, dialog.rbNodeSegmentCount};
    TNumberBox* boxes[] = {dialog.edtNodeSpacing, dialog.edtTotalNodeCount, dialog.edtNodeSegmentCount};
    EXPECT_TRUE(buttons[c.Checked]->isChecked());
    EXPECT_DOUBLE_EQ(boxes[c.Checked]->Value(), c.Value);
  }
}

TEST_F(EmbankmentDialog, OkWritesTheBoxesAndStaysOpenWithoutCrestNodes) {
  TEmbankmentCyclone& embankment = *Line->CycloneEmbankment;
  // A start elevation is set first so that clearing its box later has something to remove. An
  // elevation that is not given is held as NaN and shown as a blank box.
  embankment.RaiseElev->StartElevation = 100;
  TDlgCycloneEmbankment dialog(nullptr, Line, Slopes);
  dialog.show();
  EXPECT_EQ(dialog.edtEndElevation->text(), QString()) << "no end elevation: a blank box";
  dialog.chkRunEmbankment->setChecked(true);
  dialog.edtCrestWidth->setText(QStringLiteral("12.5"));
  dialog.edtDownstreamSlope->setText(QStringLiteral("0.3333"));
  dialog.edtStartElevation->clear();
  dialog.edtEndElevation->setText(QStringLiteral("140"));
  dialog.edtRaiseHeight->setText(QStringLiteral("2"));
  dialog.edtTotalNodeCount->setText(QStringLiteral("0"));
  // setText does not emit textEdited, which Qt keeps for changes made by the user. The signal is
  // sent by hand because it is what makes the dialog choose the total count button.
  Q_EMIT dialog.edtTotalNodeCount->textEdited(QStringLiteral("0"));
  ASSERT_TRUE(dialog.rbTotalNodeCount->isChecked()) << "typing chooses the kind";
  // A total of 0 nodes gives no crest nodes, so OK shows a warning, and its reply has to be queued
  // before accept is called.
  Scripted().Answer(mrOk);
  dialog.accept();
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Text, TSITotalNodeCount::CountWarning);
  EXPECT_TRUE(dialog.isVisible()) << "generated without crest nodes: the dialog stays";
  // What OK wrote stays written.
  EXPECT_TRUE(embankment.RunEmbankment);
  EXPECT_DOUBLE_EQ(embankment.CrestWidth, 12.5);
  // The downstream slope is typed without a sign and held as a negative number, like the upstream
  // one.
  EXPECT_NEAR(Wall().DownstreamSlope(), -0.3333, 1e-6);
  EXPECT_TRUE(std::isnan(embankment.RaiseElev->StartElevation));
  EXPECT_DOUBLE_EQ(embankment.RaiseElev->EndElevation, 140);
  EXPECT_DOUBLE_EQ(embankment.RaiseElev->RaiseHeight, 2);
  // The new kind of interpolation is stored although its count drew the warning, so the refusal
  // concerns the closing of the dialog and not the writing.
  ASSERT_NE(dynamic_cast<TSITotalNodeCount*>(embankment.InterpolateData.get()), nullptr);
  EXPECT_TRUE(embankment.InterpolateData->InterpolateOptions.Contains(sioAboveSurface));

  // Not generated: OK closes anyway.
  dialog.chkRunEmbankment->setChecked(false);
  // The count is still 0, so the warning appears again and needs its own answer. With the
  // embankment switched off, it no longer keeps the dialog open.
  Scripted().Answer(mrOk);
  dialog.accept();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);

  // A valid entry closes with the new kind.
  TDlgCycloneEmbankment again(nullptr, Line, Slopes);
  again.show();
  again.chkRunEmbankment->setChecked(true);
  again.rbNodeSegmentCount->setChecked(true);
  again.edtNodeSegmentCount->setText(QStringLiteral("9"));
  // No answer is queued here, because 9 nodes per segment is a valid entry and must close the
  // dialog without a message.
  again.accept();
  EXPECT_FALSE(again.isVisible());
  auto* segments = dynamic_cast<TSISegmentCount*>(embankment.InterpolateData.get());
  ASSERT_NE(segments, nullptr);
  EXPECT_EQ(segments->Count, 9);
}

TEST_F(EmbankmentDialog, SlopeChoicesActAtOnceEvenWhenCancelled) {
  TVectorSlope* first = NewSlope(0.25);
  TVectorSlope* chosen = NewSlope(0.5);
  Line->SetSideSlope(first);
  // The picker is replaced by one that returns the chosen slope at once, without a window. The
  // earlier picker is kept and put back below, so that later tests do not get this lambda, which
  // holds a pointer into this test's model.
  const TVectorSlopePicker saved =
      SetVectorSlopePicker([chosen](TVectorSlope*, TVectorSlopeArray*) { return chosen; });
  {
    TDlgCycloneEmbankment dialog(nullptr, Line, Slopes);
    dialog.show();
    dialog.lblUpstreamSlopeValueClick();
    EXPECT_EQ(dialog.lblUpstreamSlopeValue->text(), QStringLiteral("1V in 2.0H"));
    // The dialog is cancelled, yet the check on the nodes below expects the chosen slope on all of
    // them. The choice goes straight to the line and is not held back for OK.
    dialog.reject();
  }
  SetVectorSlopePicker(saved);
  for (int i = 0; i < Line->Count(); ++i) EXPECT_EQ(Line->Node(i)->VectorSlope(), chosen);

  // "Generate Embankment" takes the line's slope when checked, a nearly flat
  // face otherwise.
  TDlgCycloneEmbankment dialog(nullptr, Line, Slopes);
  dialog.show();
  // The first click turns the box on and the wall takes the chosen 0.5 as -0.5. The second turns
  // it off and leaves -0.001. Both are written before the dialog is closed.
  dialog.chkRunEmbankment->click();
  ASSERT_TRUE(dialog.chkRunEmbankment->isChecked());
  EXPECT_NEAR(Wall().UpstreamSlope(), -0.5, 1e-6);
  dialog.chkRunEmbankment->click();
  EXPECT_NEAR(Wall().UpstreamSlope(), -0.001, 1e-6);
  dialog.reject();
  EXPECT_FALSE(Line->CycloneEmbankment->RunEmbankment) << "the check box itself is written on OK only";
}

}  // namespace DepositionLinePagesTest
