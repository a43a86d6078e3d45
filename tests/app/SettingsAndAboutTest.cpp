// The deposition environment options (their keys read back by Python's
// configparser) and their dialog in the deposition module; project
// information; the about and help commands, which hand links to the
// desktop (recorded here) or say which address is not set.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/ui/DesktopLinks.h"
#include "app/ui/DlgGetDataTypesVeskTD.h"
#include "app/ui/DlgProjectInfo.h"
#include "app/ui/DlgTDEnvironmentSettings.h"
#include "app/ui/FmeAbout.h"
#include "app/ui/TDEnvironmentSettings.h"
#include "core/DataFormat.h"
#include "core/Parallel.h"
#include "core/SpecialFolders.h"
#include "core/SysUtils.h"
#include "exchange/ProjectionDatabase.h"
#include "render/GLUniformLighting.h"
#include "render/Legend.h"
#include "render/ValueBar.h"
#include "surface/ArraySurface.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/support/UserDriver.h"
#include "tests/support/ExternalProgram.h"

namespace {

QString PythonWithConfigParser() {
  const QString python = FindProgram(QStringLiteral("python3"));
  if (python.isEmpty()) return QString();
  return RunProgram(python, {QStringLiteral("-c"), QStringLiteral("import configparser")}).ExitCode == 0 ? python
                                                                                                      : QString();
}

// Section/key=value lines of an INI file as configparser reads it.
QStringList ConfigParserLines(const QString& FileName) {
  const QString python = PythonWithConfigParser();
  if (python.isEmpty()) return {};
  const TProgramResult result = RunProgram(
      python, {QStringLiteral("-c"),
               QStringLiteral("import sys, configparser\nc = configparser.ConfigParser()\nc.optionxform = str\n"
                              "c.read(sys.argv[1], encoding='cp1252')\n"
                              "for s in c.sections():\n    for k, v in c[s].items(): print(s + '/' + k + '=' + v)"),
               FileName});
  EXPECT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  return result.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Runs Answer on the next modal dialog of type T.
template <class T>
void OnNextModal(std::function<void(T&)> Answer, bool* Shown) {
  QTimer::singleShot(0, [Answer = std::move(Answer), Shown] {
    auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    *Shown = true;
    Answer(*dialog);
  });
}

class SettingsAndAbout : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    DesktopLinks::SetUrlOpener([this](const QUrl& Url) {
      Opened << Url;
      return true;
    });
  }
  void TearDown() override {
    DesktopLinks::SetUrlOpener({});
    MainWindowFixture::TearDown();
  }
  void SetAddress(const QString& Key, const QString& Value) {
    TVeskIniFile ini(DefaultIniName());
    ini.WriteString(DesktopLinks::ContactSection, Key, Value);
  }
  QList<QUrl> Opened;
};

