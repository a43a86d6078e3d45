// The root finders: start steps, the list of sorted pairs that merges and
// prunes, the secant and bisection estimates, the stop test, and both
// variants against SciPy on monotone functions; the bracketing finder of
// the cyclone underflow on keys that rise, fall, stand level or jump.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "deposition/run/InterpolateBisect.h"
#include "deposition/run/InterpolateBracket.h"
#include "deposition/run/InterpolateLinear.h"
#include "tests/support/ExternalProgram.h"

namespace InterpolateTest {

constexpr double kInf = std::numeric_limits<double>::infinity();

using TPairs = std::vector<std::pair<double, double>>;

TPairs Pairs(const TInterpolate& Finder) {
  TPairs pairs;
  for (int i = 0; i < Finder.DataCount(); ++i) pairs.emplace_back(Finder.Pair(i).KeyValue, Finder.Pair(i).Value);
  return pairs;
}

TEST(Interpolate, StartStepsBeforeTwoPairs) {
  // No pair: the first guess, clamped; the two-argument finder has none.
  TInterpolateLinear first(20, 0.0, 1.0, 100.0);
  EXPECT_EQ(first.GetValue(), 100.0);
  first.SetMaxValue(90);
  EXPECT_EQ(first.GetValue(), 90.0);
  TInterpolateLinear none(20, 0.0);
  EXPECT_TRUE(std::isnan(none.GetValue()));

  // One pair: the running guess walks on by the step each call.
  TInterpolateLinear walk(20, 0.0, 1.0, 100.0);
  walk.AddData(-50, 100);
  EXPECT_EQ(walk.GetValue(), 101.0);
  EXPECT_EQ(walk.GetValue(), 102.0);
  EXPECT_EQ(walk.GetValue(), 103.0);
  // Leaving the range gives its middle, from where the walk goes on.
  walk.SetMinValue(0);
  walk.SetMaxValue(103);
  EXPECT_EQ(walk.GetValue(), 51.5);
  EXPECT_EQ(walk.GetValue(), 52.5);
  EXPECT_EQ(walk.Iterations, 5);

  // The third constructor adds its pair: the first call already steps.
  TInterpolateBisect bisect(20, 0.0, 2.0, -7.0, 10.0);
  EXPECT_EQ(bisect.DataCount(), 1);
  EXPECT_EQ(bisect.GetValue(), 12.0);
}

TEST(Interpolate, EstimatesFromTheBracket) {
  struct TCase {
    const char* Name;
    bool Bisect;
    double Target, Offset, Min, Max;
    TPairs Pairs;
    double Expected;
  };
  const TCase cases[] = {
      {"secant between the pairs", false, 0, 1, -kInf, kInf, {{-50, 100}, {30, 101}}, 100.625},
      {"secant extrapolated below", false, -80, 1, -kInf, kInf, {{-50, 100}, {30, 101}}, 99.625},
      {"secant extrapolated above", false, 70, 1, -kInf, kInf, {{-50, 100}, {30, 101}}, 101.5},
      {"secant picks the pairs about the target", false, 15, 1, -kInf, kInf,
       {{-50, 100}, {10, 104}, {20, 106}, {30, 108}}, 105},
      {"midpoint between the pairs", true, 0, 1, -kInf, kInf, {{-50, 100}, {30, 101}}, 100.5},
      {"bisection steps out below", true, -80, 1, -kInf, kInf, {{-50, 100}, {30, 101}}, 99},
      {"bisection steps out above", true, 80, 1, -kInf, kInf, {{-50, 100}, {30, 101}}, 102},
      {"on a key is inside", true, 30, 1, -kInf, kInf, {{-50, 100}, {30, 101}}, 100.5},
      // The cyclone settings: a negative step, nothing above 1250.
      {"negative step above both keys", true, 10, -5, -kInf, 1250, {{20, 1240}, {30, 1230}}, 1245},
      {"negative step clamped", true, 10, -5, -kInf, 1250, {{20, 1248}, {30, 1230}}, 1250},
      {"secant clamped", false, 0, 1, 100.0, 100.5, {{-50, 100}, {30, 101}}, 100.5},
  };
  for (const TCase& c : cases) {
    std::unique_ptr<TInterpolate> finder;
    if (c.Bisect)
      finder = std::make_unique<TInterpolateBisect>(20, c.Target, c.Offset, 0.0);
    else
      finder = std::make_unique<TInterpolateLinear>(20, c.Target, c.Offset, 0.0);
    finder->SetMinValue(static_cast<float>(c.Min));
    finder->SetMaxValue(static_cast<float>(c.Max));
    for (auto [key, value] : c.Pairs) finder->AddData(key, value);
    EXPECT_DOUBLE_EQ(finder->GetValue(), c.Expected) << c.Name;
  }

  // The cyclone start: 1250 with no pair, 1245 with one.
  TInterpolateBisect cyclone(50, 10.0, -5.0, 1250.0);
  cyclone.SetMaxValue(1250);
  EXPECT_EQ(cyclone.GetValue(), 1250.0);
  cyclone.AddData(20, 1250);
  EXPECT_EQ(cyclone.GetValue(), 1245.0);
}

TEST(Interpolate, PairsStaySortedWithDuplicatesMergedAndOutliersPruned) {
  struct TCase {
    const char* Name;
    TPairs Added;
    TPairs Expected;
    bool Bisect;
  };
  const TCase cases[] = {
      {"sorted by key", {{5, 1}, {-2, 3}, {9, 0}}, {{-2, 3}, {5, 1}, {9, 0}}, false},
      {"same key as the last keeps the smaller value", {{0, 10}, {4, 20}, {4, 15}}, {{0, 10}, {4, 15}}, true},
      {"same key as the first keeps the larger value", {{0, 10}, {4, 20}, {1e-13, 12}}, {{0, 12}, {4, 20}}, true},
      {"same key inside replaces the value", {{0, 10}, {2, 11}, {4, 20}, {2, 12}}, {{0, 10}, {2, 12}, {4, 20}}, true},
      // (3, 15) lies between 10 and 20 like the others: nothing goes.
      {"inserted in the run of values", {{0, 10}, {2, 12}, {4, 20}, {3, 15}}, {{0, 10}, {2, 12}, {3, 15}, {4, 20}},
       false},
      // After (1, 14) the run towards the last value (20) rises: (2, 12)
      // and (3, 13) lie below 14 and go; a removed pair's successor is
      // tested in its turn.
      {"later pairs against the run go", {{0, 10}, {2, 12}, {3, 13}, {4, 20}, {1, 14}},
       {{0, 10}, {1, 14}, {4, 20}}, false},
      // Pairs at the ends never prune.
      {"ends do not prune", {{0, 10}, {2, 30}, {4, 20}, {-1, 50}, {9, 0}}, {{-1, 50}, {0, 10}, {2, 30}, {4, 20}, {9, 0}},
       false},
  };
  for (const TCase& c : cases) {
    TInterpolateLinear finder(20, 0.0, 1.0, 0.0);
    for (auto [key, value] : c.Added) finder.AddData(key, value);
    EXPECT_EQ(Pairs(finder), c.Expected) << c.Name;
    EXPECT_EQ(finder.Bisect, c.Bisect) << c.Name;
  }

  // After a merge the next secant step is the midpoint, once.
  TInterpolateLinear finder(20, 1.0, 1.0, 0.0);
  finder.AddData(0, 10);
  finder.AddData(4, 20);
  finder.AddData(4, 18);
  EXPECT_EQ(finder.GetValue(), 14.0);
  EXPECT_FALSE(finder.Bisect);
  EXPECT_EQ(finder.GetValue(), 12.0);
}

TEST(Interpolate, StopTest) {
  struct TCase {
    const char* Name;
    TPairs Pairs;
    bool Expected;
  };
  const TCase cases[] = {
      {"bracket 0.009 wide", {{-1, 100.000}, {1, 100.009}}, true},
      {"bracket 0.02 wide", {{-1, 100.000}, {1, 100.020}}, false},
      {"bracket falling 0.009", {{-1, 100.009}, {1, 100.000}}, true},
      {"one pair sets no bracket", {{-1, 100.000}}, false},
  };
  for (const TCase& c : cases) {
    TInterpolateLinear finder(20, 0.0, 1.0, 100.0);
    for (auto [key, value] : c.Pairs) finder.AddData(key, value);
    finder.GetValue();
    EXPECT_EQ(finder.NotConverging(), c.Expected) << c.Name;
  }

  // The 20th guess spends a budget of 20.
  TInterpolateLinear budget(20, 0.0, 1.0, 100.0);
  for (int i = 1; i <= 20; ++i) {
    EXPECT_FALSE(budget.NotConverging()) << i;
    budget.GetValue();
  }
  EXPECT_TRUE(budget.NotConverging());
  // Reset forgets the pairs and the count, not the settings.
  budget.AddData(1, 2);
  budget.AddData(3, 4);
  budget.Reset();
  EXPECT_EQ(budget.DataCount(), 0);
  EXPECT_EQ(budget.Iterations, 0);
  EXPECT_FALSE(budget.NotConverging());
  EXPECT_EQ(budget.GetValue(), 100.0);
}

TEST(Interpolate, BracketOutlivesThePairsItWasMadeOf) {
  // The bracket (-10, 100) .. (20, 100.004) is 0.004 wide.
  TInterpolateLinear finder(20, 0.0, 1.0, 0.0);
  finder.AddData(-10, 100);
  finder.AddData(20, 100.004);
  finder.AddData(30, 110);
  finder.GetValue();
  ASSERT_TRUE(finder.NotConverging());
  // (5, 100.006) goes between them; (20, 100.004) then lies against the
  // run towards the last value and is pruned. The stop test still answers
  // from the bracket the last guess was made from.
  finder.AddData(5, 100.006);
  EXPECT_EQ(Pairs(finder), (TPairs{{-10, 100}, {5, 100.006}, {30, 110}}));
  EXPECT_TRUE(finder.NotConverging());
  EXPECT_EQ(finder.Bracket().Value(1), 100.004);

  // A pair still held is read as it stands: merging a value into it widens
  // the bracket at once.
  TInterpolateLinear held(20, 0.0, 1.0, 0.0);
  held.AddData(-10, 100);
  held.AddData(20, 100.004);
  held.AddData(30, 110);
  held.GetValue();
  held.AddData(20, 100.5);
  EXPECT_FALSE(held.NotConverging());
}

// --- Against SciPy

QStringList RunPython(const char* Script, const QByteArray& Input) {
  const QString python = PythonWith("scipy");
  if (python.isEmpty()) return {};
  const TProgramResult result = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(Script)}, Input);
  EXPECT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  return result.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QByteArray Number(double Value) { return QByteArray::number(Value, 'g', 17); }

