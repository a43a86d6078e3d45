// The choice of what a DXF import takes, seen by the importing model lists.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Vars.h"

class IDXFEntity;

// Whether 3D faces become nodes or elements of the importing model.
enum T3DImportFaceOption : uint8_t { ifoNodes, ifoElements };

class IDXFImportEntities {
 public:
  virtual ~IDXFImportEntities() = default;
  virtual T3DImportFaceOption GetImportFaceOption() const = 0;
  // Each returns the entity's coordinates, or nothing when the entity's type
  // or layer is not to be imported.
  virtual std::vector<TCoOrd> Import3DFace(const IDXFEntity& Entity) = 0;
  virtual std::vector<TCoOrd> ImportLine(const IDXFEntity& Entity) = 0;
  virtual std::vector<TCoOrd> ImportLWPolyline(const IDXFEntity& Entity) = 0;
  virtual std::vector<TCoOrd> ImportPoint(const IDXFEntity& Entity) = 0;
  virtual std::vector<TCoOrd> ImportPolyline(const IDXFEntity& Entity) = 0;
  virtual std::vector<TCoOrd> ImportVertex(const IDXFEntity& Entity) = 0;
};
