// Triangulated shapes as the views draw them: TBO, the vertices and triangle
// indices a shape hands to a shape buffer; IShape and TShape, the contract
// and base of shapes that produce one; TDisc, the flat round shape that the
// plan circle of the geometry layer and the solid shapes of the views are
// built on; TRadLen, the radius and length of a solid shape.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Vars.h"
#include "core/VectorTypes.h"

// A triangulated shape: x, y, z per vertex, three vertex indices per triangle.
struct TBO {
  std::vector<float> VBO;
  std::vector<uint32_t> EBO;

  // Adds Offset to every index, for vertices appended after others. Indices
  // are 32-bit, so are offsets: a shape may follow more than 65535 vertices.
  void AddOffset(uint32_t Offset);
  // Swaps the second and third index of every triangle: every winding turns.
  void Reverse();
  int VertexCount() const { return static_cast<int>(VBO.size() / 3); }
};

class IShape {
 public:
  virtual ~IShape() = default;
  // The shape's triangles with its vertices transformed by M (p . M), indices
  // raised by Offset, counter-clockwise for eoAntiClockwise, reversed for
  // eoClockwise.
  virtual TBO GetBO(const TMatrix3D& M, TNodeOrientation Orientation, int Offset) const = 0;
};

// The base of round shapes: how many rim points a circle has.
class TShape : public IShape {
 public:
  virtual int GetSegments() const { return 72; }
  int Segments() const { return GetSegments(); }
};

// A radius and a length.
struct TRadLen {
  float R = 0;
  float L = 0;

  static TRadLen Create(float AL, float AR) { return {AR, AL}; }
};

// A flat disc in the x-y plane at the height of its centre.
class TDisc : public TShape {
 public:
  // Centre at the origin, radius 0.
  TDisc() = default;
  TDisc(float AR, const TCoOrd& AP) : FP(AP), FR(AR) {}

  const TCoOrd& P() const { return FP; }
  double R() const { return FR; }
  void SetP(const TCoOrd& Value) { FP = Value; }
  void SetR(double Value) { FR = Value; }

  // A fan around the centre: the centre, then the rim points counter-
  // clockwise from angle 0, each rounded to single precision before M; the
  // triangles (0, k + 1, k + 2), the last one closing on rim point 1.
  TBO GetBO(const TMatrix3D& M, TNodeOrientation Orientation, int Offset) const override;

 protected:
  TCoOrd FP;
  double FR = 0;
};
