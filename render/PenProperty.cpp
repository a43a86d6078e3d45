/*
 * Turns a pen into three editor lines and back. Both directions build the same captions from Key,
 * so a caption changed in one must change in the other.
 */
#include "render/PenProperty.h"

#include "core/ColourText.h"
#include "core/ValueListStrings.h"

const QStringList& PenStyleNames() {
  // The order must follow TPenStyle, because positions are cast to styles and back: "Dot" at index
  // 2 is the style of value 2.
  static const QStringList names{QStringLiteral("Solid"),    QStringLiteral("Dash"),
                                 QStringLiteral("Dot"),      QStringLiteral("Dash Dot"),
                                 QStringLiteral("Dash Dot Dot"), QStringLiteral("Clear")};
  return names;
}

QString PenStyleToString(TPenStyle Style) { return PenStyleNames().value(static_cast<int>(Style)); }

TPenStyle StringToPenStyle(const QString& Name) {
  const qsizetype index = PenStyleNames().indexOf(Name);
  return index < 0 ? psSolid : static_cast<TPenStyle>(index);
}

void SetPenPropertyLines(const QString& Key, const TPen& Pen, TValueListStrings& Editor) {
  Editor.AddEllipsis(Key + QStringLiteral(" Colour"), ColorToString(Pen.Color));
  const int width = Editor.Add(Key + QStringLiteral(" Width"), QString::number(Pen.Width));
  Editor.ItemProp(width).EditMask = QStringLiteral("00;0; ");
  Editor.AddPickList(Key + QStringLiteral(" Style"), PenStyleToString(Pen.Style), PenStyleNames());
}

void GetPenPropertyLines(const QString& Key, TPen& Pen, const TValueListStrings& Editor) {
  // The fields are assigned one by one, so a width that raises leaves the new colour in place with
  // the old width and style.
  Pen.Color = StringToColor(Editor.Values(Key + QStringLiteral(" Colour")));
  Pen.Width = PropertyTextToInt(Editor.Values(Key + QStringLiteral(" Width")));
  Pen.Style = StringToPenStyle(Editor.Values(Key + QStringLiteral(" Style")));
}
