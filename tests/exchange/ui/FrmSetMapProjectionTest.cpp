/*
 * Drives the map projection dialog through its controls and checks what reaches the projection
 * data: OK writes it, while an entry error or Help leaves it as it was. A dialog is built on the
 * database path, then given the fixture's Data, and only then edited, since it fills its controls
 * from that data. Messages go to the shared Scripted() platform, where an answer is queued before
 * the click that needs it. Outcomes are read from Data, and in one test also from a second dialog
 * opened on the same data.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>

#include "exchange/MapProjectionData.h"
#include "exchange/ProjectionDatabase.h"
#include "exchange/UTM.h"
#include "exchange/ui/FrmSetMapProjection.h"
#include "tests/exchange/ui/Screenshot.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"

namespace {

// The fixture's name differs from the dialog class TFrmMapProjection only by the missing T.
// GoogleTest builds a new fixture for each test, so Data starts fresh and no stored projection
// carries over.
class FrmMapProjection : public ::testing::Test {
 protected:
  void SetUp() override { Scripted().Reset(); }
  void TearDown() override {
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
  // The dialog is kept open by an entry error: it says Text and does not close.
  void ExpectRefused(TFrmMapProjection& Form, const QString& Text) {
    Scripted().Answer(mrOk);
    Form.btnOk->click();
    EXPECT_NE(Form.result(), QDialog::Accepted);
    // Nothing is reset between calls, so earlier refusals in a loop may still be listed and the
    // newest one is at the back. The check for an empty list keeps back() valid.
    ASSERT_FALSE(Scripted().Asked().empty());
    EXPECT_EQ(Scripted().Asked().back().Text, Text);
    EXPECT_EQ(Scripted().Asked().back().Type, mtError);
    EXPECT_EQ(Form.pcPages->currentWidget(), Form.tsMapProjection);
  }

  TProjectionData Data{GetProjectionParams};
  QString Database = ProjectionDatabaseFileName();
};

}  // namespace

TEST_F(FrmMapProjection, OpensOnTheProjectionPageWithTheDatabaseNames) {
  TFrmMapProjection form(Database, nullptr);
  form.SetProjectionData(&Data);
  EXPECT_EQ(form.pcPages->currentWidget(), form.tsMapProjection);
  EXPECT_TRUE(form.btnProjection->isChecked());
  ASSERT_EQ(form.cbxProjectionType->count(), 2);
  EXPECT_EQ(form.cbxProjectionType->itemText(0), QStringLiteral("None"));
  EXPECT_EQ(form.cbxProjectionType->itemText(1), QStringLiteral("UTM"));
  EXPECT_EQ(form.cbxProjectionType->currentIndex(), 0);
  EXPECT_GE(form.cbxUTMProjection->findText(QStringLiteral("WGS 84")), 0);
  // isHidden is used because the form has not been shown yet: isVisible would be false for every
  // child, whatever the dialog had set.
  EXPECT_TRUE(form.pcProjectionData->isHidden());
  form.cbxProjectionType->setCurrentIndex(1);
  EXPECT_FALSE(form.pcProjectionData->isHidden());
  // Choosing UTM leaves the first database name selected, not a blank entry.
  EXPECT_EQ(form.cbxUTMProjection->currentIndex(), 0);
  SaveScreenshot(form, QStringLiteral("map-projection"));
  form.actTranslate->trigger();
  EXPECT_EQ(form.pcPages->currentWidget(), form.tsLocalGrid);
  EXPECT_TRUE(form.btnTranslate->isChecked());
  SaveScreenshot(form, QStringLiteral("map-projection-translate"));
}

TEST_F(FrmMapProjection, StoresASouthernUTMProjectionWithItsGridTransform) {
  TFrmMapProjection form(Database, nullptr);
  form.SetProjectionData(&Data);
  form.cbxProjectionType->setCurrentIndex(1);
  form.cbxUTMProjection->setCurrentIndex(form.cbxUTMProjection->findText(QStringLiteral("Clarke 1866")));
  // The box takes the zone without a sign and the hemisphere button supplies it: 35 with Southern
  // is stored as -35.
  form.edtZone->setValue(35);
  form.rbSouthern->setChecked(true);
  form.chkTranslate->setChecked(true);
  form.edtTranslateX->setValue(100);
  form.edtTranslateY->setValue(200);
  // Fractions such as -12.5 and 0.25 are exact in binary, so the checks below can compare for
  // equality without a tolerance.
  form.edtTranslateZ->setValue(-12.5);
  form.chkRotate->setChecked(true);
  form.rbAntiClockwise->setChecked(true);
  form.edtRotation->setValue(0.25);
  form.edtRotationOriginX->setValue(1);
  form.edtRotationOriginY->setValue(2);
  form.btnOk->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);

  EXPECT_EQ(Data.ProjectionType, mptUTM);
  EXPECT_EQ(Data.Zone, -35);
  EXPECT_EQ(Data.ProjectionName(), QStringLiteral("Clarke 1866"));
  EXPECT_TRUE(Data.Translation->Active);
  EXPECT_EQ(Data.Translation->x, 100);
  EXPECT_EQ(Data.Translation->y, 200);
  // The Z box is stored with X and Y.
  EXPECT_EQ(Data.Translation->z, -12.5);
  EXPECT_TRUE(Data.Rotation->Active());
  EXPECT_EQ(Data.Rotation->Direction, adAntiClockwise);
  EXPECT_EQ(Data.Rotation->Angle, 0.25);
  EXPECT_EQ(Data.Rotation->Origin.x, 1);
  EXPECT_EQ(Data.Rotation->Origin.y, 2);
  // The cast gives null for any other kind of projection, and the assertion stops the test before
  // it is dereferenced.
  const auto utm = std::dynamic_pointer_cast<TUTM>(Data.Projection.Get());
  ASSERT_TRUE(utm);
  EXPECT_EQ(utm->Zone(), -35);
  // This is the equatorial radius of Clarke 1866 in metres, which shows that the projection object
  // was built from the chosen name and not just labelled with it.
  EXPECT_EQ(utm->MajorAxis(), 6378206.4);

  // Opened again, the dialog shows 35 and "Southern".
  TFrmMapProjection again(Database, nullptr);
  again.SetProjectionData(&Data);
  EXPECT_EQ(again.cbxProjectionType->currentIndex(), 1);
  EXPECT_EQ(again.edtZone->value(), 35);
  EXPECT_TRUE(again.rbSouthern->isChecked());
  EXPECT_EQ(again.cbxUTMProjection->currentText(), QStringLiteral("Clarke 1866"));
  EXPECT_EQ(again.edtTranslateZ->value(), -12.5);
  EXPECT_TRUE(again.rbAntiClockwise->isChecked());
}

TEST_F(FrmMapProjection, ZoneOutsideOneToSixtyIsRefused) {
  TFrmMapProjection form(Database, nullptr);
  form.SetProjectionData(&Data);
  form.cbxProjectionType->setCurrentIndex(1);
  // 0 and 61 lie just outside the range at either end. -5 shows that a southern zone cannot be
  // typed as a negative number, although it is stored as one.
  for (int zone : {0, 61, -5}) {
    form.edtZone->setValue(zone);
    // Moving to the other page first lets ExpectRefused prove that the error brings the projection
    // page back.
    form.actTranslate->trigger();
    ExpectRefused(form, QStringLiteral("The UTM Zone must be in the range 1 to 60"));
  }
  // The combo stood at UTM through all three refused clicks, so a type still at mptNone means none
  // of them wrote anything.
  EXPECT_EQ(Data.ProjectionType, mptNone);
}

TEST_F(FrmMapProjection, NoneClearsTheProjectionAndHelpStoresNothing) {
  Data.ProjectionType = mptUTM;
  Data.SetProjectionName(QStringLiteral("WGS 84"));
  ASSERT_TRUE(Data.Projection);
  {
    TFrmMapProjection form(Database, nullptr);
    form.SetProjectionData(&Data);
    form.cbxProjectionType->setCurrentIndex(0);
    // The combo already says None, so if Help stored the entries the type would change from mptUTM
    // to mptNone.
    form.btnHelp->click();
    EXPECT_EQ(form.result(), TFrmMapProjection::HelpResult);
    EXPECT_EQ(Data.ProjectionType, mptUTM);
  }
  TFrmMapProjection form(Database, nullptr);
  form.SetProjectionData(&Data);
  form.cbxProjectionType->setCurrentIndex(0);
  form.btnOk->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // None has to clear the type, the name and the projection object together; a leftover name or
  // object would contradict the type.
  EXPECT_EQ(Data.ProjectionType, mptNone);
  EXPECT_TRUE(Data.ProjectionName().isEmpty());
  EXPECT_FALSE(Data.Projection);
}

TEST_F(FrmMapProjection, ADatabaseThatCannotBeReadLeavesNoDialog) {
  TTempDir dir;
  // A fresh temporary folder holds no such file. The exception leaves the constructor, so no
  // half-built dialog remains for the caller to handle.
  EXPECT_THROW(TFrmMapProjection(dir.File(QStringLiteral("none.FDB")), nullptr), EProjectionDatabase);
}
