/*
 * Lays each boundary line's list onto the mesh faces that lie along it, and keeps the lines tied
 * to the model's boundary array. The faces are indexed by midpoint on a square grid; each segment
 * of a line then asks the grid for candidates and tests both ends of each one. Both AddToEdges
 * methods end in LayLine, the array's version sharing one grid among its lines. A grid refers to
 * the face list without owning it, so it is built and dropped within one call.
 */
#include "flow/FDBoundaryLine.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "core/Platform.h"
#include "flow/FVEdge.h"
#include "geometry/Vectors.h"

namespace FDBoundaryLine {

// The faces of a face list bucketed by their midpoints on a square grid, to
// find the faces that may lie on a segment without visiting all of them.
class TFaceGrid {
 public:
  // The first pass measures the extent and mean face length, later ones sort the face indices into
  // cells. With no faces, or none with a finite midpoint, FFaces stays empty and FacesOnSegment
  // returns before it uses the grid.
  explicit TFaceGrid(const TListEdgeFV& Edges) : FEdges(Edges) {
    const int count = Edges.Count();
    if (count == 0) return;
    double xMin = INFINITY, yMin = INFINITY, xMax = -INFINITY, yMax = -INFINITY, length = 0;
    int measured = 0;
    FMid.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      const std::array<TCoOrd, 2> ends = Edges.Items(i)->CoOrds();
      const T2DCoOrd mid{0.5 * (ends[0].x + ends[1].x), 0.5 * (ends[0].y + ends[1].y)};
      FMid[static_cast<size_t>(i)] = mid;
      // A midpoint that is not finite would spoil the extent and the cell size. CellOf answers -1
      // for it, so the face enters no cell and is not found by any segment.
      if (!std::isfinite(mid.x) || !std::isfinite(mid.y)) continue;
      xMin = std::min(xMin, mid.x);
      xMax = std::max(xMax, mid.x);
      yMin = std::min(yMin, mid.y);
      yMax = std::max(yMax, mid.y);
      length += ends[0].Dist2D(ends[1]);
      ++measured;
    }
    if (measured == 0) return;
    // About one face per cell.
    const double extent = std::max(xMax - xMin, yMax - yMin);
    // Dividing the extent by 4096 bounds each axis to about 4097 cells: an extent of 8192 with a
    // mean length of 1 gives cells of 2. The 1e-9 avoids a division by zero when the extent and
    // the lengths are all 0.
    FCell = std::max({length / measured, extent / 4096, 1e-9});
    FX0 = xMin;
    FY0 = yMin;
    FColumns = static_cast<int>(std::floor((xMax - xMin) / FCell)) + 1;
    FRows = static_cast<int>(std::floor((yMax - yMin) / FCell)) + 1;
    // A counting sort: each count goes one place up, so that the running sum turns counts into
    // starts. Counts of 2, 0 and 1 become 0, 2, 2, 3, and cell c owns FFaces from FStart[c] up to,
    // but not including, FStart[c + 1].
    FStart.assign(static_cast<size_t>(FColumns) * FRows + 1, 0);
    for (const T2DCoOrd& mid : FMid)
      if (const long cell = CellOf(mid); cell >= 0) ++FStart[static_cast<size_t>(cell) + 1];
    for (size_t c = 1; c < FStart.size(); ++c) FStart[c] += FStart[c - 1];
    FFaces.resize(FStart.back());
    std::vector<uint32_t> fill(FStart.begin(), FStart.end() - 1);
    for (int i = 0; i < count; ++i)
      if (const long cell = CellOf(FMid[static_cast<size_t>(i)]); cell >= 0)
        FFaces[fill[static_cast<size_t>(cell)]++] = static_cast<uint32_t>(i);
  }

