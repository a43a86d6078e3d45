// Colours as text, the way property lines show them and read them back: the
// standard and extended colours and the desktop theme's colours by name,
// any other colour as "#RRGGBB".
#pragma once

#include <QString>

#include "core/Vars.h"

// The colour's name ("Red", "Money Green", "Button Face"), or "#RRGGBB".
QString ColorToString(TColor Colour);
// The colour a name or "#RRGGBB" stands for; also "$00BBGGRR" (hexadecimal
// colour values) and decimal colour values. Names match in any letter case
// and with or without blanks. Raises EConvertError for anything else.
TColor StringToColor(const QString& Text);
// As StringToColor, but False (and Colour unchanged) instead of the error.
bool TryStringToColor(const QString& Text, TColor& Colour);
