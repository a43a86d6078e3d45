// File commands: New Project, Open, Save, Save As, the recent-files menu, the
// overwrite and "Data Changed" questions and the progress of whole-file
// reads and writes. The root form's own files are the active list as text
// (its import and export are in FrmDataExchange.cpp).
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <climits>

#include "core/EnvironmentSettings.h"
#include "core/Exceptions.h"
#include "core/FileData.h"
#include "core/FileVerify.h"
#include "core/FilesMenu.h"
#include "core/IContainerDataList.h"
#include "core/ui/QtSubMenu.h"
#include "core/ui/VirtualStringGrid.h"
#include "views/FrmData.h"

namespace FrmDataFiles {

// A file operation for the life of a scope: every action group is off.
class TFileOperationScope {
 public:
  explicit TFileOperationScope(TFrmData& AForm) : FForm(AForm) { FForm.SetFileOperation(true); }
  ~TFileOperationScope() { FForm.SetFileOperation(false); }
  TFileOperationScope(const TFileOperationScope&) = delete;
  TFileOperationScope& operator=(const TFileOperationScope&) = delete;

 private:
  TFrmData& FForm;
};

// The form is working for the life of a scope.
class TWorkingScope {
 public:
  explicit TWorkingScope(TFrmData& AForm) : FForm(AForm) { FForm.SetWorking(true); }
  ~TWorkingScope() { FForm.SetWorking(false); }
  TWorkingScope(const TWorkingScope&) = delete;
  TWorkingScope& operator=(const TWorkingScope&) = delete;

 private:
  TFrmData& FForm;
};

const QString OpenErrorText = QStringLiteral("An error occurred while attempting to open the file.");

}  // namespace FrmDataFiles

QString TFrmData::GetDefaultExt() { return QStringLiteral("txt"); }

QString TFrmData::GetOpenFilter() { return QStringLiteral("Text File|*.txt|xyz File|*.xyz|All Files|*.*"); }

std::unique_ptr<TFilesMenu> TFrmData::GetFilesMenuClass() { return std::make_unique<TFilesMenu>(FRecentFilesMenu.get()); }

void TFrmData::actNewProjectExecute() {
  if (DataGrid) DataGrid->SetActiveRecord(1);
  if (FileNames) FileNames->ClearDataFileName();
}

void TFrmData::actFileOpenExecute() {
  TFileDialogParams params;
  params.DefaultExt = GetDefaultExt();
  params.Filter = GetOpenFilter();
  QStringList names;
  if (!Platform().OpenDialog(params, names) || names.isEmpty()) return;
  const QString fileName = names.first();
  if (!FileOpen(fileName) || !FileNames) return;
  FileNames->Add(fileName, [this](const QString& Name) { RecentFileClick(Name); });
  DataFileChosen(fileName);
}

void TFrmData::DataFileChosen(const QString& FileName) {
  if (FileNames) FileNames->SetDataFileName(FileName);
}

void TFrmData::actFileSaveExecute() {
  FrmDataFiles::TFileOperationScope operation(*this);
  const QString fileName = GetSaveFileName();
  if (fileName.isEmpty()) return;
  if (FileSave(CurrentFileVersion(), fileName)) AddRecentFile(fileName);
}

QString TFrmData::GetSaveFileName() {
  if (!FileNames) return QString();
  if (!FileNames->DataFileName().isEmpty()) {
    // The data file is of another kind (a result file the data came from):
    // Save asks where the data go, proposing a name made from it, rather
    // than writing a file the user never chose.
    if (!IsOwnDataFile()) return FileNames->SaveDialogFileName(true, GetSaveNameText(), GetDefaultExt(), GetSaveFilter());
    // The question is about the file that will be written: the data file's
    // name with the form's own extension, not the data file itself.
    const QString fileName = FileNames->SaveDialogFileName(false, GetSaveNameText(), GetDefaultExt(), GetSaveFilter());
    if (fileName.isEmpty()) return QString();
    if (QFileInfo::exists(fileName) && FEnvironmentOptions && FEnvironmentOptions->ConfirmSaveOverExistingFile &&
        ConfirmOverwrite(fileName) != SaveAnswerSave)
      return QString();
    return fileName;
  }
  return FileNames->SaveDialogFileName(true, GetSaveNameText(), GetDefaultExt(), GetSaveFilter());
}

void TFrmData::actFileSaveAsExecute() {
  FrmDataFiles::TWorkingScope working(*this);
  TFileDialogParams params;
  params.DefaultExt = GetDefaultExt();
  params.Filter = GetSaveFilter();
  params.OverwritePrompt = false;  // asked below
  if (FileNames && !FileNames->DataFileName().isEmpty())
    params.FileName = FileNames->SaveDialogFileName(false, GetSaveNameText(), GetDefaultExt(), GetOpenFilter());
  QString fileName;
  if (!Platform().SaveDialog(params, fileName)) return;
  FSaveFilterIndex = params.FilterIndex;
  if (fileName.trimmed().isEmpty()) {
    MessageDlg(QStringLiteral("An invalid file name was provided."), mtError, {mbOK});
    return;
  }
  if (QFileInfo::exists(fileName) && ConfirmOverwrite(fileName) != SaveAnswerSave) return;
  SaveDataFile(fileName);
}

