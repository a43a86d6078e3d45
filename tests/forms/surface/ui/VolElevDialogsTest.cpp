// "Volume/Elevation Data", "Volume Elevation Data" and "Surface
// Intersection": what they offer on opening (remembered choices), what OK
// stores or refuses, and the intersection's new surface made once.
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include "forms/surface/ui/DlgDataVolElev.h"
#include "tests/forms/surface/ui/DialogTestSupport.h"

using namespace SurfaceFormDialogTests;

namespace VolElevDialogTests {

class VolElevDialogs : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    Forget();
  }
  void TearDown() override {
    Forget();
    DialogTest::TearDown();
  }
  static void Forget() {
    TDlgSurfaces::RememberedIndex = {-1, -1};
    TDlgDataVolElev::RememberedType = vtFinal;
    TDlgDataVolElev::RememberedIncrement = 0.5f;
    TDlgDataSurfaceIntersection::RememberedStringsAdd = true;
    TDlgDataSurfaceIntersection::RememberedSurfaceAdd = false;
    TDlgDataSurfaceIntersection::RememberedMinOffset = 0.1f;
  }
};

TEST_F(VolElevDialogs, FirstOpeningRefusalsAndTheRemembered) {
  const auto surfaces = Document(2);
  TDataVolElev data;
  ASSERT_EQ(data.FVolType, vtIncremental);
  {
    TDlgDataVolElev dialog(&data, surfaces.get(), nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Volume/Elevation Data"));
    // The run's first opening: final volume and 0.5, whatever the data said.
    EXPECT_TRUE(dialog.rbFinalVol->isChecked());
    EXPECT_EQ(data.FVolType, vtFinal);
    EXPECT_EQ(dialog.edtElevIncrements->Value(), 0.5);

    // Equal surfaces and an increment of 0: both refused at one OK.
    dialog.cbxSurface2->setCurrentIndex(dialog.cbxSurface1->currentIndex());
    Type(dialog.edtElevIncrements, QStringLiteral("0"));
    Scripted().Answer(mrOk);
    Scripted().Answer(mrOk);
    dialog.btnOk->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(Scripted().Asked().size(), 2u);
    EXPECT_EQ(Scripted().Asked()[1].Text, QStringLiteral("The elevation increments must be greater than zero"));
    EXPECT_EQ(data.ElevIncrement, 0.5) << "a refused increment is not taken";

    dialog.cbxSurface2->setCurrentIndex(0);
    dialog.cbxSurface1->setCurrentIndex(1);
    Type(dialog.edtElevIncrements, QStringLiteral("0.25"));
    // A double click on a volume type is OK.
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(dialog.rbIncrementalVol, &click);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(data.VolType(), vtIncremental);
    EXPECT_EQ(data.ElevIncrement, 0.25);
    EXPECT_EQ(data.Surface[0], surfaces->GetSurface(1));
  }
  // The next opening offers what was accepted.
  TDataVolElev next;
  next.FVolType = vtFinal;
  TDlgDataVolElev again(&next, surfaces.get(), nullptr);
  EXPECT_TRUE(again.rbIncrementalVol->isChecked());
  EXPECT_EQ(again.edtElevIncrements->Value(), 0.25);

  // The short form refuses 0 and stays open; nothing is remembered by it.
  TDataVolElev plain;
  TDlgVolElevData form(&plain, nullptr);
  EXPECT_TRUE(form.rbIncementalVol->isChecked());
  Type(form.edtElevIncrements, QStringLiteral("-1"));
  Scripted().Answer(mrOk);
  form.btnOk->click();
  EXPECT_NE(form.result(), QDialog::Accepted);
  Type(form.edtElevIncrements, QStringLiteral("2"));
  form.btnOk->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(plain.ElevIncrement, 2);
}

TEST_F(VolElevDialogs, IntersectionMakesItsNewSurfaceOnce) {
  const auto surfaces = Document(2);
  TDataSurfaces pair;
  TDataSurfaceIntersection options;
  int added = 0;
  {
    TDlgDataSurfaceIntersection dialog([&](const ISurfacePtr&) { ++added; }, &pair, &options, surfaces.get(), nullptr);
    EXPECT_TRUE(dialog.chkStringsAdd->isChecked());
    EXPECT_FALSE(dialog.chkSurfaceAdd->isChecked());
    EXPECT_FALSE(dialog.cbxSurfaceAdd->isEnabled());
    ASSERT_EQ(dialog.cbxSurfaceAdd->count(), 3) << "two surfaces and the new one";
    EXPECT_EQ(dialog.cbxSurfaceAdd->itemText(2), QStringLiteral("3"));
    dialog.chkSurfaceAdd->setChecked(true);
    EXPECT_TRUE(dialog.cbxSurfaceAdd->isEnabled());
    dialog.cbxSurfaceAdd->setCurrentIndex(2);
    Type(dialog.edtMinOffset, QStringLiteral("0.25"));
    // The pair refused the first time: the new surface is made once.
    dialog.cbxSurface2->setCurrentIndex(dialog.cbxSurface1->currentIndex());
    Scripted().Answer(mrOk);
    dialog.btnOk->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.cbxSurface2->setCurrentIndex(0);
    dialog.cbxSurface1->setCurrentIndex(1);
    dialog.btnOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_EQ(added, 1);
  EXPECT_EQ(surfaces->Count(), 3);
  EXPECT_EQ(options.Surface, surfaces->GetSurface(2));
  EXPECT_TRUE(options.SurfaceAdd);
  EXPECT_FLOAT_EQ(options.MinOffset, 0.25f);
  // Reopened in the same run: the last accepted options.
  TDlgDataSurfaceIntersection again(nullptr, &pair, &options, surfaces.get(), nullptr);
  EXPECT_TRUE(again.chkSurfaceAdd->isChecked());
  EXPECT_DOUBLE_EQ(again.edtMinOffset->Value(), 0.25);
}

}  // namespace VolElevDialogTests
