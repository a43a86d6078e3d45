#include "core/SystemColors.h"

#include <QGuiApplication>
#include <QPalette>
#include <optional>

namespace {

struct TSystemColorEntry {
  std::optional<QPalette::ColorRole> Role;
  QPalette::ColorGroup Group;
  TColor Classic;  // 0x00BBGGRR
};

// Index -> palette role and the classic desktop colour.
const TSystemColorEntry* Entry(int Index) {
  static const TSystemColorEntry table[] = {
      {QPalette::Button, QPalette::Active, 0xC8C8C8},           // scroll bar
      {std::nullopt, QPalette::Active, 0x000000},               // desktop
      {QPalette::Highlight, QPalette::Active, 0xD1B499},        // active caption
      {QPalette::Window, QPalette::Inactive, 0xDBCDBF},         // inactive caption
      {QPalette::Window, QPalette::Active, 0xF0F0F0},           // menu
      {QPalette::Base, QPalette::Active, 0xFFFFFF},             // window
      {QPalette::Shadow, QPalette::Active, 0x646464},           // window frame
      {QPalette::WindowText, QPalette::Active, 0x000000},       // menu text
      {QPalette::Text, QPalette::Active, 0x000000},             // window text
      {QPalette::HighlightedText, QPalette::Active, 0x000000},  // caption text
      {QPalette::Mid, QPalette::Active, 0xB4B4B4},              // active border
      {QPalette::Mid, QPalette::Inactive, 0xFCF7F4},            // inactive border
      {QPalette::Dark, QPalette::Active, 0xABABAB},             // application work space
      {QPalette::Highlight, QPalette::Active, 0xFF9933},         // highlight
      {QPalette::HighlightedText, QPalette::Active, 0xFFFFFF},  // highlight text
      {QPalette::Button, QPalette::Active, 0xF0F0F0},           // button face
      {QPalette::Mid, QPalette::Active, 0xA0A0A0},              // button shadow
      {QPalette::Text, QPalette::Disabled, 0x6D6D6D},           // grey text
      {QPalette::ButtonText, QPalette::Active, 0x000000},       // button text
      {QPalette::WindowText, QPalette::Inactive, 0x544E43},     // inactive caption text
      {QPalette::Light, QPalette::Active, 0xFFFFFF},            // button highlight
      {QPalette::Shadow, QPalette::Active, 0x696969},           // 3D dark shadow
      {QPalette::Midlight, QPalette::Active, 0xE3E3E3},         // 3D light
      {QPalette::ToolTipText, QPalette::Active, 0x000000},      // info text
      {QPalette::ToolTipBase, QPalette::Active, 0xE1FFFF},      // info background
      {std::nullopt, QPalette::Active, 0xB5B5B5},               // unused index 25
      {QPalette::Link, QPalette::Active, 0xCC6600},             // hot light
      {QPalette::Highlight, QPalette::Active, 0xEAD1B9},        // gradient active caption
      {QPalette::Window, QPalette::Inactive, 0xF2E4D7},         // gradient inactive caption
      {QPalette::Highlight, QPalette::Active, 0xFF9933},         // menu highlight
      {QPalette::Window, QPalette::Active, 0xF0F0F0},           // menu bar
  };
  if (Index < 0 || Index >= static_cast<int>(std::size(table))) return nullptr;
  return &table[Index];
}

}  // namespace

TColor ColorToRGB(TColor Colour) {
  if (!IsSystemColor(Colour)) return Colour;
  const TSystemColorEntry* entry = Entry(static_cast<int>(static_cast<uint32_t>(Colour) & 0xFFu));
  if (!entry) return 0;
  if (entry->Role && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    const QColor c = QGuiApplication::palette().color(entry->Group, *entry->Role);
    return static_cast<TColor>(c.red() | (c.green() << 8) | (c.blue() << 16));
  }
  return entry->Classic;
}
