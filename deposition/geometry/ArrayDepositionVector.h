// All deposition vector lists of a model (one slope list per deposition
// line, the path list, the point list) with the vector sequence. Lines,
// paths and points add their lists here and add and remove their vectors in
// the sequence when they regenerate them. The project file stores the
// lists through their owners and the sequence through the model document,
// not through this array's own stored form (whose lists all come back as
// point slope lists).
#pragma once

#include <functional>
#include <memory>

#include "deposition/geometry/DepositionVectorsList.h"
#include "deposition/geometry/ListDepositionVector.h"
#include "render/ArrayListData.h"

class TListDepositionVectorSlope;

class TArrayDepositionVector : public TArrayListData<TListDepositionVector> {
 public:
  explicit TArrayDepositionVector(TListRaiseElev* ARaiseElev);
  ~TArrayDepositionVector() override;

  // A slope list of the stored type (its vector type).
  std::unique_ptr<TListDepositionVector> CreateList(int ListType) override;
  // Empties the sequence, then frees every list (active index -1).
  void RemoveAll() override;

  // A new slope list of VectorType, appended.
  TListDepositionVectorSlope* Add(TVectorType VectorType);
  using TArrayListData<TListDepositionVector>::Add;
  TListDepositionVector* Vectors(int Index) const { return GetDataArray(Index); }
  // The list at the active index; nullptr when there is none.
  TListDepositionVector* ActiveVectors() const;

  TDepositionVectorListData* AddVector(TDepositionVector* Vector) { return VectorSequence->Add(Vector); }
  void AddVectors(const TListDepositionVector& Vectors) { VectorSequence->AddVectorList(Vectors); }
  // The entries of Vector; for nullptr, the entries without a vector.
  void RemoveVector(const TDepositionVector* Vector);
  void RemoveVectors(const TListDepositionVector* Vectors) { VectorSequence->RemoveVectors(Vectors); }
  // Frees every list VectorListValid refuses (the others keep their order).
  void RemoveInvalidVectors(const std::function<bool(TListDepositionVector*)>& VectorListValid);
  bool MultiMaterial() const { return VectorSequence->MultiMaterial(); }
  bool VectorsSequential() const { return VectorSequence->Sequential(); }

  // Not owned.
  TListRaiseElev* RaiseElev;
  // Owned.
  std::unique_ptr<TDepositionVectorsList> VectorSequence;
};
