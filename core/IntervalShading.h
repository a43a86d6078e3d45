// Colouring by value: a colour blended between a start colour at a start
// elevation and an end colour at an end elevation. Surfaces, water planes
// and node value arrays are shaded this way; value bars read any colouring
// through TIntervalRender. The two program-wide default colour pairs live in
// the shading colours file "VeskShading.ini".
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/StreamData.h"
#include "core/VectorTypes.h"
#include "core/Vars.h"

class TValueListStrings;

enum TIntervalOption : uint8_t { ioElevation, ioElevationDifference, ioElevationDifferenceNotZero };

struct TIntervalElevation {
  TColor Colour = 0;
  float Elevation = 0;

  static TIntervalElevation Create(TColor AColour, float AElevation) { return {AColour, AElevation}; }
  friend bool operator==(const TIntervalElevation&, const TIntervalElevation&) = default;
};

// What a value bar needs of any colouring.
class TIntervalRender {
 public:
  virtual ~TIntervalRender() = default;

  virtual std::vector<TIntervalElevation> Intervals() const = 0;
  virtual float MaxValue() const = 0;
  virtual float MinValue() const = 0;
  virtual QString Title() const = 0;

  float Delta() const { return MaxValue() - MinValue(); }
  // The label step of a value bar: a whole number of the decade that holds
  // a tenth of the range (25 gives 3, 250 gives 30, 0.5 gives 0.05). A range
  // that runs downwards counts by its width; an empty or not finite one
  // gives 1.
  float LegendInterval() const;
};

// The per-vertex element of the normal-and-colour buffers: the normal, then
// the colour, six Singles (24 bytes) without padding.
struct TNormalColour {
  TPoint3D Normal;
  TVector Colour;

  // The Double normal stored as Singles, the colour as it is.
  static TNormalColour Create(const TCoOrd& ANormal, const TVector& AColour);
  // A Single normal and a red, green, blue colour (0 to 1).
  static TNormalColour Create(const TPoint3D& ANormal, const TPoint3D& AColour) {
    return {ANormal, TVector{AColour.X, AColour.Y, AColour.Z}};
  }
  // The six Singles as one array.
  const float* Data() const { return &Normal.X; }
};

static_assert(sizeof(TNormalColour) == 24, "six Singles without padding");

// The data range of value ValueIndex as (minimum, maximum); empty when there
// is none.
using TZRange = std::function<std::vector<float>(int ValueIndex)>;

class TIntervalShading : public TIntervalRender, public IStreamData {
 public:
  // Default colours and the elevations 0 to 100, 50 intervals, unchanged.
  explicit TIntervalShading(TIntervalOption AOption);

  std::vector<TIntervalElevation> Intervals() const override;
  float MaxValue() const override { return FEndElevation; }
  float MinValue() const override { return FStartElevation; }
  // "Elevation" for ioElevation, "Depth" for the other options.
  QString Title() const override;

  // The colours of DefaultShadingColours() and the elevations 0 and 100,
  // through the setters.
  void Initialise();
  // False while the elevations are 0 and 100 (Single tolerance) and the
  // colours are the default pair, either as it is now or as it was when
  // Initialise ran: callers then shade from the data's range. Default
  // colours chosen since do not make a shading nobody set look set.
  bool Initialised() const;
  // Copies colours, elevations and the interval count; DataChanged and
  // Option stay.
  void AssignFrom(const TIntervalShading& IntervalData);
  // Start and end from elements 0 and 1.
  void SetColours(const std::vector<TColor>& Colours);
  void SetElevations(const std::vector<float>& Elevations);
  void SetShading(const std::vector<float>& Elevations, const std::vector<TColor>& Colours);

  // The blended colour at Elevation: the start colour for NaN, the nearer
  // end colour beyond either end, the midway colour when start and end
  // elevations are the same. Only reads: safe in parallel loops.
  TColor InterpolateColour(double Elevation) const;

  // Shows the "Shading" dialog for this shading (descriptor "Depth"); Update
  // redraws the views after each change.
  void Edit(int ValueIndex, const TZRange& ZRange, const std::function<void()>& Update);

  // Property lines: Descriptor, a blank, then " Shading Min Elev", " Shading
  // Min Elev Colour", " Shading Max Elev", " Shading Max Elev Colour".
  // Nothing happens without an editor.
  void GetPropertyEditorData(const QString& Descriptor, TValueListStrings* Editor);
  void SetPropertyEditorData(const QString& Descriptor, TValueListStrings* Editor);

  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  bool DataChanged() const { return FDataChanged; }
  void SetDataChanged(bool Value) { FDataChanged = Value; }
  TColor StartColour() const { return FStartColour; }
  void SetStartColour(TColor Value);
  TColor EndColour() const { return FEndColour; }
  void SetEndColour(TColor Value);
  float StartElevation() const { return FStartElevation; }
  void SetStartElevation(float Value);
  float EndElevation() const { return FEndElevation; }
  void SetEndElevation(float Value);
  int IntervalCount() const { return FIntegerCount; }
  void SetIntervalCount(int Value);
  // |EndElevation - StartElevation| / IntervalCount; 0 without intervals.
  double ElevationInterval() const { return FElevationInterval; }

  TIntervalOption Option;

 private:
  void UpdateElevationInterval();

  bool FDataChanged = false;
  // The default pair that Initialise gave.
  TColor FInitialStartColour = 0, FInitialEndColour = 0;
  TColor FEndColour = 0;
  float FEndElevation = 0;
  int32_t FIntegerCount = 50;
  TColor FStartColour = 0;
  float FStartElevation = 0;
  double FElevationInterval = 0;
};

// A colour pair: index 0 the low colour, 1 the high colour.
using TShadingColours = std::array<TColor, 2>;

// The program-wide pairs: elevation shading, and value shading of
// deposition results.
TShadingColours& DefaultShadingColours();
TShadingColours& DefaultValShadingColours();
// A pair as a new two-element array.
std::vector<TColor> ShadingColourArray(const TShadingColours& Colours);

// The shading colours file, opened for each read or write of a pair.
extern const QString ShadingColoursFileName;
// Reads a pair from Section ("LowColRed" ... "HighColBlue"); a missing file
// or key gives the default's channel.
void ReadShadingColours(TShadingColours& Colours, TColor DefaultLow, TColor DefaultHigh, const QString& Section);
// Raises EFileError when the file cannot be written.
void WriteShadingColours(const TShadingColours& Colours, const QString& Section);
// Program start: reads "DefaultShading" and "DefaultValShading" into the two
// pairs. Program end: writes them back in the same order.
void InitialiseShadingColours();
void FinaliseShadingColours();

// How model code shows the "Shading" dialog; the program installs the
// dialog at start-up. Without one, Edit does nothing. The setter answers
// the editor it replaces.
using TIntervalShadingEditor = std::function<void(TIntervalShading& Shading, int ValueIndex, const QString& Descriptor,
                                                  const TZRange& ZRange, const std::function<void()>& Update)>;
TIntervalShadingEditor SetIntervalShadingEditor(TIntervalShadingEditor ShadingEditor);
