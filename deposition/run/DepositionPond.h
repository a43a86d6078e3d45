// The model's supernatant pond: a water plane with its volume-elevation
// curve whose elevation a run controls in one of three ways:
// - freeboard (pcMinFreeboard): a fixed freeboard below the control
//   elevation of the deposition vectors;
// - elevation (pcElevation): a table maps the control elevation to a pond
//   elevation (TPondDefinedElevation);
// - volume (pcVolume): the trial elevation of the pond-volume convergence,
//   which searches the elevation whose volume the volume-tonnage table
//   (TListPondDefinedVol) gives for the tonnage deposited.
// The control elevation is the smallest, largest or mean raise elevation of
// the run's vectors. The pond also says which result ponds a raise and a
// sequence generate (TPondGenData), and checks its tables.
//
// The run task reads the pond and writes the trial elevation while a run
// goes; the user interface edits it only outside runs. No locks.
#pragma once

#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "deposition/inputs/ElevationPond.h"
#include "deposition/run/IInterpolate.h"
#include "deposition/run/PondDefinedVol.h"
#include "geometry/ListNode3D.h"
#include "waterplanes/ArraySurfacePlaneVol.h"

class TFormatPondElevationControl;
class TVerifyNode;

// How the control elevation is formed from the vectors' raise elevations.
enum TPondElevationControl : uint8_t { pecMin, pecMax, pecAve };
// Stored with the elevation table; not otherwise used.
enum TPondControlDataType : uint8_t { pcdtElevation, pcdtVolume };

// What to produce for the result ponds of a raise or of a sequence.
struct TPondGenData {
  bool Active = false;
  // The pond boundary polylines.
  bool Boundary = false;
  // The volume-elevation curve, sampled every Interval.
  bool VolElev = false;
  double Interval = 1.0;

  void SetData(bool AActive, bool ABoundary, bool AVolElev, double AInterval) {
    Active = AActive;
    Boundary = ABoundary;
    VolElev = AVolElev;
    Interval = AInterval;
  }
  bool BondaryActive() const { return Active && Boundary; }
  bool VolElevActive() const { return Active && VolElev; }
  // From version 1.20: Active, Boundary, VolElev (a byte each), Interval
  // (Double); nothing before.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream);
};

// The pond elevation table: each node's x is a control (deposition)
// elevation, its y the pond elevation there.
class TPondDefinedElevation : public TListNode3D {
 public:
  TPondDefinedElevation() = default;

  // The pond elevation at control elevation E: 0 without nodes; linear
  // between the nodes about E (nodes of the same x are stepped over), the
  // first segment extended below the first x, the last node's y at or past
  // the last x.
  double GetElevation(double DepositionlElevation) const;

  QString Descriptor() const override { return QStringLiteral("Pond Elevation"); }
  std::unique_ptr<TListData> NewList() const override { return std::make_unique<TPondDefinedElevation>(); }
  void InitialiseDataFormats() override;
  // "Deposition Elev.", "Pond Elev."; empty for other columns.
  QString GetColHeading(int Col) const override;
  QStringList FieldHeadings() const override;
  // The node list's stored form, then DataType (1 byte; a value no version
  // writes is refused).
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;

  TPondControlDataType DataType = pcdtElevation;
};

class TDepositionPond : public TElevationPond {
 public:
  // The raise elevations of the run's vector lists: the smallest minimum
  // (pecMin), the largest maximum (pecMax) or the mean of the active vectors
  // above their minimum (pecAve); NaN when no list has valid raise
  // elevations. Set when a run is initialised.
  using TVectorElevations = std::function<double(TPondElevationControl Control)>;

  // Freeboard control of 1.0 below the smallest raise elevation; raise
  // ponds with boundary and curve every 0.5, no sequence ponds; both tables
  // empty; no vectors.
  explicit TDepositionPond(std::vector<TColor> AColoursPlane);
  ~TDepositionPond() override;

  // The vector lists the control elevation comes from (the run driver sets
  // them from the deposition lines, paths and points when a run starts);
  // nullptr: none.
  void SetVectorElevations(TVectorElevations Value) { FVectorElevations = std::move(Value); }
  bool HasVectors() const { return static_cast<bool>(FVectorElevations); }

