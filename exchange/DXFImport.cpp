#include "exchange/DXFImport.h"

#include <QFileInfo>
#include <unordered_set>

#include "core/Platform.h"
#include "exchange/DXF.h"

std::unique_ptr<TListDXFEntities> TDXFImport::Import(const IUpdateUIPtr& UpdateUI) {
  const QFileInfo info(FFileName);
  if (!info.exists() || info.isDir()) {
    MessageDlg(QStringLiteral("The file does not exist."), mtWarning, {mbOK});
    return nullptr;
  }
  auto entities = std::make_unique<TListDXFEntities>();
  if (!FDXFFile.Open(FFileName)) {
    ShowError(DXFOpenFileErrorText());
    return entities;
  }
  try {
    Parse(*entities, UpdateUI);
  } catch (...) {
    if (UpdateUI) UpdateUI->Finalise();
    FDXFFile.Close();
    throw;
  }
  if (UpdateUI) UpdateUI->Finalise();
  FDXFFile.Close();
  return entities;
}

bool TDXFImport::Next(TDXFCode& Code) {
  if (FDXFFile.Eof()) return false;
  Code.GetCodeValue(FDXFFile);
  return true;
}

void TDXFImport::Parse(TListDXFEntities& Entities, const IUpdateUIPtr& UpdateUI) {
  TDXFProgress progress(FDXFFile, UpdateUI);
  TDXFCode code;
  code.Initialise();
  Entities.SetBlockLimit(FDXFFile.Size());
  if (UpdateUI) UpdateUI->Initialise(QStringLiteral("Parsing: ") + FFileName, 0, 100);
  Entities.Layers = std::make_unique<QStringList>();
  bool importing = false;
  const auto startImporting = [&] {
    if (importing) return;
    importing = true;
    if (UpdateUI) UpdateUI->Initialise(QStringLiteral("Importing: ") + FFileName, 0, 100);
  };
  // One pass over the sections in the order the file holds them; pairs
  // between sections are passed over. The current pair is one that a
  // section left unread (the next SECTION of a file without ENDSEC) or the
  // next one.
  bool current = false;
  while (current || Next(code)) {
    current = false;
    progress.Report();
    if (code.Is(0, "EOF")) break;
    if (!code.Is(0, "SECTION")) continue;
    // The section's name follows; a section without one ends at ENDSEC.
    bool named = false;
    while (Next(code)) {
      if (code.Code == 2 || code.SectionEnd()) {
        named = code.Code == 2;
        break;
      }
    }
    if (!named) continue;
    if (code.Is("HEADER")) {
      ReadHeader(code, progress);
    } else if (code.Is("TABLES")) {
      ReadLayers(code, *Entities.Layers, progress);
    } else if (code.Is("BLOCKS") || code.Is("ENTITIES")) {
      startImporting();
      if (!Next(code)) break;
      Entities.ProcessSection(code, FDXFFile, progress);
    } else {
      while (Next(code) && !code.Is(0, "ENDSEC") && !code.Is(0, "SECTION") && !code.Is(0, "EOF")) progress.Report();
    }
    current = code.Is(0, "SECTION") || code.Is(0, "EOF");
  }
  // Files without entity sections still go through both steps.
  startImporting();
  Entities.FinishBlocks();
  progress.Finish();
}

void TDXFImport::ReadHeader(TDXFCode& Code, TDXFProgress& Progress) {
  while (Next(Code)) {
    Progress.Report();
    if (Code.Code == 0) return;
    if (Code.Code != 9) continue;
    const bool version = Code.Is("$ACADVER");
    const bool codePage = Code.Is("$DWGCODEPAGE");
    if (!version && !codePage) continue;
    if (!Next(Code)) return;
    if (Code.Code == 0) return;
    if (version) FDXFFile.SetVersion(Code.Raw);
    if (codePage) FDXFFile.SetCodePage(Code.Raw);
  }
}

// The layer table read as group-code pairs: files of current CAD programs
// put handles and owner codes ("5", "330", "100") between the entry and its
// name, so the name is the value of code 2 within a LAYER entry.
void TDXFImport::ReadLayers(TDXFCode& Code, QStringList& Layers, TDXFProgress& Progress) {
  bool inLayer = false, named = false;
  QString name;
  // Names compared without regard to case, in a set: a damaged file may list
  // a great many layers.
  std::unordered_set<QString> known;
  for (const QString& layer : Layers) known.insert(layer.toCaseFolded());
  const auto endEntry = [&] {
    if (inLayer && named && known.insert(name.toCaseFolded()).second) Layers.append(name);
    inLayer = named = false;
  };
  while (Next(Code)) {
    Progress.Report();
    if (Code.Code == 0) {
      endEntry();
      if (Code.Is("ENDSEC") || Code.Is("SECTION") || Code.Is("EOF")) return;
      inLayer = Code.Is("LAYER");
    } else if (inLayer && Code.Code == 2) {
      name = Code.Raw.empty() ? QStringLiteral("Vesk") : Code.Value(FDXFFile);
      named = true;
    }
  }
  endEntry();
}
