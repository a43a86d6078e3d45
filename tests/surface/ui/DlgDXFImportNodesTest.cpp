/*
 * Drives the DXF node import dialog through its own controls and checks what reaches the
 * TDXFImportNodes it was given. The dialog is handed plain pointers to a drawing and to the
 * settings, so each test declares both before it and reads the settings back after OK. The first
 * two tests build the dialog directly, for an accepted and a refused OK. The last goes through the
 * installed hook, which is shared state and is cleared again at its end.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>

#include "core/ui/NumberBox.h"
#include "exchange/ListDXFEntities.h"
#include "surface/DXFImportNodes.h"
#include "surface/ImportDXFSurface.h"
#include "surface/ui/DlgDXFImportNodes.h"
#include "tests/exchange/ui/Screenshot.h"
#include "tests/support/ScriptedPlatform.h"

namespace {

std::unique_ptr<TListDXFEntities> Drawing() {
  auto list = std::make_unique<TListDXFEntities>();
  list->Layers = std::make_unique<QStringList>(QStringList{"SURVEY", "FACES"});
  return list;
}

// Holds whether each face control is enabled, not whether it is ticked. Comparing all four at once
// lets a failure print the whole state through the operator below.
struct TFaceControls {
  bool Nodes, Elements, Interpolate, Spacing;
  friend bool operator==(const TFaceControls&, const TFaceControls&) = default;
};
std::ostream& operator<<(std::ostream& Out, const TFaceControls& C) {
  return Out << "nodes " << C.Nodes << ", elements " << C.Elements << ", interpolate " << C.Interpolate << ", spacing "
             << C.Spacing;
}
TFaceControls FaceControls(const TDlgDXFImportNodes& Dialog) {
  return {Dialog.rbFaceNodes->isEnabled(), Dialog.rbFaceElements->isEnabled(), Dialog.chkFaceInterpolate->isEnabled(),
          Dialog.edtFaceInterpolate->isEnabled()};
}

}  // namespace

// The settings reach the controls and come back on OK; face interpolation
// is offered for faces taken as nodes only.
TEST(DlgDXFImportNodes, SettingsAndFaceControls) {
  const auto drawing = Drawing();
  TDXFImportNodes settings;
  settings.LineInterpolate = true;
  // The two spacings differ, so a mix-up of the line and face boxes would show.
  settings.LineInterpolateSpacing = 12.5;
  settings.FaceInterpolateSpacing = 7;
  TDlgDXFImportNodes dialog(drawing.get(), &settings, nullptr);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Import DXF Nodes"));
  EXPECT_EQ(dialog.chkLineInterpolate->text(), QStringLiteral("Interpolate Nodes"));
  EXPECT_EQ(dialog.lblFaceInterpolate->text(), QStringLiteral("Node Spacing"));
  EXPECT_TRUE(dialog.chkLineInterpolate->isChecked());
  EXPECT_EQ(dialog.edtLineInterpolate->Value(), 12.5);
  EXPECT_EQ(dialog.edtFaceInterpolate->Value(), 7);
  EXPECT_EQ(FaceControls(dialog), (TFaceControls{true, true, true, true}));

  dialog.actEntities->trigger();
  dialog.show();
  dialog.rbFaceElements->click();
  EXPECT_EQ(FaceControls(dialog), (TFaceControls{true, true, false, false}));
  dialog.rbFaceNodes->click();
  dialog.chkFaceInterpolate->setChecked(true);
  SaveScreenshot(dialog, QStringLiteral("dxf-import-nodes"));
  // The 3D-face box off: nothing of the faces can be chosen.
  dialog.chk3DFace->click();
  EXPECT_EQ(FaceControls(dialog), (TFaceControls{false, false, false, false}));
  dialog.chk3DFace->click();
  EXPECT_EQ(FaceControls(dialog), (TFaceControls{true, true, true, true}));
  // A face interpolation ticked earlier does not reach faces taken as
  // triangles.
  dialog.rbFaceElements->click();
  // The box takes an expression: 2*4 is stored as 8.
  dialog.edtLineInterpolate->setText(QStringLiteral("2*4"));
  dialog.actOk->trigger();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(settings.LineInterpolate);
  EXPECT_EQ(settings.LineInterpolateSpacing, 8);
  // The box was ticked while faces were nodes and never unticked, so the false comes from the
  // choice of elements.
  EXPECT_FALSE(settings.FaceInterpolate);
  EXPECT_EQ(settings.ImportFaceOption(), ifoElements);
  // Layer "0" is added after the drawing's own two, which do not name it.
  EXPECT_EQ(settings.ValidLayers, QStringList({"SURVEY", "FACES", "0"}));
}

// OK with a spacing that is no positive number keeps the dialog open and
// the settings as they were.
TEST(DlgDXFImportNodes, RefusesASpacingThatIsNotPositive) {
  const auto drawing = Drawing();
  for (const char* text : {"0", "-3", "abc"}) {
    // Made afresh for each text, so the checks below compare with untouched defaults, such as the
    // spacing of 20.
    TDXFImportNodes settings;
    TDlgDXFImportNodes dialog(drawing.get(), &settings, nullptr);
    dialog.show();
    dialog.chkLineInterpolate->setChecked(true);
    dialog.edtLineInterpolate->setText(QLatin1String(text));
    // Queued before OK is triggered, because the answer is taken during that call; AllAnswered
    // then shows that the dialog did ask.
    Scripted().Answer(mrOk);
    dialog.actOk->trigger();
    EXPECT_TRUE(Scripted().AllAnswered()) << text;
    EXPECT_TRUE(dialog.isVisible()) << text;
    EXPECT_FALSE(settings.LineInterpolate) << text;
    EXPECT_EQ(settings.LineInterpolateSpacing, 20) << text;
    // Still empty, so a refused OK has not written even the settings unrelated to the spacing.
    EXPECT_TRUE(settings.ValidLayers.isEmpty()) << text;
    Scripted().Reset();
  }
}

// The installed dialog is what a surface import shows; its OK is the
// import's go-ahead.
TEST(DlgDXFImportNodes, InstalledForSurfaceImports) {
  const auto drawing = Drawing();
  InstallDXFImportNodesDialog();
  TDXFImportNodes settings;
  bool seen = false;
  // Queued before the dialog is shown, since the call below returns only once the dialog closes.
  // The timer fires inside the dialog's event loop and presses OK there; without it the test would
  // wait forever.
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dialog = dynamic_cast<TDlgDXFImportNodes*>(w); dialog && dialog->isVisible()) {
        seen = true;
        dialog->chkLineInterpolate->setChecked(true);
        dialog->actOk->trigger();
      }
  });
  EXPECT_TRUE(ShowDXFImportNodesDialog(drawing.get(), settings));
  EXPECT_TRUE(seen);
  EXPECT_TRUE(settings.LineInterpolate);
  // With no dialog installed the call returns false at once, so no timer is needed to close
  // anything.
  SetDXFImportNodesDialog(nullptr);
  EXPECT_FALSE(ShowDXFImportNodesDialog(drawing.get(), settings));
}
