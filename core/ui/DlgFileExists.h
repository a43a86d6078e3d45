// "File Exists": what to do with an existing result file, on platforms
// without task dialogs.
#pragma once

#include <QDialog>

#include "core/Vars.h"

class TDlgFileExists : public QDialog {
 public:
  // Shows the file part of FileName.
  explicit TDlgFileExists(const QString& FileName, QWidget* Parent = nullptr);

  // The button pressed: fsoOverwrite, fsoSelectNewFile, fsoDontSave or
  // fsoCancel; fsoAppend when the dialog was closed without one.
  TSaveOption SaveOption() const { return FSaveOption; }

 private:
  TSaveOption FSaveOption = fsoAppend;
};
