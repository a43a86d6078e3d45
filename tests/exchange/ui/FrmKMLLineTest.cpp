// The KML line and boundary forms: entry refusals on their pages, the
// existing-file question, and what OK writes into the style (and what it
// leaves alone).
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include "core/ui/ColourBox.h"
#include "exchange/MapProjectionData.h"
#include "exchange/ProjectionDatabase.h"
#include "exchange/ui/FrmKMLLine.h"
#include "tests/exchange/ui/Screenshot.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"

namespace kml_line_test {

// The two colours differ from each other and from the fill colour the fixture starts with
// (0x00FFFF), so a stored colour can be told from one that was left alone.
constexpr TColor Olive = 0x008080;
constexpr TColor LineRed = 0x0000FF;

// One fixture serves both forms, so it only touches members that TFrmKMLLine and TFrmKMLBoundary
// share. A control used here has to exist under the same name in both.
template <class TForm>
class KMLLineFormTest : public ::testing::Test {
 protected:
  // Style and Data are filled before the form receives them, because the form shows what it is
  // given. Width 4 and transparency 30 are marker values the tests look for later. The border's
  // colour and altitude mode come from the Style constructor. Pond.kml does not exist yet in the
  // temporary folder, so OK has no file to ask about unless a test creates it.
  void SetUp() override {
    Scripted().Reset();
    Data.ProjectionType = mptUTM;
    Data.Zone = 31;
    Data.SetProjectionName(QStringLiteral("WGS 84"));
    Style.Border->SetRender(true);
    Style.Border->Width = 4;
    Style.Border->Transparency = 30;
    Form = std::make_unique<TForm>(ProjectionDatabaseFileName(), nullptr);
    Form->SetLineStyle(&Style);
    Form->SetFileName(Dir.File(QStringLiteral("Pond.kml")));
    Form->SetProjectionData(&Data);
  }
  // The check on leftover answers has to come before Reset, which prepares the shared script for
  // the next test.
  void TearDown() override {
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
  // The answer is queued before the click because the message is raised while the click is being
  // handled. The size check also guards the index that follows it. The closing Reset lets a loop
  // call this repeatedly and still find exactly one message each time. Call it only before the
  // form has accepted anything: QDialog keeps its last result, so an earlier Accepted would still
  // be there.
  void ExpectRefused(const QString& Text, QWidget* Page) {
    Scripted().Answer(mrOk);
    Form->btnOk->click();
    EXPECT_NE(Form->result(), QDialog::Accepted) << Text.toStdString();
    ASSERT_EQ(Scripted().Asked().size(), 1u) << Text.toStdString();
    EXPECT_EQ(Scripted().Asked()[0].Text, Text);
    EXPECT_EQ(Form->pcPages->currentWidget(), Page) << Text.toStdString();
    Scripted().Reset();
  }

  // Members are destroyed in reverse order, so Form goes before the Style and Data whose addresses
  // it was given. Keep Form last.
  TTempDir Dir;
  TProjectionData Data{GetProjectionParams};
  TKMLPolygonStyle Style{amRelativeToGround, Olive, 0x00FFFF};
  std::unique_ptr<TForm> Form;
};

using KMLLineForm = KMLLineFormTest<TFrmKMLLine>;
using KMLBoundaryForm = KMLLineFormTest<TFrmKMLBoundary>;

}  // namespace kml_line_test

using namespace kml_line_test;

TEST_F(KMLLineForm, RefusesBadEntriesOnTheirPageAndAcceptsWidthOne) {
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("KML Line Data"));
  EXPECT_EQ(Form->pcPages->currentWidget(), Form->tsFileName);
  EXPECT_TRUE(Form->btnFileName->isChecked());
  SaveScreenshot(*Form, QStringLiteral("kml-line-file-name"));
  for (const char* name : {"", "   ", "/tmp/what?.kml", "/tmp/*.kml"}) {
    Form->edtFileName->setText(QLatin1String(name));
    ExpectRefused(QStringLiteral("A valid file name is required"), Form->tsFileName);
  }
  // A valid name has to be back in place, or the next click would be refused for the file name and
  // never show the width message.
  Form->SetFileName(Dir.File(QStringLiteral("Pond.kml")));
  // The form still stands on the file name page here, so the page check in ExpectRefused proves
  // that a bad width switches to the line data page. QSpinBox clamps to its range, so the refusal
  // can be seen only while the box itself lets values below 1 through.
  for (int width : {0, -1}) {
    Form->edtBoundaryBorderWidth->setValue(width);
    ExpectRefused(QStringLiteral("The line width must be greater than zero"), Form->tsLineData);
  }
  SaveScreenshot(*Form, QStringLiteral("kml-line-data"));
  // Nothing reached the style while refused.
  EXPECT_EQ(Style.Border->Width, 4);
  Form->edtBoundaryBorderWidth->setValue(1);
  Form->btnOk->click();
  EXPECT_EQ(Form->result(), QDialog::Accepted);
  EXPECT_EQ(Style.Border->Width, 1);
}

