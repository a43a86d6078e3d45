// Edge containers over plan edges (TTwoDEdge). TTwoDEdgeList owns its edges
// and represents boundaries as loops built by toggling: adding an edge that
// is already there (either direction) removes it, so the edges of a set of
// triangles leave exactly the set's boundary. It answers the area contract
// and crossing questions. TListTwoDEdge is a plain ordered list of edge
// references, owning them or not, that joins a bag of edges into polylines.
#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/Edge.h"
#include "geometry/IBoundary.h"
#include "geometry/PolyLine.h"
#include "surface/ListElement.h"

class TElement2D;
class TListNode3DLine;
class TListTwoDEdge;

class TTwoDEdgeList : public TEdgeList, public virtual IBoundary {
 public:
  TTwoDEdgeList(bool AClosed, TNodeOrientation AOrientation, TListNode3D* NodeList)
      : TEdgeList(AClosed, AOrientation, NodeList) {}

  std::unique_ptr<TListData> NewList() const override;
  std::unique_ptr<TData> NewData() override;
  TTwoDEdge* Edge(int Index) const { return static_cast<TTwoDEdge*>(Items(Index)); }
  TTwoDEdge* GetBaseData() const { return static_cast<TTwoDEdge*>(TListData::BaseData()); }
  TTwoDEdge* GetFinalData() const { return static_cast<TTwoDEdge*>(TListData::FinalData()); }

  // --- Editing

  // With TestEdge, an edge of the same two nodes (either direction) is freed
  // instead and the answer is nullptr; otherwise a new edge Node1 -> Node2 is
  // appended.
  TTwoDEdge* Add(TNode3D* Node1, TNode3D* Node2, bool TestEdge);
  using TListElement::Add;
  // The same toggle, the new edge inserted before Data (appended without it).
  TTwoDEdge* Insert(IData* Data, TNode3D* Node1, TNode3D* Node2);
  using TListElement::Insert;
  // The element's edges, toggled.
  void AddElement(const TElement& Element);
  // The segments of a string of at least three nodes, toggled; its closing
  // segment too when this list is closed by then.
  void AddLine(const TListNode3DLine* Line);
  // A new list (the caller's) of the edges in chain order, toggled.
  std::unique_ptr<TTwoDEdgeList> CopyEdgeList();
  // Every loop reversed: the edges' nodes exchange and the order of the
  // edges turns round (in the chain and in the list).
  void ChangeOrientation();
  // A triangle (the caller's, linked to no node and in no list) with one
  // corner per edge: each edge's start node along the chain.
  std::unique_ptr<TElement2D> GenerateElement() const;
  // A new non-owning list of the edges.
  std::unique_ptr<TListTwoDEdge> GetListTwoDEdge() const;
  // The edges joined into polylines; nullptr when empty.
  std::unique_ptr<TListPolyLine> GetPolyLines() const;

  // --- The area contract

  bool Open() const override { return !Closed(); }
  double Area2D() const override;
  TLocationLimits GetLimits() const override;
  // Crossing count of the half-open straddle rule, boundary detected on
  // non-horizontal edges; ieOut for a list that is not closed.
  TInElement PointInArea(const TCoOrd& CoOrd) const override;

  // --- Queries

  bool ElementNodeInArea(const TElement2D& Element) const;
  bool ListInListArea(const TTwoDEdgeList* List) const;
  // On the infinite line of some edge.
  bool PointOnBoundary(const TCoOrd& CoOrd) const;
  // The first edge holding CoOrd on its line and in its box.
  TTwoDEdge* PointOnEdge(const TCoOrd& CoOrd) const;
  // The nearest edge line (squared distance in Single, first of equals).
  TTwoDEdge* ClosestEdge(const TCoOrd& CoOrd) const;
  bool Intersection(const TCoOrd (&LineCoOrds)[2]) const;
  bool Intersection(const TTwoDEdge& Line) const;
  std::vector<TTwoDEdge*> IntersectionEdges(const TCoOrd (&LineCoOrds)[2]) const;
  bool HasDuplicatedEdge() const;
  // Each edge's end is the next edge's start.
  bool Sorted() const;
  std::vector<TNode3D*> NodesConnectedToNode(const TNode3D* Node) const;
  // Whether a new element edge may be drawn: its mid-point not inside and no
  // proper crossing with an edge.
  bool ValidElementEdge(const TCoOrd (&EdgeCoOrds)[2]) const;
  static double IncludedAngle(const TVector3& StartVector, const TVector3& EndVector, TNodeOrientation Orientation);

