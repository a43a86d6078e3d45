// The raise result list: items, recomputing, date series, grid and texts,
// and the raise block of the result file. Its drawing is in
// ListRaiseFillGL.cpp.
#include "deposition/run/ListRaiseFill.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_set>
#include <vector>

#include "core/Exceptions.h"
#include "core/StreamWindow.h"
#include "core/FormatData.h"
#include "deposition/inputs/ArrayEmbankmentFill.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/DateData.h"
#include "deposition/run/FormatsDepositionResults.h"
#include "deposition/run/RaiseBlockSeal.h"
#include "waterplanes/ArraySurfacePlaneVol.h"

namespace ListRaiseFillDetail {

const QString LineEnd = QStringLiteral("\r\n");
const QString OutputSection = QStringLiteral("FillOutputOptions");
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// Colours of the date series ($00BBGGRR).
constexpr TColor Green = 0x008000;
constexpr TColor Blue = 0xFF0000;
constexpr TColor Red = 0x0000FF;
constexpr TColor Lime = 0x00FF00;

}  // namespace ListRaiseFillDetail

const QString TListRaiseFill::BlockTooFarError = QStringLiteral(
    "The result file cannot grow beyond 2 GB: the raise results would start at byte %1, which the file cannot "
    "record. The results were not stored.");

// ---------------------------------------------------------------------------
// TDepositionPaintOptions

void TDepositionPaintOptions::Initialise() {
  TRenderOptionsNode::Initialise();
  Pen.Width = 3;
  SecondaryPen.Width = 3;
  SecondaryPen.Color = ListRaiseFillDetail::Green;
  SecondaryPen.Style = psDash;
}

void TDepositionPaintOptions::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  if (Version <= TFileVersion::Create(1, 22))
    TRenderOptions::StreamData(Action, Version, Stream);
  else
    TRenderOptionsNode::StreamData(Action, Version, Stream);
}

// ---------------------------------------------------------------------------
// TListRaiseFill: items

TListRaiseFill::TListRaiseFill(TArrayEmbankmentFill* AEmbankmentResults, TArrayMaterial* AMaterials)
    : EmbankmentResults(AEmbankmentResults),
      OutputOptions(std::make_unique<TDepositionOutputOptions>(ListRaiseFillDetail::OutputSection)),
      SequencePonds(std::make_unique<TListDepositionPonds>()),
      FMaterials(AMaterials) {
  GenerateMinMaxDateData();
}

TListRaiseFill::~TListRaiseFill() {
  glBuffersDestroy();
  // The raises refer to the columns: they go first.
  RemoveAll(nullptr);
}

std::unique_ptr<TListData> TListRaiseFill::NewList() const {
  return std::make_unique<TListRaiseFill>(EmbankmentResults, FMaterials);
}

std::unique_ptr<TData> TListRaiseFill::NewData() {
  auto raise = std::make_unique<TRaiseFill>(FinalRaise(), EmbankmentResults, FMaterials);
  raise->OutputOptions = OutputOptions.get();
  return raise;
}

void TListRaiseFill::DataEntered(TData* Data) {
  TListDataVisualEdit::DataEntered(Data);
  if (auto* raise = dynamic_cast<TRaiseFill*>(Data)) raise->OutputOptions = OutputOptions.get();
}

TRaiseFill* TListRaiseFill::Active() const {
  return FActiveIndex >= 0 && FActiveIndex < Count() ? Raise(FActiveIndex) : nullptr;
}

std::unique_ptr<TRaiseFill> TListRaiseFill::Remove(TRaiseFill* RaiseFill) {
  const int index = IndexOf(RaiseFill);
  if (index < 0) return nullptr;
  std::unique_ptr<TData> removed = Extract(index);
  SetActiveIndex(std::min(ActiveIndex(), Count() - 1));
  return std::unique_ptr<TRaiseFill>(static_cast<TRaiseFill*>(removed.release()));
}

void TListRaiseFill::RemoveLast() {
  if (Count() > 0) DeleteIndexAndFree(Count() - 1);
}

void TListRaiseFill::Clear() {
  RemoveAll(nullptr);
  for (TListDate* series :
       {FMinBeachDateData.get(), FMaxBeachDateData.get(), FMinBoundaryElevation.get(), FMaxBoundaryElevation.get()})
    if (series) series->RemoveAll(nullptr);
  SequencePonds->Clear();
  FActivePonds.reset();
  SurfaceValueIndex = -1;
}

void TListRaiseFill::SetActivePonds(std::unique_ptr<TListSurfacePlaneVol> Value) {
  if (Value.get() != FActivePonds.get()) FActivePonds = std::move(Value);
}

void TListRaiseFill::SetMaterials(TArrayMaterial* Value) {
  FMaterials = Value;
  for (int i = 0; i < Count(); ++i) Raise(i)->SetMaterials(Value);
}

TDepositionPaintOptions* TListRaiseFill::RenderData() { return static_cast<TDepositionPaintOptions*>(PaintOptions()); }

std::unique_ptr<TRenderOptions> TListRaiseFill::CreatePaintOptions() {
  return TRenderOptions::Create<TDepositionPaintOptions>();
}

// ---------------------------------------------------------------------------
// Queries

TDateTime TListRaiseFill::EndDate() const {
  if (const TRaiseFill* last = FinalRaise()) return last->EndDate;
  return FMaterials ? FMaterials->StartDate() : ListRaiseFillDetail::NaN;
}

double TListRaiseFill::Tonnage(int Lift) const {
  if (Count() == 0) return 0;
  const TRaiseFill* raise = Lift != 0 && Lift >= 1 && Lift <= Count() ? Raise(Lift - 1) : FinalRaise();
  return raise->TonnageCumulative();
}

