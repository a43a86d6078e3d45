// The font registry: one glyph font per face name, made on first request and
// shared by all views until the program ends.
#pragma once

#include <QString>
#include <memory>
#include <vector>

class IGLFont;

class TglFontManager {
 public:
  // The first listed font of that name; when there is none, AddFont(Name).
  std::shared_ptr<IGLFont> GetFont(const QString& Name);
  // Makes and lists the font of a face name not listed yet whose file exists;
  // nullptr for a listed name, a missing file or a font that cannot be made.
  std::shared_ptr<IGLFont> AddFont(const QString& Name);

  int Count() const { return static_cast<int>(FFonts.size()); }
  const std::shared_ptr<IGLFont>& Items(int Index) const { return FFonts.at(static_cast<size_t>(Index)); }
  // Releases every font (with the GL context that made them current).
  void Clear() { FFonts.clear(); }

  // The font file fontconfig chooses for a face name (the closest installed
  // face, as the desktop substitutes a missing one); empty for an empty name
  // or when nothing matches.
  static QString FontFileName(const QString& Name);
  // Face names compare case-insensitively in the ASCII letters, exactly otherwise.
  static bool SameFontName(const QString& A, const QString& B);

 private:
  bool HasFont(const QString& Name) const;

  std::vector<std::shared_ptr<IGLFont>> FFonts;
};

// The program's font registry, made on first use. It belongs to the UI thread
// (fonts are made with its GL context current) and is not locked: asking for
// it on another thread raises EVesk.
TglFontManager& FontManager();
// Frees the registry's fonts and stops the font library; at program end, or
// before the GL context that made the fonts goes away.
void FinaliseFonts();
