/*
 * Keeps a material's schedule of dated deposition rates together with its densities, cyclone
 * settings and zoned beach profile. Typed and pasted rates pass one check before a row changes;
 * rates read from a stream do not, so Verify tests the rows again. Lookup by date walks the rows
 * from the first and relies on ascending start dates, which Verify also tests. Beach questions are
 * forwarded to the complex profile, which exists only when the constructor received a profile
 * array; without one the forwarding methods answer with NaN, null, false or "converged", or do
 * nothing.
 */
#include "deposition/inputs/Material.h"

#include <cmath>
#include <limits>

#include "core/Exceptions.h"
#include "core/ListTextHelpers.h"
#include "core/Platform.h"
#include "core/TextHelpers.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/FormatMaterial.h"
#include "deposition/inputs/MaterialUndo.h"
#include "deposition/inputs/ProfileLinear.h"
#include "geometry/DataNavigate.h"
#include "render/RenderOptions.h"

namespace MaterialText {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr TFileVersion kFlagsStored = TFileVersion::Create(1, 1);
// The retired block at the end of the stored form has its long layout from this version up to, but
// not including, the next constant.
constexpr TFileVersion kLongRetiredBlock = TFileVersion::Create(1, 10);
constexpr TFileVersion kRetiredBlockGone = TFileVersion::Create(1, 18);
constexpr TFileVersion kCycloneDensityStored = TFileVersion::Create(1, 20);
// The data type of the materials page, for the validation messages.
constexpr int kMaterialDataType = 503;

// Follows the short date format of the current settings, so copied and exported dates change with
// them, unlike the grid, which uses the column's own format.
QString DateText(TDateTime Date) { return FormatDateTime(FormatSettings().ShortDateFormat, Date); }

// A rate below zero would take tailings out of the facility: refused however
// it arrives (typed, pasted, imported), never stored turned round.
void CheckRate(double Value, const QString& Text) {
  // Zero passes here and is reported only by Verify. NaN passes too, since a comparison with NaN
  // is false.
  if (Value < 0)
    throw EConvertError(QStringLiteral("The deposition rate cannot be negative: '%1' was not taken.").arg(Text.trimmed()));
}

QString ZoneDescription(const QString& Zone, const TProfileLinear* Profile, bool Shown) {
  // The bare zone name is the answer when the zone is not in use, has no profile or its profile
  // has no description; otherwise the description follows in brackets.
  if (!Shown || !Profile || Profile->GetDescription().isEmpty()) return Zone;
  return Zone + QStringLiteral(" (") + Profile->GetDescription() + QLatin1Char(')');
}

}  // namespace MaterialText

// --- Throughput row ---------------------------------------------------------------

TThroughput::TThroughput() : StartDate(Today()) {}

// The rate goes out through FloatToStr, not with the fixed one-decimal pattern that PrintText
// uses.
QString TThroughput::GetText() const {
  return MaterialText::DateText(StartDate) + QLatin1Char('\t') + FloatToStr(Throughput);
}

QString TThroughput::CSVText() const { return MaterialText::DateText(StartDate) + CSVSeparator() + FloatToStr(Throughput); }

QStringList TThroughput::PrintText() const {
  return {MaterialText::DateText(StartDate), FormatFloat(QStringLiteral("#,##0.0"), Throughput)};
}

void TThroughput::AssignTo(IData* Data) {
  // A target of another type is left untouched, without an error.
  auto* row = dynamic_cast<TThroughput*>(Data);
  if (!row) return;
  row->StartDate = StartDate;
  row->Throughput = Throughput;
}

TUndoPtr TThroughput::ClipboardPaste(bool GetUndo, QString& Text, const TOnUndo& OnUndo) {
  // The undo object is obtained before either field changes; if the rate is refused below, the
  // exception leaves with both fields still as they were.
  TUndoPtr undo = TDataVisual::ClipboardPaste(GetUndo, Text, OnUndo);
  // A line without a date leaves the start date alone rather than giving it
  // the moment of the paste.
  const TDateTime date = ExtractDateTime(Text);
  // Taken after the date, matching the column order that GetText writes.
  const double value = ExtractFloat(Text);
  // Checked before anything is stored, so a refused line leaves the row whole.
  if (!std::isnan(value)) MaterialText::CheckRate(value, FloatToStr(value));
  // A date of 0 counts as no date. Each field is stored on its own, so a line with only a usable
  // rate changes the rate and keeps the start date.
  if (!std::isnan(date) && date != 0) StartDate = date;
  if (!std::isnan(value)) Throughput = value;
  return undo;
}

