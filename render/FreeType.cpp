/*
 * Loads the FreeType library on demand and shares it among counted users. The first LoadFreeType
 * opens the library and fills the function pointers, later calls only raise the count, and the
 * UnloadFreeType that brings the count to zero closes it and clears the pointers. One mutex covers
 * the load, the unload and the path query. Callers must finish with their faces and glyphs before
 * the last unload, since the pointers are null afterwards.
 */
#include "render/FreeType.h"

#include <dlfcn.h>

#include <mutex>

#include "core/Platform.h"

const char FreeTypeLibraryName[] = "libfreetype.so.6";

namespace FreeType {
// decltype takes only the type of the library's function and does not refer to the function
// itself, so these pointers need no linking against FreeType.
decltype(&::FT_Done_Face) FT_Done_Face = nullptr;
decltype(&::FT_Done_FreeType) FT_Done_FreeType = nullptr;
decltype(&::FT_Get_Char_Index) FT_Get_Char_Index = nullptr;
decltype(&::FT_Get_Kerning) FT_Get_Kerning = nullptr;
decltype(&::FT_Init_FreeType) FT_Init_FreeType = nullptr;
decltype(&::FT_Load_Char) FT_Load_Char = nullptr;
decltype(&::FT_Load_Glyph) FT_Load_Glyph = nullptr;
decltype(&::FT_New_Face) FT_New_Face = nullptr;
decltype(&::FT_Set_Char_Size) FT_Set_Char_Size = nullptr;
decltype(&::FT_Set_Pixel_Sizes) FT_Set_Pixel_Sizes = nullptr;
decltype(&::FT_Set_Transform) FT_Set_Transform = nullptr;
decltype(&::FT_Outline_Decompose) FT_Outline_Decompose = nullptr;
decltype(&::FT_Library_Version) FT_Library_Version = nullptr;
decltype(&::FT_Get_Glyph) FT_Get_Glyph = nullptr;
decltype(&::FT_Glyph_Copy) FT_Glyph_Copy = nullptr;
decltype(&::FT_Glyph_To_Bitmap) FT_Glyph_To_Bitmap = nullptr;
decltype(&::FT_Glyph_Transform) FT_Glyph_Transform = nullptr;
decltype(&::FT_Done_Glyph) FT_Done_Glyph = nullptr;
decltype(&::FT_Glyph_Get_CBox) FT_Glyph_Get_CBox = nullptr;
}  // namespace FreeType

namespace FreeTypeLoader {
// Guards the count, the module, the path and the entry points: a second user
// must not see the count raised before the first has bound the entry points.
std::mutex FreeTypeMutex;
int ReferenceCount = 0;
void* Module = nullptr;
QString LibraryPath;

template <class T>
void Bind(T& EntryPoint, const char* Name) {
  // dlsym answers null for a missing symbol, so a pointer that HasCalledEntryPoints does not test
  // can be null even after a successful load. Test it before adding a call.
  EntryPoint = Module ? reinterpret_cast<T>(dlsym(Module, Name)) : nullptr;
}

void BindAll() {
  Bind(FreeType::FT_Done_Face, "FT_Done_Face");
  Bind(FreeType::FT_Done_FreeType, "FT_Done_FreeType");
  Bind(FreeType::FT_Get_Char_Index, "FT_Get_Char_Index");
  Bind(FreeType::FT_Get_Kerning, "FT_Get_Kerning");
  Bind(FreeType::FT_Init_FreeType, "FT_Init_FreeType");
  Bind(FreeType::FT_Load_Char, "FT_Load_Char");
  Bind(FreeType::FT_Load_Glyph, "FT_Load_Glyph");
  Bind(FreeType::FT_New_Face, "FT_New_Face");
  Bind(FreeType::FT_Set_Char_Size, "FT_Set_Char_Size");
  Bind(FreeType::FT_Set_Pixel_Sizes, "FT_Set_Pixel_Sizes");
  Bind(FreeType::FT_Set_Transform, "FT_Set_Transform");
  Bind(FreeType::FT_Outline_Decompose, "FT_Outline_Decompose");
  Bind(FreeType::FT_Library_Version, "FT_Library_Version");
  Bind(FreeType::FT_Get_Glyph, "FT_Get_Glyph");
  Bind(FreeType::FT_Glyph_Copy, "FT_Glyph_Copy");
  Bind(FreeType::FT_Glyph_To_Bitmap, "FT_Glyph_To_Bitmap");
  Bind(FreeType::FT_Glyph_Transform, "FT_Glyph_Transform");
  Bind(FreeType::FT_Done_Glyph, "FT_Done_Glyph");
  Bind(FreeType::FT_Glyph_Get_CBox, "FT_Glyph_Get_CBox");
}

// The entry points the program calls; a library without one of them is refused.
bool HasCalledEntryPoints() {
  return FreeType::FT_Init_FreeType && FreeType::FT_Done_FreeType && FreeType::FT_New_Face &&
         FreeType::FT_Done_Face && FreeType::FT_Set_Pixel_Sizes && FreeType::FT_Load_Char;
}

// The caller must hold FreeTypeMutex, which cannot be locked twice by one thread.
void Release() {
  if (Module) dlclose(Module);
  Module = nullptr;
  // Module has to be null by now, because Bind would otherwise look the names up in the closed
  // library.
  BindAll();  // clears every entry point
  LibraryPath.clear();
}
}  // namespace FreeTypeLoader

int LoadFreeType(const char* Path) {
  {
    std::lock_guard lock(FreeTypeLoader::FreeTypeMutex);
    const int count = ++FreeTypeLoader::ReferenceCount;
    // While the library is loaded, a further user's Path is ignored.
    if (count != 1) return count;
    // RTLD_NOW resolves the library's undefined functions here, so a broken library fails at
    // loading and not at a later call. RTLD_LOCAL keeps its symbols out of the lookup for
    // libraries loaded afterwards.
    FreeTypeLoader::Module = dlopen(Path, RTLD_NOW | RTLD_LOCAL);
    if (FreeTypeLoader::Module) {
      FreeTypeLoader::LibraryPath = QString::fromLocal8Bit(Path);
      FreeTypeLoader::BindAll();
      if (FreeTypeLoader::HasCalledEntryPoints()) return count;
      FreeTypeLoader::Release();
    }
    // The lock has been held since the count was raised, so no other user is counted and the next
    // call tries the load again.
    FreeTypeLoader::ReferenceCount = 0;
  }
  // Outside the lock: the message may wait for the UI thread, which may be
  // waiting for the lock.
  ShowError(QStringLiteral("Could not load font library"));
  return 0;
}

void UnloadFreeType() {
  std::lock_guard lock(FreeTypeLoader::FreeTypeMutex);
  // An unmatched call must not take the count below zero, or the next load would not reach 1 and
  // would skip opening the library.
  if (FreeTypeLoader::ReferenceCount <= 0) return;  // not loaded
  if (--FreeTypeLoader::ReferenceCount > 0) return;
  FreeTypeLoader::Release();
}

QString FreeTypePath() {
  std::lock_guard lock(FreeTypeLoader::FreeTypeMutex);
  return FreeTypeLoader::LibraryPath;
}
