// Beach profiles: how each model falls (against numpy for the master shapes
// and the power law), the slope iteration, where the minimum-elevation
// profiles end, the checks and the stored layouts with their version gates.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/Exceptions.h"
#include "deposition/inputs/ProfileLinear.h"
#include "deposition/inputs/ProfileMinElev.h"
#include "geometry/DataNavigate.h"
#include "tests/deposition/inputs/InputsTestSupport.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/ScriptedPlatform.h"

namespace ProfileTest {

// Stands for "no limit" in the expectations: a beach that does not reach its minimum elevation, a
// piConstant shape at or past its zone's end and, negated, a profile without a minimum or a slope
// bound not yet found.
constexpr double Inf = std::numeric_limits<double>::infinity();

// Resets ForceLinearFall however the test ends.
struct TForceLinearFallScope {
  // The flag is shared by all profiles, not held by one. The destructor sets it to false rather
  // than to its earlier value, so these scopes are not meant to nest.
  explicit TForceLinearFallScope(bool Value) { SetForceLinearFall(Value); }
  ~TForceLinearFallScope() { SetForceLinearFall(false); }
};

TEST(BeachProfile, NewProfilesOfEachKind) {
  TProfileLinear general;
  TProfileCyclone cyclone;
  TProfileDeposition subAerial;
  struct TCase {
    const char* Name;
    // Held by reference: a copy would slice the cyclone and sub-aerial profiles down to
    // TProfileLinear and lose the minimum, type and description that tell the kinds apart.
    const TProfileLinear& Profile;
    double Slope;
    double Minimum;
    TProfileType Type;
    const char* Description;
  };
  const TCase cases[] = {
      {"general", general, 0.01, -Inf, btGeneral, "General (subaqueous)"},
      {"cyclone", cyclone, 0.05, 0, btCyclone, "Cyclone"},
      {"sub-aerial without a pond", subAerial, 0.01, 0, btSubAerial, "Subaerial"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Profile.ProfileModel, pmLinear);
    EXPECT_FALSE(c.Profile.IsNonLinear());
    EXPECT_EQ(c.Profile.Slope, c.Slope);
    EXPECT_EQ(c.Profile.ProfileMinElevation(), c.Minimum);
    EXPECT_EQ(c.Profile.ProfileType(), c.Type);
    EXPECT_EQ(c.Profile.ProfileDescription(), QString::fromLatin1(c.Description));
    EXPECT_EQ(c.Profile.FieldHeadings(), (QStringList{QStringLiteral("Chainage"), QStringLiteral("Height")}));
    // Columns count from 0, so 1 is the second heading, and 2, one past the end, gives an empty
    // string instead of failing.
    EXPECT_EQ(c.Profile.GetColHeading(1), QStringLiteral("Height"));
    EXPECT_EQ(c.Profile.GetColHeading(2), QString());
  }
  EXPECT_EQ(general.Fall(100), 1);
  // A minimum elevation of -Inf is not reached from a finite head, so both the length and the fall
  // are unlimited, whatever the slope.
  EXPECT_EQ(general.MaxLength(110), Inf);
  EXPECT_EQ(general.MaxFall(110), Inf);
  EXPECT_EQ(general.VariableSlopeData.A, 100);
  EXPECT_EQ(general.MasterInterpolate.InterpolateType, piDataGrid);
}

TEST(BeachProfile, FallOfEachModel) {
  TProfileLinear profile;
  // The first segment falls 0.1 per unit and the second 0.02. At 75 that makes 5 + 25 x 0.02 =
  // 5.5, and at 150, beyond the last node, 6 + 50 x 0.02 = 7.
  SetNodes(profile, {{0, 10}, {50, 5}, {100, 4}});
  profile.ProfileModel = pmDefined;
  // The last segment goes on beyond the last node, the first before the first.
  for (const auto& [x, fall] : std::vector<std::pair<double, double>>{{0, 0}, {25, 2.5}, {50, 5}, {75, 5.5}, {150, 7}, {-10, -1}})
    EXPECT_DOUBLE_EQ(profile.Fall(x), fall) << "defined at " << x;

  // A master profile falls linearly without a zone record or while the
  // iteration forces it.
  TBeachData zone;
  // The zone is 200 long and falls 4, an average of 0.02. That differs from the Slope of 0.03 set
  // below, so each result shows which of the two was used.
  zone.StartChainage = 0;
  zone.EndChainage = 200;
  zone.StartElevation = 110;
  zone.EndElevation = 106;
  profile.ProfileModel = pmMaster;
  profile.Slope = 0.03;
  profile.MasterInterpolate.InterpolateType = piConstant;
  EXPECT_DOUBLE_EQ(profile.Fall(100), 3);
  // The profile borrows a pointer to this local, so the zone has to stay alive for as long as the
  // profile is asked for falls.
  profile.BeachData = &zone;
  {
    // The zone is still attached here, yet the fall is 100 x 0.03 = 3 and not the zone's 2. The
    // inner block ends the forcing before the next expectation.
    TForceLinearFallScope force(true);
    EXPECT_DOUBLE_EQ(profile.Fall(100), 3);
  }
  // Fn = 1 spreads the zone's fall of 4 over its 200 linearly; the shape
  // ends at the zone's end.
  EXPECT_DOUBLE_EQ(profile.Fall(100), 2);
  // The end itself already counts as outside: the result is infinite at 200, not the zone's full
  // fall of 4.
  EXPECT_EQ(profile.Fall(200), Inf);
  EXPECT_EQ(profile.Fall(250), Inf);

  // A data grid of two nodes falls at Slope; of three or more it follows the
  // zone inside it and Slope outside.
  profile.MasterInterpolate.InterpolateType = piDataGrid;
  SetNodes(profile, {{0, 10}, {100, 0}});
  EXPECT_DOUBLE_EQ(profile.Fall(100), 3);
  // The third node switches the grid on. Beyond the zone the fall is Slope times the whole
  // distance from the head, 300 x 0.03 = 9, and does not carry on from the zone's 4, which would
  // give 4 + 100 x 0.03 = 7.
  SetNodes(profile, {{0, 10}, {20, 4}, {100, 0}});
  EXPECT_DOUBLE_EQ(profile.Fall(0), 0);
  EXPECT_DOUBLE_EQ(profile.Fall(200), 4);
  EXPECT_DOUBLE_EQ(profile.Fall(300), 9);
  EXPECT_DOUBLE_EQ(profile.Fall(-10), -0.3);
}

// A profile that lacks the data for an answer reports NaN rather than zero or an exception, so
// callers have to test for it before they use the fall.
TEST(BeachProfile, ProfilesThatCannotSayGiveNaN) {
  TBeachData zone;
  zone.StartChainage = 0;
  zone.EndChainage = 100;
  zone.StartElevation = 10;
  zone.EndElevation = 5;
  struct TCase {
    const char* Name;
    TProfileModel Model;
    std::vector<std::pair<double, double>> Nodes;
  };
  // The defined cases lack a segment with a length. The master cases lack a range to scale by:
  // equal first and last heights leave no fall, and equal chainages leave no width. For the grid
  // without fall the script's formula further down would divide 1 by 0, so NaN is a deliberate
  // answer and not just what the arithmetic yields.
  const TCase cases[] = {
      {"defined, no node", pmDefined, {}},
      {"defined, one node", pmDefined, {{0, 1}}},
      {"defined, two nodes at one chainage", pmDefined, {{5, 1}, {5, 0}}},
      {"master grid without fall", pmMaster, {{0, 1}, {50, 0}, {100, 1}}},
      {"master grid, two nodes at one chainage", pmMaster, {{0, 2}, {0, 1}, {0, 0}}},
  };
  for (const TCase& c : cases) {
    TProfileLinear profile;
    profile.ProfileModel = c.Model;
    profile.BeachData = &zone;
    for (const auto& [x, y] : c.Nodes) profile.Add(TCoOrd(x, y, 0));
    // NaN compares unequal to everything, itself included, so this needs isnan and not EXPECT_EQ.
    EXPECT_TRUE(std::isnan(profile.Fall(50))) << c.Name;
  }
}

// The master shapes, the scaled data grid and the power law, each against
// the same formula evaluated by numpy.
TEST(BeachProfile, MasterShapesAndPowerLawAgreeWithNumpy) {
  // An empty result means that no Python with numpy was found. The test is then skipped, not
  // failed, so a run without numpy does not check these formulas against it.
  const QString python = PythonWith("numpy");
  if (python.isEmpty()) GTEST_SKIP() << "python3-numpy is not installed; scripts/install-deps.sh --test installs it";

  // The fall at x is Fall x (1 - (1 - x / Length)^n), where n is Fn for piConstant and C x exp(D x
  // Length) for piVariable. The first shape gives 4 x (1 - 0.5) = 2.
  struct TShape {
    TProfileInterpolateType Type;
    double Fn, C, D, Length, Fall, x;
  };
  // Every x stays short of its Length. At the end the script's formula gives the full fall, while
  // a piConstant profile reports infinity, so the two could not be compared there.
  const std::vector<TShape> shapes = {
      {piConstant, 1, 1, 0.0003, 200, 4, 100},   {piConstant, 2.5, 1, 0.0003, 300, 7, 10},
      {piConstant, 0.4, 1, 0.0003, 300, 7, 299}, {piVariable, 1, 1, 0.0003, 1000, 10, 250},
      {piVariable, 1, 0.7, 0.002, 650, 3, 600},  {piConstant, 3, 1, 0, 50, 2, 0},
  };
  // X is a chainage in the zone, not a distance from its start. In the first grid 30 of 200 maps
  // to 15 of the nodes' 100, where the height is 10 - 0.75 x 6 = 5.5. That is 4.5 of the nodes'
  // fall of 10, so the elevation is 110 - 0.45 x 4 = 108.2.
  struct TGrid {
    std::vector<std::pair<double, double>> Nodes;
    double Start, End, StartElevation, EndElevation, X;
  };
  const std::vector<TGrid> grids = {
      {{{0, 10}, {20, 4}, {100, 0}}, 0, 200, 110, 106, 30},
      {{{0, 10}, {20, 4}, {100, 0}}, 100, 400, 105, 100, 399},
      {{{5, 3}, {7, 2.5}, {12, 1}, {40, 0.2}, {80, -1}}, 50, 170, 92.5, 88, 77.7},
      {{{5, 3}, {7, 2.5}, {12, 1}, {40, 0.2}, {80, -1}}, 50, 170, 92.5, 88, 50},
  };
  // The law is Length = A x Fall^B, so Fall = (Length / A)^(1 / B). Head and Minimum serve the
  // starting slope alone.
  struct TLaw {
    double A, B, Length, Head, Minimum;
  };
  const std::vector<TLaw> laws = {{100, 0.1, 100, 110, 100}, {250, 0.35, 640, 57.5, 50}, {80, 0.6, 12.5, 3, 1}};

  // The script unpacks these rows by position, so the order of the values in each row has to match
  // the names in its for loops.
  QJsonArray shapeRows, gridRows, lawRows;
  for (const TShape& s : shapes)
    shapeRows.append(QJsonArray{s.Type == piVariable, s.Fn, s.C, s.D, s.Length, s.Fall, s.x});
  for (const TGrid& g : grids) {
    QJsonArray xs, ys;
    for (const auto& [x, y] : g.Nodes) xs.append(x), ys.append(y);
    gridRows.append(QJsonArray{xs, ys, g.Start, g.End, g.StartElevation, g.EndElevation, g.X});
  }
  for (const TLaw& l : laws) lawRows.append(QJsonArray{l.A, l.B, l.Length, l.Head, l.Minimum});
  // The cases go in as one JSON object on standard input and the script itself as the argument of
  // -c, so numbers need no quoting on the command line.
  const QByteArray input = QJsonDocument(QJsonObject{{"shapes", shapeRows}, {"grids", gridRows}, {"laws", lawRows}}).toJson();
  const char* script = R"(
import json, sys
import numpy as np
d = json.load(sys.stdin)
out = {"shapes": [], "grids": [], "laws": []}
for variable, fn, c, dd, length, fall, x in d["shapes"]:
    n = c * np.exp(dd * length) if variable else fn
    out["shapes"].append(float(fall * (1 - np.power(1 - x / length, n))))
for xs, ys, s0, s1, e0, e1, X in d["grids"]:
    xs, ys = np.array(xs), np.array(ys)
    xm = xs[0] + (X - s0) / (s1 - s0) * (xs[-1] - xs[0])
    out["grids"].append(float(e0 - (ys[0] - np.interp(xm, xs, ys)) / (ys[0] - ys[-1]) * (e0 - e1)))
for a, b, length, head, minimum in d["laws"]:
    fall = np.power(length / a, 1 / b)
    f = head - minimum
    out["laws"].append([float(fall), float(a * np.power(fall, b)), float(abs(fall) / length), float(f / (a * np.power(f, b)))])
print(json.dumps(out))
)";
  const TProgramResult result = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script)}, input);
  // Stops the test here, because a missing value would read as 0 from the JSON below and bury the
  // script's error under false mismatches.
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  const QJsonObject expected = QJsonDocument::fromJson(result.Output.toUtf8()).object();
  // The tolerance is relative for values above 1 and an absolute 1e-12 below that, so an expected
  // 0 can still be met. A NaN on either side makes the comparison false and fails the test.
  auto near = [](double Ours, double Theirs) { return std::fabs(Ours - Theirs) <= 1e-12 * std::max(1.0, std::fabs(Theirs)); };

  for (size_t i = 0; i < shapes.size(); ++i) {
    const TShape& s = shapes[i];
    // The shape is called without a profile around it, so zone handling and forced linear falls
    // play no part in these results.
    TMasterProfileInterpolate shape;
    shape.InterpolateType = s.Type;
    shape.Fn = s.Fn;
    shape.C = s.C;
    shape.D = s.D;
    const double theirs = expected["shapes"].toArray()[static_cast<int>(i)].toDouble();
    EXPECT_PRED2(near, shape.Fall(s.x, s.Length, s.Fall), theirs) << "shape " << i;
  }
  for (size_t i = 0; i < grids.size(); ++i) {
    const TGrid& g = grids[i];
    TProfileLinear profile;
    profile.ProfileModel = pmMaster;
    for (const auto& [x, y] : g.Nodes) profile.Add(TCoOrd(x, y, 0));
    TBeachData zone;
    zone.StartChainage = g.Start;
    zone.EndChainage = g.End;
    zone.StartElevation = g.StartElevation;
    zone.EndElevation = g.EndElevation;
    profile.BeachData = &zone;
    const double theirs = expected["grids"].toArray()[static_cast<int>(i)].toDouble();
    // The profile takes a distance from the zone's start and returns a fall, while the script
    // works in chainages and elevations. Both are converted here, the argument by g.Start and the
    // result by g.StartElevation.
    EXPECT_PRED2(near, g.StartElevation - profile.Fall(g.X - g.Start), theirs) << "grid " << i;
  }
  for (size_t i = 0; i < laws.size(); ++i) {
    const TLaw& l = laws[i];
    const QJsonArray theirs = expected["laws"].toArray()[static_cast<int>(i)].toArray();
    // The pond supplies the minimum elevation, which SetInitialVariableSlope takes from the head
    // to get the fall.
    TProfileDeposition profile(std::make_shared<TTestPond>(l.Minimum));
    profile.ProfileModel = pmMasterVariable;
    profile.VariableSlopeData.A = l.A;
    profile.VariableSlopeData.B = l.B;
    const TVariableSlopeData& law = profile.VariableSlopeData;
    EXPECT_PRED2(near, law.Fall(l.Length), theirs[0].toDouble()) << "law " << i;
    // Length undoes Fall, so this should come back to l.Length to within rounding, as the script's
    // second value does.
    EXPECT_PRED2(near, law.Length(law.Fall(l.Length)), theirs[1].toDouble()) << "law " << i;
    EXPECT_PRED2(near, law.Slope(l.Length), theirs[2].toDouble()) << "law " << i;
    // The start slope is the fall from head to pond divided by the length the law gives for that
    // fall. It replaces the profile's Slope, which the next line reads.
    profile.SetInitialVariableSlope(l.Head);
    EXPECT_PRED2(near, profile.Slope, theirs[3].toDouble()) << "law " << i;
  }
}

