// Contour settings: the minor and major intervals, their origin and offset,
// optional limits of the contoured range, and the minor and major pens. They
// decide which contour values exist and which of them are major.
#pragma once

#include <QString>
#include <array>
#include <vector>

#include "core/HelperVCL.h"
#include "core/StreamData.h"
#include "core/VectorTypes.h"
#include "core/Vars.h"

class TValueListStrings;

class TDataContour : public IStreamData {
 public:
  TDataContour();
  virtual ~TDataContour() = default;

  // Property lines: Descriptor + " Minor Contour Interval", the minor pen's
  // lines under Descriptor + " Minor Contour", then the same for the major
  // contours. Nothing happens without an editor.
  virtual void GetPropertyEditorData(const QString& Descriptor, TValueListStrings* ValueEditor);
  virtual void SetPropertyEditorData(const QString& Descriptor, TValueListStrings* ValueEditor);
  // The limits, the stored intervals, the offset and the origin (read only
  // while the stream holds more), then the minor and major pens.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  // Whether Value lies on a major contour counted from MajorContourOrigin;
  // False for NaN. Values a rounding error away from a multiple (0.6 at an
  // interval of 0.2) are major.
  bool IsMajorContour(double Value) const;
  const TPen& ContourPen(double Value) const { return IsMajorContour(Value) ? FMajorContourPen : FMinorContourPen; }
  // Clips a (minimum, maximum) pair to the limits in use and moves each end
  // onto the contour grid counted from StartOffset, toward StartOffset.
  // Changes the pair in place and answers it.
  std::vector<double>& GetLimits(std::vector<double>& ValueLimits) const;
  // The same on a pair (no array per triangle when a million are contoured).
  void GetLimits(double& Lo, double& Hi) const;
  // NumberOfContours contours from MinValue to MaxValue, the range being the
  // major interval; fewer than 2 count as 2.
  void SetContourIntervals(double MinValue, double MaxValue, int NumberOfContours);
  // Copies the pens, offsets, origin, limits and intervals; nothing for nullptr.
  void Assign(const TDataContour* ContourData);

  // Never below 0.01 and 0.05 when read; setting the same value (Double
  // tolerance) changes nothing, another sets DataChanged.
  double MinorInterval() const;
  void SetMinorInterval(double Value);
  double MajorInterval() const;
  void SetMajorInterval(double Value);
  // The stored intervals, as they are kept and stored.
  double StoredMinorInterval() const { return FMinorInterval; }
  double StoredMajorInterval() const { return FMajorInterval; }

  TPen& MinorContourPen() { return FMinorContourPen; }
  const TPen& MinorContourPen() const { return FMinorContourPen; }
  TPen& MajorContourPen() { return FMajorContourPen; }
  const TPen& MajorContourPen() const { return FMajorContourPen; }

  double MajorContourOrigin = 0;
  double StartOffset = 0;
  double StartValue = 0;
  double EndValue = 10000.0;
  bool UseStartValue = false;
  bool UseEndValue = false;
  TContourType ContourType = ctValue;
  bool DataChanged = false;

 private:
  TPen FMinorContourPen;
  TPen FMajorContourPen;
  double FMinorInterval = 1.0;
  double FMajorInterval = 5.0;
};

// One contour segment as the surface's contouring produces it.
struct TContourLine {
  TPoint3D StartCoOrd;
  TPoint3D EndCoOrd;

  static TContourLine Create(const TPoint3D& AStartPoint, const TPoint3D& AEndPoint) { return {AStartPoint, AEndPoint}; }
  // The z of the start.
  double Elevation() const { return StartCoOrd.Z; }
  // Start x, y, z, then end x, y, z: the vertex-buffer form.
  std::vector<float> glCoOrds() const;
  void SetStartCoOrd(const TCoOrd& CoOrd) { StartCoOrd = CoOrd.GLCoOrd(); }
  void SetEndCoOrd(const TCoOrd& CoOrd) { EndCoOrd = CoOrd.GLCoOrd(); }
  // The two points as Double coordinates, start first.
  std::array<TCoOrd, 2> ToEdgeCoOrds() const { return {TCoOrd(StartCoOrd), TCoOrd(EndCoOrd)}; }
};

std::vector<std::array<TCoOrd, 2>> ContourLinesToEdgeCoOrds(const std::vector<TContourLine>& Lines);
