// Small helpers of list widgets.
#pragma once

#include <QIcon>
#include <QList>
#include <QStringList>

class QComboBox;
class QTreeWidgetItem;

// Refills the combo box and selects ItemIndex when it is below the count
// (nothing for a negative index), else item 0.
void ComboBoxSetItems(QComboBox& Combo, const QStringList& Items, int ItemIndex);
// Gives a tree node the image at Index of the image list, shown for its
// normal and its selected state alike.
void TreeNodeSetImages(QTreeWidgetItem& Node, const QList<QIcon>& Images, int Index);
