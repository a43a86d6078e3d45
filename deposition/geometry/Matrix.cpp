#include "deposition/geometry/Matrix.h"

#include <cmath>
#include <utility>

#include "core/Exceptions.h"

void TMatrix::Generate() {
  if (Generator) Generator->Generate(A, B);
}

void TMatrix::ReleaseData() {
  for (auto& row : A) row.clear();
  A.clear();
  X.clear();
  B.clear();
}

void TMatrixGaussElimination::Solve() {
  constexpr double tiny = 1e-12;
  const std::size_t n = A.size();
  if (B.size() != n) throw EVesk(QStringLiteral("The linear system has %1 rows and %2 right-hand values.").arg(n).arg(B.size()));
  for (const auto& row : A)
    if (row.size() != n) throw EVesk(QStringLiteral("The linear system's matrix is not square."));
  // Forward elimination. The sequence-fill systems have nothing below the
  // first sub-diagonal, but their natural pivot (a sink's tonnage priced at
  // the sources' densities) can be zero; a row exchange keeps them solvable.
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t pivot = k;
    for (std::size_t r = k + 1; r < n; ++r)
      if (std::fabs(A[r][k]) > std::fabs(A[pivot][k])) pivot = r;
    if (!(std::fabs(A[pivot][k]) > tiny)) continue;
    if (pivot != k) {
      std::swap(A[pivot], A[k]);
      std::swap(B[pivot], B[k]);
    }
    for (std::size_t r = k + 1; r < n; ++r) {
      const double factor = A[r][k] / A[k][k];
      if (factor == 0) continue;
      for (std::size_t c = k; c < n; ++c) A[r][c] -= factor * A[k][c];
      B[r] -= factor * B[k];
    }
  }
  X = B;
  for (std::size_t i = n; i-- > 0;) {
    if (std::fabs(A[i][i]) <= tiny) {
      X[i] = 0;
      continue;
    }
    double sum = X[i];
    for (std::size_t c = i + 1; c < n; ++c) sum -= A[i][c] * X[c];
    X[i] = sum / A[i][i];
  }
}
