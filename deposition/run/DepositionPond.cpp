/*
 * Turns the elevations a run's vectors reach into a pond level, and streams and checks the
 * settings and tables behind it. A level request branches on the pond control: the volume table's
 * trial elevation comes back directly, while the other two controls first form a control elevation
 * through the callback set at the start of a run. NaN marks an elevation that does not exist yet
 * and passes through the arithmetic to the caller. Reading and writing share one code path per
 * type, so the order of the stream calls is the file layout. The array class makes the ponds,
 * whether added or read.
 */
#include "deposition/run/DepositionPond.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Exceptions.h"
#include "core/FileData.h"
#include "core/HelperVCL.h"
#include "core/Stream.h"
#include "deposition/run/FormatPondElevationControl.h"
#include "geometry/DataNavigate.h"

namespace {

constexpr double kPondNaN = std::numeric_limits<double>::quiet_NaN();
constexpr TFileVersion kPondGenStoredFrom = TFileVersion::Create(1, 20);
constexpr TFileVersion kPondTablesStored = TFileVersion::Create(1, 21);
// The severities serve both as the image of a message node and as the answer of Verify, where 0
// means no problem, so a larger number has to stay the worse one.
constexpr int kPondWarning = 1;
constexpr int kPondError = 2;

// Reads one byte that must be an ordinal of an enumeration up to Last.
template <class E>
E ReadPondOrdinal(TStream& Stream, E Last, const char* What) {
  // The range is tested on the raw byte before the cast, so no enumeration variable ever holds an
  // unknown value. With pecAve (2) as Last, a stored 3 raises EReadError.
  const auto value = Stream.ReadAs<uint8_t>();
  if (value > static_cast<uint8_t>(Last))
    throw EReadError(QStringLiteral("The pond data is damaged: its %1 %2 is unknown.").arg(QLatin1String(What)).arg(value));
  return static_cast<E>(value);
}

// A message under Node with its severity as image; with Navigate, a target
// on the pond page.
TVerifyNode& PondMessage(TVerifyNode& Node, const QString& Text, int Severity, bool Navigate) {
  TVerifyNode& message = Node.AddChild(Text);
  message.SetImages(Severity);
  if (Navigate) message.Data = std::make_shared<TDataNavigate>(-1, -1, TArrayDepositionPond::DataType);
  return message;
}

}  // namespace

// ---------------------------------------------------------------------------
// TPondGenData

void TPondGenData::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  // An older file holds no bytes for these fields, so the stream stays where it is and the fields
  // keep the values they had, for a new pond those of its constructor.
  if (Version < kPondGenStoredFrom) return;
  ::StreamValue(Action, Stream, Active);
  ::StreamValue(Action, Stream, Boundary);
  ::StreamValue(Action, Stream, VolElev);
  ::StreamValue(Action, Stream, Interval);
}

// ---------------------------------------------------------------------------
// TPondDefinedElevation

double TPondDefinedElevation::GetElevation(double E) const {
  if (Count() == 0) return 0.0;
  // Finds the segment whose upper end is the first x not below E. Equal neighbours are stepped
  // over even when E is lower, so the division below never meets a zero width. A NaN elevation
  // stops at the first usable segment and gives NaN.
  int i = 0;
  while (i + 1 < Count() && (E > Node(i + 1)->CoOrd.x || Node(i + 1)->CoOrd.x == Node(i)->CoOrd.x)) ++i;
  const TCoOrd& a = Node(i)->CoOrd;
  if (i + 1 >= Count()) return a.y;
  const TCoOrd& b = Node(i + 1)->CoOrd;
  // With nodes (10, 5) and (20, 9), E = 15 gives 5 + 5 * 4 / 10 = 7, and E = 5 extends the same
  // slope down to 3.
  return a.y + (E - a.x) * (b.y - a.y) / (b.x - a.x);
}

void TPondDefinedElevation::InitialiseDataFormats() { SetDataFormats(std::make_unique<TFormatPondElevationControl>()); }

QString TPondDefinedElevation::GetColHeading(int Col) const {
  switch (Col) {
    case 0: return QStringLiteral("Deposition Elev.");
    case 1: return QStringLiteral("Pond Elev.");
    default: return QString();
  }
}

QStringList TPondDefinedElevation::FieldHeadings() const { return {GetColHeading(0), GetColHeading(1)}; }

void TPondDefinedElevation::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream,
                                       const IUpdateUIPtr& UpdateUI) {
  // Any other action leaves before the base call, so neither the nodes nor the data type are
  // touched.
  if (Action != rwRead && Action != rwWrite) return;
  TListNode3D::StreamData(Action, Version, Stream, UpdateUI);
  if (Action == rwWrite)
    Stream.WriteValue(DataType);
  else
    DataType = ReadPondOrdinal(Stream, pcdtVolume, "table data type");
}

