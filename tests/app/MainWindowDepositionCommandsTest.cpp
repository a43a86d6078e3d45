// The deposition vector and embankment commands of the main window over the
// basin project: generation on demand (nothing and no check when nothing
// changed, a check and new vectors otherwise, data errors refused with their
// message), the status reset, the vector sequence page after a failed
// generation, the grid pop-up's vector and embankment items, and the
// embankment generation task with the window live while it works, the drawn
// results untouched until the task hands its lists over, and the running
// state cleared after a failure.
#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "deposition/geometry/ArrayDepositionVector.h"
#include "deposition/geometry/DepositionVectorsList.h"
#include "deposition/geometry/ListDepositionVector.h"
#include "deposition/geometry/VectorDataFormats.h"
#include "deposition/inputs/ArrayEmbankmentFill.h"
#include "deposition/inputs/EmbankmentCyclone.h"
#include "deposition/inputs/FillEmbankment.h"
#include "deposition/inputs/RaiseElev.h"
#include "render/ui/DlgEditPen.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/app/MainWindowRunFixture.h"

namespace DepositionCommandsTest {

using MainWindowRun::SaveScreenshot;

class MainWindowDepositionCommands : public MainWindowRun::MainWindowRunTest {
 protected:
  void TearDown() override {
    if (Form) {
      Scripted().SetServingUIThread(true);
      Form->WaitForEmbankments();
      Scripted().SetServingUIThread(false);
    }
    MainWindowRunTest::TearDown();
  }

  TModelDataVeskTD& Model() const { return *Form->ModelTD(); }
  TDepositionLine& Line() const { return *Model().DepositionLines->Line(0); }
  TSurfaceDeposition& Surface() const { return *Form->SurfaceModel(); }

  // The first vector of the line hidden by hand: vectors made again show.
  void TagVectors() {
    if (auto* first = Line().DepositionVectors ? Line().DepositionVectors->BaseData() : nullptr) first->Visible = false;
  }
  bool Regenerated() const {
    const TDataVisual* first = Line().DepositionVectors ? Line().DepositionVectors->BaseData() : nullptr;
    return first && first->Visible;
  }

  // The line raised downstream with a cyclone embankment from Start to End.
  void EmbankmentLine(double Start, double End, double Height) {
    TDepositionLine& line = Line();
    line.AutoDepositionSide = line.AutoVectorDirection = false;
    line.SetDepositionSide(wsLeft);
    line.SetVectorDirection(wsRight);
    line.CycloneEmbankment->RunEmbankment = true;
    line.CycloneEmbankment->RaiseElev->StartElevation = Start;
    line.CycloneEmbankment->RaiseElev->EndElevation = End;
    line.CycloneEmbankment->RaiseElev->RaiseHeight = Height;
    line.UpdateDepositionType();
    line.SetDataChanged(true);
  }

  void EmbankmentLine(TWhichSide Side, TWhichSide Direction, double Start, double End, double Height) {
    EmbankmentLine(Start, End, Height);
    Line().SetDepositionSide(Side);
    Line().SetVectorDirection(Direction);
    Line().UpdateDepositionType();
  }
  // Three walls, at 109, 111 and 113, on the line.
  void CentrelineEmbankment() { EmbankmentLine(wsLeft, wsOn, 109, 113, 2); }
  QAction* TDVectorSequence() const { return Form->TDAction(QStringLiteral("actVectorSequence")); }

