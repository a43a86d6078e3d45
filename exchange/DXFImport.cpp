#include "exchange/DXFImport.h"

#include <QFileInfo>

#include "core/Platform.h"
#include "core/SysUtils.h"
#include "exchange/DXF.h"

std::unique_ptr<TListDXFEntities> TDXFImport::Import(const IUpdateUIPtr& UpdateUI) {
  const QFileInfo info(FFileName);
  if (!info.exists() || info.isDir()) {
    MessageDlg(QStringLiteral("The file does not exist."), mtWarning, {mbOK});
    return nullptr;
  }
  TDecimalSeparatorScope separator(QLatin1Char('.'));
  auto entities = std::make_unique<TListDXFEntities>();
  if (!FDXFFile.OpenRead(FFileName)) {
    ShowError(DXFOpenFileErrorText());
    return entities;
  }
  TDXFCode code;
  code.Initialise();
  try {
    if (UpdateUI) UpdateUI->Initialise(QStringLiteral("Parsing: ") + FFileName, 0, 100);
    entities->Layers = std::make_unique<QStringList>();
    ReadLayers(code, *entities->Layers, UpdateUI);
    if (UpdateUI) UpdateUI->Initialise(QStringLiteral("Importing: ") + FFileName, 0, 100);
    // Blocks first, so that the references in ENTITIES find their blocks.
    if (FindSection(code, "BLOCKS")) entities->ProcessSection(code, FDXFFile, UpdateUI);
    if (FindSection(code, "ENTITIES")) entities->ProcessSection(code, FDXFFile, UpdateUI);
  } catch (...) {
    if (UpdateUI) UpdateUI->Finalise();
    FDXFFile.Close();
    throw;
  }
  if (UpdateUI) UpdateUI->Finalise();
  FDXFFile.Close();
  return entities;
}

bool TDXFImport::FindSection(TDXFCode& Code, const char* Name) {
  if (!FDXFFile.OpenRead(FFileName)) return false;
  Code.Initialise();
  while (!FDXFFile.Eof()) {
    Code.GetCodeValue(FDXFFile);
    if (!Code.Is(0, "SECTION")) continue;
    // The section's name follows; a section without one ends at ENDSEC.
    while (!FDXFFile.Eof()) {
      Code.GetCodeValue(FDXFFile);
      if (Code.Code == 2) {
        if (Code.Is(Name)) return true;
        while (!FDXFFile.Eof() && !Code.SectionEnd()) Code.GetCodeValue(FDXFFile);
        break;
      }
      if (Code.SectionEnd()) break;
    }
  }
  return false;
}

// The layer table read as group-code pairs: files of current CAD programs
// put handles and owner codes ("5", "330", "100") between the entry and its
// name, so the name is the value of code 2 within a LAYER entry.
void TDXFImport::ReadLayers(TDXFCode& Code, QStringList& Layers, const IUpdateUIPtr& UpdateUI) {
  if (!FindSection(Code, "TABLES")) return;
  int percent = -1;
  ReportFileProgress(FDXFFile, UpdateUI, percent);
  auto next = [&] {
    Code.GetCodeValue(FDXFFile);
    ReportFileProgress(FDXFFile, UpdateUI, percent);
  };
  while (!FDXFFile.Eof()) {
    next();
    if (Code.SectionEnd()) return;
    if (!Code.Is(0, "TABLE")) continue;
    // One table, up to ENDTAB.
    bool pending = false;  // the current pair starts the next entry
    while (pending || !FDXFFile.Eof()) {
      if (!pending) next();
      pending = false;
      if (Code.Code != 0) continue;
      if (Code.Is("ENDTAB") || Code.Is("ENDSEC")) break;
      if (!Code.Is("LAYER")) continue;
      QString name;
      bool named = false;
      while (!FDXFFile.Eof()) {
        next();
        if (Code.Code == 0) {
          pending = true;
          break;
        }
        if (Code.Code == 2) {
          name = Code.Value.isEmpty() ? QStringLiteral("Vesk") : Code.Value;
          named = true;
        }
      }
      if (named && !Layers.contains(name, Qt::CaseInsensitive)) Layers.append(name);
    }
    if (Code.SectionEnd()) return;
  }
}
