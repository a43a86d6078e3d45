// The light-weight polyline of the model: a plain list of coordinates without
// nodes, for generated lines such as contours, the boundary loops of a set of
// triangles and pond shores. A closed polyline repeats its first point at its
// end and may own inner polylines (holes), so one polyline describes a region
// with holes. TListPolyLine owns polylines, joins loose pieces into longer
// lines, sorts closed lines into outer boundaries and holes, writes them to
// KML and stores them in result files.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "core/IUpdateUI.h"
#include "core/StreamData.h"
#include "core/Vars.h"
#include "core/VeskInterfacedList.h"
#include "geometry/IBoundary.h"

class TDXF;
class TKMLDocument;
class TKMLStyle;

// The points are the list's items, in order. The polyline is owned by
// whoever holds it (a TListPolyLine, another polyline's InnerLines, a
// caller); the IBoundary contract never frees it.
class TPolyLine : public TIList<TCoOrd>, public virtual IBoundary {
 public:
  TPolyLine() = default;
  explicit TPolyLine(std::span<const TCoOrd> Points);
  TPolyLine(const TPolyLine&) = delete;
  TPolyLine& operator=(const TPolyLine&) = delete;

  // At least three points, the first and the last the same in x and in y
  // within 1e-5 each (z is not compared).
  bool Closed() const;
  bool Open() const override { return !Closed(); }
  // The plan area of the region: the area of the closed ring less the
  // regions of its closed holes; 0 for an open polyline.
  double Area2D() const override;
  // The box of the points, from +infinity and -infinity (so an empty
  // polyline gives an inverted infinite box).
  TLocationLimits GetLimits() const override;
  // Crossing number over the consecutive point pairs (no implied closing
  // segment), then the closed holes: ieIn, or ieBoundary for a point on the
  // polyline, on a hole or at a vertex; a point inside a hole is ieOut (and
  // inside an island of that hole ieIn again).
  TInElement PointInArea(const TCoOrd& CoOrd) const override;

  // False for an empty Polygon2; else True when no point of Polygon2 lies
  // outside this polyline's region.
  bool ContainsPolyLine(const TPolyLine& Polygon2) const;
  // At least two points, every z the same value (default tolerance) as the
  // first point's z rounded to single precision: contour levels are Singles.
  bool IsContour() const;
  // The first point's z when IsContour, else NaN.
  float ElevationContour() const;
  bool HasData() const { return Count() > 0; }
  TCoOrdArray GetCoOrdArray() const { return ToVector(); }
  // Inserts CoOrd before the first point.
  void Push(const TCoOrd& CoOrd);
  // Attaches a two-point piece at the end it shares with this polyline
  // (x and y within 1e-5); a piece that only runs back over the end segment
  // is refused. An empty polyline takes both points.
  bool AddEdge(const TEdgeCoOrds& CoOrds);
  // Attaches Line at a shared end (its shared point is not repeated). Line
  // may be reversed in place; its points are copied and it stays with its
  // holder. False when either is empty, Line is this polyline, or no end
  // matches.
  bool JoinLine(TPolyLine& Line);

  // One 3D POLYLINE with a VERTEX per point on Layer; nothing for fewer
  // than two points.
  void ExportDXF(const QString& Layer, TDXF& DXF) const;
  // A closed polyline as a "Polygon" with one inner ring per closed hole; an
  // open one as a "LineString" (a ring must close). Nothing for fewer than
  // two points.
  void ExportKML(const TKMLStyle& Style, TKMLDocument& KMLDoc) const;

  // Stored only in files of version 1.20 or later: the point count (Int32),
  // the points (x, y, z Doubles), the inner-line count (Int32) and the inner
  // lines in the same layout. Reading appends; on corrupt data it raises
  // EReadError and leaves the polyline as it was.
  void ReadData(TFileVersion Version, TStream& Stream);
  void WriteData(TFileVersion Version, TStream& Stream) const;

  // Holes of a closed outer polyline, owned.
  std::vector<std::unique_ptr<TPolyLine>> InnerLines;
};

// Owns its polylines and frees them with itself.
class TListPolyLine : public TObjectList<TPolyLine> {
 public:
  TListPolyLine() : TObjectList<TPolyLine>(true) {}

  // Some polyline has points.
  bool HasData() const;
  // The same polylines in order; the list does not own them.
  TList<TPolyLine*> GetPolyLineArray() const;
  // Each polyline takes in every later polyline that joins onto one of its
  // ends; the ones taken in are freed and removed.
  void JoinLines();
  // Every closed polyline lying inside another closed polyline's region
  // becomes that one's hole (ownership moves); a ring inside a hole stays a
  // region of its own (an island). Order of the rest is kept.
  void SetInnerLines();
  // One "Placemark" named StyleID with the style and a "MultiGeometry" of
  // every polyline, with progress; nothing unless the style renders and the
  // list holds polylines.
  void ExportKML(const IUpdateUIPtr& UpdateUI, const QString& StyleID, TKMLStyle& LineStyle,
                 TKMLDocument& KMLDoc) const;

  // From version 1.20: the polyline count (Int32), then each polyline.
  // Reading appends; on corrupt data nothing is appended.
  void ReadData(TFileVersion Version, TStream& Stream);
  void WriteData(TFileVersion Version, TStream& Stream) const;
};

// How other parts of the program hand over a list of polylines.
using TPolyLinesAction = std::function<void(TListPolyLine& PolyLines)>;
