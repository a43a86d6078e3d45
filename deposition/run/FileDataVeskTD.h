// The project data file ("vsk"): the header "Vesk Version 1.n", one offset
// word (two from 1.1) that are written but never read, then the project
// body, which the deposition result file repeats after its own header.
//
// Body, in order: the result-file settings (Booleans AutoWrite,
// PromptIfFileExists, AlwaysPrompt, then the write interval); the map
// projection (from 1.19); the model stream (ModelDataVeskTD.h); the flow
// models (from 1.25) and the surface editor's view settings, both supplied
// by the window that owns them; the run mode.
#pragma once

#include <functional>

#include "core/FileData.h"
#include "core/FileVerify.h"
#include "core/IUpdateUI.h"

class TModelDataVeskTD;

class TFileDataVeskTD : public TFileData {
 public:
  QString GetDefaultExt() const override { return QStringLiteral("vsk"); }
  QString GetFilter() const override {
    return QStringLiteral("Vesk TD Data File|*.vsk|Vesk TD Result File|*.res|");
  }
  QString VerifyString() const override { return QStringLiteral("Vesk Version"); }
  // The header, then the offset words (one before 1.1), each the stream's
  // position when it is written.
  void InitialiseWrite(TFileVerify& FileVerify) override;
  // Past the header and the offset words; the stream's size.
  int64_t InitialiseRead(TFileVerify& FileVerify) override;
};

// The items of the body that belong to the windows above the model: the flow
// models and the view settings, each read or written by its owner at the
// file's version (each gates itself).
struct TProjectBodyParts {
  std::function<void(TModeRW Action, TFileVerify& FileVerify, TStream& Stream)> FlowModels;
  std::function<void(TModeRW Action, TFileVersion Version, TStream& Stream)> ViewSettings;
};

// Reads or writes the body on the open data-file stream (DataFileStream),
// which stands after the header: ResultFile's settings, the projection, the
// model, Parts, the run mode. Progress over the model's stream count
// (writing) or the file's size (reading). False when the model stream
// failed (nothing after it is then read); other errors are raised.
bool StreamProjectBody(TModeRW Action, TFileVerify& FileVerify, TModelDataVeskTD& Model, TFileData& ResultFile,
                       const TProjectBodyParts& Parts, int64_t ProgressRange, const IUpdateUIPtr& UpdateUI);

// Saves the project as FileName at Version (the current one unless a
// previous layout is asked for) through a temporary file that replaces it
// only when all was written.
void SaveProject(const QString& FileName, TModelDataVeskTD& Model, TFileData& ResultFile,
                 const TProjectBodyParts& Parts, const IUpdateUIPtr& UpdateUI,
                 TFileVersion Version = TFileVersion::Create());
// Opens a project file into Model (the caller cleared it). False when the
// file is too new or its body could not be read; errors for missing and
// foreign files are raised.
bool OpenProject(const QString& FileName, TModelDataVeskTD& Model, TFileData& ResultFile,
                 const TProjectBodyParts& Parts, const IUpdateUIPtr& UpdateUI);