// ---------------------------------------------------------------------------
// TDepositionPond

TDepositionPond::TDepositionPond(std::vector<TColor> AColoursPlane)
    : TElevationPond(std::move(AColoursPlane)),
      DefinedElev(std::make_unique<TPondDefinedElevation>()),
      DefinedVol(std::make_unique<TListPondDefinedVol>()) {
  RaisePond.SetData(true, true, true, 0.5);
  SeqPond.SetData(false, false, false, 1.0);
}

TDepositionPond::~TDepositionPond() {
  DefinedVol.reset();
  DefinedElev.reset();
}

double TDepositionPond::ControlElevation() const {
  if (!FVectorElevations) return kPondNaN;
  switch (ElevationControl) {
    case pecMax: return FVectorElevations(pecMax);
    case pecAve: return FVectorElevations(pecAve);
    default: return FVectorElevations(pecMin);
  }
}

double TDepositionPond::GetElevation() {
  switch (FPondControl) {
    // The trial elevation needs no vectors, so this case is answered without the HasVectors test
    // of the other two.
    case pcVolume: return DefinedVol->PondElev();
    case pcElevation:
      if (!HasVectors()) return 0.0;
      return DefinedElev->GetElevation(ControlElevation());
    case pcMinFreeboard:
      if (!HasVectors()) return 0.0;
      // Value is the freeboard here: a control elevation of 105 with a freeboard of 1.5 puts the
      // pond at 103.5.
      return ControlElevation() - Value;
    default: return 0.0;
  }
}

double TDepositionPond::MaxRaiseElevation() const { return FVectorElevations ? FVectorElevations(pecMax) : kPondNaN; }

double TDepositionPond::InitVolPondElev(double Delta) const {
  const double elevation = DefinedVol->PondElev();
  // NaN is the sign that no trial exists and has to be tested with isnan, since it compares
  // unequal even to itself. A largest raise elevation of 120 and a Delta of 2 start the search at
  // 118; without vectors the answer is NaN too.
  return std::isnan(elevation) ? MaxRaiseElevation() - Delta : elevation;
}

void TDepositionPond::ResetVolPondElev() { DefinedVol->SetPondElev(kPondNaN); }

bool TDepositionPond::LiftPondActive(double) const { return FGeneratePond && RaisePond.Active; }

// The pond keeps ownership of the table, so the pointer must not be deleted or outlive the pond.
IListDataEdit* TDepositionPond::ActiveDataList() const {
  switch (FPondControl) {
    case pcElevation: return DefinedElev.get();
    case pcVolume: return DefinedVol.get();
    default: return nullptr;
  }
}

bool TDepositionPond::DataChanged() const {
  return FDataChanged || DefinedElev->GetDataChanged() || DefinedVol->GetDataChanged();
}

void TDepositionPond::SetDataChanged(bool Value) {
  // False lowers the pond's own flag alone: DataChanged stays true while either table still
  // reports a change, and ModelDataChanged is left as it was.
  FDataChanged = Value;
  if (Value) ModelDataChanged = true;
}

void TDepositionPond::SetGeneratePond(bool Value) {
  FGeneratePond = Value;
  RaisePond.Active = Value;
}

void TDepositionPond::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) {
  if (Action != rwRead && Action != rwWrite) return;
  TElevationPond::StreamData(Action, Version, Stream, UpdateUI);
  if (Action == rwWrite)
    Stream.WriteValue(ElevationControl);
  else
    ElevationControl = ReadPondOrdinal(Stream, pecAve, "elevation control");
  // The field is streamed directly, not through SetGeneratePond, which would overwrite the raise
  // ponds' Active flag. That flag comes from its own stored settings just below.
  if (Version >= kPondGenStoredFrom) ::StreamValue(Action, Stream, FGeneratePond);
  SeqPond.StreamData(Action, Version, Stream);
  RaisePond.StreamData(Action, Version, Stream);
  // FPondControl is tested as it stands after the base has streamed, so the base call must stay
  // first.
  if (Version >= kPondTablesStored || FPondControl == pcElevation) {
    // Emptied for a read only; a write still needs the nodes.
    if (Action == rwRead) DefinedElev->RemoveAll(nullptr);
    DefinedElev->StreamData(Action, Version, Stream, UpdateUI);
  }
  DefinedVol->StreamData(Action, Version, Stream, UpdateUI);
}

