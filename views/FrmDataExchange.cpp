// The active list in and out of files: text and comma-separated import as
// one undo item, text and comma-separated export, printing, the data-format
// dialogs and the environment settings dialog.
#include <QAction>
#include <exception>

#include "core/EnvironmentSettings.h"
#include "core/FileImportText.h"
#include "core/IContainerDataList.h"
#include "core/QueuedUpdateUI.h"
#include "core/ImportData.h"
#include "core/UndoListData.h"
#include "core/ui/DlgFormatDefault.h"
#include "exchange/FileImportCSV.h"
#include "views/DlgEnvironmentSettings.h"
#include "views/FrmData.h"

namespace FrmDataExchange {

// A file operation for the life of a scope: every action group is off.
class TFileOperation {
 public:
  explicit TFileOperation(TFrmData& AForm) : FForm(AForm) { FForm.SetFileOperation(true); }
  ~TFileOperation() { FForm.SetFileOperation(false); }
  TFileOperation(const TFileOperation&) = delete;
  TFileOperation& operator=(const TFileOperation&) = delete;

 private:
  TFrmData& FForm;
};

using TWorking = TFormWorking;

const QString TextExt = QStringLiteral("txt");
const QString TextFilter = QStringLiteral("Text File|*.txt|xyz File|*.xyz|All Files|*.*");
const QString CSVExt = QStringLiteral("csv");
const QString CSVFilter =
    QStringLiteral("csv|*.csv|xyz File (comma delimited)|*.xyz|Text File (comma delimited)|*.txt|All Files|*.*");
const QString NoDataText = QStringLiteral("There is no data to export. ");

// The file the user opens, empty when cancelled.
QString OpenName(const QString& Ext, const QString& Filter) {
  TFileDialogParams params;
  params.DefaultExt = Ext;
  params.Filter = Filter;
  QStringList names;
  if (!Platform().OpenDialog(params, names) || names.isEmpty()) return QString();
  return names.first();
}

// The file the user names; an existing one is replaced without a question.
QString SaveName(const QString& Ext, const QString& Filter) {
  TFileDialogParams params;
  params.DefaultExt = Ext;
  params.Filter = Filter;
  params.OverwritePrompt = false;
  QString name;
  if (!Platform().SaveDialog(params, name)) return QString();
  return name;
}

}  // namespace FrmDataExchange

// ---------------------------------------------------------------------------
// Import

void TFrmData::actImportASCIIExecute() {
  using namespace FrmDataExchange;
  TFileOperation operation(*this);
  const QString name = OpenName(TextExt, TextFilter);
  if (!name.isEmpty()) ImportASCII(name);
}

void TFrmData::actImportCSVExecute() {
  using namespace FrmDataExchange;
  TFileOperation operation(*this);
  const QString name = OpenName(CSVExt, CSVFilter);
  if (!name.isEmpty()) ImportCSV(name);
}

bool TFrmData::ImportASCII(const QString& FileName) {
  if (!FDataList) return false;
  const int action = FDataList->DataImportAction();
  if (action == ImportActionCancel) return false;
  return ImportListData(action, std::make_shared<TFileImportText>(FileName, FDataList, nullptr));
}

bool TFrmData::ImportCSV(const QString& FileName) {
  if (!FDataList) return false;
  const int action = FDataList->DataImportAction();
  if (action == ImportActionCancel) return false;
  return ImportListData(action, std::make_shared<TFileImportCSV>(FileName, FDataList, nullptr));
}

const TCancelQuestion TFrmData::ImportCancelQuestion{QStringLiteral("Do you want to cancel the import?"),
                                                     QStringLiteral("The import had already finished.")};

bool TFrmData::ImportListData(int ImportAction, const std::shared_ptr<TFileImportText>& Import) {
  if (ImportAction == ImportActionCancel || !FDataList) return false;
  IListDataEdit* list = FDataList;
  const TListWorkProc work = ImportWork(ImportAction, Import);
  const IUpdateUIPtr progress = std::make_shared<TQueuedUpdateUI>(GetUpdateUI(true, nullptr));
  struct TResult {
    IUndoPtr Undo;
    bool Done = false;
    // The work's stop flag, alive until its last step has run.
    const std::atomic<bool>* Cancel = nullptr;
  };
  auto result = std::make_shared<TResult>();
  const bool ran = RunListWork(
      ImportCancelQuestion,
      [work, Import, progress, result](std::atomic<bool>& Cancel) {
        result->Cancel = &Cancel;
        Import->SetCancel(&Cancel);
        result->Undo = work(progress, Cancel);
        result->Done = true;
      },
      [this, list, ImportAction, progress, result] {
        progress->Finalise();
        struct TDone {
          TFrmData& Form;
          ~TDone() { Form.ListWorkDone(true); }
        } done{*this};
        UndoStoppedAfterEnd(result->Undo, result->Cancel);
        if (!result->Done || !result->Undo) return;
        if (ImportAction == ImportActionDeleteWithoutUndo) {
          // Kept until the import was through, the replaced data go now,
          // with every undo item that names them.
          DisposeReplacedUndo(list);
          UndoRedo->DisposeItems(result->Undo->GetDisposeData());
          result->Undo->FreeData();
        } else {
          // An import that added nothing to undo leaves nothing to undo.
          const auto* compound = dynamic_cast<TUndoList*>(result->Undo.get());
          if (!compound || compound->Count() > 0) UndoRedo->Add(result->Undo);
        }
        // As after any other edit of the rows: what was made from them
        // (vectors) is out of date.
        list->SetDataChanged(true);
        SetDataChanged(true);
      });
  return ran ? result->Done && result->Undo : true;
}

