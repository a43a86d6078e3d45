#include "geometry/PolyLine.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <utility>

#include "core/Exceptions.h"
#include "core/SysUtils.h"
#include "exchange/DXF.h"
#include "exchange/GoogleEarthKML.h"

namespace PolyLineGeometry {

// Ends of pieces and lines meet when x and y each agree within this.
constexpr double EndTolerance = 1e-5;

bool EndsMatch(const TCoOrd& A, const TCoOrd& B) {
  return SameValue(A.x, B.x, EndTolerance) && SameValue(A.y, B.y, EndTolerance);
}

// A point on a level edge, or at a vertex, never straddles the edge in y, so
// the crossing count alone would leave it inside or outside depending on
// which side the polygon lies; it is on the boundary.
bool OnLevelEdgeOrVertex(const TCoOrd& A, const TCoOrd& B, const TCoOrd& P) {
  if (SameValue(P.y, A.y) && SameValue(P.x, A.x)) return true;
  if (SameValue(P.y, B.y) && SameValue(P.x, B.x)) return true;
  return SameValue(P.y, A.y) && SameValue(P.y, B.y) && std::min(A.x, B.x) <= P.x && P.x <= std::max(A.x, B.x);
}

// The crossing-number test over consecutive point pairs; a closed polyline
// closes through its repeated point.
TInElement PointInPoints(const std::vector<TCoOrd>& Points, const TCoOrd& P) {
  if (Points.size() <= 2) return ieOut;
  bool inside = false;
  for (size_t i = 0; i + 1 < Points.size(); ++i) {
    const TCoOrd& a = Points[i];
    const TCoOrd& b = Points[i + 1];
    if ((P.y > a.y) != (P.y > b.y)) {
      const double x = a.x + (P.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (SameValue(x, P.x)) return ieBoundary;
      if (x > P.x) inside = !inside;
    } else if (OnLevelEdgeOrVertex(a, b, P)) {
      return ieBoundary;
    }
  }
  return inside ? ieIn : ieOut;
}

// Twice the signed plan area, taken relative to the first point so that map
// coordinates keep their precision.
double TwiceSignedArea(const std::vector<TCoOrd>& Points) {
  if (Points.empty()) return 0;
  const TCoOrd& o = Points.front();
  double sum = 0;
  for (size_t i = 0; i + 1 < Points.size(); ++i) {
    const double x0 = Points[i].x - o.x, y0 = Points[i].y - o.y;
    const double x1 = Points[i + 1].x - o.x, y1 = Points[i + 1].y - o.y;
    sum += x0 * y1 - x1 * y0;
  }
  return sum;
}

}  // namespace PolyLineGeometry

namespace PolyLineStore {

// Holes of holes are rare; a deeper nesting in a file is corruption, and
// reading (and later freeing) it recursively would run out of stack.
constexpr int MaxNesting = 1000;
// A stored polyline without points or holes: its two counts.
constexpr int64_t MinStoredSize = 2 * sizeof(int32_t);

std::unique_ptr<TPolyLine> Read(TStream& Stream, int Depth) {
  if (Depth > MaxNesting)
    throw EReadError(
        QStringLiteral("The data is corrupt: polylines are nested more than %1 levels deep.").arg(MaxNesting));
  auto line = std::make_unique<TPolyLine>();
  int32_t count = 0;
  Stream.ReadValue(count);
  CheckStoredCount(Stream, count, sizeof(TCoOrd), QStringLiteral("polyline points"));
  line->SetCount(count);
  for (TCoOrd& p : *line) p.StreamData(rwRead, Stream);
  int32_t innerCount = 0;
  Stream.ReadValue(innerCount);
  CheckStoredCount(Stream, innerCount, MinStoredSize, QStringLiteral("inner polylines"));
  line->InnerLines.reserve(static_cast<size_t>(innerCount));
  for (int32_t i = 0; i < innerCount; ++i) line->InnerLines.push_back(Read(Stream, Depth + 1));
  return line;
}

void Write(const TPolyLine* Line, TStream& Stream) {
  const int32_t count = Line ? Line->Count() : 0;
  Stream.WriteValue(count);
  if (Line)
    for (TCoOrd p : *Line) p.StreamData(rwWrite, Stream);
  const int32_t innerCount = Line ? static_cast<int32_t>(Line->InnerLines.size()) : 0;
  Stream.WriteValue(innerCount);
  if (Line)
    for (const auto& inner : Line->InnerLines) Write(inner.get(), Stream);
}

}  // namespace PolyLineStore

namespace PolyLineKML {

constexpr const char* LineString = "LineString";

QString Word(const char* Name) { return QString::fromLatin1(Name); }

using TOpenKMLElement = TXMLElementScope;

void WriteRing(TKMLDocument& KMLDoc, const char* Boundary, const TPolyLine& Line) {
  TOpenKMLElement boundary(KMLDoc, Boundary);
  TOpenKMLElement ring(KMLDoc, KMLText::LinearRing);
  KMLDoc.WriteCoOrdinates(Line.ToVector());
}

}  // namespace PolyLineKML

// --- TPolyLine -------------------------------------------------------------------

TPolyLine::TPolyLine(std::span<const TCoOrd> Points) {
  SetCapacity(static_cast<int>(Points.size()));
  for (const TCoOrd& p : Points) Add(p);
}

bool TPolyLine::Closed() const { return Count() >= 3 && PolyLineGeometry::EndsMatch(First(), Last()); }

double TPolyLine::Area2D() const {
  if (!Closed()) return 0;
  double area = std::fabs(PolyLineGeometry::TwiceSignedArea(ToVector())) / 2;
  for (const auto& inner : InnerLines)
    if (inner) area -= inner->Area2D();
  return area;
}

TLocationLimits TPolyLine::GetLimits() const {
  TLocationLimits limits;
  limits.SetInfinity();
  for (const TCoOrd& p : *this) limits.SetLimits(p);
  return limits;
}

TInElement TPolyLine::PointInArea(const TCoOrd& CoOrd) const {
  const TInElement outer = PolyLineGeometry::PointInPoints(ToVector(), CoOrd);
  if (outer != ieIn) return outer;
  for (const auto& inner : InnerLines) {
    if (!inner || !inner->Closed()) continue;
    const TInElement hole = inner->PointInArea(CoOrd);
    if (hole == ieBoundary) return ieBoundary;
    if (hole == ieIn) return ieOut;
  }
  return ieIn;
}

bool TPolyLine::ContainsPolyLine(const TPolyLine& Polygon2) const {
  if (Polygon2.Count() == 0) return false;
  return std::none_of(Polygon2.begin(), Polygon2.end(), [this](const TCoOrd& p) { return PointInArea(p) == ieOut; });
}

bool TPolyLine::IsContour() const {
  if (Count() < 2) return false;
  const double level = static_cast<float>(First().z);
  return std::all_of(begin(), end(), [level](const TCoOrd& p) { return SameValue(p.z, level); });
}

float TPolyLine::ElevationContour() const {
  return IsContour() ? static_cast<float>(First().z) : std::numeric_limits<float>::quiet_NaN();
}

void TPolyLine::Push(const TCoOrd& CoOrd) { Insert(0, CoOrd); }

bool TPolyLine::AddEdge(const TEdgeCoOrds& CoOrds) {
  using PolyLineGeometry::EndsMatch;
  const TCoOrd& p0 = CoOrds[0];
  const TCoOrd& p1 = CoOrds[1];
  const int n = Count();
  if (n == 0) {
    Add(p0);
    Add(p1);
    return true;
  }
  // A piece that merely runs back over the end segment is not taken.
  const auto secondIsNot = [&](const TCoOrd& p) { return n == 1 || !EndsMatch(Items(1), p); };
  const auto lastButOneIsNot = [&](const TCoOrd& p) { return n == 1 || !EndsMatch(Items(n - 2), p); };
  if (EndsMatch(p0, First()) && secondIsNot(p1)) {
    Push(p1);
  } else if (EndsMatch(p0, Last()) && lastButOneIsNot(p1)) {
    Add(p1);
  } else if (EndsMatch(p1, First()) && secondIsNot(p0)) {
    Push(p0);
  } else if (EndsMatch(p1, Last()) && lastButOneIsNot(p0)) {
    Add(p0);
  } else {
    return false;
  }
  return true;
}

bool TPolyLine::JoinLine(TPolyLine& Line) {
  using PolyLineGeometry::EndsMatch;
  if (&Line == this || Count() == 0 || Line.Count() == 0) return false;
  const int m = Line.Count();
  if (EndsMatch(First(), Line.First()) || EndsMatch(First(), Line.Last())) {
    if (EndsMatch(First(), Line.First())) Line.Reverse();
    // Line without its shared last point goes in front, in one move rather
    // than one insert per point.
    const int n = Count();
    SetCount(n + m - 1);
    for (int i = n - 1; i >= 0; --i) Items(i + m - 1) = Items(i);
    for (int i = 0; i < m - 1; ++i) Items(i) = Line.Items(i);
    return true;
  }
  if (EndsMatch(Last(), Line.First()) || EndsMatch(Last(), Line.Last())) {
    if (EndsMatch(Last(), Line.Last())) Line.Reverse();
    SetCapacity(Count() + m - 1);
    for (int i = 1; i < m; ++i) Add(Line.Items(i));
    return true;
  }
  return false;
}

void TPolyLine::ExportDXF(const QString& Layer, TDXF& DXF) const {
  if (Count() < 2) return;
  DXF.WritePair("0", "POLYLINE");
  DXF.WritePair("100", "AcDbEntity");
  DXF.WritePair("8", Layer);
  DXF.WritePair("100", "AcDb3dPolyline");
  DXF.WritePair("66", "1");
  DXF.WritePair("10", "0.0");
  DXF.WritePair("20", "0.0");
  DXF.WritePair("30", "0.0");
  // 8: a 3D polyline. A closed polyline repeats its first point, so it is
  // not flagged closed (which would draw the closing segment twice).
  DXF.WritePair("70", "8");
  for (const TCoOrd& p : *this) {
    DXF.WritePair("0", "VERTEX");
    DXF.WritePair("100", "AcDbEntity");
    DXF.WritePair("8", Layer);
    DXF.WritePair("100", "AcDbVertex");
    DXF.WritePair("100", "AcDb3dPolylineVertex");
    p.WriteDXF(DXF.DXF);
  }
  DXF.WritePair("0", "SEQEND");
}

void TPolyLine::ExportKML(const TKMLStyle& Style, TKMLDocument& KMLDoc) const {
  using namespace PolyLineKML;
  if (Count() < 2) return;
  if (!Closed()) {
    TOpenKMLElement line(KMLDoc, LineString);
    KMLDoc.WriteElement(KMLText::Extrude, Word(KMLText::Off));
    KMLDoc.WriteElement(KMLText::AltitudeMode, Style.AltitudeText());
    KMLDoc.WriteCoOrdinates(ToVector());
    return;
  }
  TOpenKMLElement polygon(KMLDoc, KMLText::Polygon);
  KMLDoc.WriteElement(KMLText::Extrude, Word(KMLText::Off));
  KMLDoc.WriteElement(KMLText::AltitudeMode, Style.AltitudeText());
  WriteRing(KMLDoc, KMLText::OuterBoundaryIs, *this);
  for (const auto& inner : InnerLines)
    if (inner && inner->Closed()) WriteRing(KMLDoc, KMLText::InnerBoundaryIs, *inner);
}

void TPolyLine::ReadData(TFileVersion Version, TStream& Stream) {
  if (Version < TFileVersion::Create(1, 20)) return;
  std::unique_ptr<TPolyLine> read = PolyLineStore::Read(Stream, 0);
  SetCapacity(Count() + read->Count());
  for (const TCoOrd& p : *read) Add(p);
  for (auto& inner : read->InnerLines) InnerLines.push_back(std::move(inner));
}

void TPolyLine::WriteData(TFileVersion Version, TStream& Stream) const {
  if (Version < TFileVersion::Create(1, 20)) return;
  PolyLineStore::Write(this, Stream);
}

// --- TListPolyLine ---------------------------------------------------------------

bool TListPolyLine::HasData() const {
  return std::any_of(begin(), end(), [](const TPolyLine* line) { return line && line->HasData(); });
}

TList<TPolyLine*> TListPolyLine::GetPolyLineArray() const {
  TList<TPolyLine*> lines;
  lines.SetCapacity(Count());
  for (TPolyLine* line : *this) lines.Add(line);
  return lines;
}

void TListPolyLine::JoinLines() {
  for (int i = 0; i < Count() - 1; ++i) {
    TPolyLine* line = Items(i);
    if (!line) continue;
    int a = i + 1;
    while (a < Count()) {
      TPolyLine* other = Items(a);
      if (other && line->JoinLine(*other))
        Delete(a);
      else
        ++a;
    }
  }
}

void TListPolyLine::SetInnerLines() {
  std::vector<std::unique_ptr<TPolyLine>> slots(static_cast<size_t>(Count()));
  for (int i = Count() - 1; i >= 0; --i) slots[static_cast<size_t>(i)].reset(Extract(i));
  // Only a closed line encloses anything, and only a closed ring is a hole.
  // Rings are taken largest first, and each looks for holes largest first: a
  // ring inside a hole is an island, outside the region of the ring that
  // holds the hole, so it never becomes a second hole of that ring, whatever
  // the order of the list.
  std::vector<std::pair<double, size_t>> bySize;
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i] && slots[i]->Closed())
      bySize.emplace_back(std::fabs(PolyLineGeometry::TwiceSignedArea(slots[i]->ToVector())), i);
  std::stable_sort(bySize.begin(), bySize.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& outerEntry : bySize) {
    TPolyLine* outer = slots[outerEntry.second].get();
    if (!outer) continue;
    for (const auto& innerEntry : bySize) {
      std::unique_ptr<TPolyLine>& inner = slots[innerEntry.second];
      if (innerEntry.second != outerEntry.second && inner && outer->ContainsPolyLine(*inner))
        outer->InnerLines.push_back(std::move(inner));
    }
  }
  for (auto& line : slots)
    if (line) Add(line.release());
}

