// The FreeType library, loaded at run time by its shared-object name. The
// entry points live in namespace FreeType under the library's own names.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H

#include <QString>

// The shared object of the system's FreeType library.
extern const char FreeTypeLibraryName[];

// Counts a user of the library; the first user loads it from Path and takes
// the entry points. Answers the new count, or 0 when the library could not be
// loaded or lacks an entry point the program calls; then the error "Could not
// load font library" is shown. Safe from any thread: a user that is counted
// finds the entry points bound.
int LoadFreeType(const char* Path);
// Releases a user; the last one unloads the library and clears the entry
// points. Without a user it does nothing.
void UnloadFreeType();
// The path the library was loaded from; empty while it is not loaded.
QString FreeTypePath();

namespace FreeType {
extern decltype(&::FT_Done_Face) FT_Done_Face;
extern decltype(&::FT_Done_FreeType) FT_Done_FreeType;
extern decltype(&::FT_Get_Char_Index) FT_Get_Char_Index;
extern decltype(&::FT_Get_Kerning) FT_Get_Kerning;
extern decltype(&::FT_Init_FreeType) FT_Init_FreeType;
extern decltype(&::FT_Load_Char) FT_Load_Char;
extern decltype(&::FT_Load_Glyph) FT_Load_Glyph;
extern decltype(&::FT_New_Face) FT_New_Face;
extern decltype(&::FT_Set_Char_Size) FT_Set_Char_Size;
extern decltype(&::FT_Set_Pixel_Sizes) FT_Set_Pixel_Sizes;
extern decltype(&::FT_Set_Transform) FT_Set_Transform;
extern decltype(&::FT_Outline_Decompose) FT_Outline_Decompose;
extern decltype(&::FT_Library_Version) FT_Library_Version;
extern decltype(&::FT_Get_Glyph) FT_Get_Glyph;
extern decltype(&::FT_Glyph_Copy) FT_Glyph_Copy;
extern decltype(&::FT_Glyph_To_Bitmap) FT_Glyph_To_Bitmap;
extern decltype(&::FT_Glyph_Transform) FT_Glyph_Transform;
extern decltype(&::FT_Done_Glyph) FT_Done_Glyph;
extern decltype(&::FT_Glyph_Get_CBox) FT_Glyph_Get_CBox;
}  // namespace FreeType
