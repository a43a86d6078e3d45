/*
 * Keeps the rows of a property list in a vector and turns values into row text and back. The
 * specialised appends go through Add, so a new row still has default edit properties when OnChange
 * runs; they are then adjusted by index. The text converters at the end do not touch the rows and
 * throw on text they cannot read.
 */
#include "core/ValueListStrings.h"

#include "core/Exceptions.h"
#include "core/SysUtils.h"

int TValueListStrings::Add(const QString& Key, const QString& Value) {
  FRows.push_back({Key, Value, {}});
  Changed();
  return Count() - 1;
}

int TValueListStrings::AddPickList(const QString& Key, const QString& Value, const QStringList& Items) {
  const int index = Add(Key, Value);
  // The reference points into FRows, so it must not be used after another row is appended.
  TItemProp& prop = ItemProp(index);
  prop.EditStyle = esPickList;
  prop.ReadOnly = true;
  prop.PickList = Items;
  return index;
}

int TValueListStrings::AddEllipsis(const QString& Key, const QString& Value) {
  const int index = Add(Key, Value);
  ItemProp(index).EditStyle = esEllipsis;
  return index;
}

int TValueListStrings::AddHeading(const QString& Key) {
  const int index = Add(Key, QString());
  ItemProp(index).ReadOnly = true;
  return index;
}

void TValueListStrings::Clear() {
  FRows.clear();
  Changed();
}

void TValueListStrings::SetValue(int Index, const QString& Value) {
  TRow& row = FRows.at(static_cast<size_t>(Index));
  // An equal value ends here without a notification, so a handler that writes the same text back
  // does not loop.
  if (row.Value == Value) return;
  row.Value = Value;
  Changed();
}

int TValueListStrings::IndexOfKey(const QString& Key) const {
  for (int i = 0; i < Count(); ++i)
    if (FRows[static_cast<size_t>(i)].Key.compare(Key, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QString TValueListStrings::Values(const QString& Key) const {
  const int index = IndexOfKey(Key);
  // An absent row and a row with an empty value give the same answer; IndexOfKey tells them apart.
  return index < 0 ? QString() : Value(index);
}

void TValueListStrings::Changed() {
  if (OnChange) OnChange();
}

QString PropertyFloatText(double Value) { return FormatFloat(QStringLiteral("#,##0.000"), Value); }

double PropertyTextToFloat(const QString& Text) {
  QString text = Text;
  // With "," as the separator, "1,234.500" becomes "1234.500" before parsing.
  text.remove(FormatSettings().ThousandSeparator);
  return StrToFloat(text);
}

QString BoolToStr(bool Value) { return Value ? QStringLiteral("True") : QStringLiteral("False"); }

bool StrToBool(const QString& Text) {
  const QString text = Text.trimmed();
  if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
  if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
  int value = 0;
  // Nonzero integers of either sign count as true, so "-1" and "2" both do.
  if (TryStrToInt(text, value)) return value != 0;
  throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(Text));
}

int PropertyTextToInt(const QString& Text) { return StrToInt(Text.trimmed()); }

bool IsPropertyHeading(const QString& Key) { return Key.contains(QLatin1String("Properties"), Qt::CaseInsensitive); }