TUndoPtr TThroughput::GetUndoPaste(const TOnUndo& OnUndo) { return std::make_shared<TMaterialUndoPaste>(this, OnUndo); }

IUndoPtr TThroughput::GetUndo(int UndoAction, const TOnUndo& AOnUndo) {
  // The action numbers are the grid's column indices: 0 for the start date, 1 for the throughput.
  // Other numbers have no undo and give null.
  switch (UndoAction) {
    case 0:
      return std::make_shared<TMaterialUndoDate>(this, AOnUndo);
    case 1:
      return std::make_shared<TMaterialUndoThroughput>(this, AOnUndo);
    default:
      return nullptr;
  }
}

void TThroughput::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  (void)Version;
  // A row has the same two values in every file version, which is why Version is not consulted.
  if (Action != rwRead && Action != rwWrite) return;
  ::StreamValue(Action, Stream, StartDate);
  ::StreamValue(Action, Stream, Throughput);
}

// --- Material: the list -----------------------------------------------------------

TMaterial::TMaterial(TArrayBeachProfile* AProfileArray) : FProfileArray(AProfileArray) {
  // The other methods test this pointer for null, so a material without a profile array can still
  // hold and stream a schedule.
  if (FProfileArray) FComplexBeachProfile = std::make_unique<TComplexBeachProfile>(FProfileArray);
}

TMaterial::~TMaterial() { glBuffersDestroy(); }

// The new list refers to the same profile array, so it gets a complex profile of its own exactly
// when this material has one.
std::unique_ptr<TListData> TMaterial::NewList() const { return std::make_unique<TMaterial>(FProfileArray); }

std::unique_ptr<TData> TMaterial::NewData() { return std::make_unique<TThroughput>(); }

void TMaterial::InitialiseDataFormats() { SetDataFormats(std::make_unique<TFormatMaterial>()); }

std::unique_ptr<TRenderOptions> TMaterial::CreatePaintOptions() { return std::make_unique<TRenderOptions>(); }

QStringList TMaterial::FieldHeadings() const {
  return {QStringLiteral("Start Date"), QStringLiteral("Deposition Rate")};
}

// These headings carry the unit, while FieldHeadings and the clipboard heading do not; a change of
// wording has to be made in each place.
QString TMaterial::GetColHeading(int Col) const {
  switch (Col) {
    case 0:
      return QStringLiteral("Start Date");
    case 1:
      return QStringLiteral("Throughput (solid-tonnes/day)");
    default:
      return QString();
  }
}

QString TMaterial::Descriptor() const { return QStringLiteral("Material"); }

void TMaterial::ClipboardCopy() {
  const QString lineBreak = QStringLiteral("\r\n");
  // An empty schedule still copies this heading line.
  QString text = QStringLiteral("Start Date\tDeposition Rate") + lineBreak;
  for (int i = 0; i < Count(); ++i) text += Row(i)->GetText() + lineBreak;
  Platform().SetClipboardText(text);
}

TFormatMaterial* TMaterial::Formats() { return dynamic_cast<TFormatMaterial*>(GetDataFormats()); }

QString TMaterial::FieldToString(int Record, int Field) {
  // Records count from 1 and rows from 0, so record 1 is row 0; record 0 and anything past the
  // last row give empty text.
  if (Record < 1 || Record > Count()) return QString();
  const TThroughput* row = Row(Record - 1);
  switch (Field) {
    case 0:
      return Formats()->StartDate().GetString(row->StartDate);
    case 1:
      return Formats()->Tonnage().GetString(row->Throughput);
    default:
      return QString();
  }
}

