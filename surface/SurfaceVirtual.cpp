/*
 * Picks triangles of another surface by a test and borrows them. The whole-model path then gathers
 * their nodes, whose subset positions are stored on the shared nodes themselves until the
 * destructor resets them.
 */
#include "surface/SurfaceVirtual.h"

TSurfaceVirtual::~TSurfaceVirtual() {
  for (TNode3D* node : FElements.Nodes) node->SetDataPos(-1);
}

void TSurfaceVirtual::AddElements(const TIsPseudoElement& IsPseudoElement, const TListElementSurface& SurfaceElements) {
  for (int i = 0; i < SurfaceElements.Count(); ++i) {
    TElementSurface* element = SurfaceElements.GetElement(i);
    if (IsPseudoElement(*element)) FElements.Add(element);
  }
}

void TSurfaceVirtual::AddSurfaceModel(const TIsPseudoElement& IsPseudoElement, ISurface3D& SurfaceModel) {
  // Cleared before SetNodes numbers the nodes below.
  SurfaceModel.GetNodes()->ClearDataIndex();
  AddElements(IsPseudoElement, *SurfaceModel.GetElements());
  FElements.SetNodes(*SurfaceModel.GetNodes());
}

void TSurfaceVirtual::AddValueElements(int ValueIndex, const TListElementSurface& SurfaceElements) {
  AddElements([ValueIndex](const TElementSurface& Element) { return Element.IsValueElement(ValueIndex); }, SurfaceElements);
}