TEST(BeachProfile, SmallParametersAsGiven) {
  // The defaults are A = 100 and B = 0.1: a fall of 1 takes 100 x 1^0.1 = 100, and over that
  // length the mean slope is 1 / 100.
  TVariableSlopeData law;
  EXPECT_DOUBLE_EQ(law.Length(1), 100);
  EXPECT_DOUBLE_EQ(law.Fall(100), 1);
  EXPECT_DOUBLE_EQ(law.Slope(100), 0.01);
  TMasterProfileInterpolate shape;
  shape.InterpolateType = piVariable;
  // Over a length of 1000 the default C = 1 and D = 0.0003 give n = exp(0.3). The exponent grows
  // with the beach, so it has to be computed from the current length.
  EXPECT_NEAR(shape.n(1000), 1.3499, 1e-4);
  EXPECT_DOUBLE_EQ(shape.n(1000), std::exp(0.3));
  shape.InterpolateType = piConstant;
  // With piConstant the length is ignored and n is Fn, which is 1 by default.
  EXPECT_EQ(shape.n(1000), 1);
  // The variable start slope from head 110 down to 100: 10 / (100 x 10^0.1).
  TProfileDeposition profile(std::make_shared<TTestPond>(100));
  profile.ProfileModel = pmMasterVariable;
  profile.SetInitialVariableSlope(110);
  EXPECT_NEAR(profile.Slope, 0.0794, 1e-4);
  // A general variable profile starts from its last result.
  TProfileLinear general;
  // With no minimum elevation there is no finite fall from the head to start from, so 110 has no
  // effect here. The 0.03 is the start value of a variable profile, as opposed to the 0.01 of a
  // new linear one.
  general.ProfileModel = pmMasterVariable;
  general.SetInitialVariableSlope(110);
  EXPECT_EQ(general.Slope, 0.03);
}

