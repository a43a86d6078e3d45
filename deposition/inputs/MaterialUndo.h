// Undo items of a throughput schedule row: a grid edit of the start date or
// of the throughput, and a paste over the row. The rows hand them out
// (TThroughput::GetUndo, GetUndoPaste) before the edit; each Undo first
// makes its inverse (which captures the row as it is now), then restores
// what it captured, calls OnUndo and answers the inverse.
//
// The items of the material page's controls (number boxes, check boxes,
// profile combo boxes) are widget items: deposition/inputs/ui/UndoMaterial.h.
#pragma once

#include "core/SysUtils.h"
#include "core/Undo.h"

class TThroughput;

class TMaterialUndo : public TUndo {
 public:
  TMaterialUndo(TThroughput* ADepositionData, TOnUndo AOnUndo);

  // The row itself or the material that held it when the item was made.
  bool Dependent(const TObject* Item) override;
  bool DependentObjects(TIdentitySet& Objects) override;
  TObjectArray GetDisposeData() override { return {}; }

  TThroughput* DepositionData() const { return FDepositionData; }
  // Called after every restore (the grid refreshes); may be empty.
  TOnUndo OnUndo;

 protected:
  // OnUndo when set.
  void Restored() const;

  TThroughput* FDepositionData;
  TObject* FMaterial;
};

// The start date of a row.
class TMaterialUndoDate : public TMaterialUndo {
 public:
  TMaterialUndoDate(TThroughput* ADepositionData, TOnUndo AOnUndo);
  IUndoPtr Undo() override;

  TDateTime Date;
};

// The throughput of a row.
class TMaterialUndoThroughput : public TMaterialUndo {
 public:
  TMaterialUndoThroughput(TThroughput* ADepositionData, TOnUndo AOnUndo);
  IUndoPtr Undo() override;

  double Throughput;
};

// Both fields of a row, before a paste.
class TMaterialUndoPaste : public TMaterialUndo {
 public:
  TMaterialUndoPaste(TThroughput* ADepositionData, TOnUndo AOnUndo);
  IUndoPtr Undo() override;

  TDateTime Date;
  double Throughput;
};
