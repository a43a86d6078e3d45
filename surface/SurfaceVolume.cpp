// The measures of a surface against another surface or over its own
// triangles: grid and TIN volumes (this surface the model, the other the
// base), value volumes, and the plan area of the triangles of a slope range.
#include "surface/BoundData.h"
#include "surface/GridFill.h"
#include "surface/Surface.h"

std::unique_ptr<TFillData> TSurface::GridVolume(double GridSpacing, ISurface* Surface, const IUpdateUIPtr& UpdateUI,
                                                const std::function<bool(const TCoOrd&)>& BoundaryTest) {
  CheckEdit();
  if (!Surface) return nullptr;
  Surface->WorkState().CheckEdit();
  TGridFillArray grid;
  grid.GenerateGridData(GridSpacing, *this, *Surface, BoundaryTest, UpdateUI);
  return grid.GetFill(UpdateUI);
}

std::vector<std::unique_ptr<TFillData>> TSurface::TINVolume(std::span<const double> Elevations, ISurface* BaseSurface,
                                                            const IUpdateUIPtr& UpdateUI) {
  CheckEdit();
  if (!BaseSurface || !BaseSurface->GetElements()) return {};
  BaseSurface->WorkState().CheckEdit();
  return FElements->TINVolume(Elevations, *BaseSurface->GetElements(), UpdateUI);
}

void TSurface::TINVolume(TFillData* FillData, std::span<const double> Elevations, ISurface* BaseSurface,
                         const IUpdateUIPtr& UpdateUI) {
  if (!FillData || !BaseSurface) return;
  const std::vector<std::unique_ptr<TFillData>> fills = TINVolume(Elevations, BaseSurface, UpdateUI);
  if (fills.empty()) return;
  // The record of the last elevation, whole: its slope-area totals are those
  // of the same cut and fill (the sums of their parts), never what the
  // record held before.
  const TFillData& last = *fills.back();
  FillData->Assign(last);
  FillData->AreaSlopeBase = last.Cut.AreaSlopeBase + last.Fill.AreaSlopeBase;
  FillData->AreaSlopeModel = last.Cut.AreaSlopeModel + last.Fill.AreaSlopeModel;
}

double TSurface::ValueVolume(int Index) {
  CheckEdit();
  return FElements->ValueVolume(Index);
}

double TSurface::ValueCutVolume(int Index) {
  CheckEdit();
  return FElements->ValueCutVolume(Index);
}

double TSurface::ValueFillVolume(int Index) {
  CheckEdit();
  return FElements->ValueFillVolume(Index);
}

double TSurface::SlopeArea(const TBoundData& BoundData) {
  CheckEdit();
  double sum = 0;
  for (const TElementSurface* element = FElements->GetBaseData(); element; element = element->Next())
    if (BoundData.SlopeInBounds(element->Slope())) sum += element->Area2D();
  return sum;
}
