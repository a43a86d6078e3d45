// The main window's project files: open by signature, save in the current or
// a previous version, the new project and the reset before a load.
//
// A project is read into a fresh document (with fresh flow models and result
// file settings) and taken over only when the whole file was read, so a
// damaged file leaves the open project as it was. A save goes to a temporary
// file renamed over the target when everything was written; only then is the
// project marked unchanged.
#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <optional>
#include <vector>

#include "app/FilesMenuVeskTD.h"
#include "app/FrmVeskTD.h"
#include "app/ResultFileInputs.h"
#include "core/Exceptions.h"
#include "core/FileData.h"
#include "core/FileVerify.h"
#include "core/Platform.h"
#include "core/Stream.h"
#include "core/UpdateUI.h"
#include "deposition/geometry/RunData.h"
#include "deposition/run/FileDataVeskTD.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SurfaceDeposition.h"
#include "exchange/ProjectionDatabase.h"
#include "flow/ListFVSW.h"
#include "render/GLRenderSphere.h"
#include "render/RenderOptions.h"
#include "surface/ArraySurface.h"
#include "surface/ListElementSurface.h"
#include "views/DataViewDTM.h"
#include "views/SnapDTM.h"
#include "views/View.h"

namespace {

const QString ProjectVerifyText = QStringLiteral("Vesk Version");
const QString ResultVerifyText = QStringLiteral("Vesk Result File");

// The view block as a byte string (the camera and display settings the
// project stores), so it can be put back or applied later.
QByteArray ViewBlock(TFrmVeskTD& Form, TFileVersion Version) {
  TMemoryStream stream;
  Form.StreamViewData(rwWrite, Version, stream);
  const std::vector<uint8_t>& bytes = stream.Bytes();
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(stream.Size()));
}

// The deposition surface on the ground its results start from for the
// length of a write: each node at its elevation before the results, then
// back where it was shown. The results' pre-run value set, shown, would
// colour nothing over that ground in the project (which holds no results):
// it is written showing the elevations, and shown again after.
class TGroundForWriting {
 public:
  explicit TGroundForWriting(TSurfaceDeposition* Surface) {
    if (!Surface || !Surface->HasDepositionResults() || !Surface->HasPreRunElevations() || !Surface->Nodes()) return;
    FNodes = Surface->Nodes();
    FShown.reserve(static_cast<std::size_t>(FNodes->Count()));
    for (int i = 0; i < FNodes->Count(); ++i) FShown.push_back(FNodes->GetNode(i)->CoOrd.z);
    Surface->SetPreRunElevations();
    TRenderOptionsNode* nodes = FNodes->NodePaintOptions();
    TListElementSurface* elements = Surface->Elements();
    if (nodes && nodes->ValueIndex() == Surface->DepositionResults->SurfaceValueIndex) {
      FNodeOptions = nodes;
      nodes->SetValueIndex(-1);
      if (elements && elements->ValueIndex() == Surface->DepositionResults->SurfaceValueIndex) {
        FElements = elements;
        elements->ElementOptions()->SetValueIndex(-1);
      }
      FShownValues = Surface->DepositionResults->SurfaceValueIndex;
    }
  }
  ~TGroundForWriting() {
    if (!FNodes) return;
    for (int i = 0; i < FNodes->Count() && i < static_cast<int>(FShown.size()); ++i)
      FNodes->GetNode(i)->CoOrd.z = FShown[static_cast<std::size_t>(i)];
    if (FNodeOptions) FNodeOptions->SetValueIndex(FShownValues);
    if (FElements) FElements->ElementOptions()->SetValueIndex(FShownValues);
  }
  TGroundForWriting(const TGroundForWriting&) = delete;
  TGroundForWriting& operator=(const TGroundForWriting&) = delete;

 private:
  TListNodeSurface* FNodes = nullptr;
  std::vector<double> FShown;
  TRenderOptionsNode* FNodeOptions = nullptr;
  TListElementSurface* FElements = nullptr;
  int FShownValues = -1;
};

// The same file, however it is named.
bool SameFileName(const QString& A, const QString& B) {
  const QFileInfo a(A), b(B);
  const QString ca = a.canonicalFilePath(), cb = b.canonicalFilePath();
  if (!ca.isEmpty() && !cb.isEmpty()) return ca == cb;
  return a.absoluteFilePath() == b.absoluteFilePath();
}

