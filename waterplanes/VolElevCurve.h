// Volume-elevation (stage-capacity) curves: ordered points, each giving for
// one elevation the volume below it, the plan area of the footprint there
// and two sloped areas. TVolElevCurvePlane is the pond curve every water
// plane owns (water volume, wetted plan area and basin slope area at a
// series of water levels); TVolElevCurve is the general curve the surface
// editor builds from cut or fill volumes, which also has the sloped area of
// the model surface.
//
// A point keeps AreaPlan, Volume and Elevation in its coordinate (x, y, z),
// so it streams as a node; in a graph it stands at (Volume, Elevation).
// Curves are node strings of the list framework: grids, clipboard, print,
// graphs and the string's stored form. Their field formats are the two
// format sets below.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <span>
#include <vector>

#include "core/FormatData.h"
#include "geometry/ListNode3DLine.h"
#include "geometry/Node3D.h"

class TFillData;

class TVolElevData : public T2DNode {
 public:
  TVolElevData() = default;

  double AreaPlan() const { return CoOrd.x; }
  void SetAreaPlan(double Value) { CoOrd.x = Value; }
  double Volume() const { return CoOrd.y; }
  void SetVolume(double Value) { CoOrd.y = Value; }
  double Elevation() const { return CoOrd.z; }
  void SetElevation(double Value) { CoOrd.z = Value; }

  // Elevation := Elevation; the four areas and the volume from the Cut (or
  // Fill) part of FillData.
  void AssignCut(double AElevation, const TFillData& FillData);
  void AssignFill(double AElevation, const TFillData& FillData);

  // Elevation, AreaPlan, AreaSlopeBase, AreaSlopeModel (only while the
  // program-wide SurfaceSlopeColumn is on), Volume: general numbers in the
  // user's number settings, joined by tabs.
  QString GetText() const override;
  // The same values with four decimals, one cell each.
  QStringList PrintText() const override;
  // The node's stored form (x AreaPlan, y Volume, z Elevation), then from
  // 1.11 AreaSlopeBase. AreaSlopeModel is never stored.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;
  using T2DNode::StreamData;
  // In the graph plane: (Volume - x)^2 + (Elevation - y)^2.
  double Dist2DSqr(const TCoOrd& ACoOrd) const override;
  TCoOrd ValueCoOrd(int ValIndex) const override;
  TPoint3D glCoOrds() const override;
  // "Elevation", "Plan Area", "Basin Slope Area", "Volume" ("#,##0.000").
  void SetProperties(TValueListStrings& Editor) override;
  // Reads those rows back (Plan Area, Basin Slope Area, Volume, Elevation
  // in that order); a row without a number raises EConvertError, the rows
  // before it kept.
  void GetProperties(TValueListStrings& Editor) override;

  TVolElevData* Next() const { return static_cast<TVolElevData*>(TData::Next()); }
  TVolElevData* Previous() const { return static_cast<TVolElevData*>(TData::Previous()); }

  double AreaSlopeBase = 0;
  double AreaSlopeModel = 0;

  // Whether point texts carry the surface slope area column; a curve sets
  // it from its own kind before it builds clipboard or print texts (UI
  // thread).
  static inline bool SurfaceSlopeColumn = false;
};

// The pond curve's formats: Elevation, AreaPlan, AreaSlopeBase, Volume.
class TVolumeElevationFormatsPlane : public TFormatData {
 public:
  TVolumeElevationFormatsPlane();

  int Count() const override { return 4; }
  // The sets cannot be edited: a warning, nothing changed.
  void Edit() override;
  TDoubleFormat* GetFormatDouble(int DataIndex) override;
  // Elevation and AreaPlan (1.8), AreaSlopeBase (1.10), Volume (1.8).
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  std::unique_ptr<TDoubleFormat> Elevation;
  std::unique_ptr<TDoubleFormat> AreaPlan;
  std::unique_ptr<TDoubleFormat> AreaSlopeBase;
  std::unique_ptr<TDoubleFormat> Volume;
};

// The general curve's formats: the pond's and AreaSlopeModel (field 3),
// which is never stored.
class TVolumeElevationFormats : public TVolumeElevationFormatsPlane {
 public:
  TVolumeElevationFormats();

  int Count() const override { return 5; }
  TDoubleFormat* GetFormatDouble(int DataIndex) override;

  std::unique_ptr<TDoubleFormat> AreaSlopeModel;
};

class TVolElevCurve : public T2DLineNodeList {
 public:
  TVolElevCurve();

  std::unique_ptr<TListData> NewList() const override;
  std::unique_ptr<TData> NewData() override;
  void InitialiseDataFormats() override;
  QString Descriptor() const override { return QStringLiteral("Volume Elevation"); }

  TVolElevData* GetBaseData() const { return static_cast<TVolElevData*>(TListData::BaseData()); }
  TVolElevData* GetFinalData() const { return static_cast<TVolElevData*>(TListData::FinalData()); }
  TVolElevData* Point(int Index) const { return static_cast<TVolElevData*>(Items(Index)); }

  // One point per index, AssignCut (AssignFill) from the elevation and the
  // fill data of that index; FillData at least as long as Elevations.
  void AddCutData(std::span<const double> Elevations, std::span<const TFillData* const> FillData);
  void AddFillData(std::span<const double> Elevations, std::span<const TFillData* const> FillData);
  TVolElevData* AddFill(double Elevation, const TFillData& FillData);
  // Appends a point (the list owns it).
  TVolElevData* AddPoint(std::unique_ptr<TVolElevData> Point);

  // The first and the last point's elevation (the points are in rising
  // elevation); NaN for an empty curve.
  double MinElevation() const;
  double MaxElevation() const;

  // Axis 1 "Volume", axis 2 "Elevation", others empty.
  QString alLabel(int Axis) override;
  QString GetColHeading(int Col) const override;
  QStringList FieldHeadings() const override;
  bool ColHeadingActive(int Col) const { return Col != 3 || HasSurfaceSlopeArea(); }
  // The field of point Record (from 1) in its column's format; empty outside
  // the curve.
  QString FieldToString(int Record, int Field) override;
  // The curve grows to Record points, then the text is parsed with the
  // column's format (EConvertError on bad text).
  void StringToField(int Record, int Field, const QString& Text) override;
  QString ClipboardString() override;
  TPrintTable PrintStrings() override;
  // Volume across x and elevation up y (z from its infinite start); the
  // node list's NaN box for an empty curve.
  TLocationLimits CoOrdLimits(int Index) override;
  // The same over (Volume, Elevation, 0).
  TLocationLimits RenderLimits(int Index) override;
  void SetProperties(TValueListStrings& Editor) override;
  void GetProperties(TValueListStrings& Editor) override;
  // Grids may not edit, add, delete or insert points.
  bool Supports(TDataListFunction Value) const override;
  bool CanAudit() const override { return false; }
  bool CanReverseNodeOrder() const override { return false; }
  bool CanSetSlope() const override { return false; }
  virtual bool HasSurfaceSlopeArea() const { return true; }

 protected:
  // The point field shown in grid column Col; nullptr outside the columns.
  virtual double* FieldOf(TVolElevData& Point, int Col) const;
};

class TVolElevCurvePlane : public TVolElevCurve {
 public:
  std::unique_ptr<TListData> NewList() const override;
  void InitialiseDataFormats() override;
  QString GetColHeading(int Col) const override;
  QStringList FieldHeadings() const override;
  bool HasSurfaceSlopeArea() const override { return false; }

 protected:
  double* FieldOf(TVolElevData& Point, int Col) const override;
};
