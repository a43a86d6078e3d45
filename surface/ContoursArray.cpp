#include "surface/ContoursArray.h"

#include <QString>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <unordered_map>
#include <utility>

#include "core/Exceptions.h"
#include "core/Parallel.h"
#include "core/SysUtils.h"

namespace ContoursArray {

// Plan points to dense ids by their exact bits (-0 taken as 0), in one
// open-addressed table sized once: no allocation per point.
class TPointIndex {
 public:
  explicit TPointIndex(std::size_t MaxPoints) {
    std::size_t size = 16;
    while (size < 2 * MaxPoints) size *= 2;
    FMask = size - 1;
    FKeys.resize(2 * size);
    FIds.assign(size, kEmpty);
  }

  uint32_t Id(const TCoOrd& p) {
    const uint64_t kx = Bits(p.x), ky = Bits(p.y);
    std::size_t slot = Hash(kx, ky) & FMask;
    while (FIds[slot] != kEmpty) {
      if (FKeys[2 * slot] == kx && FKeys[2 * slot + 1] == ky) return FIds[slot];
      slot = (slot + 1) & FMask;
    }
    FKeys[2 * slot] = kx;
    FKeys[2 * slot + 1] = ky;
    return FIds[slot] = FCount++;
  }
  uint32_t Count() const { return FCount; }

 private:
  static constexpr uint32_t kEmpty = std::numeric_limits<uint32_t>::max();
  static uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v == 0 ? 0.0 : v); }
  static uint64_t Hash(uint64_t a, uint64_t b) {
    uint64_t h = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return h;
  }

  std::vector<uint64_t> FKeys;
  std::vector<uint32_t> FIds;
  std::size_t FMask = 0;
  uint32_t FCount = 0;
};

bool PlanFinite(const TCoOrd& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool NearEnds(const TCoOrd& a, const TCoOrd& b) { return std::fabs(a.x - b.x) <= 1e-5 && std::fabs(a.y - b.y) <= 1e-5; }

// Segments from different sources (a shore's boundary pieces beside its
// contour pieces) may miss each other by rounding. Each open line takes in
// the later open lines with an end within 1e-5 of one of its own, found
// through a grid of 1e-5 cells over the later lines' ends, so this stays
// linear too.
void JoinNearEnds(TListPolyLine& Lines) {
  const int count = Lines.Count();
  const auto cellOf = [](const TCoOrd& p) {
    return std::make_pair(static_cast<int64_t>(std::floor(p.x * 1e5)), static_cast<int64_t>(std::floor(p.y * 1e5)));
  };
  struct TCellHash {
    std::size_t operator()(const std::pair<int64_t, int64_t>& c) const {
      return std::hash<int64_t>()(c.first * 0x9E3779B97F4A7C15ll ^ c.second);
    }
  };
  // The cells hold line x 2 + end (0 the first point, 1 the last); a later
  // line's ends do not move until it is taken in.
  std::unordered_map<std::pair<int64_t, int64_t>, std::vector<int>, TCellHash> cells;
  std::vector<uint8_t> open(static_cast<std::size_t>(count), 0), taken(static_cast<std::size_t>(count), 0);
  for (int i = 0; i < count; ++i) {
    const TPolyLine& line = *Lines.Items(i);
    // Cell numbers beyond 2^62 would overflow: such lines stay as they are.
    if (line.Count() < 2 || line.Closed() || std::fabs(line.First().x) > 4e13 || std::fabs(line.First().y) > 4e13 ||
        std::fabs(line.Last().x) > 4e13 || std::fabs(line.Last().y) > 4e13)
      continue;
    open[static_cast<std::size_t>(i)] = 1;
    cells[cellOf(line.First())].push_back(2 * i);
    cells[cellOf(line.Last())].push_back(2 * i + 1);
  }
  for (int i = 0; i < count; ++i) {
    if (!open[static_cast<std::size_t>(i)] || taken[static_cast<std::size_t>(i)]) continue;
    TPolyLine& line = *Lines.Items(i);
    for (bool joined = true; joined && !line.Closed();) {
      joined = false;
      for (const TCoOrd end : {line.First(), line.Last()}) {
        const auto [cx, cy] = cellOf(end);
        for (int64_t dx = -1; dx <= 1 && !joined; ++dx)
          for (int64_t dy = -1; dy <= 1 && !joined; ++dy) {
            const auto it = cells.find({cx + dx, cy + dy});
            if (it == cells.end()) continue;
            for (const int entry : it->second) {
              const int j = entry / 2;
              if (j <= i || taken[static_cast<std::size_t>(j)]) continue;
              TPolyLine& other = *Lines.Items(j);
              if (!NearEnds(end, entry % 2 == 0 ? other.First() : other.Last()) || !line.JoinLine(other)) continue;
              taken[static_cast<std::size_t>(j)] = 1;
              joined = true;
              break;
            }
          }
        if (joined) break;
      }
    }
  }
  // The lines taken in go, the others keep their order.
  TListPolyLine kept;
  for (int i = 0; i < count; ++i)
    if (taken[static_cast<std::size_t>(i)])
      delete Lines.Items(i);
    else
      kept.Add(Lines.Items(i));
  Lines.OwnsObjects = false;
  Lines.Clear();
  Lines.OwnsObjects = true;
  for (TPolyLine* line : kept) Lines.Add(line);
  kept.OwnsObjects = false;
}

}  // namespace ContoursArray