TEST_F(KMLLineForm, AnExistingFileIsOverwrittenOnlyWhenTheUserSaysSo) {
  // Opening for writing creates an empty file, which is enough to make the name an existing one.
  QFile existing(Dir.File(QStringLiteral("Pond.kml")));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  // Leaving the file name page first makes the later page check meaningful: the form has to come
  // back to it when the user wants another file.
  Form->actLines->trigger();
  Scripted().AnswerTask({static_cast<TModalResult>(TFrmKMLLine::SelectNewFileResult)});
  Form->btnOk->click();
  EXPECT_NE(Form->result(), QDialog::Accepted);
  EXPECT_EQ(Form->pcPages->currentWidget(), Form->tsFileName);
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Caption, QStringLiteral("File Exists"));
  ASSERT_EQ(Scripted().Asked()[0].Buttons.size(), 2u);
  EXPECT_EQ(Scripted().Asked()[0].Buttons[0].Caption, QStringLiteral("Overwrite file"));
  // Without this the first question would still be on record when the second click is answered.
  // The refusal is tested before the overwrite because an accepted result would stay on the
  // dialog.
  Scripted().Reset();
  Scripted().AnswerTask({static_cast<TModalResult>(TFrmKMLLine::OverwriteFileResult)});
  Form->btnOk->click();
  EXPECT_EQ(Form->result(), QDialog::Accepted);
}

TEST_F(KMLLineForm, OkStoresTheBorderAndKeepsAModeTheComboCannotShow) {
  EXPECT_TRUE(Form->chkBoundaryBorderExport->isChecked());
  EXPECT_EQ(Form->tbBoundaryBorderTransparency->value(), 30);
  EXPECT_EQ(Form->clrbxBoundaryBorderColour->Selected(), Olive);
  // The style holds amRelativeToGround, yet the combo stands at index 0, so the index alone does
  // not tell which mode is stored.
  EXPECT_EQ(Form->cbBoundaryBorderElevationMode->currentIndex(), 0);
  // Nothing was edited, so this OK must not turn index 0 into a mode and write it over the style's
  // own.
  Form->btnOk->click();
  ASSERT_EQ(Form->result(), QDialog::Accepted);
  EXPECT_EQ(Style.Border->AltitudeMode(), amRelativeToGround);

  // Each value now differs from its start: Olive to LineRed, 30 to 55, checked to unchecked, index
  // 0 to 1. An actual choice in the combo does replace the mode.
  Form->clrbxBoundaryBorderColour->SetSelected(LineRed);
  Form->tbBoundaryBorderTransparency->setValue(55);
  Form->chkBoundaryBorderExport->setChecked(false);
  Form->cbBoundaryBorderElevationMode->setCurrentIndex(1);
  // The result is still Accepted from the first click, so it would prove nothing here; the stored
  // values show that this click worked.
  Form->btnOk->click();
  EXPECT_EQ(Style.Border->Colour, LineRed);
  EXPECT_EQ(Style.Border->Transparency, 55);
  EXPECT_FALSE(Style.Border->GetRender());
  EXPECT_EQ(Style.Border->AltitudeMode(), amAbsolute);
  EXPECT_EQ(Data.Zone, 31);
}

TEST_F(KMLBoundaryForm, OnlyTheFillSheetIsReachableAndEachPartKeepsItsOwnMode) {
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("KML Boundary Data"));
  EXPECT_EQ(Form->tsLineData->windowTitle(), QStringLiteral("Boundary Data"));
  EXPECT_TRUE(Form->pcLineData->isTabVisible(Form->pcLineData->indexOf(Form->tsFill)));
  EXPECT_FALSE(Form->pcLineData->isTabVisible(Form->pcLineData->indexOf(Form->tsBorder)));
  EXPECT_EQ(Form->pcLineData->currentWidget(), Form->tsFill);
  Form->actLines->trigger();
  SaveScreenshot(*Form, QStringLiteral("kml-boundary-fill"));
  Form->clrbxBoundaryFillColour->SetSelected(LineRed);
  Form->tbBoundaryFillTransparency->setValue(70);
  Form->chkBoundaryFillExport->setChecked(false);
  Form->cbBoundaryFillElevationMode->setCurrentIndex(1);
  Form->btnOk->click();
  ASSERT_EQ(Form->result(), QDialog::Accepted);
  // The fill's values sit on the style itself and the border's on Style.Border, each with its own
  // altitude mode. Choosing amAbsolute for the fill must therefore not reach the border.
  EXPECT_EQ(Style.Colour, LineRed);
  EXPECT_EQ(Style.Transparency, 70);
  EXPECT_FALSE(Style.FillRender());
  EXPECT_EQ(Style.AltitudeMode(), amAbsolute);
  // The border keeps what the style gave it, its mode too.
  EXPECT_EQ(Style.Border->Width, 4);
  EXPECT_EQ(Style.Border->Colour, Olive);
  EXPECT_EQ(Style.Border->AltitudeMode(), amRelativeToGround);
}
