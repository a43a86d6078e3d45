// The stage-capacity graph's settings dialog and its two range dialogs:
// the negative groups filled from the graph, the tri-state boxes of four
// groups, quantities and typed ranges of the half-axes, pens copied to the
// second quadrant of a half-axis, the remembered page, and the graph's Edit
// with and without results.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <functional>

#include "core/ui/ColourBox.h"
#include "core/ui/NumberBox.h"
#include "render/GLGrid.h"
#include "render/IAxis.h"
#include "render/ui/DlgEditPen.h"
#include "render/ui/FmeGridViewSettings.h"
#include "tests/support/UserDriver.h"
#include "tests/views/StageCapacityTestList.h"
#include "tests/views/ViewsTestSupport.h"
#include "views/DlgMinMax.h"
#include "views/DlgSCViewSettings.h"
#include "views/GLRenderSC.h"

namespace {

// Runs Act on the next modal dialog of type T once the event loop shows it.
template <class T>
void WhenModal(std::function<void(T&)> Act, bool* Seen = nullptr) {
  // The timer has no delay but fires only once an event loop runs, so WhenModal must be called
  // before the call that opens the dialog; that dialog's own loop then runs this function. Act and
  // the pointer Seen are copied into it, so the flag itself has to live until the dialog has
  // closed.
  QTimer::singleShot(0, [Act, Seen] {
    auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
    // Written before Act runs, and false when the modal window is of another type, so a test can
    // tell a wrong dialog from one that was handled.
    if (Seen) *Seen = dialog != nullptr;
    if (dialog) {
      Act(*dialog);
    } else if (QWidget* other = QApplication::activeModalWidget()) {
      // An unexpected modal dialog is closed, since its event loop would otherwise keep the test
      // waiting.
      other->close();
    }
  });
}

// Fixture with a live view, a graph of two raises and fixed limits per quadrant. Quadrants count
// from 0 here and from 1 in the dialog's captions. Each half-axis borders two quadrants: positive
// X 0 and 3, positive Y 0 and 1, negative X 1 and 2, negative Y 2 and 3.
class StageCapacitySettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scripted().Reset();
    // The remembered page is static and outlives a dialog, so it is reset here and in TearDown to
    // keep the tests independent of their order.
    TDlgSCViewSettings::SetLastPage(0);
    Window = std::make_unique<QWidget>();
    View = new TViewGL(Window.get(), clWhite, nullptr);
    View->setGeometry(0, 0, 300, 300);
    Window->resize(300, 300);
    Window->show();
    ASSERT_TRUE(User::WaitExposed(Window.get()));
    View->OpenGLInit();
    ASSERT_TRUE(View->MakeCurrent());
    List.AddRaise(45000, 100, 0, 2);
    List.AddRaise(45100, 110, 1500, 3);
    RD = std::make_shared<TGLRenderSC>(TGLRenderSC::BackgroundColour, &List);
    View->SetRenderData(RD);
    View->SetGLViewport();
    // Limits are set by hand so that the range tests can compare exact numbers. Quadrants sharing
    // a half-axis get the same range on it: elevation 100 to 110 in the first two, tonnage 0 to
    // 2000 in the last two.
    RD->GetLimitsQuad() = {TLocationLimits::Create({45000, 100, 0}, {45100, 110, 0}),
                           TLocationLimits::Create({0, 100, 0}, {10, 110, 0}),
                           TLocationLimits::Create({0, 0, 0}, {10, 2000, 0}),
                           TLocationLimits::Create({45000, 0, 0}, {45100, 2000, 0})};
    RD->SetViews();
  }
  void TearDown() override {
    // The dialog goes first because it was given the view, the grids and the graph; the graph then
    // lets go of the list while the context is current, and the window goes last.
    Dialog.reset();
    if (View->MakeCurrent()) RD->SetListRaiseFill(nullptr);
    View->SetRenderData(nullptr);
    RD.reset();
    Window.reset();
    TDlgSCViewSettings::SetLastPage(0);
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
  TDlgSCViewSettings& Open(IStageCapacityData* Results) {
    // The assignment builds the new dialog before it destroys the old one, so a test that needs
    // the first one gone must reset Dialog itself.
    Dialog = std::make_unique<TDlgSCViewSettings>(Window.get(), View, RD->Grids(), RD.get(), Results);
    return *Dialog;
  }
  IAxis* Axis(int Quadrant, bool X) const { return X ? RD->Grid(Quadrant)->XAxis() : RD->Grid(Quadrant)->YAxis(); }

  std::unique_ptr<QWidget> Window;
  TViewGL* View = nullptr;
  TStageCapacityTestList List;
  std::shared_ptr<TGLRenderSC> RD;
  std::unique_ptr<TDlgSCViewSettings> Dialog;
};

