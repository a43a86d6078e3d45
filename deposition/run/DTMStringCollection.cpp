/*
 * Holds slots of borrowed string pointers and derives from them the triangles that block
 * deposition fronts. A slot may be empty, so code that uses a held string tests for null first.
 * AddIntersectElements must run before SetBarrierElements, which marks just the triangles of the
 * last search, and again after the slots or the surface change. Saving turns the pointers into
 * positions in the string array, and loading looks those positions up again, so the array must
 * keep its order between the two.
 */
#include "deposition/run/DTMStringCollection.h"

#include <algorithm>
#include <cstdint>

#include "core/Stream.h"
#include "geometry/DataNavigate.h"
#include "surface/DTMStrings.h"
#include "surface/ElementSurface.h"
#include "surface/ListElementSurface.h"
#include "surface/ListSurfaceElement.h"

namespace {

constexpr TFileVersion kBoundaryStringsStored = TFileVersion::Create(1, 3);
constexpr int kVerifyWarning = 1;

}  // namespace

TDTMStringCollection::TDTMStringCollection() : FElements(std::make_unique<TListSurfaceElement>()) {}

TDTMStringCollection::~TDTMStringCollection() {
  FElements.reset();
  // Clear drops the pointers only; the strings themselves are not freed here.
  Clear();
}

TDTMString* TDTMStringCollection::GetString(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FDTMStrings[static_cast<size_t>(Index)];
}

void TDTMStringCollection::SetString(int Index, TDTMString* Value) {
  if (Index < 0) return;
  // Setting slot 3 of an empty collection makes four slots, the first three null.
  if (Index >= Count()) FDTMStrings.resize(static_cast<size_t>(Index) + 1, nullptr);
  FDTMStrings[static_cast<size_t>(Index)] = Value;
}

bool TDTMStringCollection::HasString() const {
  return std::any_of(FDTMStrings.begin(), FDTMStrings.end(), [](const TDTMString* s) { return s != nullptr; });
}

bool TDTMStringCollection::HasString(const TDTMString* DTMString) const {
  // Without the null test, a null argument would match an empty slot.
  return DTMString && std::find(FDTMStrings.begin(), FDTMStrings.end(), DTMString) != FDTMStrings.end();
}

bool TDTMStringCollection::HasData() const {
  return std::any_of(FDTMStrings.begin(), FDTMStrings.end(), [](const TDTMString* s) { return s && s->Count() > 0; });
}

void TDTMStringCollection::AddIntersectElements(const TListElementSurface& SurfaceElements) {
  FElements->Clear();
  for (const TDTMString* string : FDTMStrings) {
    if (!string) continue;
    const std::unique_ptr<TListSurfaceElement> crossed = SurfaceElements.GetIntersectionElements(*string);
    FElements->Items.insert(FElements->Items.end(), crossed->Items.begin(), crossed->Items.end());
  }
}

std::vector<std::pair<TCoOrd, TCoOrd>> TDTMStringCollection::Segments() const {
  std::vector<std::pair<TCoOrd, TCoOrd>> segments;
  for (const TDTMString* string : FDTMStrings) {
    if (!string) continue;
    for (int i = 0; i < string->SegmentCount(); ++i) {
      const TCoOrdArray segment = string->GetSegment(i);
      if (segment.size() >= 2) segments.emplace_back(segment[0], segment[1]);
    }
  }
  return segments;
}

void TDTMStringCollection::SetBarrierElements() {
  for (TElementSurface* element : FElements->Items) {
    element->ElementStatus.Make();
    element->SetProcessed(nullptr);
  }
}

void TDTMStringCollection::StreamData(const TArrayDTMString* StringArray, TModeRW Action, TFileVersion Version,
                                      TStream* Stream) {
  // For an older version nothing is taken from the stream and the slots stay as they are.
  if (Version < kBoundaryStringsStored || !Stream || !StringArray) return;
  if (Action == rwWrite) {
    Stream->WriteValue(static_cast<int32_t>(Count()));
    for (const TDTMString* string : FDTMStrings)
      Stream->WriteValue(static_cast<int32_t>(string ? StringArray->Position(string) : -1));
    return;
  }
  if (Action != rwRead) return;
  const auto count = Stream->ReadAs<int32_t>();
  // The check stands before the count sizes anything, as a negative count cast to size_t would ask
  // for an enormous vector.
  CheckStoredCount(*Stream, count, sizeof(int32_t), QStringLiteral("boundary string"));
  std::vector<int32_t> indices(static_cast<size_t>(count));
  if (count > 0) Stream->ReadBuffer(indices.data(), static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(int32_t)));
  // The slots are replaced only after the indices are read, so an exception from the read leaves
  // the old ones in place. They start null, which is how a stored -1 stays.
  FDTMStrings.assign(static_cast<size_t>(count), nullptr);
  for (size_t i = 0; i < indices.size(); ++i)
    if (indices[i] >= 0) FDTMStrings[i] = StringArray->GetDataArray(indices[i]);
}

int TDTMStringCollection::Verify(TVerifyNode& Items) const {
  TVerifyNode& top = Items.AddChild(QStringLiteral("Boundary Strings"));
  int result = 0;
  for (int i = 0; i < Count(); ++i) {
    TVerifyNode& child = top.AddChild(QStringLiteral("Boundary String ") + QString::number(i));
    const TDTMString* string = FDTMStrings[static_cast<size_t>(i)];
    // An empty slot gives no warning; a held string needs two nodes to form a segment.
    if (string && string->Count() < 2) {
      child.SetImages(kVerifyWarning);
      child.AddChild(QStringLiteral("Insufficient nodes on Boundary String ") + QString::number(i + 1))
          .SetImages(kVerifyWarning);
      result = std::max(result, kVerifyWarning);
    } else {
      child.SetImages(VerifyImageValid);
    }
  }
  top.SetImages(result);
  return result;
}