void TMaterial::StringToField(int Record, int Field, const QString& Text) {
  // There is no upper limit on Record here, unlike in FieldToString; GetAdd below supplies the row
  // for it.
  if (Record < 1 || Field < 0 || Field > 1) return;
  double value = 0;
  if (Field == 0) {
    value = Formats()->StartDate().GetValue(Text);
    // A row without a start date would stand nowhere in the schedule.
    if (std::isnan(value)) throw EConvertError(QStringLiteral("The start date cannot be empty."));
  } else {
    value = Formats()->Tonnage().GetValue(Text);
    MaterialText::CheckRate(value, Text);
  }
  // Reached only after the text has been converted and checked, so a refused entry throws before
  // GetAdd is asked for a row.
  auto* row = static_cast<TThroughput*>(GetAdd(Record));
  if (Field == 0)
    row->StartDate = value;
  else
    row->Throughput = value;
  SetDataChanged(true);
}

// The stored form, in this order:
// - the schedule as a drawable list: from 1.1 the description, from 1.8 the
//   formats (date, then tonnage), the row count and the rows (start date and
//   throughput, Doubles), from 1.2 the visible and graphic-active bytes;
// - SubAerialDensity, SubAqueousDensity (Doubles);
// - from 1.20 CycloneDensity (Double; older files leave 1.0);
// - the stored underflow percentage (Double);
// - the complex beach profile (ComplexProfile.h);
// - from 1.1 CycloneDeposition and CycloneEmbankment (one byte each; older
//   files leave False and True);
// - before 1.18 only, a retired block of 17 bytes (26 from 1.10): skipped
//   when read; written as the byte 1, the Doubles 25.0 and 0.01 and, from
//   1.10, the byte 0 and the Double 25.0.
void TMaterial::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) {
  if (Action != rwRead && Action != rwWrite) return;
  // The order of the calls from here on is the file layout. A value moved, added or dropped
  // without a version test would shift everything read after it.
  TListDataVisualEdit::StreamData(Action, Version, Stream, UpdateUI);
  StreamValue(Action, Stream, SubAerialDensity);
  StreamValue(Action, Stream, SubAqueousDensity);
  // When an older file is read the member is not touched and keeps the value it had before the
  // call.
  if (Version >= MaterialText::kCycloneDensityStored) StreamValue(Action, Stream, CycloneDensity);
  // The stored member is streamed directly, not the result of UnderflowPercent(), which the
  // deposition tests use.
  StreamValue(Action, Stream, FPercentUnderflow);
  if (FComplexBeachProfile) {
    FComplexBeachProfile->StreamData(Action, Stream);
  } else {
    // A temporary profile without an array reads or writes this section in place of the absent
    // one, so the flags that follow stay at their expected position.
    TComplexBeachProfile none(nullptr);
    none.StreamData(Action, Stream);
  }
  if (Version >= MaterialText::kFlagsStored) {
    StreamValue(Action, Stream, CycloneDeposition);
    StreamValue(Action, Stream, CycloneEmbankment);
  }
  if (Version >= MaterialText::kRetiredBlockGone) return;
  // Version 1.9 has the short block of 1 + 8 + 8 = 17 bytes; version 1.17 adds 1 + 8 for 26.
  const bool longBlock = Version >= MaterialText::kLongRetiredBlock;
  if (Action == rwRead) {
    uint8_t block[26];
    // Read only to move the stream past the block; the bytes are discarded.
    Stream.ReadBuffer(block, longBlock ? 26 : 17);
    return;
  }
  // The literal types set the stored widths: one byte for the uint8_t and eight for each Double. A
  // plain 1 or 25 would be written as an integer and break the 17 or 26 byte length.
  Stream.WriteValue(uint8_t{1});
  Stream.WriteValue(25.0);
  Stream.WriteValue(0.01);
  if (longBlock) {
    Stream.WriteValue(uint8_t{0});
    Stream.WriteValue(25.0);
  }
}

// --- Material: settings -----------------------------------------------------------

bool TMaterial::BeachCycloneDeposition() const {
  return CycloneDeposition && !IsZero(UnderflowPercent()) && !CycloneEmbankment;
}

bool TMaterial::UpstreamCycloneDeposition() const {
  // Demands a percentage above zero, whereas BeachCycloneDeposition only asks that it is not zero.
  return CycloneDeposition && !CycloneEmbankment && UnderflowPercent() > 0;
}

double TMaterial::BeachCycloneDensity() const {
  // Zero means that no cyclone sand goes to the beach. The embankment getter below has the
  // opposite condition, so at most one of the two is non-zero. The underflow percentage plays no
  // part in either.
  return !CycloneDeposition || EmbankmentDeposition() ? 0 : CycloneDensity;
}

