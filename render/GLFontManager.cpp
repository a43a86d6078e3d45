/*
 * Keeps one shared font per name and finds the font file for a name through fontconfig. GetFont
 * searches the list and falls back on AddFont, which resolves the file, makes the font and
 * registers it. The registry is made on first use and reached on the UI thread only; at the end
 * its fonts are let go before the font library stops.
 */
#include "render/GLFontManager.h"

#include <fontconfig/fontconfig.h>

#include <QFileInfo>
#include <exception>

#include "core/Platform.h"
#include "render/GLFont.h"

namespace GLFontRegistry {
struct TFontRegistry {
  TglFontManager Manager;
  ~TFontRegistry() {
    // Fonts held only here are destroyed now, while the library can still take their faces back.
    Manager.Clear();
    try {
      TGLFont::FTFinalise();
    } catch (const std::exception&) {
      // The program ended on another thread; the process releases the library.
    }
  }
};

TFontRegistry& Registry() {
  static TFontRegistry registry;
  return registry;
}

// Folds A to Z only, independent of the locale; accented letters have to match exactly.
char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }
}  // namespace GLFontRegistry

TglFontManager& FontManager() {
  RequireUIThread("The font registry");
  return GLFontRegistry::Registry().Manager;
}

void FinaliseFonts() {
  FontManager().Clear();
  TGLFont::FTFinalise();
}

bool TglFontManager::SameFontName(const QString& A, const QString& B) {
  if (A.size() != B.size()) return false;
  for (qsizetype i = 0; i < A.size(); ++i)
    if (GLFontRegistry::AsciiLower(A.at(i).unicode()) != GLFontRegistry::AsciiLower(B.at(i).unicode())) return false;
  return true;
}

bool TglFontManager::HasFont(const QString& Name) const {
  for (const auto& font : FFonts)
    if (SameFontName(font->GetName(), Name)) return true;
  return false;
}

std::shared_ptr<IGLFont> TglFontManager::GetFont(const QString& Name) {
  for (const auto& font : FFonts)
    if (SameFontName(font->GetName(), Name)) return font;
  return AddFont(Name);
}

std::shared_ptr<IGLFont> TglFontManager::AddFont(const QString& Name) {
  // A name already registered gives null here, not the existing font; GetFont is the call that
  // returns it.
  if (HasFont(Name)) return nullptr;
  const QString fileName = FontFileName(Name);
  if (fileName.isEmpty() || !QFileInfo(fileName).isFile()) return nullptr;
  try {
    // The font carries the name asked for, not that of the file found, so the next request for it
    // hits the list.
    auto font = std::make_shared<TGLFont>(Name, fileName);
    FFonts.push_back(font);
    return font;
  } catch (const std::exception&) {
    return nullptr;
  }
}

QString TglFontManager::FontFileName(const QString& Name) {
  if (Name.trimmed().isEmpty()) return {};
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return {};
  const QByteArray family = Name.toUtf8();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Both substitutions have to be made before the match: they fill in the configured aliases and
  // the defaults it compares.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // Gives the closest font, not necessarily the one named, so an unknown name usually still yields
  // a file.
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  QString fileName;
  if (match) {
    FcChar8* file = nullptr;
    // The string belongs to the match, so it is copied before the match is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
      fileName = QString::fromUtf8(reinterpret_cast<const char*>(file));
    FcPatternDestroy(match);
  }
  return fileName;
}
