// Undo items of a raise elevation record: a grid edit of one column and a
// paste over the record. The record hands them out (TRaiseElev::GetUndo,
// GetUndoPaste) before the edit; each Undo first makes its inverse (which
// captures the record as it is now), then restores what it captured.
#pragma once

#include <vector>

#include "core/Undo.h"

class TRaiseElev;

class TUndoRaiseElev : public TUndo {
 public:
  // Keeps the elevation of column AIndex (NaN outside the record).
  TUndoRaiseElev(int AIndex, TRaiseElev* ARaiseElev);

  // The redo, then the kept elevation back; nothing, and no redo, when the
  // record has lost the column since.
  IUndoPtr Undo() override;
  // The record: deleting it drops the item.
  bool Dependent(const TObject* Item) override;
  bool DependentObjects(TIdentitySet& Objects) override;
  TObjectArray GetDisposeData() override { return {}; }

  TRaiseElev* RaiseElev() const { return FRaiseElev; }

  double Elevation;
  int Index;

 private:
  TRaiseElev* FRaiseElev;
};

class TUndoRaiseElevPaste : public TUndo {
 public:
  // Keeps a copy of every elevation of the record.
  TUndoRaiseElevPaste(TRaiseElev* ARaiseElev, TOnUndo AOnUndo);

  // The redo, then the kept elevations back (as far as both the record and
  // the copy reach), then OnUndo when set.
  IUndoPtr Undo() override;
  bool Dependent(const TObject* Item) override;
  bool DependentObjects(TIdentitySet& Objects) override;
  TObjectArray GetDisposeData() override { return {}; }

  TRaiseElev* RaiseElev;
  std::vector<double> Elevations;
  TOnUndo OnUndo;
};
