#include "render/GLFontData.h"

#include <cstdlib>

#include "render/GLFontManager.h"
#include "render/IGLFont.h"

QString TGLFontData::GetFontName() const { return FFont ? FFont->GetName() : QStringLiteral("Tahoma"); }

void TGLFontData::SetFontName(const QString& Name) {
  if (!FFont || FFont->GetName() == Name) return;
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
