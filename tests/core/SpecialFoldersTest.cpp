/*
 * Checks how the settings and data folders are derived from environment variables, and that nested
 * folders can be created. TEnvScope changes one variable for the length of a test and puts it back
 * afterwards, so the tests leave the process environment as they found it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <cstdlib>

#include "core/SpecialFolders.h"
#include "core/Vars.h"
#include "tests/support/TempDir.h"

namespace {
// Restores an environment variable when it goes out of scope.
class TEnvScope {
 public:
  TEnvScope(const char* name, const char* value) : FName(name) {
    // The old value is copied into a string because a later setenv or unsetenv may invalidate the
    // pointer that getenv returned.
    if (const char* old = std::getenv(name)) FOld = old, FHad = true;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~TEnvScope() {
    if (FHad)
      setenv(FName, FOld.c_str(), 1);
    else
      unsetenv(FName);
    // Scopes end in reverse order, so the last one to go recomputes the folders with every
    // variable restored.
    InitialiseSpecialFolders();
  }

 private:
  const char* FName;
  std::string FOld;
  bool FHad = false;
};
}  // namespace

TEST(SpecialFolders, FollowTheXdgFolders) {
  TEnvScope config("XDG_CONFIG_HOME", "/tmp/vesk-config");
  TEnvScope data("XDG_DATA_HOME", "/tmp/vesk-data");
  InitialiseSpecialFolders();
  EXPECT_EQ(AppDataFolder, QStringLiteral("/tmp/vesk-config/"));
  EXPECT_EQ(CommonAppDataFolder, QStringLiteral("/tmp/vesk-data/"));
  EXPECT_EQ(AddOnsFolder, QStringLiteral("/tmp/vesk-data/Vesk/Add-Ons/"));
  EXPECT_TRUE(GetSpecialFolder(5).isEmpty());
}

// GetSpecialFolder is called without InitialiseSpecialFolders in between, so it must read the
// environment at the time of the call.
TEST(SpecialFolders, RelativeXdgValuesFallBackToHome) {
  TEnvScope config("XDG_CONFIG_HOME", "relative/path");
  TEnvScope home("HOME", "/home/someone");
  EXPECT_EQ(GetSpecialFolder(CSIDL_APPDATA), QStringLiteral("/home/someone/.config/"));
  TEnvScope data("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(GetSpecialFolder(CSIDL_COMMON_APPDATA), QStringLiteral("/home/someone/.local/share/"));
}

TEST(SpecialFolders, ForceDirectoriesCreatesParents) {
  TTempDir dir;
  const QString deep = dir.File(QStringLiteral("a/b/c"));
  EXPECT_TRUE(ForceDirectories(deep));
  EXPECT_TRUE(QDir(deep).exists());
  EXPECT_FALSE(ForceDirectories(QString()));
}
