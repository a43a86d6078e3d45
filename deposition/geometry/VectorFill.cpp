/*
 * Holds what one deposition vector placed: its inputs, the fill of the cyclone, subaerial and
 * subaqueous layers, the shares per material, and optional beach zones. A calculation stores its
 * outcome through AssignFill and AddRateFill, and Reset clears that outcome while the inputs stay.
 * The text methods turn the figures into report columns, with blanks for missing values. ReadData
 * and WriteData follow one versioned layout and must change together. Methods that replace fills
 * or zones call InputsChanged so that dependants can notice.
 */
#include "deposition/geometry/VectorFill.h"

#include <cmath>
#include <limits>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "core/StreamData.h"
#include "core/SysUtils.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/BeachData.h"
#include "deposition/inputs/ElevationPond.h"
#include "deposition/inputs/Material.h"

namespace VectorFillText {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr TFileVersion kEmbankmentIndex = TFileVersion::Create(1, 1);
constexpr TFileVersion kBeachZones = TFileVersion::Create(1, 9);
constexpr TFileVersion kCycloneFill = TFileVersion::Create(1, 12);
// From here on the retired count and beach head are no longer stored.
constexpr TFileVersion kRetiredGone = TFileVersion::Create(1, 18);
constexpr TFileVersion kVectorID = TFileVersion::Create(1, 22);
// Each record of the retired list.
constexpr int64_t kRetiredRecordSize = 16;

const QString kTwoDecimals = QStringLiteral("###0.00");
const QString kOneDecimal = QStringLiteral("###0.0");

// Empty for NaN and for values within 1e-12 of zero.
QString Number(double Value, const QString& Pattern) {
  // Only true zeros and rounding noise become blank: 0.004 still prints as 0.00.
  if (std::isnan(Value) || std::fabs(Value) <= 1e-12) return QString();
  return FormatFloat(Pattern, Value);
}

// A one-byte flag that gates what follows: 0 or 1, anything else is damage.
bool ReadFlag(TStream& Stream, const char* What) {
  const auto flag = Stream.ReadAs<uint8_t>();
  if (flag > 1)
    throw EReadError(QStringLiteral("The stored %1 flag of a vector fill is %2, not 0 or 1.")
                         .arg(QLatin1String(What))
                         .arg(flag));
  return flag == 1;
}

}  // namespace VectorFillText

TVectorFill::TVectorFill() = default;

// Takes over the vector's inputs only; layer fills, material shares and beach zones arrive through
// later calls. The material and its list are shared pointers to objects owned elsewhere.
TVectorFill::TVectorFill(const TVectorData& Data)
    : ElevRaise(Data.ElevRaise),
      FMaterial(Data.Material),
      FEmbankmentIndex(Data.EmbankmentIndex),
      Materials(Data.Materials),
      Pond(Data.Pond),
      VectorCoOrd(Data.VectorCoOrd),
      VectorID(Data.VectorID) {}

TVectorFill::~TVectorFill() = default;

// Takes ownership and drops the earlier zones. Passing null removes them, after which the beach
// head and length queries answer NaN.
void TVectorFill::SetComplexBeachData(std::unique_ptr<TComplexBeachData> Value) {
  FComplexBeachData = std::move(Value);
  // A sequence keeps whether each fill has zones with its inputs.
  InputsChanged();
}

// Results are matched by position. Three or more are read as cyclone, subaerial, subaqueous;
// exactly two as subaerial, subaqueous, leaving FillCyclone as it was. With fewer than two no
// layer changes, though InputsChanged still runs.
void TVectorFill::AssignFill(const std::vector<TFillResult>& Results) {
  const auto assign = [](TFillData& Target, const TFillResult& Result) {
    // A result without data leaves its layer's present fill in place.
    if (Result.Data) Target.Assign(*Result.Data);
  };
  if (Results.size() >= 3) {
    assign(FillCyclone, Results[0]);
    assign(FillSubAerial, Results[1]);
    assign(FillSubAqueous, Results[2]);
  } else if (Results.size() == 2) {
    assign(FillSubAerial, Results[0]);
    assign(FillSubAqueous, Results[1]);
  }
  InputsChanged();
}

