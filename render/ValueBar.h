// The colour scale beside a shaded view: a vertical bar of the colours of a
// colouring from its minimum to its maximum, with value labels and lines.
// TValueBar holds what every value bar shares: its size (program-wide
// defaults in the settings file, scaled to the screen), the colouring shown,
// the value range, the pixel row of a value, the line settings and the
// labels. A concrete bar chooses its shader, builds its labels and draws.
#pragma once

#include <QString>
#include <limits>
#include <memory>
#include <vector>

#include "core/StreamData.h"
#include "core/Vars.h"
#include "render/GLRect.h"

class IGLUniformMatrix;
class IViewControl;
class TDoubleFormat;
class TIntervalRender;
class TStream;
class TVeskIniFile;

// The colour and width of a bar's lines. A new record takes the
// program-wide line defaults.
struct TValueBarLines {
  TValueBarLines();

  TColor Colour;
  int32_t Width;

  // Colour then width, Int32 each, for every file version.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream);

  // The program-wide line defaults in section "ValueBarLine": the colour
  // under the key root "Colour" ($C0C0C0) and "Width" (2). Bars that exist
  // keep their lines.
  static void ReadDefaultData(TVeskIniFile& IniFile);
  static void WriteDefaultData(TVeskIniFile& IniFile);
  static void Reset();
};

// One value label of a bar: the value and its text in the label format.
class TValueBarText {
 public:
  // Empty text, NaN value.
  TValueBarText() = default;
  // The format is not owned; it must outlive the label.
  static TValueBarText Create(float AValue, const TDoubleFormat* AFormat);

  float Value() const { return FValue; }
  // Stores the value and its text: empty for NaN (or without a format).
  void SetValue(float Value);
  const QString& Text() const { return FText; }

 private:
  const TDoubleFormat* Format = nullptr;
  QString FText;
  float FValue = std::numeric_limits<float>::quiet_NaN();
};

class TValueBar : public TGLRect {
 public:
  // A bar of class T after its InitialiseShader (which C++ does not
  // dispatch from the constructor). A GL context must be current.
  template <class T>
  static std::unique_ptr<T> Create(IViewControl* AOwner) {
    auto bar = std::make_unique<T>(AOwner);
    static_cast<TValueBar&>(*bar).InitialiseShader();
    return bar;
  }

  // At depth -1, owned by the view control AOwner, with the default size,
  // label colour and lines and its own "model", "projection" and "view"
  // matrices. Make bars through Create<T>.
  explicit TValueBar(IViewControl* AOwner);
  ~TValueBar() override;

  // Visible and showing a colouring.
  bool GetVisible() const override;
  virtual void SetOwner(IViewControl* Value) { FOwner = Value; }
  // Chooses the bar's shader.
  virtual void InitialiseShader() = 0;
  // Builds the labels of the colouring shown.
  virtual void UpdateText() = 0;
  // Draws the bar, its lines and labels.
  virtual void Render() = 0;

  // The bar's height in screen pixels: its set height, at most a quarter of
  // the owner's client height.
  int Height() const;
  void SetHeight(int Value) { FHeight = Value; }
  // The bar's width in screen pixels.
  int Width() const { return FWidth; }
  void SetWidth(int Value) { FWidth = Value; }
  // The pixel row of a value from the top of the bar: Height for the
  // minimum (and for any value of an empty range), 0 for the maximum.
  int GetY(float Elevation) const;

  const TLimits& ElevationRange() const { return FElevationRange; }
  void SetElevationRange(const TLimits& Value) { FElevationRange = Value; }
  // The colouring shown; not owned. Setting it rebuilds the labels.
  TIntervalRender* GLInterval() const { return FGLInterval; }
  void SetGLInterval(TIntervalRender* Value);
  IViewControl* Owner() const { return FOwner; }

  // The lines (colour, width) and the label colour, Int32 each, for every
  // file version. Reading a stream that ends before the block changes
  // nothing; one that ends inside it raises EReadError after taking the
  // fields it holds.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream);

  // The program-wide default size in section " ValueBar" ("Height" and
  // "Width", in screen pixels). Bars that exist keep their sizes.
  static void ReadDefaultData(TVeskIniFile& IniFile);
  static void WriteDefaultData(TVeskIniFile& IniFile);
  // Height Round(400 x s) and width Round(40 x s), s = pixels per inch / 192.
  static void Reset();

  std::shared_ptr<IGLUniformMatrix> UniformModel, UniformProjection, UniformView;
  TValueBarLines Lines;
  std::vector<TValueBarText> Text;
  TColor TextColour;

 private:
  TLimits FElevationRange;
  TIntervalRender* FGLInterval = nullptr;
  int FHeight;
  IViewControl* FOwner = nullptr;
  int FWidth;
};

// The program-wide defaults of new value bars.
struct TValueBarDefaults {
  // What the environment options offer; a settings file with a value
  // outside these gives the default.
  static constexpr int MinHeight = 25, MaxHeight = 500;
  static constexpr int MinWidth = 10, MaxWidth = 100;
  static constexpr int MinLineWidth = 0, MaxLineWidth = 15;

  int Height;          // screen pixels
  int Width;           // screen pixels
  TColor LabelColour;  // black
  TColor LineColour;   // $C0C0C0
  int LineWidth;       // 2
};

// Made on first use from the screen's pixel density.
TValueBarDefaults& ValueBarDefaults();
