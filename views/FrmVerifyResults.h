// "Data Validation": the messages of a data check as a tree. Clicking a
// message that points at an item hands it to the caller's navigate
// callback, which takes the user there. There is one such window: GetForm
// hands the existing one back, emptied, for the next check.
#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/DataNavigate.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TFrmVerifyResults : public QWidget {
 public:
  using TNavigate = std::function<void(const TDataNavigate&)>;

  // The one window: an existing one is emptied and returned as it is (its
  // callback and place stay those it was made with); otherwise a new one is
  // made with ANavigate at Position, a tool window of AOwner.
  static TFrmVerifyResults* GetForm(TNavigate ANavigate, QPoint Position, QWidget* AOwner);
  // The one window, nullptr when there is none.
  static TFrmVerifyResults* Current();

  TFrmVerifyResults(TNavigate ANavigate, QPoint Position, QWidget* AOwner);
  ~TFrmVerifyResults() override;

  // Adds the messages under Root (Root's children become the top level);
  // the tree keeps the items the messages point at.
  void AddMessages(const TVerifyNode& Root);
  // Removes every message and the items they point at.
  void Clear();
  void Expand();
  void Collapse();
  // Every selected message that points at an item goes, in tree order, to
  // the callback.
  void tvVerifyClick();
  // The item a message points at; nullptr for none.
  const TDataNavigate* Data(const QTreeWidgetItem* Item) const;

  QTreeWidget* tvVerify;
  QPushButton* btnCollape;
  QPushButton* btnExpand;

 private:
  void AddMessage(const TVerifyNode& Node, QTreeWidgetItem* Parent);

  TNavigate FNavigate;
  std::vector<std::shared_ptr<TDataNavigate>> FData;
};
