// The main window's menu bar in the deposition module over the basin
// project, every command reached by its captions as a user reaches it: the
// dialog it opens (closed again by its own button), the file dialog it asks
// (cancelled), the page or mouse mode it shows, the question it asks. One
// window serves the whole suite; each case leaves the project as it found
// it (cancelled, or undone through Edit | Undo).
#include <QApplication>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include "app/FrmVeskTD.h"
#include "app/ui/PageMaterial.h"
#include "app/ui/PagesPond.h"
#include "core/FileVerify.h"
#include "core/FilesMenu.h"
#include "core/Undo.h"
#include "core/VeskIniFile.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SurfaceDeposition.h"
#include "surface/ListElementSurface.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/app/TDBasinProject.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"
#include "tests/support/UserDriver.h"

namespace {

class MenuBarDeposition : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    KeepGLDriverLoaded();
    Scripted().Reset();
    QFile::remove(IniFolder() + QStringLiteral("Vesk TD.ini"));
    QFile::remove(IniFolder() + DefaultIniName());
    Dir = new TTempDir;
    Form = TFrmData::Create<TFrmVeskTD>(QString());
    Form->resize(1100, 800);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
    ASSERT_TRUE(TDBasinProject::Build(*Form->ModelTD(), Dir->File(QStringLiteral("basin.xml"))));
    Form->FinaliseDataLoad();
    Form->FilesMenu()->SetDataFileName(Dir->File(QStringLiteral("basin.vsk")));
    Form->UndoRedo->Clear();
    Form->SetDataChanged(false);
  }
  static void TearDownTestSuite() {
    delete Form;
    Form = nullptr;
    ModelDataChanged = false;
    Scripted().Reset();
    FileVerifier->Version.Initialise();
    QFile::remove(IniFolder() + QStringLiteral("Vesk TD.ini"));
    QFile::remove(IniFolder() + DefaultIniName());
    delete Dir;
    Dir = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(Form, nullptr);
    Scripted().Reset();
  }
  void TearDown() override {
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }

  static QStringList Path(const char* Captions) {
    QStringList path;
    for (const QString& step : QString::fromUtf8(Captions).split(QStringLiteral(" | "))) path << step;
    return path;
  }
  // The title of the modal dialog the command opens, closed by Button.
  static QString DialogOf(const QStringList& Captions, const QString& Button) {
    QString title;
    {
      User::TNextDialog next([&](QWidget& Dialog) {
        title = Dialog.windowTitle();
        EXPECT_TRUE(User::Button(Dialog, Button)) << title.toStdString();
      });
      EXPECT_TRUE(User::Menu(*Form, Captions));
    }
    return title;
  }
  static TListElementSurface& Elements() { return *Form->SurfaceModel()->GetElements(); }

  static inline TTempDir* Dir = nullptr;
  static inline TFrmVeskTD* Form = nullptr;
};

// Commands that open a dialog of their own: its title, and its Cancel (or
// Close) leaves the project unchanged.
TEST_F(MenuBarDeposition, DialogsOpenAndCancel) {
  struct TCase {
    const char* Path;
    const char* Title;
    const char* Button;
  };
  const TCase cases[] = {
      {"Edit | Environment Settings", "Environment Settings", "Cancel"},
      {"Edit | Scale", "Data Types", "Cancel"},
      {"Edit | Translate", "Data Types", "Cancel"},
      {"Data | Format", "Default Data Formats", "Cancel"},
      {"File | Export | KML (Google Earth) | Surface", "KML Data", "Cancel"},
      {"File | Export | KML (Google Earth) | Value Surface", "KML Data", "Cancel"},
      {"Surface | Elements | Audit Boundary Elements", "Boundary Audit Data", "Cancel"},
  };
  const int elements = Elements().Count();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(DialogOf(Path(c.Path), QString::fromUtf8(c.Button)), QString::fromUtf8(c.Title));
    EXPECT_FALSE(Form->GetDataChanged());
    EXPECT_EQ(Elements().Count(), elements);
  }
}
}  // namespace
