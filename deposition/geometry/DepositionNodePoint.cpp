/*
 * Keeps a list of discharge points and, for each, one vector that runs down its angle over the
 * terrain. Edits to a point only mark the list changed; GenerateDepositionVectors later drops the
 * old vectors and makes new ones from the points' position, angle, references and order. Points
 * refer to their vectors by plain pointers into a separate vector list, and the model's vector
 * array runs through the same vectors. Wherever vectors are freed, the points' references are
 * therefore cleared first, then the array lets go of the vectors, then the list frees them. Angles
 * are radians in memory and in the file, degrees in text, grids and the property editor.
 */
#include "deposition/geometry/DepositionNodePoint.h"

#include <cmath>
#include <numbers>
#include <unordered_set>
#include <vector>

#include "core/BlockCache.h"
#include "core/SysUtils.h"
#include "core/TextHelpers.h"
#include "core/ValueListStrings.h"
#include "deposition/geometry/ArrayDepositionVector.h"
#include "deposition/geometry/FormatDepositionNode.h"
#include "deposition/geometry/UndoDeposition.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/VectorSlope.h"
#include "surface/ElementSurface.h"
#include "surface/ListElementSurface.h"

namespace {
// Degrees per radian, about 57.29578: multiply to show an angle, divide to store one. A typed 90
// is stored as 90 / 57.29578 = 1.5708.
constexpr double kDegrees = 180.0 / std::numbers::pi;
}

// --- TDepositionNodePoint ----------------------------------------------------------------

void TDepositionNodePoint::SetEnabled(bool Value) {
  // The flag goes straight to the existing vector, so switching a point on or off needs no new
  // generation. A point without a vector passes its flag on when the vector is made.
  TDepositionNodeLine::SetEnabled(Value);
  if (FVector) FVector->SetEnabled(Value);
}

QString TDepositionNodePoint::ASCIIText() const {
  // Fifteen significant digits, not the three decimals of the property editor, so that copying and
  // pasting a point hardly moves its angle.
  return TDepositionNodeLine::ASCIIText() + QLatin1Char('\t') + QString::number(Angle * kDegrees, 'g', 15);
}

TUndoPtr TDepositionNodePoint::ClipboardPaste(bool GetUndo, QString& Text, const TOnUndo& OnUndo) {
  // The base must run first: it takes its own numbers off the front of Text, and the angle is what
  // comes next.
  TUndoPtr undo = TDepositionNodeLine::ClipboardPaste(GetUndo, Text, OnUndo);
  const double degrees = ExtractFloat(Text);
  // NaN means that no number followed, as in text copied from a line node; the point then keeps
  // its angle.
  if (!std::isnan(degrees)) Angle = degrees / kDegrees;
  return undo;
}

void TDepositionNodePoint::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  // The base's part comes first, then the confinement byte, then the angle. Reading and writing
  // must keep the same order, because nothing in the stream marks the fields.
  TDepositionNodeLine::StreamData(Action, Version, Stream);
  if (Action == rwWrite) {
    Stream.WriteValue(static_cast<uint8_t>(ConfineType));
    Stream.WriteValue(Angle);
  } else if (Action == rwRead) {
    const auto confine = Stream.ReadAs<uint8_t>();
    // Checked before the cast, so that a byte beyond the last enumerator never becomes a
    // ConfineType. The exception leaves both ConfineType and Angle as they were.
    if (confine > ctDefined) throw EReadError(QStringLiteral("The stored confinement type %1 is not known.").arg(confine));
    ConfineType = static_cast<TConfinementType>(confine);
    Angle = Stream.ReadAs<double>();
  }
}

void TDepositionNodePoint::SetProperties(TValueListStrings& Editor) {
  TDepositionNodeLine::SetProperties(Editor);
  Editor.Add(QStringLiteral("Angle"), FormatFloat(QStringLiteral("#,##0.000"), Angle * kDegrees));
}

void TDepositionNodePoint::GetProperties(TValueListStrings& Editor) {
  TDepositionNodeLine::GetProperties(Editor);
  // An editor without an Angle row leaves the angle alone instead of reading a missing value as a
  // number.
  if (Editor.IndexOfKey(QStringLiteral("Angle")) < 0) return;
  Angle = PropertyTextToFloat(Editor.Values(QStringLiteral("Angle"))) / kDegrees;
}

