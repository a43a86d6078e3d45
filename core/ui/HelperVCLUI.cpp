/*
 * Fills combo boxes and sets tree node icons, checking the index against the list in both cases.
 */
#include "core/ui/HelperVCLUI.h"

#include <QComboBox>
#include <QTreeWidgetItem>

void ComboBoxSetItems(QComboBox& Combo, const QStringList& Items, int ItemIndex) {
  Combo.clear();
  Combo.addItems(Items);
  if (Items.isEmpty()) return;
  // Adding items to an empty combo box selects the first one, so "no selection" must be set
  // explicitly.
  if (ItemIndex < 0)
    Combo.setCurrentIndex(-1);
  else
    Combo.setCurrentIndex(ItemIndex < Items.size() ? ItemIndex : 0);
}

void TreeNodeSetImages(QTreeWidgetItem& Node, const QList<QIcon>& Images, int Index) {
  Node.setIcon(0, Index >= 0 && Index < Images.size() ? Images.at(Index) : QIcon());
}
