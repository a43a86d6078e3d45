// The small dense linear systems of the deposition step: a matrix whose
// generator writes the system, a solver, and the contract of a run that
// drives a series of such systems step by step.
//
// The objects are owned and freed explicitly; interface references never
// free them.
#pragma once

#include <vector>

#include "core/Object.h"

using TDoubleMatrix = std::vector<std::vector<double>>;

class IMatrix {
 public:
  virtual ~IMatrix() = default;
  // Fills the system through the matrix's generator.
  virtual void Generate() = 0;
  virtual void Solve() = 0;
  // Empties the system.
  virtual void ReleaseData() = 0;
};

class IMatrixGenerator {
 public:
  virtual ~IMatrixGenerator() = default;
  // Replaces A and B with a new system.
  virtual void Generate(TDoubleMatrix& A, std::vector<double>& B) = 0;
};

class IMatrixRun {
 public:
  virtual ~IMatrixRun() = default;
  virtual void Execute() = 0;
  // Nothing is left to do.
  virtual bool Done() = 0;
};

class TMatrix : public TObject, public IMatrix {
 public:
  // Generator may be nullptr; it is not owned.
  explicit TMatrix(IMatrixGenerator* AGenerator = nullptr) : Generator(AGenerator) {}
  ~TMatrix() override { TMatrix::ReleaseData(); }

  // Nothing without a generator.
  void Generate() override;
  void ReleaseData() override;

  IMatrixGenerator* Generator;
  TDoubleMatrix A;
  std::vector<double> X;
  std::vector<double> B;
};

// Gaussian elimination with partial pivoting, in double precision, to row
// echelon form. A column without a pivot above 1e-12 in magnitude is passed
// over, and its unknown is 0 (the system does not determine it). A must be
// square with as many rows as B.
class TMatrixGaussElimination : public TMatrix {
 public:
  using TMatrix::TMatrix;

  void Solve() override;

 private:
  // The pivot row of each column (kept for the next solve's use).
  std::vector<std::size_t> FPivotRow;
};
