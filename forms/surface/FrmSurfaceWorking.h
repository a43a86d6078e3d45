// Small helpers of the surface editor's command files.
#pragma once

#include <QStringList>

#include "core/Platform.h"
#include "views/FrmData.h"

namespace FrmSurfaceHelpers {

using TWorking = TFormWorking;

// The chosen file, empty when the dialog was cancelled.
inline QString OpenName(const QString& Filter, const QString& DefaultExt) {
  TFileDialogParams params;
  params.Filter = Filter;
  params.DefaultExt = DefaultExt;
  QStringList names;
  if (!Platform().OpenDialog(params, names) || names.isEmpty()) return QString();
  return names.first();
}

inline QString SaveName(const QString& Filter, const QString& DefaultExt, const QString& Proposed = QString()) {
  TFileDialogParams params;
  params.Filter = Filter;
  params.DefaultExt = DefaultExt;
  params.FileName = Proposed;
  params.OverwritePrompt = true;
  QString name;
  if (!Platform().SaveDialog(params, name)) return QString();
  return name;
}

}  // namespace FrmSurfaceHelpers
