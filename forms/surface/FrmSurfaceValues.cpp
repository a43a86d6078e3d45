// Node value commands and surface display commands: value sets copied to
// and from elevations (also between surfaces for the identified nodes),
// deleted, shaded; the element list's drawing options; break lines shown
// and deleted; the model boundary regenerated.
#include <QInputDialog>
#include <algorithm>
#include <cmath>

#include "core/Parallel.h"
#include "core/Platform.h"
#include "core/Undo.h"
#include "core/ValueArray.h"
#include "forms/surface/ui/DlgValueArray.h"
#include "forms/surface/FrmSurface.h"
#include "forms/surface/FrmSurfaceWorking.h"
#include "render/GLRenderSphere.h"
#include "surface/ArraySurface.h"
#include "surface/ListElementSurface.h"
#include "surface/UndoSurface.h"
#include "views/View.h"

using namespace FrmSurfaceHelpers;

namespace {
// Value v written when it is a number.
bool Usable(double Value) { return std::isfinite(Value); }
}  // namespace

// Writes each node's elevation into a value set through ElevationsToValues. The shading interval
// is refreshed afterwards because the values it colours have changed.
void TFrmSurface::CopyElevationsToValues(const QString& Descriptor) {
  TListNodeSurface* nodes = GetActiveNodes();
  if (!nodes) return;
  nodes->ElevationsToValues(Descriptor);
  SetGLInterval();
  SetDataChanged(true);
}

// Here the node coordinates themselves change, so this path needs an undo item and CoOrdsChanged,
// which the copy in the other direction does without. A negative Index means no value set, and no
// elevation is touched.
void TFrmSurface::CopyValuesToElevations(int Index) {
  TListNodeSurface* nodes = GetActiveNodes();
  if (nodes && Index >= 0) {
    TWorking working(*this);
    const ISurfacePtr surface = GetActiveSurface();
    // The undo state has to be taken before ValuesToElevations overwrites the elevations; taken
    // afterwards it would hold the new ones. Its callback rebuilds the drawing data when the item
    // is used.
    UndoRedo->Add(nodes->GetUndoValues([this] { glSetDataSurface(); }, Index));
    nodes->ValuesToElevations(Index);
    // The surface must hear that its nodes moved before the drawing data is rebuilt from them.
    surface->CoOrdsChanged();
    glSetDataSurface();
  }
  Repaint();
  SetDataChanged(true);
}

// Only marked nodes of Destination are written. With the same surface on both sides a node's value
// is its own z; with two surfaces it is Source's elevation at the node's position, so the nodes of
// the two need not match.
void TFrmSurface::CopyElevationsToIDValues(const ISurfacePtr& Source, const ISurfacePtr& Destination) {
  if (!Source || !Destination) return;
  TListNodeSurface* nodes = Destination->GetNodesSurface();
  // The destination's own current value set receives the values (not the
  // active surface's, which may be another surface with other sets).
  const int valueIndex = Destination->GetValueIndex();
  // Leaving here also skips the refresh and the changed flag, so a call that has no marked node
  // does not mark the data as changed.
  if (!nodes || valueIndex < 0 || !nodes->HasMarked()) return;
  const bool same = Source == Destination;
  // The passes run in parallel without a lock, which works because each one writes only to the
  // node at its own index. Keep shared counters and lists out of this lambda.
  ParallelFor(0, nodes->Count(), [&](int64_t i) {
    auto* node = static_cast<TNode3D*>(nodes->Items(static_cast<int>(i)));
    if (!node->Marked) return;
    double v = node->CoOrd.z;
    if (!same) {
      const double e = static_cast<float>(Source->Elevation(node->CoOrd));
      // Differences up to 1e-4 count as equal and keep the node's own z: with z 12.5, a source
      // elevation of 12.50005 stores 12.5, while 12.6 stores 12.6. The negated test is also true
      // for NaN, so a node where Source has no elevation gets v = NaN, fails Usable below and
      // keeps its old value.
      if (!(std::fabs(node->CoOrd.z - e) <= 1e-4)) v = e;
    }
    if (Usable(v)) node->SetValue(valueIndex, static_cast<float>(v));
  });
  SetGLInterval();
  GLView->MakeCurrent();
  Destination->glSetData();
  Repaint();
  SetDataChanged(true);
}