void ApplyViewBlock(TFrmVeskTD& Form, TFileVersion Version, const QByteArray& Bytes) {
  TMemoryStream stream;
  stream.WriteBuffer(Bytes.constData(), Bytes.size());
  stream.SetPosition(0);
  Form.StreamViewData(rwRead, Version, stream);
}

}  // namespace

QString TFrmVeskTD::GetOpenFilter() {
  return QStringLiteral("Vesk TD Data File|*.vsk|Vesk TD Result File|*.res|") + TFrmSurface::GetOpenFilter();
}

QString TFrmVeskTD::GetSaveFilter() {
  return QStringLiteral(
      "Vesk TD Data File|*.vsk|Vesk TD Data File (Previous Version)|*.vsk|Drawing Exchange Format|*.dxf");
}

QString TFrmVeskTD::GetSaveNameText() { return cbxRaise ? cbxRaise->currentText() : QString(); }

bool TFrmVeskTD::IsOwnDataFile() { return !FSession || !FSession->ResultIsData(); }

void TFrmVeskTD::actFileSaveExecute() {
  const TProjectSession::TSaveChoice choice = Session().SaveChosen(GetSaveNameText());
  TFrmSurface::actFileSaveExecute();
}

void TFrmVeskTD::actFileSaveAsExecute() {
  const TProjectSession::TSaveChoice choice = Session().SaveChosen(GetSaveNameText());
  TFrmSurface::actFileSaveAsExecute();
}

void TFrmVeskTD::ShowOpenFiles(unsigned What) {
  if (!FSession) return;
  if (What & TProjectSession::chFiles) {
    // The file dialogs start in the data file's folder.
    SetFileDialogFolder(FSession->DataFile());
    SetCaptionFileName(FSession->ShownFile());
  }
  if (What & TProjectSession::chRaises) ShowHeldRaises();
  // The deposition surface is chosen while no result file holds raises
  // deposited on it.
  if (cbxDepositionSurface)
    cbxDepositionSurface->setEnabled(FSession->ResultFile().isEmpty() && ModelTD() &&
                                     ModelTD()->SurfaceModelArray()->Count() > 1);
  if (actTDResetResultFile) SetResultActionsEnabled();
}

// What is open is the session's: the commands that opened or saved a file
// told it, and it shows itself.
void TFrmVeskTD::DataFileChosen(const QString&) {}

void TFrmVeskTD::DataFileSaved(const QString&) {}

void TFrmVeskTD::FlowResultFileOpened(const QString& FileName) { Session().FlowResultFileOpened(FileName); }

void TFrmVeskTD::NameProjectFile(const QString& FileName) {
  QString why;
  FSession->ProjectSaved(FileName, FSession->Claim(FileName, why));
}

bool TFrmVeskTD::FileOpen(const QString& FileName) {
  TFileVerify verify;
  if (verify.Verify(ProjectVerifyText, FileName)) {
    if (!QuerySaveChanges(AskSaveBeforeOpenText)) return false;
    QString why;
    const TProjectSession::TLockPtr lock = Session().Claim(FileName, why);
    if (!lock) {
      // Why is empty when the user chose not to open a file whose lock no
      // live program can be shown to hold.
      if (!why.isEmpty()) MessageDlg(why, mtError, {mbOK}, mbOK);
      return false;
    }
    const bool opened = OpenProjectFile(FileName, lock);
    if (opened && Action(QStringLiteral("actRaiseElev")) && Action(QStringLiteral("actRaiseElev"))->isChecked())
      Action(QStringLiteral("actRaiseElev"))->trigger();
    if (opened) OfferProjectResults(FileName);
    return opened;
  }
  // A project too new or with a damaged version: the checker told the user.
  if (verify.LastResult == vrTooNew || verify.LastResult == vrBadVersion) return false;
  if (verify.Verify(ResultVerifyText, FileName)) {
    if (!QuerySaveChanges(AskSaveBeforeOpenText)) return false;
    return OpenResultFile(FileName);
  }
  if (verify.LastResult == vrTooNew || verify.LastResult == vrBadVersion) return false;
  return TFrmSurface::FileOpen(FileName);
}