double TListRaiseFill::Volume(int Lift) const {
  if (Count() == 0) return 0;
  const TRaiseFill* raise = Lift != 0 && Lift >= 1 && Lift <= Count() ? Raise(Lift - 1) : FinalRaise();
  return raise->VolumeCumlative();
}

double TListRaiseFill::TonnageCumulative() const { return Count() > 0 ? FinalRaise()->TonnageCumulative() : 0; }

bool TListRaiseFill::UsesMaterial(const TMaterial* Material) const {
  for (const TRaiseFill* raise = BaseRaise(); raise; raise = raise->NextRaise())
    if (raise->UsesMaterial(Material)) return true;
  return false;
}

QString TListRaiseFill::GetSequenceFillText(QChar Separator, const TVectorFillOutput& Output,
                                            const TMaterial* Material) const {
  QString text;
  for (int i = 0; i < Count(); ++i) text += Raise(i)->GetSequenceFillText(Separator, i + 1, Output, Material);
  return text;
}

// ---------------------------------------------------------------------------
// Recomputing and the date series

void TListRaiseFill::RunFill() {
  if (EmbankmentResults) EmbankmentResults->ResetAllocatedVolumes();
  if (Count() > 0) {
    // Each raise's beach heads are read while its fills are still in the
    // cache.
    std::vector<std::pair<double, double>> heads;
    heads.reserve(static_cast<size_t>(Count()));
    // The raises, their sequence lists and sequences lie apart in memory:
    // each is asked for a few raises ahead, a step at a time (a step reads
    // what the one before asked for), and the next raise's fills last.
    for (int i = 0; i < Count(); ++i) {
      TRaiseFill* raise = Raise(i);
      if (i + 4 < Count()) __builtin_prefetch(Raise(i + 4));
      if (i + 3 < Count()) __builtin_prefetch(Raise(i + 3)->SequenceFillArray.data());
      if (i + 2 < Count()) Raise(i + 2)->FetchSequences();
      if (i + 1 < Count()) Raise(i + 1)->FetchAhead();
      raise->RunFill(i > 0 ? Raise(i - 1) : nullptr);
      heads.push_back(raise->BeachHeadElevationRange());
    }
    GenerateMinMaxDateData(heads);
  }
  if (EmbankmentResults) EmbankmentResults->SetFillDates();
}

void TListRaiseFill::GenerateMinMaxDateData() {
  std::vector<std::pair<double, double>> heads;
  for (const TRaiseFill* raise = BaseRaise(); raise; raise = raise->NextRaise())
    heads.push_back(raise->BeachHeadElevationRange());
  GenerateMinMaxDateData(heads);
}

void TListRaiseFill::GenerateMinMaxDateData(const std::vector<std::pair<double, double>>& BeachHeads) {
  using namespace ListRaiseFillDetail;
  // The series keep their points from one recompute to the next: a point
  // takes its raise's new date and value in place, and only a change in
  // the number of points adds or frees any.
  struct TSeries {
    TSeries(std::unique_ptr<TListDate>& Owner, TColor AColour) : Colour(AColour) {
      if (!Owner) Owner = std::make_unique<TListDate>();
      Series = Owner.get();
    }
    void Put(TDateTime Date, double Value) {
      if (At < Series->Count()) {
        auto* point = static_cast<TDateData*>(Series->Items(At));
        point->Date = Date;
        point->Data = Value;
      } else {
        Series->Add(Date, Value);
      }
      ++At;
    }
    ~TSeries() {
      while (Series->Count() > At) Series->DeleteIndexAndFree(Series->Count() - 1);
      if (At > 0) Series->PaintOptions()->Pen.Color = Colour;
    }
    TListDate* Series;
    TColor Colour;
    int At = 0;
  };
  TSeries minBeach(FMinBeachDateData, Green), maxBeach(FMaxBeachDateData, Blue),
      minBoundary(FMinBoundaryElevation, Red), maxBoundary(FMaxBoundaryElevation, Lime);
  size_t at = 0;
  for (const TRaiseFill* raise = BaseRaise(); raise && at < BeachHeads.size(); raise = raise->NextRaise(), ++at) {
    const TDateTime date = raise->EndDate;
    const auto [least, greatest] = BeachHeads[at];
    // NaN is not 0: a raise without beach heads still adds its point.
    if (least != 0) minBeach.Put(date, least);
    if (greatest != 0) maxBeach.Put(date, greatest);
    minBoundary.Put(date, least);
    maxBoundary.Put(date, greatest);
  }
}

// ---------------------------------------------------------------------------
// Grid and texts

void TListRaiseFill::InitialiseDataFormats() {
  auto formats = std::make_unique<TDepositionResultFormats>();
  formats->SetOutputOptions(OutputOptions.get());
  SetDataFormats(std::move(formats));
}

QString TListRaiseFill::DataToString(int RecordNumber, int DataIndex) {
  if (RecordNumber < 1 || RecordNumber > Count()) return QString();
  if (DataIndex < 0 || DataIndex >= OutputOptions->Count()) return QString();
  const TOutputOption option = OutputOptions->Options[static_cast<size_t>(DataIndex)];
  if (option >= ooNone) return QString();
  const TRaiseFill& raise = *Raise(RecordNumber - 1);
  TFormatData* formats = GetDataFormats();
  if (option == ooDate) {
    TDateTimeFormat* format = formats ? formats->GetFormatDateTime(DataIndex) : nullptr;
    return format ? format->GetString(raise.EndDate) : QString();
  }
  TDoubleFormat* format = formats ? formats->GetFormatDouble(DataIndex) : nullptr;
  return format ? format->GetString(raise.ColumnValue(option, *raise.ActiveFillRecord())) : QString();
}

