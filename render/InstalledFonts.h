// The TrueType font families installed on the machine, as fontconfig lists
// them: what the font dialog offers.
#pragma once

#include <QStringList>

// Family names, each once, sorted without regard to case; empty when
// fontconfig cannot be initialised.
QStringList InstalledTrueTypeFonts();
