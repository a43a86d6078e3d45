// The view settings dialog, its grid frames, and the pen and font dialogs,
// driven as a user drives them: boxes clicked, values typed, colours and
// fonts chosen; every change reaches the live axes and re-renders the view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "core/ui/ColourBox.h"
#include "core/ui/NumberBox.h"
#include "render/GLFontManager.h"
#include "render/GLInit.h"
#include "render/IShaderManager.h"
#include "render/InstalledFonts.h"
#include "render/ui/DlgEditPen.h"
#include "render/ui/DlgFont.h"
#include "render/ui/DlgViewSettings.h"
#include "render/ui/FmeGridViewSettings.h"
#include "render/ui/FmeLegendProperties.h"
#include "render/Legend.h"
#include "render/ShadeValueBar.h"
#include "tests/render/HostTestSupport.h"
#include "tests/support/EglContext.h"

namespace {
// Axes need a GL context for their buffers; the dialogs are plain widgets.
class ViewDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Context = std::make_unique<TEglContext>(64, 64);
    GLInit(0);
    Font = FontManager().GetFont(QStringLiteral("DejaVu Sans"));
  }
  void TearDown() override {
    Grid.reset();
    Axes = THostAxes();
    Font.reset();
    FinaliseFonts();
    ShaderManager.reset();
    Context.reset();
  }

  // An X axis with a title and a Y axis without one, over 0..10 each.
  void MakeGrid() {
    Grid = Axes.MakeGrid(0, 10, 0, 10, false, Font);
    Axes.XTitle = std::make_shared<TGLAxisLabelX>(Font, nullptr);
    Axes.X->SetAxisLabel(Axes.XTitle);
    Grid->GLSetData();
  }

  static void Screenshot(QWidget& Widget, const QString& Name) {
    const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    Widget.show();
    QApplication::processEvents();
    QDir().mkpath(folder);
    Widget.grab().save(QDir(folder).filePath(Name + QStringLiteral(".png")));
  }

  std::unique_ptr<TEglContext> Context;
  std::shared_ptr<IGLFont> Font;
  THostAxes Axes;
  std::unique_ptr<TGLGrid> Grid;
  THostTestView View;
};

std::vector<float> ViewDialogsTexts(const TGLAxisText& Texts) {
  std::vector<float> values;
  for (int i = 0; i < Texts.Count(); ++i) values.push_back(Texts.Items(i).GetCoOrd().X);
  return values;
}
}  // namespace

TEST_F(ViewDialogsTest, SettingsDialogFillsItsBoxesFromTheAxes) {
  MakeGrid();
  Axes.YValues->SetVisible(false);
  TDlgViewSettings dialog(nullptr, &View, {Grid.get()});
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("View Settings"));
  // Filling the boxes is no change of the user's.
  EXPECT_FALSE(dialog.DataChanged);
  EXPECT_TRUE(dialog.chkXAxis->isChecked());
  EXPECT_TRUE(dialog.chkXAxisLabel->isEnabled());
  EXPECT_TRUE(dialog.btnXAxisLabelFont->isEnabled());
  // An axis without a title: "Label" and its font disabled, not counted.
  EXPECT_FALSE(dialog.chkYAxisLabel->isEnabled());
  EXPECT_FALSE(dialog.btnYAxisLabelFont->isEnabled());
  EXPECT_EQ(dialog.YAxisEnabledCount(), 3);  // axis, values, grid
  EXPECT_EQ(dialog.YAxisCheckedCount(), 2);
  EXPECT_EQ(dialog.chkYAxisVisible->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(dialog.chkXAxisVisible->checkState(), Qt::Checked);
  EXPECT_EQ(dialog.colBackground->Selected(), clGray);
  Screenshot(dialog, QStringLiteral("view-settings"));
}

