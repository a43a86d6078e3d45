/*
 * Checks how progress reports reach a bar and a status text, how a user's answer sets the cancel
 * flag of running work, and how parallel loops and the thread pool finish, stop early or pass on
 * errors. The display tests drive the progress classes against bars and panels that record what
 * they were told. The scripted platform stands in for the UI thread and the dialogs; it is shared
 * state, so the fixtures reset it before each test. A cancel binding lasts from Initialise to
 * Finalise: Confirm asks the question in between, and the work polls Cancel. Replies must be
 * scripted before the Confirm that uses them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "core/CancelOp.h"
#include "core/Parallel.h"
#include "core/ProgressData.h"
#include "core/UpdateUI.h"
#include "tests/support/FakeControls.h"
#include "tests/support/LoopWorkers.h"
#include "tests/support/ScriptedPlatform.h"

class UpdateUITest : public ::testing::Test {
 protected:
  void SetUp() override { Scripted().Reset(); }
  TFakeProgressBar Bar;
  TFakeStatusPanel Panel;
  // Status text sent by the object under test lands in Panel, where the tests read it back.
  TSetStatusProc Status = [this](const QString& text) { Panel.SetText(text); };
};

TEST_F(UpdateUITest, ProgressMapsTheRangeToPercent) {
  TUpdateUI ui(&Bar, Status, nullptr);
  ui.Initialise(QStringLiteral("Reading"), 0, 200);
  EXPECT_EQ(Panel.Text(), QStringLiteral("Reading"));
  EXPECT_TRUE(Bar.Visible());
  ui.SetProgress(50);
  EXPECT_EQ(Bar.Position(), 25);
  // Counts the moves made so far, because an unchanged position alone could not show that the bar
  // was left untouched.
  const size_t moves = Bar.Positions.size();
  ui.SetProgress(50);
  EXPECT_EQ(Bar.Positions.size(), moves);  // same value: nothing happens
  ui.StepProgress();
  EXPECT_EQ(ui.GetProgress(), 51);
  // 51 of 200 is 25.5 percent, which is cut to 25 and not rounded up.
  EXPECT_EQ(Bar.Position(), 25);

  ui.InitialiseProgress(1, 10, 20);
  ui.SetProgress(15);
  // The minimum is taken off first: 15 lies 5 into a range of 10, which is 50 percent.
  EXPECT_EQ(Bar.Position(), 50);
  ui.Finalise();
  EXPECT_FALSE(Bar.Visible());
  EXPECT_EQ(Bar.Position(), 0);
  EXPECT_TRUE(Panel.Text().isEmpty());
}

// A bar whose move repaints the whole window (20 ms here, as an OpenGL
// window on a software renderer takes) is held back after each move for 19
// times its time: reports at every percent move it a few times (the first
// and the full bar at least), not a hundred times, so showing the progress
// costs the work a twentieth. A cheap bar (above) follows every change.
TEST_F(UpdateUITest, ASlowBarIsMovedAtAPaceThatCostsTheWorkATwentieth) {
  class TSlowBar final : public IProgressBar {
   public:
    int Min() const override { return 0; }
    int Max() const override { return 100; }
    int Position() const override { return FPosition; }
    void SetMin(int) override {}
    void SetMax(int) override {}
    void SetPosition(int Value) override {
      FPosition = Value;
      // Moves to 0 are resets and not reports, so they are neither recorded nor slowed down.
      if (Value > 0) {
        Moves.push_back(Value);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    bool Visible() const override { return true; }
    void SetVisible(bool) override {}
    TProgressBarStyle Style() const override { return pbstNormal; }
    void SetStyle(TProgressBarStyle) override {}
    std::vector<int> Moves;

   private:
    int FPosition = 0;
  } bar;
  TUpdateUI ui(&bar, nullptr, nullptr);
  ui.InitialiseProgress(1, 0, 100);
  // The loop does no work of its own, so nearly all reports fall within the hold after the first
  // move: 20 ms times 19 is 380 ms.
  for (int percent = 1; percent <= 100; ++percent) ui.SetProgress(percent);
  ASSERT_FALSE(bar.Moves.empty());
  EXPECT_EQ(bar.Moves.front(), 1) << "the first report shows at once";
  EXPECT_EQ(bar.Moves.back(), 100) << "so does the full bar";
  // Two moves are certain, the first and the last. The limit leaves room for a few more on a slow
  // machine, far below the hundred that a bar following every report would make.
  EXPECT_LE(bar.Moves.size(), 5u);
  EXPECT_EQ(ui.GetProgress(), 100) << "held back, the progress is still kept";
}

TEST_F(UpdateUITest, EmptyRangeDoesNotFail) {
  TUpdateUI ui(&Bar, nullptr, nullptr);
  // The range has no width, so a plain division by maximum minus minimum would divide by zero. A
  // value past it shows as a full bar.
  ui.InitialiseProgress(1, 5, 5);
  ui.SetProgress(6);
  EXPECT_EQ(Bar.Position(), 100);
}

TEST_F(UpdateUITest, PercentAndMissingParts) {
  TUpdateUI ui(nullptr, nullptr, nullptr);
  EXPECT_EQ(ui.Percent(1, 3), 33);
  // 5 of 4 would be 125 percent; the result is capped at 100.
  EXPECT_EQ(ui.Percent(5, 4), 100);
  // No bar, no status, no render procedure: every call is harmless.
  ui.Initialise(QStringLiteral("x"), 0, 10);
  ui.SetProgress(3);
  ui.SetProgressStyle(pbstMarquee);
  ui.Render();
  ui.Finalise();
  // The count starts after the Render call above, which had no procedure to run, so the single
  // later call must give exactly 1.
  int renders = 0;
  ui.SetRenderProc([&] { ++renders; });
  ui.Render();
  EXPECT_EQ(renders, 1);
}

TEST_F(UpdateUITest, ThreadVariantRunsDisplayChangesOnTheUIThread) {
  std::vector<bool> onUIThread;
  // Notes the thread of each status call before passing the text on, so that a call made straight
  // from the worker would show up as false.
  TSetStatusProc status = [&](const QString& text) {
    onUIThread.push_back(Scripted().IsUIThread());
    Panel.SetText(text);
  };
  auto ui = std::make_shared<TUpdateUIThread>(&Bar, status, nullptr);
  // The counter may already have moved, so the check below uses the difference.
  const int before = Scripted().UIThreadCalls();
  Scripted().RunOnWorker([&] {
    ui->Initialise(QStringLiteral("Running"), 0, 10);
    ui->SetProgress(5);
    ui->UpdateStatus(QStringLiteral("Half way"));
    ui->Finalise();
  });
  // The worker makes four display calls, and each needs at least one trip to the UI thread.
  EXPECT_GE(Scripted().UIThreadCalls() - before, 4);
  // Without this the loop below would pass on an empty list, having checked nothing.
  ASSERT_FALSE(onUIThread.empty());
  for (bool b : onUIThread) EXPECT_TRUE(b);
  // The empty string at the end comes from Finalise clearing the status.
  EXPECT_EQ(Panel.History, (QStringList{QStringLiteral("Running"), QStringLiteral("Half way"), QString()}));
  EXPECT_EQ(Bar.Positions.back(), 0);
}

// Many workers report at once: the guard lets one update through at a time
// and drops the rest, and the bar, a widget of the UI thread, is only ever
// touched there.
class ConcurrencyCheckingBar final : public IProgressBar {
 public:
  int Min() const override { return 0; }
  int Max() const override { return 100; }
  int Position() const override { return FPosition; }
  void SetMin(int) override {}
  void SetMax(int) override {}
  void SetPosition(int Value) override {
    if (!Scripted().IsUIThread()) OffUIThread.fetch_add(1);
    // fetch_add returns the value from before the addition, so anything but 0 means that another
    // call is still inside SetPosition.
    if (FInside.fetch_add(1) != 0) Overlaps.fetch_add(1);
    FPosition = Value;
    // Gives other threads a chance to enter while this call is still inside, which makes an
    // overlap more likely to be caught.
    std::this_thread::yield();
    FInside.fetch_sub(1);
    Updates.fetch_add(1);
  }
  bool Visible() const override { return true; }
  void SetVisible(bool) override {}
  TProgressBarStyle Style() const override { return pbstNormal; }
  void SetStyle(TProgressBarStyle) override {}

  std::atomic<int> Overlaps{0}, Updates{0}, OffUIThread{0};

 private:
  std::atomic<int> FInside{0}, FPosition{-1};
};

TEST_F(UpdateUITest, ProgressFromLoopWorkersReachesTheBarOnTheUIThreadOnly) {
  constexpr int64_t Count = 100000;
  struct Case {
    const char* Name;
    bool Threaded;
    bool Step;
  } cases[] = {{"TUpdateUI, SetProgress", false, false},
               {"TUpdateUI, StepProgress", false, true},
               {"TUpdateUIThread, SetProgress", true, false},
               {"TUpdateUIThread, StepProgress", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ConcurrencyCheckingBar bar;
    std::unique_ptr<TUpdateUI> ui = c.Threaded ? std::make_unique<TUpdateUIThread>(&bar, nullptr, nullptr)
                                               : std::make_unique<TUpdateUI>(&bar, nullptr, nullptr);
    ui->InitialiseProgress(1, 0, Count);
    // Adding 1 to what fetch_add returns hands out 1 to Count once each, though the workers may
    // report these numbers out of order.
    std::atomic<int64_t> counter{0};
    const bool onWorkers = ParallelForOnWorkers(Count, [&](int64_t) {
      if (c.Step)
        ui->StepProgress();
      else
        ui->SetProgress(counter.fetch_add(1) + 1);
    });
    // Has to run before the checks, since updates queued by the workers reach the bar here.
    Scripted().ProcessMessages();  // the UI thread takes what workers left
    EXPECT_EQ(bar.OffUIThread.load(), 0);
    EXPECT_EQ(bar.Overlaps.load(), 0);
    EXPECT_GT(bar.Updates.load(), 0);
    // Steps from many threads are all counted.
    if (c.Step) {
      // Only the step cases have a certain end value. With SetProgress the workers race, so the
      // report stored last need not be the highest.
      EXPECT_EQ(ui->GetProgress(), Count);
    }
    // The checks above have already run for this case; the skip leaves the test function, so the
    // remaining cases are not tried.
    if (!onWorkers) GTEST_SKIP() << "no loop worker joined";
  }
}

TEST(ProgressData, MovesForwardOnlyWithinItsRange) {
  TFakeProgressBar bar;
  TFakeStatusPanel panel;
  {
    TProgressData p(0, 3, &bar, &panel);
    EXPECT_TRUE(bar.Visible());
    p.SetProgress(2);
    // 2 of 3 is 66.7 percent, rounded here to 67, whereas TUpdateUI cuts the fraction off.
    EXPECT_EQ(bar.Position(), 67);
    // Neither a step back to 1 nor the 4 beyond the maximum of 3 moves the bar; both leave it at
    // 67.
    p.SetProgress(1);
    EXPECT_EQ(bar.Position(), 67);
    p.SetProgress(4);
    EXPECT_EQ(bar.Position(), 67);
    p.SetProgress(3);
    EXPECT_EQ(bar.Position(), 100);

    // The bounds are passed in reverse, 100 before 0, and come out ordered.
    p.Initialise(1, 100, 0, QStringLiteral("Saving"));
    EXPECT_EQ(p.ProgressMin(), 0);
    EXPECT_EQ(p.ProgressMax(), 100);
    EXPECT_EQ(panel.Text(), QStringLiteral("Saving"));
    p.SetMarquee(QStringLiteral("Busy"));
    EXPECT_EQ(bar.Style(), pbstMarquee);
    p.Finalise();
    // Finalise resets position, style and text but leaves the bar showing; it is hidden when the
    // object is destroyed, as checked after the block.
    EXPECT_TRUE(bar.Visible());
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_EQ(bar.Style(), pbstNormal);
    EXPECT_TRUE(panel.Text().isEmpty());
    // Set after Finalise so that the empty text found below can only come from the destructor.
    panel.SetText(QStringLiteral("left over"));
  }
  EXPECT_FALSE(bar.Visible());
  EXPECT_TRUE(panel.Text().isEmpty());

  // The class-level forms accept a missing object.
  TProgressData::SetProgress(5, nullptr);
  TProgressData::Initialise(1, 0, 5, QStringLiteral("x"), nullptr);
  TProgressData::StepIt(nullptr);
  TProgressData::Finalise(nullptr);
}

TEST(UIStatusProgress, FiresOnlyTheCallbacksThatAreSet) {
  TUIStatusProgress p;
  QStringList log;
  // The log also fixes the order: the progress callback runs before the status one.
  p.OnInitialiseProgress = [&] { log << QStringLiteral("init"); };
  p.OnUpdateStatus = [&](const QString& s) { log << QStringLiteral("status:") + s; };
  p.OnFinaliseStatus = [&] { log << QStringLiteral("endstatus"); };
  p.Initialise(QStringLiteral("go"));
  p.SetProgress(5);  // no callback: skipped
  p.Finalise();
  EXPECT_EQ(log, (QStringList{QStringLiteral("init"), QStringLiteral("status:go"), QStringLiteral("endstatus")}));
}

class CancelOpTest : public ::testing::Test {
 protected:
  void SetUp() override { Scripted().Reset(); }
  void TearDown() override { EXPECT_TRUE(Scripted().AllAnswered()); }
};

TEST_F(CancelOpTest, UnboundRecordAsksNothing) {
  TCancelOp op;
  op.Confirm();
  EXPECT_FALSE(op.Cancel());
  EXPECT_FALSE(op.IsInitialised());
  EXPECT_TRUE(Scripted().Asked().empty());
}

TEST_F(CancelOpTest, ConfirmAsksTheQuestionAndSetsTheFlag) {
  TCancelOp op;
  // Starts as true so that the check after Initialise proves that binding clears the flag.
  std::atomic<bool> flag{true};
  op.Initialise(&flag, QStringLiteral("Stop the calculation?"),
                QStringLiteral("The calculation had already finished."));
  EXPECT_FALSE(flag.load());
  EXPECT_TRUE(op.IsInitialised());
  // A No leaves the flag down and the binding in place, so the same question can be asked again.
  Scripted().Answer(mrNo);
  op.Confirm();
  EXPECT_FALSE(op.Cancel());
  Scripted().Answer(mrYes);
  op.Confirm();
  EXPECT_TRUE(op.Cancel());
  EXPECT_TRUE(flag.load());
  const auto asked = Scripted().Asked();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].Text, QStringLiteral("Stop the calculation?"));
  EXPECT_EQ(asked[0].Type, mtConfirmation);
  // Once unbound, Cancel answers false even though the Yes had set the flag, and the question text
  // is gone.
  op.Finalise();
  EXPECT_FALSE(op.IsInitialised());
  EXPECT_FALSE(op.Cancel());
  EXPECT_TRUE(op.CancelText().isEmpty());
}

// The question stays up while its work goes on. A work that ended before the
// answer is not touched by it (its flag may be gone), nor is the work bound
// after it; a Yes is told that the work had already finished, in the words
// bound with the question, a No says nothing.
TEST_F(CancelOpTest, AnAnswerAfterTheWorkEndedChangesNothingAndSaysSo) {
  struct TCase {
    const char* Name;
    TModalResult Answer;
    // Tells whether a late answer could hit the wrong work: the next flag must stay false in
    // either case.
    bool NextWork;  // another work is bound before the answer
    // An empty Told means that no second dialog may appear.
    QString Question, FinishedText, Told;
  };
  // The case without a finished text falls back to a general sentence.
  const TCase cases[] = {
      {"Yes", mrYes, false, QStringLiteral("Do you want to cancel the LandXML import?"),
       QStringLiteral("The LandXML import had already finished."),
       QStringLiteral("The LandXML import had already finished.")},
      {"Yes, the next work bound", mrYes, true, QStringLiteral("Do you want to cancel the paste?"),
       QStringLiteral("The paste had already finished."), QStringLiteral("The paste had already finished.")},
      {"Yes, the work's own words", mrYes, false, QStringLiteral("Do you want to stop refining elements?"),
       QStringLiteral("The element refinement had already finished."),
       QStringLiteral("The element refinement had already finished.")},
      {"Yes, no finished text bound", mrYes, false, QStringLiteral("Do you want to cancel the import?"), QString(),
       QStringLiteral("The work had already finished.")},
      {"No", mrNo, true, QStringLiteral("Do you want to cancel the import?"),
       QStringLiteral("The import had already finished."), QString()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Scripted().Reset();
    TCancelOp op;
    // Declared outside the inner block, so it outlives the work's flag and can still be checked
    // after that flag is gone.
    std::atomic<bool> next{false};
    {
      std::atomic<bool> work{false};
      op.Initialise(&work, c.Question, c.FinishedText);
      // The callback runs while the question is still open, and the answer is given afterwards. By
      // then the work has ended and, in some cases, another has taken its place.
      Scripted().AnswerAfter(
          [&] {
            op.Finalise(&work);
            if (c.NextWork)
              op.Initialise(&next, QStringLiteral("Do you want to cancel the next work?"),
                            QStringLiteral("The next work had already finished."));
          },
          c.Answer);
      // A late Yes brings up a second dialog, which needs a reply of its own.
      if (!c.Told.isEmpty()) Scripted().Answer(mrOk);
      op.Confirm();
      EXPECT_FALSE(work.load());
    }
    EXPECT_FALSE(next.load());
    EXPECT_FALSE(op.Cancel());
    EXPECT_EQ(op.IsInitialised(), c.NextWork);
    const auto asked = Scripted().Asked();
    ASSERT_EQ(asked.size(), c.Told.isEmpty() ? 1u : 2u);
    EXPECT_EQ(asked[0].Text, c.Question);
    // With nothing told there is just one recorded dialog, so asked[1] would be out of range.
    if (c.Told.isEmpty()) continue;
    EXPECT_EQ(asked[1].Text, c.Told);
    EXPECT_EQ(asked[1].Type, mtInformation);
  }
}

// A work's end unbinds only its own binding: the work bound after it keeps
// its question and its flag.
TEST_F(CancelOpTest, AWorkEndingLeavesTheNextWorksBinding) {
  TCancelOp op;
  std::atomic<bool> first{false}, second{false};
  {
    TCancelOpScope scope(op, &first, QStringLiteral("Do you want to cancel the first?"),
                         QStringLiteral("The first had already finished."));
    // Takes over the binding while the first scope is still open. When that scope ends its flag is
    // no longer the bound one, so its end must change nothing.
    op.Initialise(&second, QStringLiteral("Do you want to cancel the second?"),
                  QStringLiteral("The second had already finished."));
  }
  ASSERT_TRUE(op.IsInitialised());
  EXPECT_EQ(op.Flag(), &second);
  Scripted().Answer(mrYes);
  op.Confirm();
  EXPECT_TRUE(second.load());
  EXPECT_FALSE(first.load());
  // Finalise with a flag that is not bound has no effect, even when called directly.
  op.Finalise(&first);
  EXPECT_TRUE(op.IsInitialised());
  op.Finalise(&second);
  EXPECT_FALSE(op.IsInitialised());
}

TEST_F(CancelOpTest, WorkerStopsWhenTheUserConfirms) {
  std::atomic<bool> flag{false};
  std::atomic<bool> started{false};
  std::atomic<int64_t> iterations{0};
  TThreadPool pool;
  pool.Run([&] {
    TCancelOpScope scope(CancelOp, &flag, QStringLiteral("Stop?"), QStringLiteral("The work had already finished."));
    // Raised after the scope has bound the flag. If the main thread confirmed before that, nothing
    // would be asked, the loop would never stop and Wait would not return.
    started = true;
    while (!CancelOp.Cancel()) iterations.fetch_add(1);
  });
  while (!started) std::this_thread::yield();
  Scripted().Answer(mrYes);
  CancelOp.Confirm();
  // The scope closes on the worker, so the binding is sure to be gone only after this wait. It
  // also keeps the locals alive for as long as the task uses them.
  pool.Wait();
  EXPECT_FALSE(CancelOp.IsInitialised());
  EXPECT_TRUE(flag.load());
}

TEST(Parallel, LoopsWriteEveryIndexAndBreakEarly) {
  // Separate int elements can be written from different threads without a race, which the packed
  // bits of a vector of bool would not allow. A value of 0 or 2 would reveal a skipped or repeated
  // index.
  std::vector<int> seen(10000, 0);
  ParallelFor(0, 10000, [&](int64_t i) { seen[i] += 1; });
  for (int v : seen) ASSERT_EQ(v, 1);

  std::atomic<int64_t> found{-1};
  // The result is false when a body called Break. The test does not count how many other indexes
  // still ran.
  const bool completed = ParallelFor(0, 1000000, [&](int64_t i, TLoopState& state) {
    if (i == 777) {
      found = i;
      state.Break();
    }
  });
  EXPECT_FALSE(completed);
  EXPECT_EQ(found.load(), 777);

  // An exception thrown in the loop body, whichever thread runs it, has to reach the caller.
  EXPECT_THROW(ParallelFor(0, 100, [](int64_t i) {
                 if (i == 50) throw std::runtime_error("boom");
               }),
               std::runtime_error);
}

TEST(Parallel, CpuCountLimitsTheLoop) {
  SetCPUCount(1);
  EXPECT_EQ(CPUCount(), 1);
  std::atomic<int> inside{0}, most{0};
  ParallelFor(0, 2000, [&](int64_t) {
    const int now = inside.fetch_add(1) + 1;
    int seen = most.load();
    // Keeps the highest count seen. A failed exchange reloads seen with the current maximum, so
    // the loop ends once now is stored or no longer larger.
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
    inside.fetch_sub(1);
  });
  EXPECT_EQ(most.load(), 1);
  // The limit is not tied to this test's scope, so it must not stay at 1 for the tests that
  // follow.
  SetCPUCount(0);
}

TEST(ThreadPool, RaisesTheTaskErrorOnWait) {
  TThreadPool pool;
  std::atomic<int> done{0};
  for (int i = 0; i < 4; ++i) pool.Run([&] { done.fetch_add(1); });
  pool.Run([] { throw std::runtime_error("task failed"); });
  EXPECT_THROW(pool.Wait(), std::runtime_error);
  // The failing task does not stop the others: all four have run by the time Wait throws.
  EXPECT_EQ(done.load(), 4);
  pool.Wait();  // the error is reported once
}
