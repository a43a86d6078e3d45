/*
 * Keeps a table of tonnage against volume, answers lookups by straight-line interpolation, and
 * holds the settings for a convergence that searches for an elevation. Rows carry their own text,
 * paste and stream forms, while the list adds editing by cell, storage and copying. Grid edits go
 * through the column formats, so these must be set before cells can be read or written. A lookup
 * reads the rows in their present order and never sorts them, so the caller keeps tonnages
 * increasing.
 */
#include "deposition/run/PondDefinedVol.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/ListTextHelpers.h"
#include "core/Stream.h"
#include "core/SysUtils.h"
#include "core/TextHelpers.h"
#include "deposition/run/FormatPondDefinedVol.h"
#include "deposition/run/InterpolateLinear.h"
#include "deposition/run/UndoPondDefinedVol.h"

namespace {

// Row and list test the same version; if they disagreed, a reader would lose its position in the
// stream.
constexpr TFileVersion kTableStored = TFileVersion::Create(1, 21);

// Four decimals limit what a copied row keeps: 0.00004 becomes 0.0000.
QString FixedPair(double A, double B, QChar Separator) {
  return FormatFixed(A, 4) + Separator + FormatFixed(B, 4);
}

}  // namespace

// ---------------------------------------------------------------------------
// TPondDefinedVol

TUndoPtr TPondDefinedVol::GetUndoPaste(const TOnUndo& OnUndo) {
  return std::make_shared<TPondDefinedVolUndoPaste>(this, OnUndo);
}

QString TPondDefinedVol::ASCIIText() const { return FixedPair(Tonnage, PondVol, QLatin1Char('\t')); }

QString TPondDefinedVol::CSVText() const { return FixedPair(Tonnage, PondVol, CSVSeparator()); }

QString TPondDefinedVol::GetText() const { return FloatToStr(Tonnage) + QLatin1Char('\t') + FloatToStr(PondVol); }

QStringList TPondDefinedVol::PrintText() const {
  return {FormatFloat(QStringLiteral("#,##0.000"), Tonnage), FormatFloat(QStringLiteral("#,##0.000"), PondVol)};
}

QString TPondDefinedVol::ClipboardString() const { return ASCIIText() + QStringLiteral("\r\n"); }

TUndoPtr TPondDefinedVol::ClipboardPaste(bool GetUndo, QString& Text, const TOnUndo& OnUndo) {
  TUndoPtr undo = TDataVisual::ClipboardPaste(GetUndo, Text, OnUndo);
  const double tonnage = ExtractFloat(Text);
  if (std::isnan(tonnage)) return undo;
  // Stored before the second number is looked for, so text with a single number changes the
  // tonnage and keeps the old volume.
  Tonnage = tonnage;
  const double volume = ExtractFloat(Text);
  if (!std::isnan(volume)) PondVol = volume;
  return undo;
}

void TPondDefinedVol::AssignTo(IData* Data) {
  TDataVisual::AssignTo(Data);
  if (auto* row = dynamic_cast<TPondDefinedVol*>(Data)) {
    row->Tonnage = Tonnage;
    row->PondVol = PondVol;
  }
}

void TPondDefinedVol::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  if (Version < kTableStored) return;
  ::StreamValue(Action, Stream, Tonnage);
  ::StreamValue(Action, Stream, PondVol);
}

// ---------------------------------------------------------------------------
// TListPondDefinedVol

TListPondDefinedVol::TListPondDefinedVol() : FPondElevation(std::numeric_limits<double>::quiet_NaN()) {}

TListPondDefinedVol::~TListPondDefinedVol() { glBuffersDestroy(); }

TPondDefinedVol* TListPondDefinedVol::GetRow(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return static_cast<TPondDefinedVol*>(Items(Index));
}

