// The flow model's "Settings": the options dialog's surface and result-file
// pages with the flow pages Run Control, Model Data (surface, value of the
// initial depths, time integration, default boundary) and Friction.
//
// Nothing reaches the model before "Ok": the surface and value chosen, the
// run control's value, the friction law (the frame edits a copy) and the
// default boundary are all stored on confirmation, and "Cancel" leaves the
// model as it was (its boundary lines among them, which a change of
// surface empties).
#pragma once

#include "flow/Sf2D.h"
#include "views/DlgOptions.h"

class TFVSW;
class TFmeRunControl;
class TFmeSWFriction;

class TDlgOptionsFD : public TDlgOptionsModel {
 public:
  TDlgOptionsFD(QWidget* AOwner, TFileResult* AFileResult, TFVSW* AFVSW);

  // The Model Data page.
  int FirstEnabledPage() const override { return tsModelData; }
  void GetData() override;
  void SetData() override;
  TArraySurface* GetSurfaces() const override;
  // The run control's value must be one it can take.
  bool CanConfirm() override;

  ISf2DPtr Friction() const;
  void SetFriction(const ISf2DPtr& Value);
  // The surface chosen: its values are listed.
  void cbxSurfaceFDChange();
  // A new law of the chosen kind, taking the parameters shown so far.
  void cbxFrictionModelChange();
  // The value chosen for the initial depths: -100 for none.
  int ChosenValueIndex() const;

  TFVSW* FVSW;
  bool SettingData = false;

  int tsRunControl, tsModelData, tsFriction;
  TFmeRunControl* FmeRunControl;
  QComboBox* cbxSurfaceFD;
  QComboBox* cbxValues;
  QComboBox* cbxUnsteady;
  QComboBox* cbxDefaultBoundaryType;
  QComboBox* cbxFrictionModel;
  TFmeSWFriction* fmeFriction;

 private:
  // The value list of the chosen surface; ValueIndex is the one to select
  // (below 0: "None").
  void FillValues(int ValueIndex);
  void GetDefaultBoundaryData();
  void SetDefaultBoudnaryData();
  void SetFrictionData();
};
