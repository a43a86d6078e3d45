// Deposition lines: node strings of TDepositionNodeLine along which
// tailings are discharged, and the plain node list of such nodes that the
// deposition points derive from.
//
// A line decides on which side the tailings go (DepositionSide) and where
// its vectors move (VectorDirection); for a closed line of three or more
// nodes the stored values mean inside (wsLeft) and outside (wsRight)
// whatever the node order. From the two and the cyclone embankment's run
// flag follows the deposition type. The line turns its nodes into an edge
// list (normals, corners over the surface triangles) that generates the
// slope vectors of its vector list.
//
// Ownership: a line owns its nodes, its edge list and its cyclone
// embankment. Its vector list is the line's own until the line array hands
// it to the model's vector array (TakeVectors), which from then on owns it.
// The vectors of the list may be in the vector sequence: whoever frees them
// takes them out of the sequence first (ClearVectors does, through the
// vector array the line array gives the line).
//
// Stored form of a line: the node string (nodes as TDepositionNodeLine,
// then Closed), ConfineType, the changed flag, before 1.14 two obsolete
// bytes (1, 1), the stored side and direction, the vector type, the two
// auto flags, from 1.23 Enabled, the vector list's block, from 1.1 the
// cyclone embankment's block. The changed flag survives a save, so vectors
// out of date when saved are made again after loading.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/IUpdateUI.h"
#include "deposition/geometry/DepositionNodeLine.h"
#include "deposition/geometry/ListDepositionVectorSlope.h"
#include "deposition/geometry/ListEdgeDeposition.h"
#include "geometry/ListNode3DLine.h"
#include "surface/Surface.h"

class TArrayDepositionVector;
class TDTMString;
class TEmbankmentCyclone;
class TListFillEmbankment;
class TVerifyNode;

enum TConfinementType : uint8_t { ctAll, ctDefined };

// Asks the user for one of the model's vector slopes; answers Current when
// cancelled. Installed by the program (ui/DlgVectorSlope.h); without one
// the first slope is taken.
using TVectorSlopePicker = std::function<TVectorSlope*(TVectorSlope* Current, TVectorSlopeArray* Slopes)>;
TVectorSlopePicker SetVectorSlopePicker(TVectorSlopePicker Picker);
TVectorSlope* PickVectorSlope(TVectorSlope* Current, TVectorSlopeArray* Slopes);

// The grid columns 3 to 6 of deposition nodes, shared by lines, node lists
// and the point list.
namespace DepositionNodeColumns {
QString Heading(int Col);
QString FieldToString(TFormatData* Formats, TDepositionNodeLine* Node, int Field);
// Reads Text for Field into Node (growing the model's lists as the class
// comment of DepositionNodeLine.h says).
void StringToField(TFormatData* Formats, TDepositionNodeLine* Node, int Field, const QString& Text);
}  // namespace DepositionNodeColumns

class TListDepositionNodeLine : public TListNode3D {
 public:
  explicit TListDepositionNodeLine(TVecParams* AVecParams);
  ~TListDepositionNodeLine() override;

  std::unique_ptr<TListData> NewList() const override;
  // A node with the first material and slope, each made when there is none.
  std::unique_ptr<TData> NewData() override;
  void InitialiseDataFormats() override;
  QString GetColHeading(int Col) const override;
  QStringList FieldHeadings() const override;
  QString FieldToString(int Record, int Field) override;
  void StringToField(int Record, int Field, const QString& Text) override;
  void InitialiseGraphics() override;
  // New nodes take the fixed elevation of the node-generation settings.
  double DefaultElevation() override;
  // A node added at a point of the view takes its elevation as the
  // node-generation settings say (GenerateElevation).
  IDataCoOrd* AddCoOrd(const TCoOrd& CoOrd) override;

  // The deposition surface's elevation at a plan position, NaN off it; set
  // by the model that owns the list. Without it "Elevation From Surface"
  // leaves the elevations as given.
  std::function<double(const TCoOrd&)> SurfaceElevation;
  // Node's elevation by the node-generation settings: from the surface under
  // it (when there is surface there), or the known elevation for a node
  // New to the list. A node's position typed into the grid places it too.
  void GenerateElevation(TNode* Node, bool New);

  bool HasMaterial(const TMaterial* Material) const;
  bool HasRaiseElev(const TRaiseElev* RaiseElev) const;
  bool HasSideSlope(const TVectorSlope* Slope) const;
  bool SideSlopeDefined() const;
  // Nodes but no vectors, the list changed, or a node's vector data did.
  bool VectorDataChanged() const;

  TDepositionNodeLine* Node(int Index) const { return static_cast<TDepositionNodeLine*>(Items(Index)); }
  TDepositionNodeLine* BaseData() const { return static_cast<TDepositionNodeLine*>(TListData::BaseData()); }
  TDepositionNodeLine* FinalData() const { return static_cast<TDepositionNodeLine*>(TListData::FinalData()); }

  // Hands the vector list to its owner (the model's vector array); the list
  // stays this list's Vectors.
  std::unique_ptr<TListDepositionVectorSlope> TakeVectors() { return std::move(FOwnedVectors); }

