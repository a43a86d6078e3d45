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
  // Forward elimination to row echelon form. The sequence-fill systems have
  // nothing below the first sub-diagonal, but their natural pivot (a sink's
  // tonnage priced at the sources' densities) can be zero, and a column can
  // have no pivot at all (a sink with neither tonnage nor throughput): a row
  // exchange, and a column passed over without using up a row, keep them
  // solvable.
  std::vector<std::size_t>& pivotRow = FPivotRow;
  pivotRow.assign(n, n);
  std::size_t row = 0;
  for (std::size_t k = 0; k < n && row < n; ++k) {
    std::size_t pivot = row;
    for (std::size_t r = row + 1; r < n; ++r)
      if (std::fabs(A[r][k]) > std::fabs(A[pivot][k])) pivot = r;
    if (!(std::fabs(A[pivot][k]) > tiny)) continue;
    if (pivot != row) {
      std::swap(A[pivot], A[row]);
      std::swap(B[pivot], B[row]);
    }
    for (std::size_t r = row + 1; r < n; ++r) {
      const double factor = A[r][k] / A[row][k];
      if (factor == 0) continue;
      for (std::size_t c = k; c < n; ++c) A[r][c] -= factor * A[row][c];
      B[r] -= factor * B[row];
    }
    pivotRow[k] = row++;
  }
  // Back substitution; an unknown without a pivot is 0.
  X.assign(n, 0.0);
  for (std::size_t k = n; k-- > 0;) {
    const std::size_t r = pivotRow[k];
    if (r == n) continue;
    double sum = B[r];
    for (std::size_t c = k + 1; c < n; ++c) sum -= A[r][c] * X[c];
    X[k] = sum / A[r][k];
  }
}