// --- TListEdgeCoOrds

const TContourEdge& TListEdgeCoOrds::Items(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EArgumentOutOfRange(QStringLiteral("List index out of bounds (%1).").arg(Index));
  return FEdges[static_cast<std::size_t>(Index)];
}

void TListEdgeCoOrds::AddEdgeCoOrds(std::span<const TContourEdge> Edges) {
  FEdges.insert(FEdges.end(), Edges.begin(), Edges.end());
}

std::unique_ptr<TListPolyLine> TListEdgeCoOrds::GetPolyLines() {
  using ContoursArray::PlanFinite;
  auto result = std::make_unique<TListPolyLine>();
  const std::vector<TContourEdge> edges = std::move(FEdges);
  FEdges.clear();
  const std::size_t n = edges.size();
  if (n == 0) return result;

  // Ends as point ids; dropped segments are marked used from the start.
  std::vector<uint32_t> from(n), to(n);
  std::vector<uint8_t> used(n, 0);
  ContoursArray::TPointIndex index(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    const TCoOrd &a = edges[i][0], &b = edges[i][1];
    if (!PlanFinite(a) || !PlanFinite(b) || (std::fabs(a.x - b.x) <= 1e-5 && std::fabs(a.y - b.y) <= 1e-5)) {
      used[i] = 1;
      continue;
    }
    from[i] = index.Id(a);
    to[i] = index.Id(b);
  }

  // The segments at each point, in list order.
  const uint32_t points = index.Count();
  std::vector<uint32_t> first(static_cast<std::size_t>(points) + 1, 0);
  for (std::size_t i = 0; i < n; ++i)
    if (!used[i]) {
      ++first[from[i] + 1];
      ++first[to[i] + 1];
    }
  for (uint32_t p = 0; p < points; ++p) first[p + 1] += first[p];
  std::vector<uint32_t> incident(first[points]);
  {
    std::vector<uint32_t> fill(first.begin(), first.end() - 1);
    for (std::size_t i = 0; i < n; ++i)
      if (!used[i]) {
        incident[fill[from[i]]++] = static_cast<uint32_t>(i);
        incident[fill[to[i]]++] = static_cast<uint32_t>(i);
      }
  }

  // A repeat of an earlier segment over the same two points goes; it would
  // otherwise double a line back on itself.
  for (std::size_t i = 0; i < n; ++i) {
    if (used[i]) continue;
    const uint32_t a = from[i], b = to[i];
    for (uint32_t k = first[a]; k < first[a + 1]; ++k) {
      const uint32_t j = incident[k];
      if (j >= i) break;
      if (!used[j] && ((from[j] == a && to[j] == b) || (from[j] == b && to[j] == a))) {
        used[i] = 1;
        break;
      }
    }
  }

  // Each point's cursor only moves past used segments, so the walks take
  // O(n) in all.
  std::vector<uint32_t> cursor(first.begin(), first.end() - 1);
  const auto nextAt = [&](uint32_t p) -> int64_t {
    for (uint32_t& k = cursor[p]; k < first[p + 1]; ++k)
      if (!used[incident[k]]) return incident[k];
    return -1;
  };
  // Walks on from point End, appending the far points; answers nothing.
  std::vector<TCoOrd> ahead, behind, line;
  const auto walk = [&](uint32_t End, std::vector<TCoOrd>& Points) {
    for (int64_t j = nextAt(End); j >= 0; j = nextAt(End)) {
      const std::size_t s = static_cast<std::size_t>(j);
      used[s] = 1;
      const bool forward = from[s] == End;
      Points.push_back(edges[s][forward ? 1 : 0]);
      End = forward ? to[s] : from[s];
    }
  };
  for (std::size_t i = n; i-- > 0;) {
    if (used[i]) continue;
    used[i] = 1;
    ahead.assign({edges[i][0], edges[i][1]});
    walk(to[i], ahead);
    behind.clear();
    walk(from[i], behind);
    line.assign(behind.rbegin(), behind.rend());
    line.insert(line.end(), ahead.begin(), ahead.end());
    result->Add(new TPolyLine(line));
  }
  ContoursArray::JoinNearEnds(*result);
  return result;
}

