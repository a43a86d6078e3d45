// The surface editor's tool windows and string dialogs on their own: the
// UTM coordinate windows against PROJ's cs2cs, the join tool's measures, the
// string dialogs' choices and refusals, the cross-section request dialog,
// and the cross-section file byte for byte and through its window.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <cmath>

#include "core/FileVerify.h"
#include "core/Stream.h"
#include "core/ui/NumberBox.h"
#include "exchange/MapProjectionData.h"
#include "exchange/UTM.h"
#include "forms/surface/DlgJoin.h"
#include "forms/surface/DlgStrings.h"
#include "forms/surface/FrmUTM.h"
#include "forms/surface/FrmXSection.h"
#include "surface/ArraySurface.h"
#include "surface/CrossSection.h"
#include "surface/LineInterpolate.h"
#include "surface/ToePointData.h"
#include "surface/XSectionFile.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"
#include "tests/support/UserDriver.h"
#include "tests/surface/SectionTestSupport.h"
#include "views/View.h"

namespace surface_tools_test {

// Does nothing unless VESK_SCREENSHOT_DIR names a folder, so an ordinary run neither shows the
// widget nor writes a picture. With the variable set the widget stays shown afterwards, which
// matters to a test that looks at visibility later on.
void Screenshot(QWidget& Widget, const QString& Name) {
  const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  Widget.show();
  // Handling one event can post others, layout and paint among them, so a few passes are made
  // before the picture is taken.
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  QDir().mkpath(folder);
  Widget.grab().save(QDir(folder).filePath(Name + QStringLiteral(".png")));
}

// A label's number with its thousands separators taken out.
double LabelNumber(const QLabel* Label) { return Label->text().remove(QLatin1Char(',')).toDouble(); }

// A is the semi-major axis in metres and InverseF the reciprocal of the flattening. The numbers go
// to the code under test, while cs2cs is told just the name.
struct TEllipsoid {
  const char* Name;  // PROJ's name
  double A, InverseF;
};
// These figures have to match what PROJ holds under the same names. A difference here would show
// up as a coordinate error in the comparison with cs2cs.
constexpr TEllipsoid WGS84{"WGS84", 6378137, 298.257223563};
constexpr TEllipsoid Clarke1866{"clrk66", 6378206.4, 294.978698214};

// The lambda ignores the projection name it is asked for and answers with E's figures. E is
// captured by value, so the returned data does not depend on the caller's object. The sign of Zone
// carries the hemisphere.
std::unique_ptr<TProjectionData> ProjectionOn(const TEllipsoid& E, int Zone) {
  auto data = std::make_unique<TProjectionData>(
      [E](const QString&) { return TProjectionParameters{E.A, E.InverseF}; });
  data->Zone = Zone;
  return data;
}

// Builds a string from the points in the order given and hands it to the caller. Closing it adds
// no node: three points stay three nodes.
std::unique_ptr<TDTMString> MakeString(std::initializer_list<TCoOrd> Points, bool Closed = false) {
  auto s = std::make_unique<TDTMString>();
  for (const TCoOrd& p : Points) s->AddData(p);
  s->SetClosed(Closed);
  return s;
}

}  // namespace surface_tools_test

using namespace surface_tools_test;

// ======== UTM windows

