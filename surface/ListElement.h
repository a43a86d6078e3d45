// The owning, drawable lists of elements (triangles or edges) whose nodes
// belong to one node list, which the list never owns: TListElement, the base
// of the triangle list and of the edge lists, and TEdgeList, edges meant to
// close into loops, with a loop orientation worked out on first read and
// drawn as red segments.
//
// An element list's stored block is the visible byte (from 1.2), an Int32
// count and one node-reference record per element (Int32 node count, then
// each node's 1-based number in the node list; 0 for none).
#pragma once

#include <memory>
#include <vector>

#include "geometry/Element.h"
#include "geometry/ListNode3D.h"
#include "render/GLBO.h"
#include "render/ListDataVisual.h"
#include "render/RenderOptions.h"

class TListElement : public TListDataVisual {
 public:
  explicit TListElement(TListNode3D* ANodes) : FNodes(ANodes) {}

  TListNode3D* Nodes() const { return FNodes; }
  virtual void SetNodes(TListNode3D* Value) { FNodes = Value; }
  TElement* GetBaseData() const { return static_cast<TElement*>(TListData::BaseData()); }
  TElement* Element(int Index) const { return static_cast<TElement*>(Items(Index)); }

  // A new element of the list's class, appended, on the list's nodes.
  TElement* Add();
  using TListData::Add;
  // The mean of the elements' mean elevations; 0 when empty or on an error.
  double AverageElevation() const;
  // Index is not used. Empty: the zero box.
  TLocationLimits CoOrdLimits(int Index) override;
  // Frees every element holding Node, then Node from the node list.
  void DeleteNode(TNode3D* Node);
  QString Descriptor() const override { return QStringLiteral("Element"); }
  // Frees every element without touching a node link (their slots are
  // emptied first): for nodes already gone.
  void DisposeNoNodes();
  bool NodeCoIncideWithNode(const TNode3D* Node) const;
  static bool PointsCoIncident(const TCoOrd& CoOrd1, const TCoOrd& CoOrd2);
  // Merges nodes within 1e-4 in plan: elements move to the earlier node and
  // the later one is freed.
  virtual void RemoveDuplicatedNodes();
  // Every element's SetLimits, in parallel.
  void SetLimits();
  // The stored block over NodeList (see the top). Invalid elements are left
  // out of what is written (the list keeps them) and freed after reading
  // (also when a read fails).
  virtual void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, TListNode3D* NodeList,
                          const IUpdateUIPtr& UpdateUI);
  using TListDataVisual::StreamData;
  // Another element list: emptied, given copies of the nodes, then one
  // element per element over them.
  void AssignTo(TListData& DataList) override;

  std::unique_ptr<TRenderOptions> CreatePaintOptions() override;
  QStringList FieldHeadings() const override { return {}; }
  // Element options become the list's own at once and the elements keep the
  // options they have (the replaced options live on with the list, since
  // elements may still draw with them); other options take the base way.
  void SetPaintOptions(std::unique_ptr<TRenderOptions> Value) override;

 protected:
  // The elements lacking a node, freed.
  void DeleteInvalid();
  // The elements with every node.
  int ValidCount() const;

  TListNode3D* FNodes = nullptr;  // not owned

 private:
  std::vector<std::unique_ptr<TRenderOptions>> FReplacedOptions;
};

class TEdgeList : public TListElement {
 public:
  // Red pen of width 3, element borders drawn.
  TEdgeList(bool AClosed, TNodeOrientation AOrientation, TListNode3D* NodeList);
  ~TEdgeList() override;

  // More than two edges and the closed flag.
  bool Closed() const { return Count() > 2 && FClosed; }
  void SetClosed(bool Value) { FClosed = Value; }
  // The loop orientation; worked out (and kept) while eoNone.
  TNodeOrientation Orientation();
  void SetOrientation(TNodeOrientation Value) { FOrientation = Value; }
  TRenderOptionsElement* ElementOptions() { return static_cast<TRenderOptionsElement*>(PaintOptions()); }

  // Every node occurs an even number of times among the edges' nodes.
  bool VerifyClosed() const;
  std::vector<TElement*> EdgesWithNode(const TNode3D* Node) const;
  std::vector<float> NodeVertices() const;

  void glBuffersCreate() override;
  void glBuffersDestroy() override;
  void glSetData() override;
  void Render(const TGLUniforms& Uniforms) override;

 protected:
  std::unique_ptr<TGLBO> VBO;
  TNodeOrientation FOrientation = eoNone;
  bool FClosed = false;
};
