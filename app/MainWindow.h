// The program's main window: the surface editor over a document of
// surfaces, terrain strings and ponds. Project files are refused until the
// deposition document and its project stream join it.
#pragma once

#include "forms/surface/FrmSurface.h"

class TMainWindow : public TFrmSurface {
 public:
  // Made with TFrmData::Create<TMainWindow>(FileToOpen, Owner).
  explicit TMainWindow(const QString& FileToOpen, QWidget* AOwner = nullptr);
  // The file named on the command line.
  const QString& FileToOpen() const { return FFileToOpen; }

  void InitialiseModelData() override;
  // Refused with a clear error: the project layout needs the deposition
  // document.
  void StreamProject(TModeRW Action, TFileVersion Version, TStream& Stream) override;
  QString GetCaptionTitle() override { return QStringLiteral("Vesk TD"); }

 protected:
  void Construct() override;

 private:
  QString FFileToOpen;
};
