// The run's progress sink: from the run's worker, the views and then the
// summary are refreshed on the UI thread while the worker waits; a sink
// without a render-views procedure, or before the run gave its update-GL
// procedure, refreshes the summary alone.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "deposition/run/UpdateDepositionRun.h"
#include "tests/support/FakeControls.h"
#include "tests/support/ScriptedPlatform.h"

namespace UpdateDepositionRunTest {

TEST(UpdateDepositionRun, ViewsThenSummaryOnTheUIThread) {
  struct TCase {
    const char* Name;
    bool RenderViews, UpdateGL;
    std::vector<std::string> Calls;
  };
  const TCase cases[] = {
      {"both procedures", true, true, {"render", "update-gl", "summary"}},
      {"no render-views procedure", false, true, {"summary"}},
      {"no update-GL procedure yet", true, false, {"summary"}},
  };
  const std::thread::id ui = std::this_thread::get_id();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> calls;
    bool offUIThread = false;
    const auto note = [&](const char* Call) {
      calls.push_back(Call);
      if (std::this_thread::get_id() != ui) offUIThread = true;
    };
    TRenderViewsProc render;
    if (c.RenderViews)
      render = [&](const TUpdateGLProc& UpdateGL) {
        note("render");
        if (UpdateGL) UpdateGL();
      };
    auto sink = std::make_shared<TUpdateDepositionRun>(nullptr, nullptr, [&] { note("summary"); }, render);
    if (c.UpdateGL) sink->SetUpdateGL([&] { note("update-gl"); });
    const int before = Scripted().UIThreadCalls();
    Scripted().RunOnWorker([&] { sink->Update(); });
    EXPECT_EQ(calls, c.Calls);
    EXPECT_FALSE(offUIThread);
    EXPECT_EQ(Scripted().UIThreadCalls() - before, static_cast<int>(c.Calls.size() > 1 ? 2 : 1));
  }
}

TEST(UpdateDepositionRun, StatusReachesTheUIThread) {
  const std::thread::id ui = std::this_thread::get_id();
  QString shown;
  bool onUI = false;
  auto sink = std::make_shared<TUpdateDepositionRun>(
      nullptr,
      [&](const QString& Text) {
        shown = Text;
        onUI = std::this_thread::get_id() == ui;
      },
      nullptr, nullptr);
  IUpdateUIPtr asUI = sink;
  Scripted().RunOnWorker([&] { asUI->UpdateStatus(QStringLiteral("Running Deposition Model")); });
  EXPECT_EQ(shown, QStringLiteral("Running Deposition Model"));
  EXPECT_TRUE(onUI);
  sink->Update();  // no procedures: nothing to do
}

// Each move of the bar recomposes the window: a run that posts its
// refreshes moves it at most once an interval, and the position held back
// shows when the interval has gone by; a run that waits moves it at every
// step.
TEST(UpdateDepositionRun, PostingMovesTheBarAtMostOnceAnInterval) {
  struct TCase {
    const char* Name;
    bool Waits;
    std::vector<int> AtOnce;
  };
  for (const TCase& c : {TCase{"waiting", true, {0, 10, 20, 30}}, TCase{"posting", false, {0}}}) {
    SCOPED_TRACE(c.Name);
    TFakeProgressBar bar;
    auto sink = std::make_shared<TUpdateDepositionRun>(&bar, nullptr, nullptr, nullptr);
    sink->SetWaitForUI(c.Waits);
    // On a busy machine the steps may take longer than an interval: then
    // one more move is due for each interval gone by, and no more.
    const auto began = std::chrono::steady_clock::now();
    Scripted().RunOnWorker([&] { sink->InitialiseProgress(1, 0, 10); });
    ASSERT_TRUE(bar.Visible());
    // A move that costs the UI thread 2 ms or more (a busy machine) holds
    // the next ones back for a while, waiting or not: every step shows at
    // once only where each cost less.
    auto dearest = std::chrono::steady_clock::duration::zero();
    for (int step = 1; step <= 3; ++step) {
      const auto stepBegan = std::chrono::steady_clock::now();
      Scripted().RunOnWorker([&] { sink->SetProgress(step); });
      Scripted().ProcessMessages();
      dearest = std::max(dearest, std::chrono::steady_clock::now() - stepBegan);
    }
    const auto intervals = (std::chrono::steady_clock::now() - began) / TUpdateDepositionRun::BarInterval;
    if (c.Waits && dearest >= std::chrono::milliseconds(2)) {
      EXPECT_TRUE(std::is_sorted(bar.Positions.begin(), bar.Positions.end()));
      EXPECT_TRUE(std::includes(c.AtOnce.begin(), c.AtOnce.end(), bar.Positions.begin(), bar.Positions.end()));
      EXPECT_FALSE(bar.Positions.empty() || bar.Positions.front() != 0) << "the count's start shows at once";
    } else if (c.Waits || intervals == 0) {
      EXPECT_EQ(bar.Positions, c.AtOnce);
    } else {
      EXPECT_LE(bar.Positions.size(), static_cast<std::size_t>(1 + intervals));
    }
    EXPECT_EQ(sink->GetProgress(), 3);
    const auto start = std::chrono::steady_clock::now();
    while (bar.Position() != 30 && std::chrono::steady_clock::now() - start < std::chrono::minutes(1)) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(bar.Position(), 30) << "the last position shows";
    if (!c.Waits) {
      // Every move after the first waited an interval, counted to now: a
      // busy machine may have shown a position held back before the last
      // one came (the reporter itself holds back a move that came too soon
      // after a dear one), but never more moves than intervals.
      const auto gone = (std::chrono::steady_clock::now() - began) / TUpdateDepositionRun::BarInterval;
      EXPECT_TRUE(std::is_sorted(bar.Positions.begin(), bar.Positions.end()));
      EXPECT_EQ(bar.Positions.front(), 0);
      EXPECT_LE(bar.Positions.size(), static_cast<std::size_t>(1 + gone)) << ::testing::PrintToString(bar.Positions);
    }
    // The bar hidden at the end takes no held position later.
    Scripted().RunOnWorker([&] { sink->Finalise(); });
    EXPECT_FALSE(bar.Visible());
  }
}