// The beach a slope gives when the fall to the pond is 10: as long as a
// linear beach of that slope.
double BeachLength(double Slope) { return 10 / Slope; }

TEST(BeachProfile, SlopeIterationBracketsThenBisects) {
  TProfileLinear profile;
  profile.ProfileModel = pmMasterVariable;
  TBeachData zone;
  // With the start at 0, the end chainages set below are the beach lengths themselves.
  zone.StartChainage = 0;
  profile.BeachData = &zone;

  // The first steps: s = 0.01 for a beach of 100 is below 0.03, so 0.03 is
  // too steep and the slope halves; then s is above 0.015, which is too
  // shallow, and the bracket is bisected.
  profile.Slope = 0.03;
  zone.EndChainage = 100;
  EXPECT_EQ(profile.Validate(1), pcNotConverged);
  // The names run against the values: MinBeachSlope is the lowest slope found too steep, so the
  // upper end of the bracket, and MaxBeachSlope is the highest found too shallow, so the lower
  // end. The latter stays at -Inf until such a slope turns up, which is why the first step halves
  // instead of bisecting.
  EXPECT_EQ(profile.MinBeachSlope(), 0.03);
  EXPECT_EQ(profile.MaxBeachSlope(), -Inf);
  EXPECT_DOUBLE_EQ(profile.Slope, 0.015);
  zone.EndChainage = 1000;  // s = 10^10 / 1000, far above 0.015
  EXPECT_EQ(profile.Validate(2), pcNotConverged);
  EXPECT_EQ(profile.MaxBeachSlope(), 0.015);
  // With both ends known the next slope is their middle, (0.03 + 0.015) / 2 = 0.0225.
  EXPECT_DOUBLE_EQ(profile.Slope, 0.0225);
  EXPECT_EQ(profile.LastValidSlope(), profile.Slope);

  // A whole iteration against beaches 10 / slope long, for which the power
  // law L = 100 F^0.5 gives the slope 0.001 / slope: it ends at the fixed
  // point, sqrt(0.001), within the bracket's tolerance.
  profile.ResetVariableSlopes();
  // The reset just above has to drop the old bracket: it ran from 0.015 to 0.03 and would shut out
  // the answer, about 0.0316. With this law F = (L / 100)^2, so F / L = L / 10000, and a length of
  // 10 / slope turns that into 0.001 / slope.
  profile.VariableSlopeData.A = 100;
  profile.VariableSlopeData.B = 0.5;
  TProfileConverge converge = pcNotConverged;
  int iteration = 0;
  // The loop cannot run on for ever: past MaxIterations Validate answers pcNotConverging, which
  // ends it and fails the assertion below.
  while (converge == pcNotConverged) {
    // Each slope needs its own beach. If the length were not renewed before Validate, the new
    // slope would be judged against the beach of the previous one.
    zone.EndChainage = BeachLength(profile.Slope);
    converge = profile.Validate(++iteration);
  }
  ASSERT_EQ(converge, pcConverged) << iteration << " iterations";
  EXPECT_NEAR(profile.Slope, std::sqrt(0.001), 0.001);
  EXPECT_LT(iteration, 20);
}

