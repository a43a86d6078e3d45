// Display options of drawable items and lists: the pen, the pen of the item
// under edit, point settings and, for triangle elements and nodes, what else
// is drawn (borders, contours, shading, node shapes). Shown as property lines
// and stored with the data they belong to.
//
// Make options with Create<T>(): the pen defaults are virtual
// (SetDefaultPen, SetDefaultActivePen) and take effect only through it.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/HelperVCL.h"
#include "core/IntervalShading.h"
#include "core/StreamData.h"
#include "core/VectorTypes.h"
#include "render/DataContour.h"

class QPainter;
class TValueListStrings;

enum TBrushStyle : uint8_t { bsSolid, bsClear };

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;
};

// The pen and brush of the item under edit.
class TActiveOptions {
 public:
  TActiveOptions();

  TBrush Brush;
  TPen Pen;
  int Size = 0;
};

struct TPointOptions {
  int Size = 0;
  TColor Colour = 0;

  // Size 7, red.
  void Initialise() {
    Size = 7;
    Colour = 0x0000FF;
  }
};

class TRenderOptions : public IStreamData {
 public:
  // Options of class T with its own defaults (T's SetDefaultPen and
  // SetDefaultActivePen, then what T's Initialise sets after them).
  template <class T = TRenderOptions>
  static std::unique_ptr<T> Create() {
    auto options = std::make_unique<T>();
    static_cast<TRenderOptions&>(*options).Initialise();
    return options;
  }
  // As Create<T>(), then the given pen colour, width and style.
  template <class T = TRenderOptions>
  static std::unique_ptr<T> Create(TColor PenColor, int PenWidth, TPenStyle PenStyle) {
    auto options = Create<T>();
    options->Pen.Color = PenColor;
    options->Pen.Width = PenWidth;
    options->Pen.Style = PenStyle;
    return options;
  }

  TRenderOptions() = default;
  ~TRenderOptions() override = default;
  TRenderOptions(const TRenderOptions&) = delete;
  TRenderOptions& operator=(const TRenderOptions&) = delete;

  // Red, width 2, solid, copy.
  virtual void SetDefaultActivePen();
  // Blue, width 2, solid, copy.
  virtual void SetDefaultPen();
  // Print mode draws pens five times as wide; switching it back divides.
  virtual void SetPrint(bool Value);
  // Reads the edited lines back: Descriptor + " Colour", " Width", " Style".
  virtual void GetPropertyEditorData(const QString& Descriptor, TValueListStrings* Editor);
  // Appends the lines; nothing without an editor.
  virtual void SetPropertyEditorData(const QString& Descriptor, TValueListStrings* Editor);
  // The pen, the active pen and the active options' pen.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  bool Print() const { return FPrint; }
  TColor PenColor() const { return Pen.Color; }

  TPointOptions Point;
  TActiveOptions ActiveOptions;
  TPen Pen;
  TPen ActivePen;

 protected:
  // The defaults of a new object: the virtual pens, the active options and
  // the point settings. Descendants that set more call this first.
  virtual void Initialise();

  bool FPrint = false;
};

enum TElementDrawOption : uint8_t {
  epClear,
  epElement,       // element borders
  epContour,       // elevation contours
  epFill,          // elevation shading fill
  epContourValue,  // contours of the selected node value
  epFillValue      // shading fill of the selected node value
};

class TElementDrawOptions {
 public:
  constexpr TElementDrawOptions() = default;
  constexpr TElementDrawOptions(std::initializer_list<TElementDrawOption> Values) {
    for (TElementDrawOption v : Values) Include(v);
  }
  constexpr bool Contains(TElementDrawOption v) const { return (FBits & Bit(v)) != 0; }
  constexpr void Include(TElementDrawOption v) { FBits = static_cast<uint8_t>(FBits | Bit(v)); }
  constexpr void Exclude(TElementDrawOption v) { FBits = static_cast<uint8_t>(FBits & ~Bit(v)); }
  constexpr void Set(TElementDrawOption v, bool On) { On ? Include(v) : Exclude(v); }
  friend constexpr bool operator==(TElementDrawOptions, TElementDrawOptions) = default;