 protected:
  // An edge that enters the list by any other way than this list's own
  // editing (a read, an undo, a merge) leaves the pair index to be rebuilt.
  void DataEntered(TData* Data) override;

 private:
  // The index of the edge of these two nodes (either direction), the first
  // in list order when several are; -1.
  int FindEdge(const TNode3D* Node1, const TNode3D* Node2) const;

  // The edges by their unordered node pair, so that a toggle costs the same
  // for a boundary of ten edges or of a million. It is an index only: built
  // from the list on the first search, kept by Add and Insert, and built
  // again whenever the list changed by another way (a count it does not
  // expect, an edge entering from elsewhere, an edge whose nodes no longer
  // match its key).
  struct TPairHash {
    std::size_t operator()(const std::pair<const TNode3D*, const TNode3D*>& Key) const noexcept;
  };
  using TPairIndex = std::unordered_map<std::pair<const TNode3D*, const TNode3D*>, TTwoDEdge*, TPairHash>;
  static std::pair<const TNode3D*, const TNode3D*> PairKey(const TNode3D* Node1, const TNode3D* Node2) {
    return Node1 < Node2 ? std::make_pair(Node1, Node2) : std::make_pair(Node2, Node1);
  }
  void BuildPairIndex() const;
  bool PairIndexCurrent() const { return FPairIndexValid && FPairIndexCount == Count(); }
  // The new edge Edge (already in the list, nodes set) joins the index.
  void PairIndexAdded(TTwoDEdge* Edge);
  // The edge about to be freed leaves the index.
  void PairIndexRemoving(const TTwoDEdge* Edge);

  mutable TPairIndex FPairIndex;
  mutable int FPairIndexCount = 0;
  mutable bool FPairIndexValid = false;
  // Some key names more than one edge: a removal rebuilds the index.
  mutable bool FPairIndexShared = false;
  // Inside Add or Insert: entering edges are this list's own.
  bool FEditing = false;
};

class TListTwoDEdge {
 public:
  explicit TListTwoDEdge(bool AOwnsData) : OwnsData(AOwnsData) {}
  ~TListTwoDEdge();
  TListTwoDEdge(const TListTwoDEdge&) = delete;
  TListTwoDEdge& operator=(const TListTwoDEdge&) = delete;

  int Count() const { return static_cast<int>(Items.size()); }
  TTwoDEdge* operator[](int Index) const { return Items[static_cast<std::size_t>(Index)]; }
  void Add(TTwoDEdge* Edge) { Items.push_back(Edge); }
  // BaseEdge and every edge after it along Next.
  void AddEdges(TTwoDEdge* BaseEdge);
  // Some edge of the two nodes, either direction.
  bool ContainsEdge(const TNode3D* StartNode, const TNode3D* EndNode) const;
  // Some edge running the other way: Edge's end to Edge's start.
  bool ContainsEdge(const TTwoDEdge& Edge) const;
  // Frees every edge, whatever OwnsData says, and empties the list.
  void DeleteData();
  // Frees the edge at Index and removes the entry.
  void DisposeItem(int Index);
  // The edges joined into polylines (singular edges dropped); the list ends
  // empty, the edges not freed. nullptr for an empty list.
  std::unique_ptr<TListPolyLine> GeneratePolyLines();
  // The edges joined head to tail into node strings made by CreateLine (they
  // belong to whoever CreateLine gives them to). A string grows forward only:
  // an edge leading into its first node starts a string of its own. The list
  // ends empty, the edges not freed.
  void GenerateStrings(const std::function<TListNode3DLine*()>& CreateLine);

  bool OwnsData;
  std::vector<TTwoDEdge*> Items;
};