TVeskDataTypes TListRaiseFill::DataType(int ValueType) const { return ValueType == ooDate ? vdtDateTime : vdtFloat; }

QStringList TListRaiseFill::FieldHeadings() const {
  QStringList headings;
  for (TOutputOption option : OutputOptions->Options) headings.append(TDepositionOutputOptions::ColHeading(option));
  return headings;
}

QString TListRaiseFill::GetColHeading(int Col) const {
  if (Col < 0 || Col >= OutputOptions->Count()) return QString();
  return OutputOptionParameterText(OutputOptions->Options[static_cast<size_t>(Col)]);
}

QString TListRaiseFill::ParameterText(int DataType) const {
  if (DataType < 0 || DataType >= ooNone) return QString();
  return OutputOptionParameterText(static_cast<TOutputOption>(DataType));
}

QString TListRaiseFill::ClipboardString() {
  using ListRaiseFillDetail::LineEnd;
  QString text = FieldHeadings().join(QLatin1Char('\t')) + LineEnd;
  for (int i = 0; i < Count(); ++i) text += Raise(i)->GetText() + LineEnd;
  return text;
}

TPrintTable TListRaiseFill::PrintStrings() {
  QStringList headings;
  for (TOutputOption option : OutputOptions->Options)
    if (option < ooNone) headings.append(TDepositionOutputOptions::ColHeading(option));
  // A raise the run could not bring where it was asked says so in a last
  // column, there only when some raise has a note.
  bool notes = false;
  for (int i = 0; i < Count(); ++i) notes = notes || !Raise(i)->Notes.isEmpty();
  if (notes) headings.append(QStringLiteral("Notes"));
  TPrintTable table{headings};
  for (int i = 0; i < Count(); ++i) {
    QStringList row = Raise(i)->PrintText();
    if (notes) {
      while (row.size() + 1 < headings.size()) row.append(QString());
      row.append(Raise(i)->Notes.join(QStringLiteral(" ")));
    }
    table.push_back(row);
  }
  return table;
}

double TListRaiseFill::FilteredMaxRateOfRise() const {
  if (Count() <= 2) return ListRaiseFillDetail::NaN;
  double result = -std::numeric_limits<double>::infinity();
  for (const TRaiseFill* raise = BaseRaise(); raise; raise = raise->NextRaise()) {
    const TRaiseFill* next = raise->NextRaise();
    if (!next) break;
    const double rate = raise->GetDataValue(ooRateOfRise);
    if (std::fabs(next->GetDataValue(ooRateOfRise) - rate) < 5.0) result = std::max(result, rate);
  }
  return std::isinf(result) ? ListRaiseFillDetail::NaN : result;
}

double TListRaiseFill::MaxDataValue(TDataOutputType OutputType, int ValueType) {
  if (OutputType == otGraphic && ValueType == ooRateOfRise) {
    const double filtered = FilteredMaxRateOfRise();
    if (!std::isnan(filtered)) return filtered;
  }
  return TListDataVisualEdit::MaxDataValue(OutputType, ValueType);
}

// ---------------------------------------------------------------------------
// Drawing: what does not touch GL

std::vector<float> TListRaiseFill::glGetCoOrds(int Index) {
  const TDepositionPaintOptions& options = *RenderData();
  const TOutputOption x = options.XParam(Index);
  const TOutputOption y = options.YParam(Index);
  std::vector<float> coords;
  coords.reserve(static_cast<size_t>(Count()) * 3);
  for (const TRaiseFill* raise = BaseRaise(); raise; raise = raise->NextRaise()) {
    coords.push_back(static_cast<float>(raise->GetDataValue(x)));
    coords.push_back(static_cast<float>(raise->GetDataValue(y)));
    coords.push_back(0);
  }
  return coords;
}

namespace RaiseFillLimits {
// Days either side of the one date of an axis.
constexpr double HalfDateRange = 15;
// Numbers this close to zero count as zero.
constexpr double Zero = 1e-4;
}  // namespace RaiseFillLimits

TLocationLimits TListRaiseFill::CoOrdLimits(int Index) {
  TLocationLimits limits;
  limits.Minimum = TCoOrd(-1, -1, 0);
  limits.Maximum = TCoOrd(1, 1, 0);
  if (Count() == 0) return limits;
  const TDepositionPaintOptions& options = *RenderData();
  const auto range = [this](TOutputOption Option, double& Least, double& Greatest) {
    double least = std::numeric_limits<double>::infinity();
    double greatest = -least;
    for (const TRaiseFill* raise = BaseRaise(); raise; raise = raise->NextRaise()) {
      const double value = raise->GetDataValue(Option);
      if (std::isnan(value)) continue;
      least = std::min(least, value);
      greatest = std::max(greatest, value);
    }
    // An axis no raise has a number for keeps -1 to 1.
    if (least > greatest) return;
    if (least == greatest) {
      // One raise (or raises that agree) gives the axis no length: rounded
      // out, that was a unit either side of the point, labelled at every
      // unit. The point stands amid a range of its own size instead: half a
      // month either side of a date, a tenth of a number either side of it.
      const double half = Option == ooDate ? RaiseFillLimits::HalfDateRange
                          : std::fabs(least) > RaiseFillLimits::Zero ? std::fabs(least) / 10
                                                                       : 1;
      least -= half;
      greatest += half;
    }
    Least = least;
    Greatest = greatest;
  };
  range(options.XParam(Index), limits.Minimum.x, limits.Maximum.x);
  range(options.YParam(Index), limits.Minimum.y, limits.Maximum.y);
  return limits;
}