TEST(BeachProfile, SlopeIterationLimitsAndFailures) {
  TProfileLinear linear;
  // A linear profile has a fixed slope and nothing to iterate, so it counts as converged at once.
  EXPECT_EQ(linear.Validate(1), pcConverged);

  TProfileLinear profile;
  profile.ProfileModel = pmMasterVariable;
  // No beach: 10 % less per iteration.
  for (double expected : {0.027, 0.0243}) {
    // The cuts compound, 0.03 x 0.9 = 0.027 and then 0.027 x 0.9 = 0.0243. They do not depend on
    // the iteration number, which is 1 both times.
    EXPECT_EQ(profile.Validate(1), pcNotConverged);
    EXPECT_DOUBLE_EQ(profile.Slope, expected);
  }
  // A zone with nothing filled in is treated like no zone at all, so the slope is cut by another
  // tenth: 0.0243 x 0.9 = 0.02187.
  TBeachData empty;
  profile.BeachData = &empty;
  EXPECT_EQ(profile.Validate(2), pcNotConverged);
  EXPECT_DOUBLE_EQ(profile.Slope, 0.02187);

  // Past MaxIterations: not converging, nothing changed.
  profile.VariableSlopeData.MaxIterations = 50;
  const double slope = profile.Slope;
  // The limit is inclusive: 51 is the first iteration refused when MaxIterations is 50.
  EXPECT_EQ(profile.Validate(51), pcNotConverging);
  EXPECT_EQ(profile.Slope, slope);
  profile.ResetVariableSlopes();
  EXPECT_EQ(profile.Slope, 0.03);
  // The reset applies to variable profiles alone, so a slope that was entered for a linear one
  // survives it.
  linear.Slope = 0.2;
  linear.ResetVariableSlopes();
  EXPECT_EQ(linear.Slope, 0.2);
}

