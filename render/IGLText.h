// A drawable text laid out from an anchor point.
#pragma once

#include "render/GLCharacter.h"
#include "render/GLTextData.h"
#include "render/IGLTextFont.h"

// Adds text layout to the font properties of IRenderFont. IRender is a virtual base beneath it, so
// a class that also reaches IRender by another virtual path holds one.
class IGLText : public IRenderFont {
 public:
  virtual float CharHeight() const = 0;
  virtual TPoint3D GetCoOrd() const = 0;
  virtual float GetRotation() const = 0;
  virtual TPointF GetScale() const = 0;
  virtual QString GetText() const = 0;
  virtual TTextAlign GetTextAlign() const = 0;
  virtual TTextScale* GetTextScale() const = 0;
  virtual std::vector<float> GetVertices(const TPoint3D& CoOrd, const TCharacter& Ch) const = 0;
  virtual TPointF GLAdvanceX(QChar Character) const = 0;
  // Offsets and sizes are in character heights; times CharHeight() and the text scale they are GL
  // lengths.
  virtual TPointF GLOffsetBL() const = 0;
  virtual TPointF GLOffset() const = 0;
  virtual TPointF GLTextSize() const = 0;
  virtual TPoint3D OffsetCoOrd() const = 0;
  virtual void SetTextAlign(const TTextAlign& Value) = 0;
  virtual void SetTextScale(TTextScale* Value) = 0;
};
