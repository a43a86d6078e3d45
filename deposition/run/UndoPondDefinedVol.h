// Undo items of the pond volume-tonnage table's rows.
#pragma once

#include "core/Undo.h"

class TListData;
class TPondDefinedVol;

// An undo item of one row; it owns no data.
class TPondDefinedVolUndo : public TUndo {
 public:
  TPondDefinedVolUndo(TPondDefinedVol* ADefinedVol, TOnUndo AOnUndo);

  // True for the row and for the list that held it when the item was made.
  bool Dependent(const TObject* Item) override;
  TObjectArray GetDisposeData() override { return {}; }

  TPondDefinedVol* DefinedVol;
  // Kept with the item and handed on to its redo item; not called.
  TOnUndo OnUndo;

 protected:
  TListData* FList;
};

// Restores the row's tonnage and volume as they were before a paste; its
// undo answers the item that puts the pasted values back.
class TPondDefinedVolUndoPaste : public TPondDefinedVolUndo {
 public:
  TPondDefinedVolUndoPaste(TPondDefinedVol* ADefinedVol, TOnUndo AOnUndo);

  IUndoPtr Undo() override;

  double Tonnage;
  double PondVol;
};
