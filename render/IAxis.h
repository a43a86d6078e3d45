// The contracts of a graph axis, its value texts and its title, and of the
// data that names the axes. The view hosts implement the axes and their value
// texts; the axes grid (render/GLGrid.h) and the titles
// (render/GLAxisLabel.h) use them.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "core/StreamData.h"
#include "core/Vars.h"
#include "render/GLMargins.h"
#include "render/IGLText.h"

class IGLFont;
class IGLUniformProjection;
class TAxisData;
class TPen;
class TStream;
class TTextScale;

// What names the axes of a graph: the data shown. Held as a plain pointer;
// the data's owner keeps it alive while a view shows it.
class IAxisLabelData {
 public:
  virtual ~IAxisLabelData() = default;
  // The title of axis 1 (horizontal) or 2 (vertical).
  virtual QString alLabel(int Axis) = 0;
  // The room the data wants beside axis 1 or 2, in character heights.
  virtual TGLMargins alOffset(int Axis) = 0;
};

class IAxis : public virtual IRender {
 public:
  // The middle of the axis in GL coordinates: where its title is anchored.
  virtual TPoint3D Centroid() = 0;
  // The character height of the axis's value texts (glyph pixels times font size).
  virtual float CharHeight() = 0;
  // The end points (x, y, z triples, in pairs for GL_LINES) of the grid lines
  // across this axis at the given positions along the other axis.
  virtual std::vector<float> GetGridVertices(const std::vector<float>& Intervals) = 0;
  virtual QString GetValueString(float Value) = 0;
  // The room the axis's texts need, in character heights of its value texts.
  virtual TPointF GLOffsetMargin() = 0;
  // Rebuilds the axis's own buffers against the other axis.
  virtual void GLSetData(IAxis* NormalAxis) = 0;
  virtual std::vector<float> IntervalVertices() = 0;
  virtual TLocationLimits Limits() = 0;
  virtual float MaxVal() = 0;
  virtual float MinVal() = 0;
  // The turn of the axis about the view's z axis, in radians.
  virtual float Rotation() = 0;
  virtual void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) = 0;
  virtual void StreamLabelData(TModeRW Action, TFileVersion Version, TStream& Stream) = 0;
  virtual void StreamTextData(TModeRW Action, TFileVersion Version, TStream& Stream) = 0;
  virtual void SetAutoRange(bool Value) = 0;
  // The axis's value range and grid settings; owned by the axis.
  virtual TAxisData* GetAxisData() = 0;
  virtual void SetAxisData(TAxisData* Value) = 0;
  virtual void SetAxisLabelData(IAxisLabelData* Value) = 0;
  virtual float GetAxisPos() = 0;
  virtual TValueType GetAxisType() = 0;
  virtual void SetAxisType(TValueType Value) = 0;
  virtual float GetElevation() = 0;
  virtual void SetElevation(float Value) = 0;
  virtual void SetFont(std::shared_ptr<IGLFont> Value) = 0;
  virtual IRenderFont* GetFontLabel() = 0;
  virtual void SetFontSize(int Value) = 0;
  virtual IRenderFont* GetFontValues() = 0;
  // The pen of the grid lines across the axis.
  virtual const TPen& GetGridPen() = 0;
  virtual bool GetGridVisible() = 0;
  virtual void SetGridVisible(bool Value) = 0;
  virtual IAxis* GetNormalAxis() = 0;
  virtual void SetNormalAxis(IAxis* Value) = 0;
  virtual const TPen& GetPen() = 0;
  virtual std::shared_ptr<IGLUniformProjection> GetProjection() = 0;
  virtual void SetProjection(std::shared_ptr<IGLUniformProjection> Value) = 0;
  virtual void SetTextScale(TTextScale* Value) = 0;
};

// The value texts of an axis. Offsets and sizes are in character heights of
// the value texts themselves (times CharHeight() and the text scale they are
// GL lengths), as for any text.
class IAxisText : public IRenderValues {
 public:
  virtual float CharHeight() = 0;
  virtual TValueType GetAxisType() = 0;
  virtual std::shared_ptr<IGLFont> GetFont() = 0;
  virtual QString GetValueString(float Value) = 0;
  virtual TPointF GLOffset() = 0;
  // The lower-left corner of the value texts relative to their anchor.
  virtual TPointF GLOffsetBL() = 0;
  virtual TPointF GLTextSize() = 0;
  virtual void SetAxis(IAxis* Value) = 0;
  virtual void SetAxisType(TValueType Value) = 0;
  virtual void SetFont(std::shared_ptr<IGLFont> Value) = 0;
  virtual void SetOffsetHeight(TPointF Value) = 0;
  virtual void SetProjection(std::shared_ptr<IGLUniformProjection> Value) = 0;
  virtual void SetTextScale(TTextScale* Value) = 0;
  virtual void SetTitle(const QString& Value) = 0;
  virtual void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) = 0;
  // The font size is IRenderFont's GetFontSize and SetFontSize.
};

// An axis title.
class IAxisLabel : public virtual IGLText {
 public:
  virtual std::shared_ptr<IGLFont> GetFont() const = 0;
  virtual void SetAxis(IAxis* Value) = 0;
  virtual void SetAxisData(IAxisLabelData* Value) = 0;
  virtual void SetAxisLabelData(IAxisLabelData* Value) = 0;
  virtual void SetAxisText(IAxisText* Value) = 0;
  virtual void SetFont(std::shared_ptr<IGLFont> Font) = 0;
  virtual void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) = 0;
  // The font size is IRenderFont's SetFontSize.
};
