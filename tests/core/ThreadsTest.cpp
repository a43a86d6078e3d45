// Thread contracts of progress reporting and parallel loops: a loop started
// on the UI thread never has its iterations wait for the UI thread, and what
// the reporters share between threads is never torn.
#include <gtest/gtest.h>

#include <QSet>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/Exceptions.h"
#include "core/Parallel.h"
#include "core/UpdateUI.h"
#include "tests/support/FakeControls.h"
#include "tests/support/LoopWorkers.h"
#include "tests/support/ScriptedPlatform.h"

namespace {
class UILoopTest : public ::testing::Test {
 protected:
  void SetUp() override { Scripted().Reset(); }

  // A status procedure that notes each text and whether it ran on the UI thread.
  TSetStatusProc RecordingStatus() {
    return [this](const QString& text) {
      std::lock_guard lock(FMutex);
      Texts << text;
      if (!Scripted().IsUIThread()) ++OffUIThread;
    };
  }

  std::mutex FMutex;
  QStringList Texts;
  int OffUIThread = 0;
};
}  // namespace

TEST_F(UILoopTest, DisplayChangesFromItsWorkersRunOnTheUIThreadBeforeTheLoopReturns) {
  TFakeProgressBar bar;
  auto ui = std::make_shared<TUpdateUIThread>(&bar, RecordingStatus(), nullptr);
  int renders = 0;
  ui->SetRenderProc([&] {
    ++renders;  // only ever on the UI thread, so unguarded
  });
  QSet<QString> expected;
  for (int i = 0; i < 2000; i += 100) expected << QString::number(i);
  const bool onWorkers = ParallelForOnWorkers(2000, [&](int64_t i) {
    if (i % 100 == 0) {
      ui->UpdateStatus(QString::number(i));
      ui->Render();
    }
  });
  // Nothing is left for later: every text arrived when the loop returned.
  {
    std::lock_guard lock(FMutex);
    EXPECT_EQ(QSet<QString>(Texts.begin(), Texts.end()), expected);
    EXPECT_EQ(OffUIThread, 0);
  }
  EXPECT_EQ(renders, expected.size());
  if (!onWorkers) GTEST_SKIP() << "no loop worker joined";
}

