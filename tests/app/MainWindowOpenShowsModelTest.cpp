// What the window shows once a project is in it, reached as a user reaches
// it: a project opened through File | Open or the recent files is framed
// in the terrain view at once, and so are the results a run leaves; a
// project whose result file is loaded with it brings back all of it, as
// Results | Open Deposition Result File does.
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QTest>

#include <functional>

#include "core/ui/FmeResultSummary.h"
#include "render/GLRenderSphere.h"
#include "render/Legend.h"
#include "tests/app/MainWindowRunFixture.h"
#include "tests/support/UserDriver.h"

using namespace MainWindowRun;

namespace {

class MainWindowOpenShowsModel : public MainWindowRunTest {
 protected:
  // A program start without a project: the window as the user meets it.
  void Restart() {
    Form.reset();
    Scripted().Reset();
    Form.reset(TFrmData::Create<TFrmVeskTD>(QString()));
    Form->resize(1100, 800);
    Form->show();
    ASSERT_TRUE(User::WaitExposed(Form.get()));
  }
  // The terrain takes a good part of the picture the view draws: its
  // corners, carried through the matrices the view draws with, lie within
  // the picture, and not as a speck in it.
  ::testing::AssertionResult Framed() {
    const TLocationLimits data = Form->RDDTM->TGLRenderLayer::GetDataLimits(gdVisible);
    if (!data.Valid()) return ::testing::AssertionFailure() << "no terrain";
    const double z = (data.Minimum.z + data.Maximum.z) / 2;
    double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
    for (const double x : {data.Minimum.x, data.Maximum.x})
      for (const double y : {data.Minimum.y, data.Maximum.y}) {
        const TPoint3D p = Form->RDDTM->GLLocation(TPoint3D{static_cast<float>(x), static_cast<float>(y),
                                                            static_cast<float>(z)});
        left = std::min<double>(left, p.X), right = std::max<double>(right, p.X);
        bottom = std::min<double>(bottom, p.Y), top = std::max<double>(top, p.Y);
      }
    const bool inside = left >= -1.01 && right <= 1.01 && bottom >= -1.01 && top <= 1.01;
    if (inside && std::max(right - left, top - bottom) > 0.6) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the terrain's corners at x " << left << " to " << right << ", y " << bottom
                                         << " to " << top << " of the picture's -1 to 1";
  }
  void SaveProject() {
    Scripted().AnswerSave(Project());
    ASSERT_TRUE(User::Menu(*Form, {"File", "Save As"}));
    ASSERT_EQ(Form->FilesMenu()->DataFileName(), Project());
  }
};

TEST_F(MainWindowOpenShowsModel, OpenedAndRecentProjectsAreFramed) {
  SaveProject();

  Restart();
  Scripted().AnswerOpen({Project()});
  ASSERT_TRUE(User::Menu(*Form, {"File", "Open"}));
  EXPECT_TRUE(Framed()) << "File | Open";
  SaveScreenshot(*Form, QStringLiteral("opened-project"));

  Restart();
  ASSERT_TRUE(User::Menu(*Form, {"File", "Recent Files", "basin.vsk"}));
  EXPECT_TRUE(Framed()) << "File | Recent Files";
}

// A project opened over a shown one is drawn once it is open, and the view
// draws nothing while it opens: neither the project being replaced (a
// drawing of it was asked for just before) nor the read one half set up.
TEST_F(MainWindowOpenShowsModel, TheViewDrawsOnlyTheOpenedProject) {
  SaveProject();
  Form->GLView->Invalidate();
  int drawnWorking = 0, drawn = 0;
  const std::function<void()> follow = Form->GLView->OnDrawn;
  Form->GLView->OnDrawn = [&] {
    ++drawn;
    if (Form->GetWorking()) ++drawnWorking;
    if (follow) follow();
  };
  Scripted().AnswerOpen({Project()});
  ASSERT_TRUE(User::Menu(*Form, {"File", "Open"}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return drawn > 0; }, 30000)) << "the opened project was never drawn";
  Form->GLView->OnDrawn = follow;
  EXPECT_EQ(drawnWorking, 0) << "drawn while the project opened";
  EXPECT_TRUE(Framed());
}

TEST_F(MainWindowOpenShowsModel, AProjectOpenedWithItsResultsShowsThemAll) {
  SaveProject();
  SetMode(drmAutomatic);
  PressRunAndWait(*Form, [this] { ASSERT_TRUE(User::Menu(*Form, {"Deposition", "Run"})); });
  ASSERT_EQ(Results().Count(), TDBasinProject::FullRunRaises);
  EXPECT_TRUE(Framed()) << "after the run";

  // What Results | Open Deposition Result File shows.
  Restart();
  Scripted().AnswerOpen({ResultFile()});
  ASSERT_TRUE(User::Menu(*Form, {"Deposition", "Results", "Open Deposition Result File"}));
  struct TShown {
    QStringList Raises;
    QString Raise;
    bool Video = false;
    bool Summary = false;
    bool Legend = false;
  };
  const auto shown = [this] {
    TShown s;
    for (int i = 0; i < Form->cbxRaise->count(); ++i) s.Raises << Form->cbxRaise->itemText(i);
    s.Raise = Form->cbxRaise->currentText();
    s.Video = Form->actTDVideo->isEnabled();
    s.Summary = Form->FmeResultSummary() && Form->FmeResultSummary()->isVisible();
    s.Legend = Form->RDDTM->LegendDepthBar && Form->RDDTM->LegendDepthBar->GetVisible();
    return s;
  };
  const TShown opened = shown();
  ASSERT_EQ(opened.Raises.size(), TDBasinProject::FullRunRaises + 1);
  ASSERT_TRUE(opened.Video);
  EXPECT_TRUE(Framed()) << "result file";
  SaveScreenshot(*Form, QStringLiteral("opened-result-file"));

  // The project, with its results offered and taken.
  Restart();
  Scripted().AnswerOpen({Project()});
  Scripted().Answer(mrYes);
  ASSERT_TRUE(User::Menu(*Form, {"File", "Open"}));
  ASSERT_EQ(Results().Count(), TDBasinProject::FullRunRaises);
  const TShown loaded = shown();
  EXPECT_EQ(loaded.Raises, opened.Raises);
  EXPECT_EQ(loaded.Raise, opened.Raise);
  EXPECT_EQ(loaded.Video, opened.Video);
  EXPECT_EQ(loaded.Summary, opened.Summary);
  EXPECT_EQ(loaded.Legend, opened.Legend);
  EXPECT_TRUE(Framed()) << "project with its results";
  EXPECT_EQ(Form->FilesMenu()->DataFileName(), Project()) << "the project stays the data file";
  SaveScreenshot(*Form, QStringLiteral("opened-project-with-results"));
}

}  // namespace
