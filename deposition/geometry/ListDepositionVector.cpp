/*
 * Answers group questions about deposition vectors and passes run, drawing and storage calls on to
 * them. The extremes and the active searches are worked out afresh from the vectors at each call,
 * so nothing here needs refreshing when a vector changes. Behaviour that depends on the kind of
 * list goes through virtual methods: NextVector decides whether a search wraps, and NewData
 * supplies the objects that reading fills. The run-level class repeats the same queries and calls
 * over several lists and passes over null entries.
 */
#include "deposition/geometry/ListDepositionVector.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "core/StreamData.h"
#include "render/IShader.h"

namespace ListDepositionVectorText {
// Writing and reading both test this version; if the two tests differed, whatever follows in the
// stream would be read one byte out of place.
constexpr TFileVersion kEnabled = TFileVersion::Create(1, 23);
constexpr double kInfinity = std::numeric_limits<double>::infinity();
}  // namespace ListDepositionVectorText


TListDepositionVector::TListDepositionVector(TListRaiseElev* ARaiseElevs) : RaiseElevs(ARaiseElevs) {}

QString TListDepositionVector::GetColHeading(int Col) const {
  static const char* const headings[] = {"X", "Y", "Z", "Min Elev", "Max Elev"};
  if (Col < 0 || Col > 4) return QString();
  return QString::fromLatin1(headings[Col]);
}

// The new list shares the raise elevation table but starts with no vectors, no barrier segments
// and the default enabled flag.
std::unique_ptr<TListData> TListDepositionVector::NewList() const {
  return std::make_unique<TListDepositionVector>(RaiseElevs);
}

// Reading a stored count above zero through this class therefore ends in this exception, while a
// count of zero loads. A descendant that is to be read this way must override NewData.
std::unique_ptr<TData> TListDepositionVector::NewData() {
  throw EVesk(QStringLiteral("A list of deposition vectors of several kinds cannot make a vector."));
}

std::unique_ptr<TRenderOptions> TListDepositionVector::CreatePaintOptions() {
  return TRenderOptionsNode::Create<TPaintOptionsDepositionVector>(psCircle, 5);
}

void TListDepositionVector::glSetData() {
  TListDataVisual::glSetData();
  for (int i = 0; i < Count(); ++i) Vector(i)->glSetData();
}

void TListDepositionVector::Render(const TGLUniforms& Uniforms) {
  if (!Shader) return;
  const int position = Shader->GetAttibuteLocation("position");
  if (position < 0) return;
  Shader->SetUniforms(Uniforms);
  // Without paint options the shader keeps whatever pen it already had.
  if (PaintOptions()) Shader->SetPen(PaintOptions()->Pen);
  for (int i = 0; i < Count(); ++i) Vector(i)->Render(position);
}

TDepositionVector* TListDepositionVector::NextVector(TDepositionVector* Vector) const {
  return Vector ? Vector->Next() : nullptr;
}

void TListDepositionVector::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream,
                                       TListRaiseElev* ARaiseElevs, TArrayMaterial* Materials,
                                       const IUpdateUIPtr& UpdateUI) {
  if (Action == rwWrite) {
    Stream.WriteValue(static_cast<int32_t>(Count()));
    for (int i = 0; i < Count(); ++i) {
      Vector(i)->StreamData(rwWrite, Version, Stream, ARaiseElevs, Materials, UpdateUI);
      if (UpdateUI) UpdateUI->StepProgress();
    }
    if (Version >= ListDepositionVectorText::kEnabled) Stream.WriteValue(FEnabled);
    return;
  }
  if (Action != rwRead) return;
  const auto count = Stream.ReadAs<int32_t>();
  CheckStoredCount(Stream, count, 8, QStringLiteral("vector"));
  for (int32_t i = 0; i < count; ++i) {
    // The vector is filled before it joins the list, so if its reading throws, it is freed and the
    // list keeps just the vectors completed before it. Vectors already in the list stay, as
    // nothing is cleared here.
    std::unique_ptr<TData> item = NewData();
    auto* vector = static_cast<TDepositionVector*>(item.get());
    vector->StreamData(rwRead, Version, Stream, ARaiseElevs, Materials, UpdateUI);
    Add(std::move(item));
    if (UpdateUI) UpdateUI->StepProgress();
  }
  // Sets the list's flag alone, not the vectors' flags as SetEnabled would. An older stream leaves
  // the flag as it was.
  if (Version >= ListDepositionVectorText::kEnabled) FEnabled = Stream.ReadAs<uint8_t>() != 0;
}

void TListDepositionVector::SetEnabled(bool Value) {
  FEnabled = Value;
  for (int i = 0; i < Count(); ++i) Vector(i)->SetEnabled(Value);
}

TDepositionVector* TListDepositionVector::FirstActive() const {
  // Steps with Next rather than NextVector, which in a closed string would lead from the last
  // vector back to the first and never end when none is active.
  for (TDepositionVector* v = BaseData(); v; v = v->Next())
    if (v->DepositionActive()) return v;
  return nullptr;
}

TDepositionVector* TListDepositionVector::LastActive() const {
  for (TDepositionVector* v = FinalData(); v; v = v->Previous())
    if (v->DepositionActive()) return v;
  return nullptr;
}