IUndoPtr TDepositionNodePoint::GetUndo(int Action, const TOnUndo& AOnUndo) {
  // Must be tested before the base is asked: 6 is the angle here, but the same number is the order
  // field of a line node.
  if (Action == DepositionFieldAngle) return std::make_shared<TUndoNodeDepositionAngle>(this, AOnUndo);
  return TDepositionNodeLine::GetUndo(Action, AOnUndo);
}

TUndoPtr TDepositionNodePoint::GetUndoPaste(const TOnUndo& OnUndo) {
  return std::make_shared<TUndoNodeDepositionPointPaste>(this, OnUndo);
}

// --- TListDepositionNodePoint ------------------------------------------------------------

TListDepositionNodePoint::TListDepositionNodePoint(TArrayDepositionVector* ADepositionVectorArray,
                                                   TVecParams* AVecParams)
    : TListDepositionNodeLine(AVecParams), DepositionVectorArray(ADepositionVectorArray) {
  // The vector list starts out owned here. Vectors is a plain pointer to the same object and stays
  // good when ownership moves on, since moving a unique_ptr does not move what it points to.
  FOwnedVectors =
      std::make_unique<TListDepositionVectorSlope>(vtVectorPoint, AVecParams ? AVecParams->RaiseElevations : nullptr);
  Vectors = FOwnedVectors.get();
}

std::unique_ptr<TListData> TListDepositionNodePoint::NewList() const {
  // The new list shares the vector array and the parameters but gets an empty vector list of its
  // own.
  return std::make_unique<TListDepositionNodePoint>(DepositionVectorArray, VecParams);
}

std::unique_ptr<TData> TListDepositionNodePoint::NewData() {
  // Without parameters there are no lists to choose from, so the point names no material, slope or
  // raise record.
  if (!VecParams) return std::make_unique<TDepositionNodePoint>();
  // A point made by the user needs a material and a slope to name, so an empty list gets its first
  // item here. While streaming the lists stay as they are: an item added then would change what
  // the stored indices resolve to.
  if (!StreamingData()) {
    if (VecParams->Materials && VecParams->Materials->Count() == 0) VecParams->Materials->AddNew(-1);
    if (VecParams->SideSlopes && VecParams->SideSlopes->Count() == 0) VecParams->SideSlopes->AddNew(-1);
  }
  TMaterial* material = VecParams->Materials ? VecParams->Materials->GetDataArray(0) : nullptr;
  TVectorSlope* slope = VecParams->SideSlopes ? VecParams->SideSlopes->GetDataArray(0) : nullptr;
  return std::make_unique<TDepositionNodePoint>(VecParams, material, slope);
}

void TListDepositionNodePoint::InitialiseDataFormats() {
  SetDataFormats(std::make_unique<TVectorDepositionNodeDataFormats>());
}

QString TListDepositionNodePoint::GetColHeading(int Col) const {
  // Columns 6 and 7 are settled before the base is asked, because a line node has its order in
  // column 6, where a point has its angle.
  if (Col == DepositionFieldAngle) return QStringLiteral("Angle");
  if (Col == DepositionPointFieldOrder) return QStringLiteral("Order");
  if (Col > DepositionPointFieldOrder) return QString();
  return TListDepositionNodeLine::GetColHeading(Col);
}

QStringList TListDepositionNodePoint::FieldHeadings() const {
  QStringList headings;
  // The bound is inclusive: columns 0 to 7 give eight headings, with Angle and Order last.
  for (int col = 0; col <= DepositionPointFieldOrder; ++col) headings << GetColHeading(col);
  return headings;
}

QString TListDepositionNodePoint::FieldToString(int Record, int Field) {
  // Fields 0 to 5 are the line node's. Only 6 (angle) and 7 (order) are dealt with below.
  if (Field < DepositionFieldAngle) return TListDepositionNodeLine::FieldToString(Record, Field);
  // Records count from 1, so record 3 is Point(2). A record outside the list or a field above 7
  // gives an empty text.
  if (Record < 1 || Record > Count() || Field > DepositionPointFieldOrder) return QString();
  TDoubleFormat* format = GetDataFormats() ? GetDataFormats()->GetFormatDouble(Field) : nullptr;
  const TDepositionNodePoint* point = Point(Record - 1);
  const double value = Field == DepositionFieldAngle ? point->Angle * kDegrees : point->DepositionOrder();
  return format ? format->GetString(value) : FloatToStr(value);
}

