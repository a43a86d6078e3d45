// Any triangulated surface: a node list and the triangle list over it, owned
// together and reached through ISurface3D. TSurface3D<N, E> pairs the two
// lists (created node list first, freed triangle list first) and forwards
// nearly everything to them; N is a node-list class, E a triangle-list class
// made over an N. The removal of marked nodes takes their triangles with
// them, with or without undo.
#pragma once

#include <QString>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/IUpdateUI.h"
#include "core/UndoListData.h"
#include "exchange/IDXFExport.h"
#include "render/IRender.h"
#include "surface/ListElementSurface.h"
#include "surface/SurfaceLandXML.h"

class TUndoRedo;
class TXMLVesk;
class TNodeToe;
class TSection;
class TToePointData;
class TXSectionArray;
struct TXSectionData;

class ISurface3D : public IRenderList, public IDXFExport {
 public:
  virtual void AddNode(std::unique_ptr<TNode3D> Node) = 0;
  // The triangle list copied into Surface's (its node list too).
  virtual void AssignTo(ISurface3D& Surface) = 0;
  virtual void ClearElementStatus() = 0;
  virtual void ClearIndices() = 0;
  virtual void DisposeMarkedNodesNoUndo(const TArrayBoolean& MarkedNodes, const IUpdateUIPtr& UpdateUI) = 0;
  virtual void DisposeMarkedNodesUndo(const TOnUndo& OnUndo, TUndoList& UndoList, TUndoRedo* UndoRedo,
                                      const TArrayBoolean& MarkedNodes, const IUpdateUIPtr& UpdateUI) = 0;
  virtual TListElementSurface* GetElements() const = 0;
  virtual TListNode3D* GetNodes() const = 0;
  virtual int GetValueIndex() const = 0;
  virtual bool HasElements() const = 0;
  virtual bool HasNodes() const = 0;
  virtual TInElement InArea(const TCoOrd& CoOrd) const = 0;
  virtual bool IsNull() const = 0;
  virtual void SetDataIndex() = 0;
  virtual void SetIntervalDepths(int ValueIndex, float MinValue, float MaxValue) = 0;
  virtual void SetValueIndex(int Value) = 0;
  // The objects whose undo items an edit without undo must drop first.
  virtual TObjectArray UndoRedoItems() const = 0;
  virtual std::vector<const void*> GetObjects() const = 0;
  virtual float GetTransparency() const = 0;
  virtual void SetTransparency(float Value) = 0;
  virtual int64_t GetStreamDataCount() const = 0;
  // The surface stream at the stream's position: the node list block, then
  // the triangle list block. Reading replaces the nodes and triangles.
  virtual void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) = 0;
  // LandXML "Surface" element (surface/SurfaceLandXML.h); Index is the
  // surface's position among those written. Reading adds to the lists.
  virtual void XMLWrite(int Index, TXMLVesk& XML) = 0;
  virtual void XMLRead(TXMLVesk& XML, const IUpdateUIPtr& UpdateUI) = 0;

  // --- Toe points, trimming, draping and sections: the same for every
  // triangulated surface, worked over GetElements and GetNodes
  // (SurfaceToePoints.cpp, SurfaceSections.cpp).

  // From ToeData's line, rays at its slope on its side to BaseSurface; a toe
  // node where each lands, added to this surface and to ToeData.
  virtual void AddToeNodes(TToePointData& ToeData, const ISurface3D& BaseSurface);
  // A toe node cast from LineNode (a corner of the line) into the node list
  // and ToeData; nothing for nullptr.
  virtual void ToePointAddNode(std::unique_ptr<TNodeToe> ToeNode, TNode3D* LineNode, TToePointData& ToeData);
  // Nodes where triangle edges cross Elevation, then every triangle whose
  // status at Elevation is ElevStatus (or that has no nodes) removed.
  virtual void TrimElev(TElevStatus ElevStatus, double Elevation);
  // Line's nodes become the line as cut by the triangle edges, with surface
  // elevations (NaN off the surface).
  virtual void Drape(TListNode3DLine& Line, const IUpdateUIPtr& UpdateUI);
  // The long section along Line (the caller's); nullptr without a line.
  virtual std::unique_ptr<TSection> ExtractLSection(const TListNode3DLine* Line, const IUpdateUIPtr& UpdateUI);
  // Cross sections along Data's alignment (the caller's); nullptr without an
  // alignment. Data is the caller's and is not changed.
  virtual std::unique_ptr<TXSectionArray> ExtractXSections(const TXSectionData& Data, const IUpdateUIPtr& UpdateUI);
};

using ISurface3DPtr = std::shared_ptr<ISurface3D>;

