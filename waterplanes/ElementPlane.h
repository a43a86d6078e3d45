// The triangles of a water plane and their list. TElementPlane is a terrain
// triangle copied into a plane, carrying the plane (water) elevation so that
// it tells the depth of water over it. TListElementPlane holds one plane's
// triangles, keeps their plane elevations in step with its own, finds the
// outline of the water (the shore line where the water surface cuts the
// terrain, and the submerged parts of the flooded area's rim) with two
// parallel tasks, gives the depth range for shading, draws its fills and
// writes its boundary to KML. TRenderOptionsElementPlane: depth shading from
// aqua to navy, no contours.
//
// The triangles' nodes are the plane's own copies, so an edge is open when
// no other triangle of this list holds both its nodes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/RenderOptions.h"
#include "surface/ContoursArray.h"
#include "surface/ListElementSurface.h"

class TFillData;
class TListPolyLine;


class TElementPlane : public TElementSurface {
 public:
  explicit TElementPlane(TListNode3D* NodeList) : TElementSurface(NodeList) {}

  // The plane elevation minus the highest node elevation: the depth at the
  // shallowest node, negative when that node stands above the water.
  double MaxDepth() const;
  // The plane elevation minus the lowest node elevation (the running least
  // elevation held in single precision): the depth at the deepest node.
  double MinDepth() const;
  // The water depth at a point: the plane elevation minus the point's z,
  // in single precision.
  float GetCoOrdValue(const TCoOrd& CoOrd) const { return static_cast<float>(ElevationPlane - CoOrd.z); }

  TElementPlane* Next() const { return static_cast<TElementPlane*>(TData::Next()); }
  TElementPlane* Previous() const { return static_cast<TElementPlane*>(TData::Previous()); }

  // Kept equal to the list's ElevationPlane and ElevationPlaneMax.
  double ElevationPlane = 0;
  double MaxElevationPlane = 0;
};

class TRenderOptionsElementPlane : public TRenderOptionsElement {
 public:
  double Elevation = 0;

 protected:
  // The element options without contours; shading over 20 intervals from
  // depth 0 (aqua) to 20 (navy).
  void Initialise() override;
};

class TListElementPlane : public TListElementSurface {
 public:
  // Over the plane's node list (not owned), with the plane's paint options
  // (shared with the node list's shading) and KML styles.
  explicit TListElementPlane(TListNode3D* ANodes);

  std::unique_ptr<TListData> NewList() const override;
  // A plane triangle with the list's two elevations and paint options.
  std::unique_ptr<TData> NewData() override;
  std::unique_ptr<TRenderOptions> CreatePaintOptions() override;

  TElementPlane* GetBaseData() const { return static_cast<TElementPlane*>(TListData::BaseData()); }
  TElementPlane* GetFinalData() const { return static_cast<TElementPlane*>(TListData::FinalData()); }
  TElementPlane* PlaneElement(int Index) const { return static_cast<TElementPlane*>(Items(Index)); }

  // A triangle of the three nodes, in that order, linked to them and its
  // edges toggled into the boundary.
  TElementSurface* Add(TNode3D* Node1, TNode3D* Node2, TNode3D* Node3);
  using TListElementSurface::Add;

  double ElevationPlane() const { return FElevationPlane; }
  double ElevationPlaneMax() const { return FElevationPlaneMax; }
  // The list's value and every triangle's.
  void SetElevationPlane(double Value);
  void SetElevationPlaneMax(double Value);

  // The water's fill over the triangles at Elevation (the caller's): the
  // wetted plan area, basin slope area and volume, each triangle's part as
  // TElement2D::PlaneFillVolume gives it, summed in list order.
  std::unique_ptr<TFillData> GetPlaneFill(double Elevation) const;
  // GetPlaneFill of a list of plane copies of Triangles, in their order (a
  // copy's corners are its triangle's own), to the bit.
  static std::unique_ptr<TFillData> GetPlaneFill(const std::vector<TElementSurface*>& Triangles, double Elevation);
  // GetPlaneFill of a list of triangles over Nodes, three corners each in
  // Corners (indices into Nodes), in their order, to the bit.
  static std::unique_ptr<TFillData> GetPlaneFill(const std::vector<TCoOrd>& Nodes, const std::vector<int32_t>& Corners,
                                                 double Elevation);
  // Each triangle's lowest corner elevation in list order (corners that are
  // no number left out), for passes over many levels: a level not above it
  // holds no water on that triangle.
  std::vector<double> GetLowestCorners() const;
  // GetPlaneFill(Elevation) to the bit, visiting only the triangles that
  // Lowest (from GetLowestCorners, the triangles unchanged since) shows
  // under water; Wet is room for their indices, reused between calls.
  std::unique_ptr<TFillData> GetPlaneFill(const std::vector<double>& Lowest, double Elevation,
                                          std::vector<int32_t>& Wet) const;

  // The largest MaxDepth over the triangles, from 0.
  double MaxPlaneDepth() const;
  // The smallest MinDepth over the triangles; 0 for an empty list.
  double MinPlaneDepth() const;
  // The outline segments of the water (the caller's): the shore segments
  // first, every triangle's contour at the plane elevation in list order,
  // then the rim segments, every triangle's open edges in edge order as far
  // as they are under water (an end at the plane elevation within the
  // default tolerance counts as under). The two passes run as two tasks.
  std::unique_ptr<TListEdgeCoOrds> GetBoundaryEdges() const;
  // Those segments joined into polylines, a polyline inside another made its
  // hole: an island is a hole of the water outline. Never nullptr.
  std::unique_ptr<TListPolyLine> GetPlaneBoundary() const;

  // Shading from MinPlaneDepth (aqua) to MaxPlaneDepth (navy).
  void AutoShade() override;
  // The fill of every visible buffer; no borders, no contours, whatever the
  // list's own visibility.
  void Render(const TGLUniforms& Uniforms) override;
  // Only the boundary as it stands ("Model-Boundary" with the boundary
  // style); no triangles, no contours.
  void ExportKML(int ValueIndex, TKMLDocument& KMLDoc, const IUpdateUIPtr& UpdateUI) override;

 protected:
  void CreateKMLStyles() override;

 private:
  // The slots (3 x triangle index + edge index, ascending) of the
  // triangles' edges on the kept boundary; False when the list keeps none
  // or a triangle is not at its index.
  bool OpenEdgeSlots(std::vector<int64_t>& Slots) const;

  double FElevationPlane = 0;
  double FElevationPlaneMax = 0;
};