TEST_F(UILoopTest, WaitingForTheUIThreadFromItsWorkersRaisesInsteadOfHanging) {
  if (CPUCount() < 2) GTEST_SKIP() << "a loop needs two processors to have workers";
  std::atomic<int> ran{0};
  struct Case {
    const char* Name;
    std::function<void()> Call;
  } cases[] = {
      {"Synchronize", [&] { Platform().Synchronize([&] { ran.fetch_add(1); }); }},
      {"message dialog", [] { ShowMessage(QStringLiteral("from a worker")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::atomic<bool> workerCalled{false};
    EXPECT_THROW(ParallelForOnWorkers(64,
                                      [&](int64_t) {
                                        if (Scripted().IsUIThread()) return;
                                        workerCalled = true;
                                        c.Call();
                                      }),
                 EVesk);
    EXPECT_TRUE(workerCalled.load());
  }
  EXPECT_EQ(ran.load(), 0);
  EXPECT_TRUE(Scripted().Asked().empty());
}

TEST_F(UILoopTest, WorkLeftForTheUIThreadRunsAlsoWhenTheLoopFails) {
  if (CPUCount() < 2) GTEST_SKIP() << "a loop needs two processors to have workers";
  auto ui = std::make_shared<TUpdateUIThread>(nullptr, RecordingStatus(), nullptr);
  std::atomic<bool> left{false};
  EXPECT_THROW(ParallelForOnWorkers(64,
                                    [&](int64_t) {
                                      if (Scripted().IsUIThread() || left.exchange(true)) return;
                                      ui->UpdateStatus(QStringLiteral("left by a worker"));
                                      throw std::runtime_error("iteration failed");
                                    }),
               std::runtime_error);
  if (!left) GTEST_SKIP() << "no loop worker joined";
  std::lock_guard lock(FMutex);
  EXPECT_EQ(Texts, QStringList{QStringLiteral("left by a worker")});
  EXPECT_EQ(OffUIThread, 0);
}

TEST(ParallelLoops, OnlyLoopsTheUIThreadWaitsForForbidWaitingForIt) {
  struct Seen {
    std::atomic<int> Waited{0}, Free{0};
    void Note() { (UIThreadWaitsForCaller() ? Waited : Free).fetch_add(1); }
  };
  // A loop started on the UI thread, and loops nested in its iterations.
  Seen outer, nested;
  const bool onWorkers = ParallelForOnWorkers(8, [&](int64_t) {
    if (!Scripted().IsUIThread()) outer.Note();
    ParallelFor(0, 64, [&](int64_t) {
      if (!Scripted().IsUIThread()) nested.Note();
    });
  });
  EXPECT_EQ(outer.Free.load(), 0);
  EXPECT_EQ(nested.Free.load(), 0);
  if (onWorkers) {
    EXPECT_GT(outer.Waited.load(), 0);
  }
  EXPECT_FALSE(UIThreadWaitsForCaller());  // the UI thread itself

  // A loop of a long task: the UI thread is free to serve its iterations.
  Seen task;
  TThreadPool pool;
  pool.Run([&] { ParallelFor(0, 1000, [&](int64_t) { task.Note(); }); });
  pool.Wait();
  EXPECT_EQ(task.Waited.load(), 0);
  EXPECT_EQ(task.Free.load(), 1000);
  EXPECT_FALSE(DeferToUIThread([] {}));
}

// A render procedure replaced on one thread while another renders must never
// be seen half-written.
TEST(UpdateUIRenderProc, ReplacedWhileAnotherThreadRenders) {
  TUpdateUI ui(nullptr, nullptr, nullptr);
  constexpr int Rounds = 20000;
  std::atomic<int64_t> rendered{0};
  std::atomic<bool> stop{false};
  std::thread renderer([&] {
    while (!stop.load()) {
      ui.Render();
      if (TRenderProc proc = ui.GetRenderProc()) proc();
    }
  });
  for (int i = 0; i < Rounds; ++i) {
    // A capture on the heap, as the views' procedures have.
    auto payload = std::make_shared<std::vector<int>>(16, i);
    ui.SetRenderProc([payload, &rendered] { rendered.fetch_add(payload->at(15) >= 0 ? 1 : 0); });
  }
  stop = true;
  renderer.join();
  ui.SetRenderProc(nullptr);
  ui.Render();
  EXPECT_FALSE(ui.GetRenderProc());
}

// A sized pool runs no more tasks at once than its size; the others wait
// their turn and start as soon as the size is raised.
TEST(ThreadPoolSize, LimitsTasksRunningAtOnce) {
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0, most = 0, finished = 0;
  bool release = false;
  const auto task = [&] {
    std::unique_lock lock(mutex);
    most = std::max(most, ++running);
    changed.notify_all();
    changed.wait(lock, [&] { return release; });
    --running;
    ++finished;
  };
  const auto reaches = [&](int Count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(60), [&] { return running == Count; });
  };

  TThreadPool pool;
  pool.SetSize(2);
  EXPECT_EQ(pool.Size(), 2);
  for (int i = 0; i < 5; ++i) pool.Run(task);
  ASSERT_TRUE(reaches(2));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // room for a third to start wrongly
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(running, 2);
  }
  pool.SetSize(4);
  ASSERT_TRUE(reaches(4)) << "raising the size starts waiting tasks";
  {
    std::lock_guard lock(mutex);
    release = true;
    changed.notify_all();
  }
  pool.Wait();
  EXPECT_EQ(finished, 5);
  EXPECT_EQ(most, 4);
}

// A size set lower than the threads the pool has already started (it was
// larger, or unbounded) still bounds the tasks running at once: a pool held
// by one waiting task keeps the next task waiting.
TEST(ThreadPoolSize, ALowerSizeBoundsThreadsStartedBefore) {
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0, most = 0;
  bool release = false;
  const auto task = [&] {
    std::unique_lock lock(mutex);
    most = std::max(most, ++running);
    changed.notify_all();
    changed.wait(lock, [&] { return release; });
    --running;
  };
  const auto reaches = [&](int Count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(60), [&] { return running == Count; });
  };
  const auto releaseAll = [&] {
    std::lock_guard lock(mutex);
    release = true;
    changed.notify_all();
  };

  TThreadPool pool;
  for (int i = 0; i < 3; ++i) pool.Run(task);
  ASSERT_TRUE(reaches(3)) << "an unbounded pool starts every task";
  releaseAll();
  pool.Wait();

  {
    std::lock_guard lock(mutex);
    release = false;
    most = 0;
  }
  pool.SetSize(1);
  for (int i = 0; i < 3; ++i) pool.Run(task);
  ASSERT_TRUE(reaches(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // room for a second to start wrongly
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(running, 1);
  }
  releaseAll();
  pool.Wait();
  EXPECT_EQ(most, 1);
}
