// The base of the model documents that stand on terrain surfaces (the
// flow model's data among them): the model data root with the map
// projection of the model.
#pragma once

#include <memory>
#include <utility>

#include "core/ModelData.h"
#include "exchange/MapProjectionData.h"

class TModelDataSurface : public TModelData {
 public:
  // The projection data over the lookup of projection parameters (which
  // may be empty).
  explicit TModelDataSurface(TGetProjectionParams ProjectionParams)
      : Projection(std::make_unique<TProjectionData>(std::move(ProjectionParams))) {}

  std::unique_ptr<TProjectionData> Projection;
};
