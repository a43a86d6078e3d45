/*
 * Keeps an array of vector lists beside one sequence that refers to their vectors. RemoveAll and
 * RemoveInvalidVectors take references out of the sequence before deleting the lists behind them.
 */
#include "deposition/geometry/ArrayDepositionVector.h"

#include "deposition/geometry/ListDepositionVectorSlope.h"

TArrayDepositionVector::TArrayDepositionVector(TListRaiseElev* ARaiseElev)
    : RaiseElev(ARaiseElev), VectorSequence(std::make_unique<TDepositionVectorsList>()) {}

TArrayDepositionVector::~TArrayDepositionVector() {
  // The sequence refers to the lists' vectors: it goes first.
  VectorSequence.reset();
  FreeDataArray();
}

// A ListType outside vtVectorPoint to vtVectorBoundary gives nullptr, so callers must check the
// result.
std::unique_ptr<TListDepositionVector> TArrayDepositionVector::CreateList(int ListType) {
  if (ListType < vtVectorPoint || ListType > vtVectorBoundary) return nullptr;
  return std::make_unique<TListDepositionVectorSlope>(static_cast<TVectorType>(ListType), RaiseElev);
}

void TArrayDepositionVector::RemoveAll() {
  VectorSequence->RemoveAll(nullptr);
  TArrayListData<TListDepositionVector>::RemoveAll();
}

TListDepositionVectorSlope* TArrayDepositionVector::Add(TVectorType VectorType) {
  auto list = std::make_unique<TListDepositionVectorSlope>(VectorType, RaiseElev);
  // Taken before the move, which leaves list null.
  TListDepositionVectorSlope* added = list.get();
  TArrayListData<TListDepositionVector>::Add(std::move(list));
  return added;
}

TListDepositionVector* TArrayDepositionVector::ActiveVectors() const {
  if (Count() == 0 || ActiveIndex() < 0 || ActiveIndex() >= Count()) return nullptr;
  return GetDataArray(ActiveIndex());
}

// A null Vector purges the sequence's empty entries instead; the lists themselves stay untouched.
void TArrayDepositionVector::RemoveVector(const TDepositionVector* Vector) {
  if (Vector)
    VectorSequence->RemoveVector(Vector);
  else
    VectorSequence->RemoveEmptyEntries();
}

void TArrayDepositionVector::RemoveInvalidVectors(
    const std::function<bool(TListDepositionVector*)>& VectorListValid) {
  int i = 0;
  while (i < Count()) {
    if (VectorListValid(GetDataArray(i))) {
      ++i;
    } else {
      // The sequence must not keep references into the list.
      VectorSequence->RemoveVectors(GetDataArray(i));
      // i stays put because the next list takes this slot: when list 1 of 3 goes, the former list
      // 2 is tested next at i = 1.
      DeleteList(i);
    }
  }
}
