// Indexed buffers that draw filled triangles: TGLBOShape (positions and a
// triangle index buffer), TGLBOShapeNC (plus one interleaved normal-and-
// colour buffer for lit, shaded fills) and TGLBOSurface (the buffers of a
// shaded terrain surface, which draws from the vertex buffer of the
// surface's node points and carries its two contour-line buffers). Buffers
// are made, used and deleted with a GL context current.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/IntervalShading.h"
#include "render/GLBO.h"
#include "render/GLBONodes.h"
#include "render/Shape.h"

class TGLBOShape : public TGLBO {
 public:
  // Generates the index buffer beside the vertex buffer.
  TGLBOShape();
  ~TGLBOShape() override;

  // Binds the index buffer.
  void BindEBO();
  // Replaces the indices (4 bytes each); the element buffer is unbound after.
  void SetEBO(const std::vector<uint32_t>& Indices);
  // The vertices, then the indices.
  void SetBO(const TBO& Value);
  // Opaque filled triangles over EBOCount indices.
  virtual void RenderFill();
  // The triangles' outlines.
  void RenderBorder();

  unsigned EBO = 0;
  int EBOCount = 0;

 protected:
  void DeleteBuffers() override;

 private:
  void DrawElements(unsigned PolygonMode);
};

// A vertex's normal and colour as the normal-and-colour buffer holds them,
// 8 bytes where the record of six Singles takes 24 (a survey's terrain draws
// a million of them): the unit normal folded onto the octahedron (two
// 16-bit steps of 1/32767, unfolded by the lit program; within 1e-4 of the
// normal, an axis exactly) and the red, green and blue bytes (the shading's
// colours are bytes: exact), then an unused byte.
struct TGLNormalColour {
  int16_t Normal[2];
  uint8_t Colour[4];

  static TGLNormalColour Create(const TNormalColour& Record);
  // The colour's bytes of a red, green, blue colour (0 to 1).
  void SetColour(const TVector& AColour);
};
static_assert(sizeof(TGLNormalColour) == 8, "two 16-bit steps and four bytes");

// The buffer's records of Records, in order.
std::vector<TGLNormalColour> GLNormalColours(std::span<const TNormalColour> Records);

class TGLBOShapeNC : public TGLBOShape {
 public:
  // Generates the normal-and-colour buffer; no attribute bound.
  TGLBOShapeNC();
  ~TGLBOShapeNC() override;

  // Binds the normal-and-colour buffer to a normal attribute (the folded
  // normal of each record) and enables it; the buffer stays bound for
  // BindCBO.
  void BindNBO(int Index);
  // Points a colour attribute at the buffer bound now (the colour bytes of
  // each record): call it right after BindNBO.
  void BindCBO(int Index);
  // Replaces the normals and colours; the buffer is unbound after.
  void SetNBO(const std::vector<TNormalColour>& Normals);
  void SetNBO(const std::vector<TGLNormalColour>& Normals);
  // Blended filled triangles (source alpha).
  void RenderFill() override;

  // Attribute locations while a shader is set, -1 otherwise or when the
  // shader has no such attribute.
  int CBOIndex = -1;
  int NBOIndex = -1;
  unsigned NBO = 0;

 protected:
  void SetAttributeIndices(IShader& Shader) override;
  void BindAttributes() override;
  void ReleaseAttributes() override;
  void DeleteBuffers() override;
};

// The buffers of a shaded surface. Its vertices are the node buffer's:
// uploading them twice would double the memory of the largest buffer.
class TGLBOSurface : public TGLBOShapeNC {
 public:
  // Takes the node buffer's GL name and vertex count; the node buffer keeps
  // the vertex buffer and must outlive the surface's drawing.
  TGLBOSurface(int AValueIndex, const TGLBONodes& ANodes);
  ~TGLBOSurface() override;

  // Index 0 the major, index 1 the minor contour lines (vertex pairs).
  void SetContours(const std::array<std::vector<float>, 2>& Vertices);

  std::unique_ptr<TGLBO> MajorContours;
  std::unique_ptr<TGLBO> MinorContours;
  // The node value set the surface is shaded by (-1 the elevation).
  int ValueIndex;
};
