// What the deposition file targets read into: a cleared document, the
// project body's parts (an empty flow-model list from 1.25, anything else
// refused; no view settings), and a settings folder of the target's own,
// where the raise results keep their columns.
#pragma once

#include <memory>

#include "core/FileVerify.h"
#include "core/SpecialFolders.h"
#include "deposition/run/FileDataVeskTD.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "fuzz/FuzzSupport.h"

inline std::shared_ptr<TModelDataVeskTD> FuzzClearedDocument() {
  auto doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
  doc->ClearModelData();
  return doc;
}

inline TProjectBodyParts FuzzProjectParts() {
  TProjectBodyParts parts;
  parts.FlowModels = [](TModeRW Action, TFileVerify& Verify, TStream& Stream) {
    if (Verify.Version < TFileVersion::Create(1, 25)) return;
    int32_t count = 0;
    StreamValue(Action, Stream, count);
    if (count != 0) throw EReadError(QStringLiteral("flow models"));
  };
  return parts;
}

inline void FuzzOwnSettingsFolder() {
  static const bool settings = [] {
    AppDataFolder = IncludeTrailingPathDelimiter(FuzzFileName("settings"));
    return true;
  }();
  (void)settings;
}
