// Grid points: a regular lattice of points inside a closed boundary, aligned
// to a seed point, rectangular (DeltaX by DeltaY) or triangular (equilateral
// triangles of side DeltaX, columns DeltaX cos 30 apart, every other column
// shifted by half a spacing). Every point inside or on the boundary gets an
// elevation, from a surface or a fixed value, and is handed to the caller
// in lattice order: columns left to right, within a column bottom to top.
//
// No widgets: the surface editor's "Generate Node Grid" fills the settings
// in its dialog and adds the points as nodes.
//
// Generation is linear in the points of the lattice: a boundary that is a
// node string is cut column by column into the spans of the column that lie
// inside (by the even-odd rule, the same the string's own point test uses);
// only points within rounding distance of the boundary ask the string's
// point test. Columns are worked out in parallel and handed on in order.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "core/Vars.h"
#include "surface/Surface.h"

class IBoundary;

enum TGridShape : uint8_t { gsRectangular, gsTriangular };
enum TGridDataElevation : uint8_t { gdeModel, gdeDefined };
enum TGridDataAdd : uint8_t { gdaActiveSurface, gdaNewSurface, gdaDefinedSurface };

// Called once per accepted point, in lattice order.
using TGridProc = std::function<void(const TCoOrd& CoOrd)>;
// The share of the lattice visited, as a percentage (0 to 100), called when
// it changes.
using TGridProgress = std::function<void(int Percent)>;

class TGridData {
 public:
  virtual ~TGridData() = default;

  // Generates the lattice: GridProc gets every point inside or on the
  // boundary with its elevation; UpdateProgress (may be empty) the share of
  // the lattice visited. A cancel (Cancel set, checked between groups of
  // columns) stops after the points handed on so far: the answer is then
  // False. Refused (EVesk, before any point): no boundary, a spacing that is
  // not a number above 0, a lattice of more than 2^31 - 1 points.
  bool Generate(const TGridProc& GridProc, const TGridProgress& UpdateProgress,
                const std::atomic<bool>* Cancel = nullptr);
  // With gdeModel and a surface, the surface's elevation at the point's
  // plan position (NaN outside its triangles); otherwise Elevation.
  double GetElevation(const TCoOrd& CoOrd) const;
  // Prepares the elevation surface's point location (the surface itself
  // is not changed).
  void Initialise();

  // The lattice's first point (on the seed's lattice, at or below and left
  // of the boundary's lowest corner) and its column and row counts less one
  // (nx, ny as the scans count them).
  TCoOrd StartPoint() const;
  int64_t ColumnCount() const;
  int64_t RowCount() const;

  const IBoundary* Boundary = nullptr;
  double DeltaX = 1;
  double DeltaY = 1;
  double Elevation = 0;
  ISurfacePtr ElevationModel;
  TGridDataElevation ElevationSource = gdeModel;
  double SeedX = 0;
  double SeedY = 0;
  TGridShape Shape = gsRectangular;

 private:
  // Refuses the settings that cannot make a lattice.
  void Check() const;
  // The distance between columns.
  double ColumnStep() const;
  // The distance between rows.
  double RowStep() const;
};

// Grid points and where they go: the active surface, a new surface or a
// chosen one.
class TGridDataSurface : public TGridData {
 public:
  TGridDataAdd NodeDestination = gdaActiveSurface;
  ISurfacePtr DestinationModel;
};
