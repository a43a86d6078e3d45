// The map-projection contract: latitude and longitude to grid coordinates
// and back, and the model's local grid onto the projection's grid.
#pragma once

#include <cstdint>
#include <memory>

#include "core/Vars.h"

// Stored as a byte with the projection data.
enum TProjectionType : uint8_t { mptNone, mptUTM, mptPolar };

// Radians, longitude positive east.
struct TMapLatLong {
  double Lat = 0;
  double Long = 0;
};

// An ellipsoid: the equatorial radius in metres and the inverse flattening
// 1/f (+infinity for a sphere).
struct TProjectionParameters {
  double MajorAxis = 0;
  double InverseFlattening = 0;
};

class IMapProjection {
 public:
  virtual ~IMapProjection() = default;
  // Grid easting x and northing y; z is 0.
  virtual TCoOrd GetCoOrd(const TMapLatLong& LatLong) const = 0;
  virtual TMapLatLong GetLatLong(const TCoOrd& CoOrd) const = 0;
  virtual TProjectionType GetProjectionType() const = 0;
  virtual TCoOrd LocalGridToUTM(const TCoOrd& CoOrd) const = 0;
};

using IMapProjectionPtr = std::shared_ptr<IMapProjection>;

// Degrees to radians and back.
inline constexpr double DegToRad = 0.017453292519943295;
inline constexpr double RadToDeg = 57.29577951308232;