  // "Generate" from the menu, the window's events served until the task has
  // ended; Step runs on each pass while it works.
  void GenerateEmbankments(const std::function<void()>& Step = {}) {
    Scripted().SetServingUIThread(true);
    EXPECT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Embankments"), QStringLiteral("Generate")}));
    while (Form->EmbankmentTaskActive()) {
      Platform().ProcessMessages();
      QApplication::processEvents(QEventLoop::AllEvents, 5);
      if (Step) Step();
    }
    Scripted().SetServingUIThread(false);
  }
};

// The item Caption of Menu; nullptr when there is none.
QAction* MenuItem(QMenu* Menu, const QString& Caption) {
  if (!Menu) return nullptr;
  for (QAction* item : Menu->actions())
    if (item->text() == Caption) return item;
  return nullptr;
}
QMenu* SubMenu(QMenu* Menu, const QString& Caption) {
  QAction* item = MenuItem(Menu, Caption);
  return item ? item->menu() : nullptr;
}
// Opens Menu as the user does (its states are set on showing) and closes it.
void Popup(QMenu* Menu) {
  Q_EMIT Menu->aboutToShow();
}

// The two generate commands and the reset: a check and new vectors only
// when the shaping data changed (or always, for "Generate All"); "Generate
// Changed" never checks the data when nothing changed, so an error the flags
// do not know of goes unnoticed; the reset declares the vectors up to date.
TEST_F(MainWindowDepositionCommands, GenerateCommandsRegenerateOnlyWhatChanged) {
  enum TSetup { sNone, sEdit, sNoVectors, sHiddenError, sEditResetYes, sEditResetNo };
  struct TCase {
    const char* Name;
    TSetup Setup;
    bool All;
    bool Regenerated;
    QStringList Asked;
  };
  const QString reset = TFrmVeskTD::ResetVectorStatusText, errors = TFrmVeskTD::VectorDataErrorText;
  const TCase cases[] = {
      {"changed, nothing changed", sNone, false, false, {}},
      {"changed, error the flags miss", sHiddenError, false, false, {}},
      {"changed, geometry edited", sEdit, false, true, {}},
      {"changed, no vectors", sNoVectors, false, true, {}},
      {"all, nothing changed", sNone, true, true, {}},
      {"all, data errors", sHiddenError, true, false, {errors}},
      {"changed, edit then reset Yes", sEditResetYes, false, false, {reset}},
      {"changed, edit then reset No", sEditResetNo, false, true, {reset}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Scripted().Reset();
    Model().GenerateDepositionVectors();
    Line().CycloneEmbankment->RunEmbankment = false;
    ASSERT_FALSE(Model().VectorDataChanged());
    switch (c.Setup) {
      case sNone: break;
      case sNoVectors: Model().DisposeAllVectors(); break;
      // An embankment on an upstream line is an error of the check; setting
      // the switch by hand leaves the line unchanged.
      case sHiddenError: Line().CycloneEmbankment->RunEmbankment = true; break;
      case sEdit:
      case sEditResetYes:
      case sEditResetNo:
        Line().Node(1)->CoOrd.y += 5;
        Line().SetDataChanged(true);
        if (c.Setup == sEdit) break;
        Scripted().Answer(c.Setup == sEditResetYes ? mrYes : mrNo);
        ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Deposition Vectors"),
                                       QStringLiteral("Reset Status")}));
        break;
    }
    if (c.Setup == sHiddenError && c.All) Scripted().Answer(mrOk);
    TagVectors();
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Deposition Vectors"),
                                   c.All ? QStringLiteral("Generate All") : QStringLiteral("Generate Changed")}));
    EXPECT_EQ(Regenerated(), c.Regenerated);
    EXPECT_EQ(AskedTexts(), c.Asked);
    EXPECT_FALSE(Form->GetWorking());
    if (c.Regenerated) { EXPECT_FALSE(Model().VectorDataChanged()); }
  }
}

