// Contracts of drawable texts and of objects that draw with a font.
#pragma once

#include <QString>
#include <vector>

#include "core/VectorTypes.h"
#include "render/IRender.h"

class IRenderFont : public virtual IRender {
 public:
  virtual TColor GetColour() const = 0;
  virtual QString GetFontName() const = 0;
  virtual int GetFontSize() const = 0;
  virtual void SetColour(TColor Value) = 0;
  virtual void SetFontName(const QString& Value) = 0;
  virtual void SetFontSize(int Value) = 0;
};

// Axis value texts: one text per value. IRenderFont is a virtual base, so a
// text list that offers it and the axis-text contract holds one.
class IRenderValues : public virtual IRenderFont {
 public:
  virtual void SetValueStrings(const std::vector<float>& Values) = 0;
};

class ITextOffset {
 public:
  virtual ~ITextOffset() = default;
  // The offset of a text from its anchor, in character heights.
  virtual void SetOffsetHeight(TPointF Value) = 0;
};