TEST(BeachProfile, WhereMinimumElevationProfilesEnd) {
  TProfileCyclone cyclone;
  cyclone.SetProfileMinElevation(105);
  EXPECT_EQ(cyclone.MaxFall(110), 5);
  // The fall of 5 at the cyclone's default slope of 0.05 takes 5 / 0.05 = 100.
  EXPECT_DOUBLE_EQ(cyclone.MaxLength(110), 100);
  // A head at or below the minimum gives a beach of no length, not a negative one.
  EXPECT_EQ(cyclone.MaxLength(105), 0);
  EXPECT_EQ(cyclone.MaxLength(104), 0);
  // The minimum itself is out of range; an elevation has to lie strictly above it.
  EXPECT_FALSE(cyclone.ElevationInRange(105));
  EXPECT_TRUE(cyclone.ElevationInRange(105.001));
  cyclone.ProfileModel = pmMaster;
  EXPECT_DOUBLE_EQ(cyclone.MaxLength(110), 100);
  // A level beach does not come down to the minimum, hence infinity. The head is checked before
  // the slope, so from 100, already under 105, the length is still 0.
  cyclone.Slope = 0;
  EXPECT_EQ(cyclone.MaxLength(110), Inf);
  EXPECT_EQ(cyclone.MaxLength(100), 0);

  // The test and the profile share the pond, so a change made here is seen by the profile: (101 -
  // 100) / 0.01 = 100 becomes 0.5 / 0.01 = 50.
  auto pond = std::make_shared<TTestPond>(100);
  TProfileDeposition subAerial(pond);
  EXPECT_DOUBLE_EQ(subAerial.MaxLength(101), 100);
  pond->Elevation = 100.5;  // asked afresh at every call
  EXPECT_DOUBLE_EQ(subAerial.MaxLength(101), 50);

  // A defined curve hung from the head.
  struct TCase {
    const char* Name;
    std::vector<std::pair<double, double>> Nodes;
    double Minimum;
    double Length;
  };
  // Node heights count relative to the first node, which is placed at the head of 10. A minimum of
  // 8 asks for a fall of 2, reached at 30. A minimum of 7 asks for 3, and the last segment's 0.05
  // per unit adds 1 / 0.05 = 20, making 50. A level end stops short of the minimum, giving
  // infinity, unless an earlier node has already reached it.
  const TCase cases[] = {
      {"reaches the minimum on its last segment", {{0, 0}, {10, -1}, {30, -2}}, 8, 30},
      {"the last segment extended", {{0, 0}, {10, -1}, {30, -2}}, 7, 50},
      {"on its first segment", {{0, 0}, {10, -1}, {30, -2}}, 9.5, 5},
      {"a level last segment", {{0, 0}, {10, -1}, {30, -1}}, 8, Inf},
      {"at the node before a level segment", {{0, 0}, {10, -2}, {30, -2}}, 8, 10},
      {"chainages from the first node", {{100, 0}, {110, -1}, {130, -2}}, 8, 30},
  };
  for (const TCase& c : cases) {
    subAerial.ProfileModel = pmDefined;
    pond->Elevation = c.Minimum;
    // One profile serves all the cases, so the nodes of the last case have to go before the new
    // ones are added.
    subAerial.RemoveAll(nullptr);
    for (const auto& [x, y] : c.Nodes) subAerial.Add(TCoOrd(x, y, 0));
    EXPECT_DOUBLE_EQ(subAerial.MaxLength(10), c.Length) << c.Name;
  }
  subAerial.RemoveAll(nullptr);
  EXPECT_TRUE(std::isnan(subAerial.MaxLength(10)));

  // The point of a segment at the minimum elevation.
  const TCoOrd point = cyclone.MinElevationCoOrd(TCoOrd(0, 0, 110), TCoOrd(100, 50, 100));
  // The elevation 105 lies halfway between 110 and 100, so x and y are taken halfway along the
  // segment as well.
  EXPECT_DOUBLE_EQ(point.x, 50);
  EXPECT_DOUBLE_EQ(point.y, 25);
  EXPECT_DOUBLE_EQ(point.z, 105);
}