TEST(UTMWindows, AgreeWithCs2csInBothHemispheresAndReturnTheStartingPoint) {
  SKIP_WITHOUT_PROGRAM("cs2cs");
  struct TCase {
    TEllipsoid Ellipsoid;
    int Zone;  // negative: southern hemisphere
    double Lat, Long;
  };
  // Each longitude lies within three degrees of its zone's central meridian, zone * 6 - 183: zone
  // 31 gives 3 degrees, and 2.294 lies 0.706 west of it. The rows take in the equator, the first
  // and last zones beside the 180 degree meridian, and southern zones as negative numbers.
  const TCase cases[] = {
      {WGS84, 31, 48.858, 2.294},      {WGS84, -55, -37.814, 144.963}, {WGS84, 18, 40.713, -74.006},
      {WGS84, -23, -22.907, -43.173},  {WGS84, 34, 0, 21.5},           {Clarke1866, 13, 39.739, -104.99},
      {WGS84, 60, 71.25, 179.5},       {WGS84, -1, -0.5, -178.2},
  };
  for (const TCase& c : cases) {
    const QString what = QStringLiteral("zone %1 at %2 %3").arg(c.Zone).arg(c.Lat).arg(c.Long);
    // The windows get a plain pointer to this object. Declared before them, it is destroyed after
    // them.
    const std::unique_ptr<TProjectionData> data = ProjectionOn(c.Ellipsoid, c.Zone);
    TFrmUTMCoOrd toGrid(nullptr, data.get());
    // The window takes its zone from the data, minus sign included.
    EXPECT_EQ(toGrid.edtZone->value(), c.Zone);
    toGrid.edtLattitude->SetValue(c.Lat);
    toGrid.edtLongitude->SetValue(c.Long);
    toGrid.btnCalculateClick();
    // Source and target use the same ellipsoid, so no datum shift comes in and the projection
    // alone is compared. PROJ takes the zone without a sign.
    QStringList args = {QStringLiteral("-f"), QStringLiteral("%.6f"), QStringLiteral("+proj=longlat"),
                        QStringLiteral("+ellps=") + QLatin1String(c.Ellipsoid.Name), QStringLiteral("+to"),
                        QStringLiteral("+proj=utm"), QStringLiteral("+zone=%1").arg(std::abs(c.Zone)),
                        QStringLiteral("+ellps=") + QLatin1String(c.Ellipsoid.Name)};
    // For a southern zone PROJ adds the false northing of 10,000,000 m through this switch.
    if (c.Zone < 0) args << QStringLiteral("+south");
    // cs2cs reads longitude before latitude here. Six decimals lose nothing, since the cases have
    // three at most.
    const TProgramResult proj =
        RunProgram(QStringLiteral("cs2cs"), args, QStringLiteral("%1 %2\n").arg(c.Long, 0, 'f', 6).arg(c.Lat, 0, 'f', 6).toUtf8());
    ASSERT_EQ(proj.ExitCode, 0) << proj.Errors.toStdString();
    // The answer is easting, northing and a height, separated by tabs or blanks; the first two are
    // compared.
    const QStringList xy = proj.Output.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    ASSERT_GE(xy.size(), 2);
    // The labels show three decimals.
    EXPECT_NEAR(LabelNumber(toGrid.lblXCoOrdValue), xy[0].toDouble(), 6e-4) << what.toStdString();
    // The tolerance for both labels is half of the last digit shown, 0.0005, plus a little room.
    EXPECT_NEAR(LabelNumber(toGrid.lblYCoOrdValue), xy[1].toDouble(), 6e-4) << what.toStdString();

    // Back through the other window: the starting point to the four
    // decimals shown, and to 1e-9 degrees in the window's conversion.
    TFrmUTMLatLong toGeographic(nullptr, data.get());
    toGeographic.edtZone->setValue(c.Zone);
    // The input is the label's text, so it is already rounded to the millimetre. Half a millimetre
    // is about 5e-9 degrees, far too little to change the four decimals compared below: 48.858
    // still shows as 48.8580.
    toGeographic.edtXCoOrd->SetValue(LabelNumber(toGrid.lblXCoOrdValue));
    toGeographic.edtYCoOrd->SetValue(LabelNumber(toGrid.lblYCoOrdValue));
    toGeographic.btnCalculateClick();
    EXPECT_EQ(toGeographic.lblLattitudeValue->text(), QString::number(c.Lat, 'f', 4)) << what.toStdString();
    EXPECT_EQ(toGeographic.lblLongitudeValue->text(), QString::number(c.Long, 'f', 4)) << what.toStdString();
    // This round trip uses the window's own conversion object and skips the labels, so no rounding
    // to text comes in. That allows the tight limit of 1e-9 degrees, about 0.1 mm on the ground.
    TUTM& utm = *toGeographic.UTM();
    utm.SetZone(c.Zone);
    // The conversion works in radians both ways, hence the factors here and in the two checks
    // below.
    const TMapLatLong back = utm.GetLatLong(utm.GetCoOrd({c.Lat * DegToRad, c.Long * DegToRad}));
    EXPECT_NEAR(back.Lat * RadToDeg, c.Lat, 1e-9) << what.toStdString();
    EXPECT_NEAR(back.Long * RadToDeg, c.Long, 1e-9) << what.toStdString();
  }
}

TEST(UTMWindows, WithoutAnEllipsoidCalculateSaysWhyAndShowsNoNumbers) {
  // The message script is shared by the tests that use Scripted(), so it is emptied before and
  // after.
  Scripted().Reset();
  // The body does nothing but throw, so the return type has to be written out; otherwise it would
  // be deduced as void.
  TProjectionData data([](const QString&) -> TProjectionParameters {
    throw EVesk(QStringLiteral("The application could not find the specified projection"));
  });
  TFrmUTMCoOrd form(nullptr, &data);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("UTM Coordinate"));
  Screenshot(form, QStringLiteral("utm-coordinate"));
  // The answer must be queued before the click, because the message box comes up inside the
  // handler.
  Scripted().Answer(mrOk);
  form.btnCalculateClick();
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Text, QStringLiteral("The application could not find the specified projection"));
  // The exception ends the calculation before a coordinate reaches the label.
  EXPECT_EQ(form.lblXCoOrdValue->text(), QStringLiteral("0"));
  Scripted().Reset();
}

// ======== Join tool

