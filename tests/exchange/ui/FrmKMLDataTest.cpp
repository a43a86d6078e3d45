/*
 * Checks the form that collects the settings of a KML export: the file name, the styles of
 * boundary, contours and elements, and the map projection. The fixture owns the styles and the
 * projection data and hands the form pointers to them; the form shows their values in its controls
 * and an accepted OK writes the controls back, so the tests read the results from the fixture's
 * own objects. Message boxes, task dialogs and the save dialog are answered by a scripted
 * platform, whose answers have to be queued before the click that needs them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include "core/SystemColors.h"
#include "core/ui/ColourBox.h"
#include "exchange/MapProjectionData.h"
#include "exchange/ProjectionDatabase.h"
#include "exchange/ui/FrmKMLData.h"
#include "tests/exchange/ui/Screenshot.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"

namespace {

constexpr TColor Gray = 0x808080;
// Red is in the low byte of a TColor, the reverse of Qt's QRgb, where this value would be blue.
constexpr TColor Red = 0x0000FF;

// The form as the surface editor opens it: the styles of the surface, the
// project file's name and a model in UTM zone 31 on WGS 84.
class FrmKMLData : public ::testing::Test {
 protected:
  void SetUp() override {
    Scripted().Reset();
    Data.ProjectionType = mptUTM;
    Data.Zone = 31;
    Data.SetProjectionName(QStringLiteral("WGS 84"));
    // Only the border is switched on; the fill keeps its default of off, and the tests rely on
    // that difference.
    Boundary.Border->SetRender(true);
    Form = std::make_unique<TFrmKMLData>(ProjectionDatabaseFileName(), nullptr);
    Form->SetBorderStyle(&Boundary);
    Form->SetContourStyle(&Contours);
    Form->SetElementStyle(&Elements);
    // The form turns this project name into Pond.kml in the temporary directory. No such file
    // exists unless a test creates it, so OK does not normally ask about overwriting.
    Form->SetFileName(Dir.File(QStringLiteral("Pond.vsk")));
    Form->SetProjectionData(&Data);
  }
  void TearDown() override {
    // Checked before the reset, which starts a fresh script for the next test.
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
  // OK is refused with Text, on Page (and sub-page Tab of Tabs).
  void ExpectRefused(const QString& Text, QWidget* Page, QTabWidget* Tabs = nullptr, int Tab = 0) {
    // Queued first, because the click does not return until the form's message has been answered.
    Scripted().Answer(mrOk);
    Form->btnOk->click();
    EXPECT_NE(Form->result(), QDialog::Accepted) << Text.toStdString();
    // Guards the call to back() below. A failing ASSERT leaves this helper only, not the test that
    // called it.
    ASSERT_FALSE(Scripted().Asked().empty());
    EXPECT_EQ(Scripted().Asked().back().Text, Text);
    EXPECT_EQ(Form->pcPages->currentWidget(), Page) << Text.toStdString();
    // Pages without sub-pages pass no Tabs, and then only the page is compared.
    if (Tabs) {
      EXPECT_EQ(Tabs->currentIndex(), Tab) << Text.toStdString();
    }
    // Clears the record, so that the next refusal has to produce a question of its own.
    Scripted().Reset();
  }

  TTempDir Dir;
  TProjectionData Data{GetProjectionParams};
  TKMLPolygonStyle Boundary{amClampToGround, Gray, clScrollBar};
  // The last value, 5, is the interval of the major contours that the tests read back.
  TKMLContoursStyle Contours{amAbsolute, Gray, Gray, 1, 5};
  TKMLPolygonStyle Elements{amClampToGround, Gray, 0x00FFFF};
  // Declared last and so destroyed first: the form holds pointers to the styles and to Data, which
  // must outlive it.
  std::unique_ptr<TFrmKMLData> Form;
};

}  // namespace

TEST(FrmKMLDataFileName, ProposesTheProjectFileWithKmlExtension) {
  TFrmKMLData form(ProjectionDatabaseFileName(), nullptr);
  // Both kinds of path separator are covered. Only the last extension is replaced, so
  // Pond.backup.vsk keeps ".backup"; the dot in the directory eng.d does not count as one, so Pond
  // just gains ".kml"; and an empty name stays empty instead of becoming ".kml".
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Data\\Pond.vsk", "C:\\Data\\Pond.kml"}, {"/home/eng/Pond.vsk", "/home/eng/Pond.kml"},
      {"/home/eng.d/Pond", "/home/eng.d/Pond.kml"}, {"Pond.backup.vsk", "Pond.backup.kml"}, {"", ""}};
  for (const auto& [project, kml] : cases) {
    form.SetFileName(QLatin1String(project));
    EXPECT_EQ(form.FileName(), QLatin1String(kml)) << project;
  }
}

TEST_F(FrmKMLData, OpensOnTheFileNamePageShowingTheStyles) {
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("KML Data"));
  EXPECT_EQ(Form->pcPages->currentWidget(), Form->tsFileName);
  EXPECT_TRUE(Form->btnFileName->isChecked());
  EXPECT_EQ(Form->FileName(), Dir.File(QStringLiteral("Pond.kml")));
  EXPECT_TRUE(Form->chkBoundaryBorderExport->isChecked());
  EXPECT_FALSE(Form->chkBoundaryFillExport->isChecked());
  EXPECT_EQ(Form->clrbxBoundaryFillColour->Selected(), clScrollBar);
  EXPECT_EQ(Form->edtMajorContourInterval->value(), 5);
  // The elevation mode boxes use index 0 for amClampToGround and 1 for amAbsolute, the mode the
  // contours were built with.
  EXPECT_EQ(Form->cbMinorContourElevationMode->currentIndex(), 1);
  SaveScreenshot(*Form, QStringLiteral("kml-file-name"));
  Form->actBoundary->trigger();
  EXPECT_EQ(Form->pcPages->currentWidget(), Form->tsBoundary);
  SaveScreenshot(*Form, QStringLiteral("kml-boundary"));
  Form->actContour->trigger();
  SaveScreenshot(*Form, QStringLiteral("kml-contours"));
  Form->actElement->trigger();
  Form->pcElement->setCurrentIndex(1);
  SaveScreenshot(*Form, QStringLiteral("kml-elements"));
}

TEST_F(FrmKMLData, EntryErrorsKeepTheFormOpenOnTheirPage) {
  const QString width = QStringLiteral("The line width must be greater than zero");
  Form->edtFileName->setText(QString());
  ExpectRefused(QStringLiteral("A valid file name is required"), Form->tsFileName);
  // Wildcard characters and a name of blanks only are refused like an empty name.
  for (const char* name : {"/tmp/what?.kml", "/tmp/*.kml", "   "}) {
    Form->edtFileName->setText(QLatin1String(name));
    ExpectRefused(QStringLiteral("A valid file name is required"), Form->tsFileName);
  }
  // Each wrong entry is put right before the next is tried, so that a refusal can only come from
  // the entry under test.
  Form->SetFileName(Dir.File(QStringLiteral("Pond.vsk")));

  Form->edtBoundaryBorderWidth->setValue(0);
  ExpectRefused(width, Form->tsBoundary, Form->pcBoundary, 0);
  Form->edtBoundaryBorderWidth->setValue(1);

  Form->edtMinorContourInterval->setValue(0);
  ExpectRefused(width, Form->tsContourData, Form->pcContour, 0);
  Form->edtMinorContourInterval->setValue(0.5);
  Form->edtMinorContourWidth->setValue(0);
  ExpectRefused(width, Form->tsContourData, Form->pcContour, 0);
  Form->edtMinorContourWidth->setValue(1);
  Form->edtMajorContourInterval->setValue(-1);
  ExpectRefused(width, Form->tsContourData, Form->pcContour, 1);
  Form->edtMajorContourInterval->setValue(10);
  Form->edtMajorContourWidth->setValue(0);
  ExpectRefused(width, Form->tsContourData, Form->pcContour, 1);
  Form->edtMajorContourWidth->setValue(1);
  Form->edtElementBorderWidth->setValue(0);
  ExpectRefused(width, Form->tsElementData, Form->pcElement, 0);
  Form->edtElementBorderWidth->setValue(1);

  // A map projection is compulsory here.
  Form->cbxProjectionType->setCurrentIndex(0);
  ExpectRefused(QStringLiteral("You need to define a map projection"), Form->tsMapProjection);
  // Index 0 stood for no projection; index 1 selects one again, which leaves every entry valid.
  Form->cbxProjectionType->setCurrentIndex(1);

  // Nothing is scripted for this click: the entries are valid and no file of that name exists, so
  // the form has nothing to ask.
  Form->btnOk->click();
  EXPECT_EQ(Form->result(), QDialog::Accepted);
  EXPECT_EQ(Contours.MinorContour->ContourInterval, 0.5);
}

TEST_F(FrmKMLData, ConfirmingUnchangedKeepsTheStyles) {
  Form->btnOk->click();
  EXPECT_EQ(Form->result(), QDialog::Accepted);
  EXPECT_TRUE(Boundary.Border->GetRender());
  EXPECT_FALSE(Boundary.FillRender());
  // The system colour must come back as the same constant after passing through the colour box,
  // not as the RGB value it stands for on this machine.
  EXPECT_EQ(Boundary.Colour, clScrollBar);
  EXPECT_EQ(Boundary.Border->Colour, Gray);
  EXPECT_EQ(Contours.MajorContour->ContourInterval, 5);
  EXPECT_EQ(Contours.MinorContour->AltitudeMode(), amAbsolute);
  EXPECT_EQ(Elements.Colour, 0x00FFFF);
  EXPECT_EQ(Data.Zone, 31);
  ASSERT_TRUE(Data.Projection);
}

// Fill and border get opposite modes, so a mix-up of the two boxes, or one mode shared by both,
// would fail one of the checks.
TEST_F(FrmKMLData, FillAndBorderKeepTheirOwnAltitudeModes) {
  Form->cbBoundaryFillElevationMode->setCurrentIndex(1);
  Form->cbBoundaryBorderElevationMode->setCurrentIndex(0);
  Form->chkBoundaryFillExport->setChecked(true);
  Form->clrbxBoundaryFillColour->SetSelected(Red);
  Form->tbBoundaryFillTransparency->setValue(35);
  Form->edtElementBorderWidth->setValue(4);
  Form->chkMajorContourExport->setChecked(true);
  Form->cbMajorContourElevationMode->setCurrentIndex(0);
  Form->btnOk->click();
  EXPECT_EQ(Form->result(), QDialog::Accepted);
  EXPECT_EQ(Boundary.AltitudeMode(), amAbsolute);
  EXPECT_EQ(Boundary.Border->AltitudeMode(), amClampToGround);
  EXPECT_TRUE(Boundary.FillRender());
  EXPECT_EQ(Boundary.Colour, Red);
  // The slider's position is stored as it is, without scaling: 35 in, 35 out.
  EXPECT_EQ(Boundary.Transparency, 35);
  EXPECT_EQ(Elements.Border->Width, 4);
  // Changing the width of the element border must not disturb the mode of the elements.
  EXPECT_EQ(Elements.AltitudeMode(), amClampToGround);
  EXPECT_TRUE(Contours.MajorContour->GetRender());
  EXPECT_EQ(Contours.MajorContour->AltitudeMode(), amClampToGround);
}

TEST_F(FrmKMLData, AnExistingFileIsOverwrittenOnlyWhenTheUserSaysSo) {
  // Creates an empty file under the proposed name, so that OK finds it on disk.
  QFile existing(Form->FileName());
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  // Leaves the file name page, so that the form's return to it after the refusal can be seen.
  Form->actContour->trigger();

  TTaskDialogResult selectNew;
  // The answers to this question are the form's own result codes, so they need a cast to fit the
  // platform's result type.
  selectNew.Result = static_cast<TModalResult>(TFrmKMLData::SelectNewFileResult);
  Scripted().AnswerTask(selectNew);
  Form->btnOk->click();
  EXPECT_NE(Form->result(), QDialog::Accepted);
  EXPECT_EQ(Form->pcPages->currentWidget(), Form->tsFileName);
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Title, QStringLiteral("File Exists"));

  // Browsing picks another name; the save dialog does not ask about it again.
  Scripted().AnswerSave(Dir.File(QStringLiteral("Other.kml")));
  Form->btnBrowse->click();
  EXPECT_EQ(Form->FileName(), Dir.File(QStringLiteral("Other.kml")));
  // Goes back to the name that exists; with Other.kml the overwrite question would not come up.
  Form->SetFileName(existing.fileName());

  TTaskDialogResult overwrite;
  overwrite.Result = static_cast<TModalResult>(TFrmKMLData::OverwriteFileResult);
  Scripted().AnswerTask(overwrite);
  Form->btnOk->click();
  EXPECT_EQ(Form->result(), QDialog::Accepted);
}