void TVectorFill::AddRateFill(std::vector<TMaterialShare> Shares) { AddRateFill(Shares.data(), Shares.size()); }

void TVectorFill::AddRateFill(const TMaterialShare* Shares, std::size_t Count) {
  // Each call adds one rate entry, even when Count is 0, and the entry then holds one material
  // fill per share.
  TListRateMaterialFill* rate = MaterialFill.Add();
  for (std::size_t i = 0; i < Count; ++i) {
    const TMaterialShare& share = Shares[i];
    rate->Add(TMaterialFill(share.CycloneBeach, share.VolumeCyclone, share.VolumeSubAerial, share.VolumeSubAqueous,
                            share.Material));
  }
}

// Clears the calculated outcome for a new run but keeps area, raise and coordinate. Beach zones
// are initialised again, not removed.
void TVectorFill::Reset() {
  FillTime = 0;
  FillCyclone.Reset();
  FillSubAerial.Reset();
  FillSubAqueous.Reset();
  MaterialFill.Clear();
  InitialiseBeachData();
  InputsChanged();
}

// Goes further than Reset by zeroing the geometry too; material, embankment index and vector ID
// remain. Reset comes last, so InputsChanged is raised once the geometry is already cleared.
void TVectorFill::InitialiseData() {
  Area = 0;
  ElevRaise = 0;
  VectorCoOrd = TCoOrd();
  Reset();
}

void TVectorFill::InitialiseBeachData() {
  if (!FComplexBeachData) return;
  for (const auto& zone : FComplexBeachData->BeachData)
    if (zone) zone->Initialise();
}

// Judges by the three layer fills, not by the material shares, so calling AddRateFill alone does
// not make this true.
bool TVectorFill::HasFill() const {
  return FillCyclone.Fill.Volume > 0 || FillSubAerial.Fill.Volume > 0 || FillSubAqueous.Fill.Volume > 0;
}

double TVectorFill::PercentUnderflow(const TMaterial* AMaterial) const {
  const double total = Tonnage(AMaterial);
  // Avoids dividing by zero for a material that was not placed. Otherwise 30 t of cyclone fill in
  // a total of 120 t gives 25.
  if (std::fabs(total) <= 1e-12) return 0;
  return TonnageCyclone(AMaterial) / total * 100;
}

double TVectorFill::UnderflowPercentRequired() const {
  // Without a material, or with one that forms no cyclone beach, no underflow is required.
  return CycloneBeach() ? MaterialFill.UnderflowPercentRequired() : 0;
}

bool TVectorFill::CycloneBeach() const { return FMaterial && FMaterial->CycloneBeach(); }

// Answers from the first zone of the given type: its start elevation for Head, its end chainage
// otherwise. NaN marks a missing zone, since 0 could be a real elevation.
double TVectorFill::ZoneValue(uint8_t ProfileType, bool Head) const {
  if (!FComplexBeachData) return VectorFillText::kNaN;
  for (const auto& zone : FComplexBeachData->BeachData)
    if (zone && zone->ProfileType == ProfileType) return Head ? zone->StartElevation : zone->EndChainage;
  return VectorFillText::kNaN;
}

double TVectorFill::BeachHeadCyclone() const { return ZoneValue(btCyclone, true); }
double TVectorFill::BeachHeadSubAerial() const { return ZoneValue(btSubAerial, true); }
// The subaqueous beach is the zone stored with type btGeneral.
double TVectorFill::BeachHeadSubAqueous() const { return ZoneValue(btGeneral, true); }
double TVectorFill::BeachLengthCyclone() const { return ZoneValue(btCyclone, false); }
double TVectorFill::BeachLengthSubAerial() const { return ZoneValue(btSubAerial, false); }
double TVectorFill::BeachLengthSubAqueous() const { return ZoneValue(btGeneral, false); }

double TVectorFill::GetBeachHeadElevation() const {
  // The order sets the priority: with no cyclone zone and a subaerial head at 102.5, the answer is
  // 102.5 whatever the subaqueous head is.
  for (double head : {BeachHeadCyclone(), BeachHeadSubAerial(), BeachHeadSubAqueous()})
    if (!std::isnan(head)) return head;
  return VectorFillText::kNaN;
}