// Every number the windows take from their settings files holds to what
// the window itself offers: a stored value outside it reads as a missing
// one. A processor count of 2000000000 made every project open build a
// thread arena of that many workers.
TEST_F(SettingsAndAbout, StoredNumbersOutsideWhatTheirWindowsOfferReadAsMissing) {
  using TGet = std::function<double(const TTDEnvironmentSettings&)>;
  const TGet cpu = [](const TTDEnvironmentSettings& S) { return S.CPU.Count(); };
  const TGet height = [](const TTDEnvironmentSettings&) { return ValueBarDefaults().Height; };
  const TGet width = [](const TTDEnvironmentSettings&) { return ValueBarDefaults().Width; };
  const TGet line = [](const TTDEnvironmentSettings&) { return ValueBarDefaults().LineWidth; };
  const TGet transparency = [](const TTDEnvironmentSettings&) { return TLegendDefaults::Current().Transparency; };
  const TGet diffuse = [](const TTDEnvironmentSettings&) { return TGLUniformLighting::DefaultDiffuseIntensity; };
  const TGet horizontal = [](const TTDEnvironmentSettings&) { return TGLUniformLighting::DefaultHorizontalAngle; };
  const TGet vertical = [](const TTDEnvironmentSettings&) { return TGLUniformLighting::DefaultVerticalAngle; };
  const struct {
    const char* Section;
    const char* Key;
    const char* Stored;
    bool Taken;
    TGet Get;
  } rows[] = {
      {"Environment Options", "CPUCount", "2000000000", false, cpu},
      {"Environment Options", "CPUCount", "4097", false, cpu},
      {"Environment Options", "CPUCount", "4096", true, cpu},
      {"Environment Options", "CPUCount", "1", true, cpu},
      {"Environment Options", "CPUCount", "0", false, cpu},
      {"Environment Options", "CPUCount", "-2147483648", false, cpu},
      {" ValueBar", "Height", "2000000000", false, height},
      {" ValueBar", "Height", "501", false, height},
      {" ValueBar", "Height", "500", true, height},
      {" ValueBar", "Height", "25", true, height},
      {" ValueBar", "Height", "24", false, height},
      {" ValueBar", "Width", "101", false, width},
      {" ValueBar", "Width", "10", true, width},
      {"ValueBarLine", "Width", "0", true, line},
      {"ValueBarLine", "Width", "15", true, line},
      {"ValueBarLine", "Width", "16", false, line},
      {"Legend", "Transparency", "1", true, transparency},
      {"Legend", "Transparency", "1.01", false, transparency},
      {"Ligting", "intensitydiffuse", "0", true, diffuse},
      {"Ligting", "intensitydiffuse", "1.5", false, diffuse},
      {"Ligting", "intensitydiffuse", "-0.01", false, diffuse},
      {"Ligting", "AngleHorizontal", "6.28318548202515", true, horizontal},  // 360 degrees as written
      {"Ligting", "AngleHorizontal", "6.3", false, horizontal},
      {"Ligting", "AngleHorizontal", "-0.1", false, horizontal},
      {"Ligting", "AngleVertical", "1.57079637050629", true, vertical},  // 90 degrees
      {"Ligting", "AngleVertical", "1.6", false, vertical},
  };
  ASSERT_TRUE(ForceDirectories(IniFolder()));
  const QString file = IniFolder() + QStringLiteral("stored.ini");
  const auto read = [&](const QString& Section, const QString& Key, const QString& Stored) {
    QFile::remove(file);
    {
      TVeskIniFile ini(file);
      ini.WriteBool(QStringLiteral("Environment Options"), QStringLiteral("CPUAuto"), false);
      if (!Key.isEmpty()) ini.WriteString(Section, Key, Stored);
    }
    auto settings = std::make_unique<TTDEnvironmentSettings>();
    TVeskIniFile ini(file);
    settings->ReadData(&ini);
    return settings;
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.Section) + "/" + row.Key + "=" + row.Stored);
    const double missing = row.Get(*read(QString(), QString(), QString()));
    const auto settings = read(QString::fromLatin1(row.Section), QString::fromLatin1(row.Key),
                               QString::fromLatin1(row.Stored));
    const double expected = row.Taken ? static_cast<double>(static_cast<float>(std::stod(row.Stored))) : missing;
    EXPECT_NEAR(row.Get(*settings), expected, 1e-6);
    EXPECT_LE(CPUCount(), TCPU::MaxCount);
  }
  QFile::remove(file);
  SetCPUCount(0);
  TValueBar::Reset();
  TValueBarLines::Reset();
  TLegendDefaults::Reset();
  TGLUniformLighting().Reset();

  // The default number formats: the dialogs offer 0 to 10 decimals.
  for (const auto& [stored, decimals] : {std::pair{"10", 10}, std::pair{"11", 3}, std::pair{"-1", 3},
                                         std::pair{"2000000000", 3}}) {
    {
      TVeskIniFile ini(DefaultIniName());
      ini.WriteString(QStringLiteral("Double Format"), QStringLiteral("General"), QString::fromLatin1(stored));
    }
    TDefaultDoubleFormats formats;
    formats.ReadFormats();
    EXPECT_EQ(formats.General.Decimals(), decimals) << stored;
  }
  TVeskIniFile(DefaultIniName()).DeleteKey(QStringLiteral("Double Format"), QStringLiteral("General"));
}

