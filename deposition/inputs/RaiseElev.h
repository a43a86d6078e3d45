// The raise elevation table: how high the facility is raised lift by lift.
//
// Each record (TRaiseElev) holds a short series of column elevations, the
// first the lowest and the last the highest; the table's lift counts
// (TRaiseIntervals, shared by every record of the table) say how many lifts
// (raise increments) lie between each pair of neighbouring columns. A
// deposition vector refers to one record and asks it for the elevation of a
// lift (RaiseElevation), for the lift at which an elevation is reached
// (RaiseIndex), for its first and last elevation and whether an elevation
// lies in the record's permitted bands (ElevationValid); vectors along an
// edge get records interpolated between those of the corner vectors
// (InterpolateRaiseElev). The run asks the table for the index of the last
// lift (LiftEndIndex) and verifies it before a run.
//
// The number of columns (IntervalCount) belongs to each table: it starts at
// 2, the options dialog changes it, and a table read from a file takes it
// from its stored lift counts. (Kept per table, so a second table never
// changes the columns of the one a document holds.) Records keep the length
// they are stored with; the lookups answer NaN rather than read past a
// record or divide by a lift count that is not positive, and Verify reports
// such lift counts.
//
// Edited on the UI thread (grid cells and pastes push undo items,
// RaiseElevUndo.h); a run's worker thread only reads the table.
//
// Deposition lines, paths, points and their vectors name records by
// pointer. The document tells the table which records are in use
// (SetRaiseElevUsed): an import may not take them out. Every record that
// leaves the table (deleted, taken out for undo, freed by RemoveAll) is
// reported through OnDelete first, so that the document lets go of the
// vectors that name it.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/IUndoData.h"
#include "core/ListDataEdit.h"
#include "core/ListEdit.h"
#include "deposition/inputs/ElevationsMinMax.h"
#include "render/DataVisual.h"

class TFormatRaiseElev;
class TListRaiseElev;
class TVerifyNode;

// The lift counts of a table: entry k is the number of lifts from column k
// to column k + 1 (columns counted from 0). Edited in the strip above the
// raise grid.
class TRaiseIntervals : public TListEdit<int32_t> {
 public:
  // "Raise Intervals".
  QString Descriptor() const override { return QStringLiteral("Raise Intervals"); }
  int FieldCount() const override { return 1; }
  // "Raise Increments".
  QString GetDataHeading(int Col) const override;
  bool MonitorDataChanged() const override { return true; }
  // The entry's decimal text; empty outside the list.
  QString EdtToString(int Record, int Field) override;
  // Entry Record (from 1) := the integer in Text; nothing past the last
  // entry. Text that is no integer raises EConvertError.
  void EdtToValue(int Record, int Field, const QString& Text) override;
  // Inserts the lift count 10 at Index.
  bool Insert(int Index) override;
  using TListEdit<int32_t>::Insert;
  // Nothing: rows of the strip are not inserted by the grid.
  bool InsertRecord(int Index) override;

  // The sum of all entries: the index of the last lift.
  int LiftEndIndex() const;
  // Every entry := Value.
  void SetDefault(int Value);
  // Int32 count, then the entries (Int32 each). Reading replaces the
  // entries once all were read; the count is checked against the bytes left.
  void ReadData(TStream& Stream);
  void WriteData(TStream& Stream) const;
};

// Lift count, first and last elevation given to new lift counts and records.
struct TDefaultRaiseElev {
  int32_t Intervals = 1;
  double MinElevation = 0;
  double MaxElevation = 0;
};

class TRaiseElev : public TDataVisual, public IUndoData {
 public:
  // AIntervalCount zeros (none for a negative count), no bands, not in a
  // table; ElevationChanged is set.
  explicit TRaiseElev(bool AInterpolated = false, int AIntervalCount = 2);

  // --- Elevations

  // The first elevation; 0 for an empty record. Setting writes the first
  // elevation only when there is one.
  double MinElevation() const { return Elevations.empty() ? 0 : Elevations.front(); }
  void SetMinElevation(double Value);
  // The last elevation; 0 for an empty record. Setting writes the last
  // elevation, or makes a one-element record of an empty one.
  double MaxElevation() const { return Elevations.empty() ? 0 : Elevations.back(); }
  void SetMaxElevation(double Value);
  // Resizes the record to Value columns; new columns repeat the old last
  // elevation (0 for an empty record).
  void SetElevationsCount(int Value);
  // Column Index (from 1) removed; nothing outside 1 .. length.
  void DeleteData(int Index);
  // A copy of column Index (from 1) inserted before it; nothing outside
  // 1 .. length.
  void InsertElev(int Index);

  // --- Lifts

