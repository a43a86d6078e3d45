// "Pond Control" and "Pond Generation": the two definition pages of the
// model's deposition pond. The first chooses how a run controls the pond
// elevation (freeboard, elevation table, volume table) with the settings of
// each, and which raise elevation of the vectors is the control elevation;
// the second which result ponds, boundaries and volume-elevation curves a
// run makes per raise and per sequence. Every edit is one undo item; filling
// the pages records and marks nothing.
//
// The pages are two widgets (tsPondControl, tsPondGeneration) that the
// window places in its page control; this object owns their handlers.
#pragma once

#include <QObject>

#include "deposition/inputs/ElevationPond.h"

class IDepositionPageHost;
class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QStackedWidget;
class QWidget;
class TDepositionPond;
class TNumberBox;
enum TPondElevationControl : uint8_t;

class TPondPages : public QObject {
 public:
  // The two pages are made as children of AParent.
  TPondPages(IDepositionPageHost& AHost, QWidget* AParent);

  // The model's deposition pond; nullptr without one.
  TDepositionPond* Pond() const;

  // Fills both pages from the pond (undo suspended).
  void GetPondData();
  void ShowPondControl(TPondControlType Control);
  void ShowPondElevationControl(TPondElevationControl Control);
  void ShowPondValues();
  void ShowPondGeneration();
  void EnablePondGeneration(bool Enabled);
  QRadioButton* PondControlButton(TPondControlType Control) const;
  QRadioButton* PondElevationControlButton(TPondElevationControl Control) const;

  // --- Handlers
  void PondControlClick(TPondControlType Control);
  void PondElevationControlClick(TPondElevationControl Control);
  void edtPondFreeboardChange();
  void edtPondVolumeIterationsChange();
  void edtPondVolumeToleranceChange();
  void edtPondElevationToleranceChange();
  // Raise (True) or sequence increment.
  void edtGenPondIntervalChange(bool Raise);
  void GenerationClick(QCheckBox* Box);

  QWidget* tsPondControl;
  QWidget* tsPondGeneration;
  QRadioButton* rbPondFreeboard;
  QRadioButton* rbPondElevation;
  QRadioButton* rbPondVolume;
  QStackedWidget* pcPondControlData;
  QWidget* tsPondFreeboardData;
  QWidget* tsPondElevationData;
  QWidget* tsPondVolumeData;
  TNumberBox* edtPondFreeboard;
  TNumberBox* edtPondVolumeIterations;
  TNumberBox* edtPondVolumeTolerance;
  TNumberBox* edtPondElevationTolerance;
  QGroupBox* gbPondElevationControl;
  QRadioButton* rbPondMinElevation;
  QRadioButton* rbPondAveElevation;
  QRadioButton* rbPondMaxElevation;
  QCheckBox* chkGenPond;
  QCheckBox* chkGenPondRaise;
  QCheckBox* chkGenPondRaiseBoundary;
  QCheckBox* chkGenPondRaiseVolElev;
  QLabel* lblGenPondRaiseInterval;
  TNumberBox* edtGenPondRaiseInterval;
  QCheckBox* chkGenPondSeq;
  QCheckBox* chkGenPondSeqBoundary;
  QCheckBox* chkGenPondSeqVolElev;
  QLabel* lblGenPondSeqInterval;
  TNumberBox* edtGenPondSeqInterval;

 private:
  IDepositionPageHost& FHost;
};