TEST(BeachProfile, VerifyMessages) {
  struct TCase {
    const char* Name;
    TProfileModel Model;
    std::vector<std::pair<double, double>> Nodes;
    double Slope;
    std::vector<QString> Messages;
  };
  const QString xIncrease = QStringLiteral("X-coordinate must increase");
  const QString finalSegment = QStringLiteral("The elevations of the final beach profile segment must decrease");
  // Each faulty case is built to trip its own check and no other. The rising last segment still
  // ends at 6, below the start of 10, so no question about swapping comes up. NaN yields its own
  // message alone, whereas -Inf fails both the sign and the infinity check, in that order.
  const TCase cases[] = {
      {"a sound profile", pmLinear, {{0, 10}, {50, 5}, {100, 4}}, 0.01, {}},
      {"no nodes", pmLinear, {}, 0.01, {}},
      {"chainage going back", pmLinear, {{0, 10}, {50, 5}, {40, 4}}, 0.01, {xIncrease}},
      {"last segment rising", pmLinear, {{0, 10}, {50, 5}, {100, 6}}, 0.01, {finalSegment}},
      {"a defined profile of one node", pmDefined, {{0, 1}}, 0.01,
       {QStringLiteral("At least two data entries are requried for a defined profile")}},
      {"zero slope", pmLinear, {}, 0, {QStringLiteral("The beach slope must be greater than zero")}},
      {"infinite slope", pmLinear, {}, Inf, {QStringLiteral("The beach profile slope cannot be infinite")}},
      {"falling infinitely", pmLinear, {}, -Inf,
       {QStringLiteral("The beach slope must be greater than zero"), QStringLiteral("The beach profile slope cannot be infinite")}},
      {"no slope", pmLinear, {}, std::nan(""), {QStringLiteral("The beach profile slope is invalid")}},
  };
  // The scripted dialogs are shared between tests, so leftovers from an earlier one are cleared
  // first.
  Scripted().Reset();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TProfileLinear profile;
    profile.ProfileModel = c.Model;
    profile.Slope = c.Slope;
    for (const auto& [x, y] : c.Nodes) profile.Add(TCoOrd(x, y, 0));
    TVerifyNode root;
    const int severity = profile.Verify(4, root);
    // Every message here is an error of severity 2; a profile without messages returns 0.
    EXPECT_EQ(severity, c.Messages.empty() ? 0 : 2);
    // An assertion and not an expectation, because the loop below indexes the children by the
    // expected count.
    ASSERT_EQ(root.Children.size(), c.Messages.size());
    for (size_t i = 0; i < c.Messages.size(); ++i) {
      EXPECT_EQ(root.Children[i]->Text, c.Messages[i]);
      EXPECT_EQ(root.Children[i]->ImageIndex, 2);
    }
  }
  // The node string's checks take the user to the profile.
  TProfileLinear profile;
  SetNodes(profile, {{0, 10}, {50, 5}, {40, 4}});
  TVerifyNode root;
  profile.Verify(4, root);
  ASSERT_EQ(root.Children.size(), 1u);
  ASSERT_TRUE(root.Children[0]->Data);
  EXPECT_EQ(root.Children[0]->Data->DataType(), 502);
  // This is the 4 passed to Verify: the caller's index for the profile travels with the message so
  // that the profile can be found again.
  EXPECT_EQ(root.Children[0]->Data->ListData.ListIndex, 4);
  EXPECT_EQ(root.Children[0]->Data->ListData.DataIndex, -1);
  EXPECT_TRUE(Scripted().AllAnswered());
}

TEST(BeachProfile, VerifyOffersToTurnARisingProfile) {
  Scripted().Reset();
  TProfileLinear profile;
  SetNodes(profile, {{10, 4}, {60, 5}, {110, 10}});
  // The answer has to be queued before Verify, which asks its question while it runs.
  Scripted().Answer(mrNo);
  TVerifyNode refused;
  EXPECT_EQ(profile.Verify(0, refused), 2);
  const std::vector<TAskedDialog> asked = Scripted().Asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Text, QStringLiteral("The beach profile end elevation must be less than the start elevation.\n"
                                          "Can the order of the points be swapped?"));
  EXPECT_EQ(asked[0].Type, mtWarning);
  // After a refusal both errors remain: the final segment rises from 5 to 10, and the end lies
  // above the start.
  ASSERT_EQ(refused.Children.size(), 2u);
  EXPECT_EQ(refused.Children[1]->Text, QStringLiteral("The profile end elevation must be less than the start Elevation"));

  // Yes: the points in the opposite order along the same chainages, so the
  // profile now falls and passes its checks.
  Scripted().Answer(mrYes);
  TVerifyNode swapped;
  // Verify changes the profile here. The heights 4, 5, 10 become 10, 5, 4 while the chainages 10,
  // 60, 110 stay in place, so the x values still increase.
  profile.Verify(0, swapped);
  ASSERT_EQ(profile.Count(), 3);
  const std::vector<std::pair<double, double>> nodes = {{10, 10}, {60, 5}, {110, 4}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(profile.GetNode(i)->CoOrd.x, nodes[static_cast<size_t>(i)].first);
    EXPECT_EQ(profile.GetNode(i)->CoOrd.y, nodes[static_cast<size_t>(i)].second);
  }
  ASSERT_EQ(swapped.Children.size(), 1u);  // the final segment rose before the swap
  EXPECT_EQ(swapped.Children[0]->Text, QStringLiteral("The elevations of the final beach profile segment must decrease"));
  TVerifyNode again;
  // No answer is queued for this run. The profile now falls, so no question should come up.
  EXPECT_EQ(profile.Verify(0, again), 0);
  EXPECT_TRUE(again.Children.empty());
  EXPECT_TRUE(Scripted().AllAnswered());
  Scripted().Reset();
}

// --- Stored forms ------------------------------------------------------------------

