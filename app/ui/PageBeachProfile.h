// "Beach Profile Data": the definition page of the active beach profile. It
// chooses the profile's model (linear, defined, master with constant or
// variable slope), the slope and its reciprocal, the variable-slope power
// law and the interpolation of master profiles. Every edit is one undo
// item; filling the page records nothing.
//
// Number boxes commit when the user finishes an entry (Enter or leaving the
// box); radio buttons act when checked, also by code (an undo checks the
// old button, whose handler stores the model again with undo suspended).
#pragma once

#include <QWidget>
#include <functional>

#include "core/Undo.h"

#include "deposition/inputs/BeachData.h"

class IDepositionPageHost;
class QGroupBox;
class QLabel;
class QRadioButton;
class QStackedWidget;
class TNumberBox;
class TProfileLinear;

class TPageBeachProfile : public QWidget {
 public:
  TPageBeachProfile(IDepositionPageHost& AHost, QWidget* AParent = nullptr);

  // The profile the page edits: the host's data list when it is a profile.
  TProfileLinear* ActiveProfile() const;
  // Whether the profile keeps its points in the grid: a defined profile, or
  // a master (either slope) interpolated from the data grid.
  static bool DefineBeachProfile(const TProfileLinear* Profile);

  // --- Fill (undo suspended)
  void FillBeachProfilePage();
  void GetProfileTypeData();
  void ShowProfileType(TProfileModel Model);
  void ShowProfileConstants(const TProfileLinear& Profile);
  void ShowInterpolation();
  void EnableInterpolation(bool Enabled);
  QRadioButton* ProfileModelButton(TProfileModel Model) const;
  QRadioButton* InterpolationButton() const;

  // --- Commits: True when the profile changed
  bool CommitProfileModel(TProfileModel Value);
  bool CommitInterpolateType(TProfileInterpolateType Value);
  // The slope box's value (or Value) as |value|; also pushes the slope item.
  bool CommitSlope();
  bool CommitSlope(double Value);
  bool CommitConvergence();
  bool CommitMaxIterations();
  bool CommitParamA();
  bool CommitParamB();
  bool CommitParamC();
  bool CommitParamD();
  bool CommitShapeFactor();

  // --- Handlers
  void ProfileModelClick(TProfileModel Model);
  void InterpolationClick(TProfileInterpolateType Value);
  void edtSlopeChange();
  void edtInvSlopeChange();

  QLabel* lblProfileType;
  QRadioButton* rbLinearProfile;
  QRadioButton* rbDefinedProfile;
  QRadioButton* rbMasterProfile;
  QRadioButton* rbVariableMasterProfile;
  QStackedWidget* pcProfileData;
  QWidget* tsDefined;
  QWidget* tsMasterConstant;
  QWidget* tsMasterVariable;
  TNumberBox* edtSlope;
  TNumberBox* edtInvSlope;
  TNumberBox* edtParamA;
  TNumberBox* edtParamB;
  TNumberBox* edtConvergence;
  TNumberBox* edtMaxIterations;
  QGroupBox* grpInterpolation;
  QRadioButton* rbDataGrid;
  QRadioButton* rbFunctionConstant;
  QRadioButton* rbFunctionVariable;
  QStackedWidget* pcProfileDataInterpolate;
  TNumberBox* edtShapeFactor;
  TNumberBox* edtCParam;
  TNumberBox* edtDParam;

 private:
  // Shows the sheet of the model and the grid page's tab as the profile
  // needs it.
  void ShowModelSheets(TProfileModel Model);
  // The parameter commits: when Value differs from the stored one, the undo
  // item MakeUndo builds is pushed, Store writes Value and the profile is
  // marked changed.
  bool CommitValue(double Stored, double Value, const std::function<IUndoPtr(TProfileLinear*)>& MakeUndo,
                   const std::function<void(TProfileLinear&, double)>& Store);

  IDepositionPageHost& FHost;
};