QString TListRaiseFill::alLabel(int Axis) {
  if (Axis != 1 && Axis != 2) return TListDataVisualEdit::alLabel(Axis);
  TOutputOption option = ooNone;
  if (FRenderIndex >= 0 && FRenderIndex <= 3)
    option = Axis == 1 ? RenderData()->XParam(FRenderIndex) : RenderData()->YParam(FRenderIndex);
  return option == ooDate ? QString() : ParameterText(option);
}

TGLMargins TListRaiseFill::alOffset(int) { return TGLMargins::Create(0, 0, 0, 0); }

namespace ListRaiseFillGraph {
TOutputOption& HalfAxisOption(TDepositionPaintOptions& Options, TStageCapacityAxis Axis) {
  switch (Axis) {
    case scaXPos: return Options.XPos;
    case scaXNeg: return Options.XNeg;
    case scaYPos: return Options.YPos;
    case scaYNeg: break;
  }
  return Options.YNeg;
}
}  // namespace ListRaiseFillGraph

int TListRaiseFill::GraphQuantity(TStageCapacityAxis Axis) const {
  return ListRaiseFillGraph::HalfAxisOption(*const_cast<TListRaiseFill*>(this)->RenderData(), Axis);
}

void TListRaiseFill::SetGraphQuantity(TStageCapacityAxis Axis, int Value) {
  if (Value < 0 || Value >= OutputOptionCount) return;
  ListRaiseFillGraph::HalfAxisOption(*RenderData(), Axis) = static_cast<TOutputOption>(Value);
}

// ---------------------------------------------------------------------------
// The raise block

void TListRaiseFill::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) {
  if (Action == rwWrite)
    WriteBlock(Version, Stream, UpdateUI);
  else if (Action == rwRead)
    ReadBlock(Version, Stream, UpdateUI);
}

void TListRaiseFill::WriteBlock(TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) {
  const int64_t start = Stream.Position();
  // The start is stored in 32 bits; a block beyond that could never be found
  // again.
  if (start > std::numeric_limits<int32_t>::max()) throw EWriteError(BlockTooFarError.arg(start));
  if (Version >= TFileVersion::Create(1, 7)) Stream.WriteValue(SurfaceValueIndex);
  SequencePonds->WriteData(Version, Stream);
  TListDataVisualEdit::StreamData(rwWrite, Version, Stream, UpdateUI);
  Stream.Seek(0, TSeekOrigin::soEnd);
  Stream.WriteValue(static_cast<int32_t>(start));
}

// The parts below are WriteBlock's in its order: the block they make
// together is compared with it byte for byte by the result-file tests.
void TListRaiseFill::WriteBlockHead(TFileVersion Version, TStream& Stream) {
  if (Version >= TFileVersion::Create(1, 7)) Stream.WriteValue(SurfaceValueIndex);
  SequencePonds->WriteData(Version, Stream);
  if (Version >= TFileVersion::Create(1, 1)) {
    QString description = GetDescription();
    StreamString(rwWrite, Version, Stream, description);
  }
  if (Version >= TFileVersion::Create(1, 8))
    if (TFormatData* formats = GetDataFormats()) formats->StreamData(rwWrite, Version, Stream);
  Stream.WriteValue(static_cast<int32_t>(Count()));
}

void TListRaiseFill::WriteBlockRaise(int Index, TFileVersion Version, TStream& Stream) {
  Items(Index)->StreamData(rwWrite, Version, Stream);
}

void TListRaiseFill::WriteBlockTail(TFileVersion Version, TStream& Stream) {
  if (Version < TFileVersion::Create(1, 2)) return;
  bool visible = Visible();
  StreamValue(rwWrite, Stream, visible);
  StreamValue(rwWrite, Stream, GraphicActive);
}

namespace {

int64_t WordAt(TStream& Stream, int64_t Position) {
  Stream.SetPosition(Position);
  return Stream.ReadAs<int32_t>();
}

// Where the data of a stream ends for a search: a crash can leave the size
// of a file on the disk without its last writes, which then read as zeros.
// A run of zeros at the end is not searched, but for room for the word and
// the seal that may follow the last block (whose last bytes can be zeros).
int64_t DataEnd(TStream& Stream) {
  const int64_t size = Stream.Size();
  constexpr int64_t Chunk = int64_t{1} << 20;
  constexpr int64_t Margin = 4 + RaiseBlockSeal::SealSize;
  std::vector<uint8_t> bytes;
  for (int64_t chunkEnd = size; chunkEnd > 0;) {
    const int64_t chunkStart = std::max<int64_t>(0, chunkEnd - Chunk);
    bytes.resize(static_cast<std::size_t>(chunkEnd - chunkStart));
    Stream.SetPosition(chunkStart);
    Stream.ReadBuffer(bytes.data(), chunkEnd - chunkStart);
    for (int64_t p = chunkEnd - 1; p >= chunkStart; --p)
      if (bytes[static_cast<std::size_t>(p - chunkStart)] != 0) return std::min(size, p + 1 + Margin);
    chunkEnd = chunkStart;
  }
  return std::min(size, Margin);
}

// How many bytes a search parses at most: a few times what it searches.
int64_t SearchBudget(int64_t Bytes) { return 8 * Bytes + (int64_t{16} << 20); }

// The first position of the run of one byte value that ends at Bytes[At]
// (the value at At), not before From.
int64_t RunStart(const std::vector<uint8_t>& Bytes, int64_t At, int64_t From) {
  const uint8_t value = Bytes[static_cast<std::size_t>(At)];
  uint64_t pattern;
  std::memset(&pattern, value, sizeof pattern);
  int64_t q = At;
  while (q - 8 >= From) {
    uint64_t eight;
    std::memcpy(&eight, Bytes.data() + q - 8, sizeof eight);
    if (eight != pattern) break;
    q -= 8;
  }
  while (q > From && Bytes[static_cast<std::size_t>(q - 1)] == value) --q;
  return q;
}

// The last position of the run of one byte value that starts at Bytes[At],
// before To.
int64_t RunEnd(const std::vector<uint8_t>& Bytes, int64_t At, int64_t To) {
  const uint8_t value = Bytes[static_cast<std::size_t>(At)];
  uint64_t pattern;
  std::memset(&pattern, value, sizeof pattern);
  int64_t q = At;
  while (q + 9 <= To) {
    uint64_t eight;
    std::memcpy(&eight, Bytes.data() + q + 1, sizeof eight);
    if (eight != pattern) break;
    q += 8;
  }
  while (q + 1 < To && Bytes[static_cast<std::size_t>(q + 1)] == value) ++q;
  return q;
}

}  // namespace