TEST(JoinTool, MeasuresAndSlopeRowsForEachKindOfJoin) {
  struct TCase {
    const char* Name;
    TCoOrd From, To;
    // The expected texts, in the order of the names array below.
    const char* Rows[5];
  };
  // Worked row: dx 3 and dy 4 give 5.00 across, the square root of 25 + 4 gives 5.39 along the
  // slope, and the rise of 2 gives 2 / 5 = 0.40 and 5 / 2 = 2.50. With no horizontal distance the
  // slope is a word, "Point" or "Vertical" depending on the rise; with no rise it is "Horizontal"
  // and the inverse is infinite. The last row also needs thousands separators.
  const TCase cases[] = {
      {"worked", {0, 0, 10}, {3, 4, 12}, {"5.00", "5.39", "2.00", "0.40", "1V:2.50H"}},
      {"falling", {3, 4, 12}, {0, 0, 10}, {"5.00", "5.39", "-2.00", "-0.40", "1V:-2.50H"}},
      {"point", {7, 7, 7}, {7, 7, 7}, {"0.00", "0.00", "0.00", "Point", "Point"}},
      {"vertical", {1, 2, 0}, {1, 2, 5}, {"0.00", "5.00", "5.00", "Vertical", "1V:0.00H"}},
      {"horizontal", {0, 0, 3}, {3000, 4000, 3}, {"5,000.00", "5,000.00", "0.00", "Horizontal", "1V:\u221EH"}},
  };
  const QString names[] = {QStringLiteral("Horizontal Distance"), QStringLiteral("Sloping Distance"),
                           QStringLiteral("Elevation Difference"), QStringLiteral("\u0394y/\u0394x (Slope)"),
                           QStringLiteral("\u0394x/\u0394y")};
  for (const TCase& c : cases) {
    // The last argument is the function that picks a point in a view; null will do as nothing is
    // picked here.
    auto* dialog = new TDlgJoin(nullptr, {c.From, c.To}, nullptr, nullptr, nullptr);
    ASSERT_EQ(dialog->FmeJoin->ResultCount(), 5) << c.Name;
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(dialog->FmeJoin->ResultName(i), names[i]) << c.Name;
      // The infinity sign is held as UTF-8 in the narrow literal, so a Latin-1 conversion would
      // not match.
      EXPECT_EQ(dialog->FmeJoin->ResultValue(i), QString::fromUtf8(c.Rows[i])) << c.Name << " row " << i;
    }
    if (std::string(c.Name) == "worked") Screenshot(*dialog, QStringLiteral("join-tool"));
    delete dialog;
  }
}

TEST(JoinTool, SwapNegatesTheRiseAndTypingRecomputes) {
  TDlgJoin dialog(nullptr, {TCoOrd(0, 0, 10), TCoOrd(3, 4, 12)}, nullptr, nullptr, nullptr);
  // The swap leaves the distance at 5 and turns the rise into 10 - 12 = -2, so the slope becomes
  // -0.40.
  dialog.mniSwapCoordinates->trigger();
  EXPECT_EQ(dialog.CoOrds()[0].z, 12);
  EXPECT_EQ(dialog.FmeJoin->ResultValue(0), QStringLiteral("5.00"));
  EXPECT_EQ(dialog.FmeJoin->ResultValue(2), QStringLiteral("-2.00"));
  EXPECT_EQ(dialog.FmeJoin->ResultValue(3), QStringLiteral("-0.40"));
  // The edit boxes have to follow the swap too, not just the stored points.
  EXPECT_EQ(dialog.FmeJoin->edtFromZ->Value(), 12);

  // With the old text selected, the typed digits replace it instead of being added to it. No Enter
  // and no change of focus follows, so the results must keep up with the keystrokes. The new rise
  // is 22 - 12 = 10.
  dialog.FmeJoin->edtToZ->setFocus();
  dialog.FmeJoin->edtToZ->selectAll();
  QTest::keyClicks(dialog.FmeJoin->edtToZ, QStringLiteral("22"));
  EXPECT_EQ(dialog.CoOrds()[1].z, 22);
  EXPECT_EQ(dialog.FmeJoin->ResultValue(2), QStringLiteral("10.00"));
}

TEST(JoinTool, AutoHideHidesTheWindowWhilePickingAlsoWhenThePickIsCancelled) {
  bool visibleDuringPick = true;
  QString prompt;
  TCoOrd answer(10, 0, 0);
  // Declared ahead of the lambda, which captures it by reference and reads it when a pick runs. By
  // then the dialog has been created.
  TDlgJoin* dialog = nullptr;
  // Stands in for picking in a view: it notes the prompt and whether the dialog is visible at that
  // moment, then returns whatever answer holds. Changing answer later changes the next pick.
  const TGetCoOrd pick = [&](const QString& Prompt) {
    prompt = Prompt;
    visibleDuringPick = dialog->isVisible();
    return answer;
  };
  dialog = new TDlgJoin(nullptr, {TCoOrd(0, 0, 0), TCoOrd(1, 0, 0)}, nullptr, nullptr, pick);
  dialog->chkAutoHide->setChecked(true);
  dialog->show();
  dialog->FmeJoin->btnTo->click();
  EXPECT_FALSE(visibleDuringPick);
  EXPECT_EQ(prompt, QStringLiteral("Click to indidcate location"));
  EXPECT_TRUE(dialog->isVisible());
  // From is still the origin and To is now the picked point at x = 10.
  EXPECT_EQ(dialog->FmeJoin->ResultValue(0), QStringLiteral("10.00"));

  // An invalid point is how a cancelled pick comes back. The window must reappear on this path as
  // well.
  answer = TCoOrd::Invalid();
  dialog->FmeJoin->btnFrom->click();
  EXPECT_FALSE(visibleDuringPick);
  EXPECT_TRUE(dialog->isVisible());
  // The flag must not stay set when a pick ends without a point.
  EXPECT_FALSE(dialog->FmeJoin->SettingData);

  // With the box unticked the dialog stays on screen during the pick, which is again a cancelled
  // one.
  dialog->chkAutoHide->setChecked(false);
  dialog->FmeJoin->btnFrom->click();
  EXPECT_TRUE(visibleDuringPick);
  delete dialog;
}

// ======== String dialogs

