/*
 * Picks the nearest candidate from an array and builds the item and confirmation texts for sets of
 * lists.
 */
#include "render/ArrayListData.h"

TClosestEdit TClosestEdit::GetClosest(const std::vector<TClosestEdit>& EditArray) {
  TClosestEdit result;
  // The result starts at +infinity, so an entry at +infinity or NaN never wins; distances 5, 3, 3
  // give the second entry.
  for (const TClosestEdit& entry : EditArray)
    if (entry.Distance < result.Distance) result = entry;
  return result;
}

namespace ArrayListDataText {

QString ItemText(int Index, const QString& Description) {
  const QString number = QString::number(Index + 1);
  return Description.isEmpty() ? number : number + QStringLiteral(": ") + Description;
}

QString ConfirmAutoCreateText(int Count, const QString& DataType) {
  const QString kind = DataType.isEmpty() ? QStringLiteral("Data Structures") : DataType;
  return QStringLiteral("This operation will generate additional data structures") + QStringLiteral(" (") + kind +
         QStringLiteral("): ") + QString::number(Count) + QStringLiteral("\r\nDo you want to continue?");
}

}  // namespace ArrayListDataText
