// The program's main window: the surface editor with the tailings-deposition
// module on top. It owns the one project document (GlobalModelData), the
// deposition result file object and the deposition views; the surface
// editor's constructor steps call the overrides below, so that the inherited
// set-up builds the deposition window (make it with
// TFrmData::Create<TFrmVeskTD>(FileToOpen)).
//
// Command groups live in their own files, one block of this header each:
// FrmVeskTD.cpp (start-up, close, keys), FrmVeskTDFiles.cpp (project files),
// FrmVeskTDSettings.cpp (environment settings), FrmVeskTDAbout.cpp (about,
// splash, project information, help). The blocks further down belong to the
// run, result, verification, graph and deposition-page commands.
//
// Until the deposition pages exist the window shows the surface pages only:
// the deposition page actions and the deposition settings command stay
// hidden (UnbuiltActions). UI thread only.
#pragma once

#include <QString>
#include <memory>

#include "forms/surface/FrmSurface.h"

class QCloseEvent;
class QKeyEvent;
class TFileResultVeskTD;
class TModelDataVeskTD;
class TSurfaceDeposition;
class TTDEnvironmentSettings;
struct TProjectBodyParts;

class TFrmVeskTD : public TFrmSurface {
 public:
  // The module index of "Tailings Deposition".
  enum { ModuleDeposition = 3 };

  // ======== Start-up, close and keys (FrmVeskTD.cpp)

  // FileToOpen, when not empty, is opened before the window is first shown.
  explicit TFrmVeskTD(const QString& FileToOpen, QWidget* AOwner = nullptr);
  ~TFrmVeskTD() override;

  const QString& FileToOpen() const { return FFileToOpen; }
  QString GetCaptionTitle() override { return QStringLiteral("Vesk TD"); }
  // The environment file is "Vesk TD.ini".
  QString GetEnvironmentName() override { return QStringLiteral("Vesk TD"); }
  void CreateEnvironmentSettings() override;
  std::unique_ptr<TFilesMenu> GetFilesMenuClass() override;
  void InitialiseModules() override;
  void SetDefaultModule() override;
  void InitialiseModelData() override;
  void DisposeObjects() override;

  // The project document; nullptr before InitialiseModelData and after
  // DisposeObjects.
  TModelDataVeskTD* ModelTD() const;
  // The document's deposition surface; nullptr without one.
  TSurfaceDeposition* SurfaceModel() const;
  TTDEnvironmentSettings* EnvironmentOptionsTD() const;
  TFileResultVeskTD* FileResultTD() const { return FFileResultTD.get(); }

  // ======== Project files (FrmVeskTDFiles.cpp)

  QString GetOpenFilter() override;
  QString GetDefaultExt() override { return QStringLiteral("vsk"); }
  QString GetSaveFilter() override;
  QString GetSaveNameText() override;
  bool IsOwnDataFile() override;
  bool FileOpen(const QString& FileName) override;
  bool FileSave(TFileVersion Version, const QString& FileName) override;
  bool SaveDataFile(const QString& FileName) override;
  void StreamProject(TModeRW Action, TFileVersion Version, TStream& Stream) override;
  void CancelMouseActions() override;
  void FinaliseDataLoad() override;
  void actNewProjectExecute() override;
  // The project file FileName read into the document; False (the document
  // and the caption as they were) when it could not be read.
  bool OpenProjectFile(const QString& FileName);
  // The items of the project body that belong to the window: the flow models
  // and the view block.
  TProjectBodyParts ProjectBodyParts();

  // ======== Environment settings (FrmVeskTDSettings.cpp)

  // In the deposition module the deposition variant of the dialog; in the
  // others the surface editor's.
  void actEnvironmentOptionsExecute();

  // ======== About, splash, project information, help (FrmVeskTDAbout.cpp)

  // Caption title, " Version " and the program's version.
  QString GetSplashText();
  void actAboutExecute();
  void actProjectInformationExecute();
  void actUsersManualExecute();
  void actWebHelpExecute();
  void actWebSiteExecute();
  void actContactUsExecute();
  void actHelpContentsExecute();

  // ======== Run commands

  // ======== Result display

  // ======== Verification

  // ======== Graph (2D and stage-capacity views)

  // ======== Deposition pages

 protected:
  // ======== Start-up, close and keys (FrmVeskTD.cpp)

  // The splash window while the inherited set-up runs, then the window's own
  // steps and the file named on the command line.
  void Construct() override;
  void closeEvent(QCloseEvent* Event) override;

 private:
  // ======== Start-up (FrmVeskTD.cpp)

  void CreateVeskTDActions();

  QString FFileToOpen;
  std::unique_ptr<QWidget> FSplash;
  std::unique_ptr<TFileResultVeskTD> FFileResultTD;

  // ======== Run commands (fields)

  // ======== Result display (fields)

  // ======== Graph (fields)

  // ======== Deposition pages (fields)
};
