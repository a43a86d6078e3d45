// The property lines of a pen, shared by the display settings: Key + " Colour"
// (a colour name, chosen through the edit button), Key + " Width" (up to two
// digits) and Key + " Style" (a pick list of the style names).
#pragma once

#include <QString>
#include <QStringList>

#include "core/HelperVCL.h"

class TValueListStrings;

// "Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot", "Clear": psSolid to psClear.
const QStringList& PenStyleNames();
// Empty for a style without a name.
QString PenStyleToString(TPenStyle Style);
// psSolid for a name that is not one of PenStyleNames.
TPenStyle StringToPenStyle(const QString& Name);

void SetPenPropertyLines(const QString& Key, const TPen& Pen, TValueListStrings& Editor);
// Raises EConvertError for a colour or width that does not convert.
void GetPenPropertyLines(const QString& Key, TPen& Pen, const TValueListStrings& Editor);
