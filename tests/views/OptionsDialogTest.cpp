// The "Settings" dialog's surface and result-file pages: what they show,
// what "Ok" stores and what "Cancel" leaves alone.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

#include "core/FileData.h"
#include "core/FileResult.h"
#include "core/IntervalShading.h"
#include "core/ui/ColourBox.h"
#include "core/ui/NumberBox.h"
#include "surface/ArraySurface.h"
#include "tests/core/LocaleScope.h"
#include "tests/core/ui/WidgetTesting.h"
#include "tests/support/ScriptedPlatform.h"
#include "views/DlgOptions.h"

namespace OptionsDialogTests {

// Smallest concrete result file the dialog can edit: the index overrides do nothing, so only the
// settings kept in the base class, such as AutoWrite, AlwaysPrompt and Interval, matter to these
// tests.
class TTestResultFile : public TFileResult {
 public:
  QString GetDefaultExt() const override { return QStringLiteral("res"); }
  QString GetFilter() const override { return QStringLiteral("Results|*.res|"); }
  QString VerifyString() const override { return QStringLiteral("Results"); }
  // The int32_t cast picks the overload that makes an iteration interval; a float makes a time
  // interval. CancelStoresNothing expects this 5 without setting it itself.
  void InitialiseInterval() override { Interval = TInterval::Create(int32_t(5)); }
  void WriteIndexData() override {}
  void ReadIndexData(const IUpdateUIPtr&) override {}
};

// Options dialog that works on the array handed to it. It keeps only the pointer, so the array
// must outlive the dialog.
class TDlgTestOptions : public TDlgOptionsModel {
 public:
  TDlgTestOptions(TArraySurface* ASurfaces, TFileResult* AFileResult)
      : TDlgOptionsModel(nullptr, AFileResult), FSurfaces(ASurfaces) {}
  // While the base constructor runs, this override is not yet in force and FSurfaces is not set,
  // so the surfaces can only be reached through it once construction is over.
  TArraySurface* GetSurfaces() const override { return FSurfaces; }

 private:
  TArraySurface* FSurfaces;
};

class OptionsDialog : public ::testing::Test {
 protected:
  // Two surfaces with the second one active, so that a dialog which simply showed the first would
  // be caught. ModelDataChanged is shared by all tests and must start false, since they read it to
  // see whether "Ok" stored a change.
  void SetUp() override {
    Scripted().Reset();
    ModelDataChanged = false;
    for (int i = 0; i < 2; ++i) Surfaces.Add();
    Surfaces.SetActiveIndex(1);
    // The default colours are shared beyond one test and "Ok" writes to them, so copies are taken
    // here for TearDown to put back.
    FSavedShading = DefaultShadingColours();
    FSavedValShading = DefaultValShadingColours();
  }
  void TearDown() override {
    DefaultShadingColours() = FSavedShading;
    DefaultValShadingColours() = FSavedValShading;
    ModelDataChanged = false;
    EXPECT_TRUE(Scripted().AllAnswered());
  }
  std::unique_ptr<TDlgTestOptions> Dialog(TArraySurface* Over, TFileResult* File) {
    return TDlgOptions::Create<TDlgTestOptions>(Over, File);
  }
  // Gives the surface's live settings, not a copy: a test can prepare them before the dialog opens
  // and read through the same call what "Ok" stored.
  TDataGenerate& Settings(int Surface) { return *Surfaces.GetNodes(Surface)->DataGenerate(); }
  // The box is emptied first so that the keys replace the old number instead of adding to it.
  static void Type(TNumberBox* Box, const QString& Text) {
    Box->clear();
    QTest::keyClicks(Box, Text);
  }

  // The typed numbers, such as 12.5, are written with a point. As the first member it is set up
  // before the surfaces and the file, and goes after them.
  TLocaleScope Locale{QLatin1Char('.'), QLatin1Char(',')};
  TArraySurface Surfaces;
  std::unique_ptr<TTestResultFile> File = TFileResult::Create<TTestResultFile>();
  TShadingColours FSavedShading, FSavedValShading;
};

}  // namespace OptionsDialogTests

using namespace OptionsDialogTests;

