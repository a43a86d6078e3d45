// The contract of the model lists that build their data from a DXF file.
#pragma once

#include "core/IUpdateUI.h"
#include "core/Undo.h"

class TListDXFEntities;

class IDXFImport {
 public:
  virtual ~IDXFImport() = default;
  // The list's import-action code (ImportActionCancel: no import now); the
  // caller passes it back unchanged to DXFImport.
  virtual int DXFImportAction() = 0;
  // Builds the list's data from the entities (nullptr when the file was not
  // read) and returns the undo item the caller adds to the undo manager.
  virtual TUndoPtr DXFImport(int ImportAction, TListDXFEntities* Entities, const TOnUndo& OnUndo,
                             const IUpdateUIPtr& UpdateUI) = 0;
};