TEST_F(ViewDialogsTest, GroupBoxesTurnTheirAxisOnAndOff) {
  MakeGrid();
  TDlgViewSettings dialog(nullptr, &View, {Grid.get()});
  dialog.show();
  // Axis and values on, title and grid off: the group is grayed.
  dialog.chkXAxisLabel->click();
  dialog.FmeXGrid0Settings->chkVisible->click();
  EXPECT_FALSE(Axes.XTitle->GetVisible());
  EXPECT_FALSE(Axes.X->GetGridVisible());
  EXPECT_EQ(dialog.chkXAxisVisible->checkState(), Qt::PartiallyChecked);
  EXPECT_TRUE(dialog.DataChanged);
  const int renders = View.Renders;
  EXPECT_GT(renders, 0);

  // Clicking the grayed box turns all four on; again turns all off.
  dialog.chkXAxisVisible->click();
  EXPECT_EQ(dialog.chkXAxisVisible->checkState(), Qt::Checked);
  EXPECT_TRUE(Axes.X->GetVisible() && Axes.XTitle->GetVisible() && Axes.XValues->GetVisible() &&
              Axes.X->GetGridVisible());
  dialog.chkXAxisVisible->click();
  EXPECT_EQ(dialog.chkXAxisVisible->checkState(), Qt::Unchecked);
  EXPECT_FALSE(Axes.X->GetVisible() || Axes.XTitle->GetVisible() || Axes.XValues->GetVisible() ||
               Axes.X->GetGridVisible());
  EXPECT_GT(View.Renders, renders);

  // "Axes Visible": X off with Y all on is a mixture; so is X grayed with Y
  // off; both off is unchecked.
  EXPECT_EQ(dialog.chkAxesVisible->checkState(), Qt::PartiallyChecked);
  dialog.chkYAxisVisible->click();  // all on -> off
  EXPECT_EQ(dialog.chkYAxisVisible->checkState(), Qt::Unchecked);
  EXPECT_EQ(dialog.chkAxesVisible->checkState(), Qt::Unchecked);
  dialog.chkXAxis->click();  // X grayed, Y unchecked
  EXPECT_EQ(dialog.chkXAxisVisible->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(dialog.chkAxesVisible->checkState(), Qt::PartiallyChecked);
  dialog.chkAxesVisible->click();  // grayed -> all on
  EXPECT_EQ(dialog.chkAxesVisible->checkState(), Qt::Checked);
  EXPECT_TRUE(Axes.Y->GetVisible() && Axes.YValues->GetVisible() && Axes.XTitle->GetVisible());
  Screenshot(dialog, QStringLiteral("view-settings-all-on"));

  // A new background colour re-renders the view at once.
  const int before = View.Renders;
  dialog.colBackground->SetSelected(clNavy);
  EXPECT_EQ(View.Colour, clNavy);
  EXPECT_GT(View.Renders, before);
}

TEST_F(ViewDialogsTest, AGridWithoutAnXAxisDisablesItsGroup) {
  Grid = std::make_unique<TGLGrid>(slProportional);
  Axes.Y = std::make_shared<TYAxis>(std::make_unique<TYAxisData>(adPos, 0, 10));
  Grid->SetYAxis(Axes.Y);
  TDlgViewSettings dialog(nullptr, &View, {Grid.get()});
  for (QWidget* control : std::initializer_list<QWidget*>{dialog.chkXAxis, dialog.btnXAxisPen, dialog.chkXAxisLabel,
                                                          dialog.chkXAxisValues, dialog.btnXAxisValuesFont,
                                                          dialog.FmeXGrid0Settings->chkVisible,
                                                          dialog.FmeXGrid0Settings->chkAutoInterval})
    EXPECT_FALSE(control->isEnabled());
  EXPECT_EQ(dialog.chkXAxisVisible->checkState(), Qt::Unchecked);
  dialog.show();
  dialog.chkXAxisVisible->click();
  EXPECT_EQ(dialog.chkXAxisVisible->checkState(), Qt::Unchecked);
  EXPECT_TRUE(Axes.Y->GetVisible());
}

TEST_F(ViewDialogsTest, GridFrameAppliesATypedIntervalOnEnter) {
  MakeGrid();
  TDlgViewSettings dialog(nullptr, &View, {Grid.get()});
  dialog.show();
  TFmeGridViewSettings& x = *dialog.FmeXGrid0Settings;
  TFmeGridViewSettings& y = *dialog.FmeYGrid0Settings;
  ASSERT_TRUE(x.chkAutoInterval->isChecked());
  EXPECT_FALSE(x.edtInterval->isEnabled());

  // Typing while "Auto Interval" is on changes nothing.
  const std::vector<float> automatic = ViewDialogsTexts(*Axes.XValues);
  x.edtInterval->setEnabled(true);
  x.edtInterval->setFocus();
  x.edtInterval->selectAll();
  QTest::keyClicks(x.edtInterval, QStringLiteral("2.5"));
  QTest::keyClick(x.edtInterval, Qt::Key_Return);
  EXPECT_EQ(ViewDialogsTexts(*Axes.XValues), automatic);

  // Manual: 2.5 on Enter; the value texts move to multiples of 2.5.
  x.chkAutoInterval->click();
  EXPECT_TRUE(x.edtInterval->isEnabled());
  EXPECT_EQ(Axes.X->GetAxisData()->GridOption(), goManual);
  x.edtInterval->setFocus();
  x.edtInterval->selectAll();
  QTest::keyClicks(x.edtInterval, QStringLiteral("2.5"));
  QTest::keyClick(x.edtInterval, Qt::Key_Return);
  EXPECT_FLOAT_EQ(static_cast<float>(Axes.X->GetAxisData()->GridInterval()), 2.5f);
  EXPECT_EQ(ViewDialogsTexts(*Axes.XValues), (std::vector<float>{0, 2.5f, 5, 7.5f}));

  // The Y frame: leaving the box does not apply; Enter does.
  y.chkAutoInterval->click();
  const double before = Axes.Y->GetAxisData()->GridInterval();
  y.edtInterval->setFocus();
  y.edtInterval->selectAll();
  QTest::keyClicks(y.edtInterval, QStringLiteral("5"));
  dialog.btnOk->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(Axes.Y->GetAxisData()->GridInterval(), before);
  y.edtInterval->setFocus();
  QTest::keyClick(y.edtInterval, Qt::Key_Return);
  EXPECT_EQ(Axes.Y->GetAxisData()->GridInterval(), 5);
  Screenshot(dialog, QStringLiteral("view-settings-manual-interval"));
}

TEST_F(ViewDialogsTest, PenDialogEditsThePenInPlace) {
  TPen pen;
  pen.Color = clRed;
  pen.Width = 3;
  int changes = 0;
  TDlgEditPen dialog(nullptr, &pen, [&] { ++changes; });
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Line Colour/Style"));
  EXPECT_EQ(dialog.cbxStyle->count(), 6);
  EXPECT_EQ(dialog.edtWidth->value(), 3);
  dialog.show();

  // The colour the pen already has is no change.
  dialog.colbxPen->SetSelected(clRed);
  EXPECT_EQ(changes, 0);
  dialog.colbxPen->SetSelected(clBlue);
  EXPECT_EQ(pen.Color, clBlue);
  EXPECT_EQ(changes, 1);

  struct Case {
    const char* Item;
    TPenStyle Style;
  } styles[] = {{"Clear", psClear}, {"Dash Dot", psDashDot}, {"Solid", psSolid}};
  for (const Case& c : styles) {
    const int index = dialog.cbxStyle->findText(QString::fromLatin1(c.Item));
    ASSERT_GE(index, 0) << c.Item;
    dialog.cbxStyle->setCurrentIndex(index);
    Q_EMIT dialog.cbxStyle->activated(index);
    EXPECT_EQ(pen.Style, c.Style) << c.Item;
  }

  // Widths are kept within 1 to 15: the box takes nothing else, and a
  // value put in from outside is brought into the range.
  EXPECT_EQ(dialog.edtWidth->minimum(), 1);
  EXPECT_EQ(dialog.edtWidth->maximum(), 15);
  struct Width {
    const char* Typed;
    int Width;
  } widths[] = {{"12", 12}, {"0", 12}, {"40", 4}, {"7", 7}};
  for (const Width& w : widths) {
    dialog.edtWidth->setFocus();
    dialog.edtWidth->selectAll();
    QTest::keyClicks(dialog.edtWidth, QString::fromLatin1(w.Typed));
    QTest::keyClick(dialog.edtWidth, Qt::Key_Tab);
    EXPECT_EQ(pen.Width, w.Width) << w.Typed;
    EXPECT_EQ(dialog.edtWidth->value(), w.Width) << w.Typed;
  }
  TPen wide;
  wide.Width = 40;
  TDlgEditPen shown(nullptr, &wide, nullptr);
  EXPECT_EQ(shown.edtWidth->value(), 15);
  Screenshot(dialog, QStringLiteral("pen-dialog"));

  // A pen of a style the list does not hold shows no entry and keeps it.
  TPen inside;
  inside.Style = psInsideFrame;
  TDlgEditPen other(nullptr, &inside, nullptr);
  EXPECT_EQ(other.cbxStyle->currentIndex(), -1);
  EXPECT_EQ(inside.Style, psInsideFrame);
  EXPECT_EQ(TDlgEditPen::ClampedWidth(2.5), 2);  // halves to even
  EXPECT_EQ(TDlgEditPen::ClampedWidth(3.5), 4);
}

TEST_F(ViewDialogsTest, FontDialogListsInstalledFontsAndEditsTheText) {
  const QStringList installed = InstalledTrueTypeFonts();
  ASSERT_TRUE(installed.contains(QStringLiteral("DejaVu Sans")));
  TGLXAxisText text(clBlack, 0, 12, Font);
  int changes = 0;
  TDlgFont dialog(nullptr, &text, [&] { ++changes; });
  ASSERT_NE(dialog.lbxfntFont->currentItem(), nullptr);
  EXPECT_EQ(dialog.lbxfntFont->currentItem()->text(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(dialog.edtSize->value(), 12);
  EXPECT_EQ(dialog.edtSize->minimum(), 5);
  EXPECT_EQ(dialog.edtSize->maximum(), 72);
  dialog.show();

  // The font the text already uses: nothing changes.
  QTest::mouseClick(dialog.lbxfntFont->viewport(), Qt::LeftButton, {},
                    dialog.lbxfntFont->visualItemRect(dialog.lbxfntFont->currentItem()).center());
  EXPECT_EQ(changes, 0);

  dialog.edtSize->setValue(20);
  EXPECT_EQ(text.GetFontSize(), 20);
  EXPECT_EQ(changes, 1);
  dialog.clrbxFont->SetSelected(clGreen);
  EXPECT_EQ(text.GetColour(), clGreen);
  EXPECT_EQ(changes, 2);
  const auto other = std::find_if(installed.begin(), installed.end(),
                                  [](const QString& Name) { return Name.startsWith(QStringLiteral("DejaVu Serif")); });
  if (other != installed.end()) {
    dialog.lbxfntFont->setCurrentItem(dialog.lbxfntFont->findItems(*other, Qt::MatchExactly).value(0));
    EXPECT_EQ(text.GetFontName(), *other);
    EXPECT_EQ(changes, 3);
  }
  Screenshot(dialog, QStringLiteral("font-dialog"));

  // Without a procedure the changes still reach the text.
  TDlgFont silent(nullptr, &text, nullptr);
  silent.edtSize->setValue(9);
  EXPECT_EQ(text.GetFontSize(), 9);
}

TEST_F(ViewDialogsTest, LegendFramesEditTheLiveLegendAndItsBars) {
  THostTestOwner owner(800, 600);
  TLegend legend(&owner);
  legend.SetTransparency(0.456f);
  legend.SetColour(clYellow);
  int changes = 0;
  TFmeLegendProperties legendFrame;
  legendFrame.OnChange = [&] { ++changes; };
  legendFrame.SetLegend(&legend);
  EXPECT_EQ(changes, 0);  // filling is no change
  EXPECT_EQ(legendFrame.edtTransparency->value(), 46);
  EXPECT_EQ(legendFrame.clrbxColour->Selected(), clYellow);
  legendFrame.edtTransparency->setValue(80);
  EXPECT_FLOAT_EQ(legend.GetTransparency(), 0.8f);
  legendFrame.clrbxColour->SetSelected(clAqua);
  EXPECT_EQ(legend.GetColour(), clAqua);
  legendFrame.chkVisible->setChecked(!legendFrame.chkVisible->isChecked());
  EXPECT_EQ(changes, 3);
  Screenshot(legendFrame, QStringLiteral("legend-frame"));

  auto bar = TValueBar::Create<TShadeValueBar>(&owner);
  TLegendValueBar part(&owner, bar.get());
  TFmeValueBarProperties barFrame;
  barFrame.SetBar(&part);
  // 250 entered is the stored height; on screen a quarter of the owner at most.
  barFrame.edtHeight->setValue(250);
  EXPECT_EQ(bar->Height(), 150);
  owner.H = 2000;
  EXPECT_EQ(bar->Height(), 250);
  barFrame.edtLineWidth->setValue(3);
  EXPECT_EQ(bar->Lines.Width, 3);
  barFrame.clrbxLineColour->SetSelected(clRed);
  EXPECT_EQ(bar->Lines.Colour, clRed);
  barFrame.chkVisible->setChecked(false);
  EXPECT_FALSE(part.GetVisible());
  Screenshot(barFrame, QStringLiteral("value-bar-frame"));
}