// A posting run's new count does not wait for the UI thread: the worker
// goes on while the UI thread is busy, the bar is readied for the count
// when the UI thread gets there, at the position the worker reached by
// then; a run that waits sees the bar readied before it goes on.
TEST(UpdateDepositionRun, APostingRunStartsACountWithoutWaiting) {
  for (const bool waits : {false, true}) {
    SCOPED_TRACE(waits ? "waiting" : "posting");
    TFakeProgressBar bar;
    auto sink = std::make_shared<TUpdateDepositionRun>(&bar, nullptr, nullptr, nullptr);
    sink->SetWaitForUI(waits);
    Scripted().SetServingUIThread(true);
    std::promise<void> counted;
    std::future<void> done = counted.get_future();
    std::thread worker([&] {
      sink->InitialiseProgress(1, 10, 20);
      sink->SetProgress(15);
      counted.set_value();
    });
    // The UI thread busy: a posting worker gets through without it (waited
    // for as long as a loaded machine may take to run it); a waiting one
    // does not.
    const bool through = done.wait_for(std::chrono::minutes(waits ? 0 : 2)) == std::future_status::ready;
    EXPECT_EQ(through, !waits);
    while (done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) Scripted().ProcessMessages();
    worker.join();
    Scripted().ProcessMessages();
    Scripted().SetServingUIThread(false);
    EXPECT_TRUE(bar.Visible());
    EXPECT_EQ(bar.Position(), 50);
    EXPECT_EQ(sink->GetProgress(), 15);
    QCoreApplication::processEvents();
  }
}

// The window's end step follows the run's Finalise: held, Finalise on the
// UI thread leaves the bar and status to the step, which makes them (and
// a refresh still asked for) in one go; not held, Finalise makes them.
TEST(UpdateDepositionRun, AHeldFinaliseIsMadeByItsOwner) {
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held ? "held" : "not held");
    TFakeProgressBar bar;
    QString status = QStringLiteral("Running Deposition Model");
    auto sink = std::make_shared<TUpdateDepositionRun>(&bar, [&](const QString& Text) { status = Text; }, nullptr,
                                                       nullptr);
    sink->InitialiseProgress(1, 0, 10);
    ASSERT_TRUE(bar.Visible());
    sink->HoldFinalise(held);
    sink->Finalise();
    EXPECT_EQ(bar.Visible(), held);
    EXPECT_EQ(status.isEmpty(), !held);
    sink->FinaliseHeld();
    EXPECT_FALSE(bar.Visible());
    EXPECT_TRUE(status.isEmpty());
    // Made once: a second call changes nothing the owner set since.
    bar.SetVisible(true);
    sink->FinaliseHeld();
    EXPECT_TRUE(bar.Visible());
  }
}

}  // namespace UpdateDepositionRunTest