void TFrmVeskTD::OfferProjectResults(const QString& ProjectFile) {
  // The project file holds no results and does not say where they went: a
  // run writes them beside it under the project's name, where they are
  // looked for.
  const QString results = ChangeFileExt(ProjectFile, QStringLiteral(".res"));
  if (!QFileInfo(results).isFile() || !ModelTD() || !ModelTD()->DepositionSurface()) return;
  TFileVerify verify;
  try {
    if (!verify.Verify(ResultVerifyText, results)) return;
  } catch (const EVesk&) {
    return;  // unreadable: nothing to offer
  }
  // The result file holds the project its run started from: its raises are
  // this project's only while that is the project opened.
  const std::optional<bool> same = IsResultFileOfTheProject(results);
  if (!same) return;
  if (!*same) {
    MessageDlg(QStringLiteral("The result file \"%1\" beside the project was computed from a different version of the "
                              "project. The project is opened without its results.")
                   .arg(ExtractFileName(results)),
               mtInformation, {mbOK}, mbOK);
    return;
  }
  if (MessageDlg(QStringLiteral("The deposition results of this project are in the result file \"%1\". Do you want "
                                "to load them?")
                     .arg(ExtractFileName(results)),
                 mtConfirmation, {mbYes, mbNo}, mbYes) != mrYes)
    return;
  if (!LoadResults(results)) return;
  actTDResults->setChecked(true);
  actTDResultsExecute();
  if (AutoShowResultView() && RunData() && RunData()->RunMode() != drmManual)
    actViewResultsExecute();
  else
    actViewDTMExecute();
}

std::optional<bool> TFrmVeskTD::IsResultFileOfTheProject(const QString& FileName) {
  // Read by its own stream: the file's project is compared from its bytes
  // (app/ResultFileInputs.h), what else it holds is not read.
  TReadAsideMark changedMark(FileVerify());
  std::unique_ptr<TFileStream> stream;
  try {
    stream = std::make_unique<TFileStream>(FileName, TFileMode::fmOpenRead);
  } catch (const EVesk&) {
    return std::nullopt;
  }
  const std::shared_ptr<TModelDataVeskTD> aside = NewDocument();
  aside->ClearModelData();
  return ResultFileInputs::SameRunInputs(*stream, *aside, *ModelTD());
}

std::shared_ptr<TModelDataVeskTD> TFrmVeskTD::NewDocument() {
  // A document publishes its run-mode record when it is made; the open
  // project's record stays the program's until the new one is taken over.
  TRunData* runData = GlobalRunData;
  std::shared_ptr<TModelDataVeskTD> model = TModelData::Create<TModelDataVeskTD>(GetProjectionParams);
  GlobalRunData = runData;
  return model;
}

std::unique_ptr<TFrmVeskTD::TReadProject> TFrmVeskTD::NewProjectRead(bool WithResults) {
  auto read = std::make_unique<TReadProject>();
  read->WithResults = WithResults;
  read->Model = NewDocument();
  read->Model->ClearModelData();
  read->ResultFile = TFileResult::Create<TFileResultVeskTD>(read->Model.get());
  read->FlowModels = std::make_unique<TListFVSW>(ThreadPool.get(), FileVerify(), read->Model->SurfaceModelArray(),
                                                 GetProjectionParams);
  return read;
}

