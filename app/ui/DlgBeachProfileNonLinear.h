// "Non-linear Beach Profile": replaces the points of one beach profile with
// the master beach curve fall = F (1 - t)^S over the normalised chainage t
// from 0 to 1. A master profile stays normalised (L = F = 1; the beach run
// scales it), a defined profile is scaled to the beach length L and fall F
// typed in.
//
// The profile-type radio buttons set the profile's model at once, as the
// user clicks, also when the dialog is then cancelled. So that nothing
// changes behind the undo stack, the dialog answers one undo item for what
// it changed (UndoItem): on OK the old points and model together, after a
// cancel the model alone; the caller pushes it. The old points go into that
// item instead of being freed, so undo items of the grid that name them
// stay good.
#pragma once

#include <QDialog>
#include <vector>

#include "core/Undo.h"
#include "core/Vars.h"
#include "deposition/inputs/BeachData.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TProfileLinear;

class TDlgBeachProfileNonLinear : public QDialog {
 public:
  static constexpr int HelpContext = 3;

  TDlgBeachProfileNonLinear(QWidget* AOwner, TProfileLinear* AProfile);
  // An undo item nobody took frees the old points it holds.
  ~TDlgBeachProfileNonLinear() override;

  // pmMaster disables the length and fall boxes, pmDefined enables them;
  // other models change nothing.
  void SetProfileType(TProfileModel Value);
  // The checks of OK in order (points, shape factor, then with "Defined
  // Profile" the length and fall); a refusal is shown as a warning, the box
  // focused, and False answered. Then the points are replaced. True when
  // they were.
  bool Apply();
  // What the dialog changed, as one undo item; nullptr when nothing changed.
  // Taken once.
  IUndoPtr TakeUndoItem();

  // The N + 1 points (chainage, fall) of the curve: step 1/N added up from
  // 0, chainage t L, fall F (1 - t)^S, or 0 once t has grown beyond 1.
  static std::vector<T2DCoOrd> CurvePoints(int N, double S, double L, double F);
  // Replaces the profile's points by Points and answers the undo item that
  // puts the old points (and OldModel) back; OnUndo is called after its undo
  // and redo.
  static IUndoPtr ReplacePoints(TProfileLinear& Profile, const std::vector<T2DCoOrd>& Points, TProfileModel OldModel,
                                const TOnUndo& OnUndo);

  // Called after the undo and redo of the item; set by the caller.
  TOnUndo OnUndo;

  QLineEdit* edtPointCount;
  QLineEdit* edtShapeFactor;
  QLineEdit* edtBeachLength;
  QLineEdit* edtBeachFall;
  QLabel* lblBeachLength;
  QLabel* lblBeachFall;
  QRadioButton* rbtnDefined;
  QRadioButton* rbtnMaster;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QPushButton* btnHelp;

 protected:
  void done(int Result) override;
  void showEvent(QShowEvent* Event) override;

 private:
  // Refuses with Message, focusing Box.
  bool Refuse(QLineEdit* Box, const QString& Message);
  void rbtnDefinedClick();
  void rbtnMasterClick();

  TProfileLinear* FProfile;
  TProfileModel FOpenModel;
  IUndoPtr FUndoItem;
};

// The undo of a change of a profile's model: puts the model captured at
// creation back; its inverse holds the model then present.
class TUndoProfileModel : public TUndo {
 public:
  TUndoProfileModel(TProfileLinear* AProfile, TProfileModel AModel) : Profile(AProfile), Model(AModel) {}

  bool Dependent(const TObject* Item) override;
  bool DependentObjects(TIdentitySet& Objects) override;
  TObjectArray GetDisposeData() override { return {}; }
  IUndoPtr Undo() override;

  TProfileLinear* Profile;
  TProfileModel Model;
};