// The sequence page after a generation refused for data errors: the page
// opens on the old sequence, and the raise elevations stay marked changed,
// so that once the error is mended "Generate Changed" takes them in.
TEST_F(MainWindowDepositionCommands, SequencePageKeepsRaiseChangesAfterFailedGeneration) {
  Model().RaiseElevs->Record(0)->Elevations = {103, 115};
  Model().RaiseElevs->SetDataChanged(true);
  Line().CycloneEmbankment->RunEmbankment = true;
  TagVectors();
  Scripted().Answer(mrOk);
  TDVectorSequence()->trigger();
  EXPECT_EQ(AskedTexts(), QStringList{TFrmVeskTD::VectorDataErrorText});
  EXPECT_EQ(Form->DataList(), Model().DepositionVectorArray->VectorSequence.get());
  EXPECT_EQ(VectorFormatsGrid(), 1);
  EXPECT_TRUE(Model().RaiseElevs->GetDataChanged());
  EXPECT_FALSE(Regenerated());

  Line().CycloneEmbankment->RunEmbankment = false;
  Form->actGenerateChangedVectors->trigger();
  EXPECT_TRUE(Regenerated());
  EXPECT_FALSE(Model().RaiseElevs->GetDataChanged());

  // A sequence page over up-to-date vectors leaves them; the vector list
  // page shows the vector columns again.
  TagVectors();
  Form->TDAction(QStringLiteral("actDepositionLine"))->trigger();
  TDVectorSequence()->trigger();
  EXPECT_FALSE(Regenerated());
  Form->TDAction(QStringLiteral("actDepositionVectors"))->trigger();
  EXPECT_EQ(VectorFormatsGrid(), 0);
}

// The grid pop-up's "Vectors" item: shown over a line's or the points'
// vectors, "Visible" checked as they are and toggling them.
TEST_F(MainWindowDepositionCommands, VectorPopupFollowsTheActiveList) {
  struct TCase {
    const char* Page;
    bool Shown;
  };
  for (const TCase& c : {TCase{"actDepositionLine", true}, TCase{"actDepositionNodes", true},
                         TCase{"actMaterials", false}, TCase{"actRaiseElev", false}}) {
    SCOPED_TRACE(c.Page);
    Form->TDAction(QString::fromLatin1(c.Page))->trigger();
    Popup(Form->pmDataGrid);
    EXPECT_EQ(Form->mnpVectors->menuAction()->isVisible(), c.Shown);
    EXPECT_EQ(Form->GetVectorListVisual() != nullptr, c.Shown);
  }
  Form->TDAction(QStringLiteral("actDepositionLine"))->trigger();
  TListDepositionVector* vectors = Line().DepositionVectors;
  ASSERT_EQ(Form->GetVectorListVisual(), vectors);
  Popup(Form->pmDataGrid);
  EXPECT_TRUE(Form->mnpVectorsVisible->isChecked());
  Form->mnpVectorsVisible->trigger();
  EXPECT_FALSE(vectors->Visible());
  Popup(Form->pmDataGrid);
  EXPECT_FALSE(Form->mnpVectorsVisible->isChecked());
  Form->mnpVectorsVisible->trigger();
  EXPECT_TRUE(vectors->Visible());

  // "Colour/Style" edits the vectors' own pen.
  const int width = vectors->PaintOptions()->Pen.Width;
  bool edited = false;
  QTimer::singleShot(0, [&edited] {
    auto* dialog = dynamic_cast<TDlgEditPen*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    edited = true;
    dialog->edtWidth->setValue(dialog->edtWidth->value() + 2);
    dialog->btnOk->click();
  });
  Form->mnpVectorsColour->trigger();
  EXPECT_TRUE(edited);
  EXPECT_EQ(vectors->PaintOptions()->Pen.Width, width + 2);
}