void TFrmVeskTD::ReadProjectBody(TFileVersion Version, TStream& Stream, TReadProject& Read) {
  TFileVerify verify(Version);
  TProjectBodyParts parts;
  parts.FlowModels = [&Read](TModeRW Direction, TFileVerify& FileVerify, TStream& Data) {
    Read.FlowModels->StreamData(Direction, FileVerify, Data, nullptr);
  };
  // The view block is read into the window to find its end, kept as bytes
  // and the window's own put back: it is applied when the project is taken
  // over.
  parts.ViewSettings = [this, &Read](TModeRW, TFileVersion FileVersion, TStream& Data) {
    const QByteArray before = ViewBlock(*this, TFileVersion::Create());
    const int64_t start = Data.Position();
    try {
      StreamViewData(rwRead, FileVersion, Data);
    } catch (...) {
      ApplyViewBlock(*this, TFileVersion::Create(), before);
      throw;
    }
    const int64_t end = Data.Position();
    Read.ViewBlock.resize(static_cast<qsizetype>(end - start));
    Data.SetPosition(start);
    Data.ReadBuffer(Read.ViewBlock.data(), Read.ViewBlock.size());
    ApplyViewBlock(*this, TFileVersion::Create(), before);
  };
  TModelDataVeskTD* open = GlobalModelData;
  GlobalModelData = Read.Model.get();
  struct TRestore {
    TModelDataVeskTD* Open;
    ~TRestore() { GlobalModelData = Open; }
  } restore{open};
  const IUpdateUIPtr update = GetUpdateUI(false, nullptr);
  Read.Complete = StreamProjectBody(rwRead, verify, *Read.Model, *Read.ResultFile, parts, Stream.Size(), update);
  // A result file goes on with the embankment results and the raises.
  if (Read.Complete && Read.WithResults) Read.Complete = Read.ResultFile->ReadAfterBody(Version, Stream, update);
}

bool TFrmVeskTD::OpenProjectFile(const QString& FileName, TProjectSession::TLockPtr Lock) {
  HideVerifyResults();
  // The terrain view draws the opened project once, at the end: neither the
  // project being replaced (when the working cursor turns the event loop)
  // nor the read one half set up (when the node page is shown), a survey's
  // million triangles taking a software renderer tens of milliseconds each
  // time. Meanwhile it shows its last picture beside the progress.
  struct THeld {
    TViewGL* View;
    explicit THeld(TViewGL* AView) : View(AView) {
      if (View) View->HoldDrawing();
    }
    ~THeld() {
      if (View) View->ReleaseDrawing();
    }
  } held(GLView);
  struct TWorking {
    TFrmData* Form;
    explicit TWorking(TFrmData* AForm) : Form(AForm) { Form->SetWorking(true); }
    ~TWorking() { Form->SetWorking(false); }
  } working(this);
  if (!ReadFresh(FileName, false)) return false;
  Session().ProjectOpened(FileName, std::move(Lock));
  return true;
}

bool TFrmVeskTD::ReadFresh(const QString& FileName, bool WithResults) {
  TReadAsideMark changedMark(FileVerify());
  std::unique_ptr<TReadProject> fresh = NewProjectRead(WithResults);
  TReadProject& read = *fresh;
  // A result file is read by the result-file object it brings.
  TFileDataVeskTD projectFile;
  TFileData& file = WithResults ? static_cast<TFileData&>(*read.ResultFile) : projectFile;
  const QString kind = WithResults ? QStringLiteral("result file") : QStringLiteral("project");
  TFileVersion version;
  bool opened = false;
  try {
    opened = file.ReadFile(FileName, [&](TStream& Stream, TFileVersion Version) {
      version = Version;
      ReadProjectBody(Version, Stream, read);
    });
  } catch (const std::exception& e) {
    DataFileStream.reset();
    throw EReadError(QStringLiteral("The %1 \"%2\" could not be read: %3 The open project is kept.")
                         .arg(kind, ExtractFileName(FileName), ErrorText(e)));
  }
  if (!opened) return false;  // too new or a damaged version: the user was told
  if (!read.Complete)
    throw EReadError(QStringLiteral("The %1 \"%2\" could not be read: its data are damaged. The open project is "
                                    "kept.")
                         .arg(kind, ExtractFileName(FileName)));
  changedMark.Adopted = true;
  AdoptProject(read, version);
  return true;
}

std::unique_ptr<TFrmSurface::TProjectRead> TFrmVeskTD::ReadProjectAside(TFileVersion Version, TStream& Stream) {
  std::unique_ptr<TReadProject> read = NewProjectRead(false);
  ReadProjectBody(Version, Stream, *read);
  if (!read->Complete) throw EReadError(QStringLiteral("its data are damaged."));
  return read;
}

void TFrmVeskTD::AdoptProject(TReadProject& Read, TFileVersion Version) {
  AdoptProjectRead(Read, Version);
  UpdateSWModel();
  FinaliseDataLoad();
  actNodesExecute();
  // Showing the read project's lists is no step of it to undo.
  UndoRedo->Clear();
}

