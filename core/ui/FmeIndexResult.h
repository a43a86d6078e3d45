// A frame that picks one stored result of a result file by its index.
#pragma once

#include <QWidget>
#include <functional>

#include "core/IUpdateUI.h"

class QComboBox;
class QLabel;
class TFileResult;

class TFmeIndexResult : public QWidget {
 public:
  explicit TFmeIndexResult(QWidget* Parent = nullptr);

  // Fills the list from the stored indexes of ResultFile.
  void SetFileResult(TFileResult& ResultFile) { SetIndexStrings(ResultFile); }
  // Empties and disables the list.
  void Clear();
  // No items: nothing selected, disabled. Otherwise the last item is
  // selected; the list is enabled only when it holds more than one item.
  void SetIndexStrings(TFileResult& ResultFile);
  // The selected position (from 0), -1 for none.
  int ActiveIndex() const;
  // Shows result Value: ViewUpdate(Value) when set, then UpdateUI's Finalise,
  // and the selection follows.
  void SetActiveIndex(int Value);
  int Count() const;
  const IUpdateUIPtr& UpdateUI() const { return FUpdateUI; }
  // Stores the interface and calls its Finalise.
  void SetUpdateUI(IUpdateUIPtr Value);
  QComboBox* ComboBox() const { return FCombo; }

  // Loads and shows the result at a position; set by the owner.
  std::function<void(int)> ViewUpdate;

 private:
  QLabel* FLabel;
  QComboBox* FCombo;
  IUpdateUIPtr FUpdateUI;
};