// A new object and a file without the deposition keys differ on purpose:
// the missing keys read as confirm on, summary on, result view off. What is
// written other tools read under "Environment Options".
TEST_F(SettingsAndAbout, EnvironmentOptionsAndTheirKeys) {
  TTDEnvironmentSettings fresh;
  EXPECT_EQ(std::tuple(fresh.ConfirmBeforeRegenerateVectors, fresh.ShowResultSummaryOnRun, fresh.AutoShowResultView),
            std::tuple(false, true, true));
  const QString file = IniFolder() + QStringLiteral("Vesk TD.ini");
  // The settings folder, which the window's first open of a settings file
  // makes: the case may run before any other in its program.
  ASSERT_TRUE(ForceDirectories(IniFolder()));
  {
    TVeskIniFile ini(file);
    ini.WriteBool(QStringLiteral("Environment Options"), QStringLiteral("AskBeforeDeleteList"), false);
  }
  {
    TVeskIniFile ini(file);
    fresh.ReadData(&ini);
  }
  EXPECT_EQ(std::tuple(fresh.ConfirmBeforeRegenerateVectors, fresh.ShowResultSummaryOnRun, fresh.AutoShowResultView),
            std::tuple(true, true, false));
  EXPECT_FALSE(fresh.AskBeforeDeleteList);

  fresh.ShowResultSummaryOnRun = false;
  {
    TVeskIniFile ini(file);
    fresh.WriteData(&ini);
  }
  if (PythonWithConfigParser().isEmpty()) GTEST_SKIP() << "no python3 with configparser";
  const QStringList lines = ConfigParserLines(file);
  for (const char* expected : {"Environment Options/ConfirmRegenerateVectors=1", "Environment Options/ShowSummaryOnRun=0",
                               "Environment Options/AutoShowResultview=0", "Environment Options/AskBeforeDeleteList=0"})
    EXPECT_TRUE(lines.contains(QLatin1String(expected))) << expected << "\n" << lines.join('\n').toStdString();
}

// Edit | Environment Settings in the deposition module opens the deposition
// dialog: its boxes show the options, OK stores a base option together with
// the three, and closing the window writes them all. In the terrain module
// the terrain dialog opens.
TEST_F(SettingsAndAbout, EnvironmentDialogByModule) {
  Open();
  TTDEnvironmentSettings& options = *Form->EnvironmentOptionsTD();
  options.ConfirmBeforeRegenerateVectors = true;
  options.ShowResultSummaryOnRun = false;
  options.AutoShowResultView = true;
  options.AskBeforeDeleteList = true;
  bool shown = false;
  OnNextModal<TDlgTDEnvironmentSettings>(
      [](TDlgTDEnvironmentSettings& Dialog) {
        EXPECT_TRUE(Dialog.chkConfirmRegenerateVectors->isChecked());
        EXPECT_FALSE(Dialog.chkShowResultSummary->isChecked());
        EXPECT_TRUE(Dialog.chkResultViewAutoShow->isChecked());
        EXPECT_EQ(Dialog.chkShowResultSummary->text(), QStringLiteral("Show Result Summary on Run "));
        Dialog.chkAskDeleteList->setChecked(false);
        Dialog.chkConfirmRegenerateVectors->setChecked(false);
        Dialog.chkShowResultSummary->setChecked(true);
        Dialog.chkResultViewAutoShow->setChecked(false);
        Dialog.btnOk->click();
      },
      &shown);
  Form->actEnvironmentSettings->trigger();
  ASSERT_TRUE(shown);
  EXPECT_EQ(std::tuple(options.AskBeforeDeleteList, options.ConfirmBeforeRegenerateVectors,
                       options.ShowResultSummaryOnRun, options.AutoShowResultView),
            std::tuple(false, false, true, false));

  Form->SetActiveModule(TFrmSurface::ModuleTerrain);
  shown = false;
  OnNextModal<TDlgDTMEnvironmentSettings>(
      [](TDlgDTMEnvironmentSettings& Dialog) {
        EXPECT_EQ(dynamic_cast<TDlgTDEnvironmentSettings*>(&Dialog), nullptr);
        Dialog.btnCancel->click();
      },
      &shown);
  Form->actEnvironmentSettings->trigger();
  EXPECT_TRUE(shown);

  ASSERT_TRUE(Form->close());
  Form.reset();
  if (PythonWithConfigParser().isEmpty()) GTEST_SKIP() << "no python3 with configparser";
  const QStringList lines = ConfigParserLines(IniFolder() + QStringLiteral("Vesk TD.ini"));
  for (const char* expected : {"Environment Options/AskBeforeDeleteList=0", "Environment Options/ConfirmRegenerateVectors=0",
                               "Environment Options/ShowSummaryOnRun=1", "Environment Options/AutoShowResultview=0"})
    EXPECT_TRUE(lines.contains(QLatin1String(expected))) << expected << "\n" << lines.join('\n').toStdString();
}