void TFrmVeskTD::AdoptProjectRead(TProjectRead& ReadAside, TFileVersion Version) {
  TReadProject& Read = static_cast<TReadProject&>(ReadAside);
  DetachDocument();
  CancelMouseActions();
  // The read document takes the open one's place everywhere the window
  // links to it.
  std::shared_ptr<TModelDataSurface> previous = FModel;
  FModel = Read.Model;
  GlobalModelData = Read.Model.get();
  GlobalRunData = Read.Model->RunData();
  Surfaces = Read.Model->SurfaceModelArray();
  StringArray = Read.Model->StringArray();
  PondArray = Read.Model->PondArray();
  DTMViewData->Surfaces = Surfaces;
  DTMViewData->Strings = StringArray;
  DTMViewData->Ponds = PondArray;
  if (SnapDTM()) {
    SnapDTM()->DTMStrings = StringArray;
    SnapDTM()->Surfaces = Surfaces;
  }
  ListSW = std::move(Read.FlowModels);
  // The project read brings its result-file settings; what it opens (a
  // project or result file) the command that read it tells the session.
  FSession->SetFile(std::move(Read.ResultFile));
  FSession->NewProject();
  previous.reset();
  FileVerify()->Version = Version;
  if (!Read.ViewBlock.isEmpty()) ApplyViewBlock(*this, Version, Read.ViewBlock);
}

bool TFrmVeskTD::FileSave(TFileVersion Version, const QString& FileName) {
  TProjectSession& session = Session();
  // A project written over the result file the window holds would take the
  // place of its raises.
  if (!session.ResultFile().isEmpty() && SameFileName(FileName, session.ResultFile())) {
    MessageDlg(QStringLiteral("The project cannot be saved as \"%1\": that is the result file that holds the "
                              "deposition results shown.")
                   .arg(ExtractFileName(FileName)),
               mtError, {mbOK}, mbOK);
    return false;
  }
  QString why;
  TProjectSession::TLockPtr lock = session.Claim(FileName, why, fuWrite);
  if (!lock) {
    if (!why.isEmpty()) MessageDlg(why, mtError, {mbOK}, mbOK);
    return false;
  }
  if (session.ChangedOnDisk(FileName) &&
      MessageDlg(QStringLiteral("The file \"%1\" was changed on disk since it was read. Do you want to overwrite "
                                "it?")
                     .arg(ExtractFileName(FileName)),
                 mtWarning, {mbYes, mbNo}, mbNo) != mrYes)
    return false;
  // A raise's terrain is written only under the name the Save command
  // proposed for it; the project itself keeps the ground its results start
  // from.
  const bool shownTerrain = session.WritesShownTerrain(FileName);
  struct TWorking {
    TFrmData* Form;
    explicit TWorking(TFrmData* AForm) : Form(AForm) { Form->SetWorking(true); }
    ~TWorking() { Form->SetWorking(false); }
  } working(this);
  const IUpdateUIPtr update = GetUpdateUI(false, nullptr);
  // Storing leaves the document as the file will open (points' vectors out
  // of date gone, vectors' nodes at their sequence elevations): the grid
  // and the view show it so, also after a failure.
  struct TShowAfter {
    TFrmVeskTD* Form;
    ~TShowAfter() {
      Form->RefreshDataGrid();
      if (Form->GLView) Form->GLView->Invalidate();
    }
  } showAfter{this};
  {
    TGroundForWriting ground(shownTerrain ? nullptr : SurfaceModel());
    // Raises when anything failed: the previous file stays and the project
    // stays marked changed.
    SaveProject(FileName, *ModelTD(), *FileResultTD(), ProjectBodyParts(), update, Version);
  }
  FileVerify()->Version.Initialise();
  // The terrain of a raise saved under its own name is a project of its own:
  // the open project is as it was, changes and all.
  if (shownTerrain) return true;
  SetDataChanged(false);
  ModelDataChanged = false;
  // The project is in this file now, also when the data came from a result
  // file: the next Save writes here without asking where.
  session.ProjectSaved(FileName, std::move(lock));
  return true;
}