TEST(Interpolate, SecantStepAgreesWithScipy) {
  if (PythonWith("scipy").isEmpty()) GTEST_SKIP() << "python3-scipy is not installed; scripts/install-deps.sh --test installs it";
  // Two pairs (key, guess) and a target: the guess where the line through
  // them reaches the target is one secant step of scipy's newton without a
  // derivative.
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> unit(-1, 1);
  struct TCase {
    double K0, V0, K1, V1, Target;
  };
  std::vector<TCase> cases;
  for (int i = 0; i < 40; ++i) {
    TCase c{1e4 * unit(random), 1200 + 50 * unit(random), 1e4 * unit(random), 1200 + 50 * unit(random), 0};
    c.Target = static_cast<float>(2e4 * unit(random));  // the finder's target is a Single
    if (std::fabs(c.K0 - c.K1) < 1 || std::fabs(c.V0 - c.V1) < 1e-3) continue;
    cases.push_back(c);
  }
  QByteArray input;
  for (const TCase& c : cases)
    input += Number(c.K0) + ' ' + Number(c.V0) + ' ' + Number(c.K1) + ' ' + Number(c.V1) + ' ' + Number(c.Target) + '\n';
  const char* script = R"(
import sys, warnings
from scipy.optimize import newton
warnings.simplefilter('ignore')
for line in sys.stdin:
    k0, v0, k1, v1, t = map(float, line.split())
    f = lambda x: k0 + (x - v0) * (k1 - k0) / (v1 - v0) - t
    print(repr(float(newton(f, v0, x1=v1, maxiter=1, disp=False))))
)";
  const QStringList lines = RunPython(script, input);
  ASSERT_EQ(lines.size(), static_cast<int>(cases.size()));
  for (size_t i = 0; i < cases.size(); ++i) {
    const TCase& c = cases[i];
    TInterpolateLinear finder(20, c.Target);
    finder.AddData(c.K0, c.V0);
    finder.AddData(c.K1, c.V1);
    EXPECT_NEAR(finder.GetValue(), lines[static_cast<int>(i)].toDouble(), 1e-9) << i;
  }
}

