/*
 * Reads, writes and steps over the colour, size and face name of a text's font. StreamData moves
 * the fields in file order and adapts to the old layout, while StepOverStored checks the same
 * bytes without changing any settings. A change of the record's layout has to be made in both.
 */
#include "render/GLFontData.h"

#include <cstdlib>

#include "core/Stream.h"
#include "render/GLFontManager.h"
#include "render/IGLFont.h"

QString TGLFontData::GetFontName() const { return FFont ? FFont->GetName() : QStringLiteral("Tahoma"); }

void TGLFontData::SetFontName(const QString& Name) {
  // Without a font the name is dropped, so a record read into such settings keeps no face.
  if (!FFont || FFont->GetName() == Name) return;
  // A name the registry cannot supply leaves the present font in place.
  if (auto font = FontManager().GetFont(Name)) FFont = std::move(font);
}

void TGLFontData::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  const bool oldLayout = Version <= TFileVersion::Create(1, 22);
  StreamValue(Action, Stream, FColour);
  if (Action == rwRead) {
    int32_t size = 0;
    StreamValue(rwRead, Stream, size);
    QString name;
    StreamString(rwRead, Version, Stream, name);
    if (oldLayout) {
      uint8_t flags[4];
      Stream.ReadBuffer(flags, sizeof(flags));
    }
    // An old file's -12 becomes 12; newer sizes are taken as stored.
    FSize = oldLayout ? std::abs(size) : size;
    SetFontName(name);
  } else {
    int32_t size = oldLayout ? -FSize : FSize;
    StreamValue(rwWrite, Stream, size);
    QString name = GetFontName();
    StreamString(rwWrite, Version, Stream, name);
    if (oldLayout) {
      const uint8_t flags[4] = {};
      Stream.WriteBuffer(flags, sizeof(flags));
    }
  }
}

bool StepOverStoredBytes(TStream& Stream, int64_t Count) {
  if (Count < 0 || Stream.BytesLeft() < Count) return false;
  Stream.Seek(Count, TSeekOrigin::soCurrent);
  return true;
}

bool StepOverStoredFlag(TStream& Stream) {
  if (Stream.BytesLeft() < 1) return false;
  return Stream.ReadAs<uint8_t>() <= 1;
}

bool TGLFontData::StepOverStored(TFileVersion Version, TStream& Stream) {
  constexpr int32_t MaxNameLength = 255;
  if (!StepOverStoredBytes(Stream, 8) || Stream.BytesLeft() < 4) return false;  // colour, size
  const auto count = Stream.ReadAs<int32_t>();
  // Checked before the length is multiplied or the characters are read, so a wild count stops
  // here.
  if (count < 1 || count > MaxNameLength) return false;
  // One byte a character from 1.7, a UTF-16 unit before.
  const bool units = Version < TFileVersion::Create(1, 7);
  const int64_t width = units ? 2 : 1;
  if (Stream.BytesLeft() < count * width) return false;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t c = units ? Stream.ReadAs<uint16_t>() : Stream.ReadAs<uint8_t>();
    if (c < 0x20 || c == 0x7f) return false;
  }
  // Only the old layout has the four flag bytes left to pass.
  return Version > TFileVersion::Create(1, 22) || StepOverStoredBytes(Stream, 4);
}