namespace ListRaiseFillDetail {

// The places words of a stream name, for a search: the places named from
// later in the stream (where a block ending at such a word starts) and
// those named from earlier (where a block after the records starts), one
// bit a byte from From to End each; of files from 1.7 only places holding a
// value set's number (-1 to 0xffff), with which every block starts. Found in
// two sweeps through the stream, so that the search parses where a block
// can start and nowhere else (a parse reads what its buffer holds around
// the place: a search of a large damaged file would otherwise read it a
// buffer for each word).
class TNamedPlaces {
 public:
  TNamedPlaces(TFileVersion Version, TStream& Stream, int64_t From, int64_t End) : FFrom(From), FEnd(End) {
    const std::size_t words = static_cast<std::size_t>(std::max<int64_t>(End - From, 0) / 64 + 1);
    FEarlier.assign(words, 0);
    FLater.assign(words, 0);
    if (End - From < 4) return;
    ForChunks(Stream, [&](const std::vector<uint8_t>& Bytes, int64_t Start, int64_t Words) {
      for (int64_t at = 0; at < Words; ++at) {
        int32_t word;
        std::memcpy(&word, Bytes.data() + at, sizeof word);
        const int64_t p = Start + at;
        const bool inside = word >= From && word < End;
        if (inside && word != p) Set(word < p ? FEarlier : FLater, word);
        // A run of one byte value names one place all along (from earlier
        // places too once it passes it).
        if (Bytes[static_cast<std::size_t>(at)] == Bytes[static_cast<std::size_t>(at + 3)]) {
          const int64_t last = std::max(at, RunEnd(Bytes, at, Words + 3) - 3);
          if (inside && word >= p && word < Start + last) Set(FEarlier, word);
          at = last;
        }
      }
    });
    if (Version < TFileVersion::Create(1, 7)) return;
    // Only the places that start with a value set's number stay.
    ForChunks(Stream, [&](const std::vector<uint8_t>& Bytes, int64_t Start, int64_t Words) {
      for (int64_t at = Start; at < Start + Words;) {
        const std::size_t k = static_cast<std::size_t>((at - FFrom) / 64);
        const uint64_t any = FEarlier[k] | FLater[k];
        const int bit = static_cast<int>((at - FFrom) % 64);
        const uint64_t rest = bit == 0 ? any : any & (~uint64_t{0} << bit);
        if (!rest) {
          at += 64 - bit;
          continue;
        }
        const int64_t place = FFrom + static_cast<int64_t>(k) * 64 + std::countr_zero(rest);
        if (place >= Start + Words) break;
        int32_t values;
        std::memcpy(&values, Bytes.data() + (place - Start), sizeof values);
        if (values < -1 || values > 0xffff) {
          Clear(FEarlier, place);
          Clear(FLater, place);
        }
        at = place + 1;
      }
    });
  }
  // Place is named from later (earlier) in the stream.
  bool NamedFromLater(int64_t Place) const { return Test(FEarlier, Place); }
  bool NamedFromEarlier(int64_t Place) const { return Test(FLater, Place); }
  // The places named from earlier, in order.
  template <class F>
  void ForNamedFromEarlier(F Each) const {
    for (std::size_t k = 0; k < FLater.size(); ++k)
      for (uint64_t bits = FLater[k]; bits; bits &= bits - 1) {
        const int64_t place = FFrom + static_cast<int64_t>(k) * 64 + std::countr_zero(bits);
        if (!Each(place)) return;
      }
  }

 private:
  // Each megabyte from From to End with the 3 bytes past it: Each(Bytes,
  // its start, the words that start in it).
  template <class F>
  void ForChunks(TStream& Stream, F Each) const {
    constexpr int64_t Chunk = int64_t{1} << 20;
    std::vector<uint8_t> bytes;
    for (int64_t start = FFrom; start + 4 <= FEnd; start += Chunk) {
      const int64_t length = std::min(Chunk + 3, FEnd - start);
      bytes.resize(static_cast<std::size_t>(length));
      Stream.SetPosition(start);
      Stream.ReadBuffer(bytes.data(), length);
      Each(bytes, start, std::min(Chunk, length - 3));
    }
  }
  void Set(std::vector<uint64_t>& Bits, int64_t Place) {
    Bits[static_cast<std::size_t>((Place - FFrom) / 64)] |= uint64_t{1} << ((Place - FFrom) % 64);
  }
  void Clear(std::vector<uint64_t>& Bits, int64_t Place) {
    Bits[static_cast<std::size_t>((Place - FFrom) / 64)] &= ~(uint64_t{1} << ((Place - FFrom) % 64));
  }
  bool Test(const std::vector<uint64_t>& Bits, int64_t Place) const {
    if (Place < FFrom || Place >= FEnd) return false;
    return (Bits[static_cast<std::size_t>((Place - FFrom) / 64)] >> ((Place - FFrom) % 64)) & 1;
  }