TEST_F(StageCapacitySettingsTest, OpensWithTheGraphAndReopensOnThePageLastShown) {
  // The negative X half-axis hidden beforehand.
  Axis(1, true)->SetVisible(false);
  // The half-axis is drawn by two grids, so it has to be hidden in both to count as off.
  Axis(2, true)->SetVisible(false);
  List.GraphOptions()->Size = 7;
  TDlgSCViewSettings& dialog = Open(&List);
  EXPECT_FALSE(dialog.chkXAxisNeg->isChecked());
  EXPECT_NE(dialog.chkNegXAxisVisible->checkState(), Qt::Checked);
  EXPECT_EQ(dialog.chkNegYAxisVisible->checkState(), Qt::Checked);
  // One group is not fully on while the others are, which grays the box above all four.
  EXPECT_EQ(dialog.chkAxesVisible->checkState(), Qt::PartiallyChecked);
  EXPECT_FALSE(Axis(2, true)->GetVisible()) << "opening changes nothing";
  EXPECT_EQ(dialog.grpXAxisNeg->title(), QStringLiteral("X-Axis (Negative)"));
  // The quantities: XPos date, XNeg rate, YPos elevation, YNeg tonnage.
  EXPECT_EQ(dialog.cbxParamXAxisPos->currentText(), QStringLiteral("Date"));
  EXPECT_EQ(dialog.cbxParamXAxisNeg->currentText(), QStringLiteral("Rate"));
  EXPECT_EQ(dialog.cbxParamYAxisPos->currentText(), QStringLiteral("Elevation"));
  EXPECT_EQ(dialog.cbxParamYAxisNeg->currentText(), QStringLiteral("Tonnage"));
  // SetUp attached the list once through the graph's constructor; a second call would mean that
  // opening the dialog had rebuilt the curves.
  EXPECT_EQ(List.GraphSetDataCalls, 1) << "only attaching rebuilt the curves";
  EXPECT_EQ(dialog.spnSize->value(), 7);
  EXPECT_TRUE(dialog.chkVisibleList->isChecked());
  EXPECT_EQ(dialog.pcOptions->currentWidget(), dialog.tsAxes);
  SaveDialogScreenshot(dialog, QStringLiteral("StageCapacitySettings"));

  // Closed on "Style": the next dialog opens there.
  dialog.actStyle->trigger();
  EXPECT_EQ(dialog.pcOptions->currentWidget(), dialog.tsStyle);
  // Destroyed before the next Open, so that the page has to come from the static setting and not
  // from a dialog still alive.
  Dialog.reset();
  Open(&List);
  EXPECT_EQ(Dialog->pcOptions->currentWidget(), Dialog->tsStyle);
  EXPECT_TRUE(Dialog->actStyle->isChecked());
  Dialog->actParameters->trigger();
  SaveDialogScreenshot(*Dialog, QStringLiteral("StageCapacityParameters"));
}

