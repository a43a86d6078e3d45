// The base of the model documents that stand on terrain surfaces (the
// flow model's data among them): the model data root with the map
// projection of the model and, for a document of its own, the surfaces, the
// terrain strings and the pond planes with what the editor does with all of
// them at once (drawing, KML, LandXML).
//
// A flow model's data share the document's surfaces and hold no arrays of
// their own: WithArrays False leaves the three arrays absent.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "core/ModelData.h"
#include "exchange/MapProjectionData.h"
#include "surface/Surface3D.h"

class TArrayDTMString;
class TArraySurface;
class TArraySurfacePlaneVol;
class TKMLDocument;
class TXMLVesk;

class TModelDataSurface : public TModelData {
 public:
  // The projection data over the lookup of projection parameters (which
  // may be empty); with WithArrays the surfaces, strings and ponds (made
  // empty here, filled by the document's CreateData).
  explicit TModelDataSurface(TGetProjectionParams ProjectionParams, bool WithArrays = false);
  ~TModelDataSurface() override;

  // Every surface (nodes, triangles, break lines), every string and every
  // pond into GLRender; nothing for absent arrays.
  void RenderAddData(IGLRender& GLRender) override;
  // Every surface with triangles into the KML document: its triangles,
  // boundary and contours shaded by ValueIndex (-1: by elevation).
  void ExportKML(int ValueIndex, TKMLDocument& KMLDoc, const IUpdateUIPtr& UpdateUI);
  // A LandXML "Surfaces" element with every surface.
  void XMLExport(TXMLVesk& XML);
  // The surfaces of the first "Surfaces" element of a LandXML document, each
  // added to the surface array; the answer lists them in file order.
  std::vector<ISurface3DPtr> XMLImport(TXMLVesk& XML, const IUpdateUIPtr& UpdateUI);

  std::unique_ptr<TProjectionData> Projection;
  std::unique_ptr<TArraySurface> Surfaces;
  std::unique_ptr<TArrayDTMString> Strings;
  std::unique_ptr<TArraySurfacePlaneVol> Ponds;
};

// A document of surfaces, strings and ponds alone (the editor's own
// document until a model document replaces it): no other data.
class TModelDataSurfaceDocument : public TModelDataSurface {
 public:
  explicit TModelDataSurfaceDocument(TGetProjectionParams ProjectionParams)
      : TModelDataSurface(std::move(ProjectionParams), true) {}
  void CreateData() override {}
  void FreeData() override {}
  void ClearModelData() override;
  // Documents of this kind are not stored as projects: False.
  bool StreamData(TModeRW Action, TFileVerify& FileVerify, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;
};