// glSetData of each surface in order (surfaces read in at once get their
// drawing buffers).
inline void SetSurfacesGLData(const std::vector<ISurface3DPtr>& Surfaces) {
  for (const ISurface3DPtr& surface : Surfaces)
    if (surface) surface->glSetData();
}

template <class N, class E>
class TSurface3D : public virtual ISurface3D {
 public:
  TSurface3D() : FNodes(new N), FElements(new E(FNodes)) {
    if constexpr (requires { FNodes->Elements = FElements; }) FNodes->Elements = FElements;
  }
  ~TSurface3D() override {
    delete FElements;
    delete FNodes;
  }
  TSurface3D(const TSurface3D&) = delete;
  TSurface3D& operator=(const TSurface3D&) = delete;

  E* Elements() const { return FElements; }
  N* Nodes() const { return FNodes; }

  // --- The virtual operations

  int64_t GetStreamDataCount() const override {
    return (FNodes ? FNodes->GetStreamDataCount() : 0) + (FElements ? FElements->GetStreamDataCount() : 0);
  }
  float GetTransparency() const override { return FElements ? FElements->ElementOptions()->Transparency : 0; }
  bool GetVisible() const override { return FVisible; }
  // The previous list is not freed (the caller keeps it).
  virtual void SetElements(E* Value) { FElements = Value; }
  virtual void SetNodes(N* Value) { FNodes = Value; }
  void SetTransparency(float Value) override {
    if (FElements) FElements->ElementOptions()->Transparency = Value;
  }
  // Shows or hides both lists; the surface's own flag stays.
  void SetVisible(bool Value) override {
    FNodes->SetVisible(Value);
    FElements->SetVisible(Value);
  }
  std::vector<const void*> GetObjects() const override {
    return {static_cast<const ISurface3D*>(this), static_cast<const TListData*>(FNodes), static_cast<const TListData*>(FElements)};
  }
  void AutoShade() { FElements->AutoShade(); }
  void glSetData() override {
    FNodes->glSetData();
    FElements->glSetData();
  }
  bool HasRenderData(const IRender* Data) const override {
    return SameRenderObject(Data, static_cast<const ISurface3D*>(this)) || SameRenderObject(Data, FNodes) ||
           SameRenderObject(Data, FElements);
  }
  void InitialiseGraphics() override {
    FNodes->InitialiseGraphics();
    FElements->InitialiseGraphics();
  }
  void Render(const TGLUniforms& Uniforms) override {
    FElements->Render(Uniforms);
    FNodes->Render(Uniforms);
  }

  // --- ISurface3D

  void AddNode(std::unique_ptr<TNode3D> Node) override { FNodes->TListData::Add(std::move(Node)); }
  void AssignTo(ISurface3D& Surface) override { FElements->AssignTo(*Surface.GetElements()); }
  void ClearElementStatus() override { FElements->ClearElementStatus(); }
  void ClearIndices() override {
    FNodes->ClearDataIndex();
    FElements->ClearDataIndex();
  }
  TListElementSurface* GetElements() const override { return FElements; }
  TListNode3D* GetNodes() const override { return FNodes; }
  int GetValueIndex() const override { return FElements->ValueIndex(); }
  bool HasElements() const override { return FElements && FElements->Count() > 0; }
  bool HasNodes() const override { return FNodes && FNodes->Count() > 0; }
  TInElement InArea(const TCoOrd& CoOrd) const override { return FElements->InArea(CoOrd); }
  bool IsNull() const override { return FNodes->Count() == 0; }
  void SetDataIndex() override {
    FNodes->SetDataPos();
    FElements->SetDataPos();
  }
  void SetIntervalDepths(int ValueIndex, float MinValue, float MaxValue) override {
    if (TIntervalShading* shading = FNodes->GetIntervalData(ValueIndex)) {
      shading->SetStartElevation(MinValue);
      shading->SetEndElevation(MaxValue);
    }
  }
  void SetValueIndex(int Value) override {
    FNodes->SetValueIndex(Value);
    FElements->SetValueIndex(Value);
  }
  TObjectArray UndoRedoItems() const override { return {FNodes, FElements}; }

  void DisposeMarkedNodesNoUndo(const TArrayBoolean& MarkedNodes, const IUpdateUIPtr& UpdateUI) override {
    try {
      const TArrayBoolean marked = MarkedElements(MarkedNodes);
      FNodes->ClearElements();
      if (UpdateUI) UpdateUI->UpdateStatus(QStringLiteral("Deleting Elements..."));
      FElements->DisposeChecked(marked);
      if (UpdateUI) UpdateUI->UpdateStatus(QStringLiteral("Deleting nodes..."));
      FNodes->DisposeChecked(MarkedNodes);
    } catch (...) {
      FElements->ResetNodeConnections();
      if (UpdateUI) UpdateUI->ClearStatus();
      throw;
    }
    FElements->ResetNodeConnections();
    if (UpdateUI) UpdateUI->ClearStatus();
  }

