// The node audit: thinning a set of nodes to a minimum plan spacing.
//
// The nodes are taken in ascending order (x, then y, then z); a node closer
// than the spacing to a node kept before it goes, every other node is kept
// and tests the nodes after it. Rather than walking every later node of a
// Spacing-wide strip (a whole column of a survey grid, or thousands of
// scattered points), kept nodes are filed in cells of about the spacing:
// the cells of the node's own and the previous column, three rows each,
// hold every kept node that can be near it. Columns come in order, so two
// columns of row heads (told apart by the column they were filed for) are
// all the grid needs.
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/FileData.h"
#include "core/Platform.h"
#include "geometry/ListNode3D.h"

namespace ListNode3DAudit {

// Rows of the cell grid at most; beyond it the cells grow.
constexpr int64_t RowLimit = int64_t{1} << 21;

class TCellGrid {
 public:
  TCellGrid(double AMinX, double AMinY, double MaxX, double MaxY, double Spacing, int64_t Count)
      : FMinX(AMinX), FMinY(AMinY) {
    // A little over the spacing, so that rounding in the cell numbers never
    // puts a near node two cells away.
    FCell = Spacing * 1.001;
    const double height = MaxY - AMinY, width = MaxX - AMinX;
    if (height / FCell >= static_cast<double>(RowLimit - 1)) FCell = height / static_cast<double>(RowLimit - 2);
    if (width / FCell >= 0x1p60) FCell = width / 0x1p59;
    FRows = static_cast<int64_t>(std::floor(height / FCell)) + 1;
    for (int slot = 0; slot < 2; ++slot) {
      FHead[slot].assign(static_cast<size_t>(FRows), -1);
      FColumn[slot].assign(static_cast<size_t>(FRows), std::numeric_limits<int64_t>::min());
    }
    FNext.assign(static_cast<size_t>(Count), -1);
  }

  int64_t Column(double x) const { return static_cast<int64_t>(std::floor((x - FMinX) / FCell)); }
  int64_t Row(double y) const { return static_cast<int64_t>(std::floor((y - FMinY) / FCell)); }

  // Calls Near(k) for the kept nodes filed near (Column, Row) until it
  // answers True; answers whether it did.
  template <class F>
  bool AnyNear(int64_t Column, int64_t Row, F&& Near) const {
    for (int64_t column = Column - 1; column <= Column; ++column) {
      if (column < 0) continue;
      const auto slot = static_cast<size_t>(column & 1);
      for (int64_t row = std::max<int64_t>(Row - 1, 0); row <= std::min(Row + 1, FRows - 1); ++row) {
        if (FColumn[slot][static_cast<size_t>(row)] != column) continue;
        for (int64_t k = FHead[slot][static_cast<size_t>(row)]; k >= 0; k = FNext[static_cast<size_t>(k)])
          if (Near(k)) return true;
      }
    }
    return false;
  }

  void File(int64_t Node, int64_t Column, int64_t Row) {
    const auto slot = static_cast<size_t>(Column & 1);
    const auto row = static_cast<size_t>(Row);
    if (FColumn[slot][row] != Column) {
      FColumn[slot][row] = Column;
      FHead[slot][row] = -1;
    }
    FNext[static_cast<size_t>(Node)] = FHead[slot][row];
    FHead[slot][row] = Node;
  }

 private:
  double FMinX, FMinY, FCell;
  int64_t FRows = 0;
  std::vector<int64_t> FHead[2];
  std::vector<int64_t> FColumn[2];
  std::vector<int64_t> FNext;
};

}  // namespace ListNode3DAudit

void TListNode3D::Audit(std::atomic<bool>* Cancel, bool AuditID, double Spacing, const IUpdateUIPtr& UpdateUI,
                        const TNodeValid& NodeValid) {
  struct TFinalise {
    IUpdateUI* UpdateUI;
    ~TFinalise() {
      if (UpdateUI) UpdateUI->Finalise();
    }
  } finalise{UpdateUI.get()};
  const TSortedPlan plan = SortNodes(TNodeOrder::Ascending);
  if (UpdateUI) {
    UpdateUI->InitialiseProgress(1, 0, 100);
    UpdateUI->UpdateStatus(QStringLiteral("Selecting audit nodes..."));
  }
  const int64_t count = plan.Count();
  TArrayBoolean flags(static_cast<size_t>(count), 0);
  // The finite part of the box: nodes without a plan position are never
  // near anything.
  double minX = std::numeric_limits<double>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
  for (int64_t k = 0; k < count; ++k) {
    const double x = plan.X[static_cast<size_t>(k)], y = plan.Y[static_cast<size_t>(k)];
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  if (Spacing > 0 && std::isfinite(Spacing) && minX <= maxX) {
    const double spacingSqr = Spacing * Spacing;
    ListNode3DAudit::TCellGrid grid(minX, minY, maxX, maxY, Spacing, count);
    int64_t percent = -1;
    for (int64_t k = 0; k < count; ++k) {
      if (UpdateUI && k * 100 / count != percent) UpdateUI->SetProgress(percent = k * 100 / count);
      if (Cancel && Cancel->load(std::memory_order_relaxed)) {
        if (MessageDlg(QStringLiteral("Do you want to cancel the node audit?"), mtConfirmation, {mbYes, mbNo}, mbNo) ==
            mrYes)
          break;
        Cancel->store(false);
      }
      const TNode3D* node = GetNode(static_cast<int>(k));
      if (NodeValid && !NodeValid(*node)) continue;
      const double x = plan.X[static_cast<size_t>(k)], y = plan.Y[static_cast<size_t>(k)];
      if (!std::isfinite(x) || !std::isfinite(y)) continue;
      const int64_t column = grid.Column(x), row = grid.Row(y);
      const bool near = grid.AnyNear(column, row, [&](int64_t a) {
        const double dx = plan.X[static_cast<size_t>(a)] - x, dy = plan.Y[static_cast<size_t>(a)] - y;
        return spacingSqr > static_cast<float>(dx * dx + dy * dy);
      });
      if (near && node->ValidAuditNode(AuditID)) {
        flags[static_cast<size_t>(k)] = 1;
        ModelDataChanged = true;
        continue;
      }
      grid.File(k, column, row);
    }
  }
  if (CountArrayBoolean(flags) > 0) DisposeChecked(flags);
}
