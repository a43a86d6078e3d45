// A small model for the raise result tests: materials with throughput
// schedules, embankment results, and vector fills of given volume, rise,
// elevation and beach zones, gathered into sequences and raises.
#pragma once

#include <QByteArray>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/Stream.h"
#include "deposition/geometry/VectorFill.h"
#include "deposition/inputs/ArrayEmbankmentFill.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/BeachData.h"
#include "deposition/inputs/Material.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/RaiseFill.h"
#include "tests/deposition/run/OutputOptionTesting.h"

namespace RaiseFillTesting {

// 15 March 2023.
constexpr TDateTime Start = 45000;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// One vector fill: its sub-aerial and sub-aqueous volumes, its rise, its
// elevation, its vector (-1: none) and its beach zones as (zone, head
// elevation, length from the discharge point).
struct TFillShape {
  double SubAerial = 0;
  double Height = 0;
  double Z = 100;
  int VectorID = -1;
  double SubAqueous = 0;
  std::vector<std::tuple<TProfileType, double, double>> Zones = {};
};

struct TRaiseModel {
  // A material of one density in every zone with (day from Start, tonnes
  // a day) rows.
  TMaterial* AddMaterial(double Density, std::vector<std::pair<double, double>> Rows) {
    auto* material = dynamic_cast<TMaterial*>(Materials.AddNew(0));
    material->SubAerialDensity = material->SubAqueousDensity = material->CycloneDensity = Density;
    for (const auto& [day, rate] : Rows) {
      auto* row = static_cast<TThroughput*>(material->Add());
      row->StartDate = Start + day;
      row->Throughput = rate;
    }
    return material;
  }

  std::unique_ptr<TVectorFill> Fill(TMaterial* Material, const TFillShape& Shape) {
    TVectorData data;
    data.VectorID = Shape.VectorID;
    data.ElevRaise = Shape.Height;
    data.VectorCoOrd = TCoOrd(10, 20, Shape.Z);
    data.Material = Material;
    data.Materials = &Materials;
    auto fill = std::make_unique<TVectorFill>(data);
    fill->FillSubAerial.Fill.Volume = Shape.SubAerial;
    fill->FillSubAerial.Fill.AreaPlan = Shape.SubAerial / 2;
    fill->FillSubAqueous.Fill.Volume = Shape.SubAqueous;
    if (!Shape.Zones.empty()) {
      auto zones = std::make_unique<TComplexBeachData>();
      for (const auto& [type, head, length] : Shape.Zones) {
        TBeachData* zone = zones->Add();
        zone->ProfileType = type;
        zone->StartElevation = head;
        zone->EndChainage = length;
      }
      fill->SetComplexBeachData(std::move(zones));
    }
    return fill;
  }

  std::unique_ptr<TSequenceFill> Sequence(TMaterial* Material, const std::vector<TFillShape>& Shapes) {
    auto sequence = std::make_unique<TSequenceFill>(&Materials);
    for (const TFillShape& shape : Shapes) sequence->Add(Fill(Material, shape));
    return sequence;
  }

  TArrayMaterial Materials{nullptr};
  TArrayEmbankmentFill Embankments;
};

template <class F>
QByteArray Bytes(F Write) {
  TMemoryStream stream;
  Write(stream);
  return QByteArray(reinterpret_cast<const char*>(stream.Bytes().data()), static_cast<qsizetype>(stream.Size()));
}

template <class T>
QByteArray Raw(T Value) {
  return QByteArray(reinterpret_cast<const char*>(&Value), sizeof(T));
}

inline TMemoryStream StreamOf(const QByteArray& Bytes) {
  return TMemoryStream(std::vector<uint8_t>(Bytes.begin(), Bytes.end()));
}

}  // namespace RaiseFillTesting