  // The elevation of a lift, in the interval that holds it (a lift at an
  // interval boundary belongs to the later interval); beyond the last (or
  // below the first) interval the straight line of that interval goes on.
  // NaN for a record in no table, and where the interval has no upper
  // column in this record or a lift count that is not positive.
  double RaiseElevation(int Lift) const;
  // The first lift whose raise elevation reaches Elevation, found in the
  // first interval whose upper column is not below it (the last for higher
  // elevations). 0 for a record of fewer than two columns or in no table; a
  // level interval or a lift count that is not positive gives the first
  // lift of its interval, or the integer bound when no lift reaches it.
  int RaiseIndex(double Elevation) const;
  // True without bands, else when a band holds the elevation.
  bool ElevationValid(float Elevation) const;
  // The interval (lift-count index) that holds a lift: the first whose
  // running sum of lift counts exceeds Lift, else the last; 0 without lift
  // counts.
  int IntervalIndex(int Lift) const;
  // The lifts before interval k: the sum of lift counts 0 .. k - 1.
  int LiftCountBefore(int k) const;

  // --- Interpolated records

  // Both records given and different: a new record (Interpolated, the
  // caller's) of the start record's table's column count, each elevation
  // Ratio of the way from the start record's to the end record's (NaN where
  // either lacks the column), holding the bands of each carried towards the
  // other, and the start record's lift counts. The same record twice: that
  // record. Otherwise EndData.
  static TRaiseElev* InterpolateRaiseElev(double Ratio, TRaiseElev* StartData, TRaiseElev* EndData);
  // Every band value carried Ratio of the way towards its place in EndData.
  std::vector<TArrayDouble> InterpolateElevationsMinMax(float Ratio, const TRaiseElev* EndData) const;
  // Value keeps its relative place between this record's first and last
  // elevation (the middle when they are the same) and moves Ratio of the way
  // to that place in EndData; Value itself for EndData this record or
  // nullptr. In Single.
  float InterpolateValue(float Ratio, float Value, const TRaiseElev* EndData) const;

  // --- Data item

  // The elevations (FloatToStr) separated by tabs.
  QString GetText() const override;
  QString ASCIIText() const override { return GetText(); }
  // The same with the locale's list separator.
  QString CSVText() const override;
  // One cell per elevation, "#,##0.000".
  QStringList PrintText() const override;
  // "Raise Elevations".
  QString Descriptor() const override { return QStringLiteral("Raise Elevations"); }
  // A copy of the elevations onto another record; nothing else.
  void AssignTo(IData* Data) override;
  // The base paste, then the numbers of Text into the elevations in order;
  // the first missing number ends the paste. Marks the record edited.
  TUndoPtr ClipboardPaste(bool GetUndo, QString& Text, const TOnUndo& OnUndo) override;
  TUndoPtr GetUndoPaste(const TOnUndo& OnUndo) override;
  // The undo of an edit of column UndoAction; nullptr outside the record.
  IUndoPtr GetUndo(int UndoAction, const TOnUndo& AOnUndo) override;
  // A record has no position.
  TCoOrd GetCoOrd() const override { return TCoOrd(); }
  // "Raise elevations must increase" at the first column that falls, or for
  // a record whose first and last elevations are the same (navigation to
  // the raise page, the record's row); answers 2 there, else 0.
  int Verify(TVerifyNode& RootNode) const;
  // Int32 count and the elevations (Doubles), ElevationChanged (1 byte),
  // from 1.23 the bands (TListArrayDouble's form). Reading keeps the stored
  // length and replaces the bands (none before 1.23).
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  TRaiseElev* Next() const { return dynamic_cast<TRaiseElev*>(TData::Next()); }
  TRaiseElev* Previous() const { return dynamic_cast<TRaiseElev*>(TData::Previous()); }

  // Set when the record was edited; stored.
  bool ElevationChanged = true;
  // The column elevations.
  std::vector<double> Elevations;
  // The permitted elevation bands; owned.
  TElevationsMinMax ElevationsMinMax;
  // Made by InterpolateRaiseElev: it belongs to the vector that asked for it.
  bool Interpolated;
  // The table's lift counts; not owned; nullptr until the record is in a
  // table.
  TRaiseIntervals* Intervals = nullptr;

 private:
  // The lift count of interval k; 0 outside the lift counts.
  int LiftCount(int k) const;
  // The column count of the record's table; its own length outside one.
  int TableIntervalCount() const;
};

// Which records a verification covers.
using TVerifyRaiseElev = std::function<bool(TRaiseElev* RaiseElev)>;
// Whether lines, paths or points name a record.
using TRaiseElevUsed = std::function<bool(const TRaiseElev* RaiseElev)>;

