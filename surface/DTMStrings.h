// Strings drawn on the terrain model: TDTMString, a node string with its own
// pens, offered node generation, the boundary test, conversions to and from
// edge lists, joining, offsets, the surface slope from a string and the
// obtuse-corner node count; and TArrayDTMString, the document's array of
// them with one active.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "geometry/ListNode3DLine.h"
#include "surface/ArrayListNode3DLine.h"

class TTwoDEdgeList;

enum TStringJoinMode : uint8_t { jmFirstToFirst, jmFirstToLast, jmLastToFirst, jmLastToLast };

class TDTMString : public TListNode3DLine {
 public:
  // An open, empty string; its pens are made with its paint options.
  TDTMString() = default;

  std::unique_ptr<TListData> NewList() const override;
  // Offsets and copies of a DTM string are DTM strings.
  std::unique_ptr<TListNode3DLine> CloneEmpty() const override;
  QString Descriptor() const override { return QStringLiteral("String"); }
  // Strings offer node generation (from the model or a fixed elevation).
  std::unique_ptr<TDataGenerate> GetDataGenerate() override { return std::make_unique<TDataGenerate>(); }
  // A blue line of width 2, red when active.
  virtual void InitialisePaintOptions(TRenderOptions& Options);

  // Closed with more than two nodes.
  bool IsBoundary() const { return Count() > 2 && Closed(); }
  // The chains of Edges traced into new strings (the caller's).
  static std::vector<std::unique_ptr<TDTMString>> GetStrings(const TTwoDEdgeList& Edges);
  // A new edge list of the string's segments (the closing one too when
  // closed with more than two nodes); made by EdgeListRef, nullptr without it.
  using TEdgeListRef = std::function<std::unique_ptr<TTwoDEdgeList>(bool Closed, TNodeOrientation Orientation)>;
  std::unique_ptr<TTwoDEdgeList> GenerateEdgeList(const TEdgeListRef& EdgeListRef) const;
  static TEdgeListRef TwoDEdgeListRef();
  // Copies of DTMString's nodes at one end of this string; DTMString stays.
  void JoinString(TStringJoinMode JoinMode, const TDTMString& DTMString);
  // The parallel string at Distance on Side; nullptr for fewer than two
  // nodes.
  std::unique_ptr<TDTMString> Offset(TWhichSide Side, double Distance) const;
  // Every node of Nodes takes the elevation of its foot on this string (or
  // of the nearest node) plus Slope times the plan distance to it.
  void SetSurfaceSlope(double Slope, TListNode3D* Nodes) const;
  // The nodes a toe line turns an obtuse corner with: one per 10 degrees
  // without a slope, else the arc of the slope's run over the spacing; at
  // least 3.
  static int32_t ObtuseToeIncrements(double NodeSpacing, double HeightDifference, double uVectorSlope,
                                     const TVector3& StartVector, const TVector3& EndVector);

 protected:
  std::unique_ptr<TRenderOptions> CreatePaintOptions() override;
};

class TArrayDTMString : public TArrayListNode3DLine<TDTMString> {
 public:
  // New strings (grids, the DXF import, the stream) are DTM strings.
  std::unique_ptr<TDTMString> CreateList(int ListType) override;

  // The active string; nullptr for an empty array.
  TDTMString* ActiveData();
  // Puts Value at the active index (when that is an index of the array) and
  // hands back the string it replaces (not freed).
  std::unique_ptr<TDTMString> SetActiveData(std::unique_ptr<TDTMString> Value);

  // DTMString's offset added to the array and answered; nullptr (nothing
  // added) for a string of fewer than two nodes.
  TDTMString* AddParallel(const TDTMString& DTMString, TWhichSide Side, double Distance);
  bool HasBoundary() const;
  // Some string holds more than one node.
  bool HasStrings() const;
  // Some string holds a node (and is visible, when asked).
  bool StringsHaveNodes(bool CheckVisibility) const;
};