double TMaterial::EmbankmentCycloneDensity() const { return EmbankmentDeposition() ? CycloneDensity : 0; }

// --- Material: schedule -----------------------------------------------------------

TDateTime TMaterial::StartDate() const { return Count() > 0 ? Row(0)->StartDate : Now(); }

TThroughput* TMaterial::ThroughputData(TDateTime Date) const {
  // Null only for an empty schedule. The returned row still belongs to the list.
  if (Count() == 0) return nullptr;
  // Moves on while the next row has already started, so a start date belongs to its own row. With
  // rows starting on days 10, 20 and 30, day 20 and day 25 both give the second row, and day 5
  // gives the first, as nothing precedes it. Of rows with equal dates the last one wins. The walk
  // stops at the first later date, so a row out of order can hide those behind it.
  int i = 0;
  while (i + 1 < Count() && Date >= Row(i + 1)->StartDate) ++i;
  return Row(i);
}

double TMaterial::Throughput(TDateTime Date) const {
  const TThroughput* row = ThroughputData(Date);
  // NaN separates "no schedule" from a scheduled rate of zero.
  return row ? row->Throughput : MaterialText::kNaN;
}

// --- Material: beach --------------------------------------------------------------

std::vector<TFillResult> TMaterial::GetFillData(double PondElevation) const {
  std::vector<TFillResult> bands;
  // The reference from emplace_back is used only until the next band is added, since growth of the
  // vector would invalidate it.
  auto band = [&bands](double Min, double Max) {
    TFillResult& result = bands.emplace_back();
    result.MinElevation = Min;
    result.MaxElevation = Max;
    result.Initialise();
  };
  // Without a cyclone profile the beach has no cyclone zone whatever the
  // settings say.
  if (const TProfileLinear* cyclone = BeachCycloneDeposition() ? CycloneProfile() : nullptr) {
    const double toe = cyclone->ProfileMinElevation();
    // Keeps the bands in descending order when the pond stands above the cyclone toe. With the toe
    // at 105 and the pond at 100 the bands are 105 and up, 100 to 105, and below 100. With the
    // pond at 110 the lower limit becomes 105, so the middle band has no height but is still
    // present.
    const double lower = std::min(PondElevation, toe);
    band(toe, MaterialText::kInfinity);
    band(lower, toe);
    band(-MaterialText::kInfinity, lower);
  } else {
    // Two bands instead of three, so what an index means depends on the size of the result: the
    // last is the lowest in both cases, but the first is the cyclone zone only when there are
    // three.
    band(PondElevation, MaterialText::kInfinity);
    band(-MaterialText::kInfinity, PondElevation);
  }
  return bands;
}

float TMaterial::BeachElevation(float Chainage, float BeachHeadElevation) const {
  return FComplexBeachProfile ? FComplexBeachProfile->BeachElevation(Chainage, BeachHeadElevation)
                              : std::numeric_limits<float>::quiet_NaN();
}

std::unique_ptr<TComplexBeachData> TMaterial::GetBeachData(double BeachLength, double BeachHead) const {
  // The caller owns the returned data and must expect null when there is no complex profile.
  return FComplexBeachProfile ? FComplexBeachProfile->GetBeachData(BeachLength, BeachHead) : nullptr;
}

TProfileLinear* TMaterial::CycloneProfile() const {
  // Answers whatever the cyclone settings say; callers that need the zone in use also ask
  // BeachCycloneDeposition, as GetFillData does.
  return FComplexBeachProfile ? FComplexBeachProfile->CycloneProfile() : nullptr;
}

TProfileLinear* TMaterial::SubAerialProfile() const {
  return FComplexBeachProfile ? FComplexBeachProfile->SubAerialProfile() : nullptr;
}

TProfileLinear* TMaterial::SubAqueousProfile() const {
  return FComplexBeachProfile ? FComplexBeachProfile->SubAqueousProfile() : nullptr;
}

bool TMaterial::HasProfile(const TProfileLinear* Profile) const {
  return FComplexBeachProfile && FComplexBeachProfile->HasProfile(Profile);
}