namespace surface_tools_test {

// Two separate strings on the x axis, 0 to 10 at height 1 and 20 to 30 at height 2, and one
// surface without nodes. The gap and the different heights tell the strings apart in the results.
class StringDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    Scripted().Reset();
    Strings.Add(MakeString({{0, 0, 1}, {10, 0, 1}}));
    Strings.Add(MakeString({{20, 0, 2}, {30, 0, 2}}));
    Surfaces.Add();
    // These values live outside the dialogs and are changed by them: an accepted interpolation
    // leaves its own spacing and surface index behind. Setting them here keeps one test's choices
    // out of the next.
    AddNodesSurfaceIndex = 0;
    BaseSurfaceIndex = 0;
    NodeSpacing = 20;
    TotalNodeCount = 100;
    NodeSegmentCount = 5;
    AddStringVertices = true;
  }
  void TearDown() override {
    // An answer left over means that an expected message never came up, so that fails the test
    // too.
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
  TArrayDTMString Strings;
  TArraySurface Surfaces;
};

}  // namespace surface_tools_test

TEST_F(StringDialogs, JoinModesFollowTheRadioButtonsAndAMissingStringJoinsNothing) {
  struct TCase {
    bool FromFirst, ToFirst;
    TStringJoinMode Mode;
  };
  // The mode names the destination's end first and the join string's end second. Joining the join
  // string's last node to the destination's first is therefore jmFirstToLast, the second row.
  const TCase cases[] = {{true, true, jmFirstToFirst},
                         {false, true, jmFirstToLast},
                         {true, false, jmLastToFirst},
                         {false, false, jmLastToLast}};
  // String 1 is the one being joined and string 0 the destination that receives its nodes.
  TDlgStringJoin dialog(nullptr, &Strings, Strings.GetDataArray(1), Strings.GetDataArray(0));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Join Strings"));
  // Defaults: the join string's last node to the destination's first.
  EXPECT_TRUE(dialog.LastJoinStringRadioButton->isChecked());
  EXPECT_TRUE(dialog.FirstDestinationStringRadioButton->isChecked());
  Screenshot(dialog, QStringLiteral("string-join"));
  for (const TCase& c : cases) {
    (c.FromFirst ? dialog.FirstJoinStringRadioButton : dialog.LastJoinStringRadioButton)->setChecked(true);
    (c.ToFirst ? dialog.FirstDestinationStringRadioButton : dialog.LastDestinationStringRadioButton)->setChecked(true);
    EXPECT_EQ(dialog.Join().JoinMode, c.Mode);
  }
  TDTMStringJoin join = dialog.Join();
  EXPECT_EQ(join.JoinFrom, Strings.GetDataArray(1));
  EXPECT_EQ(join.JoinTo, Strings.GetDataArray(0));
  // The destination's last node, at x = 10, meets the join string's first, at x = 20. The nodes
  // then run 0, 10, 20, 30, which puts (30, 0, 2) at index 3.
  join.JoinMode = jmLastToFirst;
  ASSERT_TRUE(join.DoJoin());
  EXPECT_EQ(Strings.GetDataArray(0)->Count(), 4);
  EXPECT_EQ(Strings.GetDataArray(0)->GetNode(3)->CoOrd, TCoOrd(30, 0, 2));

  // Without a join string the call returns false and the destination keeps its four nodes.
  join.JoinFrom = nullptr;
  EXPECT_FALSE(join.DoJoin());
  EXPECT_EQ(Strings.GetDataArray(0)->Count(), 4);
}

TEST_F(StringDialogs, InterpolationRefusesASpacingOrCountThatGivesNoNode) {
  struct TCase {
    int Option;  // 0 spacing, 1 total, 2 per segment
    double Value;
    const char* Message;
  };
  // The count per segment is refused with the same text as the total count.
  const TCase cases[] = {{0, 0, "The node spacing must be greater than zero."},
                         {0, -5, "The node spacing must be greater than zero."},
                         {1, 0, "The total number of nodes must be more than zero."},
                         {2, -1, "The total number of nodes must be more than zero."}};
  for (const TCase& c : cases) {
    TDlgStringInterpolateNodes dialog(nullptr, Strings.GetDataArray(0), &Strings, &Surfaces);
    // Buttons and boxes are listed in the order of TCase::Option, which indexes both arrays.
    QRadioButton* buttons[] = {dialog.Spacing.rbNodeSpacing, dialog.Spacing.rbTotalNodeCount,
                               dialog.Spacing.rbSegmentNodeCount};
    TNumberBox* boxes[] = {dialog.Spacing.edtNodeSpacing, dialog.Spacing.edtTotalNodeCount,
                           dialog.Spacing.edtNodeSegmentCount};
    buttons[c.Option]->setChecked(true);
    boxes[c.Option]->SetValue(c.Value);
    Scripted().Answer(mrOk);
    dialog.btnOk->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted) << c.Message;
    // A refusal must leave no interpolation data behind, not even an incomplete object.
    EXPECT_FALSE(dialog.InterpolateNodeData) << c.Message;
    ASSERT_EQ(Scripted().Asked().size(), 1u);
    EXPECT_EQ(Scripted().Asked()[0].Text, QLatin1String(c.Message));
    // Clears the list of messages, so that the next case again counts from zero.
    Scripted().Reset();
  }
}

