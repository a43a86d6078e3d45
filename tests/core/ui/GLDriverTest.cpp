// The display's GL driver stays loaded to the leak check at exit, whatever
// the processor: the test main keeps it (tests/support/GLDriver.h). Mesa's
// driver leaks a block at its set-up on some processors only, so the check
// of the leak report uses a stand-in driver that always leaks, built as the
// driver is and unloaded as the display unloads the driver: when the
// application object goes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/GLDriver.h"

// The stand-in's leak is one that the suppressions accept by the driver's
// name, as scripts/lsan.supp accepts Mesa's: named only while the driver
// is loaded.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:vesk_fake_dri\n";
}

namespace GLDriverTest {

std::vector<std::string> LoadedGLDrivers() {
  std::vector<std::string> drivers;
  dl_iterate_phdr(
      [](dl_phdr_info* Info, size_t, void* Data) {
        if (Info->dlpi_name && IsGLDriverFile(Info->dlpi_name))
          static_cast<std::vector<std::string>*>(Data)->emplace_back(Info->dlpi_name);
        return 0;
      },
      &drivers);
  return drivers;
}

// The drivers that must still be loaded when the program exits.
std::vector<std::string>& Watched() {
  static std::vector<std::string> watched;
  return watched;
}

void CheckWatchedAtExit() {
  const std::vector<std::string> loaded = LoadedGLDrivers();
  for (const std::string& driver : Watched()) {
    bool found = false;
    for (const std::string& name : loaded) found = found || name == driver;
    if (found) continue;
    std::fprintf(stderr,
                 "vesk-test: ERROR the GL driver %s was unloaded with the display, before the leak check at exit "
                 "(GLDriver.TheDisplaysDriverIsStillLoadedAtExit)\n",
                 driver.c_str());
    std::fflush(stderr);
    std::_Exit(70);
  }
}

void* FakeDriver = nullptr;

// Mesa's driver, loaded with the application object's shared GL context, is
// still there after the application object and its display have gone:
// checked at exit, where the leak check runs.
TEST(GLDriver, TheDisplaysDriverIsStillLoadedAtExit) {
  const std::vector<std::string> drivers = LoadedGLDrivers();
  ASSERT_FALSE(drivers.empty()) << "the application object's shared GL context loaded no GL driver";
  Watched() = drivers;
  ASSERT_EQ(std::atexit(CheckWatchedAtExit), 0);
}

// A block leaked inside a driver that the display unloads when it closes:
// without the driver kept, the leak's frames belong to no module at the
// leak check, the suppression by the driver's name cannot match, and the
// program ends with LeakSanitizer's report ("Direct leak of 128 byte(s)",
// "<unknown module>") after its last case.
TEST(GLDriver, ALeakOfADriverTheDisplayUnloadsIsNamedAtExit) {
  FakeDriver = dlopen(VESK_FAKE_GL_DRIVER, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(FakeDriver, nullptr) << dlerror();
  using TInit = int (*)();
  const auto init = reinterpret_cast<TInit>(dlsym(FakeDriver, "vesk_fake_driver_init"));
  ASSERT_NE(init, nullptr) << dlerror();
  EXPECT_EQ(init(), 1);
  // Unloaded as the display unloads its driver: with the application object.
  qAddPostRoutine([] {
    dlclose(FakeDriver);
    FakeDriver = nullptr;
  });
}

}  // namespace GLDriverTest