// A profile with every stored field away from its default.
void FillProfile(TProfileLinear& Profile) {
  SetNodes(Profile, {{0, 10}, {100, 5}});
  Profile.SetDescription(QStringLiteral("Beach A"));
  Profile.ProfileModel = pmMasterVariable;
  Profile.Slope = 0.0125;
  // Puts the whole law back to its defaults first, so nothing left over from earlier use of the
  // profile remains beside the four values set below.
  Profile.VariableSlopeData = {};
  Profile.VariableSlopeData.A = 120;
  Profile.VariableSlopeData.B = 0.25;
  Profile.VariableSlopeData.Error = 2;
  Profile.VariableSlopeData.MaxIterations = 30;
  Profile.MasterInterpolate.InterpolateType = piVariable;
  Profile.MasterInterpolate.Fn = 1.5;
  Profile.MasterInterpolate.C = 0.8;
  Profile.MasterInterpolate.D = 0.001;
}

TEST(BeachProfile, StoredLayout) {
  const TFileVersion version = TFileVersion::Create();
  TProfileLinear profile;
  FillProfile(profile);
  // The node string's own record (its layout is the string's), then the
  // model byte, the name again, the slope, the power law (A, B, Error,
  // MaxIterations) and the master shape (type, Fn, C, D).
  T2DLineNodeList line;
  // The same nodes and name written as a plain node string give the expected first part, so this
  // test does not depend on how the string lays out its record.
  line.Add(TCoOrd(0, 10, 0));
  line.Add(TCoOrd(100, 5, 0));
  line.SetDescription(QStringLiteral("Beach A"));
  const std::vector<uint8_t> lineBytes = StoredBytes([&](TStream& s) { line.StreamData(rwWrite, version, s, nullptr); });
  const std::vector<uint8_t> expected =
      TBytes()
          .Append(lineBytes)
          .Add(uint8_t{pmMasterVariable})
          .String("Beach A")
          .Add(0.0125)
          .Add(120.0).Add(0.25).Add(2.0).Add(int32_t{30})
          .Add(uint8_t{piVariable}).Add(1.5).Add(0.8).Add(0.001)
          .Bytes;
  const std::vector<uint8_t> bytes = StoredBytes([&](TStream& s) { profile.StreamData(rwWrite, version, s, nullptr); });
  EXPECT_EQ(bytes, expected);

  TProfileLinear read;
  TMemoryStream stream(bytes);
  read.StreamData(rwRead, version, stream, nullptr);
  // Reading has to use up exactly what was written; a field missed or read twice would shift
  // whatever follows the profile in a file.
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_EQ(read.GetDescription(), QStringLiteral("Beach A"));
  EXPECT_EQ(read.ProfileModel, pmMasterVariable);
  EXPECT_EQ(read.Slope, 0.0125);
  EXPECT_EQ(read.VariableSlopeData.MaxIterations, 30);
  EXPECT_EQ(read.MasterInterpolate.D, 0.001);
  EXPECT_EQ(read.Count(), 2);

  // A model ordinal no profile has is damage.
  std::vector<uint8_t> damaged = bytes;
  // The model byte follows directly on the string's record, so its offset is that record's length.
  damaged[lineBytes.size()] = 4;
  TMemoryStream damagedStream(damaged);
  TProfileLinear refused;
  EXPECT_THROW(refused.StreamData(rwRead, version, damagedStream, nullptr), EReadError);
}

TEST(BeachProfile, StoredFieldsFollowTheirVersionGates) {
  struct TCase {
    int Minor;
    bool Model;       // the model byte
    bool Parameters;  // power law and master shape
  };
  // The minor versions sit on both sides of each gate: the model byte arrives with 9, and the
  // power law and master shape arrive together with 13.
  const TCase cases[] = {{8, false, false}, {9, true, false}, {12, true, false}, {13, true, true}};
  TProfileLinear profile;
  FillProfile(profile);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Minor);
    const TFileVersion version = TFileVersion::Create(1, c.Minor);
    T2DLineNodeList line;
    line.Add(TCoOrd(0, 10, 0));
    line.Add(TCoOrd(100, 5, 0));
    line.SetDescription(QStringLiteral("Beach A"));
    // Measured at the version under test, since the string's own record may differ in size between
    // versions.
    const size_t lineSize = StoredBytes([&](TStream& s) { line.StreamData(rwWrite, version, s, nullptr); }).size();
    const std::vector<uint8_t> bytes =
        StoredBytes([&](TStream& s) { profile.StreamData(rwWrite, version, s, nullptr); });
    // The name takes 11 bytes and the slope 8. The power law takes 28, three doubles and a 4-byte
    // integer, and the master shape 25, a type byte and three doubles. Minor version 13 thus adds
    // 1 + 11 + 8 + 53 = 73 bytes to the string.
    EXPECT_EQ(bytes.size(), lineSize + (c.Model ? 1 : 0) + 11 + 8 + (c.Parameters ? 28 + 25 : 0));
    TProfileLinear read;
    TMemoryStream stream(bytes);
    read.StreamData(rwRead, version, stream, nullptr);
    EXPECT_EQ(stream.Position(), stream.Size());
    // Fields that an older version does not hold keep the values of a new profile: a linear model,
    // A = 100 and a data grid. The slope has no gate among these versions and comes back in all of
    // them.
    EXPECT_EQ(read.ProfileModel, c.Model ? pmMasterVariable : pmLinear);
    EXPECT_EQ(read.Slope, 0.0125);
    EXPECT_EQ(read.VariableSlopeData.A, c.Parameters ? 120 : 100);
    EXPECT_EQ(read.MasterInterpolate.InterpolateType, c.Parameters ? piVariable : piDataGrid);
  }
}