TEST_F(StageCapacitySettingsTest, GroupsActOnBothQuadrantsOfTheirHalfAxis) {
  TDlgSCViewSettings& dialog = Open(&List);
  EXPECT_EQ(dialog.chkAxesVisible->checkState(), Qt::Checked);
  // "Axis" of each group hides the half-axis in both its quadrants only.
  struct TCase {
    QCheckBox* Box;
    bool X;
    std::array<int, 2> Quadrants;
  } cases[] = {{dialog.chkXAxis, true, {0, 3}},
               {dialog.chkYAxis, false, {0, 1}},
               {dialog.chkXAxisNeg, true, {1, 2}},
               {dialog.chkYAxisNeg, false, {2, 3}}};
  for (const TCase& c : cases) {
    c.Box->setChecked(false);
    for (int q = 0; q < 4; ++q) {
      const bool inGroup = q == c.Quadrants[0] || q == c.Quadrants[1];
      // All four quadrants are checked in the group's own direction. For the positive X box,
      // quadrants 0 and 3 must be hidden while 1 and 2 stay visible.
      EXPECT_EQ(Axis(q, c.X)->GetVisible(), !inGroup) << c.Box->parentWidget()->property("title").toString().toStdString() << q;
    }
    // Switched back on so that the next case starts with every axis visible.
    c.Box->setChecked(true);
  }

  // "Grid (Quadrant 3)" of the negative X group grays that group only.
  dialog.FmeXGridQ3->chkVisible->click();
  // "Quadrant 3" in the caption is grid index 2; index 1, the other half of the same group, must
  // keep its grid.
  EXPECT_FALSE(RD->Grid(2)->XAxis()->GetGridVisible());
  EXPECT_TRUE(RD->Grid(1)->XAxis()->GetGridVisible());
  EXPECT_EQ(dialog.chkNegXAxisVisible->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(dialog.chkXAxisVisible->checkState(), Qt::Checked);
  EXPECT_EQ(dialog.chkAxesVisible->checkState(), Qt::PartiallyChecked);

  // Two groups grayed and two cleared: "Axes Visible" grayed.
  dialog.chkYAxisNegValues->setChecked(false);
  dialog.SetXAxisVisible(false);
  dialog.SetYAxisVisible(false);
  EXPECT_EQ(dialog.chkXAxisVisible->checkState(), Qt::Unchecked);
  EXPECT_FALSE(RD->Grid(3)->XAxis()->GetGridVisible()) << "the positive X group holds quadrant 4's grid";
  EXPECT_EQ(dialog.chkNegYAxisVisible->checkState(), Qt::PartiallyChecked);
  // Negative X is still gray from its grid, negative Y is gray from its values, and both positive
  // groups are clear: a mixture, so gray and not clear.
  EXPECT_EQ(dialog.chkAxesVisible->checkState(), Qt::PartiallyChecked);
  // "Axes Visible" clicked: all four groups on.
  dialog.chkAxesVisible->click();
  for (QCheckBox* box : {dialog.chkXAxisVisible, dialog.chkYAxisVisible, dialog.chkNegXAxisVisible, dialog.chkNegYAxisVisible})
    EXPECT_EQ(box->checkState(), Qt::Checked);
  EXPECT_EQ(dialog.chkAxesVisible->checkState(), Qt::Checked);
  // The grid and the values switched off one by one above must come back with their groups.
  EXPECT_TRUE(RD->Grid(2)->XAxis()->GetGridVisible());
  EXPECT_TRUE(RD->Grid(2)->YAxis()->GetFontValues()->GetVisible());
}

TEST_F(StageCapacitySettingsTest, PenOfAHalfAxisIsCopiedToItsSecondQuadrant) {
  TDlgSCViewSettings& dialog = Open(&List);
  struct TCase {
    QPushButton* Button;
    bool X;
    int First, Second;
  } cases[] = {{dialog.btnYAxisPen, false, 0, 1}, {dialog.btnXAxisNegPen, true, 1, 2}};
  for (const TCase& c : cases) {
    bool seen = false;
    // Armed before the click, because the click does not return until the pen dialog has closed.
    WhenModal<TDlgEditPen>(
        [](TDlgEditPen& Pen) {
          Pen.edtWidth->setValue(7);
          Pen.colbxPen->SetSelected(clBlue);
          Pen.accept();
        },
        &seen);
    c.Button->click();
    EXPECT_TRUE(seen);
    const TPen& first = Axis(c.First, c.X)->GetPen();
    const TPen& second = Axis(c.Second, c.X)->GetPen();
    EXPECT_EQ(first.Width, 7);
    EXPECT_EQ(second.Width, 7);
    EXPECT_EQ(second.Color, first.Color);
    EXPECT_EQ(second.Style, first.Style);
  }
  // Quadrant 4's vertical axis belongs to negative Y, which neither case edits.
  EXPECT_NE(Axis(3, false)->GetPen().Width, 7) << "another half-axis keeps its pen";
}

TEST_F(StageCapacitySettingsTest, QuantitiesAndTypedRangesGoToBothQuadrants) {
  TDlgSCViewSettings& dialog = Open(&List);
  // "Date" on the negative X half-axis: quadrants 2 and 3 get date axes.
  dialog.cbxParamXAxisNeg->setCurrentIndex(0);
  EXPECT_EQ(List.GraphQuantity(scaXNeg), 0);
  // One call from attaching the list in SetUp and one from this change of quantity.
  EXPECT_EQ(List.GraphSetDataCalls, 2);
  for (int q = 0; q < 4; ++q) EXPECT_EQ(Axis(q, true)->GetAxisType(), vtDateTime) << q;
  dialog.cbxParamXAxisNeg->setCurrentIndex(2);
  EXPECT_EQ(Axis(1, true)->GetAxisType(), vtFloat);
  EXPECT_EQ(Axis(0, true)->GetAxisType(), vtDateTime);
  // Back to dates, so that DataRange below asks with the date dialog.
  dialog.cbxParamXAxisNeg->setCurrentIndex(0);

  // Its range is asked as two dates, stored without the time.
  bool seen = false;
  WhenModal<TDlgMinMaxDate>(
      [](TDlgMinMaxDate& Dates) {
        // The later day is typed as the minimum, so the limits come out right only if the two are
        // ordered: 44930 to 45000.
        Dates.edtMinValue->setDate(QDate(2023, 3, 15));  // 45000
        Dates.edtMaxValue->setDate(QDate(2023, 1, 4));   // 44930
        Dates.btnOk->click();
      },
      &seen);
  dialog.DataRange(scaXNeg);
  EXPECT_TRUE(seen);
  for (int q : {1, 2}) {
    EXPECT_EQ(RD->GetLimitsQuad()[size_t(q)].Minimum.x, 44930);
    EXPECT_EQ(RD->GetLimitsQuad()[size_t(q)].Maximum.x, 45000);
  }

  // A number range typed the wrong way round is ordered; the previous
  // limits stay as they were.
  WhenModal<TDlgMinMaxValue>([](TDlgMinMaxValue& Values) {
    // The dialog opens with the graph's present limits, here the elevation minimum from SetUp.
    EXPECT_EQ(Values.edtMinValue->Value(), 100);
    Values.edtMinValue->setText(QStringLiteral("10"));
    // The box evaluates expressions: 2.5*2 gives 5, which is below the typed minimum of 10, so the
    // stored range is 5 to 10.
    Values.edtMaxValue->setText(QStringLiteral("2.5*2"));
    Values.btnOk->click();
  });
  dialog.DataRange(scaYPos);
  for (int q : {0, 1}) {
    EXPECT_EQ(RD->GetLimitsQuad()[size_t(q)].Minimum.y, 5);
    EXPECT_EQ(RD->GetLimitsQuad()[size_t(q)].Maximum.y, 10);
  }
  // The lower vertical half-axis has its own range and keeps it.
  EXPECT_EQ(RD->GetLimitsQuad()[2].Maximum.y, 2000);
  EXPECT_FALSE(RD->GetZoomPrevInitialised());

  // Cancelled: nothing changes.
  WhenModal<TDlgMinMaxValue>([](TDlgMinMaxValue& Values) {
    Values.edtMinValue->setText(QStringLiteral("-1"));
    Values.btnCancel->click();
  });
  dialog.DataRange(scaYNeg);
  EXPECT_EQ(RD->GetLimitsQuad()[3].Minimum.y, 0);
  EXPECT_EQ(RD->GetLimitsQuad()[3].Maximum.y, 2000);
}

TEST_F(StageCapacitySettingsTest, RangeDialogsRefuseARangeWithoutWidth) {
  struct TCase {
    const char* Min;
    const char* Max;
    bool Taken;
  } cases[] = {{"3", "3", false}, {"3", "1.5*2", false}, {"", "4", false}, {"1e3", "-2", true}};
  // Equality is judged on the evaluated values, so 3 and 1.5*2 are refused like 3 and 3. An empty
  // box is refused too, while 1e3 and -2 differ and are taken in order as -2 to 1000.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Min);
    TDlgMinMaxValue dialog(nullptr, {0, 1});
    dialog.edtMinValue->setText(QString::fromLatin1(c.Min));
    dialog.edtMaxValue->setText(QString::fromLatin1(c.Max));
    // The answer is queued before the click, because a refusal asks its message within the click.
    if (!c.Taken) Scripted().Answer(mrOk);
    dialog.btnOk->click();
    // The dialog is never executed, and an unfinished QDialog reports Rejected; for a refused
    // range this therefore means that OK did not accept it.
    EXPECT_EQ(dialog.result(), c.Taken ? QDialog::Accepted : QDialog::Rejected);
    if (!c.Taken) {
      EXPECT_FALSE(Scripted().Asked().empty());
    }
    if (c.Taken) {
      EXPECT_EQ(dialog.MinMaxValues(), (std::array<double, 2>{-2, 1000}));
    }
  }
  // The same day twice is refused too; a time of day is dropped.
  TDlgMinMaxDate dates(nullptr, {45000.75, 45000.25});
  EXPECT_EQ(dates.edtMinValue->date(), QDate(2023, 3, 15));
  Scripted().Answer(mrOk);
  dates.btnOk->click();
  EXPECT_EQ(dates.result(), QDialog::Rejected);
  // The refused dialog can still be corrected: one day later gives 45000 to 45001.
  dates.edtMaxValue->setDate(QDate(2023, 3, 16));
  dates.btnOk->click();
  EXPECT_EQ(dates.result(), QDialog::Accepted);
  EXPECT_EQ(dates.MinMaxDates(), (std::array<double, 2>{45000, 45001}));
}

