/*
 * Keeps the custom entry at index 0 and the named colours after it, each item carrying its colour
 * value as data, which Selected reads back. A colour picked in the dialog goes through SetSelected
 * like one set from code, so a named entry wins over the custom one.
 */
#include "core/ui/ColourBox.h"

#include <QColorDialog>
#include <QIcon>
#include <QPixmap>

#include "core/SystemColors.h"

namespace {

struct TNamedColour {
  const char* Name;
  TColor Colour;
};

// The standard colours, then the extended ones.
constexpr TNamedColour Colours[] = {
    {"Black", 0x000000},   {"Maroon", 0x000080},  {"Green", 0x008000},       {"Olive", 0x008080},
    {"Navy", 0x800000},    {"Purple", 0x800080},  {"Teal", 0x808000},        {"Gray", 0x808080},
    {"Silver", 0xC0C0C0},  {"Red", 0x0000FF},     {"Lime", 0x00FF00},        {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},    {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},        {"White", 0xFFFFFF},
    {"Money Green", 0xC0DCC0}, {"Sky Blue", 0xF0CAA6}, {"Cream", 0xF0FBFF}, {"Medium Gray", 0xA4A0A0},
};

// ColorToRGB turns a system colour into plain channels first; the lowest byte is red, so 0x000080
// (Maroon) gives red 128.
QIcon Swatch(TColor Colour) {
  const TColor rgb = ColorToRGB(Colour);
  QPixmap pixmap(16, 16);
  pixmap.fill(QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF));
  return QIcon(pixmap);
}

constexpr int CustomIndex = 0;

}  // namespace

TColourBox::TColourBox(QWidget* Parent) : QComboBox(Parent) {
  addItem(Swatch(FCustom), QStringLiteral("Custom..."), QVariant::fromValue<qint32>(FCustom));
  for (const TNamedColour& c : Colours) addItem(Swatch(c.Colour), QLatin1String(c.Name), QVariant::fromValue<qint32>(c.Colour));
  setCurrentIndex(1);
  FLastIndex = 1;
  // Only a user's choice emits activated, so the setCurrentIndex calls made from ChooseCustom do
  // not re-enter here.
  connect(this, &QComboBox::activated, this, [this](int Index) {
    if (Index == CustomIndex) ChooseCustom();
    // Read afresh, as the dialog may have moved the selection to a named entry.
    FLastIndex = currentIndex();
  });
}

TColor TColourBox::Selected() const { return static_cast<TColor>(currentData().value<qint32>()); }

void TColourBox::SetSelected(TColor Colour) {
  // Starts past the custom entry, which can hold a named colour's value too.
  for (int i = 1; i < count(); ++i)
    if (static_cast<TColor>(itemData(i).value<qint32>()) == Colour) {
      setCurrentIndex(i);
      FLastIndex = i;
      return;
    }
  SetCustom(Colour);
  setCurrentIndex(CustomIndex);
  FLastIndex = CustomIndex;
}

void TColourBox::SetCustom(TColor Colour) {
  FCustom = Colour;
  setItemData(CustomIndex, QVariant::fromValue<qint32>(Colour));
  setItemIcon(CustomIndex, Swatch(Colour));
}

void TColourBox::ChooseCustom() {
  const TColor rgb = ColorToRGB(FCustom);
  const QColor chosen = QColorDialog::getColor(QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF), this);
  if (!chosen.isValid()) {
    // The click already selected the custom entry; cancelling returns to the item before it.
    setCurrentIndex(FLastIndex);
    return;
  }
  SetSelected(static_cast<TColor>(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16)));
}
