// The sequence-fill system's solver: hand systems, systems whose natural
// pivot is zero, systems that leave an unknown open, and random systems of
// the generator's shape against numpy.linalg.solve.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <random>

#include "core/Exceptions.h"
#include "deposition/geometry/Matrix.h"
#include "tests/support/ExternalProgram.h"

namespace MatrixTest {

std::vector<double> Solve(const TDoubleMatrix& A, const std::vector<double>& B) {
  TMatrixGaussElimination matrix;
  matrix.A = A;
  matrix.B = B;
  matrix.Solve();
  return matrix.X;
}

TEST(SequenceFillSystem, HandSystems) {
  struct TCase {
    const char* Name;
    TDoubleMatrix A;
    std::vector<double> B, X;
  };
  const TCase cases[] = {
      {"one material", {{10}}, {100}, {10}},
      {"a source without throughput", {{0}}, {100}, {0}},
      // Source 100 t at 10 t/d, sink 50 t at 2 t/d: T 12.5, share 0.5.
      {"one sink", {{-50, 10}, {50, 2}}, {100, 50}, {0.5, 12.5}},
      // Source 30 t at 5, sinks 10 t at 1 and 20 t at 2: T 7.5, shares 0.25.
      {"two sinks", {{-10, -20, 5}, {10, 0, 1}, {0, 20, 2}}, {30, 10, 20}, {0.25, 0.25, 7.5}},
      // The first sink's volume is worth nothing at the source's densities:
      // elimination without a row exchange leaves every row unreduced and
      // T at 10.
      {"zero natural pivot", {{0, -20, 5}, {10, 0, 1}, {0, 20, 2}}, {30, 10, 20},
       {(10 - 50.0 / 7) / 10, 1 - 5.0 / 7, 50.0 / 7}},
      // Nothing determines the first unknown: it is 0.
      {"an open unknown", {{0, 0}, {0, 2}}, {0, 4}, {0, 2}},
  };
  for (const TCase& c : cases) {
    const std::vector<double> x = Solve(c.A, c.B);
    ASSERT_EQ(x.size(), c.X.size()) << c.Name;
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], c.X[i], 1e-12 * (1 + std::fabs(c.X[i]))) << c.Name << " " << i;
  }
  EXPECT_THROW(Solve({{1, 2}}, {1}), EVesk);
  EXPECT_THROW(Solve({{1, 2}, {1}}, {1, 2}), EVesk);
  EXPECT_TRUE(Solve({}, {}).empty());
}

TEST(SequenceFillSystem, GenerateAndRelease) {
  struct TFixed final : IMatrixGenerator {
    void Generate(TDoubleMatrix& A, std::vector<double>& B) override {
      A = {{2}};
      B = {6};
    }
  } generator;
  TMatrixGaussElimination matrix(&generator);
  matrix.Generate();
  matrix.Solve();
  EXPECT_EQ(matrix.X, std::vector<double>{3});
  matrix.ReleaseData();
  EXPECT_TRUE(matrix.A.empty() && matrix.B.empty() && matrix.X.empty());
  TMatrixGaussElimination none;
  none.Generate();
  EXPECT_TRUE(none.A.empty());
}

// Row 0: minus the sinks' tonnages priced for the sources, then the
// sources' throughput; row j + 1: sink j's tonnage at j and its throughput
// last. Some sinks' priced tonnage is 0 and some throughputs are 0.
TEST(SequenceFillSystem, RandomSystemsAgreeWithNumpy) {
  const QString python = PythonWith("numpy");
  if (python.isEmpty()) GTEST_SKIP() << "python3-numpy is not installed; scripts/install-deps.sh --test installs it";
  std::mt19937_64 engine(117);
  std::uniform_real_distribution<double> tonnage(1, 1e6), rate(0.5, 5e4), unit(0, 1);
  QJsonArray systems;
  std::vector<std::pair<TDoubleMatrix, std::vector<double>>> inputs;
  for (int s = 0; s < 60; ++s) {
    const int m = s % 8;
    TDoubleMatrix a(m + 1, std::vector<double>(m + 1, 0.0));
    std::vector<double> b(m + 1);
    a[0][m] = rate(engine);
    b[0] = tonnage(engine);
    for (int j = 0; j < m; ++j) {
      a[0][j] = unit(engine) < 0.2 ? 0.0 : -tonnage(engine);
      a[j + 1][j] = tonnage(engine);
      a[j + 1][m] = unit(engine) < 0.2 ? 0.0 : rate(engine);
      b[j + 1] = a[j + 1][j];
    }
    QJsonArray rows;
    for (const auto& row : a) {
      QJsonArray values;
      for (double v : row) values.append(v);
      rows.append(values);
    }
    QJsonArray right;
    for (double v : b) right.append(v);
    systems.append(QJsonArray{rows, right});
    inputs.emplace_back(a, b);
  }
  const char* script = R"(
import json, sys
import numpy as np
print(json.dumps([list(np.linalg.solve(np.array(a), np.array(b))) for a, b in json.load(sys.stdin)]))
)";
  const TProgramResult result = RunProgram(python, {QStringLiteral("-c"), QString::fromUtf8(script)},
                                           QJsonDocument(systems).toJson(QJsonDocument::Compact));
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  const QJsonArray solutions = QJsonDocument::fromJson(result.Output.toUtf8()).array();
  ASSERT_EQ(solutions.size(), static_cast<qsizetype>(inputs.size()));
  for (std::size_t s = 0; s < inputs.size(); ++s) {
    const std::vector<double> x = Solve(inputs[s].first, inputs[s].second);
    const QJsonArray expected = solutions[static_cast<qsizetype>(s)].toArray();
    ASSERT_EQ(static_cast<qsizetype>(x.size()), expected.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
      const double e = expected[static_cast<qsizetype>(i)].toDouble();
      EXPECT_NEAR(x[i], e, 1e-9 * (1 + std::fabs(e))) << s << " " << i;
    }
  }
}

}  // namespace MatrixTest
