// The contract through which the data forms reach a numbered set of editable
// lists with one active list (surfaces, ponds, strings, profiles, materials
// ...) without knowing the kind of list: pickers, add, delete, move, show,
// hide and the clipboard.
#pragma once

#include <QString>

#include "core/IList.h"
#include "core/Object.h"

class IContainerDataList {
 public:
  virtual ~IContainerDataList() = default;

  // The objects whose undo items the form offers: the active list.
  virtual TObjectArray ActiveUndoRedoItems() = 0;
  // Appends a new list of that type and answers it (nullptr when none was made).
  virtual IListDataEdit* AddNew(int ListType) = 0;
  virtual bool AllHidden() = 0;
  virtual bool AllVisible() = 0;
  virtual QString ClipboardStrings() = 0;
  virtual int DetermineNewDataType() = 0;
  virtual bool EditCanAdd() = 0;
  virtual bool EditCanDelete() = 0;
  virtual IListDataEdit* GetActiveDataList() = 0;
  virtual int GetActiveIndex() = 0;
  virtual int GetListCount() = 0;
  virtual bool HasData() = 0;
  virtual void HideAll() = 0;
  virtual int IndexOf(IListDataEdit* DataList) = 0;
  virtual bool IsVisual() = 0;
  virtual QString ItemNoString(int ItemIndex) = 0;
  virtual void MoveDown() = 0;
  virtual void MoveUp() = 0;
  // Frees the list and answers the index it had; -1 when it is not held.
  virtual int Remove(IListDataEdit* List) = 0;
  virtual void RemoveAll() = 0;
  virtual void SetActiveDataList(IListDataEdit* DataList) = 0;
  virtual void SetActiveIndex(int Value) = 0;
  virtual void SetListCount(int Value) = 0;
  virtual void ShowAll() = 0;
};

// A collection that refers to items of type T held elsewhere (a surface's
// break lines refer to its nodes).
template <class T>
class IContainerData {
 public:
  virtual ~IContainerData() = default;
  // Whether some part of the collection refers to Data.
  virtual bool ContainsData(const T* Data) = 0;
};
