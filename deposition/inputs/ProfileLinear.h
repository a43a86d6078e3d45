// The beach profile: how far the deposited surface falls below the beach
// head as the chainage from the discharge point grows.
//
// TProfileLinear is a drawable, editable profile line (node x the chainage,
// y the height) with a model:
// - pmLinear: a straight fall at Slope;
// - pmDefined: the fall read from the nodes;
// - pmMaster: a master curve scaled onto the length and fall of the zone
//   the profile served in the latest beach run (BeachData), its shape from
//   the nodes (piDataGrid) or from F (1 - (1 - x/L)^n) (piConstant,
//   piVariable);
// - pmMasterVariable: a master curve whose slope is iterated (Validate) until
//   the beach length agrees with the power law L = A F^B.
// The class itself is the general (sub-aqueous) profile, whose beach never
// ends; the sub-aerial and cyclone profiles that end at a minimum elevation
// derive from it (ProfileMinElev.h).
//
// Profiles are evaluated and iterated on the run's worker thread and edited
// on the UI thread while no run goes; nothing is locked, so one run at a
// time. Fall and the zone operations allocate nothing.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "deposition/inputs/BeachData.h"
#include "geometry/ListNode3DLine.h"

class TVerifyNode;

// While True, master and variable master profiles fall linearly at their
// Slope. The node run sets it for its slope iteration and clears it for the
// final run with the master shapes; every master evaluation reads it.
// False at program start.
bool ForceLinearFall();
void SetForceLinearFall(bool Value);

// The power law L = A F^B between beach length L and beach fall F, with the
// tolerance (per cent) and iteration limit of the slope iteration.
class TVariableSlopeData {
 public:
  // (Length / A)^(1 / B).
  double Fall(double Length) const;
  // A Fall^B.
  double Length(double Fall) const;
  // |Fall(BeachLength)| / BeachLength.
  double Slope(double BeachLength) const;
  // A, B, Error (Doubles), MaxIterations (Int32); no version gate.
  void StreamData(TModeRW Action, TStream& Stream);

  double A = 100;
  double B = 0.1;
  double Error = 1.0;
  int32_t MaxIterations = 50;
};

// The master curve shape F (1 - (1 - x/L)^n).
class TMasterProfileInterpolate {
 public:
  // C exp(D Length) for piVariable, Fn otherwise.
  double n(double Length) const;
  // +infinity at or beyond ProfileLength, else the curve.
  double Fall(double Chainage, double ProfileLength, double ProfileFall) const;
  // InterpolateType (1 byte, refused beyond piVariable), Fn, C, D
  // (Doubles); no version gate.
  void StreamData(TModeRW Action, TStream& Stream);

  double C = 1.0;
  double D = 0.0003;
  double Fn = 1.0;
  TProfileInterpolateType InterpolateType = piDataGrid;
};

class TProfileLinear : public T2DLineNodeList {
 public:
  TProfileLinear() = default;

  std::unique_ptr<TListData> NewList() const override;

  // --- The zone the profile serves (virtual; the minimum-elevation profiles
  // override them)

  // The elevation at which the beach ends: -infinity here.
  virtual double GetProfileMinElevation() const;
  double ProfileMinElevation() const { return GetProfileMinElevation(); }
  // Nothing here.
  virtual void SetProfileMinElevation(double Value);
  // The largest fall allowed from that head: +infinity here.
  virtual double MaxFall(double ProfileHeadElevation) const;
  // The longest beach allowed from that head: +infinity here.
  virtual double MaxLength(double BeachHeadElevation) const;
  // "General (subaqueous)".
  virtual QString ProfileDescription() const;
  virtual TProfileType ProfileType() const { return btGeneral; }
  // The start of the slope iteration: a variable profile takes its last
  // result.
  virtual void SetInitialVariableSlope(double BeachHeadElevation);

  // --- Evaluation

  // The fall below the beach head at a chainage measured from the start of
  // the profile's zone. NaN where the profile cannot say (a defined profile
  // of fewer than two nodes, two nodes at one chainage, a master grid
  // without fall); +infinity beyond the zone of a master shape.
  double Fall(double ProfileChainage) const;
  // Fall(x) is x * Slope now: a linear model, or a master one falling
  // linearly (ForceLinearFall, or no zone record).
  bool LinearFall() const;
  bool IsMasterProfile() const { return ProfileModel == pmMaster || ProfileModel == pmMasterVariable; }
  bool IsNonLinear() const { return ProfileModel != pmLinear; }
  // pmMasterVariable only: the slope back to 0.03.
  void ResetVariableSlopes();
  // One step of the slope iteration of a pmMasterVariable profile (the node
  // run calls it after every beach run, iterations counted from 1);
  // pcConverged at once for the other models.
  TProfileConverge Validate(int Iteration);

  // --- Checks, grid and stored form

  // Adds the profile's problems under RootNode (navigation to the beach
  // profile page, list ListIndex) and answers the worst severity, 0 when
  // nothing is wrong. A profile that rises from its first to its last node
  // asks whether its points may be swapped (UI thread).
  int Verify(int ListIndex, TVerifyNode& RootNode);
  QStringList FieldHeadings() const override;
  // "Chainage", "Height", empty beyond.
  QString GetColHeading(int Col) const override;
  // The node string's record, then from 1.9 the model byte, the description
  // again, Slope, and from 1.13 the power law (28 bytes) and the master
  // shape (25 bytes). A model ordinal beyond pmMasterVariable is refused.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;

  // --- Fields

  // The zone record of the latest beach run; not owned (it belongs to the
  // TComplexBeachData that made it). nullptr between runs.
  TBeachData* BeachData = nullptr;
  // The shape of a master profile and the power law of a variable one.
  TMasterProfileInterpolate MasterInterpolate;
  TVariableSlopeData VariableSlopeData;
  TProfileModel ProfileModel = pmLinear;
  // The fall per unit chainage of a linear fall; the iterated slope of a
  // variable profile.
  double Slope = 0.01;

  // The iteration state (run time only, not stored).
  double LastValidSlope() const { return FLastValidSlope; }
  double MinBeachSlope() const { return FMinBeachSlope; }
  double MaxBeachSlope() const { return FMaxBeachSlope; }

 protected:
  // The fall read from the nodes.
  double DefinedFall(double x) const;
  // The fall of a master profile.
  double MasterFall(double x) const;
  // The master curve of the nodes scaled onto the zone of BeachData.
  double MasterGridElevation(double X) const;
  // A segment of the profile line: two consecutive nodes.
  struct TSegment {
    const TCoOrd* A;
    const TCoOrd* B;
  };
  // The segment for X: from the first node on, the walk moves while a node
  // follows the segment and X lies beyond the segment's end; beyond the ends
  // the first or last segment is extended. At least two nodes.
  TSegment SegmentAt(double X) const;
  // The first and last node's coordinates; at least one node.
  const TCoOrd& FirstCoOrd() const { return static_cast<const TNode*>(TListData::BaseData())->CoOrd; }
  const TCoOrd& LastCoOrd() const { return static_cast<const TNode*>(TListData::FinalData())->CoOrd; }
  // The node after Node in the list (the item links; no check of kind).
  static const TNode* NextNode(const TNode* Node) { return static_cast<const TNode*>(Node->TData::Next()); }

 private:
  // The iteration start; the latest step's slope.
  double FLastValidSlope = 0.03;
  // The bracket: the largest slope found too shallow, the smallest too steep.
  double FMaxBeachSlope = 0;
  double FMinBeachSlope = 0;
};
