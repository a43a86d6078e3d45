// The axes-arrow settings frame: only what the user changes reaches the
// arrows, and in default mode the frame sets what new arrows start with.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>

#include "core/HelperVCL.h"
#include "core/ui/ColourBox.h"
#include "render/AxesArrow.h"
#include "render/GLFontManager.h"
#include "render/GLInit.h"
#include "render/IShaderManager.h"
#include "render/ui/FmeAxesArrow.h"
#include "tests/support/EglContext.h"

namespace {
// Arrows need a GL context; the frame itself is an ordinary widget.
class FmeAxesArrowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Context = std::make_unique<TEglContext>(64, 64);
    GLInit(0);
    Arrow = std::make_unique<TAxesArrow>(TAxesArrowParams(), ShaderManager->GetShader(shVertex));
  }
  void TearDown() override {
    TAxesArrowParams::Reset();
    Arrow.reset();
    FinaliseFonts();
    ShaderManager.reset();
    Context.reset();
  }

  std::unique_ptr<TEglContext> Context;
  std::unique_ptr<TAxesArrow> Arrow;
};
}  // namespace

TEST_F(FmeAxesArrowTest, OnlyWhatTheUserChangedReachesTheArrows) {
  TFmeAxesArrow frame;
  EXPECT_EQ(frame.chkVisible->text(), QStringLiteral("Visible"));
  Arrow->SetVisible(false);
  Arrow->SetColour(clNavy);
  frame.SetArrows(Arrow.get());
  EXPECT_EQ(frame.Arrows(), Arrow.get());
  EXPECT_FALSE(frame.chkVisible->isChecked());
  EXPECT_EQ(frame.clrColour->Selected(), clNavy);
  EXPECT_FALSE(frame.VisibleChanged);  // filling is no change
  EXPECT_FALSE(frame.ColourChanged);

  // The arrows become visible elsewhere while the frame is open; the user
  // picks a colour only.
  Arrow->SetVisible(true);
  frame.clrColour->SetSelected(clRed);
  frame.SetData();
  EXPECT_EQ(Arrow->Colour(), clRed);
  EXPECT_TRUE(Arrow->Visible());  // the unticked box was not the user's doing

  frame.chkVisible->click();
  frame.chkVisible->click();
  frame.SetData();
  EXPECT_FALSE(Arrow->Visible());  // the box as the user left it
  EXPECT_EQ(TAxesArrowParams::DefaultColour, clSilver);  // defaults untouched outside default mode

  const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
  if (!folder.isEmpty()) {
    frame.show();
    QDir().mkpath(folder);
    frame.grab().save(QDir(folder).filePath(QStringLiteral("axes-arrow-frame.png")));
  }
}

TEST_F(FmeAxesArrowTest, DefaultModeSeedsNewArrows) {
  TFmeAxesArrow frame;
  frame.SetDefaultData(true);
  TAxesArrowParams::DefaultVisible = false;
  frame.SetArrows(nullptr);
  EXPECT_FALSE(frame.chkVisible->isChecked());
  EXPECT_EQ(frame.clrColour->Selected(), clSilver);

  frame.chkVisible->click();
  frame.clrColour->SetSelected(clYellow);
  frame.SetData();
  EXPECT_TRUE(TAxesArrowParams::DefaultVisible);
  EXPECT_EQ(TAxesArrowParams::DefaultColour, clYellow);
  TAxesArrow later(TAxesArrowParams(), ShaderManager->GetShader(shVertex));
  EXPECT_TRUE(later.Visible());
  EXPECT_EQ(later.Colour(), clYellow);
}

TEST_F(FmeAxesArrowTest, ResetRefillsFromTheArrows) {
  TFmeAxesArrow frame;
  Arrow->SetVisible(false);
  Arrow->SetColour(clRed);
  TAxesArrowParams::DefaultColour = clRed;
  frame.SetArrows(Arrow.get());
  frame.Reset();
  EXPECT_TRUE(Arrow->Visible());
  EXPECT_EQ(Arrow->Colour(), clSilver);
  EXPECT_EQ(TAxesArrowParams::DefaultColour, clSilver);
  EXPECT_TRUE(frame.chkVisible->isChecked());
  EXPECT_EQ(frame.clrColour->Selected(), clSilver);
  EXPECT_FALSE(frame.VisibleChanged);
  EXPECT_FALSE(frame.ColourChanged);
}
