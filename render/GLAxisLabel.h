// The titles of a graph's axes: texts anchored at the middle of an axis and
// turned with it, whose words come from the data shown, placed beyond the
// axis's value texts.
//
// Offsets are in character heights of the title itself, as for every text
// (times CharHeight() and the text scale they are GL lengths); the value
// texts' offsets are in their own character heights and are converted, so a
// title and value texts of different sizes keep their distances.
#pragma once

#include <QString>
#include <memory>

#include "core/HelperVCL.h"
#include "render/GLFontData.h"
#include "render/GLText.h"
#include "render/IAxis.h"

class TGLAxisLabel : public TGLText, public IAxisLabel {
 public:
  // A title in AFont whose words come from AAxisData (may be nullptr).
  TGLAxisLabel(std::shared_ptr<IGLFont> AFont, IAxisLabelData* AAxisData);

  // The middle of the axis; the origin without one.
  TPoint3D GetCoOrd() const override;
  // The axis's turn; 0 without an axis.
  float GetRotation() const override;
  // Empty here: the X and Y titles name their axis.
  QString GetText() const override;

  // IAxisLabel
  std::shared_ptr<IGLFont> GetFont() const override { return TGLText::GetFont(); }
  // Stores the axis, then takes the default offset for its direction.
  void SetAxis(IAxis* Value) override;
  void SetAxisData(IAxisLabelData* Value) override { FAxisData = Value; }
  void SetAxisLabelData(IAxisLabelData* Value) override { FAxisData = Value; }
  void SetAxisText(IAxisText* Value) override { FAxisText = Value; }
  void SetFont(std::shared_ptr<IGLFont> Value) override { TGLText::SetFont(std::move(Value)); }
  // The pen, the font settings, an empty string (kept for the stored
  // layout), then the title's visible flag. Reading takes the string and the
  // flag only while the stream holds more.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;
  // Steps over a stored title at the stream's position, string and flag
  // included; false when the bytes there cannot be one (a pen of a known
  // style and mode, its font record's name, a string of at most 255
  // characters, a visible flag 0 or 1). Like reading, it ends the title
  // where the stream ends after the font record or the string.
  static bool StepOverStored(TFileVersion Version, TStream& Stream);

  IAxis* Axis() const { return FAxis; }
  IAxisLabelData* AxisData() const { return FAxisData; }
  IAxisText* AxisText() const { return FAxisText; }
  // +1 for an axis running the normal way (or no axis), -1 for a reversed one.
  int DirectionFactor() const;

  // Stored with the title and kept for the axis that shows it.
  TGLFontData FontData;
  TPen Pen;
  // The title's visibility, stored with it; GetVisible and SetVisible (what
  // the settings dialogs switch) read and write this flag.
  bool Visible = true;
  bool GetVisible() const override { return Visible; }
  void SetVisible(bool Value) override { Visible = Value; }

 protected:
  TPointF DefaultOffsetHeight() const override { return {}; }
  TTextAlign DefaultTextAlign() const override { return TTextAlign::Create(ahCentre, avTop); }
  // A measure of the value texts, in their character heights, as character
  // heights of this title.
  float ValueTextHeights(float ValueHeights) const;

  IAxis* FAxis = nullptr;
  IAxisLabelData* FAxisData = nullptr;
  IAxisText* FAxisText = nullptr;
};

// The title of the horizontal axis, below its value texts (above for a
// reversed axis).
class TGLAxisLabelX : public TGLAxisLabel {
 public:
  TGLAxisLabelX(std::shared_ptr<IGLFont> AFont, IAxisLabelData* AAxisData);

  // The label source's title of axis 1.
  QString GetText() const override;
  // Past the value texts: d x (the text's offset + (0, y of the value
  // texts' lower-left corner)).
  TPointF GLOffset() const override;

 protected:
  // d x (0, k + 0.5): half a character height beyond the axis, one more for
  // a reversed axis.
  TPointF DefaultOffsetHeight() const override;
  TTextAlign DefaultTextAlign() const override { return TTextAlign::Create(ahCentre, avTop); }
};

// The title of the vertical axis, turned with it, beside its value texts.
class TGLAxisLabelY : public TGLAxisLabel {
 public:
  TGLAxisLabelY(std::shared_ptr<IGLFont> AFont, IAxisLabelData* AAxisData);

  TPoint3D GetCoOrd() const override;
  // The label source's title of axis 2.
  QString GetText() const override;
  // Past the value texts: d x (the text's offset + (x of the value texts'
  // lower-left corner, 0)).
  TPointF GLOffset() const override;
  // d x (GLOffset + the alignment's lower-left corner of the text size with
  // width and height swapped, the title being turned with the axis).
  TPointF GLOffsetBL() const override;

 protected:
  TPointF DefaultOffsetHeight() const override;
  TTextAlign DefaultTextAlign() const override { return TTextAlign::Create(ahCentre, avBottom); }
};