bool TFrmData::SaveDataFile(const QString& FileName) {
  const bool saved = FileSave(CurrentFileVersion(), FileName);
  if (saved) AddRecentFile(FileName);
  return saved;
}

bool TFrmData::FileSave(TFileVersion, const QString& FileName) {
  if (!FDataList) return false;
  // Written beside the file first and put in its place only when complete:
  // a failed write leaves the old file as it was and the data marked
  // changed.
  try {
    SaveFileReplacing(FileName, [this](const QString& TempName) { ExportASCII(TempName); });
  } catch (const EFileError& e) {
    MessageDlg(e.Message(), mtError, {mbOK});
    return false;
  }
  SetDataChanged(false);
  return true;
}

bool TFrmData::FileOpen(const QString& FileName) {
  UndoRedo->Clear();
  return ImportASCII(FileName);
}

void TFrmData::AddRecentFile(const QString& FileName) {
  if (!FileNames) return;
  FileNames->Add(FileName, [this](const QString& Name) { RecentFileClick(Name); });
  if (IsOwnDataFile()) DataFileSaved(FileName);
}

void TFrmData::DataFileSaved(const QString& FileName) {
  DataFileChosen(FileName);
  // The caption names the data file as it now stands.
  if (FileNames && !FileNames->DataFileName().isEmpty())
    setWindowTitle(GetCaptionTitle() + QStringLiteral(" - ") + QFileInfo(FileNames->DataFileName()).fileName());
}

void TFrmData::RecentFileClick(const QString& FileName) {
  if (!FileNames) return;
  FrmDataFiles::TFileOperationScope operation(*this);
  if (!FileNames->Get(FileName) || !QFileInfo::exists(FileName)) {
    MessageDlg(QStringLiteral("The file was not found."), mtInformation, {mbOK});
    return;
  }
  try {
    if (FileOpen(FileName)) {
      // As Open: the file goes to the top and is the data file from now on,
      // so that Save writes to it and not to the file open before.
      FileNames->SetAsFirst(FileName);
      DataFileChosen(FileName);
    } else {
      MessageDlg(FrmDataFiles::OpenErrorText, mtWarning, {mbOK});
    }
  } catch (const std::exception&) {
    MessageDlg(FrmDataFiles::OpenErrorText, mtError, {mbOK});
  }
}

int TFrmData::ConfirmOverwrite(const QString& FileName) {
  if (!FEnvironmentOptions || !FEnvironmentOptions->ConfirmSaveOverExistingFile) return SaveAnswerSave;
  TTaskDialogParams params;
  params.Caption = QStringLiteral("File Exists");
  params.Title = QStringLiteral("File Exists");
  params.Text = FileName;
  params.Type = mtWarning;
  params.CommandLinks = true;
  params.Buttons = {
      {QStringLiteral("Overwrite"), static_cast<TModalResult>(SaveAnswerSave), QStringLiteral("You will overwrite the existing file")},
      {QStringLiteral("Cancel"), mrCancel, QStringLiteral("You will not save the file")}};
  params.VerificationText = QStringLiteral("Confirm before overwriting files");
  params.VerificationChecked = true;
  const TTaskDialogResult result = Platform().TaskDialog(params);
  if (result.Result == mrNone) return mrCancel;
  FEnvironmentOptions->ConfirmSaveOverExistingFile = result.VerificationChecked;
  return result.Result;
}

TTaskDialogParams TFrmData::GetSaveChangesDialog(const QString& Text) {
  TTaskDialogParams params;
  params.Caption = QStringLiteral("Data Changed");
  params.Title = QStringLiteral("Data Changed");
  params.Text = Text;
  params.Type = mtCustom;
  params.CommandLinks = true;
  params.Buttons = {
      {QStringLiteral("Save File"), static_cast<TModalResult>(SaveAnswerSave), QStringLiteral("Overwrite the existing file")},
      {QStringLiteral("Save File As"), static_cast<TModalResult>(SaveAnswerSaveAs), QStringLiteral("Save the data to a new file")},
      {QStringLiteral("Don't Save"), static_cast<TModalResult>(SaveAnswerDontSave), QStringLiteral("Don't save the data")},
      {QStringLiteral("Cancel"), mrCancel, QStringLiteral("Cancel the operation")}};
  return params;
}

bool TFrmData::QuerySaveChanges(const QString& Text) {
  if (!GetDataChanged()) return true;
  switch (static_cast<int>(Platform().TaskDialog(GetSaveChangesDialog(Text)).Result)) {
    case SaveAnswerSave: actFileSaveExecute(); return !GetDataChanged();
    case SaveAnswerSaveAs: actFileSaveAsExecute(); return !GetDataChanged();
    case SaveAnswerDontSave: return true;
    default: return false;
  }
}

IUpdateUIPtr TFrmData::StreamFile(TModeRW Action, TFileData& FileData) {
  IUpdateUIPtr update = GetUpdateUI(false, nullptr);
  if (Action == rwRead) {
    const int64_t size = FileData.InitialiseRead(*FFileVerify);
    update->InitialiseProgress(1, 0, static_cast<int>(std::min<int64_t>(size, INT_MAX)));
  } else {
    FileData.InitialiseWrite(*FFileVerify);
    update->InitialiseProgress(1, 0, static_cast<int>(std::min<int64_t>(GetStreamDataCount(), INT_MAX)));
  }
  update->UpdateStatus(FileData.StreamStatus(Action));
  return update;
}