struct TMonotone {
  const char* Name;
  const char* Python;
  std::function<double(double)> F;
  double A, B;
};

const std::vector<TMonotone>& Monotones() {
  static const std::vector<TMonotone> functions = {
      {"cubic", "x**3 - 2*x - 5", [](double x) { return x * x * x - 2 * x - 5; }, 2, 3},
      {"exponential", "math.exp(x) - 10", [](double x) { return std::exp(x) - 10; }, 0, 4},
      // A pond's volume against its elevation, less the volume wanted.
      {"pond volume", "250*(x - 1190)**2 - 1e5", [](double x) { return 250 * (x - 1190) * (x - 1190) - 1e5; }, 1195,
       1230},
      {"falling", "math.atan(1220 - x) * 40", [](double x) { return std::atan(1220 - x) * 40; }, 1200, 1250},
  };
  return functions;
}

TEST(Interpolate, BisectionFollowsScipyBisect) {
  if (PythonWith("scipy").isEmpty()) GTEST_SKIP() << "python3-scipy is not installed; scripts/install-deps.sh --test installs it";
  // scipy's bisect evaluates the ends, then each midpoint: the midpoints
  // the finder proposes, started from the same two pairs.
  QByteArray input;
  for (const TMonotone& m : Monotones()) input += QByteArray(m.Python) + ';' + Number(m.A) + ';' + Number(m.B) + '\n';
  const char* script = R"(
import sys, math
from scipy.optimize import bisect
for line in sys.stdin:
    text, a, b = line.strip().split(';')
    seen = []
    def f(x):
        seen.append(x)
        return eval(text)
    bisect(f, float(a), float(b), xtol=1e-3, rtol=1e-15)
    print(' '.join(repr(x) for x in seen[2:]))
)";
  const QStringList lines = RunPython(script, input);
  ASSERT_EQ(lines.size(), static_cast<int>(Monotones().size()));
  for (size_t i = 0; i < Monotones().size(); ++i) {
    const TMonotone& m = Monotones()[i];
    const QStringList expected = lines[static_cast<int>(i)].split(QLatin1Char(' '));
    TInterpolateBisect finder(100, 0.0, 1.0, m.A);
    finder.AddData(m.F(m.A), m.A);
    finder.AddData(m.F(m.B), m.B);
    std::vector<double> guesses;
    while (true) {
      const double x = finder.GetValue();
      if (finder.NotConverging()) break;
      guesses.push_back(x);
      finder.AddData(m.F(x), x);
    }
    // The finder stops once its bracket is narrower than 0.01; scipy goes
    // on to 0.001.
    ASSERT_GE(expected.size(), static_cast<int>(guesses.size())) << m.Name;
    ASSERT_GE(guesses.size(), 5u) << m.Name;
    for (size_t j = 0; j < guesses.size(); ++j)
      EXPECT_NEAR(guesses[j], expected[static_cast<int>(j)].toDouble(), 1e-9) << m.Name << " step " << j;
  }
}

