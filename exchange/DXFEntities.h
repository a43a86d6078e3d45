// The DXF entities the import reads: points, lines, polylines, lightweight
// polylines and 3D faces, plus the block references that place copies of a
// block's entities. Each reads its own group codes.
//
// Two-dimensional entities (2D polylines, lightweight polylines) and block
// references lie in their object coordinate system, given by the extrusion
// direction (codes 210, 220, 230): their points are carried into world
// coordinates by the arbitrary-axis rule of DXF, so an entity drawn in a
// mirrored system (extrusion 0, 0, -1) is not imported mirrored.
#pragma once

#include <QString>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "exchange/IDXFEntity.h"

enum TCADEntityTypes : uint8_t { etPoint, etLine, et3DFace };

// A set of entity types as a bit mask (bit 0 etPoint, 1 etLine, 2 et3DFace).
class TSetCADEntityTypes {
 public:
  constexpr TSetCADEntityTypes() = default;
  constexpr TSetCADEntityTypes(std::initializer_list<TCADEntityTypes> Types) {
    for (TCADEntityTypes t : Types) FBits |= Bit(t);
  }
  constexpr bool Contains(TCADEntityTypes t) const { return (FBits & Bit(t)) != 0; }
  constexpr uint8_t Bits() const { return FBits; }
  friend constexpr bool operator==(TSetCADEntityTypes, TSetCADEntityTypes) = default;

 private:
  static constexpr uint8_t Bit(TCADEntityTypes t) { return static_cast<uint8_t>(1u << t); }
  uint8_t FBits = 0;
};

// A point of an object coordinate system with the given extrusion direction
// in world coordinates (the arbitrary-axis rule). The usual direction
// (0, 0, 1), and one that is zero or not a number, leave the point as it is.
TCoOrd DXFObjectToWorld(const TCoOrd& Point, const TCoOrd& Extrusion);

class TCADEntity : public IDXFEntity {
 public:
  QString Layer;

  bool ProcessCode(TDXFCode& Code, TDXFFile& File) override;
  std::vector<TCoOrd> GetCoOrds() const override { return {}; }
  void Process(TDXFCode& Code, TDXFFile& File) override;
  QString GetLayer() const override { return Layer; }
  // Moves every coordinate (copies placed by a block reference).
  virtual void Transform(const TTransformCoOrd&) {}
};

class TCADPoint : public TCADEntity {
 public:
  TCoOrd CoOrd;

  bool ProcessCode(TDXFCode& Code, TDXFFile& File) override;
  std::vector<TCoOrd> GetCoOrds() const override { return {CoOrd}; }
  void Transform(const TTransformCoOrd& Transform) override { CoOrd = Transform(CoOrd); }
};

class TCADLine : public TCADEntity {
 public:
  TCoOrd StartPoint, EndPoint;

  bool ProcessCode(TDXFCode& Code, TDXFFile& File) override;
  std::vector<TCoOrd> GetCoOrds() const override { return {StartPoint, EndPoint}; }
  void Transform(const TTransformCoOrd& Transform) override;
};

class TCADCoOrdsEntity : public TCADEntity {
 public:
  std::vector<TCoOrd> CoOrds;

  std::vector<TCoOrd> GetCoOrds() const override { return CoOrds; }
  void Transform(const TTransformCoOrd& Transform) override;
};

class TCADMutiPointLine : public TCADCoOrdsEntity {
 public:
  bool Closed = false;
  double Elevation = 0;
  TCoOrd Extrusion{0, 0, 1};

  // The vertices, and the first one again when the line is closed.
  std::vector<TCoOrd> GetCoOrds() const override;
};

// A POLYLINE with its VERTEX records. A 2D polyline (flags without 8, 16 or
// 64) lies at its elevation in its object coordinate system; a 3D polyline
// or mesh holds world coordinates.
class TCADPolyline : public TCADMutiPointLine {
 public:
  int32_t Flags = 0;

  bool ProcessCode(TDXFCode& Code, TDXFFile& File) override;
  void Process(TDXFCode& Code, TDXFFile& File) override;
  bool Is2D() const { return (Flags & (8 | 16 | 64)) == 0; }
};

// A lightweight polyline: plan vertices at its elevation (code 38, wherever
// it stands among the vertices) in its object coordinate system.
class TCADLWPolyline : public TCADMutiPointLine {
 public:
  bool ProcessCode(TDXFCode& Code, TDXFFile& File) override;
  void Process(TDXFCode& Code, TDXFFile& File) override;
};

class TCAD3DFace : public TCADCoOrdsEntity {
 public:
  bool ProcessCode(TDXFCode& Code, TDXFFile& File) override;
  // Needs three corners.
  void Process(TDXFCode& Code, TDXFFile& File) override;
  // Corners 1, 2, 3 and corner 1 again; a fourth corner in the file is not
  // returned.
  std::vector<TCoOrd> GetCoOrds() const override;
};

// A block reference (INSERT): the block's entities placed at Insertion,
// scaled, rotated about the extrusion direction and repeated over a grid of
// columns and rows, all in the reference's object coordinate system.
class TCADInsert : public TCADEntity {
 public:
  QString BlockName;
  TCoOrd Insertion;
  TCoOrd Scale{1, 1, 1};
  double Rotation = 0;  // degrees
  int32_t Columns = 1, Rows = 1;
  double ColumnSpacing = 0, RowSpacing = 0;
  TCoOrd Extrusion{0, 0, 1};

  bool ProcessCode(TDXFCode& Code, TDXFFile& File) override;
  // The copies the reference places: its columns times its rows (a count
  // below 1 counts as 1).
  int64_t Copies() const { return static_cast<int64_t>(std::max(1, Columns)) * std::max(1, Rows); }
  // Where CoOrd of a block whose base point is Base lands in the copy at
  // column and row (counted from 0).
  TCoOrd Place(const TCoOrd& CoOrd, const TCoOrd& Base, int32_t Column, int32_t Row) const;
};
