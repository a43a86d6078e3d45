// The legend of a view: a translucent box in the upper-right corner of the
// owner control with a stack of parts drawn from top to bottom (a title and
// colour bars), drawn last, over everything. TLegendValueBar is the part
// that shows one value bar under a title, with value labels beside the bar
// and tick lines across it.
//
// Pixel positions are whole pixels of the owner, x to the right and y down;
// sizes given as multiples of s are scaled by ScreenHalfScale (pixels per
// inch / 192) and rounded when set.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/Vars.h"
#include "render/LegendText.h"

class IGLUniformMatrix;
class IShader;
class TGLBO;
class TGLClearArea;
class TIntervalRender;
class TValueBar;
class TVeskIniFile;

// The program-wide defaults of new legends (section "Legend" of the
// settings file); legends that exist keep their settings.
struct TLegendDefaults {
  TColor Colour = 0xFFFFFF;
  float Transparency = 0.3f;
  bool Visible = true;

  static TLegendDefaults& Current();
  // "Colour" (three keys), "Transparency" and "Visible", with the start
  // values as defaults.
  static void ReadDefaultData(TVeskIniFile& IniFile);
  static void WriteDefaultData(TVeskIniFile& IniFile);
  // Back to the start values.
  static void Reset();
};

class TLegend : public TLegendCore {
 public:
  // Visibility, colour and transparency from the shared defaults, padding
  // 10 s, margins 20 s. A GL context must be current.
  explicit TLegend(IViewControl* AOwner);
  ~TLegend() override;

  // The legend owns the part from then on.
  void Add(std::unique_ptr<TLegendContent> ContentItem);
  int Count() const { return static_cast<int>(Content.size()); }
  TLegendContent* Items(int Index) const { return Content.at(static_cast<size_t>(Index)).get(); }

  // The visible parts' heights together plus the top and bottom padding.
  int GetHeight() const override;
  // The widest visible part plus the left and right padding.
  int GetWidth() const override;
  // The legend's flag, and some part after the title is visible.
  bool GetVisible() const override;
  // The flag, the background's visibility, then OnSetVisible.
  void SetVisible(bool Value) override;
  void SetOwner(IViewControl* Value) override;
  void Invalidate() override;
  // True when a part after the first (the title) is visible: a title alone
  // is not worth a legend.
  bool HasVisibleContent() const;
  // (owner width - right margin - (left + right padding) - width, top margin).
  TPoint GetTopLeft() const;
  // The box drawn behind the parts, in pixels of the owner: from the top
  // left corner, the width and height with the padding added once more.
  TRect GetBoxRect() const;
  // The background, then each visible part in its rectangle; the depth test
  // is off while the legend draws and on again afterwards. Nothing when not
  // visible.
  void Render();

  TColor GetColour() const;
  void SetColour(TColor Value);
  float GetTransparency() const;
  void SetTransparency(float Value);

  // The core record (visibility, padding), the margins (four Int32), then
  // the background (colour Int32, transparency Single).
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  std::unique_ptr<TGLClearArea> ClearArea;
  IShader* Shader = nullptr;
  std::shared_ptr<IGLUniformMatrix> UniformModel, UniformProjection, UniformView;
  std::vector<std::unique_ptr<TLegendContent>> Content;
  TLegendRect Margins;
  std::function<void(bool)> OnSetVisible;

 protected:
  void SetDefaultVisible() override;
};

class TLegendValueBar : public TLegendText {
 public:
  // Shows AValueBar (not owned; may be nullptr); visible as the shared
  // value-bar default says. A GL context must be current.
  TLegendValueBar(IViewControl* AOwner, TValueBar* AValueBar);
  ~TLegendValueBar() override;

  // The program-wide visibility of new value-bar parts: section " ValueBar",
  // key "Visible", true when the settings hold nothing.
  static bool& DefaultVisible();
  static void ReadDefaultData(TVeskIniFile& IniFile);
  static void WriteDefaultData(TVeskIniFile& IniFile);
  static void Reset() { DefaultVisible() = true; }

  // 0 without a bar; else the title, the bar and the top and bottom padding.
  int GetHeight() const override;
  // 0 without a bar; else the larger of the bar, the widest label and the
  // left and right padding together, and the title's width.
  int GetWidth() const override;
  // The part's flag and a visible bar that shows a colouring.
  bool GetVisible() const override;
  void SetOwner(IViewControl* Value) override;
  // The title, the bar, the labels (every k-th, k from GetTextInterval) and
  // the tick lines across the bar when its line width is above 0.
  void Render(const TRect& LegendRect) override;
  // The TLegendText record, the text padding (four Int32), then the title's
  // TLegendText record.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  TIntervalRender* GetGLInterval() const;
  // The title becomes the colouring's title, then the bar shows it.
  void SetGLInterval(TIntervalRender* Value);
  TValueBar* ValueBar() const { return FValueBar; }
  void SetValueBar(TValueBar* Value) { FValueBar = Value; }
  TLegendTitle& GetTitle() const { return *Title; }

  // Every k-th label is drawn, so that labels do not overlap: 0 without
  // labels; with h = bar height / labels (rounded), 50 for h = 0, else the
  // label's character height in pixels / h, rounded, at least 1.
  int GetTextInterval() const;
  static int TextInterval(int LabelCount, int BarHeight, float CharPixels);
  // The widest label in pixels.
  int MaxLabelWidth() const;
  // The segments across the bar at each label's row, in the owner's clip
  // units, for a bar whose top left corner is at Origin (pixels).
  std::vector<float> TickVertices(TPoint Origin) const;

  std::unique_ptr<TGLBO> BOLines;
  IShader* ShaderVertex = nullptr;
  TLegendRect TextPadding;

 protected:
  void SetDefaultPadding() override;
  void SetDefaultVisible() override;

 private:
  TValueBar* FValueBar = nullptr;
  std::unique_ptr<TLegendTitle> Title;
};
