/*
 * Groups the vectors of all the vector lists into sequences by order number, so that vectors from
 * different lists with the same order share a sequence. The constructor fills and sorts the
 * sequences. Later queries either walk those sequences or go back to ListVectors, which may be
 * null. The sequences hold pointers to the lists' own vectors, not copies.
 */
#include "deposition/run/ListDepositionSequence.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "deposition/geometry/ListDepositionVector.h"
#include "deposition/inputs/RaiseElev.h"
#include "surface/Surface.h"

TListDepositionSequence::TListDepositionSequence(TArrayEmbankmentFill* AEmbankmentFill, TArrayMaterial* AMaterials,
                                                 TSurface* ASurface, TListDepositionVectors* AVectors,
                                                 TListRaiseElev* ARaiseElevs)
    : EmbankmentFill(AEmbankmentFill),
      Materials(AMaterials),
      RaiseElevs(ARaiseElevs),
      SurfaceModel(ASurface),
      ListVectors(AVectors) {
  AddVectors();
}

std::unique_ptr<TListData> TListDepositionSequence::NewList() const {
  // Passing no vector lists makes the constructor add no sequences; for such a list HasValidVector
  // is false and LiftStartIndex equals LiftEndIndex.
  return std::make_unique<TListDepositionSequence>(EmbankmentFill, Materials, SurfaceModel, nullptr, RaiseElevs);
}

std::unique_ptr<TData> TListDepositionSequence::NewData() {
  return std::make_unique<TDepositionSequence>(EmbankmentFill, Materials, SurfaceModel);
}

QString TListDepositionSequence::GetColHeading(int Col) const {
  switch (Col) {
    case 0:
      return QStringLiteral("x");
    case 1:
      return QStringLiteral("y");
    case 2:
      return QStringLiteral("Order");
    default:
      return QString();
  }
}

TListElementSurface* TListDepositionSequence::Elements() const { return SurfaceModel->Elements(); }

TListNodeSurface* TListDepositionSequence::Nodes() const { return SurfaceModel->Nodes(); }

void TListDepositionSequence::AddVectors() {
  if (!ListVectors) return;
  for (TListDepositionVector* list : ListVectors->Lists) {
    if (!list) continue;
    for (TDepositionVector* vector = list->BaseData(); vector; vector = vector->Next())
      GetSequence(vector->Order())->Vectors.push_back(vector);
  }
  // Sorted once all vectors are placed, because GetSequence creates sequences in the order in
  // which their numbers are first met.
  SortAscending();
}

TDepositionSequence* TListDepositionSequence::GetSequence(float Order) {
  for (int i = 0; i < Count(); ++i) {
    TDepositionSequence* sequence = Sequence(i);
    const double a = sequence->Order(), b = Order;
    // Orders match within 0.0001, or within that fraction of the smaller magnitude once it exceeds
    // 1: 1 and 1.00005 share a sequence, and so do 100 and 100.005. The first match in the list
    // wins.
    const double tolerance = std::max(1e-4, 1e-4 * std::min(std::fabs(a), std::fabs(b)));
    if (std::fabs(a - b) <= tolerance) return sequence;
  }
  // The cast relies on NewData making TDepositionSequence objects.
  auto* sequence = static_cast<TDepositionSequence*>(Add());
  sequence->SetOrder(Order);
  return sequence;
}

void TListDepositionSequence::SortAscending() {
  Sort([](const TData& A, const TData& B) {
    const double difference = static_cast<const TDepositionSequence&>(A).Order() -
                              static_cast<const TDepositionSequence&>(B).Order();
    // The sign is returned, not the difference, which as an int would make orders 1.2 and 1.5
    // equal.
    return difference < 0 ? -1 : difference > 0 ? 1 : 0;
  });
}

void TListDepositionSequence::ClearSequenceFill() {
  for (int i = 0; i < Count(); ++i) Sequence(i)->ClearSequenceFill();
}

bool TListDepositionSequence::HasValidVector() const {
  if (!ListVectors) return false;
  for (const TListDepositionVector* list : ListVectors->Lists)
    if (list && list->ValidRaiseElevation()) return true;
  return false;
}

void TListDepositionSequence::SetLiftElevations(int LiftIndex) {
  for (int i = 0; i < Count(); ++i) Sequence(i)->SetLiftElevations(LiftIndex);
}

int TListDepositionSequence::LiftEndIndex() const { return RaiseElevs ? RaiseElevs->LiftEndIndex() : 0; }

int TListDepositionSequence::LiftStartIndex() const {
  // Starting from the end index keeps the result from exceeding it, and gives that index when
  // there are no vectors.
  int start = LiftEndIndex();
  if (!ListVectors) return start;
  for (const TListDepositionVector* list : ListVectors->Lists) {
    if (!list) continue;
    for (const TDepositionVector* vector = list->BaseData(); vector; vector = vector->Next())
      start = std::min(start, vector->MinLiftIndex());
  }
  return start;
}

double TListDepositionSequence::MaxRaiseElevation() const {
  // NaN stands for no vector found yet, so a highest elevation below zero is still reported and an
  // empty list answers NaN.
  double highest = std::numeric_limits<double>::quiet_NaN();
  for (int i = 0; i < Count(); ++i)
    for (const TDepositionVector* vector : Sequence(i)->Vectors) {
      if (!vector) continue;
      // A vector without raise elevations counts as 0, which outranks negative elevations: tops of
      // -5 and none give 0.
      const double top = vector->RaiseElev ? vector->RaiseElev->MaxElevation() : 0;
      if (std::isnan(highest) || top > highest) highest = top;
    }
  return highest;
}

double TListDepositionSequence::GetMaxOrder() const {
  // The answer is never below 0, which is also what a list without vector lists gives.
  double highest = 0;
  if (ListVectors)
    for (const TListDepositionVector* list : ListVectors->Lists)
      if (list) highest = std::max(highest, list->GetMaxOrder());
  return highest;
}

int TListDepositionSequence::VectorCount() const {
  int count = 0;
  // Counts what the sequences hold, so a vector appended to one of the lists later is not included
  // until it is placed in a sequence.
  for (int i = 0; i < Count(); ++i) count += static_cast<int>(Sequence(i)->Vectors.size());
  return count;
}