// Generation as a task: the window handles its events and draws the walls
// as they are built while the task works, in the running state; the drawn
// results stay empty (the worker builds elsewhere) until the end hands the
// lists over. Merge, animate and copy wait for results.
TEST_F(MainWindowDepositionCommands, EmbankmentsGenerateAsATaskWhileTheWindowStaysLive) {
  CentrelineEmbankment();
  Form->TDAction(QStringLiteral("actEmbankmentResults"))->trigger();
  Popup(Form->mnuEmbankments);
  for (QAction* action : {Form->actMergeEmbankments, Form->actAnimateEmbankments, Form->actCopyEmbankments})
    EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
  EXPECT_TRUE(Form->actGenerateEmbankments->isEnabled());

  const int rendersBefore = Form->GLView->RenderCount();
  int timerFired = 0, passes = 0, runningPasses = 0, drawnDuring = 0;
  QTimer live;
  QObject::connect(&live, &QTimer::timeout, [&] { ++timerFired; });
  live.start(1);
  GenerateEmbankments([&] {
    if (!Form->EmbankmentTaskActive()) return;
    ++passes;
    if (Form->Running()) ++runningPasses;
    drawnDuring += Surface().EmbankmentResults->Count();
  });
  live.stop();
  EXPECT_GT(runningPasses, 0);
  EXPECT_EQ(drawnDuring, 0);
  EXPECT_GT(timerFired, 0);
  EXPECT_GE(Form->GLView->RenderCount() - rendersBefore, 3);
  EXPECT_FALSE(Form->Running());
  EXPECT_FALSE(Form->GetWorking());
  EXPECT_TRUE(AskedTexts().isEmpty());

  ASSERT_EQ(Surface().EmbankmentResults->Count(), 1);
  EXPECT_EQ(Surface().MaxEmbankmentIndex(), 2);
  EXPECT_EQ(Surface().EmbankmentResults->GetEmbankmentFill(0)->GetParent(), static_cast<TObject*>(Surface().EmbankmentResults.get()));
  EXPECT_EQ(Form->DataList(), Surface().EmbankmentResults->GetEmbankmentFill(0));
  Popup(Form->mnuEmbankments);
  for (QAction* action : {Form->actMergeEmbankments, Form->actAnimateEmbankments, Form->actCopyEmbankments})
    EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
  SaveScreenshot(*Form, QStringLiteral("embankments-generated"));
}

// Nothing starts and the results stay as they were when the user keeps
// them, or when the data have errors (also after agreeing to replace them).
TEST_F(MainWindowDepositionCommands, EmbankmentGenerationRefusals) {
  CentrelineEmbankment();
  GenerateEmbankments();
  ASSERT_TRUE(Surface().HasEmbankmentResults());
  const TListFillEmbankment* kept = Surface().EmbankmentResults->GetEmbankmentFill(0);
  struct TCase {
    const char* Name;
    bool Yes, DataError;
    QStringList Asked;
  };
  const QString replace = TArrayEmbankmentFill::ClearQuestion;
  for (const TCase& c : {TCase{"kept", false, false, {replace}},
                         TCase{"data errors", true, true, {replace, TFrmVeskTD::VectorDataErrorText}}}) {
    SCOPED_TRACE(c.Name);
    Scripted().Reset();
    Scripted().Answer(c.Yes ? mrYes : mrNo);
    if (c.DataError) {
      Scripted().Answer(mrOk);
      Line().Node(1)->CoOrd.x = 1000;
      Line().SetDataChanged(true);
    }
    GenerateEmbankments();
    EXPECT_EQ(AskedTexts(), c.Asked);
    EXPECT_EQ(Surface().EmbankmentResults->GetEmbankmentFill(0), kept);
    EXPECT_EQ(Surface().MaxEmbankmentIndex(), 2);
    EXPECT_FALSE(Form->Running());
  }
}

// A wall that cannot be built (its toe misses the terrain) ends the task
// with its message; what was built stays, and the window is idle again.
TEST_F(MainWindowDepositionCommands, FailedEmbankmentGenerationLeavesTheWindowIdle) {
  EmbankmentLine(wsRight, wsLeft, 109, 113, 2);
  Scripted().Answer(mrOk);
  GenerateEmbankments();
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Type, mtError);
  EXPECT_FALSE(Form->Running());
  EXPECT_FALSE(Form->GetWorking());
  EXPECT_FALSE(Form->EmbankmentTaskActive());
  int built = 0;
  for (const auto& line : Surface().GetEmbankments())
    for (const ISurfacePtr& wall : line) built += wall && wall->HasElements();
  // The walk stopped at the failed wall: its list is there, short of walls.
  EXPECT_EQ(Surface().EmbankmentResults->Count(), 1);
  EXPECT_LT(built, 3);
  EXPECT_TRUE(Form->actRun->isEnabled());
}

