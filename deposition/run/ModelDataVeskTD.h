// The document of a tailings-deposition project. It owns every collection
// of the model (terrain strings and boundary strings, surfaces, ponds, beach
// profiles, materials, side slopes, raise elevations, deposition lines,
// paths and points with all their vector lists and the vector sequence,
// target tonnages), wires them together when it is made, streams them in one
// fixed order (the model stream of the project and result files), and does
// what concerns the whole document: clearing, a new project's first items,
// vectors before a run, embankments, deletion checks, the model check, the
// raise results and the drawable data of the view.
//
// Exactly one document lives while the program runs (GlobalModelData, set by
// the main window); it makes the one run-mode record (GlobalRunData).
//
// Ownership: every vector list is made by a line, the path array or the
// point list and handed to DepositionVectorArray, which owns it; the lines,
// paths and points go before the array. The vector sequence and the
// deposition surface's Vectors only refer to the lists.
//
// Model stream (each item its own stored form): strings; boundary strings
// (from 1.3); deposition ponds; surfaces; Int32 deposition surface index
// (-1: none); pond planes; beach profiles; materials; side slopes; raise
// elevations; deposition lines; paths (from 1.14); points; vector sequence
// (against the lines' lists, then the paths' list from 1.14, then the
// points' list); target tonnages (from 1.18); the run settings of surface 0
// when there is one.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "deposition/geometry/DepositionNode.h"
#include "deposition/run/SurfaceDeposition.h"
#include "waterplanes/ModelDataSurface.h"
#include "waterplanes/SurfacePlaneVol.h"

class TArrayBeachProfile;
class TArrayDepositionPond;
class TArrayDepositionVector;
class TArrayDTMString;
class TArrayMaterial;
class TArraySurfacePlaneVol;
class TDTMString;
class TDTMStringCollection;
class TDepositionLineArray;
class TDepositionPathArray;
class TDepositionPond;
class TDepositionVector;
class TListDepositionNodePoint;
class TListDepositionVector;
class TListDepositionVectorSlope;
class TListNode3DLine;
class TListRaiseElev;
class TListTonnage;
class TMaterial;
class TProfileLinear;
class TRaiseElev;
class TRunData;
class TVectorSlope;
class TVectorSlopeArray;
class TVerifyNode;
struct TVectorReferences;

class TModelDataVeskTD : public TModelDataSurface {
 public:
  // The projection over the lookup; the run-mode record made and published
  // as GlobalRunData. Make documents with TModelData::Create<>().
  explicit TModelDataVeskTD(TGetProjectionParams ProjectionParams);
  // GlobalRunData let go (when it is this document's).
  ~TModelDataVeskTD() override;

