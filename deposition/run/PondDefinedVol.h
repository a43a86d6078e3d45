// The pond volume-tonnage table: the pond volume the supernatant pond holds
// once a cumulative tonnage has been deposited, looked up piecewise linearly
// by the pond-volume convergence of a run, with the convergence settings
// (iteration budget, volume and elevation tolerances) and the trial pond
// elevation that the convergence writes and the pond reports meanwhile.
//
// Rows stay in the user's order; the pond check requires strictly
// increasing tonnages, and GetPondVol assumes them.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "deposition/run/IInterpolate.h"
#include "render/DataVisual.h"
#include "render/ListDataVisual.h"

class TPondVolDataFormats;

// One row: tonnage (column 0) and pond volume (column 1).
class TPondDefinedVol : public TDataVisual {
 public:
  TPondDefinedVol() = default;
  TPondDefinedVol(double ATonnage, double APondVol) : PondVol(APondVol), Tonnage(ATonnage) {}

  // (Tonnage, PondVol, 0).
  TCoOrd GetCoOrd() const override { return {Tonnage, PondVol, 0}; }
  QString Descriptor() const override { return QStringLiteral("Pond Volume"); }
  // The undo item that restores both values, made before a paste changes them.
  TUndoPtr GetUndoPaste(const TOnUndo& OnUndo) override;
  // Tonnage and volume as "%.4f" in the user's number settings, joined by a
  // tab (ASCIIText) or the CSV separator (CSVText: the locale's list
  // separator, so a decimal comma never splits a number).
  QString ASCIIText() const override;
  QString CSVText() const override;
  // The shortest text of each value, joined by a tab.
  QString GetText() const override;
  // Two cells, "#,##0.000".
  QStringList PrintText() const override;
  // ASCIIText followed by CR LF.
  QString ClipboardString() const;
  // The base paste (model changed, the undo item when asked for), then the
  // first number of Text becomes the tonnage and, when there is one, the
  // next the volume; without a first number nothing changes.
  TUndoPtr ClipboardPaste(bool GetUndo, QString& Text, const TOnUndo& OnUndo) override;
  void AssignTo(IData* Data) override;
  // From version 1.21: tonnage, then volume (Doubles); nothing before.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  double PondVol = 0;
  double Tonnage = 0;
};

class TListPondDefinedVol : public TListDataVisualEdit {
 public:
  // Empty; 20 iterations, volume tolerance 1000, elevation tolerance 0.01,
  // no trial elevation (NaN).
  TListPondDefinedVol();
  ~TListPondDefinedVol() override;

  // The pond volume at a cumulative tonnage: the first row's volume at or
  // below its tonnage, the last row's at or above its tonnage, linear between
  // rows; 0 without rows. Never extrapolated.
  double GetPondVol(double Tonnage) const;
  // A new secant finder of the pond elevation: keys are (plane volume - table
  // volume), target 0, step 1.0, first guess InitElev, MaxIterations trials.
  IInterpolatePtr GetInterpolate(double InitElev) const;
  bool Converged() const { return true; }

  int MaxIterations() const { return FMaxIterations; }
  void SetMaxIterations(int Value) { FMaxIterations = Value; }
  double ToleranceVol() const { return FToleranceVol; }
  void SetToleranceVol(double Value) { FToleranceVol = Value; }
  double ToleranceElev() const { return FToleranceElev; }
  void SetToleranceElev(double Value) { FToleranceElev = Value; }
  // The last trial elevation of a pond-volume convergence; not stored.
  double PondElev() const { return FPondElevation; }
  void SetPondElev(double Value) { FPondElevation = Value; }

  // The row at Index (from 0); nullptr outside the table.
  TPondDefinedVol* GetRow(int Index) const;

  QString Descriptor() const override { return QStringLiteral("Pond Volume"); }
  std::unique_ptr<TData> NewData() override { return std::make_unique<TPondDefinedVol>(); }
  std::unique_ptr<TListData> NewList() const override { return std::make_unique<TListPondDefinedVol>(); }
  void InitialiseDataFormats() override;
  int64_t MinStoredItemSize() const override { return 2 * sizeof(double); }
  // "Tonnage", "Pond Volume"; empty for other columns.
  QString GetColHeading(int Col) const override;
  QStringList FieldHeadings() const override;
  // The table is not drawn.
  std::unique_ptr<TRenderOptions> CreatePaintOptions() override { return nullptr; }
  void glSetData() override { TListDataVisual::glSetData(); }
  // A row's value through its column's format; empty outside the table.
  QString FieldToString(int Record, int Field) override;
  // The column's format reads Text (EConvertError on bad text, before
  // anything changes); rows are appended up to Record.
  void StringToField(int Record, int Field, const QString& Text) override;
  // Nothing before version 1.21. Then the drawable list's stored form (its
  // description, the two formats, the rows, the visible and graphic flags),
  // MaxIterations (Int32), ToleranceVol and ToleranceElev (Doubles). Reading
  // replaces the rows. The trial elevation is not stored.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;
  // The rows and the settings.
  void AssignTo(TListData& DataList) override;

  TPondVolDataFormats* Formats();

 private:
  int FMaxIterations = 20;
  double FPondElevation;
  double FToleranceElev = 0.01;
  double FToleranceVol = 1000.0;
};