TEST_F(StringDialogs, TheNewSurfaceItemAddsOneSurfaceWithTheNodesAlongTheString) {
  auto* dialog = new TDlgStringInterpolateNodes(nullptr, Strings.GetDataArray(1), &Strings, &Surfaces);
  EXPECT_EQ(dialog->cbString->currentIndex(), 1);
  // One entry for the existing surface and a last one, numbered 2, for a surface still to be made.
  ASSERT_EQ(dialog->cbxSurfaceAdd->count(), 2);
  EXPECT_EQ(dialog->cbxSurfaceAdd->itemText(1), QStringLiteral("2"));
  // The starting values are the ones set in SetUp.
  EXPECT_EQ(dialog->Spacing.edtNodeSpacing->Value(), 20);
  EXPECT_EQ(dialog->Spacing.edtTotalNodeCount->Value(), 100);
  EXPECT_EQ(dialog->Spacing.edtNodeSegmentCount->Value(), 5);
  EXPECT_TRUE(dialog->chkAddVertices->isChecked());
  Screenshot(*dialog, QStringLiteral("string-interpolate"));
  dialog->cbxSurfaceAdd->setCurrentIndex(1);
  dialog->rbDefinedElevation->setChecked(true);
  // The nodes take this height and not the string's own height of 2.
  dialog->edtElevation->SetValue(5);
  // The string is 10 long, so a spacing of 2.5 gives four steps and five nodes. The string's two
  // vertices fall on the end nodes and must not appear a second time.
  dialog->Spacing.edtNodeSpacing->SetValue(2.5);
  dialog->btnOk->click();
  ASSERT_EQ(dialog->result(), QDialog::Accepted);
  // Accepting the dialog settles the choices; the nodes are checked after this separate call.
  dialog->InterpolateNodes();
  delete dialog;
  ASSERT_EQ(Surfaces.Count(), 2);
  const TListNodeSurface* nodes = Surfaces.GetNodes(1);
  // 20 to 30 every 2.5, both ends.
  ASSERT_EQ(nodes->Count(), 5);
  // Multiples of 2.5 are exact in binary, so the points can be compared for equality.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(nodes->GetNode(i)->CoOrd, TCoOrd(20 + 2.5 * i, 0, 5));
  // The accepted spacing is kept as a float for the next dialog.
  EXPECT_EQ(NodeSpacing, 2.5f);

  // The remembered index named the new surface: the next dialog offers the
  // active surface for it.
  Surfaces.SetActiveIndex(0);
  TDlgStringInterpolateNodes next(nullptr, nullptr, &Strings, &Surfaces);
  EXPECT_EQ(AddNodesSurfaceIndex, 1);
  EXPECT_EQ(next.cbxSurfaceAdd->currentIndex(), 1);
}

TEST_F(StringDialogs, ToeSlopeFromTheSideSlopeAndDirection) {
  struct TCase {
    double SideSlope;
    bool Up;
    float Slope;
    TSlopeDirection Direction;
  };
  // The side slope is horizontal distance per unit of height, so the slope is its reciprocal: 4
  // gives 0.25. The typed sign does not matter, since the direction button sets it: -2 with Down
  // is -0.5 and -4 with Up is 0.25. Zero means a vertical face, which going down is minus
  // infinity.
  const TCase cases[] = {{0, false, -std::numeric_limits<float>::infinity(), sdDown},
                         {-2, false, -0.5f, sdDown},
                         {4, true, 0.25f, sdUp},
                         {-4, true, 0.25f, sdUp}};
  for (const TCase& c : cases) {
    TDlgStringToePoint dialog(nullptr, Strings.GetDataArray(0), &Strings, &Surfaces);
    dialog.edtSideSlope->SetValue(c.SideSlope);
    (c.Up ? dialog.rbUp : dialog.rbDown)->setChecked(true);
    dialog.btnOk->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ToePoints()->Slope, c.Slope) << c.SideSlope;
    EXPECT_EQ(dialog.ToePointOptions->Direction, c.Direction) << c.SideSlope;
    EXPECT_EQ(dialog.DTMString, Strings.GetDataArray(0));
    EXPECT_EQ(dialog.Surface, Surfaces.GetSurface(0));
  }
  // A zero count is refused here too.
  TDlgStringToePoint dialog(nullptr, nullptr, &Strings, &Surfaces);
  // With no string passed in, the dialog starts on the list's active one.
  EXPECT_EQ(dialog.cbxString->currentIndex(), Strings.ActiveIndex());
  Screenshot(dialog, QStringLiteral("string-toe-points"));
  dialog.Spacing.rbTotalNodeCount->setChecked(true);
  dialog.Spacing.edtTotalNodeCount->SetValue(0);
  Scripted().Answer(mrOk);
  dialog.btnOk->click();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  // The refused count leaves the toe points without interpolation data.
  EXPECT_EQ(dialog.ToePoints()->InterpolateData, nullptr);
}

TEST(OffsetDialog, DoneIsDisabledWhileBusyAndDoneOrClosingEndTheCommand) {
  int done = 0;
  // The callback is how the dialog reports the end of the command; the counter shows how often it
  // ran.
  TDlgOffset dialog(nullptr, [&] { ++done; });
  EXPECT_EQ(dialog.Offset(), 10);
  dialog.show();
  Screenshot(dialog, QStringLiteral("offset-distance"));
  dialog.SetBusy(true);
  EXPECT_FALSE(dialog.btnDone->isEnabled());
  dialog.SetBusy(false);
  dialog.btnDone->click();
  EXPECT_EQ(done, 1);
  // Closing after Done runs the callback a second time, so the command's end handler must cope
  // with two calls from one dialog.
  dialog.close();
  EXPECT_EQ(done, 2);
}

