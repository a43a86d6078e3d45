/*
 * Checks the environment options: their defaults, how they are read from and written to an ini
 * file, and how the stored processor count reaches the parallel loops. Reading the options also
 * sets the shared processor count, so the fixture resets it after a test. A whole environment file
 * carries a verify text as well; the options are read whatever it says, but the window placement
 * callback runs only when it matches.
 */
#include <gtest/gtest.h>

#include "core/EnvironmentSettings.h"
#include "core/Parallel.h"
#include "core/Undo.h"
#include "core/VeskIniFile.h"
#include "tests/core/IniParser.h"
#include "tests/core/SettingsFixture.h"

class EnvironmentSettings : public SettingsFolderTest {
 protected:
  // The processor count is shared by the whole program and would otherwise carry over into the
  // next test. 0 lifts the limit. The base class's clean-up comes last.
  void TearDown() override {
    SetCPUCount(0);
    SettingsFolderTest::TearDown();
  }
};

TEST_F(EnvironmentSettings, DefaultsAndTheDeleteLimit) {
  TEnvironmentSettings settings;
  EXPECT_TRUE(settings.AskBeforeDeleteList);
  EXPECT_TRUE(settings.ConfirmSaveOverExistingFile);
  EXPECT_TRUE(settings.CPU.Auto);
  EXPECT_EQ(settings.CPU.FCount, TCPU::MachineCount());
  EXPECT_EQ(settings.CPU.Count(), TCPU::MachineCount());
  // The limit is exclusive: deleting 10000 items asks nothing, 10001 asks.
  EXPECT_FALSE(settings.ConfirmDataDelete(10000));
  EXPECT_TRUE(settings.ConfirmDataDelete(10001));
  // Both calls must accept a null ini file and return without failing.
  settings.ReadData(nullptr);
  settings.WriteData(nullptr);
}

TEST_F(EnvironmentSettings, TheProcessorSettingDrivesTheParallelLoops) {
  SetCPUCount(0);
  // Taken after the count is set to 0, so it is the unlimited number that automatic mode must
  // bring back at the end of the test.
  const int all = CPUCount();
  WriteBytes(QStringLiteral("env.ini"),
             "[Environment Options]\r\nAskBeforeDeleteList=0\r\nCPUAuto=0\r\nCPUCount=2\r\n");
  TEnvironmentSettings settings;
  TVeskIniFile ini(QStringLiteral("env.ini"));
  settings.ReadData(&ini);
  EXPECT_FALSE(settings.AskBeforeDeleteList);
  EXPECT_TRUE(settings.ConfirmSaveOverExistingFile);
  EXPECT_FALSE(settings.CPU.Auto);
  EXPECT_EQ(settings.CPU.Count(), 2);
  EXPECT_EQ(CPUCount(), 2);
  // A count the options dialog cannot take (it offers 1 to 4096) reads as a
  // missing one: the machine's.
  for (int stored : {0, -1, 4097, 2000000000}) {
    // The bad count is written to the same ini object and read again. The result must not be the 2
    // left from the earlier read, nor the stored number.
    ini.WriteInteger(QStringLiteral("Environment Options"), QStringLiteral("CPUCount"), stored);
    settings.ReadData(&ini);
    EXPECT_EQ(settings.CPU.Count(), TCPU::MachineCount()) << stored;
    EXPECT_EQ(CPUCount(), TCPU::MachineCount()) << stored;
  }
  // A count set in memory below 1 still leaves one processor working.
  settings.CPU.FCount = 0;
  EXPECT_EQ(settings.CPU.Count(), 1);
  ini.WriteBool(QStringLiteral("Environment Options"), QStringLiteral("CPUAuto"), true);
  settings.ReadData(&ini);
  EXPECT_EQ(CPUCount(), all);
}

// The expected bytes fix the order: verify text, then what the callback writes, then the options.
// Count 3 is read back as an explicit setting because CPUAuto is 0.
TEST_F(EnvironmentSettings, OnlyAVerifiedFileGivesThePlacement) {
  TEnvironmentSettings settings;
  settings.ConfirmSaveOverExistingFile = false;
  settings.CPU.Auto = false;
  settings.CPU.FCount = 3;
  WriteEnvironmentFile(QStringLiteral("Vesk TD.ini"), settings,
                       [](TVeskIniFile& ini) { ini.WriteInteger(QStringLiteral("Window"), QStringLiteral("Left"), 120); });
  EXPECT_EQ(FileBytes(QStringLiteral("Vesk TD.ini")),
            QByteArray("[Verify]\r\nVerify=Vesk Environment File\r\n\r\n[Window]\r\nLeft=120\r\n\r\n"
                       "[Environment Options]\r\nAskBeforeDeleteList=1\r\nConfirmSaveOverExistingFile=0\r\n"
                       "CPUAuto=0\r\nCPUCount=3\r\n"));
  EXPECT_EQ(ParseIniIndependently(IniPath(QStringLiteral("Vesk TD.ini"))).size(), 3);

  // Counts the calls of the placement callback. It must stay at 1 once the verify text is wrong or
  // the file is missing.
  int layoutReads = 0;
  const TIniLayoutProc readLayout = [&](TVeskIniFile&) { ++layoutReads; };
  TEnvironmentSettings read;
  EXPECT_TRUE(ReadEnvironmentFile(QStringLiteral("Vesk TD.ini"), read, readLayout));
  EXPECT_EQ(layoutReads, 1);
  EXPECT_FALSE(read.ConfirmSaveOverExistingFile);
  EXPECT_EQ(read.CPU.Count(), 3);

  // Another verify text: the options are read, the placement is not.
  TVeskIniFile(QStringLiteral("Vesk TD.ini")).WriteString(QStringLiteral("Verify"), QStringLiteral("Verify"),
                                                          QStringLiteral("Some Other File"));
  TEnvironmentSettings other;
  EXPECT_FALSE(ReadEnvironmentFile(QStringLiteral("Vesk TD.ini"), other, readLayout));
  EXPECT_EQ(layoutReads, 1);
  EXPECT_EQ(other.CPU.Count(), 3);
  // No file at all: defaults, no placement.
  TEnvironmentSettings fresh;
  EXPECT_FALSE(ReadEnvironmentFile(QStringLiteral("missing.ini"), fresh, readLayout));
  EXPECT_TRUE(fresh.CPU.Auto);
}