// The reverse of CopyElevationsToIDValues: the current value set of Source is evaluated at the
// position of each marked node of Destination, and the result becomes that node's z. A result that
// is not finite leaves the node where it was.
void TFrmSurface::CopyValuesToIDElevations(const ISurfacePtr& Source, const ISurfacePtr& Destination) {
  if (!Source || !Destination || !Source->GetElements()) return;
  TListNodeSurface* nodes = Destination->GetNodesSurface();
  if (!nodes || !nodes->HasMarked()) return;
  const int valueIndex = Source->GetValueIndex();
  const TListElementSurface* elements = Source->GetElements();
  ParallelFor(0, nodes->Count(), [&](int64_t i) {
    auto* node = static_cast<TNode3D*>(nodes->Items(static_cast<int>(i)));
    if (!node->Marked) return;
    const float v = static_cast<float>(elements->Value(valueIndex, node->CoOrd));
    if (Usable(v)) node->CoOrd.z = v;
  });
  // Called once after the loop, when all elevations are in place, and before glSetData builds the
  // drawing from them.
  Destination->CoOrdsChanged();
  SetGLInterval();
  GLView->MakeCurrent();
  Destination->glSetData();
  Repaint();
  SetDataChanged(true);
}

void TFrmSurface::DeleteAllValues() {
  const ISurfacePtr surface = GetActiveSurface();
  TListNodeSurface* nodes = GetActiveNodes();
  if (!surface || !nodes || !nodes->HasValues()) return;
  if (MessageDlg(QStringLiteral("Do you want to delete all Values?"), mtConfirmation, {mbYes, mbNo}) == mrYes) {
    // The render's interval is emptied before the sets go, and SetGLInterval sets it anew once the
    // current index is -1.
    RDDTM->SetGLInterval({});
    // Counting down keeps the remaining indexes good: with three sets the order is 2, 1, 0, and no
    // deletion shifts a set still to be visited.
    for (int i = nodes->ValueCount() - 1; i >= 0; --i) DeleteValue(i);
    surface->SetValueIndex(-1);
    SetGLInterval();
    SetDataChanged(true);
  }
  Repaint();
}

// Gives the current value set the same colour intervals as the element list, so values and model
// elevations can be compared by colour.
void TFrmSurface::UseModelElevationColour() {
  const ISurfacePtr surface = GetActiveSurface();
  TListNodeSurface* nodes = GetActiveNodes();
  TListElementSurface* elements = GetActiveElements();
  if (!surface || !nodes || !elements || !elements->ElementOptions()) return;
  TIntervalShading* shading = nodes->ValueArray->GetIntervalData(nodes->ValueIndex());
  if (!shading || !elements->ElementOptions()->IntervalData) return;
  shading->AssignFrom(*elements->ElementOptions()->IntervalData);
  // Set after AssignFrom, so the option is ioElevation whatever the copied intervals carried.
  shading->Option = ioElevation;
  glSetDataSurface();
}

// Switches only between ioElevation and ioElevationDifferenceNotZero. A shading with another
// option stays as it is, and repeating a call with the same Depth does not reset its elevations.
void TFrmSurface::SetValueShadingDepth(bool Depth) {
  TListNodeSurface* nodes = GetActiveNodes();
  if (!nodes) return;
  const int index = nodes->ValueIndex();
  if (TIntervalShading* shading = nodes->ValueArray->GetIntervalData(index)) {
    if (Depth && shading->Option == ioElevation) {
      shading->Option = ioElevationDifferenceNotZero;
      // The intervals must span what the option shows: the range of the value deltas for a depth,
      // the range of the values themselves otherwise. Changing the option alone would leave
      // intervals made for the other quantity.
      shading->SetElevations(nodes->RangeValueDelta(index));
    } else if (!Depth && shading->Option == ioElevationDifferenceNotZero) {
      shading->Option = ioElevation;
      shading->SetElevations(nodes->RangeValue(index));
    }
  }
  glSetDataSurface();
}

