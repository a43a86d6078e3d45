// The cyclone-sand embankment of a deposition line: it rises with the
// deposit, one wall per raise elevation from a start to an end elevation by
// a raise height. Each wall's upstream crest comes from the line (a callback
// gives the crest at an elevation); its downstream crest is offset from it
// by the crest width; its face slopes are those of the first wall record.
// Each wall is built as an embankment (Embankment.h) over the base terrain,
// its fill measured against the base, and both recorded in one fill stage of
// the line's embankment fill list.
//
// Run works on a worker thread; the new wall's buffers are made on the UI
// thread (one synchronised call per wall), after which the stage becomes
// the one drawn. Stored form: the embankment's, then RunEmbankment (1 byte)
// and CrestWidth, StartElevation, EndElevation, RaiseHeight (Doubles).
#pragma once

#include <QString>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "core/IUpdateUI.h"
#include "deposition/inputs/Embankment.h"

class TEmbankmentFillData;
class TListFillEmbankment;

// The raise settings of a cyclone embankment.
class TEmbankmentRaiseElev : public TObject {
 public:
  // The next raise elevation after Elevation: NaN when Elevation is the end
  // elevation, else the lower of Elevation + RaiseHeight and the end.
  double StepElevation(double Elevation) const;
  // From the start elevation by StepElevation up to the end elevation.
  // Empty unless the start and the end are numbers and the raise height a
  // positive number.
  std::vector<double> GetElevations() const;
  // ceil((end - start) / raise height) + 1; 0 when that is no number.
  int RaiseIncrements() const;
  // "Cyclone Embankment Raise Elevations" under TreeNode with an error per
  // failed test; its severity, 0 or 2.
  int Verify(TVerifyNode* TreeNode) const;
  // A raise height that lets the walk reach the end elevation.
  bool RaiseHeightValid() const;
  // StartElevation, EndElevation, RaiseHeight (Doubles).
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream);

  double EndElevation = std::numeric_limits<double>::quiet_NaN();
  double RaiseHeight = 1.0;
  double StartElevation = std::numeric_limits<double>::quiet_NaN();

  static const QString RaiseHeightError;
};

// The upstream crest at an elevation, a new string the caller frees.
using TStringElevation = std::function<std::unique_ptr<TDTMString>(double Elevation)>;

class TEmbankmentCyclone : public TEmbankment {
 public:
  // The deposition line gives the generator of its deposited surfaces.
  // Crest strings are not required by verification; 50 m node spacing along
  // the crests, with points below and above the surface.
  explicit TEmbankmentCyclone(TSurfaceGenerator ASurfaceGenerator);
  ~TEmbankmentCyclone() override;

  // RaiseElev's count when RunEmbankment, else 0.
  int RaiseIncrements() const { return RunEmbankment ? RaiseElev->RaiseIncrements() : 0; }
  // One wall into Fill: its crest elevations, its surface (break lines
  // hidden) and its fill against the base model. Nothing without Fill.
  // Raises EVesk for a crest of fewer than two nodes.
  void GenerateEmbankmentElev(TEmbankmentFillData* Fill, TDTMString* UpstreamString, TWhichSide DownstreamSide);
  // All walls into FillList, one stage per raise elevation (see the class
  // comment). Raises EVesk, leaving FillList alone, when the raise height
  // cannot reach the end elevation. An error while a wall is built ends the
  // walk after that stage's graphics and crest are dealt with: earlier
  // stages stay complete, later ones empty.
  void Run(const IUpdateUIPtr& UpdateUI, TListFillEmbankment& FillList, ISurfacePtr ABaseModel,
           TWhichSide DownstreamSide, const TStringElevation& GetUpstreamString);
  int Verify(TVerifyNode* TreeNode) override;
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;

  // Horizontal distance from the upstream to the downstream crest.
  double CrestWidth = 10;
  std::unique_ptr<TEmbankmentRaiseElev> RaiseElev;
  bool RunEmbankment = false;
};