TEST_F(StageCapacitySettingsTest, EditOpensTheDialogWithOrWithoutResults) {
  bool seen = false;
  WhenModal<TDlgSCViewSettings>(
      [](TDlgSCViewSettings& Settings) {
        EXPECT_TRUE(Settings.actStyle->isEnabled());
        Settings.btnOk->click();
      },
      &seen);
  RD->Edit(View);
  EXPECT_TRUE(seen);

  // Without results the axes can still be set; the other pages are off.
  RD->SetListRaiseFill(nullptr);
  // A page that needs results is remembered on purpose; the dialog must fall back to the axes
  // page.
  TDlgSCViewSettings::SetLastPage(2);
  // Cleared because the first dialog left it true, which would hide a second one that never
  // opened.
  seen = false;
  WhenModal<TDlgSCViewSettings>(
      [](TDlgSCViewSettings& Settings) {
        EXPECT_FALSE(Settings.actStyle->isEnabled());
        EXPECT_FALSE(Settings.actParameters->isEnabled());
        EXPECT_EQ(Settings.pcOptions->currentWidget(), Settings.tsAxes);
        Settings.chkXAxisNeg->setChecked(false);
        Settings.btnOk->click();
      },
      &seen);
  RD->Edit(View);
  EXPECT_TRUE(seen);
  // The axis was cleared inside the dialog, so this shows that the change reaches the graph
  // without any results attached.
  EXPECT_FALSE(Axis(2, true)->GetVisible());
}

}  // namespace