void TListDepositionNodePoint::StringToField(int Record, int Field, const QString& Text) {
  if (Field < DepositionFieldAngle) {
    TListDepositionNodeLine::StringToField(Record, Field, Text);
    SetDataChanged(true);
    return;
  }
  if (Field > DepositionPointFieldOrder) return;
  TDoubleFormat* format = GetDataFormats() ? GetDataFormats()->GetFormatDouble(Field) : nullptr;
  // The text is converted before the list is made long enough for the record, so an exception from
  // the conversion leaves the list as it was.
  const double value = format ? format->GetValue(Text) : StrToFloat(Text);
  auto* point = dynamic_cast<TDepositionNodePoint*>(GetEnsureCount(Record - 1));
  if (!point) return;
  // Only the angle is converted from degrees. The order is a plain number and is narrowed to
  // float.
  if (Field == DepositionFieldAngle)
    point->Angle = value / kDegrees;
  else
    point->SetDepositionOrder(static_cast<float>(value));
  SetDataChanged(true);
}

TUndoPtr TListDepositionNodePoint::ClipboardPaste(int Index, const QString& Text, const TOnUndo& OnUndo) {
  TUndoPtr undo = TListDepositionNodeLine::ClipboardPaste(Index, Text, OnUndo);
  // No undo item back means the list is not marked; existing vectors then count as they did before
  // the call.
  if (undo) SetDataChanged(true);
  return undo;
}

void TListDepositionNodePoint::OnUndo() {
  TListDepositionNodeLine::OnUndo();
  SetDataChanged(true);
}

// Works in one pass for any number of points. It collects the vectors to go in a set and matches
// them by address, not by position, because a point without a vector puts the two lists out of
// step. An empty Valid accepts every point. With points 0 to 4 and Valid true for 1 and 3, the set
// holds at most two vectors and the others are untouched.
void TListDepositionNodePoint::RemovePointVectors(const TIndexValid& Valid) {
  std::unordered_set<const TData*> doomed;
  for (int i = 0; i < Count(); ++i)
    if (!Valid || Valid(i))
      if (TDepositionVector* v = Point(i)->Vector()) doomed.insert(v);
  // Returning here spares the pass over the vector list when the points have no vectors, as after
  // an earlier bulk removal.
  if (doomed.empty()) return;
  // References go before the vectors are freed, or the points would be left with dangling
  // pointers.
  for (int i = 0; i < Count(); ++i)
    if (!Valid || Valid(i)) Point(i)->SetVector(nullptr);
  // The array must drop its pointers while the vectors still exist; the list frees them only
  // afterwards.
  for (const TData* v : doomed)
    if (DepositionVectorArray) DepositionVectorArray->RemoveVector(static_cast<const TDepositionVector*>(v));
  Vectors->RemoveAll([this, &doomed](int Index) { return doomed.contains(Vectors->Items(Index)); });
}

void TListDepositionNodePoint::RemoveAll(const TIndexValid& Valid) {
  // Vectors before points: Valid speaks of point positions, and these change or vanish once points
  // are removed.
  RemovePointVectors(Valid);
  TListDepositionNodeLine::RemoveAll(Valid);
}

void TListDepositionNodePoint::DeleteIndexAndFree(int Index) {
  // The test accepts just this position, so the neighbours keep their vectors.
  RemovePointVectors([Index](int i) { return i == Index; });
  TListDepositionNodeLine::DeleteIndexAndFree(Index);
}

void TListDepositionNodePoint::Delete(int64_t Index) {
  // Outside the list the base raises with nothing changed. A point whose
  // vector went already (a deletion of many) costs nothing more.
  if (Index >= 0 && Index < Count() && Point(static_cast<int>(Index))->Vector())
    RemovePointVectors([Index](int i) { return i == Index; });
  TListDepositionNodeLine::Delete(Index);
}

TUndoPtr TListDepositionNodePoint::GetUndoDeleteAll(bool GetRedo, const TOnUndo& OnUndo, const TIndexValid& Valid) {
  // The vectors in one pass; the points then go one by one.
  RemovePointVectors(Valid);
  // By now the chosen points have no vectors, so what the undo keeps are bare points. Valid is
  // asked again here and must give the same answers as in the pass above.
  return TListDepositionNodeLine::GetUndoDeleteAll(GetRedo, OnUndo, Valid);
}

void TListDepositionNodePoint::DisposeChecked(const TArrayBoolean& DataChecked) {
  // A position beyond the end of the array counts as not checked, so a short array is no error.
  RemovePointVectors([&DataChecked](int i) {
    return static_cast<size_t>(i) < DataChecked.size() && DataChecked[static_cast<size_t>(i)];
  });
  TListDepositionNodeLine::DisposeChecked(DataChecked);
}