// ======== Cross-section request dialog

TEST(XSectionDataDialog, RefusesOffsetsOrSpacingAndStoresNothingThen) {
  Scripted().Reset();
  TArraySurface surfaces;
  surfaces.Add();
  const auto alignment = MakeString({{0, 0, 0}, {100, 0, 0}});
  struct TCase {
    double Left, Right, Spacing;
    const char* Message;
  };
  // The sum of the two offsets is tested, not each by itself: -10 and 5 make -5 and are refused,
  // while -10 and 25 further down make 15 and are accepted.
  const TCase cases[] = {{0, 0, 50, "The sum of the Left and Right Offsets must exceed zero"},
                         {-10, 5, 50, "The sum of the Left and Right Offsets must exceed zero"},
                         {10, 5, 0, "The X-Section Spacing must be greater than zero"},
                         {10, 5, -5, "The X-Section Spacing must be greater than zero"}};
  for (const TCase& c : cases) {
    TXSectionData data = TXSectionData::Create(alignment.get());
    // A copy taken before the dialog can touch the request; the checks after the refusal compare
    // against it.
    const TXSectionData before = data;
    TDlgXSectionData dialog(nullptr, alignment.get(), &data, &surfaces);
    dialog.edtOffsetLeft->SetValue(c.Left);
    dialog.edtOffsetRight->SetValue(c.Right);
    dialog.edtSpacing->SetValue(c.Spacing);
    // This value and the flipped tick are acceptable in themselves. They are entered so that a
    // dialog which stored part of its fields before refusing would be noticed.
    dialog.edtSpacingMin->SetValue(7);
    dialog.chkAddToDTM->setChecked(!before.AddToDTM);
    Scripted().Answer(mrOk);
    dialog.btnOk->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted) << c.Message;
    ASSERT_EQ(Scripted().Asked().size(), 1u);
    EXPECT_EQ(Scripted().Asked()[0].Text, QLatin1String(c.Message));
    // The request stays as it was: no later field was taken.
    EXPECT_EQ(data.SpacingMin, before.SpacingMin) << c.Message;
    EXPECT_EQ(data.AddToDTM, before.AddToDTM) << c.Message;
    EXPECT_EQ(data.Spacing, before.Spacing) << c.Message;
    Scripted().Reset();
  }
  TXSectionData data = TXSectionData::Create(alignment.get());
  // A chainage left from earlier use; accepting the dialog must put it back to 0.
  data.Chainage = 40;
  TDlgXSectionData dialog(nullptr, alignment.get(), &data, &surfaces);
  Screenshot(dialog, QStringLiteral("xsection-data"));
  // A negative left offset is allowed as long as the sum is positive: the section then begins 10
  // to the right of the alignment.
  dialog.edtOffsetLeft->SetValue(-10);
  dialog.edtOffsetRight->SetValue(25);
  dialog.edtSpacingMin->SetValue(7);
  dialog.btnOk->click();
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(data.OffsetLeft, -10);
  EXPECT_EQ(data.OffsetRight, 25);
  EXPECT_EQ(data.SpacingMin, 7);
  EXPECT_EQ(data.Chainage, 0);
}

TEST(XSectionDataDialog, EndVertexBoxFollowsTheAlignmentAndTheVertexBox) {
  TArraySurface surfaces;
  // The same three points twice, so the closed state is the one difference between the two
  // alignments.
  const auto open = MakeString({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}});
  const auto closed = MakeString({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}}, true);
  for (const bool isClosed : {false, true}) {
    TXSectionData data = TXSectionData::Create(isClosed ? closed.get() : open.get());
    data.AddVertices = false;
    // Asks for the end vertex in both cases. For the closed alignment the dialog has to override
    // this, showing the box unticked and disabled.
    data.AddVertexLast = true;
    TDlgXSectionData dialog(nullptr, data.Alignment, &data, &surfaces);
    EXPECT_EQ(dialog.chkAddVertexLast->isChecked(), !isClosed);
    EXPECT_EQ(dialog.chkAddVertexLast->isEnabled(), !isClosed);
    // A click emits the clicked signal as a user's click would, which setChecked does not.
    dialog.chkAddVertices->click();
    EXPECT_TRUE(dialog.chkAddVertices->isChecked());
    // Once vertices are added the end box is locked but keeps its state: ticked for the open
    // alignment, unticked for the closed one.
    EXPECT_EQ(dialog.chkAddVertexLast->isChecked(), !isClosed);
    EXPECT_FALSE(dialog.chkAddVertexLast->isEnabled());
  }
}

// ======== Cross-section file and window

