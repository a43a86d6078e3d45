/*
 * Translates colour values to text and back over one shared name table. Both directions scan the
 * table first and fall back to numeric forms when no name fits; StringToColor wraps
 * TryStringToColor and throws where that answers false. A TColor keeps red in its lowest byte, so
 * the "#RRGGBB" form has its bytes reversed on the way in and out.
 */
#include "core/ColourText.h"

#include <array>

#include "core/Exceptions.h"
#include "core/SystemColors.h"

namespace ColourText {

struct TColourName {
  const char* Name;
  TColor Colour;
};

// Standard colours, the extended ones, then the desktop theme's colours.
constexpr std::array<TColourName, 50> ColourNames{{
    {"Black", 0x000000},
    {"Maroon", 0x000080},
    {"Green", 0x008000},
    {"Olive", 0x008080},
    {"Navy", 0x800000},
    {"Purple", 0x800080},
    {"Teal", 0x808000},
    {"Gray", 0x808080},
    {"Silver", 0xC0C0C0},
    {"Red", 0x0000FF},
    {"Lime", 0x00FF00},
    {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},
    {"Fuchsia", 0xFF00FF},
    {"Aqua", 0xFFFF00},
    {"White", 0xFFFFFF},
    {"Money Green", 0xC0DCC0},
    {"Sky Blue", 0xF0CAA6},
    {"Cream", 0xF0FBFF},
    {"Medium Gray", 0xA4A0A0},
    {"Scroll Bar", clScrollBar},
    {"Background", clBackground},
    {"Active Caption", clActiveCaption},
    {"Inactive Caption", clInactiveCaption},
    {"Menu", clMenu},
    {"Window", clWindow},
    {"Window Frame", clWindowFrame},
    {"Menu Text", clMenuText},
    {"Window Text", clWindowText},
    {"Caption Text", clCaptionText},
    {"Active Border", clActiveBorder},
    {"Inactive Border", clInactiveBorder},
    {"Application Workspace", clAppWorkSpace},
    {"Highlight", clHighlight},
    {"Highlight Text", clHighlightText},
    {"Button Face", clBtnFace},
    {"Button Shadow", clBtnShadow},
    {"Gray Text", clGrayText},
    {"Button Text", clBtnText},
    {"Inactive Caption Text", clInactiveCaptionText},
    {"Button Highlight", clBtnHighlight},
    {"3D Dark Shadow", cl3DDkShadow},
    {"3D Light", cl3DLight},
    {"Info Text", clInfoText},
    {"Info Background", clInfoBk},
    {"Hot Light", clHotLight},
    {"Gradient Active Caption", clGradientActiveCaption},
    {"Gradient Inactive Caption", clGradientInactiveCaption},
    {"Menu Highlight", clMenuHighlight},
    {"Menu Bar", clMenuBar},
}};

// Drops whitespace inside the text as well, which trimming would leave, so "moneygreen" and "Money
// Green" both meet the entry "Money Green".
QString WithoutBlanks(const QString& Text) {
  QString result;
  for (QChar c : Text)
    if (!c.isSpace()) result += c;
  return result;
}

}  // namespace ColourText

QString ColorToString(TColor Colour) {
  for (const ColourText::TColourName& entry : ColourText::ColourNames)
    if (entry.Colour == Colour) return QLatin1String(entry.Name);
  // Red is written first, from the low byte: 0xF0CAA7, one off Sky Blue, yields A7, CA, F0 and so
  // "#A7CAF0".
  const auto rgb = static_cast<uint32_t>(Colour);
  return QStringLiteral("#%1%2%3")
      .arg(rgb & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((rgb >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((rgb >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
      .toUpper();
}

bool TryStringToColor(const QString& Text, TColor& Colour) {
  const QString text = Text.trimmed();
  if (text.isEmpty()) return false;
  const QString bare = ColourText::WithoutBlanks(text);
  for (const ColourText::TColourName& entry : ColourText::ColourNames)
    if (bare.compare(ColourText::WithoutBlanks(QLatin1String(entry.Name)), Qt::CaseInsensitive) == 0) {
      Colour = entry.Colour;
      return true;
    }
  bool ok = false;
  if (text.startsWith(QLatin1Char('#'))) {
    if (text.size() != 7) return false;
    const uint rgb = text.mid(1).toUInt(&ok, 16);
    if (!ok) return false;
    // "#A6CAF0" parses as 0xA6CAF0; A6 moves to the low byte, CA stays and F0 moves up, giving
    // 0xF0CAA6, Sky Blue.
    Colour = static_cast<TColor>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
    return true;
  }
  if (text.startsWith(QLatin1Char('$'))) {
    // One to eight digits fit 32 bits. The value is taken without swapping bytes, so "$0000FF" is
    // red while "#0000FF" is blue.
    if (text.size() < 2 || text.size() > 9) return false;
    const uint value = text.mid(1).toUInt(&ok, 16);
    if (!ok) return false;
    Colour = static_cast<TColor>(value);
    return true;
  }
  const qlonglong value = text.toLongLong(&ok);
  // The range covers signed and unsigned 32-bit readings, so a value with its top bit set may come
  // either way: -1 and 4294967295 both become 0xFFFFFFFF.
  if (!ok || value < INT32_MIN || value > UINT32_MAX) return false;
  Colour = static_cast<TColor>(static_cast<uint32_t>(value));
  return true;
}

TColor StringToColor(const QString& Text) {
  TColor colour = 0;
  // The message quotes the text as given, before trimming.
  if (!TryStringToColor(Text, colour)) throw EConvertError(QStringLiteral("'%1' is not a valid colour").arg(Text));
  return colour;
}
