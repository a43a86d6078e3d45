// The main window's start-up, close and keys.
#include "app/FrmVeskTD.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>

#include "app/FilesMenuVeskTD.h"
#include "app/ui/FmeAbout.h"
#include "app/ui/TDEnvironmentSettings.h"
#include "core/Exceptions.h"
#include "core/ui/QtSubMenu.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SurfaceDeposition.h"
#include "exchange/ProjectionDatabase.h"

// The session is made here, ahead of Construct, because GetFilesMenuClass dereferences it during
// the inherited set-up.
TFrmVeskTD::TFrmVeskTD(const QString& FileToOpen, QWidget* AOwner)
    : TFrmSurface(AOwner), FFileToOpen(FileToOpen), FSession(std::make_unique<TProjectSession>()) {}

// GlobalModelData is cleared only when it points at this window's document, so a reference to
// another document is left as it is.
TFrmVeskTD::~TFrmVeskTD() {
  ReleaseRaiseIncrements();
  // Nor do the pages' boxes: the focus leaves the one being edited as the
  // base destructor closes the window, when the page host and the document
  // it would commit to are gone.
  for (QLineEdit* edit : findChildren<QLineEdit*>()) QObject::disconnect(edit, &QLineEdit::editingFinished, nullptr, nullptr);
  // The base destructor frees the document after this; nothing may reach
  // it through the global reference meanwhile.
  if (GlobalModelData == ModelTD()) GlobalModelData = nullptr;
}

// The order matters: the inherited set-up makes the document that the result file object is then
// built on, and the command groups follow. The file to open comes last, when the window can
// already show it.
void TFrmVeskTD::Construct() {
  FSplash = std::make_unique<TFrmSplash>(GetSplashText(), this);
  FSplash->show();
  QApplication::processEvents();
  struct TFinally {
    TFrmVeskTD* Form;
    // Runs on every way out of Construct, an exception included. Enable is repeated until Enabled
    // answers true, so a Disable left outstanding by a step that failed cannot keep undo off. The
    // splash stays up until the file named at start has been handled.
    ~TFinally() {
      while (!Form->UndoRedo->Enabled()) Form->UndoRedo->Enable();
      Form->FSplash.reset();
    }
  } finally{this};
  TFrmSurface::Construct();
  UndoRedo->Disable();
  FSession->SetFile(TFileResult::Create<TFileResultVeskTD>(ModelTD()));
  CreateVeskTDActions();
  CreateDepositionCommands();
  CreateDepositionPages();
  CreateRaiseCommands();
  CreateLinePages();
  CreateVectorCommands();
  CreateEmbankmentCommands();
  CreatePrintCommands();
  ConnectSnapCommands();
  CreateWizardCommands();
  // What the window has open shows as the session has it, whenever that
  // changes.
  connect(FSession.get(), &TProjectSession::Changed, this, [this](unsigned What) { ShowOpenFiles(What); });
  // The result file was set before Changed was connected, so that change reached no handler; this
  // call shows the starting state once.
  ShowOpenFiles(TProjectSession::chFiles | TProjectSession::chRaises);
  // A file that cannot be opened is reported; the new project stays.
  if (!FFileToOpen.isEmpty()) RunCommand([this] { FileOpen(FFileToOpen); });
}

void TFrmVeskTD::CreateVeskTDActions() {
  // Action is a reference so that the member itself is filled in. The connection keeps its own
  // copy of Command and not the reference, so it stays valid after make returns. Each trigger goes
  // through RunCommand.
  const auto make = [this](QAction*& Action, const QString& Name, const QString& Caption, const QString& Hint,
                           std::function<void()> Command) {
    Action = new QAction(Caption, this);
    Action->setObjectName(Name);
    if (!Hint.isEmpty()) Action->setStatusTip(Hint);
    connect(Action, &QAction::triggered, this, [Command = std::move(Command)] { RunCommand(Command); });
  };
  make(actProjectInformation, QStringLiteral("actProjectInformation"), QStringLiteral("Project Information"),
       QStringLiteral("View project information"), [this] { actProjectInformationExecute(); });
  mnuTools->addAction(actProjectInformation);
  mnuTools->menuAction()->setVisible(true);
  // The wizards of the surface editor are not built yet: their sub-menu
  // shows once one of them is.
  connect(mnuTools, &QMenu::aboutToShow, this, [this] {
    // Worked out anew at each opening, so a wizard action shown or hidden later is followed. An
    // empty sub-menu leaves any false and is hidden.
    bool any = false;
    for (QAction* action : mnuWizards->actions()) any = any || action->isVisible();
    mnuWizards->menuAction()->setVisible(any);
  });

  make(actUsersManual, QStringLiteral("actUsersManual"), QStringLiteral("Users Manual"), QString(),
       [this] { actUsersManualExecute(); });
  make(actWebHelp, QStringLiteral("actWebHelp"), QStringLiteral("Web Help"), QString(), [this] { actWebHelpExecute(); });
  make(actWebSite, QStringLiteral("actWebSite"), WebSiteCaption(), QString(), [this] { actWebSiteExecute(); });
  make(actContactUs, QStringLiteral("actContactUs"), QStringLiteral("Contact Us (e-mail)"), QString(),
       [this] { actContactUsExecute(); });
  make(actAbout, QStringLiteral("actAbout"), QStringLiteral("About"), QString(), [this] { actAboutExecute(); });
  mnuHelp->addAction(actUsersManual);
  mnuHelp->addAction(actWebHelp);
  mnuHelp->addSeparator();
  mnuHelp->addAction(actWebSite);
  mnuHelp->addAction(actContactUs);
  mnuHelp->addSeparator();
  mnuHelp->addAction(actAbout);
  // The help contents are the pages installed with the program.
  QObject::disconnect(mnuHelpContents, &QAction::triggered, this, nullptr);
  connect(mnuHelpContents, &QAction::triggered, this, [this] { RunCommand([this] { actHelpContentsExecute(); }); });
  // The null method matches every slot this window has on the signal, so the inherited handler
  // goes. Without that, one trigger would run both commands. It must come before the connect, or
  // it would remove the new handler too.
  QObject::disconnect(actHelp, &QAction::triggered, this, nullptr);
  connect(actHelp, &QAction::triggered, this, [this] { RunCommand([this] { actHelpContentsExecute(); }); });

  // The environment settings of the module shown.
  QObject::disconnect(actEnvironmentSettings, &QAction::triggered, this, nullptr);
  connect(actEnvironmentSettings, &QAction::triggered, this,
          [this] { RunCommand([this] { actEnvironmentOptionsExecute(); }); });

  // The deposition settings dialog comes with the deposition pages.
  actTDSettings = new QAction(QStringLiteral("Settings"), this);
  actTDSettings->setObjectName(QStringLiteral("actTDSettings"));
  actTDSettings->setVisible(false);
  actTDSettings->setEnabled(false);
}

