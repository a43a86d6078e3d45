// All deposition lines of the model. Every line it makes hands its vector
// list to the model's vector array (which owns it from then on) and knows
// that array, so its vectors leave the vector sequence before they are
// freed. Regenerating vectors touches only lines that changed or have none,
// and always puts their vectors back into the sequence, also when a line
// fails.
//
// Stored form: Int32 line count, then per line a type byte (0) and the
// line (DepositionLine.h); no changed-flag byte.
#pragma once

#include "deposition/geometry/DepositionLine.h"
#include "render/ArrayListData.h"

class TArrayEmbankmentFill;

class TDepositionLineArray : public TArrayListData<TDepositionLine> {
 public:
  TDepositionLineArray(TArrayDepositionVector* ADepositionVectorArray, TVecParams* AVecParams);

  // A boundary line on VecParams whose vector list joins the vector array.
  std::unique_ptr<TDepositionLine> CreateList(int ListType) override;
  // The line's vectors leave the sequence and are freed first.
  void DeleteList(int Index) override;
  void RemoveAll() override;
  TDepositionLine* ActiveData() const { return GetDataArray(ActiveIndex()); }
  TDepositionLine* Line(int Index) const { return GetDataArray(Index); }
  // Handed to every line made here (TDepositionLine::SurfaceElevation).
  std::function<double(const TCoOrd&)> SurfaceElevation;

  void GenerateDepositionVectors(ISurface* Surface);
  // Raises the cyclone embankment of every line that runs one, one fill
  // list per such line; UpdateUI is finalised however it ends.
  void RunEmbankments(const IUpdateUIPtr& UpdateUI, TArrayEmbankmentFill& EmbankmentResults,
                      const ISurfacePtr& SurfaceModel);
  int Verify(TVectorSlopeArray* VectorSlopes, ISurface* SurfaceModel, TVerifyNode& Items);
  void StreamData(TModeRW Action, TFileVersion Version, ISurface* SurfaceModel, TStream& Stream,
                  const IUpdateUIPtr& UpdateUI);

  std::vector<TListDepositionVector*> DepositionVectorsArray() const;
  std::vector<TListDepositionVector*> Vectors() const { return DepositionVectorsArray(); }
  void DisposeAllVectors();
  bool HasMaterial(const TMaterial* Material) const;
  bool HasRaiseElev(const TRaiseElev* RaiseElev) const;
  bool HasSideSlope(const TVectorSlope* Slope) const;
  bool HasVectors() const;
  bool RunEmbankment() const;
  bool VectorDataChanged() const;
  bool HasVectorList(const TListDepositionVector* VectorList) const;
  int CycloneEmbankmentRaiseIncrements() const;
  void InitialiseVectors(const std::shared_ptr<TElevationPond>& Pond);
  void ResetVectorMaximumElevations(TListElementSurface* Elements);
  void Scale(const TCoOrd& Factors);
  void Translate(const TCoOrd& Offset);
  TClosestData Snap(const TCoOrd& CoOrd, TSnapData* SnapData);
  IRenderInit* GetGraphData(int Index) const;

  TArrayDepositionVector* DepositionVectorArray;
  TVecParams* VecParams;
};
