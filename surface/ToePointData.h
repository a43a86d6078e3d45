// The settings and working state of toe-point generation: from a string
// (typically the crest of an embankment) rays run sideways at a slope, up or
// down, until they meet a base surface; where they meet become toe nodes of
// the surface being built and, optionally, the nodes of a toe string and a
// toe break line. ISurface3D::AddToeNodes runs the generation from a
// TToePointData; the toe-point dialog and the embankments fill it.
//
// None of these is stored: the embankments keep their own settings.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>

#include "core/Vars.h"
#include "geometry/Node.h"
#include "geometry/Vectors.h"

class TBreakLine;
class TLineInterpolate;
class TListNode3DLine;
class TListSurfaceElement;
class TNodeToe;

// Scoped: the orientation of strings has an eoNone of its own.
enum class TElevationOption : uint8_t { eoNone, eoLine, eoSurface, eoUser };

// Where the elevation of a toe point's string comes from.
struct TOptionLineElevation {
  float Elevation = std::numeric_limits<float>::quiet_NaN();
  TElevationOption ElevationOption = TElevationOption::eoLine;

  // eoLine netString, eoSurface netSurface, eoUser netUser, else netNone.
  TNodeElevationType NodeElevationType() const;
};

struct TToePointOption {
  bool Consider = true;
  TOptionLineElevation StringOptions;
};

// AboveSurface governs strings above the base surface, BelowSurface those
// below it.
struct TToePointOptions {
  TToePointOption AboveSurface;
  TToePointOption BelowSurface;
  TSlopeDirection Direction = sdBoth;

  // (below or at, below considered) or (above or at, above considered): a
  // point on the surface passes when either side is considered.
  bool ElevationValid(double Elevation, double SurfaceElevation) const;
  // Which way along a ray a toe may lie, from what is considered and the
  // slope direction.
  TRayDirection RayDirection() const;
};

class TToePointData {
 public:
  explicit TToePointData(bool AGenBreakLines = false) : GenBreakLines(AGenBreakLines) {}
  TToePointData(const TToePointData&) = delete;
  TToePointData& operator=(const TToePointData&) = delete;

  float Spacing() const { return FSpacing; }
  // Nothing for nullptr; otherwise a node at the toe node's coordinate to
  // ToeNodes and the toe node itself to ToeBreakLine, where they are set.
  void AddToeNode(TNodeToe* ToeNode);
  // ToeBreakLine and Elements cleared (nothing freed).
  void Finalise();
  // CoOrd with z replaced by Elevation when that is not NaN.
  TCoOrd GetCoOrdElevation(const TCoOrd& CoOrd) const;
  // A line of more than one node.
  bool LineValid() const;
  // LineValid and a side of wsLeft or wsRight.
  bool Valid() const;
  // The plan unit normal of StartCoOrd -> EndCoOrd on Side (zero for wsOn
  // and wsNone).
  TVector3 NormalVector(const TCoOrd& StartCoOrd, const TCoOrd& EndCoOrd) const;
  // NormalVector with z := Slope (not normalised again).
  TVector3 NormalVectorSlope(const TCoOrd& StartCoOrd, const TCoOrd& EndCoOrd) const;
  // Options' ray direction; rdBoth without options.
  TRayDirection RayDirection() const;
  // Spacing := the interpolation's node spacing for the segment (Single);
  // 0 without an interpolation.
  void SetSpacing(const TCoOrd& StartCoOrd, const TCoOrd& EndCoOrd, double PlanLength);

  // The base surface's triangles crossed by Line, during a generation.
  TListSurfaceElement* Elements = nullptr;
  float Elevation = std::numeric_limits<float>::quiet_NaN();
  // The creator's wish that the toe nodes form break lines (kept, not read
  // by the generation).
  bool GenBreakLines = false;
  TLineInterpolate* InterpolateData = nullptr;
  TListNode3DLine* Line = nullptr;
  TToePointOptions* Options = nullptr;
  TWhichSide Side = wsLeft;
  // Rise per unit of plan distance; negative for a falling slope.
  float Slope = 0;
  TBreakLine* ToeBreakLine = nullptr;
  TListNode3DLine* ToeNodes = nullptr;

 private:
  float FSpacing = 0;
};