// Animation: stages 0, 1 and 2 drawn in turn, 300 ms apart, the window's
// events handled in between; "Render Embankment" draws the active row alone
// and switches off on the row already drawn.
TEST_F(MainWindowDepositionCommands, AnimateAndRenderOneEmbankment) {
  CentrelineEmbankment();
  GenerateEmbankments();
  std::vector<int> stages;
  std::vector<qint64> times;
  QElapsedTimer clock;
  clock.start();
  int timerFired = 0;
  QTimer live;
  QObject::connect(&live, &QTimer::timeout, [&] { ++timerFired; });
  live.start(20);
  std::vector<int> fired;
  Form->EmbankmentAnimated = [&](int Index) {
    stages.push_back(Index);
    times.push_back(clock.elapsed());
    fired.push_back(timerFired);
  };
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Embankments"), QStringLiteral("Animate")}));
  Form->EmbankmentAnimated = nullptr;
  live.stop();
  EXPECT_EQ(stages, (std::vector<int>{0, 1, 2}));
  // The window's own timer keeps firing between the stages.
  for (size_t i = 1; i < times.size(); ++i) {
    EXPECT_GE(times[i] - times[i - 1], TFrmVeskTD::EmbankmentAnimationStep);
    EXPECT_GT(fired[i], fired[i - 1]);
  }
  EXPECT_FALSE(Form->GetWorking());

  Form->TDAction(QStringLiteral("actEmbankmentResults"))->trigger();
  TListFillEmbankment* list = Surface().EmbankmentResults->GetEmbankmentFill(0);
  ASSERT_EQ(Form->DataList(), list);
  struct TCase {
    int Row;
    bool Enabled;
    int RenderIndex;
  };
  list->SetRenderIndex(-1);
  for (const TCase& c : {TCase{1, true, 1}, TCase{1, true, -1}, TCase{2, true, 2}, TCase{3, false, 2}}) {
    SCOPED_TRACE(c.Row);
    Form->SetActiveIndex(c.Row);
    Popup(Form->pmDataGrid);
    EXPECT_TRUE(Form->mnpRenderEmbankment->isVisible());
    EXPECT_EQ(Form->mnpRenderEmbankment->isEnabled(), c.Enabled);
    EXPECT_EQ(Form->mnpRenderEmbankment->isChecked(), list->RenderIndex() == c.Row);
    Form->mnpRenderEmbankment->trigger();
    EXPECT_EQ(list->RenderIndex(), c.RenderIndex);
  }
  Form->TDAction(QStringLiteral("actMaterials"))->trigger();
  Popup(Form->pmDataGrid);
  EXPECT_FALSE(Form->mnpRenderEmbankment->isVisible());
}