// Project information counts the document: a project emptied shows "0"
// surfaces and nodes and no element count; surface counts use the user's
// thousands separator; another surface chosen shows its own counts.
TEST_F(SettingsAndAbout, ProjectInformation) {
  std::shared_ptr<TModelDataVeskTD> doc = TModelData::Create<TModelDataVeskTD>(&GetProjectionParams);
  doc->ClearModelData();
  {
    TDlgProjectInfo dialog(doc.get(), nullptr);
    EXPECT_EQ(dialog.cbxSurface->count(), 0);
    EXPECT_EQ(dialog.lblSurfaces->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog.lblNodes->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog.lblElements->text(), QString());
    EXPECT_EQ(dialog.lblMaterials->text(), QStringLiteral("0"));
  }
  doc = TModelData::Create<TModelDataVeskTD>(&GetProjectionParams);
  doc->SurfaceModelArray()->Add();
  TListNodeSurface* nodes = doc->SurfaceModelArray()->GetNodes(0);
  for (int i = 0; i < 1234; ++i) nodes->Add(TCoOrd{double(i), 0.0, 0.0});
  const QChar separator = FormatSettings().ThousandSeparator;
  FormatSettings().ThousandSeparator = QLatin1Char('.');
  TDlgProjectInfo dialog(doc.get(), nullptr);
  FormatSettings().ThousandSeparator = separator;
  EXPECT_EQ(dialog.cbxSurface->count(), 2);
  EXPECT_EQ(dialog.lblSurfaces->text(), QStringLiteral("2"));
  EXPECT_EQ(dialog.lblNodes->text(), QStringLiteral("1.234"));
  EXPECT_EQ(dialog.lblElements->text(), QStringLiteral("0"));
  for (QLabel* label : {dialog.lblStrings, dialog.lblDepositionBoundaries, dialog.lblDepositionPaths,
                        dialog.lblMaterials, dialog.lblVectorSlopes, dialog.lblBeachProfiles, dialog.lblRaiseElevations})
    EXPECT_EQ(label->text(), QStringLiteral("1"));
  EXPECT_EQ(dialog.lblDepositionNodes->text(), QStringLiteral("0"));
  dialog.cbxSurface->setCurrentIndex(1);
  EXPECT_EQ(dialog.lblNodes->text(), QStringLiteral("0"));
}

// Help is the pages installed with the program; the contents and the
// project information topic open as local pages that exist.
TEST_F(SettingsAndAbout, HelpPages) {
  Open();
  Form->mnuHelpContents->trigger();
  bool shown = false;
  OnNextModal<TDlgProjectInfo>(
      [](TDlgProjectInfo& Dialog) {
        Dialog.btnHelp->click();
        Dialog.btnOk->click();
      },
      &shown);
  Form->actProjectInformation->trigger();
  EXPECT_TRUE(shown);
  ASSERT_EQ(Opened.size(), 2);
  EXPECT_EQ(QFileInfo(Opened[0].toLocalFile()).fileName(), QStringLiteral("index.html"));
  EXPECT_EQ(QFileInfo(Opened[1].toLocalFile()).fileName(), QStringLiteral("project-information.html"));
  for (const QUrl& page : Opened) EXPECT_TRUE(QFileInfo::exists(page.toLocalFile())) << page.toString().toStdString();
}

