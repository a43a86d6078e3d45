/*
 * Gathers triangles into two duplicate-free lists, with a flag on the triangle itself as the
 * membership test, so callers must use the same flag index for a list from adding through
 * clearing.
 */
#include "deposition/run/ListFrontElement.h"

namespace {
void AddFlaggedFront(TListSurfaceElement& List, int FlagIndex, TElementSurface* Element) {
  if (Element->GetFlagVal(FlagIndex)) return;
  Element->SetFlagVal(FlagIndex, true);
  List.Add(Element);
}
}  // namespace

void TListFrontElement::AddElement(int FlagIndex, TElementSurface* Element) { AddFlaggedFront(Elements, FlagIndex, Element); }

void TListFrontElement::AddDataElement(int FlagIndex, TElementSurface* Element) {
  AddFlaggedFront(DataElements, FlagIndex, Element);
}

void TListFrontElement::AddList(int FlagIndex, int DataFlagIndex, const TListFrontElement& Other) {
  for (TElementSurface* element : Other.Elements.Items) AddElement(FlagIndex, element);
  for (TElementSurface* element : Other.DataElements.Items) AddDataElement(DataFlagIndex, element);
}

void TListFrontElement::Clear(int FlagIndex, int DataFlagIndex) {
  // Only Elements is walked: a triangle put in DataElements alone would keep its data flag and be
  // refused by later AddDataElement calls.
  for (TElementSurface* element : Elements.Items) {
    element->SetFlagVal(FlagIndex, false);
    element->SetFlagVal(DataFlagIndex, false);
  }
  Elements.Clear();
  DataElements.Clear();
}