  // Every face lying on the segment from A to B (both its ends on it), in
  // list order, each once.
  std::vector<TFVEdge*> FacesOnSegment(const TCoOrd& A, const TCoOrd& B) {
    std::vector<TFVEdge*> found;
    if (FFaces.empty() || !A.Valid() || !B.Valid()) return found;
    // A face on the segment has its midpoint within the segment's box and
    // within 1e-5 / |AB| of its line: visit the cells along the segment
    // and that far around.
    const double length = A.Dist2D(B);
    // The cross product is the distance times |AB|, so a short segment accepts points farther off.
    // With |AB| = 0.001 that is 0.01, and cells of 0.004 then give a reach of 1 + 3 = 4.
    const double off = length > 0 ? 1e-5 / length : 0;
    const int reach = 1 + static_cast<int>(std::min(std::ceil(off / FCell), 4096.0));
    // Samples lie at most half a cell apart, so none of the cells crossed is missed: a length of
    // 10 over cells of 4 gives 6 steps of about 1.67.
    const int steps = 1 + static_cast<int>(std::min(std::ceil(2 * length / FCell), 1e8));
    // Never beyond the cells of the segment's box (and one more round).
    const int iMin = std::max(0, Column(std::min(A.x, B.x)) - 1), iMax = std::min(FColumns - 1, Column(std::max(A.x, B.x)) + 1);
    // A segment more than a cell below the grid has both rows at -2, which makes jMax -1 against a
    // jMin of 0, and the loops add nothing.
    const int jMin = std::max(0, Row(std::min(A.y, B.y)) - 1), jMax = std::min(FRows - 1, Row(std::max(A.y, B.y)) + 1);
    std::vector<long> cells;
    for (int s = 0; s <= steps; ++s) {
      const double t = static_cast<double>(s) / steps;
      const int ci = Column(A.x + t * (B.x - A.x)), cj = Row(A.y + t * (B.y - A.y));
      for (int j = std::max(jMin, cj - reach); j <= std::min(jMax, cj + reach); ++j)
        for (int i = std::max(iMin, ci - reach); i <= std::min(iMax, ci + reach); ++i)
          cells.push_back(static_cast<long>(j) * FColumns + i);
    }
    // Neighbouring samples add the same cells again. As a face sits in one cell, dropping repeated
    // cells is what keeps it to one hit.
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    const TCoOrd segment[2] = {A, B};
    std::vector<uint32_t> hits;
    for (const long cell : cells)
      for (uint32_t k = FStart[static_cast<size_t>(cell)]; k < FStart[static_cast<size_t>(cell) + 1]; ++k) {
        const uint32_t face = FFaces[k];
        const std::array<TCoOrd, 2> ends = FEdges.Items(static_cast<int>(face))->CoOrds();
        if (TCoOrdArrayHelper::PointOnSegment(segment, ends[0], 0) &&
            TCoOrdArrayHelper::PointOnSegment(segment, ends[1], 0))
          hits.push_back(face);
      }
    std::sort(hits.begin(), hits.end());
    found.reserve(hits.size());
    for (const uint32_t face : hits) found.push_back(FEdges.Items(static_cast<int>(face)));
    return found;
  }

 private:
  // The column and row of a coordinate, unclamped (within int's range).
  int Column(double x) const { return static_cast<int>(std::clamp(std::floor((x - FX0) / FCell), -2.0, 1e9)); }
  int Row(double y) const { return static_cast<int>(std::clamp(std::floor((y - FY0) / FCell), -2.0, 1e9)); }
  // Unlike Column and Row, this clamps into the grid, so rounding at the far edge cannot put a
  // face past the last cell. Cells are numbered row by row: with 3 columns, column 2 of row 1 is
  // cell 5.
  long CellOf(const T2DCoOrd& P) const {
    if (!std::isfinite(P.x) || !std::isfinite(P.y)) return -1;
    const int i = std::clamp(static_cast<int>(std::floor((P.x - FX0) / FCell)), 0, FColumns - 1);
    const int j = std::clamp(static_cast<int>(std::floor((P.y - FY0) / FCell)), 0, FRows - 1);
    return static_cast<long>(j) * FColumns + i;
  }

  const TListEdgeFV& FEdges;
  std::vector<T2DCoOrd> FMid;
  double FCell = 1, FX0 = 0, FY0 = 0;
  int FColumns = 0, FRows = 0;
  std::vector<uint32_t> FStart;
  std::vector<uint32_t> FFaces;
};

