// A surface that owns nothing: some triangles of another surface, picked by
// a test, with the nodes they use. Drawing or storing part of a surface goes
// through one without copying the surface. It must not outlive the surface
// it borrows from.
#pragma once

#include <functional>
#include <vector>

#include "surface/ListSurfaceElement.h"
#include "surface/Surface3D.h"

class TSurfaceVirtual {
 public:
  TSurfaceVirtual() = default;
  // The collected nodes lose their subset positions (-1).
  ~TSurfaceVirtual();
  TSurfaceVirtual(const TSurfaceVirtual&) = delete;
  TSurfaceVirtual& operator=(const TSurfaceVirtual&) = delete;

  using TIsPseudoElement = std::function<bool(const TElementSurface&)>;

  void AddElement(TElementSurface* Element) { FElements.Add(Element); }
  // The triangles of SurfaceElements that pass, in list order.
  void AddElements(const TIsPseudoElement& IsPseudoElement, const TListElementSurface& SurfaceElements);
  // The passing triangles of the model, then their nodes collected and
  // numbered from 1 in order of first use.
  void AddSurfaceModel(const TIsPseudoElement& IsPseudoElement, ISurface3D& SurfaceModel);
  // The triangles with a node that is a value node of ValueIndex; the
  // caller collects the nodes.
  void AddValueElements(int ValueIndex, const TListElementSurface& SurfaceElements);

  TListSurfaceElement& Elements() { return FElements; }
  const std::vector<TNode3D*>& GetNodes() const { return FElements.Nodes; }
  // The subset's nodes, triangle count and triangles.
  void Write(TFileVersion Version, TStream& Stream) const { FElements.Write(Version, &Stream); }

 private:
  TListSurfaceElement FElements;
};
