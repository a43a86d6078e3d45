/*
 * Lists the fonts fontconfig knows, keeps the TrueType ones and reduces their faces to one sorted
 * name per family.
 */
#include "render/InstalledFonts.h"

#include <fontconfig/fontconfig.h>

#include <QSet>

QStringList InstalledTrueTypeFonts() {
  if (!FcInit()) return {};
  // A pattern without properties matches every font; the object set limits each result to the two
  // properties read below.
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  QSet<QString> seen;
  QStringList families;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* format = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FONTFORMAT, 0, &format) != FcResultMatch || !format ||
        QString::fromUtf8(reinterpret_cast<const char*>(format)) != QLatin1String("TrueType"))
      continue;
    FcChar8* family = nullptr;
    // A face may carry several family names; the first is its own.
    if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch || !family) continue;
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(family));
    // The lower-case key makes "Sans" and "SANS" one family; the spelling met first is kept.
    if (!seen.contains(name.toLower())) {
      seen.insert(name.toLower());
      families.append(name);
    }
  }
  if (fonts) FcFontSetDestroy(fonts);
  families.sort(Qt::CaseInsensitive);
  return families;
}