void TMaterial::ResetBeachData() const {
  // Const covers the pointer but not the profile behind it, so this method and the two other
  // forwarding setters below change shared beach state even on a const material.
  if (FComplexBeachProfile) FComplexBeachProfile->ResetBeachData();
}

void TMaterial::ResetProfileVariableSlopes() const {
  if (FComplexBeachProfile) FComplexBeachProfile->ResetProfileVariableSlopes();
}

bool TMaterial::RunMasterProile() const { return FComplexBeachProfile && FComplexBeachProfile->RunMasterProfile(); }

void TMaterial::SetInitialBeachSlopes(double BeachHead) const {
  if (FComplexBeachProfile) FComplexBeachProfile->SetInitialSlopes(BeachHead);
}

TProfileConverge TMaterial::ValidateProfile(int Iteration) const {
  // With no profile there is nothing to iterate on, so the answer is "converged" at every
  // iteration.
  return FComplexBeachProfile ? FComplexBeachProfile->Validate(Iteration) : pcConverged;
}

QString TMaterial::CycloneProfileDescription() const {
  // The cyclone profile's description appears only while cyclone sand goes to the beach; the two
  // descriptions below pass true because no setting switches their zones off.
  return MaterialText::ZoneDescription(QStringLiteral("Cyclone Profiile"), CycloneProfile(), BeachCycloneDeposition());
}

QString TMaterial::SubaerialProfileDescription() const {
  return MaterialText::ZoneDescription(QStringLiteral("Subaerial Profile"), SubAerialProfile(), true);
}

QString TMaterial::SubaqueousProfileDescription() const {
  return MaterialText::ZoneDescription(QStringLiteral("Subaqueous Profile"), SubAqueousProfile(), true);
}

// --- Material: checks -------------------------------------------------------------

bool TMaterial::Verify(int ListIndex, TVerifyNode& RootNode) const {
  // Adds a child node that carries ListIndex and the materials data type, so the message can be
  // traced back to this material.
  auto message = [&](const QString& Text, int Severity) {
    TVerifyNode& node = RootNode.AddChild(Text);
    node.SetImages(Severity);
    node.Data = std::make_shared<TDataNavigate>(-1, ListIndex, MaterialText::kMaterialDataType);
  };
  bool result = true;
  // Errors also turn the result to false. A message added directly, as for the missing schedule,
  // leaves it true.
  auto error = [&](const QString& Text) {
    message(Text, VerifyImageError);
    result = false;
  };
  if (Count() == 0) {
    message(QStringLiteral("Material throughput is not defined"), 1);
  } else {
    // Rows are checked to the end without stopping at the first error, and numbered from 1 in the
    // texts. Equal start dates on neighbouring rows pass.
    for (int i = 0; i < Count(); ++i) {
      const QString row = QStringLiteral("Throughput ") + QString::number(i + 1) + QStringLiteral(": ");
      if (i > 0 && Row(i - 1)->StartDate > Row(i)->StartDate)
        error(row + QStringLiteral("Start date must be after previous start date"));
      // A negative rate can still come from a file written before rates were
      // checked; it is named for what it is.
      if (Row(i)->Throughput < 0)
        error(row + QStringLiteral("Throughput cannot be negative"));
      else if (!(Row(i)->Throughput > 0))
        error(row + QStringLiteral("Throughput cannot be zero"));
    }
  }
  // Written as a negated comparison so that NaN fails as well, which "<= 0" would let through; the
  // rate and cyclone density tests use the same form.
  if (!(SubAerialDensity > 0)) error(QStringLiteral("The sub-aerial density must exceed zero"));
  if (!(SubAqueousDensity > 0)) error(QStringLiteral("The sub-aqueous density must exceed zero"));
  // The cyclone settings enter the tonnages only while the material is
  // cycloned: a density of 0 or an underflow of 100 % (no overflow left)
  // would make the embankment tonnages infinite.
  if (CycloneDeposition) {
    if (!(CycloneDensity > 0)) error(QStringLiteral("The cyclone density must exceed zero"));
    // 0 and 99.9 pass; 100, negative values and NaN fail.
    if (!(FPercentUnderflow >= 0 && FPercentUnderflow < 100))
      error(QStringLiteral("The cyclone underflow percentage must be at least zero and less than 100"));
  }
  return result;
}