class TListRaiseElev : public TListDataEdit {
 public:
  // Two columns; one lift count of DefaultData.Intervals.
  TListRaiseElev();
  ~TListRaiseElev() override;

  std::unique_ptr<TListData> NewList() const override;
  // A record of IntervalCount columns, first DefaultData.MinElevation, last
  // DefaultData.MaxElevation, inner columns 0.
  std::unique_ptr<TData> NewData() override;
  void InitialiseDataFormats() override;
  TFormatRaiseElev* Formats();
  // "Raise Elevations".
  QString Descriptor() const override { return QStringLiteral("Raise Elevations"); }
  // The base flag or any record's ElevationChanged.
  bool GetDataChanged() const override;
  // The base flag and every record's ElevationChanged.
  void SetDataChanged(bool Value) override;
  // "El. 1" .. "El. IntervalCount".
  QStringList DataHeadings() const override;
  QString GetColHeading(int Col) const override;
  // Elevation Field of record Record (from 1) in the elevation format;
  // empty past the last record or the record's last column.
  QString FieldToString(int Record, int Field) override;
  // Reads Text in the elevation format (EConvertError before anything
  // changes), appends records up to Record and stores it, widening a short
  // stored record to the column. Marks the record edited.
  void StringToField(int Record, int Field, const QString& Text) override;
  // Count (Int32) and elevation count per record at least.
  int64_t MinStoredItemSize() const override { return sizeof(int32_t) + 1; }

  // --- Records in use
  //
  // The same refusal as deleting a used record on the raise page.
  static const QString UsedRaisesText;
  void SetRaiseElevUsed(TRaiseElevUsed Value) { FRaiseElevUsed = std::move(Value); }
  // Some record is in use (never without SetRaiseElevUsed).
  bool AnyRaiseElevUsed() const;
  // The user's choice; a replacing choice while records are in use is
  // refused with UsedRaisesText (a warning) and answers ImportActionCancel.
  int DataImportAction() override;
  // Raises EVesk(UsedRaisesText) before anything changes when the import
  // would take out records in use.
  TUndoPtr ImportData(int ImportAction, IImportData& Import, const TOnUndo& OnUndo, const IUpdateUIPtr& UpdateUI,
                      TUndoRedo* UndoRedo) override;
  // The records Valid accepts (all without it) are reported through
  // OnDelete before they are freed.
  void RemoveAll(const TIndexValid& Valid) override;
  using TListDataEdit::RemoveAll;
  // The lift counts (Int32 count, Int32 each), DefaultData (Int32, two
  // Doubles), the list part (description from 1.1, formats from 1.8,
  // records), from 1.2 two reserved bytes (0). Reading replaces the table:
  // IntervalCount becomes the stored lift-count count + 1 and the formats
  // are made anew before they are read.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;

  // --- Columns and lift counts

  int IntervalCount() const { return FIntervalCount; }
  // Below 2 or the current count: nothing. Otherwise the lift counts are
  // resized to Value - 1 (new ones DefaultData.Intervals, kept ones as they
  // were) and every record to Value columns.
  void SetIntervalCount(int Value);
  // The sum of the lift counts: the index of the last lift.
  int LiftEndIndex() const { return Intervals->LiftEndIndex(); }
  // Always 0.
  int MinInterval() const { return 0; }
  // Removes lift count Index (from 0); False outside the list. The column
  // count stays.
  bool DeleteIntervalData(int Index);

  // --- The records

  TRaiseElev* BaseData() const { return static_cast<TRaiseElev*>(TListData::BaseData()); }
  TRaiseElev* Record(int Index) const { return static_cast<TRaiseElev*>(Items(Index)); }
  // The smallest first / largest last elevation over the records; 0 for an
  // empty table.
  double MinElevation() const;
  double MaxElevation() const;
  // Remembers every record's last elevation, then gives every record the
  // largest of them; RestoreMaxElevations puts the remembered ones back.
  void SetMaxElevations();
  void RestoreMaxElevations();

  // "Raise Elevations" at the top of TreeNodes: "Raise Elevations are
  // required" for an empty table, a message for lift counts that are not
  // positive, then "Raise Elevations n" per record VerifyRaiseElev accepts
  // (all without a filter) with the record's check. Answers the worst
  // severity.
  int Verify(const TVerifyRaiseElev& VerifyRaiseElev, TVerifyNode& TreeNodes);

  // Owned.
  TDefaultRaiseElev DefaultData;
  std::unique_ptr<TRaiseIntervals> Intervals;

 protected:
  // A record that enters the table shares its lift counts.
  void DataEntered(TData* Data) override;

 private:
  int FIntervalCount = 2;
  std::vector<double> FMaxElevations;
  TRaiseElevUsed FRaiseElevUsed;
};