bool TFrmVeskTD::SaveDataFile(const QString& FileName) {
  switch (FSaveFilterIndex) {
    case 1: return TFrmSurface::SaveDataFile(FileName);
    case 2: {
      const TFileVersion version = GetDataFileVersion();
      if (!version.Valid()) return false;
      if (!FileSave(version, FileName)) return false;
      AddRecentFile(FileName);
      return true;
    }
    case 3: return ExportViewDXF(FileName);
    default: return false;
  }
}

TProjectBodyParts TFrmVeskTD::ProjectBodyParts() {
  TProjectBodyParts parts;
  parts.FlowModels = [this](TModeRW Direction, TFileVerify& Verify, TStream& Data) {
    if (ListSW) ListSW->StreamData(Direction, Verify, Data, nullptr);
  };
  parts.ViewSettings = [this](TModeRW Direction, TFileVersion FileVersion, TStream& Data) {
    StreamViewData(Direction, FileVersion, Data);
  };
  return parts;
}

void TFrmVeskTD::StreamProject(TModeRW Action, TFileVersion Version, TStream& Stream) {
  const TProjectBodyParts parts = ProjectBodyParts();
  // The body is streamed on the open data file, which Stream is.
  TFileVerify verify(Version);
  const IUpdateUIPtr update = GetUpdateUI(false, nullptr);
  if (!StreamProjectBody(Action, verify, *ModelTD(), *FileResultTD(), parts,
                         Action == rwWrite ? ModelTD()->StreamDataCount() : Stream.Size(), update))
    throw EReadError(QStringLiteral("The project data could not be read."));
  // Written, the body went into a flow result file, not into the project
  // file: unsaved changes stay marked. Read, the project is as its file.
  if (Action == rwRead) {
    UpdateSWModel();
    SetDataChanged(false);
  }
}

void TFrmVeskTD::CancelMouseActions() {
  // Nothing of the reset is an edit: letting go of the shown list would
  // otherwise leave an undo step naming it, freed with the data below, for
  // the next command that looks through the stack.
  UndoRedo->Disable();
  struct TEnable {
    TUndoRedo* Undo;
    ~TEnable() {
      Undo->Clear();
      Undo->Enable();
    }
  } enable{UndoRedo.get()};
  TFrmSurface::CancelMouseActions();
  SetDataList(nullptr);
  SetDataArray(nullptr);
  CloseResultSummary();
  CloseChildForms();
  ResetViews();
  TFrmSurface::ClearModelData();
  // The window empties for other data: nothing of what was open stays named.
  if (FSession) FSession->NewProject();
  if (RDDTM) RDDTM->SetGLInterval({});
  if (ModelTD()) ModelTD()->ClearModelData();
  // Last: letting go of the shown list records a page step over it, which
  // would outlive the document it names.
  EndUndoHistory(QString());
}

void TFrmVeskTD::FinaliseDataLoad() {
  TFrmSurface::FinaliseDataLoad();
  const TSurfaceDeposition* surface = SurfaceModel();
  if (surface && surface->HasDepositionResults())
    ResultSummaryInitialise();
  else
    CloseResultSummary();
}

void TFrmVeskTD::actNewProjectExecute() {
  struct TFileOperation {
    TFrmData* Form;
    explicit TFileOperation(TFrmData* AForm) : Form(AForm) { Form->SetFileOperation(true); }
    ~TFileOperation() { Form->SetFileOperation(false); }
  } operation(this);
  if (MessageDlg(QStringLiteral("All existing data will be deleted.") + QStringLiteral("\n") +
                     QStringLiteral("Do you want to proceed?"),
                 mtWarning, {mbYes, mbNo}) != mrYes)
    return;
  struct TFinally {
    TFrmVeskTD* Form;
    ~TFinally() {
      Form->FinaliseDataLoad();
      Form->TFrmSurface::actNewProjectExecute();
      // The new project starts with nothing to undo.
      Form->UndoRedo->Clear();
    }
  } finally{this};
  // Nothing of the old project stays named (the reset tells the session):
  // a run of the new one would otherwise offer or write the old result
  // file, and the raise box would list raises the new project never had.
  CancelMouseActions();
  ClearResultControls();
  ModelTD()->DataInitialise();
}