TEST(BeachData, ZonesAndTheirStoredLayouts) {
  TBeachData zone;
  EXPECT_EQ(zone.ProfileType, btNone);
  EXPECT_FALSE(zone.Valid());
  zone.ProfileType = btSubAerial;
  zone.StartChainage = 100;
  zone.EndChainage = 600;
  zone.StartElevation = 105;
  zone.EndElevation = 100;
  EXPECT_TRUE(zone.Valid());
  EXPECT_EQ(zone.Length(), 500);
  EXPECT_EQ(zone.Fall(), 5);
  // Both ends belong to the zone, so two zones that meet at a chainage both claim it.
  EXPECT_TRUE(zone.ChainageInRange(100));
  EXPECT_TRUE(zone.ChainageInRange(600));
  EXPECT_FALSE(zone.ChainageInRange(600.001));

  // Zone, end chainage, start elevation: the start chainage and the end
  // elevation are not stored.
  const TFileVersion version = TFileVersion::Create(1, 9);
  const std::vector<uint8_t> bytes = StoredBytes([&](TStream& s) { zone.StreamData(rwWrite, version, s); });
  EXPECT_EQ(bytes, TBytes().Add(uint8_t{btSubAerial}).Add(600.0).Add(105.0).Bytes);
  // Before minor version 9 a zone leaves no trace in the stream, not even a placeholder byte.
  EXPECT_TRUE(StoredBytes([&](TStream& s) { zone.StreamData(rwWrite, TFileVersion::Create(1, 8), s); }).empty());
  TBeachData read;
  TMemoryStream stream(bytes);
  read.StreamData(rwRead, version, stream);
  EXPECT_EQ(read.ProfileType, btSubAerial);
  EXPECT_EQ(read.EndChainage, 600);
  EXPECT_EQ(read.StartElevation, 105);
  // The two values that are not stored stay NaN after reading. Length, fall and validity therefore
  // cannot be relied on until the start chainage and end elevation are filled in again.
  EXPECT_TRUE(std::isnan(read.Length()));
  EXPECT_TRUE(std::isnan(read.Fall()));
  EXPECT_FALSE(read.Valid());
  TBeachData copy;
  // Assign carries over the end chainage but leaves the start chainage unset, as the stored form
  // does, and a null source leaves the target as it was.
  copy.Assign(&zone);
  EXPECT_EQ(copy.EndChainage, 600);
  EXPECT_TRUE(std::isnan(copy.StartChainage));
  copy.Assign(nullptr);
  EXPECT_EQ(copy.ProfileType, btSubAerial);

  // A set with a missing middle record: count, presence byte, record.
  TComplexBeachData set(3);
  // The zones differ between the records so that the lookups below can tell which one was found.
  set.BeachData[0]->ProfileType = btCyclone;
  set.BeachData[1].reset();
  set.BeachData[2]->ProfileType = btGeneral;
  const std::vector<uint8_t> setBytes = StoredBytes([&](TStream& s) { set.StreamData(rwWrite, version, s); });
  // The unset numbers are compared byte for byte, so the bit pattern of this NaN counts, not just
  // that it is one.
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(setBytes, TBytes()
                          .Add(int32_t{3})
                          .Add(uint8_t{1}).Add(uint8_t{btCyclone}).Add(NaN).Add(NaN)
                          .Add(uint8_t{0})
                          .Add(uint8_t{1}).Add(uint8_t{btGeneral}).Add(NaN).Add(NaN)
                          .Bytes);
  TComplexBeachData readSet;
  TMemoryStream setStream(setBytes);
  readSet.StreamData(rwRead, version, setStream);
  ASSERT_EQ(readSet.Count(), 3);
  // The gap survives the round trip, so code that walks the set has to expect null entries.
  EXPECT_EQ(readSet.BeachData[1], nullptr);
  EXPECT_EQ(readSet.GetBeachData(btGeneral), readSet.BeachData[2].get());
  EXPECT_EQ(readSet.GetBeachData(btSubAerial), nullptr);
  // Record 0 held btCyclone until now. That it answers for btNone afterwards shows that Initialise
  // clears the zone of a record and keeps the record itself.
  readSet.Initialise();
  EXPECT_EQ(readSet.GetBeachData(btNone), readSet.BeachData[0].get());

  struct TDamage {
    const char* Name;
    std::vector<uint8_t> Bytes;
  };
  // Each entry breaks the layout in one place. The count of 5 is followed by a single absent
  // record, so reading runs out at the second, and the cut record ends after its end chainage,
  // with no start elevation.
  const TDamage damage[] = {
      {"unknown zone", TBytes().Add(int32_t{1}).Add(uint8_t{1}).Add(uint8_t{4}).Add(1.0).Add(1.0).Bytes},
      {"presence byte 2", TBytes().Add(int32_t{1}).Add(uint8_t{2}).Bytes},
      {"count past the end", TBytes().Add(int32_t{5}).Add(uint8_t{0}).Bytes},
      {"negative count", TBytes().Add(int32_t{-1}).Bytes},
      {"cut record", TBytes().Add(int32_t{1}).Add(uint8_t{1}).Add(uint8_t{1}).Add(1.0).Bytes},
  };
  for (const TDamage& d : damage) {
    TMemoryStream damaged(d.Bytes);
    // The same set is reused after each failed read, so the error must not depend on what it holds
    // at that moment.
    EXPECT_THROW(readSet.StreamData(rwRead, version, damaged), EReadError) << d.Name;
  }
}

}  // namespace ProfileTest