  TVecParams* VecParams;
  // The vector list (created by the point list); owned by FOwnedVectors
  // until TakeVectors.
  TListDepositionVectorSlope* Vectors = nullptr;

 protected:
  std::unique_ptr<TRenderOptions> CreatePaintOptions() override;
  std::unique_ptr<TListDepositionVectorSlope> FOwnedVectors;
};

class TDepositionLine : public TListNode3DLine {
 public:
  TDepositionLine(TVectorType AVectorType, TVecParams* AVecParams);
  ~TDepositionLine() override;

  std::unique_ptr<TListData> NewList() const override;
  std::unique_ptr<TData> NewData() override;
  QString Descriptor() const override { return QStringLiteral("Deposition Line"); }
  void InitialiseDataFormats() override;
  QString GetColHeading(int Col) const override;
  QStringList FieldHeadings() const override;
  QString FieldToString(int Record, int Field) override;
  // A node typed, pasted over or put back by an undo (its place or its
  // references) leaves the vectors made from it out of date: the line is
  // marked changed.
  void StringToField(int Record, int Field, const QString& Text) override;
  TUndoPtr ClipboardPaste(int Index, const QString& Text, const TOnUndo& OnUndo) override;
  void OnUndo() override;
  std::unique_ptr<TDataGenerate> GetDataGenerate() override { return std::make_unique<TDataGenerate>(); }
  // New nodes take the fixed elevation of the line's node-generation settings.
  double DefaultElevation() override;
  // A node added at a point of the view takes its elevation as the line's
  // node-generation settings say (GenerateElevation).
  IDataCoOrd* AddCoOrd(const TCoOrd& CoOrd) override;
  // The deposition surface's elevation at a plan position, NaN off it; set
  // by the line array that makes the line. Without it "Elevation From
  // Surface" leaves the elevations as given.
  std::function<double(const TCoOrd&)> SurfaceElevation;
  // A node's elevation by the line's settings, as for deposition points.
  void GenerateElevation(TNode* Node, bool New);

  // Adding marks the line changed (not while it is streamed).
  TNode3D* Add(const TCoOrd& CoOrd) override;
  using TListNode3DLine::Add;
  // Clears the vectors, then deletes; marks the line changed.
  void DeleteIndexAndFree(int Index) override;
  void RemoveAll(const TIndexValid& Valid) override;
  using TListNode3DLine::RemoveAll;
  // The edges and vectors point at the nodes: every other way a node leaves
  // the line (taken out for an undo item, which may free it later, or freed
  // by a deletion of many) clears them first too, and marks the line
  // changed. Deletions of many therefore go node by node.
  void Delete(int64_t Index) override;
  void DisposeChecked(const TArrayBoolean& DataChecked) override;
  void DisposeMarkedData(TUndoList* UndoList, TUndoRedo* UndoRedo, const TArrayBoolean& MarkedData) override;
  bool TakesOutInBulk() const override { return false; }
  // A node put back (an undo) makes the vectors out of date.
  void Insert(int Index, IData* Data) override;
  using TListNode3DLine::Insert;
  void ChildDataChanged(int Index, TData* Data) override;
  bool GetDataChanged() const override;

  void glSetData() override;
  void InitialiseGraphics() override;
  void Render(const TGLUniforms& Uniforms) override;
  void SetProperties(TValueListStrings& Editor) override;
  void GetProperties(TValueListStrings& Editor) override;

  // --- Sides and type

  // The effective side and direction (see the class comment).
  TWhichSide DepositionSide() const;
  void SetDepositionSide(TWhichSide Value) { FDepositionSide = Value; }
  TWhichSide StoredDepositionSide() const { return FDepositionSide; }
  TWhichSide VectorDirection() const;
  // Stores the direction; when the line is then raised vertically, every
  // node's vector slope is cleared.
  void SetVectorDirection(TWhichSide Value);
  // Stores the direction alone: the nodes keep their vector slopes.
  void StoreVectorDirection(TWhichSide Value) { FVectorDirection = Value; }
  TWhichSide StoredVectorDirection() const { return FVectorDirection; }
  TDepositionType GetDepositionType() const;
  // Pushes the type to the vectors and the edges (nothing is stored here).
  void SetDepositionType(TDepositionType Value);
  // Re-applies the derived type: callers do it after changing a side, the
  // auto flags, the node order or the embankment's run flag.
  void UpdateDepositionType() { SetDepositionType(GetDepositionType()); }
  bool Enabled() const { return FEnabled; }
  // Also every vector of the line.
  void SetEnabled(bool Value);
  TVectorType VectorType() const { return FVectorType; }
  void SetVectorType(TVectorType Value);

  // --- Slopes