void TFrmSurface::AutoShading() {
  const ISurfacePtr surface = GetActiveSurface();
  auto* terrain = dynamic_cast<TSurface*>(surface.get());
  // One test covers two cases, since the cast gives null both for no active surface and for a
  // surface that is not a TSurface.
  if (!terrain) return;
  terrain->AutoShade();
  GLView->MakeCurrent();
  terrain->glSetData();
  Repaint();
}

// Option 0 toggles the visibility of the whole list; 1, 2 and 3 toggle epElement, epFill and
// epContour. Only the draw options need the drawing data rebuilt.
void TFrmSurface::ToggleElementOption(int Option) {
  TListElementSurface* elements = GetActiveElements();
  if (!elements) return;
  if (Option == 0) {
    elements->SetVisible(!elements->GetVisible());
  } else {
    // epClear just fills index 0 so that Option can be used as the index. The clamp keeps it from
    // being chosen and maps numbers out of range to the nearest end, so 7 toggles epContour.
    static constexpr TElementDrawOption options[] = {epClear, epElement, epFill, epContour};
    TElementDrawOptions& set = elements->ElementOptions()->Options;
    const TElementDrawOption option = options[std::clamp(Option, 1, 3)];
    set.Set(option, !set.Contains(option));
    GLView->MakeCurrent();
    elements->glSetData();
  }
  Repaint();
}

void TFrmSurface::DeleteActiveBreakLines() {
  const ISurfacePtr surface = GetActiveSurface();
  if (!surface || !surface->GetBreakLines()) return;
  // Taken out whole, with an undo item: the items naming the lines stay
  // good, since the lines live on in that item.
  UndoRedo->Add(TUndoBreakLinesState::TakeAll(*surface->GetBreakLines(), [this] { UndoRefresh(); }));
}

void TFrmSurface::DeleteAllBreakLines() {
  if (!Surfaces) return;
  // The surfaces' items are gathered in one list, so a single undo step brings all the lines back.
  // The items get no callback of their own; the refresh belongs to the list.
  auto undo = std::make_shared<TUndoList>(false, [this] { UndoRefresh(); });
  for (int i = 0; i < Surfaces->Count(); ++i)
    if (TBreakLines* lines = Surfaces->GetSurface(i)->GetBreakLines(); lines && lines->Count() > 0)
      undo->Add(TUndoBreakLinesState::TakeAll(*lines, nullptr));
  // An empty list is not added, which avoids an undo step that does nothing.
  if (undo->Count() > 0) UndoRedo->Add(undo);
}

// Only ever turns lines on; with All false, surfaces other than the active one are passed over.
void TFrmSurface::ShowBreakLines(bool All) {
  if (!Surfaces) return;
  for (int i = 0; i < Surfaces->Count(); ++i) {
    const ISurfacePtr surface = Surfaces->GetSurface(i);
    if (!All && surface != GetActiveSurface()) continue;
    if (TBreakLines* lines = surface->GetBreakLines())
      for (int k = 0; k < lines->Count(); ++k) lines->Items(k)->SetVisible(true);
  }
  Repaint();
}

void TFrmSurface::ShowModelBoundary() {
  TListElementSurface* elements = GetActiveElements();
  if (!elements || !elements->BoundaryEdgeList || !GLView->isVisible()) return;
  // Drawn into one frame: the view holds the edges only while it draws, so
  // the next repaint shows the surface without them.
  const std::shared_ptr<IRender> boundary(std::shared_ptr<IRender>(), elements->BoundaryEdgeList.get());
  GLView->MakeCurrent();
  // The pointer shares an empty owner, so releasing it deletes nothing and the edge list still
  // belongs to the elements.
  RDDTM->AddGraphData(boundary);
  // A guard rather than a plain call after Render: the edges leave the render even when drawing
  // throws. It is declared after boundary and so is destroyed before it.
  struct TRemove {
    TGLRenderDTM* Render;
    const IRender* Data;
    ~TRemove() { Render->RemoveData(Data); }
  } remove{RDDTM.get(), boundary.get()};
  GLView->Render();
}

void TFrmSurface::RegenerateModelBoundary() {
  if (TListElementSurface* elements = GetActiveElements()) elements->GenerateBoundary();
  Repaint();
}
