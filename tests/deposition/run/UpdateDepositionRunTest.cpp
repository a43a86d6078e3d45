// The run's progress sink: from the run's worker, the views and then the
// summary are refreshed on the UI thread while the worker waits; a sink
// without a render-views procedure, or before the run gave its update-GL
// procedure, refreshes the summary alone.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "deposition/run/UpdateDepositionRun.h"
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

}  // namespace UpdateDepositionRunTest