  int64_t FFrom, FEnd;
  std::vector<uint64_t> FEarlier, FLater;
};

}  // namespace ListRaiseFillDetail

void TListRaiseFill::ReadBlockAt(TFileVersion Version, TStream& Stream, int64_t Start, int64_t Limit,
                                 const IUpdateUIPtr& UpdateUI) {
  TStreamWindow window(Stream, Limit, nullptr);
  window.Seek(Start, TSeekOrigin::soBeginning);
  if (Version >= TFileVersion::Create(1, 7)) window.ReadValue(SurfaceValueIndex);
  SequencePonds->ReadData(Version, window);
  TListDataVisualEdit::StreamData(rwRead, Version, window, UpdateUI);
}

void TListRaiseFill::ReadBlock(TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) {
  Clear();
  FReadPlace = {};
  try {
    const int64_t size = Stream.Size();
    if (size < 4) throw EReadError(QStringLiteral("The result file holds no raise results."));
    const int64_t start = WordAt(Stream, size - 4);
    // The named block when it is whole, read once it parsed whole (a parse
    // keeps nothing: a damaged block costs its bytes, not the objects its
    // counts would make); otherwise the whole block a search finds.
    bool read = false;
    if (start >= 0 && start <= size - 4) {
      try {
        TBlockPlace place = ParseBlockIn(Version, Stream, start, size - 4, nullptr);
        read = place.Found() && WordAt(Stream, place.End) == start;
        if (read) {
          ReadBlockAt(Version, Stream, start, place.End, UpdateUI);
          int64_t end = Stream.Position();
          read = end == place.End;
          if (read) FReadPlace = place;
          if (read && end + 4 != size) {
            read = BlockTrust(Version, Stream, place) == TBlockTrust::Whole;
            FReadPlace = place;
            if (read && place.SlotRoom > 0)
              if (const TBlockPlace newest = NewestSlot(Version, Stream, place, 0); newest.Start != start) {
                Clear();
                ReadBlockAt(Version, Stream, newest.Start, newest.End, UpdateUI);
                end = Stream.Position();
                FReadPlace = newest;
              }
          }
          // The stream stays where the block ends, as it has always stayed.
          Stream.SetPosition(end);
        }
      } catch (const std::exception&) {
        read = false;
      }
      if (!read) {
        Clear();
        FReadPlace = {};
      }
    }
    if (!read) {
      const TBlockPlace place = LocateBlock(Version, Stream, 0);
      if (place.Found()) {
        ReadBlockAt(Version, Stream, place.Start, place.End, UpdateUI);
        FReadPlace = place;
      } else {
        // No whole block anywhere: the named one as it stands, as files
        // have always been read (before its last word).
        if (start < 0 || start > size - 4)
          throw EReadError(QStringLiteral("The result file is damaged: its raise results would start at byte %1 of "
                                          "%2.")
                               .arg(start)
                               .arg(size));
        ReadBlockAt(Version, Stream, start, size - 4, UpdateUI);
      }
    }
    GenerateMinMaxDateData();
    RunFill();
  } catch (...) {
    Clear();
    FReadPlace = {};
    throw;
  }
}

TListRaiseFill::TBlockPlace TListRaiseFill::ParseBlockAt(TFileVersion Version, TStream& Stream, int64_t Start,
                                                         std::vector<int64_t>* Bounds) const {
  return ParseBlockIn(Version, Stream, Start, Stream.Size(), nullptr, Bounds);
}

TListRaiseFill::TBlockPlace TListRaiseFill::ParseBlockIn(TFileVersion Version, TStream& Stream, int64_t Start,
                                                         int64_t Limit, int64_t* Budget,
                                                         std::vector<int64_t>* Bounds) const {
  // The items ReadBlockAt reads, in its order, each let go once read.
  TBlockPlace place;
  TStreamWindow window(Stream, Limit, Budget);
  try {
    window.Seek(Start, TSeekOrigin::soBeginning);
    // The surface value set of the pre-run elevations, -1 for none: a block
    // names one of a surface's few value sets. What starts with another
    // number is taken for no block at once.
    if (Version >= TFileVersion::Create(1, 7))
      if (const auto values = window.ReadAs<int32_t>(); values < -1 || values > 0xffff) return {};
    TListDepositionPonds::PassOver(Version, window);
    // The list: description, formats, the raises, the two flags. The
    // description is passed over, not read: a search parses the bytes at
    // many places, where a length word that is no description names long
    // stretches of the file.
    if (Version >= TFileVersion::Create(1, 1)) {
      const auto length = window.ReadAs<int32_t>();
      // Stored as ReadStreamString reads it: a byte a character from 1.7,
      // two before.
      const int64_t width = Version >= TFileVersion::Create(1, 7) ? 1 : 2;
      if (length < 0 || length * width > window.BytesLeft()) return {};
      window.Seek(length * width, TSeekOrigin::soCurrent);
    }
    if (Version >= TFileVersion::Create(1, 8)) {
      // The formats start with the date's format text, a few characters:
      // a length word beyond any such text is no block's.
      const int64_t formatsAt = window.Position();
      if (const auto length = window.ReadAs<int32_t>(); length < 0 || length > 0xffff) return {};
      window.SetPosition(formatsAt);
      TDepositionResultFormats formats;
      formats.SetOutputOptions(OutputOptions.get());
      formats.StreamData(rwRead, Version, window);
    }
    const auto count = window.ReadAs<int32_t>();
    CheckStoredCount(window, count, TRaiseFill::MinStoredSize(Version), QStringLiteral("raise"));
    if (Bounds) {
      Bounds->clear();
      Bounds->push_back(window.Position());
    }
    for (int32_t i = 0; i < count; ++i) {
      TRaiseFill::PassOver(Version, window);
      if (Bounds) Bounds->push_back(window.Position());
    }
    if (Version >= TFileVersion::Create(1, 2)) {
      window.ReadAs<uint8_t>();
      window.ReadAs<uint8_t>();
    }
    place = {Start, window.Position(), count};
  } catch (const std::exception&) {
    return {};
  }
  return place;
}