namespace surface_tools_test {

// Sections of a plane cut along a straight alignment, one every 50.
std::unique_ptr<TXSectionArray> PlaneSections() {
  // A 5 by 5 lattice with nodes 50 apart, x from 0 to 200 and y from -100 to 100. The height is 10
  // + 0.1 x, so it climbs from 10 to 30.
  std::vector<TCoOrd> nodes;
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j) nodes.push_back({i * 50.0, j * 50.0 - 100, 10 + 0.1 * i * 50});
  const auto surface = st::TriangulatedSurface(nodes);
  // The alignment is 150 long, so a spacing of 50 gives sections at 0, 50, 100 and 150: four, the
  // count the tests below rely on. Offsets of 40 and 30 stay inside the lattice.
  const auto alignment = st::String({{20, 0, 0}, {170, 0, 0}});
  TXSectionData data = TXSectionData::Create(alignment.get());
  data.OffsetLeft = 40;
  data.OffsetRight = 30;
  data.Spacing = 50;
  // The surface and the alignment are destroyed on return, yet callers go on reading Alignment()
  // from the result. The array must therefore not refer to either of them.
  return surface->ExtractXSections(data, nullptr);
}

// QByteArray copies the bytes here, so the result stays valid after the local vector is gone.
QByteArray Bytes(const TMemoryStream& Stream) {
  const std::vector<uint8_t> bytes = Stream.Bytes();
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The four bytes in the machine's own order.
QByteArray Int32(int32_t Value) { return QByteArray(reinterpret_cast<const char*>(&Value), 4); }

}  // namespace surface_tools_test

TEST(XSectionFile, StoredLayoutAtBothSidesOfTheChangedFlagGate) {
  const std::unique_ptr<TXSectionArray> sections = PlaneSections();
  ASSERT_TRUE(sections);
  ASSERT_EQ(sections->XSectionCount(), 4);
  // The last version without the changed flag, the first with it, and a later one. Version 1.28 is
  // refused as too new in the window test below.
  for (const int minor : {15, 16, 27}) {
    const TFileVersion version = TFileVersion::Create(1, minor);
    // The changed flag is stored as it stands: set at 1.16, clear at 1.27.
    sections->SetDataChanged(minor == 16);
    TMemoryStream file;
    TXSectionFile::Write(file, *sections, version, nullptr);
    // The expected file in order: the header (Int32 length, the text), the
    // alignment's node list, its closed byte, the section count, from 1.16
    // the changed flag, then per section a kind byte (0) and its profile.
    const QByteArray header = QStringLiteral("Vesk Cross Section 1.%1").arg(minor).toLatin1();
    // For 1.15 the text has 23 characters, so the file begins with the number 23 followed by those
    // characters, with no terminator.
    QByteArray expected = Int32(static_cast<int32_t>(header.size())) + header;
    TMemoryStream nodes;
    // The qualified name calls the base class's version, which writes the node list alone. The
    // closed byte, 0 for this open alignment, is added by hand after it.
    sections->Alignment()->TListNode3D::StreamData(rwWrite, version, nodes, nullptr);
    expected += Bytes(nodes) + QByteArray(1, '\0');
    expected += Int32(4);
    // Below 1.16 the byte is left out altogether, so the first section follows the count directly.
    if (minor >= 16) expected += QByteArray(1, minor == 16 ? '\1' : '\0');
    for (int k = 0; k < 4; ++k) {
      TMemoryStream profile;
      sections->GetDataArray(k)->StreamData(rwWrite, version, profile, nullptr);
      expected += QByteArray(1, '\0') + Bytes(profile);
    }
    // Compared as hex, so a failure prints readable bytes.
    EXPECT_EQ(Bytes(file).toHex(), expected.toHex()) << "1." << minor;
    // The fuzz target's seeds were made from these files.
    if (const QString seeds = qEnvironmentVariable("VESK_XSECTION_SEEDS"); !seeds.isEmpty()) {
      QFile seed(QDir(seeds).filePath(QStringLiteral("sections-1.%1").arg(minor)));
      if (seed.open(QIODevice::WriteOnly)) seed.write(Bytes(file));
    }

    // Writing left the position at the end of the stream.
    file.SetPosition(0);
    TFileVersion read;
    // Verify goes first: it yields the version that Read needs, and Read carries on from the
    // position it leaves.
    ASSERT_TRUE(TXSectionFile::Verify(file, read));
    EXPECT_EQ(read, version);
    TXSectionArray back;
    TXSectionFile::Read(file, read, back, nullptr);
    EXPECT_EQ(st::CoOrds(*back.Alignment()), st::CoOrds(*sections->Alignment()));
    ASSERT_EQ(back.Count(), 4);
    EXPECT_EQ(back.ActiveIndex(), 0);
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(st::CoOrds(*back.GetDataArray(k)), st::CoOrds(*sections->GetDataArray(k))) << k;
  }
}

namespace surface_tools_test {

class XSectionWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    Scripted().Reset();
  }
  void TearDown() override {
    // The windows go before the fixture's members, so the temporary folder still exists while they
    // are destroyed.
    for (TFrmXSection* form : Forms) delete form;
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
  // Called without sections it opens an empty window, ready for FileOpen. The fixture owns the
  // form and deletes it in TearDown.
  TFrmXSection* Open(std::unique_ptr<TXSectionArray> Sections = nullptr) {
    TFrmXSection* form = TFrmData::Create<TFrmXSection>(std::move(Sections), nullptr);
    // If closing deleted the form, TearDown would delete it a second time.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->resize(900, 600);
    form->show();
    EXPECT_TRUE(User::WaitExposed(form));
    QApplication::processEvents();
    Forms.push_back(form);
    return form;
  }
  TTempDir Dir;
  std::vector<TFrmXSection*> Forms;
};

}  // namespace surface_tools_test

