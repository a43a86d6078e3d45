// Number formats of the deposition node grids, one per column.
//
// TDepositionLineDataFormats (a line's columns): x, y, z, material (3),
// vector slope (4), raise elevation (5), order (6).
// TVectorDepositionNodeDataFormats (the point list and plain node lists):
// the same with the angle at 6 and the order at 7.
//
// Stored form: x, y, z as the node set stores them, then the material,
// slope and raise formats (integer formats store nothing), then for the
// point set the angle. The order format is not stored: it reads back with
// its default decimals.
#pragma once

#include <functional>
#include <memory>

#include "geometry/NodeFormats.h"

class TDepositionLineDataFormats : public T3DNodeDataFormats {
 public:
  TDepositionLineDataFormats();

  int Count() const override { return T3DNodeDataFormats::Count() + 4; }
  TDoubleFormat* GetFormatDouble(int DataIndex) override;
  TIntegerFormat* GetFormatInteger(int DataIndex) override;
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  TIntegerFormat& Material() const { return *FMaterial; }
  TDoubleFormat& Order() const { return *FOrder; }
  TIntegerFormat& RaiseElevation() const { return *FRaiseElevation; }
  TIntegerFormat& VectorSlope() const { return *FVectorSlope; }

 private:
  std::unique_ptr<TIntegerFormat> FMaterial;
  std::unique_ptr<TIntegerFormat> FVectorSlope;
  std::unique_ptr<TIntegerFormat> FRaiseElevation;
  std::unique_ptr<TDoubleFormat> FOrder;
};

class TVectorDepositionNodeDataFormats : public TDepositionLineDataFormats {
 public:
  TVectorDepositionNodeDataFormats();

  int Count() const override { return TDepositionLineDataFormats::Count() + 1; }
  // The deposition node dialog the program installs; without one, the
  // generic format editor.
  void Edit() override;
  // 6 the angle, 7 the order; others as the line set.
  TDoubleFormat* GetFormatDouble(int DataIndex) override;
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) override;

  TGeneralDoubleFormat& Angle() const { return *FAngle; }

 private:
  std::unique_ptr<TGeneralDoubleFormat> FAngle;
};

// How TVectorDepositionNodeDataFormats::Edit shows its dialog; answers the
// editor it replaces.
using TDepositionNodeFormatsEditor = std::function<bool(TVectorDepositionNodeDataFormats& Formats)>;
TDepositionNodeFormatsEditor SetDepositionNodeFormatsEditor(TDepositionNodeFormatsEditor Editor);
