// The main window's start-up, close and keys.
#include "app/FrmVeskTD.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>

#include "core/Exceptions.h"
#include "core/FilesMenu.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SurfaceDeposition.h"
#include "exchange/ProjectionDatabase.h"
#include "views/ViewEnvironmentSettings.h"

TFrmVeskTD::TFrmVeskTD(const QString& FileToOpen, QWidget* AOwner) : TFrmSurface(AOwner), FFileToOpen(FileToOpen) {}

TFrmVeskTD::~TFrmVeskTD() = default;

void TFrmVeskTD::Construct() {
  TFrmSurface::Construct();
  SetCaptionFileName(QString());
  FFileResultTD = TFileResult::Create<TFileResultVeskTD>(ModelTD());
  CreateVeskTDActions();
  CreateDepositionCommands();
  CreateDepositionPages();
  if (!FFileToOpen.isEmpty()) FileOpen(FFileToOpen);
}

void TFrmVeskTD::CreateVeskTDActions() {}

void TFrmVeskTD::CreateEnvironmentSettings() { TFrmSurface::CreateEnvironmentSettings(); }

std::unique_ptr<TFilesMenu> TFrmVeskTD::GetFilesMenuClass() { return TFrmSurface::GetFilesMenuClass(); }

void TFrmVeskTD::InitialiseModules() {
  TFrmSurface::InitialiseModules();
  cbxModule->addItem(QStringLiteral("Tailings Deposition"));
}

void TFrmVeskTD::SetDefaultModule() { SetActiveModule(ModuleDeposition); }

void TFrmVeskTD::InitialiseModelData() {
  UndoRedo->Disable();
  struct TEnable {
    TUndoRedo* Undo;
    ~TEnable() { Undo->Enable(); }
  } enable{UndoRedo.get()};
  std::shared_ptr<TModelDataVeskTD> model = TModelData::Create<TModelDataVeskTD>(GetProjectionParams);
  GlobalModelData = model.get();
  FModel = model;
  Surfaces = model->SurfaceModelArray();
  StringArray = model->StringArray();
  PondArray = model->PondArray();
}

void TFrmVeskTD::DisposeObjects() {
  TFrmSurface::DisposeObjects();
  GlobalModelData = nullptr;
}

TModelDataVeskTD* TFrmVeskTD::ModelTD() const { return static_cast<TModelDataVeskTD*>(FModel.get()); }

TSurfaceDeposition* TFrmVeskTD::SurfaceModel() const { return FModel ? ModelTD()->DepositionSurface() : nullptr; }

TTDEnvironmentSettings* TFrmVeskTD::EnvironmentOptionsTD() const { return nullptr; }

void TFrmVeskTD::closeEvent(QCloseEvent* Event) { TFrmSurface::closeEvent(Event); }