// AMaterial affects only the volume, tonnage and underflow columns, which come from MaterialFill;
// the others describe the vector as a whole.
QString TVectorFill::DataString(TVectorFillOutputOption Option, const TMaterial* AMaterial) const {
  using VectorFillText::kOneDecimal;
  using VectorFillText::kTwoDecimals;
  using VectorFillText::Number;
  switch (Option) {
    case vfooEmbankmentIndex:
      // Bypasses Number, so index 0 prints as 0 and not as a blank.
      return QString::number(FEmbankmentIndex);
    case vfooCycloneVolume:
      return Number(MaterialFill.VolumeCyclone(AMaterial), kTwoDecimals);
    case vfooSubAerialVolume:
      return Number(MaterialFill.VolumeSubAerial(AMaterial), kTwoDecimals);
    case vfooSubAqueousVolume:
      return Number(MaterialFill.VolumeSubAqueous(AMaterial), kTwoDecimals);
    case vfooVolume:
      return Number(MaterialFill.Volume(AMaterial), kTwoDecimals);
    case vfooCycloneTonnage:
      return Number(MaterialFill.TonnageCyclone(AMaterial), kTwoDecimals);
    case vfooSubAerialTonnage:
      return Number(MaterialFill.TonnageSubAerial(AMaterial), kTwoDecimals);
    case vfooSubAqueousTonnage:
      return Number(MaterialFill.TonnageSubAqueous(AMaterial), kTwoDecimals);
    case vfooTonnage:
      return Number(MaterialFill.Tonnage(AMaterial), kTwoDecimals);
    case vfooFillTime:
      // Number alone would print a negative time, so only positive ones reach it.
      return FillTime > 0 ? Number(FillTime, kOneDecimal) : QString();
    case vfooElevRaise:
      return ElevRaise > 0 ? Number(ElevRaise, kTwoDecimals) : QString();
    case vfooXCoOrd:
      // A coordinate of exactly 0 comes out blank, as Number treats zero as nothing to show.
      return Number(VectorCoOrd.x, kTwoDecimals);
    case vfooYCoOrd:
      return Number(VectorCoOrd.y, kTwoDecimals);
    case vfooZCoOrd:
      return Number(VectorCoOrd.z, kTwoDecimals);
    case vfooBeachHeadElevation:
      return Number(GetBeachHeadElevation(), kTwoDecimals);
    case vfooMaterial:
      // The column the settings can switch on names the vector's material.
      return FMaterial ? FMaterial->GetDescription() : QString();
    case vfooCycloneBeachHead:
      return Number(BeachHeadCyclone(), kTwoDecimals);
    case vfooSubAerialBeachHead:
      return Number(BeachHeadSubAerial(), kTwoDecimals);
    case vfooSubAqueousBeachHead:
      return Number(BeachHeadSubAqueous(), kTwoDecimals);
    case vfooCycloneBeachLength:
      return Number(BeachLengthCyclone(), kTwoDecimals);
    case vfooSubAerialBeachLength:
      return Number(BeachLengthSubAerial(), kTwoDecimals);
    case vfooSubAqueousBeachLength:
      return Number(BeachLengthSubAqueous(), kTwoDecimals);
    case vfooPercentUnderflow:
      return Number(MaterialFill.UnderflowPercent(AMaterial), kTwoDecimals);
    default:
      return QString();
  }
}

QStringList TVectorFill::GetTextArray(const TVectorFillOutput& Output, const TMaterial* AMaterial) const {
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(Output.Options.size()));
  // Adds a text for each option, blank ones included, so the columns stay aligned with
  // Output.Options.
  for (TVectorFillOutputOption option : Output.Options) texts.append(DataString(option, AMaterial));
  return texts;
}

QString TVectorFill::GetText(QChar Separator, const TVectorFillOutput& Output, const TMaterial* AMaterial) const {
  // Blank values keep their separators: 5, blank and 2 joined with a semicolon give 5;;2.
  return GetTextArray(Output, AMaterial).join(Separator);
}