// Each surface keeps its own node settings while the list moves between
// them; "Ok" stores every one, and the project is marked changed.
TEST_F(OptionsDialog, NodeElevationPerSurface) {
  // Surface 0 gets a fixed elevation of 3 while surface 1 keeps its defaults, so settings shown
  // for the wrong surface would be noticed.
  Settings(0).ElevationSource = esFixed;
  Settings(0).FixedElevation = 3;
  auto dialog = Dialog(&Surfaces, File.get());
  ASSERT_TRUE(ShowActive(*dialog));
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Settings"));
  EXPECT_EQ(dialog->PageIndex(), dialog->tsSurface);
  // The active surface is shown first, its settings from the surface.
  EXPECT_EQ(dialog->cbxSurface->currentIndex(), 1);
  EXPECT_TRUE(dialog->rbNodeElevSurface->isChecked());
  EXPECT_FALSE(dialog->edtNodeElevation->isEnabled());
  EXPECT_FALSE(dialog->DataChanged());

  dialog->rbNodeElevFixed->click();
  EXPECT_TRUE(dialog->edtNodeElevation->isEnabled());
  Type(dialog->edtNodeElevation, QStringLiteral("12.5"));
  dialog->cbxSurface->setCurrentIndex(0);
  // Surface 1 as it is stored: a known elevation of 3.
  EXPECT_TRUE(dialog->rbNodeElevFixed->isChecked());
  // A 12.5 here would mean that the edit made for surface 1 had leaked into surface 0 when the
  // list moved.
  EXPECT_EQ(dialog->edtNodeElevation->Value(), 3);
  // ...switched to the surface's elevation.
  dialog->rbNodeElevSurface->click();
  SaveDialogScreenshot(*dialog, QStringLiteral("SettingsSurface"));
  // Nothing reaches the surfaces before "Ok".
  EXPECT_EQ(Settings(1).ElevationSource, esModel);
  QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  // Surface 1 was not on show when "Ok" was pressed, so its 12.5 can only come from edits the
  // dialog kept through the change of surface.
  EXPECT_EQ(Settings(1).ElevationSource, esFixed);
  EXPECT_EQ(Settings(1).FixedElevation, 12.5);
  EXPECT_EQ(Settings(0).ElevationSource, esModel);
  // Switching the source to the surface does not wipe the fixed value: the 3 stays stored beside
  // esModel.
  EXPECT_EQ(Settings(0).FixedElevation, 3);
  EXPECT_TRUE(ModelDataChanged);
}

// "Cancel" after edits on every page leaves the surfaces, the shading
// colours, the result file and the changed flag as they were; "Ok" without
// edits marks nothing changed.
TEST_F(OptionsDialog, CancelStoresNothing) {
  const TShadingColours shading = DefaultShadingColours();
  // Both passes use the same surfaces and file and share the checks below, so anything the
  // cancelled pass let through would also show in the second.
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "Ok without edits" : "Cancel");
    auto dialog = Dialog(&Surfaces, File.get());
    ASSERT_TRUE(ShowActive(*dialog));
    if (!confirm) {
      dialog->rbNodeElevFixed->click();
      Type(dialog->edtNodeElevation, QStringLiteral("7"));
      dialog->cbLowColShading->SetSelected(0x00FF00FF);
      dialog->cbxSurface->setCurrentIndex(0);
      dialog->NavigationAction(dialog->tsResultFile)->trigger();
      dialog->chkAutoWrite->click();
      dialog->edtIntervalWrite->setValue(9);
      EXPECT_TRUE(dialog->DataChanged());
    }
    QTest::mouseClick(confirm ? dialog->btnOk : dialog->btnCancel, Qt::LeftButton);
    EXPECT_EQ(Settings(1).ElevationSource, esModel);
    EXPECT_EQ(DefaultShadingColours(), shading);
    EXPECT_TRUE(File->AutoWrite);
    EXPECT_EQ(File->Interval.IterationWriteInterval, 5);
    EXPECT_FALSE(ModelDataChanged);
  }
}

// The colours belong to no surface, so they stay editable and are stored even when the array is
// empty and the active index is -1.
TEST_F(OptionsDialog, ShadingColoursAreStoredWithoutSurfaces) {
  TArraySurface none;
  auto dialog = Dialog(&none, File.get());
  EXPECT_EQ(dialog->ActiveSurfaceIndex, -1);
  for (QWidget* w : std::initializer_list<QWidget*>{dialog->cbxSurface, dialog->rbNodeElevSurface,
                                                    dialog->rbNodeElevFixed, dialog->edtNodeElevation})
    EXPECT_FALSE(w->isEnabled());
  EXPECT_EQ(dialog->cbHighColValShading->Selected(), DefaultValShadingColours()[1]);
  dialog->cbHighColValShading->SetSelected(0x00123456);
  dialog->btnOk->click();
  EXPECT_EQ(DefaultValShadingColours()[1], TColor(0x00123456));
  EXPECT_TRUE(ModelDataChanged);
}