// --- TContours

void TContours::GenerateContours() { Contours = Edges.GetPolyLines(); }

// --- TContoursArray

TContoursArray::TContoursArray(double AInterval, double AMinElevation, double AMaxElevation) {
  SetElevations(AInterval, AMinElevation, AMaxElevation);
}

void TContoursArray::SetElevations(double AInterval, double Lo, double Hi) {
  FLevels.clear();
  FInterval = AInterval;
  FMinElevation = FMaxElevation = 0;
  if (!(std::isfinite(AInterval) && AInterval > 0)) return;
  const double lowest = std::ceil(Lo / AInterval), highest = std::floor(Hi / AInterval);
  // Ceil and Floor are whole 32-bit numbers; beyond them there is no level
  // to count (and NaN bounds give none either).
  constexpr double kMinInt = std::numeric_limits<int32_t>::min(), kMaxInt = std::numeric_limits<int32_t>::max();
  if (!(lowest >= kMinInt && lowest <= kMaxInt && highest >= kMinInt && highest <= kMaxInt)) return;
  FMinElevation = static_cast<double>(static_cast<int32_t>(lowest)) * AInterval;
  FMaxElevation = static_cast<double>(static_cast<int32_t>(highest)) * AInterval;
  const int64_t count = Round((FMaxElevation - FMinElevation) / AInterval);
  if (count < 0) return;
  FLevels.reserve(static_cast<std::size_t>(count) + 1);
  for (int64_t k = 0; k <= count; ++k)
    FLevels.push_back(std::make_unique<TContours>(FMinElevation + static_cast<double>(k) * AInterval));
}

TContours& TContoursArray::Items(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EArgumentOutOfRange(QStringLiteral("Contour level index out of bounds (%1).").arg(Index));
  return *FLevels[static_cast<std::size_t>(Index)];
}

bool TContoursArray::AddEdge(const TContourEdge& Edge) {
  if (FLevels.empty()) return false;
  const double z0 = Edge[0].z, z1 = Edge[1].z;
  const double k = std::nearbyint((z0 - FMinElevation) / FInterval);
  if (!(k >= 0 && k < static_cast<double>(FLevels.size()))) return false;
  TContours& level = *FLevels[static_cast<std::size_t>(k)];
  // The cut takes an edge within 1e-5 of the level as lying on it, and a
  // contour point rounded to Single may sit up to half the level's Single
  // spacing away: both ends of a genuine segment stay within the sum.
  const double tolerance = 1e-5 + std::fabs(level.Elevation) * 0x1p-23;
  if (!(std::fabs(z0 - level.Elevation) <= tolerance && std::fabs(z1 - level.Elevation) <= tolerance)) return false;
  level.Edges.Add(Edge);
  return true;
}

void TContoursArray::AddEdge(int Level, const TContourEdge& Edge) { Items(Level).Edges.Add(Edge); }

void TContoursArray::GenerateContours() {
  ParallelFor(0, Count(), [this](int64_t k) { FLevels[static_cast<std::size_t>(k)]->GenerateContours(); });
}

std::unique_ptr<TListPolyLine> TContoursArray::ExportContours() {
  auto result = std::make_unique<TListPolyLine>();
  for (const auto& level : FLevels) {
    if (!level->Contours) continue;
    TListPolyLine& lines = *level->Contours;
    for (TPolyLine* line : lines) result->Add(line);
    // The lines now belong to the result alone.
    lines.OwnsObjects = false;
    lines.Clear();
    lines.OwnsObjects = true;
  }
  return result;
}