TEST_F(XSectionWindow, SavedSectionsReopenInANewWindowWithTheFirstActive) {
  TFrmXSection* form = Open(PlaneSections());
  EXPECT_EQ(form->windowTitle().left(13), QStringLiteral("Cross Section"));
  EXPECT_EQ(form->GetDefaultExt(), QStringLiteral("xsc"));
  // The user picks the third section in the list.
  form->cbxList->setCurrentIndex(2);
  // Setting the index from code does not emit the activated signal that a user's choice does, so
  // the handler is called directly.
  form->cbxListChange();
  EXPECT_EQ(form->XSections()->ActiveIndex(), 2);
  EXPECT_EQ(form->DataList(), form->XSections()->GetDataArray(2));
  const QString file = Dir.File(QStringLiteral("sections.xsc"));
  ASSERT_TRUE(form->FileSave(TFileVersion::Create(1, 27), file));

  TFrmXSection* reopened = Open();
  ASSERT_TRUE(reopened->FileOpen(file));
  ASSERT_EQ(reopened->XSections()->Count(), 4);
  // The third section was active when the file was saved; opening starts at the first all the
  // same.
  EXPECT_EQ(reopened->XSections()->ActiveIndex(), 0);
  EXPECT_EQ(reopened->cbxList->count(), 4);
  EXPECT_EQ(reopened->DataList(), reopened->XSections()->GetDataArray(0));
  EXPECT_EQ(st::CoOrds(*reopened->XSections()->Alignment()), st::CoOrds(*form->XSections()->Alignment()));
  Screenshot(*reopened, QStringLiteral("xsection-window"));
}

TEST_F(XSectionWindow, RefusesOtherFilesAndNewerVersionsKeepingItsSections) {
  TFrmXSection* form = Open(PlaneSections());
  struct TCase {
    const char* Name;
    QByteArray Bytes;
    // The number of message boxes the file brings up; as many answers are queued before it is
    // opened.
    int Messages;
  };
  TMemoryStream newer;
  // The header alone is enough, since a refused file is not read any further.
  TFileVerify::Stream(QStringLiteral("Vesk Cross Section"), TFileVersion::Create(1, 28), &newer);
  TMemoryStream other;
  TFileVerify::Stream(QStringLiteral("Vesk Long Section"), TFileVersion::Create(), &other);
  // A newer version brings one message more than the other files, but the last message is the same
  // for all three.
  const TCase cases[] = {{"newer", Bytes(newer), 2}, {"long section", Bytes(other), 1}, {"text", "1,2,3\n", 1}};
  for (const TCase& c : cases) {
    const QString name = Dir.File(QLatin1String(c.Name) + QStringLiteral(".xsc"));
    QFile out(name);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(c.Bytes);
    // Closing flushes the bytes to disk before the window reads the file.
    out.close();
    for (int i = 0; i < c.Messages; ++i) Scripted().Answer(mrOk);
    EXPECT_FALSE(form->FileOpen(name)) << c.Name;
    ASSERT_EQ(static_cast<int>(Scripted().Asked().size()), c.Messages) << c.Name;
    EXPECT_EQ(Scripted().Asked().back().Text, QStringLiteral("The file is not a valid cross section file."));
    // The refusal must come before the window gives up the sections it already shows.
    EXPECT_EQ(form->XSections()->Count(), 4) << c.Name;
    Scripted().Reset();
  }
}

TEST_F(XSectionWindow, EmptyAndTruncatedFilesLeaveAConsistentWindow) {
  const QString empty = Dir.File(QStringLiteral("empty.xsc"));
  {
    TXSectionArray none;
    // The stream lives in this block so that the file is closed before the window opens it.
    TFileStream out(empty, TFileMode::fmCreate);
    TXSectionFile::Write(out, none, TFileVersion::Create(), nullptr);
  }
  TFrmXSection* form = Open(PlaneSections());
  // A file with no sections is valid: it replaces the four shown and leaves no active index and no
  // profile.
  ASSERT_TRUE(form->FileOpen(empty));
  EXPECT_EQ(form->XSections()->Count(), 0);
  EXPECT_EQ(form->XSections()->ActiveIndex(), -1);
  EXPECT_EQ(form->DataList(), nullptr);

  // A whole file cut in its last section.
  const QString whole = Dir.File(QStringLiteral("whole.xsc"));
  {
    const auto sections = PlaneSections();
    TFileStream out(whole, TFileMode::fmCreate);
    TXSectionFile::Write(out, *sections, TFileVersion::Create(), nullptr);
  }
  QFile in(whole);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QByteArray bytes = in.readAll();
  const QString cut = Dir.File(QStringLiteral("cut.xsc"));
  QFile out(cut);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(bytes.left(bytes.size() - 10));
  out.close();
  // Here the header is good and the data runs out, so the failure arrives as an exception and not
  // as a false result.
  EXPECT_ANY_THROW(form->FileOpen(cut));
  // The working state has to be ended on the way out through the exception too.
  EXPECT_FALSE(form->GetWorking());
  // How many sections survive is left open. What must hold is that the index and the shown profile
  // agree with the count: the first section if there is one, otherwise -1 and null.
  const int count = form->XSections()->Count();
  EXPECT_EQ(form->XSections()->ActiveIndex(), count > 0 ? 0 : -1);
  EXPECT_EQ(form->DataList(), count > 0 ? form->XSections()->GetDataArray(0) : nullptr);
}