double TListPondDefinedVol::GetPondVol(double Tonnage) const {
  const int count = Count();
  if (count == 0) return 0.0;
  const TPondDefinedVol* first = GetRow(0);
  const TPondDefinedVol* last = GetRow(count - 1);
  if (Tonnage <= first->Tonnage) return first->PondVol;
  if (Tonnage >= last->Tonnage) return last->PondVol;
  // The search stops at the first row whose tonnage reaches the one asked for. The end checks
  // above have already dealt with values outside the table, so row i - 1 lies below Tonnage and
  // the divisor is positive.
  int i = 1;
  while (i < count - 1 && Tonnage > GetRow(i)->Tonnage) ++i;
  const TPondDefinedVol* a = GetRow(i);
  const TPondDefinedVol* b = GetRow(i - 1);
  // With rows (100, 10), (200, 30) and (400, 50), tonnage 250 stops at i = 2 and gives 30 + 20 /
  // 200 * 50 = 35.
  return b->PondVol + (a->PondVol - b->PondVol) / (a->Tonnage - b->Tonnage) * (Tonnage - b->Tonnage);
}

IInterpolatePtr TListPondDefinedVol::GetInterpolate(double InitElev) const {
  return std::make_shared<TInterpolateLinear>(FMaxIterations, 0.0, 1.0, InitElev);
}

void TListPondDefinedVol::InitialiseDataFormats() { SetDataFormats(std::make_unique<TPondVolDataFormats>()); }

// The cast holds because InitialiseDataFormats installs this very type; change both together.
TPondVolDataFormats* TListPondDefinedVol::Formats() { return static_cast<TPondVolDataFormats*>(GetDataFormats()); }

QString TListPondDefinedVol::GetColHeading(int Col) const {
  switch (Col) {
    case 0: return QStringLiteral("Tonnage");
    case 1: return QStringLiteral("Pond Volume");
    default: return QString();
  }
}

QStringList TListPondDefinedVol::FieldHeadings() const { return {GetColHeading(0), GetColHeading(1)}; }

// Record counts from 1, so record 0 finds no row and gives empty text. Any Field but 0 that has a
// format shows the volume.
QString TListPondDefinedVol::FieldToString(int Record, int Field) {
  const TPondDefinedVol* row = GetRow(Record - 1);
  const TDoubleFormat* format = GetDataFormats() ? GetDataFormats()->GetFormatDouble(Field) : nullptr;
  if (!row || !format) return QString();
  return format->GetString(Field == 0 ? row->Tonnage : row->PondVol);
}

void TListPondDefinedVol::StringToField(int Record, int Field, const QString& Text) {
  const TDoubleFormat* format = GetDataFormats() ? GetDataFormats()->GetFormatDouble(Field) : nullptr;
  if (!format || Record < 1) return;
  // Parsed before GetEnsureCount, which may append rows, so bad text cannot lengthen the table.
  const double value = format->GetValue(Text);
  auto* row = static_cast<TPondDefinedVol*>(GetEnsureCount(Record - 1));
  if (Field == 0)
    row->Tonnage = value;
  else
    row->PondVol = value;
}

void TListPondDefinedVol::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream,
                                     const IUpdateUIPtr& UpdateUI) {
  if (Version < kTableStored || (Action != rwRead && Action != rwWrite)) return;
  if (Action == rwRead) RemoveAll(nullptr);
  TListDataVisualEdit::StreamData(Action, Version, Stream, UpdateUI);
  // A 32-bit local fixes the stored width whatever the size of int; on writing, the value copied
  // back is unchanged.
  int32_t maxIterations = FMaxIterations;
  ::StreamValue(Action, Stream, maxIterations);
  ::StreamValue(Action, Stream, FToleranceVol);
  ::StreamValue(Action, Stream, FToleranceElev);
  FMaxIterations = maxIterations;
}

void TListPondDefinedVol::AssignTo(TListData& DataList) {
  TListDataVisualEdit::AssignTo(DataList);
  // The trial elevation stays behind, so the target keeps its own. A target of another list type
  // gets only the base part.
  if (auto* table = dynamic_cast<TListPondDefinedVol*>(&DataList)) {
    table->FMaxIterations = FMaxIterations;
    table->FToleranceVol = FToleranceVol;
    table->FToleranceElev = FToleranceElev;
  }
}