int TDepositionPond::Verify(TVerifyNode& TreeNodes) {
  TVerifyNode& root = TreeNodes.AddChild(QStringLiteral("Pond"));
  int result = 0;
  switch (FPondControl) {
    case pcElevation:
      if (DefinedElev->Count() == 0) {
        PondMessage(root, QStringLiteral("No pond elevation data is defined"), kPondError, true);
        result = kPondError;
        break;
      }
      // Stops at the first pair that does not rise strictly, so one message stands for the whole
      // table: 10, 20, 20 fails at the second pair. The negated comparison also catches NaN.
      for (int i = 0; i + 1 < DefinedElev->Count(); ++i)
        if (!(DefinedElev->Node(i)->CoOrd.x < DefinedElev->Node(i + 1)->CoOrd.x)) {
          PondMessage(root, QStringLiteral("Defined pond elevations must increase"), kPondError, true);
          result = kPondError;
          break;
        }
      break;
    case pcMinFreeboard:
      // Tested before the sign, so a tiny negative such as -1e-13 counts as zero and is not
      // converted.
      if (std::fabs(Value) <= 1e-12) {
        PondMessage(root, QStringLiteral("The pond freeboard is set to zero"), kPondWarning, true);
        result = kPondWarning;
      } else if (Value < 0) {
        // The check changes the pond itself: -2 becomes 2, and a second Verify no longer warns.
        Value = std::fabs(Value);
        PondMessage(root, QStringLiteral("Negative freebaord converted to posivive Value"), kPondWarning, true);
        result = kPondWarning;
      }
      break;
    case pcVolume: result = VerifyPondVolume(root); break;
  }
  // Each control's check adds at most one message, so its severity is also the highest under this
  // node.
  root.SetImages(result);
  return result;
}

int TDepositionPond::VerifyPondVolume(TVerifyNode& RootNode) {
  if (DefinedVol->Count() == 0) {
    PondMessage(RootNode, QStringLiteral("No pond volume is defined"), kPondError, false);
    return kPondError;
  }
  // Tonnages must rise strictly from row to row, and equal ones are refused. A table with a single
  // row has no pair to compare and passes.
  for (int i = 0; i + 1 < DefinedVol->Count(); ++i)
    if (!(DefinedVol->GetRow(i)->Tonnage < DefinedVol->GetRow(i + 1)->Tonnage)) {
      PondMessage(RootNode, QStringLiteral("Pond tonnages must increase"), kPondError, true);
      return kPondError;
    }
  return 0;
}

// ---------------------------------------------------------------------------
// TArrayDepositionPond

TArrayDepositionPond::TArrayDepositionPond() : TArraySurfacePlaneVol({clAqua, clNavy}) {}

// The list type is ignored, since this array makes only deposition ponds.
IListDataEdit* TArrayDepositionPond::AddNew(int) {
  auto pond = std::make_shared<TDepositionPond>(ColoursPlane());
  Add(pond);
  return pond->GetVolumeElevation();
}

TDepositionPond* TArrayDepositionPond::AddPond() {
  AddNew(0);
  // AddNew answers the curve, not the pond, so the pond is fetched as the last plane.
  return GetPond(PlaneCount() - 1);
}

TDepositionPond* TArrayDepositionPond::GetPond(int Index) const {
  // The cast also gives nullptr for a plane of another class. The pointer is borrowed from the
  // array.
  return dynamic_cast<TDepositionPond*>(GetPlane(Index).get());
}

// Unlike GetPond, the answer shares ownership, so a holder keeps the pond alive after the array
// lets it go.
IPondPtr TArrayDepositionPond::PondInterface(int Index) const { return std::dynamic_pointer_cast<IPond>(GetPlane(Index)); }

bool TArrayDepositionPond::ReadDataArray(TModeRW Action, int Count, TFileVersion Version, TStream& Stream,
                                         const IUpdateUIPtr& UpdateUI) {
  for (int i = 0; i < Count; ++i) {
    (void)Stream.ReadAs<uint8_t>();  // the list type, always 0
    auto pond = std::make_shared<TDepositionPond>(ColoursPlane());
    pond->StreamData(Action, Version, Stream, UpdateUI);
    // A pond joins only once its data are read completely: if the read throws, the unfinished pond
    // is dropped and those before it stay.
    Add(pond);
  }
  return true;
}

void TArrayDepositionPond::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream,
                                      const IUpdateUIPtr& UpdateUI) {
  TArraySurfacePlaneVol::StreamData(Action, Version, Stream, UpdateUI);
  // Only a read fills an empty array; writing one leaves it empty.
  if (Action == rwRead && PlaneCount() == 0) AddPond();
}