bool TFrmData::RunListWork(const TCancelQuestion&, std::function<void(std::atomic<bool>& Cancel)> Work,
                           std::function<void()> Finish) {
  // On the UI thread nothing can ask to stop it.
  std::atomic<bool> cancel{false};
  std::exception_ptr error;
  SetWorking(true);
  try {
    Work(cancel);
  } catch (...) {
    error = std::current_exception();
  }
  SetWorking(false);
  Finish();
  if (error) std::rethrow_exception(error);
  return true;
}

void TFrmData::UndoStoppedAfterEnd(IUndoPtr& Undo, const std::atomic<bool>* Cancel) {
  if (!Undo || !Cancel || !Cancel->load()) return;
  // The user asked to stop when the work was through but its last step had
  // not yet run: the stop holds, the list goes back as it was.
  Undo->Undo();
  Undo = nullptr;
}

TFrmData::TListWorkProc TFrmData::ImportWork(int ImportAction, const std::shared_ptr<IImportData>& Import) {
  IListDataEdit* list = FDataList;
  const TOnUndo onUndo = [this] { DataUndone(); };
  // Replaced without undo, the data are only taken out, as with undo: a
  // failed or cancelled import puts them back, a finished one frees them.
  const int action = ImportAction == ImportActionDeleteWithoutUndo ? ImportActionDeleteWithUndo : ImportAction;
  return [list, action, Import, onUndo](const IUpdateUIPtr& Progress, const std::atomic<bool>&) {
    return list->ImportData(action, *Import, onUndo, Progress, nullptr);
  };
}

void TFrmData::DisposeReplacedUndo(IListDataEdit* List) {
  if (FDataArray)
    UndoRedo->DisposeItems(FDataArray->ActiveUndoRedoItems());
  else
    UndoRedo->DisposeItem(List->GetObject());
}

void TFrmData::ListWorkDone(bool) { RefreshDataGrid(); }

// ---------------------------------------------------------------------------
// Export and printing

void TFrmData::actExportASCIIExecute() {
  using namespace FrmDataExchange;
  if (!FDataList || !FDataList->HasData()) {
    MessageDlg(NoDataText, mtInformation, {mbOK});
    return;
  }
  TFileOperation operation(*this);
  const QString name = SaveName(TextExt, TextFilter);
  if (!name.isEmpty()) ExportASCII(name);
}

void TFrmData::actExportCSVExecute() {
  using namespace FrmDataExchange;
  if (!FDataList || FDataList->GetCount() <= 0) {
    MessageDlg(NoDataText, mtInformation, {mbOK});
    return;
  }
  TFileOperation operation(*this);
  const QString name = SaveName(CSVExt, CSVFilter);
  if (!name.isEmpty()) ExportCSV(name);
}

void TFrmData::ExportASCII(const QString& FileName) {
  FrmDataExchange::TWorking working(*this);
  if (FDataList) FDataList->ExportASCII(FileName);
}

void TFrmData::ExportCSV(const QString& FileName) {
  FrmDataExchange::TWorking working(*this);
  if (FDataList) FDataList->ExportCSV(FileName);
}

void TFrmData::actPrintExecute() {
  if (!FDataList) return;
  if (Platform().PrintDialog()) FDataList->Print();
}

// ---------------------------------------------------------------------------
// Formats and environment

void TFrmData::actDataFormatsClick() {
  TDlgFormatDefault dialog(this);
  dialog.exec();
}

void TFrmData::DataFormatsMenuClick() {
  if (!FDataList) return;
  FDataList->EditDataFormats();
  RefreshDataGrid();
}

void TFrmData::actEnvironmentOptionsClick() {
  TDlgEnvironmentSettings dialog(this, FEnvironmentOptions.get());
  if (dialog.exec() == QDialog::Accepted && FEnvironmentOptions) FEnvironmentOptions->ApplyCPU();
}