  // The first node's slope; nullptr without nodes.
  TVectorSlope* VectorSlope() const;
  void SetSideSlope(TVectorSlope* Slope);
  // Slopeless nodes get the first slope met, else a new 0.4 slope (empty
  // array), the one slope, or the user's pick; then UpdateEmbankmentSlope.
  void EnsureSideSlopes(TVectorSlopeArray* SideSlopes);
  // The mean slope of the nodes that have one; 0 when none has.
  double Slope() const;
  void UpdateEmbankmentSlope();
  // With a running embankment, more than two nodes and SideSlopes: a new
  // slope of that value added to SideSlopes and given to every node.
  void NewSideSlope(double Value, TVectorSlopeArray* SideSlopes);

  // --- Vectors

  // Rebuilds the edge list over the nodes (corners over Elements when
  // given) and hands it to the vector list.
  void GenerateDepositionEdgeList(TListElementSurface* Elements);
  // The same with the terrain's outline as the caller has it (see
  // TListEdgeDeposition::CornerBoundary).
  void GenerateDepositionEdgeList(TListElementSurface* Elements, const TTwoDEdgeList* Boundary);
  // Edge list, vectors, their limits; clears DataChanged when it succeeds.
  void GenerateDepositionVectors(TListElementSurface* Elements);
  void GenerateDepositionVectors(TListElementSurface* Elements, const TTwoDEdgeList* Boundary);
  // The same for a line whose vectors have already left the sequence.
  void RegenerateDepositionVectors(TListElementSurface* Elements, const TTwoDEdgeList* Boundary);
  void ResetVectorLimits(TListElementSurface* Elements);
  // Takes the vectors out of the vector sequence (when the line knows the
  // vector array) and frees them, and empties the edge list.
  void ClearVectors();
  // A vector or a corner vector of the edges answers Names (it names a
  // raise record, a material or a template that is leaving the model).
  bool VectorsName(const std::function<bool(const TVectorReferences&)>& Names) const;
  bool HasVectors() const { return DepositionVectors && DepositionVectors->BaseData(); }
  bool HasDepositionVectors() const { return HasVectors(); }
  bool VectorDataChanged() const;
  void InitialiseVectors(int Index, const std::shared_ptr<TElevationPond>& Pond);
  std::unique_ptr<TListDepositionVectorSlope> TakeVectors() { return std::move(FOwnedVectors); }

  // --- Queries

  bool HasMaterial(const TMaterial* Material) const;
  bool HasRaiseElev(const TRaiseElev* RaiseElev) const;
  bool HasSideSlope(const TVectorSlope* Slope) const;
  bool InElementArea(TListElementSurface* Elements) const;
  // Over the nodes' records; NaN without nodes.
  double MaxRaiseElevElevation() const;
  double Max_MinRaiseElevElevation() const;
  double MinRaiseElevElevation() const;
  double Min_MaxRaiseElevElevation() const;

  // --- Embankment

  bool RunEmbankment() const;
  // Raises the cyclone embankment into FillList over BaseModel (the
  // calling thread; see DepositionLineArray.h).
  void GenerateEmbankments(const IUpdateUIPtr& UpdateUI, TListFillEmbankment* FillList, const ISurfacePtr& BaseModel);
  // The crest string at an elevation (the caller's).
  std::unique_ptr<TDTMString> GetDTMString(double Elevation, TListElementSurface* Elements);

  // --- Store and check

  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, ISurface* Surface,
                  TListRaiseElev* RaiseElevs, TVectorSlopeArray* SideSlopes, TArrayMaterial* Materials,
                  const IUpdateUIPtr& UpdateUI);
  using TListNode3DLine::StreamData;
  int Verify(int ListIndex, TVerifyNode& TreeItem, TVectorSlopeArray* SideSlopes, ISurface* Surface);
  int VerifyEmbankment(TVectorSlopeArray* SideSlopes, TVerifyNode& TreeItem);

  TDepositionNodeLine* Node(int Index) const { return static_cast<TDepositionNodeLine*>(Items(Index)); }
  TDepositionNodeLine* BaseData() const { return static_cast<TDepositionNodeLine*>(TListData::BaseData()); }
  TDepositionNodeLine* FinalData() const { return static_cast<TDepositionNodeLine*>(TListData::FinalData()); }

  bool AutoDepositionSide = true;
  bool AutoVectorDirection = true;
  TVecParams* VecParams;
  TConfinementType ConfineType = ctAll;
  std::unique_ptr<TEmbankmentCyclone> CycloneEmbankment;
  // The vector list (see the class comment for its owner).
  TListDepositionVectorSlope* DepositionVectors = nullptr;
  std::unique_ptr<TListEdgeDeposition> EdgeList;
  // The model's vector array, when the line array made the line; not owned.
  TArrayDepositionVector* DepositionVectorArray = nullptr;

 protected:
  std::unique_ptr<TRenderOptions> CreatePaintOptions() override;

 private:
  static TWhichSide Swap(TWhichSide Side);
  void MarkChanged();
  // The downstream side the embankment is built on.
  TWhichSide DownstreamSide() const;

  bool FEnabled = true;
  TVectorType FVectorType;
  TWhichSide FDepositionSide = wsLeft;
  TWhichSide FVectorDirection = wsLeft;
  std::unique_ptr<TListDepositionVectorSlope> FOwnedVectors;
};