TListRaiseFill::TBlockPlace TListRaiseFill::NamedBlock(TFileVersion Version, TStream& Stream, int64_t MinStart) const {
  const int64_t size = Stream.Size();
  if (size < 4) return {};
  const int64_t start = WordAt(Stream, size - 4);
  if (start < std::max<int64_t>(MinStart, 0) || start > size - 4) return {};
  TBlockPlace place = ParseBlockIn(Version, Stream, start, size - 4, nullptr);
  if (!place.Found() || place.End > size - 4 || WordAt(Stream, place.End) != start) return {};
  if (BlockTrust(Version, Stream, place) != TBlockTrust::Whole) return {};
  return place.SlotRoom > 0 ? NewestSlot(Version, Stream, place, MinStart) : place;
}

TListRaiseFill::TBlockTrust TListRaiseFill::BlockTrust(TFileVersion Version, TStream& Stream, TBlockPlace& Place) const {
  using namespace RaiseBlockSeal;
  const int64_t size = Stream.Size();
  const int64_t wordEnd = Place.End + 4;
  if (wordEnd == size) return TBlockTrust::Whole;
  if (wordEnd + SealSize > size) return TBlockTrust::Unsealed;
  std::vector<uint8_t> bytes(static_cast<std::size_t>(SealSize));
  Stream.SetPosition(wordEnd);
  Stream.ReadBuffer(bytes.data(), SealSize);
  TSeal seal;
  if (!ReadSeal(bytes.data(), seal)) return TBlockTrust::Unsealed;
  // The records it names lie before the block.
  if (seal.ChainFrom < 0 || seal.ChainFrom > seal.ChainTo || seal.ChainTo > Place.Start) return TBlockTrust::Broken;
  std::vector<int64_t> bounds;
  if (const TBlockPlace again = ParseBlockAt(Version, Stream, Place.Start, &bounds);
      again.End != Place.End || bounds.empty())
    return TBlockTrust::Broken;
  const auto hashOf = [&](int64_t From, int64_t To) {
    bytes.resize(static_cast<std::size_t>(To - From));
    Stream.SetPosition(From);
    Stream.ReadBuffer(bytes.data(), To - From);
    return HashBytes(bytes.data(), To - From);
  };
  const uint64_t head = hashOf(Place.Start, bounds.front());
  uint64_t raises = 0;
  for (std::size_t i = 0; i + 1 < bounds.size(); ++i)
    raises += RaiseTerm(hashOf(bounds[i], bounds[i + 1]), static_cast<int64_t>(i));
  const uint64_t tail = hashOf(bounds.back(), wordEnd);
  // The records since the file was last forced to the disk, each ending
  // where the next begins.
  uint64_t records = 0;
  for (int64_t at = seal.ChainFrom; at < seal.ChainTo;) {
    const int64_t next = WordAt(Stream, at);
    if (next <= at + 8 || next > seal.ChainTo) return TBlockTrust::Broken;
    records += RecordTerm(hashOf(at, next), at);
    at = next;
  }
  if (SealHash(head, raises, tail, wordEnd - Place.Start, records, seal.ChainFrom, seal.ChainTo, seal.SlotRoom) !=
      seal.Hash)
    return TBlockTrust::Broken;
  Place.ChainEnd = seal.ChainTo;
  Place.SlotRoom = seal.SlotRoom;
  return TBlockTrust::Whole;
}

TListRaiseFill::TBlockPlace TListRaiseFill::NewestSlot(TFileVersion Version, TStream& Stream, const TBlockPlace& Named,
                                                       int64_t MinStart) const {
  // The slots start one, two and three rooms before the file's last word;
  // Named must be one of them.
  const int64_t room = Named.SlotRoom;
  const int64_t endWord = Stream.Size() - 4;
  if (room <= 0 || (endWord - Named.Start) % room != 0 || (endWord - Named.Start) / room < 1 ||
      (endWord - Named.Start) / room > 3)
    return Named;
  std::vector<int64_t> namedBounds;
  if (ParseBlockAt(Version, Stream, Named.Start, &namedBounds).End != Named.End ||
      namedBounds.size() != static_cast<std::size_t>(Named.Raises) + 1)
    return Named;
  const auto bytesOf = [&](int64_t From, int64_t To) {
    std::vector<uint8_t> bytes(static_cast<std::size_t>(To - From));
    Stream.SetPosition(From);
    Stream.ReadBuffer(bytes.data(), To - From);
    return bytes;
  };
  const std::vector<uint8_t> namedRaises = bytesOf(namedBounds.front(), namedBounds.back());
  TBlockPlace newest = Named;
  for (int k = 1; k <= 3; ++k) {
    const int64_t start = endWord - k * room;
    if (start == Named.Start || start < std::max<int64_t>(MinStart, 0)) continue;
    std::vector<int64_t> bounds;
    TBlockPlace place = ParseBlockAt(Version, Stream, start, &bounds);
    if (!place.Found() || place.Raises <= newest.Raises || place.End + 4 + RaiseBlockSeal::SealSize > start + room ||
        WordAt(Stream, place.End) != start)
      continue;
    if (BlockTrust(Version, Stream, place) != TBlockTrust::Whole || place.SlotRoom != room) continue;
    // A block that goes on from Named's raises, not one of another run of
    // the list.
    if (bounds.size() <= namedBounds.size() ||
        bounds[namedBounds.size() - 1] - bounds.front() != static_cast<int64_t>(namedRaises.size()) ||
        bytesOf(bounds.front(), bounds[namedBounds.size() - 1]) != namedRaises)
      continue;
    newest = place;
  }
  return newest;
}

