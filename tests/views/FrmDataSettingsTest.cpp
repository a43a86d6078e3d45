// The form's environment file (placement and options), the property
// editor's state, and the program's folders.
#include <QDir>
#include <QFileInfo>

#include "core/EnvironmentSettings.h"
#include "core/SpecialFolders.h"
#include "core/VeskIniFile.h"
#include "core/ui/FrmProperty.h"
#include "tests/support/ExternalProgram.h"
#include "tests/views/ViewsTestSupport.h"

namespace {

// The tests write or read the settings files directly and compare them with what a form, often a
// freshly made one, does with them.
class FrmDataSettingsTest : public TFormTest {
 protected:
  // The file name is the form's GetEnvironmentName plus ".ini"; the two have to agree or the form
  // would not read what the tests write.
  static QString EnvironmentFile() { return IniFolder() + QStringLiteral("Vesk Data Form.ini"); }
  // A fresh form reading the files as they are now.
  void Restart() {
    // The old form is destroyed first, since a single reset would build the new one while the old
    // still existed. The tests rely on this destruction leaving the environment file alone, as
    // they have just filled it.
    Form.reset();
    Form.reset(TFrmData::Create<TFrmTestData>());
  }
};

// A first start (no file) keeps the designed placement and writes a complete
// file on close, which other tools read.
TEST_F(FrmDataSettingsTest, FirstStartWritesACompleteFile) {
  // Python's own parser reads the file, so a mistake shared by the program's reader and writer
  // cannot hide.
  const QString python = PythonWith("configparser");
  if (python.isEmpty()) GTEST_SKIP() << "no python3";
  ASSERT_FALSE(QFileInfo::exists(EnvironmentFile()));
  // A size set here must turn up in the file, which shows that closing stores the current
  // placement and not the designed one.
  Form->resize(640, 480);
  Form->move(120, 90);
  Form->EnvironmentOptions()->ConfirmSaveOverExistingFile = false;
  ASSERT_TRUE(Form->FormClose());
  // Setting optionxform to str keeps the case of the keys, which the parser would otherwise lower.
  // The parser also rejects a repeated section or key, and that would show as a non-zero exit
  // code.
  const TProgramResult result = RunProgram(
      python, {QStringLiteral("-c"),
               QStringLiteral("import sys, configparser\nc = configparser.ConfigParser()\nc.optionxform = str\n"
                              "c.read(sys.argv[1], encoding='cp1252')\n"
                              "for s in c.sections():\n    for k, v in c[s].items(): print(s + '/' + k + '=' + v)"),
               EnvironmentFile()});
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  const QStringList lines = result.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  for (const char* expected : {"Verify/Verify=Vesk Environment File", "Window/Width=640", "Window/Height=480",
                               "Window/State=Normal", "Environment Options/AskBeforeDeleteList=1",
                               "Environment Options/ConfirmSaveOverExistingFile=0", "Environment Options/CPUAuto=1"})
    EXPECT_TRUE(lines.contains(QLatin1String(expected))) << expected << "\n" << result.Output.toStdString();
  // The position can be shifted by the window system and the processor count depends on the
  // machine, so only the presence of these keys, once each, is checked.
  for (const char* key : {"Window/Left=", "Window/Top=", "Environment Options/CPUCount="})
    EXPECT_EQ(lines.filter(QLatin1String(key)).size(), 1) << key;
}

// The placement is read only from a file that carries the verify text; the
// options are read in any case.
TEST_F(FrmDataSettingsTest, VerifyTextGatesThePlacementOnly) {
  // The width is taken before any file exists, so it is the designed one.
  const int designed = Form->width();
  for (const QString& verify : {QStringLiteral("Some Other File"), QStringLiteral("Vesk Environment File")}) {
    SCOPED_TRACE(verify.toStdString());
    {
      // The inner block ends the life of the ini object before the new form opens the same file.
      TVeskIniFile ini(EnvironmentFile());
      ini.WriteString(QStringLiteral("Verify"), QStringLiteral("Verify"), verify);
      ini.WriteString(QStringLiteral("Window"), QStringLiteral("State"), QStringLiteral("Normal"));
      // The 77 extra pixels make a width that was read differ from the designed one, so the two
      // outcomes cannot be confused.
      ini.WriteInteger(QStringLiteral("Window"), QStringLiteral("Width"), designed + 77);
      ini.WriteBool(QStringLiteral("Environment Options"), QStringLiteral("AskBeforeDeleteList"), false);
    }
    Restart();
    // A form without a file has this option on, so finding it off proves that the file was read,
    // even under the wrong verify text.
    EXPECT_FALSE(Form->EnvironmentOptions()->AskBeforeDeleteList);
    EXPECT_EQ(Form->width(), verify.startsWith(QLatin1String("Vesk")) ? designed + 77 : designed);
    QFile::remove(EnvironmentFile());
  }
}

TEST_F(FrmDataSettingsTest, StoredPlacement) {
  const QRect desktop = DesktopRect();
  struct TCase {
    const char* State;
    int Left, Width;
    bool Maximised;
    int ExpectLeft, ExpectWidth;
  };
  const int designed = Form->width();
  // A stored width of 10 is raised to 50. A left at the desktop's right edge lies inside the last
  // 50 pixels and becomes 0, while its width of 700 is kept.
  for (const TCase& c : {TCase{"Maximised", 200, 900, true, 200, designed}, TCase{"Normal", 120, 10, false, 120, 50},
                         TCase{"Normal", desktop.right(), 700, false, 0, 700}}) {
    SCOPED_TRACE(c.State);
    {
      TVeskIniFile ini(EnvironmentFile());
      // Without this text the form would ignore the placement below.
      ini.WriteString(QStringLiteral("Verify"), QStringLiteral("Verify"), QStringLiteral("Vesk Environment File"));
      ini.WriteString(QStringLiteral("Window"), QStringLiteral("State"), QLatin1String(c.State));
      ini.WriteInteger(QStringLiteral("Window"), QStringLiteral("Left"), c.Left);
      ini.WriteInteger(QStringLiteral("Window"), QStringLiteral("Top"), 80);
      ini.WriteInteger(QStringLiteral("Window"), QStringLiteral("Width"), c.Width);
      ini.WriteInteger(QStringLiteral("Window"), QStringLiteral("Height"), 400);
    }
    Restart();
    EXPECT_EQ((Form->windowState() & Qt::WindowMaximized) != 0, c.Maximised);
    EXPECT_EQ(Form->x(), c.ExpectLeft) << "a left outside the desktop less 50 pixels reads as 0";
    // A maximised window takes its width from the screen, so the stored width is compared for
    // normal windows only.
    if (!c.Maximised) {
      EXPECT_EQ(Form->width(), c.ExpectWidth);
    }
    Form->setWindowState(Qt::WindowNoState);
    QFile::remove(EnvironmentFile());
  }
  // A maximised form writes "Maximised".
  Form->setWindowState(Qt::WindowMaximized);
  // Passing true makes the form write the file, without having to close it.
  Form->EnvironmentFile(true);
  EXPECT_EQ(TVeskIniFile(EnvironmentFile()).ReadString(QStringLiteral("Window"), QStringLiteral("State"), QString()),
            QStringLiteral("Maximised"));
}

// Whether the property editor was open is kept in the program's settings.
TEST_F(FrmDataSettingsTest, PropertyEditorState) {
  TStringArray strings;
  auto* line = dynamic_cast<TListNode3DLine*>(strings.AddNew(0));
  line->Add();
  Form->SetDataArray(&strings);
  Form->actViewPropertiesExecute();
  ASSERT_NE(FrmPropertyEdit, nullptr);
  // Destroying the form stores whether the editor was open. It also has to happen before the local
  // string array goes out of scope.
  Form.reset();
  EXPECT_EQ(FrmPropertyEdit, nullptr) << "the editor goes with its form";
  // The default is the opposite of the expected value, here and in the later check, so a missing
  // key cannot pass.
  EXPECT_TRUE(TVeskIniFile(DefaultIniName()).ReadBool(QStringLiteral("PropertyEditor"), QStringLiteral("Visible"), false));
  Form.reset(TFrmData::Create<TFrmTestData>());
  EXPECT_EQ(FrmPropertyEdit, nullptr) << "with no list showing, there is nothing to edit";
  // This form never opened the editor, so its end stores false over the earlier true.
  Form.reset();
  EXPECT_FALSE(TVeskIniFile(DefaultIniName()).ReadBool(QStringLiteral("PropertyEditor"), QStringLiteral("Visible"), true));
  // The fixture is left with a form again, as it was when the test began.
  Form.reset(TFrmData::Create<TFrmTestData>());
}

TEST_F(FrmDataSettingsTest, Folders) {
  const QString common = IncludeTrailingPathDelimiter(CommonAppDataFolder);
  EXPECT_EQ(TFrmData::ProgramDataFolder(), common + QStringLiteral("Vesk/"));
  EXPECT_EQ(TFrmData::AddOnsFolder(), common + QStringLiteral("Vesk/Add-Ons/"));
  // The call itself makes the folder, so it has to come before the check that the folder exists.
  const QString database = Form->GetDatabaseFolder();
  EXPECT_EQ(database, common + QStringLiteral("Vesk/Database/"));
  EXPECT_TRUE(QFileInfo(database).isDir()) << "made when missing";
  EXPECT_EQ(Form->GetRegistryKey(), QStringLiteral("\\Software\\Vesk\\vesk_views_tests"));
  EXPECT_EQ(Form->GetEnvironmentName(), QStringLiteral("Vesk Data Form"));
  EXPECT_TRUE(Form->AddInData().empty()) << "no add-ins are loaded";
}

}  // namespace