TDepositionVector* TListDepositionVector::GetNextActive(TDepositionVector* Vector) const {
  if (!Vector) return nullptr;
  // At most one pass round the list, whatever NextVector does.
  int steps = Count();
  // In a closed string of vectors 0 to 4 with 1 alone active, a search from 3 visits 4 and 0 and
  // returns 1; a search from 1 visits 2, 3, 4 and 0, meets itself and gives nullptr.
  for (TDepositionVector* v = NextVector(Vector); v && v != Vector && steps-- > 0; v = NextVector(v))
    if (v->DepositionActive()) return v;
  return nullptr;
}

int TListDepositionVector::DepositionActiveCount() const {
  int count = 0;
  for (int i = 0; i < Count(); ++i) count += Vector(i)->DepositionActive() ? 1 : 0;
  return count;
}

double TListDepositionVector::GetMaxOrder() const {
  double maximum = -ListDepositionVectorText::kInfinity;
  // A NaN order compares false and so leaves the maximum as it was.
  for (int i = 0; i < Count(); ++i) maximum = std::max<double>(maximum, Vector(i)->Order());
  return maximum;
}

double TListDepositionVector::MaxElevation() const {
  double maximum = -ListDepositionVectorText::kInfinity;
  for (int i = 0; i < Count(); ++i) maximum = std::max<double>(maximum, Vector(i)->MaxElevation());
  return maximum;
}

double TListDepositionVector::MinElevation() const {
  double minimum = ListDepositionVectorText::kInfinity;
  for (int i = 0; i < Count(); ++i) minimum = std::min<double>(minimum, Vector(i)->MinElevation());
  return minimum;
}

double TListDepositionVector::MaxRaiseElevation() const {
  double maximum = 0;
  bool any = false;
  for (int i = 0; i < Count(); ++i)
    if (Vector(i)->RaiseElevationValid()) {
      // The first valid value replaces the starting 0 instead of competing with it: for -5 and -3
      // the result is -3, where a plain maximum from 0 would give 0.
      maximum = any ? std::max(maximum, Vector(i)->RaiseElevation()) : Vector(i)->RaiseElevation();
      any = true;
    }
  return maximum;
}

double TListDepositionVector::MinRaiseElevation() const {
  // With no valid vector this stays infinite while MaxRaiseElevation gives 0, so ask
  // ValidRaiseElevation before using either as an elevation.
  double minimum = ListDepositionVectorText::kInfinity;
  for (int i = 0; i < Count(); ++i)
    if (Vector(i)->RaiseElevationValid()) minimum = std::min(minimum, Vector(i)->RaiseElevation());
  return minimum;
}

bool TListDepositionVector::ValidRaiseElevation() const {
  for (int i = 0; i < Count(); ++i)
    if (Vector(i)->RaiseElevationValid()) return true;
  return false;
}

bool TListDepositionVector::RaiseElevationsChanged() const {
  for (int i = 0; i < Count(); ++i)
    if (Vector(i)->RaiseElevChanged()) return true;
  return false;
}

void TListDepositionVector::InitialiseRun(ISurface* Surface) {
  for (int i = 0; i < Count(); ++i) Vector(i)->Initialise(Surface);
}

// The vectors are all handed the same shared pond, not one apiece.
void TListDepositionVector::InitialiseVectors(int Index, const std::shared_ptr<TElevationPond>& Pond) {
  for (int i = 0; i < Count(); ++i) Vector(i)->InitialiseRunData(Index, Pond);
}

// --- The run's lists ---------------------------------------------------------------------

double TListDepositionVectors::MaxElevation() const {
  // An empty list answers -infinity and so does not affect the result; with no vectors at all,
  // that is also what is returned.
  double maximum = -ListDepositionVectorText::kInfinity;
  for (const TListDepositionVector* list : Lists)
    if (list) maximum = std::max(maximum, list->MaxElevation());
  return maximum;
}

double TListDepositionVectors::MinElevation() const {
  double minimum = ListDepositionVectorText::kInfinity;
  for (const TListDepositionVector* list : Lists)
    if (list) minimum = std::min(minimum, list->MinElevation());
  return minimum;
}

// Call after SetBoundaries: a slope list marks the triangles found there and does nothing if there
// are none.
void TListDepositionVectors::SetBarrierElements() {
  for (TListDepositionVector* list : Lists)
    if (list) list->SetBarrierElements();
}

void TListDepositionVectors::SetBarrierSegments(const std::vector<std::pair<TCoOrd, TCoOrd>>& Segments) {
  // Each list takes its own copy in place of its earlier segments, so an empty Segments clears
  // them and the caller need not keep the vector.
  for (TListDepositionVector* list : Lists)
    if (list) list->BarrierSegments = Segments;
}

void TListDepositionVectors::SetBoundaries(ISurface* SurfaceModel) {
  for (TListDepositionVector* list : Lists)
    if (list) list->SetBoundaries(SurfaceModel);
}

// Lists of 3 and 2 vectors get 0 to 2 and 3 to 4. Numbers follow the present order, so changing
// the lists or their vectors calls for numbering again.
void TListDepositionVectors::SetVectorID() {
  int id = 0;
  for (TListDepositionVector* list : Lists)
    if (list)
      for (int i = 0; i < list->Count(); ++i) list->Vector(i)->ID = id++;
}
