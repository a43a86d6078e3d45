// Deposition paths: node strings on the terrain along which tailings are
// discharged as one stream from the low end. Each path of two or more
// nodes becomes one path vector (DepositionVectorPath.h) at generation.
//
// The path array owns the paths and creates the path vector list, which
// the model hands to its vector array (TakeVectors), the owner from then
// on. A path's Vector is a reference into that list, valid until the list
// is next emptied.
//
// Stored form of a path: the node string (nodes, Closed), Int32 raise record
// number (1-based, 0 none), Int32 material index (0-based, -1 none), from
// 1.15 ExtendStartElevation, ExtendEndElevation (bytes) and
// ElevationOffset (Double), from 1.18 UseMinSlope, UseMaxSlope (bytes),
// MinSlope, MaxSlope (Doubles, as stored), from 1.23 Enabled (byte) and
// DepositionOrder (Single). The array is stored only from 1.14: Int32
// count, from 1.16 the changed flag, per path a kind byte (0) and the path,
// then the path vector list.
#pragma once

#include <memory>

#include "deposition/geometry/DepositionNode.h"
#include "deposition/geometry/DepositionVectorPath.h"
#include "render/ArrayListData.h"
#include "surface/DTMStrings.h"

class TArrayDepositionVector;
class TArraySurface;
class TVerifyNode;

class TDepositionPath : public TDTMString {
 public:
  TDepositionPath(TVecParams* AVecParams, TArraySurface* SurfaceModelArray = nullptr);

  std::unique_ptr<TListData> NewList() const override;
  QString Descriptor() const override { return QStringLiteral("Deposition Path"); }
  void InitialisePaintOptions(TRenderOptions& Options) override;
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;

  bool Valid() const { return Count() > 1; }
  // Clears DataChanged; nullptr (Vector unchanged) without nodes, else a
  // new path vector (the caller adds it to a list, which owns it).
  std::unique_ptr<TDepositionVectorPath> GenerateVector();
  // The elevation of vector node Node standing for PathNode: the path
  // node's elevation plus the offset, bounded by the slopes from the vector
  // node before it.
  double Elevation(const TNode3D* Node, const TNode3D* PathNode) const;
  bool IncreasingElevation() const;
  bool CanExtendStartElevation() const;
  bool CanExtendEndElevation() const;
  bool HasMaterial(const TMaterial* AMaterial) const { return AMaterial == Material; }
  bool HasRaiseElev(const TRaiseElev* ARaiseElev) const { return ARaiseElev == RaiseElev; }
  int Verify(int ListIndex, TVerifyNode& RootNode);

  TArrayMaterial* Materials() const { return VecParams ? VecParams->Materials : nullptr; }
  TListRaiseElev* RaiseElevations() const { return VecParams ? VecParams->RaiseElevations : nullptr; }
  int MaterialIndex() const;
  // The material at N (none for a negative N), growing the materials when
  // N is beyond them (capped, asking first when ten or more would be made;
  // refused: nothing changes). A new material marks the path changed.
  void SetMaterialIndex(int N);
  int RaiseElevNo() const;
  void SetRaiseElevNo(int N);
  // The model's raise table changed, or the path did.
  bool VectorDataChanged() const;

  float DepositionOrder() const { return FDepositionOrder; }
  void SetDepositionOrder(float Value) { FDepositionOrder = Value; }
  double ElevationOffset() const { return FElevationOffset; }
  void SetElevationOffset(double Value) { FElevationOffset = Value; }
  bool Enabled() const { return FEnabled; }
  // Also the vector's flag.
  void SetEnabled(bool Value);
  bool ExtendEndElevation() const { return FExtendEndElevation; }
  void SetExtendEndElevation(bool Value) { FExtendEndElevation = Value; }
  bool ExtendStartElevation() const { return FExtendStartElevation; }
  void SetExtendStartElevation(bool Value) { FExtendStartElevation = Value; }
  // The size of the stored slopes.
  double MaxSlope() const { return std::fabs(FMaxSlope); }
  void SetMaxSlope(double Value) { FMaxSlope = Value; }
  double MinSlope() const { return std::fabs(FMinSlope); }
  void SetMinSlope(double Value) { FMinSlope = Value; }
  // The flag, and only while the stored maximum exceeds the stored minimum.
  bool UseMaxSlope() const { return FUseMaxSlope && FMaxSlope > FMinSlope; }
  void SetUseMaxSlope(bool Value) { FUseMaxSlope = Value; }
  bool UseMinSlope() const { return FUseMinSlope; }
  void SetUseMinSlope(bool Value) { FUseMinSlope = Value; }
  TDepositionVector* Vector() const { return FVector; }
  void SetVector(TDepositionVector* Value) { FVector = Value; }

  TMaterial* Material = nullptr;
  TRaiseElev* RaiseElev = nullptr;

 private:
  float FDepositionOrder = 1.0f;
  double FElevationOffset = 0;
  bool FEnabled = true;
  bool FExtendEndElevation = false;
  bool FExtendStartElevation = false;
  double FMaxSlope = 0;
  double FMinSlope = 0;
  bool FUseMaxSlope = false;
  bool FUseMinSlope = false;
  TDepositionVector* FVector = nullptr;
  TVecParams* VecParams;
};

class TDepositionPathArray : public TArrayListData<TDepositionPath> {
 public:
  TDepositionPathArray(TArrayDepositionVector* ADepositionVectorArray, TVecParams* AParams,
                       TArraySurface* ASurfaceModelArray);
  ~TDepositionPathArray() override;

  std::unique_ptr<TDepositionPath> CreateList(int ListType) override;
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;
  TDepositionPath* ActiveData() const { return GetDataArray(ActiveIndex()); }
  TDepositionPath* Path(int Index) const { return GetDataArray(Index); }

  // Nothing while vectors exist and nothing changed; else the path vectors
  // leave the sequence, are made again and go back (also on failure).
  void GenerateDepositionVectors();
  void GenerateVectors();
  void DisposeAllVectors();
  bool VectorDataChanged() const;
  bool HasVectors() const { return Vectors && Vectors->BaseData(); }
  bool HasVectorData() const;
  void InitialiseVectors(const std::shared_ptr<TElevationPond>& Pond);
  bool HasMaterial(const TMaterial* Material) const;
  bool HasRaiseElev(const TRaiseElev* RaiseElev) const;
  void Scale(const TCoOrd& Factors);
  void Translate(const TCoOrd& Offset);
  TClosestData Snap(const TCoOrd& CoOrd, TSnapData* SnapData);
  IRenderInit* GetGraphData(int Index) const { return GetDataArray(Index); }
  // "Deposition Paths" with a child per path; the worst severity.
  int Verify(TVerifyNode& TreeNodes);
  // Hands the vector list to the model's vector array.
  std::unique_ptr<TListDepositionVectorPath> TakeVectors() { return std::move(FOwnedVectors); }

  TListDepositionVectorPath* Vectors;

 protected:
  TArraySurface* SurfaceModelArray;

 private:
  TArrayDepositionVector* DepositionVectorArray;
  TVecParams* VecParams;
  std::unique_ptr<TListDepositionVectorPath> FOwnedVectors;
};