void TFrmVeskTD::CreateEnvironmentSettings() { SetEnvironmentSettings(std::make_unique<TTDEnvironmentSettings>()); }

// The menu keeps a reference to the session, not a copy, so it reads whatever data file the
// session has at the time of asking.
std::unique_ptr<TFilesMenu> TFrmVeskTD::GetFilesMenuClass() {
  return std::make_unique<TFilesMenuVeskTD>(FRecentFilesMenu.get(), *FSession);
}

// ModuleDeposition is 3, so this entry has to be the fourth: the inherited call must come first
// and fill positions 0 to 2.
void TFrmVeskTD::InitialiseModules() {
  TFrmSurface::InitialiseModules();
  cbxModule->addItem(QStringLiteral("Tailings Deposition"));
}

void TFrmVeskTD::SetDefaultModule() { SetActiveModule(ModuleDeposition); }

void TFrmVeskTD::InitialiseModelData() {
  UndoRedo->Disable();
  // Pairs with the Disable above even when creating the document throws. The pair is balanced, so
  // it can run inside another stretch with undo disabled.
  struct TEnable {
    TUndoRedo* Undo;
    ~TEnable() { Undo->Enable(); }
  } enable{UndoRedo.get()};
  std::shared_ptr<TModelDataVeskTD> model = TModelData::Create<TModelDataVeskTD>(GetProjectionParams);
  // The global reference moves to the new document before FModel takes it over, since that
  // assignment may free the old one. The local shared pointer keeps the new document alive in
  // between.
  GlobalModelData = model.get();
  FModel = model;
  // These three belong to the document just made, so they must be set again whenever FModel
  // changes.
  Surfaces = model->SurfaceModelArray();
  StringArray = model->StringArray();
  PondArray = model->PondArray();
}

void TFrmVeskTD::DisposeObjects() {
  TFrmSurface::DisposeObjects();
  if (GlobalModelData == ModelTD()) GlobalModelData = nullptr;
}

// The cast is unchecked: whatever is put into FModel must be a TModelDataVeskTD. An empty FModel
// gives nullptr.
TModelDataVeskTD* TFrmVeskTD::ModelTD() const { return static_cast<TModelDataVeskTD*>(FModel.get()); }

TSurfaceDeposition* TFrmVeskTD::SurfaceModel() const { return FModel ? ModelTD()->DepositionSurface() : nullptr; }

// Gives nullptr when the settings object is of another type or there is none, so callers have to
// test the result.
TTDEnvironmentSettings* TFrmVeskTD::EnvironmentOptionsTD() const {
  return dynamic_cast<TTDEnvironmentSettings*>(EnvironmentOptions());
}

void TFrmVeskTD::closeEvent(QCloseEvent* Event) {
  // Starts as false so that the window stays open unless QuerySaveChanges ran to its end and
  // agreed; a question broken off by an error therefore does not close it.
  bool close = false;
  RunCommand([&] { close = QuerySaveChanges(AskSaveBeforeExitText); });
  if (!close) {
    Event->ignore();
    return;
  }
  TFrmSurface::closeEvent(Event);
}

// EVesk is caught first because its text comes from Message(), while other standard exceptions
// give what(), read as UTF-8. An exception of neither kind passes through to the caller. If Make
// itself returns nullptr, the caller gets nullptr with no message shown.
std::unique_ptr<TFrmVeskTD> CreateMainWindow(const std::function<TFrmVeskTD*()>& Make) {
  try {
    return std::unique_ptr<TFrmVeskTD>(Make());
  } catch (const EVesk& e) {
    ShowError(StartFailedText + e.Message());
  } catch (const std::exception& e) {
    ShowError(StartFailedText + QString::fromUtf8(e.what()));
  }
  return nullptr;
}