  // The control elevation by ElevationControl (any other value as pecMin);
  // NaN without vectors or without valid raise elevations.
  double ControlElevation() const;
  // The pond elevation by the pond control: the trial elevation under
  // pcVolume (NaN before a convergence wrote one); 0 under the other two
  // while no vectors are set; else the table at the control elevation, or
  // the control elevation less the freeboard. 0 for an unknown control.
  double GetElevation() override;
  // The largest raise elevation of the vectors; NaN when none is valid.
  double MaxRaiseElevation() const;
  // The finder of the pond-volume convergence, from InitElev.
  IInterpolatePtr GetVolInterpolate(double InitElev) const { return DefinedVol->GetInterpolate(InitElev); }
  // The trial elevation left by the last convergence, or MaxRaiseElevation
  // less Delta when there is none.
  double InitVolPondElev(double Delta) const;
  // No trial elevation (NaN); the run calls it when a raise-level
  // convergence ends.
  void ResetVolPondElev();

  // The whole raise is converged on pond volume: volume control with raise
  // ponds.
  bool GenerateVolPond() const { return FPondControl == pcVolume && RaisePond.Active; }
  // Tonnage is not looked at.
  bool LiftPondActive(double Tonnage) const;
  bool LiftPondsOnly() const { return FGeneratePond && RaisePond.Active && !SeqPond.Active; }
  bool SeqPondActive() const { return FGeneratePond && SeqPond.Active; }
  bool SeqVolElevActive() const { return SeqPond.VolElevActive(); }

  // The table the pond page edits: the elevation table under pcElevation,
  // the volume table under pcVolume, none under pcMinFreeboard.
  IListDataEdit* ActiveDataList() const;
  // The pond's own flag or either table's.
  bool DataChanged() const;
  // A True value also marks the model as changed.
  void SetDataChanged(bool Value);
  bool GeneratePond() const { return FGeneratePond; }
  // Also switches the raise ponds on or off.
  void SetGeneratePond(bool Value);
  double PondElevDefinedVol() const { return DefinedVol->PondElev(); }
  void SetPondElevDefinedVol(double Value) { DefinedVol->SetPondElev(Value); }

  // The base's stored form; then ElevationControl (1 byte); from 1.20
  // GeneratePond (1 byte), the sequence and the raise pond settings; the
  // elevation table from 1.21, or in older files when the control is
  // pcElevation; the volume table (from 1.21). Values no version writes are
  // refused.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;
  // Adds "Pond" to the message tree with a node per problem of the current
  // control's table or freeboard (a negative freeboard is made positive);
  // answers the highest severity (0, 1 warning, 2 error).
  int Verify(TVerifyNode& TreeNodes);
  int VerifyPondVolume(TVerifyNode& RootNode);

  std::unique_ptr<TPondDefinedElevation> DefinedElev;
  std::unique_ptr<TListPondDefinedVol> DefinedVol;
  TPondElevationControl ElevationControl = pecMin;
  TPondGenData RaisePond;
  TPondGenData SeqPond;

 private:
  bool FDataChanged = false;
  bool FGeneratePond = false;
  TVectorElevations FVectorElevations;
};

// The model's deposition ponds (the model uses the first), each made aqua
// to navy.
class TArrayDepositionPond : public TArraySurfacePlaneVol {
 public:
  TArrayDepositionPond();

  // A new deposition pond joins; its curve is the answer.
  IListDataEdit* AddNew(int ListType) override;
  // A new deposition pond joins and is the answer.
  TDepositionPond* AddPond();
  // The pond at Index; nullptr outside the array.
  TDepositionPond* GetPond(int Index) const;
  // The first pond as the beach profiles' pond; nullptr without one.
  IPondPtr PondInterface(int Index) const;
  // Reads deposition ponds.
  bool ReadDataArray(TModeRW Action, int Count, TFileVersion Version, TStream& Stream,
                     const IUpdateUIPtr& UpdateUI) override;
  // The set's stored form; after reading, an empty array gets one pond, so a
  // model always has its deposition pond.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;

  // The data type the main window maps to its "Supernatant Pond" page.
  static constexpr int DataType = 504;
};
