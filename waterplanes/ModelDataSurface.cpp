/*
 * Hands drawing, KML and LandXML work to the arrays a model may hold. The constructor decides
 * whether those arrays exist, and the base operations test the pointers, so a model without them
 * draws and exports nothing. Surfaces and ponds reach the render as shared pointers, strings as
 * bare ones.
 */
#include "waterplanes/ModelDataSurface.h"

#include "core/HelperVCL.h"
#include "render/IGLRender.h"
#include "surface/ArraySurface.h"
#include "surface/DTMStrings.h"
#include "waterplanes/ArraySurfacePlaneVol.h"

namespace {

// A drawable the render shares but does not own.
std::shared_ptr<IRender> Unowned(IRender* Render) { return std::shared_ptr<IRender>(std::shared_ptr<IRender>(), Render); }

}  // namespace

TModelDataSurface::TModelDataSurface(TGetProjectionParams ProjectionParams, bool WithArrays)
    : Projection(std::make_unique<TProjectionData>(std::move(ProjectionParams))) {
  if (!WithArrays) return;
  Surfaces = std::make_unique<TArraySurface>();
  Strings = std::make_unique<TArrayDTMString>();
  Ponds = std::make_unique<TArraySurfacePlaneVol>(std::vector<TColor>{clAqua, clNavy});
}

// Defined here because the header only forward-declares the array classes, and unique_ptr needs
// complete types to delete them.
TModelDataSurface::~TModelDataSurface() = default;

void TModelDataSurface::RenderAddData(IGLRender& GLRender) {
  if (Surfaces)
    for (const ISurfacePtr& surface : Surfaces->Surfaces) GLRender.AddGraphData(surface);
  // The render's pointer does not keep a string alive, so strings must outlive its use of them.
  // Empty slots are skipped.
  if (Strings)
    for (int i = 0; i < Strings->Count(); ++i)
      if (TDTMString* string = Strings->GetDataArray(i)) GLRender.AddGraphData(Unowned(string));
  if (Ponds)
    for (int i = 0; i < Ponds->PlaneCount(); ++i)
      if (ISurfacePlaneVolPtr pond = Ponds->GetPlane(i)) GLRender.AddGraphData(pond);
}

void TModelDataSurface::ExportKML(int ValueIndex, TKMLDocument& KMLDoc, const IUpdateUIPtr& UpdateUI) {
  if (!Surfaces) return;
  for (const ISurfacePtr& surface : Surfaces->Surfaces)
    if (surface && surface->HasElements()) surface->GetElements()->ExportKML(ValueIndex, KMLDoc, UpdateUI);
}

void TModelDataSurface::XMLExport(TXMLVesk& XML) {
  if (Surfaces) Surfaces->XMLWrite(XML);
}

std::vector<ISurface3DPtr> TModelDataSurface::XMLImport(TXMLVesk& XML, const IUpdateUIPtr& UpdateUI) {
  // Returns before XML is touched.
  if (!Surfaces) return {};
  return Surfaces->XMLRead(XML, UpdateUI);
}

void TModelDataSurfaceDocument::ClearModelData() {
  // No null tests: this class's constructor always asks for the arrays. They are emptied, not
  // destroyed.
  Surfaces->RemoveAll();
  Strings->FreeDataArray();
  Ponds->FreeDataArray();
}

bool TModelDataSurfaceDocument::StreamData(TModeRW, TFileVerify&, TStream&, const IUpdateUIPtr&) { return false; }