TEST(Interpolate, SecantFindsTheRootScipyFinds) {
  if (PythonWith("scipy").isEmpty()) GTEST_SKIP() << "python3-scipy is not installed; scripts/install-deps.sh --test installs it";
  QByteArray input;
  for (const TMonotone& m : Monotones()) input += QByteArray(m.Python) + ';' + Number(m.A) + ';' + Number(m.B) + '\n';
  const char* script = R"(
import sys, math
from scipy.optimize import brentq
for line in sys.stdin:
    text, a, b = line.strip().split(';')
    print(repr(brentq(lambda x: eval(text), float(a), float(b), xtol=1e-14)))
)";
  const QStringList lines = RunPython(script, input);
  ASSERT_EQ(lines.size(), static_cast<int>(Monotones().size()));
  for (size_t i = 0; i < Monotones().size(); ++i) {
    const TMonotone& m = Monotones()[i];
    // The secant keeps its bracket's far end, so on a strongly convex key
    // it creeps (regula falsi): exp(x) - 10 from 0 is still 0.03 off after
    // 100 guesses. The run's keys (volumes against elevations) are milder.
    if (m.Name == std::string("exponential")) continue;
    const double root = lines[static_cast<int>(i)].toDouble();
    // The pond convergence's way: a first guess, a step, then secant steps
    // until the guesses stop moving (the elevation tolerance) or the finder
    // gives up.
    TInterpolateLinear finder(100, 0.0, 0.5, m.A);
    double x = finder.GetValue(), previous = x;
    while (!finder.NotConverging()) {
      finder.AddData(m.F(x), x);
      previous = std::exchange(x, finder.GetValue());
      if (std::fabs(x - previous) < 1e-10) break;
    }
    EXPECT_NEAR(x, root, 1e-6) << m.Name;
    EXPECT_LT(finder.Iterations, 40) << m.Name;
  }
}

