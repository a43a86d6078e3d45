// What every part of a view's legend shares: its padding, visibility and
// owner control, the mapping of the owner's pixels to GL clip units, and the
// stored form of those settings. Sizes are pixels of a 192 pixels-per-inch
// layout, scaled to the screen.
#pragma once

#include "core/StreamData.h"
#include "core/VectorTypes.h"

class IViewControl;
class TStream;

// Padding around a legend part, in pixels.
struct TLegendRect {
  int32_t Top = 0, Left = 0, Bottom = 0, Right = 0;

  static TLegendRect Create(int ALeft, int ARight, int ATop, int ABottom) { return {ATop, ALeft, ABottom, ARight}; }
  TPoint TopLeft() const { return {Left, Top}; }
  // The vertical and horizontal padding together.
  int Height() const { return Top + Bottom; }
  int Width() const { return Left + Right; }
  // Top, Left, Bottom, Right as Int32, for every file version.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream);

  friend bool operator==(const TLegendRect&, const TLegendRect&) = default;
};

// Each side times Scale, rounded half to even.
TLegendRect operator*(float Scale, const TLegendRect& Rect);

class TLegendCore {
 public:
  // Visible, padding 10 on every side (scaled). A derived class that
  // overrides a default applies it again in its own constructor, where its
  // overrides are in force.
  explicit TLegendCore(IViewControl* AOwner);
  virtual ~TLegendCore() = default;
  TLegendCore(const TLegendCore&) = delete;
  TLegendCore& operator=(const TLegendCore&) = delete;

  // Pixels.
  virtual int GetHeight() const = 0;
  virtual int GetWidth() const = 0;
  virtual bool GetVisible() const { return FVisible; }
  virtual void SetVisible(bool Value) { FVisible = Value; }
  IViewControl* GetOwner() const { return FOwner; }
  virtual void SetOwner(IViewControl* Value) { FOwner = Value; }
  // Asks the part to rebuild what it derives from its settings; nothing here.
  virtual void Invalidate() {}

  TLegendRect GetPadding() const { return FPadding; }
  void SetPadding(const TLegendRect& Value) { FPadding = Value; }

  // A pixel distance across and down the owner as a distance in clip units
  // (0 without an owner; an owner of zero size gives infinities).
  float glX(int X) const;
  float glY(int Y) const;
  // A pixel position from the owner's top-left corner as a clip-space point
  // at depth 1: (0, 0) is (-1, 1, 1), (Width, Height) is (1, -1, 1).
  TPoint3D glCoOrd(TPoint P) const;
  // The owner's width over its height; 1 without an owner.
  float AspectRatio() const;

  // Visibility (one byte), then the padding. A stream that ends before them
  // (a file written before legends were stored) leaves both as they are.
  virtual void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream);

 protected:
  virtual void SetDefaultPadding();
  virtual void SetDefaultVisible() { SetVisible(true); }
  // Runs the default-setting operations as the actual class defines them.
  void ApplyDefaults();

 private:
  IViewControl* FOwner = nullptr;
  TLegendRect FPadding;
  bool FVisible = true;
};