TListRaiseFill::TBlockPlace TListRaiseFill::LocateBlock(TFileVersion Version, TStream& Stream, int64_t MinStart) const {
  if (const TBlockPlace named = NamedBlock(Version, Stream, MinStart); named.Found()) return named;
  // A store cut short or torn: every word of the stream that names an
  // earlier position is tried as the end of a block. Most name nothing
  // that reads; the blocks a store leaves whole each end in their word.
  // A parse reads nothing beyond the word it ends at, and the search
  // parses a few times the bytes it searches at most: a damaged file costs
  // about its size.
  const int64_t end = DataEnd(Stream);
  const int64_t first = std::max<int64_t>(MinStart, 0);
  int64_t budget = SearchBudget(end);
  const ListRaiseFillDetail::TNamedPlaces named(Version, Stream, first, end);
  TBlockPlace best, unsealed;
  constexpr int64_t Chunk = int64_t{1} << 20;
  std::vector<uint8_t> bytes;
  // Where the block a word names ends does not depend on where the word
  // stands: the blocks of the words seen last are kept, so that room full of
  // one value (zeros behind a run's slots) is parsed once, not at every byte.
  // (A word is parsed first where it stands last; a parse that cannot end
  // there cannot end at an earlier place either.)
  constexpr std::size_t Kept = 4096;
  std::vector<std::pair<int32_t, TBlockPlace>> parsed(Kept, {-1, TBlockPlace{}});
  // Words start below ChunkEnd; a chunk holds the 3 bytes past it too.
  for (int64_t chunkEnd = end - 3; chunkEnd > first && budget > 0;) {
    const int64_t chunkStart = std::max(first, chunkEnd - Chunk);
    const int64_t length = chunkEnd + 3 - chunkStart;
    bytes.resize(static_cast<std::size_t>(length));
    Stream.SetPosition(chunkStart);
    Stream.ReadBuffer(bytes.data(), length);
    for (int64_t p = chunkEnd - 1; p >= chunkStart && budget > 0; --p) {
      const int64_t at = p - chunkStart;
      int32_t word;
      std::memcpy(&word, bytes.data() + at, sizeof word);
      // Inside a run of one byte value every word is this one: where it
      // names nothing here it names nothing in the rest of the run.
      const bool run = bytes[static_cast<std::size_t>(at)] == bytes[static_cast<std::size_t>(at + 3)] &&
                       bytes[static_cast<std::size_t>(at + 1)] == bytes[static_cast<std::size_t>(at)] &&
                       bytes[static_cast<std::size_t>(at + 2)] == bytes[static_cast<std::size_t>(at)];
      const auto skipRun = [&] {
        if (run) p = chunkStart + RunStart(bytes, at, 0);
      };
      if (word < first || word >= p || !named.NamedFromLater(word)) {
        skipRun();
        continue;
      }
      auto& [keptWord, keptPlace] = parsed[(static_cast<uint32_t>(word) * 2654435761u) >> 20];
      if (keptWord != word) {
        keptWord = word;
        keptPlace = ParseBlockIn(Version, Stream, word, p, &budget);
      }
      TBlockPlace place = keptPlace;
      if (!place.Found()) {
        skipRun();
        continue;
      }
      if (place.End != p) continue;
      if ((best.Found() && place.Raises <= best.Raises) && (unsealed.Found() && place.Raises <= unsealed.Raises))
        continue;
      const TBlockTrust trust = BlockTrust(Version, Stream, place);
      if (trust == TBlockTrust::Whole && (!best.Found() || place.Raises > best.Raises)) best = place;
      if (trust == TBlockTrust::Unsealed && (!unsealed.Found() || place.Raises > unsealed.Raises)) unsealed = place;
    }
    chunkEnd = chunkStart;
  }
  if (best.Found() || unsealed.Found()) return best.Found() ? best : unsealed;
  return DamagedEndBlock(Version, Stream, MinStart, end, named, budget);
}

TListRaiseFill::TBlockPlace TListRaiseFill::DamagedEndBlock(TFileVersion Version, TStream& Stream, int64_t MinStart,
                                                            int64_t DataEnd, const ListRaiseFillDetail::TNamedPlaces& Named,
                                                            int64_t& Budget) const {
  // A file that ends with its block (as every finished one does) but whose
  // last word is damaged: its block starts where the records end, a place
  // a word before it names (the last record's, or the offset of the first
  // record when there is none), and ends right before the last word. A file
  // that ends in a run of zeros (what a crash leaves) ends where its data
  // does.
  const int64_t first = std::max<int64_t>(MinStart, 0);
  const int64_t blockEnd = DataEnd - 4;
  if (blockEnd <= first) return {};
  TBlockPlace best;
  const auto consider = [&](int64_t Start) {
    TBlockPlace place = ParseBlockIn(Version, Stream, Start, blockEnd, &Budget);
    if (place.Found() && place.End == blockEnd && (!best.Found() || place.Raises > best.Raises)) best = place;
  };
  consider(first);
  // The places words before them name, each tried once.
  Named.ForNamedFromEarlier([&](int64_t Place) {
    if (Place >= blockEnd || Budget <= 0) return false;
    if (Place != first) consider(Place);
    return true;
  });
  return best;
}