void TListDepositionNodePoint::DisposeMarkedData(TUndoList* UndoList, TUndoRedo* UndoRedo,
                                                 const TArrayBoolean& MarkedData) {
  // As with checked points, positions past the end of MarkedData count as unmarked. The vectors
  // must go while the marks still match the positions.
  RemovePointVectors([&MarkedData](int i) {
    return static_cast<size_t>(i) < MarkedData.size() && MarkedData[static_cast<size_t>(i)];
  });
  TListDepositionNodeLine::DisposeMarkedData(UndoList, UndoRedo, MarkedData);
}

void TListDepositionNodePoint::Insert(int Index, IData* Data) {
  TListDepositionNodeLine::Insert(Index, Data);
  SetDataChanged(true);
}

void TListDepositionNodePoint::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream,
                                          const IUpdateUIPtr& UpdateUI) {
  StreamPoints(Action, Version, Stream, UpdateUI, true);
}

void TListDepositionNodePoint::WriteWithoutVectors(TFileVersion Version, TStream& Stream,
                                                   const IUpdateUIPtr& UpdateUI) {
  StreamPoints(rwWrite, Version, Stream, UpdateUI, false);
}

void TListDepositionNodePoint::StreamPoints(TModeRW Action, TFileVersion Version, TStream& Stream,
                                            const IUpdateUIPtr& UpdateUI, bool WithVectors) {
  if (Action == rwRead) {
    // Reading replaces what the list holds, so the old content goes first: references, sequence,
    // vectors, then points. The base's RemoveAll is called by name because the vectors are already
    // gone.
    for (int i = 0; i < Count(); ++i) Point(i)->SetVector(nullptr);
    if (DepositionVectorArray) DepositionVectorArray->RemoveVectors(Vectors);
    Vectors->RemoveAll(nullptr);
    TListDepositionNodeLine::RemoveAll(nullptr);
  }
  TListDepositionNodeLine::StreamData(Action, Version, Stream, UpdateUI);
  if (Action == rwWrite) {
    Stream.WriteValue(static_cast<uint8_t>(FVectorType));
  } else if (Action == rwRead) {
    const auto type = Stream.ReadAs<uint8_t>();
    // The byte is checked before it becomes an enumerator. The new points are already in the list
    // when this raises, but the type is unchanged and no vectors are read.
    if (type > vtVectorBoundary) throw EReadError(QStringLiteral("The stored vector type %1 is not known.").arg(type));
    SetVectorType(static_cast<TVectorType>(type));
  }
  if (Action == rwWrite && !WithVectors) {
    Vectors->WriteWithoutVectors(Stream);
    return;
  }
  // The raise, slope and material lists are handed over for the vectors to resolve their
  // references, so they must be loaded before this list is read.
  Vectors->StreamData(false, Action, Version, Stream, VecParams ? VecParams->RaiseElevations : nullptr,
                      VecParams ? VecParams->SideSlopes : nullptr, VecParams ? VecParams->Materials : nullptr);
  if (Action != rwRead) return;
  Vectors->Closed = false;
  // The file stores no link between points and vectors. Generation adds vectors in point order, so
  // with equal counts vector i belongs to point i. Five points with no vectors differ in count:
  // the list is marked changed and the points stay without vectors until the next generation.
  if (Count() == Vectors->Count()) {
    for (int i = 0; i < Count(); ++i) Point(i)->SetVector(Vectors->Vector(i));
  } else {
    SetDataChanged(true);
  }
}

void TListDepositionNodePoint::GetProperties(TValueListStrings& Editor) {
  // Starts from TListDataVisual, not from the direct base, so rows the classes between might add
  // are passed over; SetProperties does the same and the two must stay alike.
  TListDataVisual::GetProperties(Editor);
  if (Vectors) Vectors->GetProperties(Editor);
}

void TListDepositionNodePoint::SetProperties(TValueListStrings& Editor) {
  TListDataVisual::SetProperties(Editor);
  if (Vectors) Vectors->SetProperties(Editor);
}

void TListDepositionNodePoint::Render(const TGLUniforms& Uniforms) {
  // Calls TListNode directly, past the line list's own drawing. The vectors are drawn only when
  // both this list and the vector list are visible.
  TListNode::Render(Uniforms);
  if (GetVisible() && Vectors && Vectors->GetVisible()) Vectors->Render(Uniforms);
}

void TListDepositionNodePoint::SetVectorType(TVectorType Value) {
  // An unchanged type returns at once and leaves the vector list alone. FVectorType is also what
  // later generations give to each new vector.
  if (Value == FVectorType) return;
  FVectorType = Value;
  Vectors->SetVectorType(Value);
}

