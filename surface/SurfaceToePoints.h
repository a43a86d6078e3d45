// The rules of toe-point generation that callers and tests ask for on their
// own; the generation itself is ISurface3D::AddToeNodes.
#pragma once

#include "geometry/Vectors.h"

class TToePointData;

namespace SurfaceToePoints {

// Zero slope within 1e-4 (the slope is a Single).
inline constexpr double ZeroSlope = 1e-4;
// The most rays one corner casts.
inline constexpr int MaxCornerSteps = 100000;

// The fan steps k at a convex corner from the normal InNormal to OutNormal
// (k + 1 rays): with zero slope one per 10 degrees of the turn, else the
// length of the toe's arc round the corner (|dh / slope| times the angle)
// over the spacing; rounded (ties to even), at least 3. A height difference
// or spacing that gives no number gives 3.
int ObtuseToeIncrements(double HeightDifference, const TVector3& InNormal, const TVector3& OutNormal,
                        const TToePointData& ToeData);

}  // namespace SurfaceToePoints
