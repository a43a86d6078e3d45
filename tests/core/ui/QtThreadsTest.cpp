// Progress from worker threads under the Qt platform: widgets are touched on
// the UI thread only, and a parallel loop started on the UI thread finishes
// however its workers report.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "core/Exceptions.h"
#include "core/Parallel.h"
#include "core/UpdateUI.h"
#include "core/ui/QtControls.h"
#include "core/ui/QtPlatform.h"
#include "tests/support/DeadlockWatchdog.h"
#include "tests/support/LoopWorkers.h"

namespace {

// Installs the Qt platform for one test and gives the scripted one back.
class QtThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FPrevious = &Platform();
    SetPlatform(&FPlatform);
    auto* layout = new QVBoxLayout(&FWindow);
    FBarWidget = new QProgressBar;
    FLabel = new QLabel;
    layout->addWidget(FBarWidget);
    layout->addWidget(FLabel);
    FWindow.show();
    QApplication::processEvents();
  }
  void TearDown() override { SetPlatform(FPrevious); }

  TQtPlatform FPlatform;
  IPlatform* FPrevious = nullptr;
  QWidget FWindow;
  QProgressBar* FBarWidget = nullptr;
  QLabel* FLabel = nullptr;
};

// The bar of the main window, counting every use off the UI thread.
class TThreadCheckingBar final : public IProgressBar {
 public:
  explicit TThreadCheckingBar(QProgressBar* Bar) : FBar(Bar) {}
  int Min() const override { return Checked().Min(); }
  int Max() const override { return Checked().Max(); }
  int Position() const override { return Checked().Position(); }
  void SetMin(int Value) override { Checked().SetMin(Value); }
  void SetMax(int Value) override { Checked().SetMax(Value); }
  void SetPosition(int Value) override { Checked().SetPosition(Value); }
  bool Visible() const override { return Checked().Visible(); }
  void SetVisible(bool Value) override { Checked().SetVisible(Value); }
  TProgressBarStyle Style() const override { return Checked().Style(); }
  void SetStyle(TProgressBarStyle Value) override { Checked().SetStyle(Value); }

  mutable std::atomic<int> OffUIThread{0};

 private:
  TQtProgressBar& Checked() const {
    if (!Platform().IsUIThread()) OffUIThread.fetch_add(1);
    return FBar;
  }
  mutable TQtProgressBar FBar;
};

}  // namespace

TEST_F(QtThreadsTest, LoopOnTheUIThreadFinishesWhileItsWorkersReportProgress) {
  constexpr int64_t Count = 200000;
  TThreadCheckingBar bar(FBarWidget);
  TQtStatusPanel panel(FLabel);
  std::atomic<int> statusOffUIThread{0};
  auto ui = std::make_shared<TUpdateUIThread>(
      &bar,
      [&](const QString& text) {
        if (!Platform().IsUIThread()) statusOffUIThread.fetch_add(1);
        panel.SetText(text);
      },
      nullptr);
  ui->Initialise(QStringLiteral("Levelling"), 0, static_cast<int>(Count));
  bool onWorkers = false;
  {
    TDeadlockWatchdog watchdog("a parallel loop on the UI thread reporting through TUpdateUIThread");
    onWorkers = ParallelForOnWorkers(Count, [&](int64_t i) {
      ui->StepProgress();
      if (i % 50000 == 0) ui->UpdateStatus(QStringLiteral("Levelling %1").arg(i));
    });
  }
  // Every step counted; the status of the workers arrived with the loop.
  EXPECT_EQ(ui->GetProgress(), Count);
  EXPECT_TRUE(FLabel->text().startsWith(QStringLiteral("Levelling ")));
  // The UI thread takes the last position a worker left once it handles its
  // events.
  QApplication::processEvents();
  EXPECT_GT(FBarWidget->value(), 0);
  EXPECT_LE(FBarWidget->value(), 100);
  ui->Finalise();
  EXPECT_TRUE(FLabel->text().isEmpty());
  EXPECT_FALSE(FBarWidget->isVisible());
  EXPECT_EQ(bar.OffUIThread.load(), 0);
  EXPECT_EQ(statusOffUIThread.load(), 0);
  if (!onWorkers) GTEST_SKIP() << "no loop worker joined";
}

TEST_F(QtThreadsTest, WaitingForTheUIThreadInsideItsLoopRaises) {
  if (CPUCount() < 2) GTEST_SKIP() << "a loop needs two processors to have workers";
  std::atomic<bool> workerCalled{false};
  TDeadlockWatchdog watchdog("a parallel loop whose worker synchronises with the UI thread");
  EXPECT_THROW(ParallelForOnWorkers(64,
                                    [&](int64_t) {
                                      if (Platform().IsUIThread()) return;
                                      workerCalled = true;
                                      Platform().Synchronize([] {});
                                    }),
               EVesk);
  EXPECT_TRUE(workerCalled.load());
}

// A long task on a thread of its own, as a run: its display changes wait for
// the UI thread, which serves them from its event loop, and a progress
// position it leaves is shown before its next display change.
TEST_F(QtThreadsTest, TaskReportsThroughTheEventLoop) {
  TThreadCheckingBar bar(FBarWidget);
  QStringList texts;
  QList<int> barAtText;
  auto ui = std::make_shared<TUpdateUIThread>(
      &bar,
      [&](const QString& text) {
        EXPECT_TRUE(Platform().IsUIThread());
        texts << text;
        barAtText << FBarWidget->value();
      },
      nullptr);
  QEventLoop loop;
  TThreadPool pool;
  {
    TDeadlockWatchdog watchdog("a task reporting through TUpdateUIThread");
    pool.Run([&] {
      ui->Initialise(QStringLiteral("Running"), 0, 10);
      ui->SetProgress(5);
      ui->UpdateStatus(QStringLiteral("Half way"));
      ui->SetProgress(10);
      ui->UpdateStatus(QStringLiteral("Done"));
      ui->Finalise();
      Platform().Queue([&loop] { loop.quit(); });
    });
    loop.exec();
    pool.Wait();
  }
  EXPECT_EQ(texts, (QStringList{QStringLiteral("Running"), QStringLiteral("Half way"), QStringLiteral("Done"), QString()}));
  // The bar when each text arrived ("Running" comes before the bar is set up).
  EXPECT_EQ(barAtText.mid(1), (QList<int>{50, 100, 100}));
  EXPECT_FALSE(FBarWidget->isVisible());
  EXPECT_EQ(bar.OffUIThread.load(), 0);
}