  // Every collection, wired together, then DataInitialise.
  void CreateData() override;
  // Lines, paths and points before the vector array that owns their lists.
  void FreeData() override;
  // A new project's items: one deposition pond, a linear beach profile (item
  // 0), a side slope, a raise elevation set, a material, a deposition line,
  // a string, a deposition path and a surface (the deposition surface); the
  // surface then lists the vector lists.
  void DataInitialise();
  // Everything emptied; the pool boundary and the projection stay.
  void ClearModelData() override;
  // The model stream at FileVerify's version. Never raises: any error gives
  // False and leaves what was read so far.
  bool StreamData(TModeRW Action, TFileVerify& FileVerify, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;
  // The progress range of a save.
  int64_t StreamDataCount();
  // Surfaces, pond water planes, strings, lines, paths, points, the pool
  // boundary and the vector sequence.
  void RenderAddData(IGLRender& GLRender) override;

  // --- Results of the deposition surface

  // The raise block at the stream's position (version 1.27).
  void WriteResults(TStream& Stream, const IUpdateUIPtr& UpdateUI);
  // The raise block (it finds its own start); False on any error.
  bool ReadResults(TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI);
  // The results gone, the deposition surface back on the ground they were
  // deposited on (TSurfaceDeposition::ClearDepositionResults), the ponds'
  // trial levels forgotten: the next run starts as the first one did.
  void ClearDepositionResults();
  // With results, asks whether to keep them; No clears them. True when it
  // cleared them.
  bool ClearExistingResults(const QString& FileName);

  // --- Vectors and runs

  // The deposition surface's run lists: every line's, the paths', the
  // points'.
  void AddVectorsToSurfaceModel();
  // Without a deposition surface nothing; otherwise every vector disposed
  // and made again by the lines, the paths and the points; slopes and raise
  // elevations marked unchanged.
  void GenerateDepositionVectors();
  // Vectors made again when their data changed, listed on the deposition
  // surface, initialised against the deposition pond, their limits reset.
  void InitialiseRunVectors();
  // Every listed vector back on its start (TDepositionVector::StartOver):
  // a run with no results to go on from raises them from there.
  void StartVectorsOver();
  // The lines' vectors made again when they changed; then their embankments
  // into the deposition surface's embankment results.
  void RunEmbankments(const IUpdateUIPtr& UpdateUI);
  // The same into Results, an array of the caller's that nothing draws
  // meanwhile (a worker builds there and the UI thread takes the lists over
  // when it is done). Nothing without a deposition surface.
  void RunEmbankments(const IUpdateUIPtr& UpdateUI, TArrayEmbankmentFill& Results);
  void InitialiseRunValueArray();
  void ResetVectorMaxiumElevations();
  void SetBoundaryElements();
  void DisposeAllVectors();
  void RemoveVector(TDepositionVector* Vector);
  void RemoveVectors(TListDepositionVectorSlope* Vectors);
  // One of the points', a line's or the paths' vector list.
  bool DepositionVectorListValid(TListDepositionVector* Vectors) const;
  bool HasVectors() const;
  bool VectorDataChanged() const;

  // --- Usage (nullptr counts as used)

  bool RaiseElevUsed(const TRaiseElev* RaiseElev) const;
  // A record leaves the raise table, a material or a side-slope template
  // its array: the vectors that still name it (made before a node, path or
  // point was given another) are disposed and their lists marked changed,
  // so that they are made again. The deletion checks below keep what the
  // nodes, paths and points themselves name.
  void RaiseElevLeaving(const TRaiseElev* RaiseElev);
  void MaterialLeaving(const TMaterial* Material);
  void VectorSlopeLeaving(const TVectorSlope* VectorSlope);
  // The vector lists (a line's with its corner vectors, the paths', the
  // points') in which a vector answers Names are disposed.
  void DisposeVectorsNaming(const std::function<bool(const TVectorReferences&)>& Names);
  bool MaterialUsed(const TMaterial* Material) const;
  bool ProfileUsed(const TProfileLinear* Profile) const;
  bool VectorSlopeUsed(const TVectorSlope* VectorSlope) const;

  // --- Deletion checks: True when the item may go; otherwise the message
  // is shown and nothing changes.

  bool CanRemoveBeachProfile(const TProfileLinear* Profile) const;
  bool CanRemoveMaterial(const TMaterial* Material) const;
  bool CanRemoveString(const TDTMString* DTMString) const;
  bool CanRemoveSurface(const ISurface* Surface) const;
  bool CanRemoveVectorSlope(const TVectorSlope* VectorSlope) const;
  // A raise elevation set that lines, paths or points name would leave them
  // naming a freed set: refused like the others.
  bool CanRemoveRaiseElev(const TRaiseElev* RaiseElev) const;
  // No message: True exactly when there is an active line.
  bool CanRemoveBoundary() const;

  // The checks of Scope into Items; the worst severity (0, 1, 2).
  int Verify(TVerifyScope Scope, TVerifyNode& Items);

  // What the deposition vectors can reach. A vector deposits only while its
  // raise elevation stands above the ground where it starts (its minimum
  // elevation) and at most at its highest raise elevation: one whose start
  // is at or above that height never deposits.
  struct TDepositionReach {
    // The vectors of the lines, the paths and the points.
    int Vectors = 0;
    // Those enabled whose material has a throughput.
    int Runnable = 0;
    // Those of them starting below their highest raise elevation.
    int Reaching = 0;
    // Over the runnable vectors: the lowest start and the highest raise
    // elevation (infinite when there is none).
    double LowestStart;
    double HighestRaise;
  };
  TDepositionReach DepositionReach() const;
  // Why no vector can deposit; empty when one can or none is runnable.
  static QString ReachText(const TDepositionReach& Reach);

  // --- Roles and collections

  TDepositionPond* DepositionPond() const;
  TSurfaceDeposition* DepositionSurface() const;
  std::shared_ptr<TSurfaceDeposition> DepositionSurfacePtr() const;
  // The active surface when it is a deposition surface.
  TSurfaceDeposition* SurfaceModel() const;
  TListNodeSurface* Nodes() const;
  TListElementSurface* Elements() const;
  ISurfacePlaneVolPtr Pond() const;
  TArraySurfaceDeposition* SurfaceModelArray() const { return FSurfaceModelArray; }
  TArrayDTMString* StringArray() const { return Strings.get(); }
  TArraySurfacePlaneVol* PondArray() const { return Ponds.get(); }
  TRunData* RunData() const { return FRunData.get(); }

  static const QString MsgProfileReferenced;
  static const QString MsgStringIsBarrier;
  static const QString MsgSurfaceIsDepositionSurface;
  static const QString MsgVectorSlopeReferenced;
  static const QString MsgRaiseElevReferenced;
  static const QString MsgRetainResults;

  std::unique_ptr<TDTMStringCollection> BoundaryStrings;
  std::unique_ptr<TDepositionLineArray> DepositionLines;
  std::unique_ptr<TListDepositionNodePoint> DepositionNodes;
  std::unique_ptr<TDepositionPathArray> DepositionPaths;
  std::unique_ptr<TArrayDepositionPond> DepositionPondArray;
  std::unique_ptr<TArrayDepositionVector> DepositionVectorArray;
  std::unique_ptr<TListTonnage> ListTonnage;
  std::unique_ptr<TArrayMaterial> Materials;
  std::unique_ptr<TListNode3DLine> PoolBoundary;
  std::unique_ptr<TArrayBeachProfile> Profiles;
  std::unique_ptr<TListRaiseElev> RaiseElevs;
  std::unique_ptr<TVectorSlopeArray> SideSlopes;
  std::unique_ptr<TVecParams> VecParams;

 private:
  void StreamModel(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI);
  // Whether the raises of the sets RaiseFilter lets through (all without
  // one) rise above the ground the tailings are laid on.
  int VerifyReach(const std::function<bool(TRaiseElev*)>& RaiseFilter, TVerifyNode& Items);

  TArraySurfaceDeposition* FSurfaceModelArray = nullptr;
  std::unique_ptr<TRunData> FRunData;
};

// The program's one document; set by the main window, nullptr before.
extern TModelDataVeskTD* GlobalModelData;