void TListPolyLine::ExportKML(const IUpdateUIPtr& UpdateUI, const QString& StyleID, TKMLStyle& LineStyle,
                              TKMLDocument& KMLDoc) const {
  using namespace PolyLineKML;
  if (!LineStyle.GetRender() || Count() == 0) return;
  if (UpdateUI) {
    UpdateUI->SetProgress(0);
    UpdateUI->UpdateStatus(QStringLiteral("Exporting ") + StyleID + QStringLiteral(" to KML (Google Earth)"));
  }
  TOpenKMLElement placemark(KMLDoc, KMLText::Placemark);
  KMLDoc.WriteElement(KMLText::Name, StyleID);
  LineStyle.WriteKML(StyleID, KMLDoc);
  KMLDoc.WriteElement(KMLText::StyleUrl, QStringLiteral("#") + StyleID);
  // No id of its own: the style above already carries StyleID, and KML ids
  // are unique in a document, so "#" + StyleID must name the style alone.
  TOpenKMLElement geometry(KMLDoc, KMLText::MultiGeometry);
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    if (const TPolyLine* line = Items(i)) line->ExportKML(LineStyle, KMLDoc);
    if (UpdateUI) UpdateUI->SetProgress(std::min<int64_t>(100, Round(i * 100.0 / count)));
  }
}

void TListPolyLine::ReadData(TFileVersion Version, TStream& Stream) {
  if (Version < TFileVersion::Create(1, 20)) return;
  int32_t count = 0;
  Stream.ReadValue(count);
  CheckStoredCount(Stream, count, PolyLineStore::MinStoredSize, QStringLiteral("polylines"));
  std::vector<std::unique_ptr<TPolyLine>> read;
  read.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) read.push_back(PolyLineStore::Read(Stream, 0));
  for (auto& line : read) Add(line.release());
}

void TListPolyLine::WriteData(TFileVersion Version, TStream& Stream) const {
  if (Version < TFileVersion::Create(1, 20)) return;
  const int32_t count = Count();
  Stream.WriteValue(count);
  for (const TPolyLine* line : *this) PolyLineStore::Write(line, Stream);
}