 private:
  static constexpr uint8_t Bit(TElementDrawOption v) { return static_cast<uint8_t>(1u << v); }
  uint8_t FBits = 0;
};

// The options of triangle elements and element lists.
class TRenderOptionsElement : public TRenderOptions {
 public:
  TRenderOptionsElement();

  void SetPrint(bool Value) override;
  void GetPropertyEditorData(const QString& Descriptor, TValueListStrings* Editor) override;
  void SetPropertyEditorData(const QString& Descriptor, TValueListStrings* Editor) override;
  // The base, then the option flags (read only while the stream holds more;
  // the value flags and transparency from 1.23 and 1.24), the contour
  // settings, the shading and, from 1.5, the value index.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  // For -1 the elevation contours; otherwise contours of value Index when it
  // is the selected value.
  bool RenderContours(int Index) const;
  bool RenderFill(int Index) const;
  bool IsMajorContour(double Contour) const { return ContourData->IsMajorContour(Contour); }
  double NextContour(double Contour) const { return Contour + ContourData->MinorInterval(); }
  TPen& PenContourMajor() { return ContourData->MajorContourPen(); }
  TPen& PenContourMinor() { return ContourData->MinorContourPen(); }
  std::vector<double> ContourLimits(std::vector<double> ValueLimits) const {
    return ContourData->GetLimits(ValueLimits);
  }
  // Index 0 the minor lines, index 1 the major lines: the vertex-buffer
  // coordinates of the lines in input order.
  std::vector<std::vector<float>> GetContours(const std::vector<TContourLine>& Lines) const;
  void SetMinShading(double Elevation, TColor Colour);
  void SetMaxShading(double Elevation, TColor Colour);
  void SetShading(const std::vector<float>& Elevations, const std::vector<TColor>& Colours);

  int ValueIndex() const { return FValueIndex; }
  void SetValueIndex(int Value) { FValueIndex = Value; }

  // Whether the owning list rebuilds its GL buffers by itself after a change.
  bool AutoGenerateGLData = true;
  TColor BackgroundColour = 0xFFFFFF;
  std::unique_ptr<TDataContour> ContourData;
  std::shared_ptr<TIntervalShading> IntervalData;
  TElementDrawOptions Options{epClear, epContour, epFill, epContourValue, epFillValue};
  float Transparency = 0;

 protected:
  // Green pen, width 1, after the base defaults.
  void Initialise() override;

 private:
  int FValueIndex = -1;
  // The options in force before print mode removed the clear step; each
  // object keeps its own.
  TElementDrawOptions FPrintOptions;
};

enum TPointPaintShape : uint8_t { psPoint, psCircle, psCross, psBox };

// The options of nodes and node lists.
class TRenderOptionsNode : public TRenderOptions {
 public:
  // Node options of class T with the given shape and size.
  template <class T = TRenderOptionsNode>
  static std::unique_ptr<T> Create(TPointPaintShape AShape, int ASize) {
    auto options = TRenderOptions::Create<T>();
    options->SetShape(AShape, ASize);
    return options;
  }
  using TRenderOptions::Create;

  // Stores the shape and size; the line options of strings set more.
  virtual void SetShape(TPointPaintShape AShape, int ASize);
  // The base, then the shape (byte), size (Int32) and fill flag (byte),
  // read only while the stream holds more.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  // Paints one node at Point for printing and bitmaps.
  void Paint(const TPoint& Point, TColor BackgroundColour, QPainter& Canvas) const;

  int ValueIndex() const { return FValueIndex; }
  void SetValueIndex(int Value) { FValueIndex = Value; }

  bool FillArea = true;
  // Used by descendants; not made here.
  std::shared_ptr<TIntervalShading> IntervalData;
  TPointPaintShape Shape = psPoint;
  int32_t Size = 0;

 private:
  int FValueIndex = -1;
};