void TListDepositionNodePoint::GenerateDepositionVectors(TListElementSurface* Elements) {
  // Existing vectors are kept while nothing they depend on has changed. A list without vectors
  // always goes on, whatever its flag says.
  if (HasVectors() && !VectorDataChanged()) return;
  // The old vectors' blocks serve the new ones on this thread.
  const TBlockCache blocks;
  if (DepositionVectorArray) DepositionVectorArray->RemoveVectors(Vectors);
  // The list always goes back into the sequence; the changed flag is
  // cleared only when every point got its vector.
  bool done = false;
  try {
    for (int i = 0; i < Count(); ++i) Point(i)->SetVector(nullptr);
    Vectors->RemoveAll(nullptr);
    const TScopedTerrainRange range(Elements);
    // The points lie apart on the terrain: their triangles are found first,
    // in one batch of the point index (which reads ahead for the points to
    // come), and each triangle with its corners is asked for a few points
    // before its vector reads them.
    std::vector<TDepositionNodePoint*> points;
    points.reserve(static_cast<std::size_t>(Count()));
    for (TDepositionNodePoint* point = BaseData(); point; point = point->Next()) points.push_back(point);
    // Runs parallel to points: elements[i] is the triangle under points[i]. Without terrain every
    // entry stays null, and the vectors are made with no triangle.
    std::vector<TElementSurface*> elements(points.size(), nullptr);
    if (Elements) {
      std::vector<TCoOrd> spots(points.size());
      for (std::size_t i = 0; i < points.size(); ++i) spots[i] = points[i]->CoOrd;
      Elements->GetElementCoOrds(spots, elements);
    }
    // The triangle is asked for earlier than its corners because finding the corners' addresses
    // reads the triangle itself. Triangle 8 is fetched at step 0, its corners at step 4, and its
    // vector is made at step 8. Near the end of the list the index tests stop both.
    constexpr std::size_t kTriangleAhead = 8, kCornersAhead = 4;
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (i + kTriangleAhead < points.size() && elements[i + kTriangleAhead])
        __builtin_prefetch(elements[i + kTriangleAhead]);
      if (const TElementSurface* ahead = i + kCornersAhead < points.size() ? elements[i + kCornersAhead] : nullptr;
          ahead && ahead->TElement2D::Valid())
        for (int k = 0; k < 3; ++k) __builtin_prefetch(&ahead->NodeCoOrd(k));
      TDepositionNodePoint* point = points[i];
      // A level unit vector: angle 0 gives (1, 0, 0) and 90 degrees gives (0, 1, 0).
      const TVector3 direction(std::cos(point->Angle), std::sin(point->Angle), 0);
      TElementSurface* element = elements[i];
      auto vector = std::make_unique<TDepositionVectorSlope>(
          wsNone, wsNone, FVectorType, dtNone, point->CoOrd, direction, point->VectorSlope(), point->Material,
          point->Materials(), true, element, nullptr, point->MaxElevation());
      vector->SetOrder(point->DepositionOrder());
      vector->SetEnabled(point->Enabled());
      vector->RaiseElev = point->RaiseElev();
      // The point gets the plain pointer while the vector is still held here; moving it into the
      // list below does not change its address.
      point->SetVector(vector.get());
      // Drawing data is made only if the list is already set up for drawing.
      if (Vectors->GraphicsInitialised()) vector->glSetData();
      Vectors->Add(std::move(vector));
    }
    done = true;
  } catch (...) {
    // The vectors made before the failure go back into the sequence. The changed flag is not
    // cleared, and the caller sees the exception.
    if (DepositionVectorArray) DepositionVectorArray->AddVectors(*Vectors);
    throw;
  }
  if (DepositionVectorArray) DepositionVectorArray->AddVectors(*Vectors);
  if (done) SetDataChanged(false);
}

void TListDepositionNodePoint::DisposeAllVectors() {
  // Same order as in generation, but nothing is put back. The list needs no mark: without vectors
  // the next generation runs anyway.
  for (int i = 0; i < Count(); ++i) Point(i)->SetVector(nullptr);
  if (DepositionVectorArray) DepositionVectorArray->RemoveVectors(Vectors);
  Vectors->RemoveAll(nullptr);
}

void TListDepositionNodePoint::InitialiseVectors(const std::shared_ptr<TElevationPond>& Pond) {
  Vectors->InitialiseVectors(-1, Pond);
}