// The maker's addresses come from the program's settings file: while one is
// not set the user is told where to set it and nothing opens; once set,
// the web pages open and e-mail opens a new message (with the support
// subject from the about frame). The manual falls back to its download
// address without a local copy.
TEST_F(SettingsAndAbout, AddressesFromTheSettingsFile) {
  Open();
  struct TCase {
    const char* Help;  // the Help menu's item
    QString Key;
    QString Address;
    QString Opened;
  };
  const TCase cases[] = {
      {"Contact Us (e-mail)", DesktopLinks::EMailKey, QStringLiteral("support@example.com"),
       QStringLiteral("mailto:support@example.com")},
      {"Web Site", DesktopLinks::WebKey, QStringLiteral("https://example.com/"), QStringLiteral("https://example.com/")},
      {"Web Help", DesktopLinks::WebHelpKey, QStringLiteral("https://example.com/help"),
       QStringLiteral("https://example.com/help")},
      {"Users Manual", DesktopLinks::ManualKey, QStringLiteral("https://example.com/manual.pdf"),
       QStringLiteral("https://example.com/manual.pdf")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Key.toStdString());
    Scripted().Reset();
    Opened.clear();
    Scripted().Answer(mrOk);
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Help"), QString::fromUtf8(c.Help)}));
    EXPECT_TRUE(Opened.isEmpty());
    ASSERT_EQ(AskedTexts().size(), 1);
    EXPECT_TRUE(AskedTexts().first().contains(QStringLiteral("[Contact], key \"") + c.Key + QStringLiteral("\"")))
        << AskedTexts().first().toStdString();
    SetAddress(c.Key, c.Address);
    ASSERT_TRUE(User::Menu(*Form, {QStringLiteral("Help"), QString::fromUtf8(c.Help)}));
    ASSERT_EQ(Opened.size(), 1);
    EXPECT_EQ(Opened.first().toString(), c.Opened);
  }
  Opened.clear();
  TDlgAbout about(Form->GetTitleVersion(), Form.get());
  EXPECT_EQ(about.FmeAbout->lblAppData->text(), Form->GetTitleVersion());
  EXPECT_EQ(about.FmeAbout->lblEMail->text(), QStringLiteral("support@example.com"));
  about.FmeAbout->lblEMailClick();
  ASSERT_EQ(Opened.size(), 1);
  EXPECT_EQ(QUrl::fromPercentEncoding(Opened.first().toEncoded()),
            QStringLiteral("mailto:support@example.com?subject=Vesk TD Support"));
}

}  // namespace

namespace {

// The deposition kinds join the terrain kinds as members 2 to 4; "Select
// All" ticks every box.
TEST(DlgGetDataTypesVeskTD, Members) {
  TDlgGetDataTypesVeskTD dialog(nullptr);
  EXPECT_TRUE(dialog.DataTypes().none());
  dialog.chkDepositionNodes->setChecked(true);
  dialog.chkStrings->setChecked(true);
  EXPECT_EQ(dialog.DataTypes(), TDlgGetDataTypes::TDataTypes(0b01001));
  dialog.btnSelectAllClick();
  EXPECT_EQ(dialog.DataTypes(), TDlgGetDataTypes::TDataTypes(0b11111));
}

// A cell filled with the brush, its text centred on one line; a text longer
// than the cell stays inside it.
TEST(DrawCellCentred, CentredAndClipped) {
  QImage image(120, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setBrush(QColor(200, 220, 255));
    painter.setPen(Qt::black);
    DrawCellCentred(painter, QRect(20, 10, 60, 20), QStringLiteral("A very long raise increment text"));
  }
  int inside = 0, outside = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const bool dark = c.lightness() < 128;
      if (QRect(20, 10, 60, 20).contains(x, y))
        inside += dark;
      else
        outside += c != QColor(Qt::white);
    }
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(image.pixelColor(21, 11), QColor(200, 220, 255));
}

}  // namespace