// Lays the line's list onto the faces on its segments, each face once.
void LayLine(const TFDBoundaryLine& Line, TFaceGrid& Grid) {
  TListFDBoundary* boundary = Line.Boundary();
  if (!boundary) return;
  const TCoOrdArray coOrds = Line.GetCoOrds();
  std::vector<TFVEdge*> faces;
  // Comparing i + 1 keeps an empty line from wrapping round at size() - 1; fewer than two points
  // lay nothing.
  for (size_t i = 0; i + 1 < coOrds.size(); ++i) {
    const std::vector<TFVEdge*> found = Grid.FacesOnSegment(coOrds[i], coOrds[i + 1]);
    faces.insert(faces.end(), found.begin(), found.end());
  }
  // A face on two segments (a line that turns back along itself) takes the
  // list once.
  std::sort(faces.begin(), faces.end());
  faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
  // AddBoundary appends without looking for the list, so laying a line a second time would store
  // its list twice.
  for (TFVEdge* face : faces) face->AddBoundary(boundary);
}

}  // namespace FDBoundaryLine

TFDBoundaryLine::TFDBoundaryLine(TFDArrayListBoundary* ABoundaries, TListNodeSurface* ANodes,
                                 TListElementSurface* AElements)
    : TBreakLine(bltGeneral, false, ANodes, AElements), FBoundaries(ABoundaries) {
  // Taken once: a later change of the array's active list does not reach this line.
  FBoundary = ABoundaries ? ABoundaries->ActiveList() : nullptr;
}

std::unique_ptr<TBreakLine> TFDBoundaryLine::NewBreakLine() const {
  auto line = std::make_unique<TFDBoundaryLine>();
  line->FBoundaries = FBoundaries;
  line->FBoundary = FBoundary;
  return line;
}

void TFDBoundaryLine::AddToEdges(TListEdgeFV& Edges) const {
  if (!FBoundary) return;
  FDBoundaryLine::TFaceGrid grid(Edges);
  FDBoundaryLine::LayLine(*this, grid);
}

void TFDBoundaryLine::StreamData(TModeRW Action, TFileVersion Version, TListNode* NodeList, TStream& Stream) {
  if (Action != rwRead && Action != rwWrite) return;
  TBreakLine::StreamData(Action, Version, NodeList, Stream);
  if (Action == rwWrite) {
    const int index = FBoundaries ? FBoundaries->Position(FBoundary) : -1;
    Stream.WriteValue(static_cast<int32_t>(index));
  } else {
    // Read even without a boundary array, so that the stream stays in step. The position is looked
    // up at once, so the array must already hold its lists.
    const auto index = Stream.ReadAs<int32_t>();
    FBoundary = FBoundaries ? FBoundaries->GetDataArray(index) : nullptr;
  }
}

TFDBoundaryLine* TArrayFDBoundaryLine::AddNewLine() {
  if (!Boundaries || Boundaries->Count() == 0) return nullptr;
  TFDBoundaryLine* line = TBreakLineList<TFDBoundaryLine>::AddNewLine();
  if (line) line->SetBoundary(Boundaries->ActiveList());
  return line;
}

void TArrayFDBoundaryLine::InitialiseLine(TFDBoundaryLine& Line) {
  TBreakLineList<TFDBoundaryLine>::InitialiseLine(Line);
  // StreamData turns positions into lists through this pointer, so it has to be set before a line
  // is read.
  Line.SetBoundaries(Boundaries);
}

void TArrayFDBoundaryLine::AddToEdges(TListEdgeFV& Edges) const {
  if (Count() == 0) return;
  FDBoundaryLine::TFaceGrid grid(Edges);
  // The order counts where lines share a face: TFVEdge::Fluxes takes the first list with a record
  // in force.
  for (const TFDBoundaryLine* line : *this) FDBoundaryLine::LayLine(*line, grid);
}

bool TArrayFDBoundaryLine::CanDeleteBoundary(const TListFDBoundary* List) const {
  bool used = false;
  for (const TFDBoundaryLine* line : *this)
    if (line->Boundary() == List) {
      MessageDlg(QStringLiteral("The Boundary is referenced by a Boundary Line and cannot be deleted."), mtInformation,
                 {mbOK}, mbOK);
      used = true;
    }
  return used ? false : true;
}