// --- The bracketing finder

struct TSearch {
  std::vector<double> Guesses;
  double Key = 0;
  bool Reached = false;
};

// The convergers' loop: a guess, the key there, the finder's stop before
// the key's test, the pair handed over.
TSearch Search(TInterpolateBracket& Finder, const std::function<double(double)>& F, double KeyTolerance,
               int Budget = 200) {
  TSearch search;
  for (int pass = 0; pass < Budget; ++pass) {
    const double x = Finder.GetValue();
    search.Guesses.push_back(x);
    search.Key = F(x);
    const bool reached = std::fabs(search.Key - Finder.GetTargetValue()) <= KeyTolerance;
    if (Finder.NotConverging() || reached) {
      search.Reached = reached;
      break;
    }
    Finder.AddData(search.Key, x);
  }
  return search;
}

// The cyclone underflow of a head 2 m above a level floor at 100: 0 % with
// the toe at the head, 100 % at the floor and below it, between them a
// curve. The finder of sorted pairs merges the second 100 % into the
// first pair's lower toe and asks for the same toe again and again; the
// bracket narrows from both ends, with or without the floor as its lower
// bound, and a target no toe gives ends the search at the bound.
TEST(InterpolateBracket, UnderflowFallingToAFloor) {
  const auto underflow = [](double Toe) {
    const double u = std::clamp((102 - Toe) / 2, 0.0, 1.0);
    return 100 * u * u * (3 - 2 * u);
  };
  struct TCase {
    const char* Name;
    float Target, Floor;
    bool Reached;
    double Last;
    int Passes;
  };
  const TCase cases[] = {
      // The second guess 5 m down lies below the floor.
      {"20 %, no floor", 20, -INFINITY, true, NAN, 0},
      {"20 %, floor at 100", 20, 100, true, NAN, 0},
      {"80 %, floor at 100", 80, 100, true, NAN, 0},
      {"5 %, floor at 100", 5, 100, true, NAN, 0},
      // Above every key: the walk stops on the floor, tried twice.
      {"a target no toe gives", 101, 100, false, 100, 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TInterpolateBracket finder(50, c.Target, -5, 102);
    finder.SetMaxValue(102);
    finder.SetMinValue(c.Floor);
    const TSearch search = Search(finder, underflow, std::min(0.5, 0.05 * c.Target));
    EXPECT_EQ(search.Reached, c.Reached);
    for (double x : search.Guesses) {
      EXPECT_LE(x, 102);
      EXPECT_GE(x, c.Floor);
    }
    if (c.Reached) {
      EXPECT_LE(search.Guesses.size(), 8u);
    } else {
      EXPECT_EQ(search.Guesses.back(), c.Last);
      EXPECT_EQ(static_cast<int>(search.Guesses.size()), c.Passes);
      EXPECT_TRUE(finder.NotConverging());
    }
  }
}

// A key that jumps over the target: the bracket closes on the jump and the
// finder stops once it is narrower than 0.01, the target unreached.
TEST(InterpolateBracket, JumpOverTheTargetStopsOnTheJump) {
  for (double direction : {1.0, -1.0}) {
    TInterpolateBracket finder(50, 50, 5 * direction, 0);
    const TSearch search = Search(finder, [&](double x) { return direction * (x - 3.3) > 0 ? 100.0 : 0.0; }, 0.5);
    EXPECT_FALSE(search.Reached);
    ASSERT_TRUE(finder.Bracketed());
    EXPECT_LT(std::fabs(finder.Above().Value - finder.Below().Value), 0.01);
    EXPECT_LE(std::min(finder.Above().Value, finder.Below().Value), 3.3);
    EXPECT_GE(std::max(finder.Above().Value, finder.Below().Value), 3.3);
    EXPECT_LT(search.Guesses.size(), 50u);
  }
}

// Outside a bracket the walk goes the way the keys met so far lead, whatever
// the sign of the step: a falling key with a step that assumes a rising one
// turns back after its first step and walks on from the nearer guess.
TEST(InterpolateBracket, WalkFollowsTheKeys) {
  TInterpolateBracket finder(50, 10, 1, 0);
  const auto falling = [](double x) { return -2 * x; };
  const TSearch search = Search(finder, falling, 1e-9);
  ASSERT_TRUE(search.Reached);
  EXPECT_EQ(search.Guesses, (std::vector<double>{0, 1, -1, -2, -3, -4, -5}));
}

TEST(InterpolateBracket, FindsTheRootScipyFinds) {
  if (PythonWith("scipy").isEmpty()) GTEST_SKIP() << "python3-scipy is not installed; scripts/install-deps.sh --test installs it";
  QByteArray input;
  for (const TMonotone& m : Monotones()) input += QByteArray(m.Python) + ';' + Number(m.A) + ';' + Number(m.B) + '\n';
  const char* script = R"(
import sys, math
from scipy.optimize import brentq
for line in sys.stdin:
    text, a, b = line.strip().split(';')
    print(repr(brentq(lambda x: eval(text), float(a), float(b), xtol=1e-14)))
)";
  const QStringList lines = RunPython(script, input);
  ASSERT_EQ(lines.size(), static_cast<int>(Monotones().size()));
  for (size_t i = 0; i < Monotones().size(); ++i) {
    const TMonotone& m = Monotones()[i];
    const double root = lines[static_cast<int>(i)].toDouble();
    // Each key as it is and turned over (a rising key falls), searched from
    // either end of the interval: a first guess, one step to the other end
    // (a step of the sign a key below the target adds), then the bracket.
    // The Illinois weighting does what regula falsi alone cannot on the
    // exponential: both ends move.
    for (double sign : {1.0, -1.0})
      for (bool fromA : {true, false}) {
        SCOPED_TRACE(testing::Message() << m.Name << (sign < 0 ? " turned over" : "") << (fromA ? " from A" : " from B"));
        const auto key = [&](double x) { return sign * m.F(x); };
        const double start = fromA ? m.A : m.B, other = fromA ? m.B : m.A;
        TInterpolateBracket finder(100, 0.0, key(start) < 0 ? other - start : start - other, start);
        finder.ConvergeTolerance = 0;
        const TSearch search = Search(finder, key, 1e-9);
        EXPECT_EQ(search.Guesses.at(1), other);
        ASSERT_TRUE(search.Reached);
        EXPECT_NEAR(search.Guesses.back(), root, 1e-6);
        EXPECT_LT(search.Guesses.size(), 30u);
      }
  }
}

TEST(InterpolateBracket, ResetForgetsThePairsNotTheSettings) {
  TInterpolateBracket finder(3, 20, -5, 102);
  finder.SetMinValue(100);
  finder.AddData(0, 102);
  finder.AddData(100, 100);
  EXPECT_TRUE(finder.Bracketed());
  finder.GetValue();
  finder.GetValue();
  finder.GetValue();
  EXPECT_TRUE(finder.NotConverging()) << "the budget of 3 is spent";
  finder.Reset();
  EXPECT_FALSE(finder.Bracketed());
  EXPECT_FALSE(finder.NotConverging());
  EXPECT_EQ(finder.GetValue(), 102.0);
  EXPECT_EQ(finder.GetMinValue(), 100.0f);
  // NaN keys and guesses are not kept.
  finder.AddData(NAN, 101);
  finder.AddData(3, NAN);
  EXPECT_FALSE(finder.Below().Set);
  EXPECT_FALSE(finder.Above().Set);
}

}  // namespace InterpolateTest
