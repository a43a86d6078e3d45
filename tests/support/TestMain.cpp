// Test program entry: settings folders in a temporary place, a scripted
// platform, Qt's warnings checked, and a Qt application object unless
// tests are only listed.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/FileData.h"
#include "core/SpecialFolders.h"
#include "tests/support/GLDriver.h"
#include "tests/support/QtMessages.h"
#include "tests/support/ScriptedPlatform.h"

#ifdef VESK_TEST_GUI
#include <QApplication>

#include "core/ui/ApplicationAttributes.h"
using TTestApplication = QApplication;
#else
#include <QCoreApplication>
using TTestApplication = QCoreApplication;
#endif

namespace {

// Each case starts from a scripted platform that no earlier case touched,
// and with the program's changed mark clear: a case that changed a document
// of its own (no window to clear the mark) must not leave the next case's
// window asking whether to save on close. A GL driver the case loaded stays
// loaded to the leak check at exit (tests/support/GLDriver.h).
class TEndCaseListener final : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    Scripted().EndCase();
    ModelDataChanged = false;
    KeepGLDriversLoaded();
  }
};

}  // namespace

int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0) listing = true;
  ::testing::InitGoogleTest(&argc, argv);

  QTemporaryDir home;
  if (!home.isValid()) return 2;
  const QByteArray config = (home.path() + QStringLiteral("/config")).toLocal8Bit();
  const QByteArray data = (home.path() + QStringLiteral("/data")).toLocal8Bit();
  setenv("XDG_CONFIG_HOME", config.constData(), 1);
  setenv("XDG_DATA_HOME", data.constData(), 1);
  InitialiseSpecialFolders();

  std::unique_ptr<TTestApplication> app;
#ifdef VESK_TEST_GUI
  // As in the program: the views' GL contexts share their objects, and
  // native windows stay with the windows that ask for them.
  SetApplicationAttributes();
#endif
  // Qt's warnings fail the case that caused them.
  InstallQtMessageCheck();
  if (!listing) app = std::make_unique<TTestApplication>(argc, argv);
  // The application object's shared GL context has loaded the display's GL
  // driver; the display unloads it when it closes with the application
  // object, before the leak check at exit, which then cannot name the
  // driver's frames (and ThreadSanitizer stops the program when a library
  // its suppressions name goes).
  KeepGLDriversLoaded();
  TScriptedPlatform platform;
  SetPlatform(&platform);
  ::testing::UnitTest::GetInstance()->listeners().Append(new TEndCaseListener);
  const int result = RUN_ALL_TESTS();
  SetPlatform(nullptr);
  return result;
}
