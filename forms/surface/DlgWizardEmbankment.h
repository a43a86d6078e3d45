// "Embankment Wizard": one embankment wall over a base surface, in four
// pages: the base surface, which crests are given and how nodes are laid
// along them; the crest strings with their crest elevations and face
// slopes; when only one crest is given, the side and width of the other;
// and the generation, after which the wall's cut and fill against the base
// can be reported and the wall merged into the base.
//
// The editor shows it modeless and waits for its result (1 Finish, 2
// Cancel). Generation, merge and the volume runs are tasks of the editor
// (TFrmSurface::RunSurfaceTaskWork): the worker only builds and computes,
// the results join the document on the UI thread. Each task holds the
// embankment and the surfaces it works on, so the wizard may go (the
// incremental run does not keep it open) while a task still runs; a task
// that ends after the wizard went touches nothing of it.
#pragma once

#include <QDialog>
#include <memory>

#include "core/Vars.h"
#include "surface/Surface.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TArrayDTMString;
class TArraySurface;
class TDataVolElev;
class TDTMString;
class TEmbankment;
class TEmbankmentStringData;
class TFrmSurface;
class TNumberBox;
class TQtProgressBar;

class TDlgWizardEmbankment : public QDialog {
 public:
  enum TStatus { stNone, stSelectString, stGeneratingEmbankment, stMerge, stCalculatingVolume };
  enum TPage { pgBaseModelCrest, pgCrest, pgOffsetSide, pgGenerate };

  TDlgWizardEmbankment(TFrmSurface* AOwner, std::shared_ptr<TEmbankment> AEmbankment, TArraySurface* ASurfaceModels,
                       TArrayDTMString* AStrings);
  ~TDlgWizardEmbankment() override;

  void SetSurfaceModels(TArraySurface* Value);
  void SetStrings(TArrayDTMString* Value);

  TStatus Status() const { return FStatus; }
  bool Working() const { return FStatus != stNone; }
  int ActivePage() const;
  const ISurfacePtr& EmbankmentModel() const { return FEmbankmentModel; }
  TWhichSide OffsetSide() const { return FOffsetSide; }
  TEmbankment* Embankment() const { return FEmbankment.get(); }
  TDataVolElev* Data() const { return FData.get(); }
  // The tasks of this wizard still running.
  int Tasks() const { return *FTasks; }

  // ======== Page flow
  void btnNextClick();
  void btnPreviousClick();
  // The active page's checks (the crest page launches the generation).
  bool ValidatePage();
  // Starts the generation task after the embankment's check; False (the
  // errors shown) when the check found errors.
  bool GenerateEmbankment();

  // ======== Controls' handlers
  void cbbSurfaceModelChange();
  void cbxCrestStringChange(bool Upstream);
  void btnSelectCrestClick(bool Upstream);
  void edtCrestElevChange(bool Upstream);
  void edtCrestSlopeChange(bool Upstream);
  void NodeSpacingChange();
  void tsCrestShow();
  void btnSelectSideClick();
  void btnModelMergeClick();
  void btnModelVolumeClick();
  void RunVolumeFinal();
  void RunVolumeIncremental();
  // The combo boxes follow the arrays (on activation).
  void RefreshLists();

  // Esc and Cancel: the cancel question of a running volume task, else a
  // close (refused while a task runs).
  void reject() override;

  // Shows the volume-elevation dialog modally; tests answer it.
  std::function<int(QDialog&)> ExecuteDialog;

  QStackedWidget* pcData;
  // Page 1.
  QComboBox* cbbSurfaceModel;
  QRadioButton* rbDefineBothCrests;
  QRadioButton* rbUpstreamCrest;
  QRadioButton* rbDownstreamCrest;
  QRadioButton* rbNodeSpacing;
  QRadioButton* rbTotalNodeCount;
  QRadioButton* rbNodeSegmentCount;
  TNumberBox* edtNodeSpacing;
  TNumberBox* edtTotalNodeCount;
  TNumberBox* edtNodeSegmentCount;
  // Page 2.
  QComboBox* cbxUpstreamString;
  QComboBox* cbxDownstreamString;
  QPushButton* btnUpstreamCrest;
  QPushButton* btnDownstreamCrest;
  TNumberBox* edtUpstreamElev;
  TNumberBox* edtDownstreamElev;
  TNumberBox* edtUpstreamSlope;
  TNumberBox* edtDownstreamSlope;
  // Page 3.
  QRadioButton* rbLeft;
  QRadioButton* rbRight;
  QPushButton* btnSelectSide;
  TNumberBox* edtCrestWidth;
  // Page 4.
  QProgressBar* ProgressBar;
  QProgressBar* ActivityIndicator;
  QPushButton* btnModelVolume;
  QPushButton* btnModelMerge;
  // Bottom.
  QPushButton* btnPrevious;
  QPushButton* btnNext;
  QPushButton* btnHelp;
  QPushButton* btnCancel;
  QLabel* HintWindow = nullptr;

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void changeEvent(QEvent* Event) override;

 private:
  void SetStatus(TStatus Value);
  void SetActivity(bool On);
  void GetSurfaceData();
  void LoadCrestData();
  TEmbankmentStringData* CrestData(bool Upstream) const;
  void SelectCrestInCombo(bool Upstream);
  void FillStringCombo(QComboBox* Combo);
  void ShowElevationHint(QWidget* Box);
  void HideElevationHint();
  void SetPage(int Page);

  TFrmSurface* FOwner;
  std::shared_ptr<TEmbankment> FEmbankment;
  TArraySurface* FSurfaceModelArray = nullptr;
  TArrayDTMString* FStrings = nullptr;
  ISurfacePtr FEmbankmentModel;
  TWhichSide FOffsetSide = wsNone;
  TStatus FStatus = stNone;
  std::unique_ptr<TDataVolElev> FData;
  std::unique_ptr<TQtProgressBar> FProgressControl;
  std::shared_ptr<int> FTasks = std::make_shared<int>(0);
  bool FLoading = false;
};