  void DisposeMarkedNodesUndo(const TOnUndo& OnUndo, TUndoList& UndoList, TUndoRedo* UndoRedo,
                              const TArrayBoolean& MarkedNodes, const IUpdateUIPtr& UpdateUI) override {
    const TArrayBoolean marked = MarkedElements(MarkedNodes);
    if (UpdateUI) UpdateUI->UpdateStatus(QStringLiteral("Deleting elements connected to nodes..."));
    auto elementsUndo = std::make_shared<TUndoListData>(true, OnUndo, FElements);
    UndoList.Add(elementsUndo);
    FElements->DisposeMarkedData(elementsUndo.get(), UndoRedo, marked);
    if (UpdateUI) UpdateUI->UpdateStatus(QStringLiteral("Deleting nodes..."));
    auto nodesUndo = std::make_shared<TUndoListData>(true, OnUndo, FNodes);
    UndoList.Push(nodesUndo);
    FNodes->DisposeMarkedData(nodesUndo.get(), UndoRedo, MarkedNodes);
  }

  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override {
    if (Action == rwRead) {
      FElements->RemoveAll(nullptr);
      FNodes->RemoveAll(nullptr);
    }
    FNodes->StreamData(Action, Version, Stream, UpdateUI);
    FElements->StreamData(Action, Version, Stream, FNodes, UpdateUI);
    if (Action == rwRead) FNodes->SetValueIndex(FElements->ValueIndex());
  }

  // --- LandXML

  void XMLWrite(int Index, TXMLVesk& XML) override { SurfaceLandXML::XMLWrite(Index, *FNodes, *FElements, XML); }
  void XMLRead(TXMLVesk& XML, const IUpdateUIPtr& UpdateUI) override {
    SurfaceLandXML::XMLRead(*FNodes, *FElements, XML, UpdateUI);
  }
  void XMLWriteSourceData(TXMLVesk& XML) { SurfaceLandXML::XMLWriteSourceData(XML); }
  void XMLWriteBoundary(TXMLVesk& XML) { SurfaceLandXML::XMLWriteBoundary(XML); }

  // --- Rendering, closest items, limits

  void glResetData() override {
    if (GraphicsInitialised()) glSetData();
  }
  bool GraphicsInitialised() const override { return FNodes->GraphicsInitialised() && FElements->GraphicsInitialised(); }
  IDataCoOrd* GetClosest(const TCoOrd& CoOrd) override { return FNodes->GetClosest(CoOrd); }
  TClosestData GetClosestSnap(const TCoOrd& CoOrd, TSnapData* Snap) override { return FNodes->GetClosestSnap(CoOrd, Snap); }
  int GetCount() const override { return FNodes->Count(); }
  void SetCount(int /*Value*/) override {}
  TLocationLimits RenderLimits(int Index) override { return FNodes->CoOrdLimits(Index); }
  TLocationLimits GetCoOrdLimits() override { return FNodes->CoOrdLimits(0); }

  // The nodes when shown, then the triangles and their contours when shown.
  void ExportDXF(TDXF& DXF) override {
    if (FNodes->GetVisible()) FNodes->ExportDXF(DXF);
    if (FElements->GetVisible()) {
      FElements->ExportDXF(DXF);
      FElements->DXFExportContours(FElements->ValueIndex(), DXF);
    }
  }

  // --- Further operations

  TTwoDEdgeList* GetBoundary() { return FElements->GetBoundaryEdgeList(); }
  void InitGraphics() { InitialiseGraphics(); }
  // The greatest Elevation - z over the nodes; -infinity without nodes.
  double MaxDepth(double Elevation) const {
    double depth = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < FNodes->Count(); ++i) depth = std::max(depth, Elevation - FNodes->GetNode(i)->CoOrd.z);
    return depth;
  }

 protected:
  N* FNodes;
  E* FElements;

 private:
  // The triangles of marked nodes as flags; the triangle marks are cleared.
  TArrayBoolean MarkedElements(const TArrayBoolean& MarkedNodes) {
    FNodes->MarkElements(MarkedNodes);
    TArrayBoolean marked = FElements->GetMarkedArray();
    FElements->ClearMarked();
    return marked;
  }

  bool FVisible = true;
};

using TSurface3DTin = TSurface3D<TListNodeSurface, TListElementSurface>;
