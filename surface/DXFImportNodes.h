// The choice of what a DXF import into a surface takes: the layers and entity
// types of any DXF import, plus nodes inserted at a spacing along lines,
// polylines and the edges of 3D faces.
#pragma once

#include <span>
#include <vector>

#include "exchange/DXFImportEntities.h"

class TListDXFEntities;

class TDXFImportNodes : public TDXFImportEntities {
 public:
  // The base's defaults; no interpolation, spacings 20.
  TDXFImportNodes();

  // The face's corners as read (three or four), when the base takes the
  // face; with face interpolation on and faces taken as nodes, nodes are
  // inserted along the edges in corner order.
  std::vector<TCoOrd> Import3DFace(const IDXFEntity& Entity) override;
  // The base result, with nodes inserted when line interpolation is on.
  std::vector<TCoOrd> ImportLine(const IDXFEntity& Entity) override;
  std::vector<TCoOrd> ImportLWPolyline(const IDXFEntity& Entity) override;
  std::vector<TCoOrd> ImportPolyline(const IDXFEntity& Entity) override;

  // C0, the points inserted between C0 and C1, C1, ... Cn-1. Between A and
  // B, when their plan distance g exceeds Spacing: A + d U for d = Spacing,
  // 2 Spacing, ... while d < g, U the unit vector from A to B in space. A
  // spacing that is not a positive number inserts nothing.
  static std::vector<TCoOrd> InterpolateCoOrds(std::span<const TCoOrd> CoOrds, double Spacing);
  static void InterpolateSegment(const TCoOrd& A, const TCoOrd& B, double Spacing, std::vector<TCoOrd>& Into);
  // How many points InterpolateCoOrds would insert (none made).
  static double InsertedCount(std::span<const TCoOrd> CoOrds, double Spacing);

  // What this choice takes from the entities, checked before anything is
  // made: every coordinate within the coordinate range (EVesk naming the
  // first that is not), and no more than MaxInserted points inserted by
  // interpolation over the whole import (EVesk saying how many).
  void CheckImport(const TListDXFEntities& Entities);
  static constexpr double MaxInserted = 1e7;

  bool FaceInterpolate = false;
  double FaceInterpolateSpacing = 20;
  bool LineInterpolate = false;
  double LineInterpolateSpacing = 20;

 private:
  std::vector<TCoOrd> Lines(std::vector<TCoOrd> CoOrds) const;
  // The face's corners as the file gives them, when the choice takes it.
  std::vector<TCoOrd> FaceCorners(const IDXFEntity& Entity);
};