// Merge puts the last walls into the deposition surface; copy adds one
// surface per built wall; both mark the project changed.
TEST_F(MainWindowDepositionCommands, MergeAndCopyEmbankments) {
  CentrelineEmbankment();
  GenerateEmbankments();
  const int surfaces = Form->Surfaces->Count();
  Form->SetDataChanged(false);
  ASSERT_TRUE(
      User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Embankments"), QStringLiteral("Copy to Surfaces")}));
  EXPECT_EQ(Form->Surfaces->Count(), surfaces + 3);
  EXPECT_TRUE(Form->GetDataChanged());
  const ISurfacePtr last = Form->Surfaces->GetSurface(Form->Surfaces->Count() - 1);
  const ISurfacePtr wall = Surface().GetEmbankments()[0][2];
  EXPECT_EQ(last->GetElements()->Count(), wall->GetElements()->Count());

  const int nodes = Surface().GetNodesSurface()->Count();
  Form->SetDataChanged(false);
  ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Deposition"), QStringLiteral("Embankments"), QStringLiteral("Merge")}));
  EXPECT_GT(Surface().GetNodesSurface()->Count(), nodes);
  EXPECT_TRUE(Form->GetDataChanged());
  EXPECT_FALSE(Form->GetWorking());
}

// As a user works: the Deposition menu's "Generate All", the vector
// sequence page, the embankments generated, animated and merged from the
// "Embankments" sub-menu, the page changes undone and redone, the project
// saved and opened again with its vectors up to date and its merged walls.
TEST_F(MainWindowDepositionCommands, EndToEndVectorsAndEmbankments) {
  CentrelineEmbankment();
  QMenu* vectors = SubMenu(Form->mnuDeposition, QStringLiteral("Deposition Vectors"));
  QMenu* embankments = SubMenu(Form->mnuDeposition, QStringLiteral("Embankments"));
  ASSERT_NE(vectors, nullptr);
  ASSERT_NE(embankments, nullptr);
  Popup(Form->mnuDeposition);
  EXPECT_TRUE(vectors->menuAction()->isEnabled());
  Popup(vectors);
  MenuItem(vectors, QStringLiteral("Generate All"))->trigger();
  EXPECT_FALSE(Model().VectorDataChanged());
  const int vectorCount = Line().DepositionVectors->Count();
  EXPECT_GT(vectorCount, 0);

  Form->TDAction(QStringLiteral("actDepositionLine"))->trigger();
  TDVectorSequence()->trigger();
  const TDepositionVectorsList* sequence = Model().DepositionVectorArray->VectorSequence.get();
  EXPECT_EQ(Form->DataList(), sequence);
  EXPECT_EQ(sequence->Count(), vectorCount);
  SaveScreenshot(*Form, QStringLiteral("vector-sequence"));

  Scripted().SetServingUIThread(true);
  Popup(embankments);
  MenuItem(embankments, QStringLiteral("Generate"))->trigger();
  Form->WaitForEmbankments();
  Scripted().SetServingUIThread(false);
  ASSERT_EQ(Surface().MaxEmbankmentIndex(), 2);
  Form->TDAction(QStringLiteral("actEmbankmentResults"))->trigger();

  std::vector<int> stages;
  Form->EmbankmentAnimated = [&](int Index) { stages.push_back(Index); };
  Popup(embankments);
  MenuItem(embankments, QStringLiteral("Animate"))->trigger();
  Form->EmbankmentAnimated = nullptr;
  EXPECT_EQ(stages, (std::vector<int>{0, 1, 2}));
  SaveScreenshot(*Form, QStringLiteral("embankments-animated"));

  const int nodes = Surface().GetNodesSurface()->Count();
  Popup(embankments);
  MenuItem(embankments, QStringLiteral("Merge"))->trigger();
  const int merged = Surface().GetNodesSurface()->Count();
  EXPECT_GT(merged, nodes);

  // The page changes: back to the sequence, forward to the results.
  Form->actUndo->trigger();
  EXPECT_TRUE(TDVectorSequence()->isChecked());
  EXPECT_EQ(Form->DataList(), sequence);
  Form->actRedo->trigger();
  EXPECT_TRUE(Form->TDAction(QStringLiteral("actEmbankmentResults"))->isChecked());

  const QString project = Dir.File(QStringLiteral("walls.vsk"));
  Scripted().AnswerSave(project);
  Form->actFileSaveAs->trigger();
  ASSERT_FALSE(Form->GetDataChanged());
  Scripted().AnswerOpen({project});
  Form->actFileOpen->trigger();
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("Vesk TD - walls.vsk"));
  EXPECT_EQ(Surface().GetNodesSurface()->Count(), merged);
  EXPECT_TRUE(Line().RunEmbankment());
  EXPECT_EQ(Line().DepositionVectors->Count(), vectorCount);
  // Read back up to date: "Generate Changed" has nothing to do.
  TagVectors();
  Form->actGenerateChangedVectors->trigger();
  EXPECT_FALSE(Regenerated());
  EXPECT_TRUE(AskedTexts().isEmpty());
  Form->TDAction(QStringLiteral("actDepositionLine"))->trigger();
  SaveScreenshot(*Form, QStringLiteral("walls-reopened"));
}

}  // namespace DepositionCommandsTest
