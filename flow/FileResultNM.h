// The flow result file: a copy of the project after the header, then one
// index record per write of a run, each the model's iteration, time and
// the state of every wet node ("Vesk Fluid Dynamics", extension vskcfd).
#pragma once

#include <functional>

#include "core/FileResult.h"

class TNumericalMethodDynamic;
class TFileVerify;

class TFileResultNM : public TFileResult {
 public:
  // The model owns the file.
  explicit TFileResultNM(TNumericalMethodDynamic* ASW) : FSW(ASW) {}

  QString GetDefaultExt() const override { return QStringLiteral("vskcfd"); }
  QString GetFilter() const override { return QStringLiteral("Vesk FD Result File|*.vskcfd|All Files|*.*|"); }
  QString VerifyString() const override { return QStringLiteral("Vesk Fluid Dynamics"); }
  // Every 15 time units.
  void InitialiseInterval() override { Interval = TInterval::Create(15.0f); }
  // The model's result head and state; Index then counts the record.
  void WriteIndexData() override;
  // The model reads the record and shows it.
  void ReadIndexData(const IUpdateUIPtr& UpdateUI) override;

  // Creates the file FileName() for a run: the header of FileVerify's
  // version, the first-record position, the project body that WriteBody
  // writes, then the first-record position set to the end of the body. The
  // file stays open as the data-file stream for the run's records and the
  // file is Initialised. On failure the stream is closed and the error
  // raised.
  void CreateFile(TFileVerify& FileVerify, const std::function<void(TStream& Stream)>& WriteBody);

  TNumericalMethodDynamic* SW() const { return FSW; }

 private:
  TNumericalMethodDynamic* FSW;
};
