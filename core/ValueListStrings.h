// The rows of a property editor, apart from the widget that shows them:
// name=value lines, each with the way its value is edited. Model objects
// append their lines here and read them back; the editor widget shows the
// rows and writes the user's edits into them.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

enum TEditStyle : uint8_t {
  esSimple,    // typed in place
  esEllipsis,  // an edit button beside the value (the colour dialog)
  esPickList   // chosen from PickList
};

struct TItemProp {
  TEditStyle EditStyle = esSimple;
  // The value cannot be typed (a pick list then offers the only choices).
  bool ReadOnly = false;
  QStringList PickList;
  // "00;0; ": up to two digits.
  QString EditMask;
};

class TValueListStrings {
 public:
  // Appends a row and answers its index (from 0).
  int Add(const QString& Key, const QString& Value);
  // Appends a row with a drop-down of Items that cannot be typed into.
  int AddPickList(const QString& Key, const QString& Value, const QStringList& Items);
  // Appends a row whose value is chosen through the edit button.
  int AddEllipsis(const QString& Key, const QString& Value);
  // Appends a group heading: an empty value that cannot be edited.
  int AddHeading(const QString& Key);
  void Clear();

  int Count() const { return static_cast<int>(FRows.size()); }
  const QString& Key(int Index) const { return FRows.at(static_cast<size_t>(Index)).Key; }
  const QString& Value(int Index) const { return FRows.at(static_cast<size_t>(Index)).Value; }
  // Stores the value and reports the change when it differs.
  void SetValue(int Index, const QString& Value);
  TItemProp& ItemProp(int Index) { return FRows.at(static_cast<size_t>(Index)).Prop; }
  const TItemProp& ItemProp(int Index) const { return FRows.at(static_cast<size_t>(Index)).Prop; }

  // The first row of that name, matched in any letter case; -1 when none.
  int IndexOfKey(const QString& Key) const;
  // The value of the named row; empty when there is no such row.
  QString Values(const QString& Key) const;

  // Called after every change of the rows (append, clear, value change).
  std::function<void()> OnChange;

 private:
  struct TRow {
    QString Key;
    QString Value;
    TItemProp Prop;
  };
  void Changed();

  std::vector<TRow> FRows;
};

// Property-line text of values: numbers as "#,##0.000" with the program's
// separators, Booleans as "True" and "False".
QString PropertyFloatText(double Value);
// Reads a number shown as PropertyFloatText: thousand separators are
// removed first. Raises EConvertError on bad text.
double PropertyTextToFloat(const QString& Text);
QString BoolToStr(bool Value);
// "True"/"False" in any letter case, or an integer (0 is False). Raises
// EConvertError for anything else.
bool StrToBool(const QString& Text);
// Raises EConvertError for text that is not an integer.
int PropertyTextToInt(const QString& Text);

// The rows of a heading whose name contains "Properties" in any letter case.
bool IsPropertyHeading(const QString& Key);