// Every read must match WriteData in order, type and version limit, since a skipped or extra field
// shifts all that follow.
void TVectorFill::ReadData(TFileVersion Version, TStream& Stream, TArrayMaterial* AMaterials) {
  using namespace VectorFillText;
  // Raised first: a read that fails part way has changed fields too.
  InputsChanged();
  if (Version >= kEmbankmentIndex) {
    Stream.ReadValue(FEmbankmentIndex);
    if (Version < kRetiredGone) {
      const auto count = Stream.ReadAs<int32_t>();
      // Checks the count before it is used to move the stream. Files from 1.1 up to but not
      // including 1.18 carry these records, and a count of 3 skips 48 bytes.
      CheckStoredCount(Stream, count, kRetiredRecordSize, QStringLiteral("retired vector fill records"));
      Stream.Seek(count * kRetiredRecordSize, TSeekOrigin::soCurrent);
    }
  }
  if (Version >= kBeachZones) {
    if (ReadFlag(Stream, "beach zone")) {
      // Read into a local object first, so an exception part way leaves the earlier zones in
      // place.
      auto zones = std::make_unique<TComplexBeachData>();
      zones->StreamData(rwRead, Version, Stream);
      FComplexBeachData = std::move(zones);
    } else {
      FComplexBeachData.reset();
    }
  }
  Stream.ReadValue(Area);
  Stream.ReadValue(ElevRaise);
  Stream.ReadValue(FillTime);
  Stream.ReadValue(VectorCoOrd.x);
  Stream.ReadValue(VectorCoOrd.y);
  Stream.ReadValue(VectorCoOrd.z);
  // Steps over the beach head stored in older files; the current value is worked out from the
  // zones.
  if (Version < kRetiredGone) (void)Stream.ReadAs<double>();
  // The material is stored as its position in the list, so AMaterials must already be loaded, in
  // the order it had when written.
  const auto material = Stream.ReadAs<int32_t>();
  Materials = AMaterials;
  FMaterial = AMaterials ? AMaterials->GetDataArray(material) : nullptr;
  // The version test comes first so that the flag byte is consumed only where it exists. Without a
  // stored cyclone fill, FillCyclone is not touched.
  if (Version >= kCycloneFill && ReadFlag(Stream, "cyclone fill")) FillCyclone.ReadData(Version, Stream);
  // Files before 1.22 have no ID, and -1 stands for that.
  VectorID = Version >= kVectorID ? Stream.ReadAs<int32_t>() : -1;
  FillSubAerial.ReadData(Version, Stream);
  FillSubAqueous.ReadData(Version, Stream);
}

void TVectorFill::WriteData(TFileVersion Version, TStream& Stream, TArrayMaterial* AMaterials) {
  using namespace VectorFillText;
  if (Version >= kEmbankmentIndex) {
    Stream.WriteValue(FEmbankmentIndex);
    // Older layouts expect a count here; zero tells the reader that no records follow.
    if (Version < kRetiredGone) Stream.WriteValue(int32_t{0});
  }
  if (Version >= kBeachZones) {
    Stream.WriteValue(static_cast<uint8_t>(FComplexBeachData ? 1 : 0));
    if (FComplexBeachData) FComplexBeachData->StreamData(rwWrite, Version, Stream);
  }
  Stream.WriteValue(Area);
  Stream.WriteValue(ElevRaise);
  Stream.WriteValue(FillTime);
  Stream.WriteValue(VectorCoOrd.x);
  Stream.WriteValue(VectorCoOrd.y);
  Stream.WriteValue(VectorCoOrd.z);
  // Older layouts need this field to keep the offsets right; without zones the value written is
  // NaN.
  if (Version < kRetiredGone) Stream.WriteValue(GetBeachHeadElevation());
  // Writes -1 when there is no material or no list to find it in.
  const int32_t material = AMaterials && FMaterial ? AMaterials->Position(FMaterial) : -1;
  Stream.WriteValue(material);
  if (Version >= kCycloneFill) {
    // The cyclone fill always exists here.
    Stream.WriteValue(uint8_t{1});
    FillCyclone.WriteData(Version, Stream);
  }
  if (Version >= kVectorID) Stream.WriteValue(VectorID);
  FillSubAerial.WriteData(Version, Stream);
  FillSubAqueous.WriteData(Version, Stream);
}
