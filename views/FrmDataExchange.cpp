// The active list in and out of files: text and comma-separated import as
// one undo item, text and comma-separated export, printing, the data-format
// dialogs and the environment settings dialog.
#include <QAction>

#include "core/EnvironmentSettings.h"
#include "core/FileImportText.h"
#include "core/IContainerDataList.h"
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
  TFileImportText import(FileName, FDataList, GetUpdateUI(false, nullptr));
  return ImportListData(action, import);
}

bool TFrmData::ImportCSV(const QString& FileName) {
  if (!FDataList) return false;
  const int action = FDataList->DataImportAction();
  if (action == ImportActionCancel) return false;
  TFileImportCSV import(FileName, FDataList, GetUpdateUI(false, nullptr));
  return ImportListData(action, import);
}

bool TFrmData::ImportListData(int ImportAction, IImportData& Import) {
  if (ImportAction == ImportActionCancel || !FDataList) return false;
  if (ImportAction == ImportActionDeleteWithoutUndo) {
    if (FDataArray)
      UndoRedo->DisposeItems(FDataArray->ActiveUndoRedoItems());
    else
      UndoRedo->DisposeItem(FDataList->GetObject());
  }
  IUndoPtr undo = ImportData(ImportAction, Import);
  if (!undo) return false;
  // An import that replaced the data without undo leaves nothing to undo.
  const auto* compound = dynamic_cast<TUndoList*>(undo.get());
  if (!compound || compound->Count() > 0) UndoRedo->Add(undo);
  // As after any other edit of the rows: what was made from them (vectors)
  // is out of date.
  FDataList->SetDataChanged(true);
  RefreshDataGrid();
  SetDataChanged(true);
  return true;
}

IUndoPtr TFrmData::ImportData(int ImportAction, IImportData& Import) {
  return FDataList->ImportData(ImportAction, Import, [this] { DataUndone(); }, GetUpdateUI(false, nullptr),
                               UndoRedo.get());
}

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