// The interval box follows the kind of interval: whole iterations or a
// time, 1 to 100 either way, enabled only while the file is written.
TEST_F(OptionsDialog, ResultFilePage) {
  struct TCase {
    int32_t Type;
    bool AutoWrite;
    const char* Label;
    bool LabelEnabled, BoxEnabled;
    const char* Typed;
    double Shown;  // -1: whatever the box took, at most 100
  };
  // With 150 the box may refuse the last digit or limit the value, so only the upper bound is
  // checked. Switching off the writing disables the box but not the label; kind 7, neither
  // iterations nor time, disables both.
  for (const TCase& c : {TCase{TInterval::Iterations, true, "Write Interval", true, true, "26", 26},
                         TCase{TInterval::Time, true, "Time Interval", true, true, "2.5", 2.5},
                         TCase{TInterval::Iterations, true, "Write Interval", true, true, "150", -1},
                         TCase{TInterval::Time, false, "Time Interval", true, false, nullptr, 4},
                         TCase{7, true, "Write Interval", false, false, nullptr, 1}}) {
    SCOPED_TRACE(testing::Message() << c.Type << " " << (c.Typed ? c.Typed : ""));
    File->Interval = c.Type == TInterval::Time ? TInterval::Create(4.0f) : TInterval::Create(int32_t(5));
    // Set after Create, which picks a kind of its own; this is how the row with kind 7 gets an
    // interval of an unknown kind.
    File->Interval.IntervalType = c.Type;
    File->AutoWrite = c.AutoWrite;
    auto dialog = Dialog(&Surfaces, File.get());
    ASSERT_TRUE(ShowActive(*dialog));
    EXPECT_EQ(dialog->lblWriteInterval->text(), QLatin1String(c.Label));
    EXPECT_EQ(dialog->lblWriteInterval->isEnabled(), c.LabelEnabled);
    EXPECT_EQ(dialog->edtIntervalWrite->isEnabled(), c.BoxEnabled);
    if (c.Typed) {
      dialog->edtIntervalWrite->selectAll();
      QTest::keyClicks(dialog->edtIntervalWrite, QLatin1String(c.Typed));
      // Turns the typed text into the box's value at once, without waiting for Enter or a loss of
      // focus.
      dialog->edtIntervalWrite->interpretText();
      if (c.Shown < 0)
        EXPECT_LE(dialog->edtIntervalWrite->value(), 100);
      else
        EXPECT_EQ(dialog->edtIntervalWrite->value(), c.Shown);
    }
    EXPECT_EQ(dialog->edtIntervalWrite->decimals(), c.Type == TInterval::Time ? 2 : 0);
    // Taken before "Ok" so that the stored interval is compared with what was on show, which for
    // 150 is not known beforehand.
    const double shown = dialog->edtIntervalWrite->value();
    dialog->chkAlwaysPrompt->click();
    dialog->btnOk->click();
    EXPECT_TRUE(File->AlwaysPrompt);
    EXPECT_EQ(File->Interval.IntervalType, c.Type) << "the kind is never changed here";
    if (c.Type == TInterval::Time) {
      EXPECT_EQ(File->Interval.TimeWriteInterval, float(shown));
    }
    if (c.Type == TInterval::Iterations) {
      EXPECT_EQ(File->Interval.IterationWriteInterval, int(shown));
    }
    // The click above toggles the check box, so a value left true would be switched off in the
    // next row.
    File->AlwaysPrompt = false;
  }
  // "Auto Write File" switches the box with it.
  File->Interval = TInterval::Create(int32_t(5));
  // The last row left AutoWrite on, so the first click below switches it off and the second on
  // again.
  auto dialog = Dialog(&Surfaces, File.get());
  ASSERT_TRUE(ShowActive(*dialog));
  dialog->NavigationAction(dialog->tsResultFile)->trigger();
  EXPECT_EQ(dialog->PageIndex(), dialog->tsResultFile);
  dialog->chkAutoWrite->click();
  EXPECT_FALSE(dialog->edtIntervalWrite->isEnabled());
  dialog->chkAutoWrite->click();
  EXPECT_TRUE(dialog->edtIntervalWrite->isEnabled());
  SaveDialogScreenshot(*dialog, QStringLiteral("SettingsResultFile"));
}

// A null result file is allowed: its page is disabled, and "Ok" must still close the dialog with
// nothing to store there.
TEST_F(OptionsDialog, WithoutAResultFileItsPageIsOff) {
  auto dialog = Dialog(&Surfaces, nullptr);
  EXPECT_FALSE(dialog->NavigationAction(dialog->tsResultFile)->isEnabled());
  EXPECT_FALSE(dialog->pcOptions->widget(dialog->tsResultFile)->isEnabled());
  dialog->btnOk->click();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
}
