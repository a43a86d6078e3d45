// Surface-level operations: scale and translate of whole data kinds, unit
// conversion, merging two surfaces, their intersection lines and the model
// boundary as strings.
#include "core/Platform.h"
#include "forms/surface/ui/DlgSmall.h"
#include "forms/surface/FrmSurface.h"
#include "forms/surface/FrmSurfaceWorking.h"
#include "render/GLRenderSphere.h"
#include "surface/ArraySurface.h"
#include "surface/DTMStrings.h"
#include "surface/ListElementSurface.h"
#include "surface/SurfaceIntersection.h"
#include "views/View.h"

using namespace FrmSurfaceHelpers;

TDlgGetDataTypes* TFrmSurface::CreateDataTypesDialog() { return new TDlgGetDataTypesVeskDTM(this); }

std::bitset<256> TFrmSurface::AllDataTypes() const {
  std::bitset<256> kinds;
  kinds.set(DataTypeStrings);
  kinds.set(DataTypeNodes);
  return kinds;
}

std::bitset<256> TFrmSurface::GetDataTypes() {
  std::unique_ptr<TDlgGetDataTypes> dialog(CreateDataTypesDialog());
  return dialog->exec() == QDialog::Accepted ? dialog->DataTypes() : std::bitset<256>();
}

void TFrmSurface::ScaleData(const std::bitset<256>& Kinds, const TCoOrd& Factors) {
  if (Kinds.test(DataTypeNodes) && Surfaces) {
    // The nodes move: undo items recorded at the old co-ordinates would put
    // them back where the data no longer is.
    for (int i = 0; i < Surfaces->Count(); ++i) DisposeSurfaceUndo(Surfaces->GetSurface(i));
    Surfaces->ScaleData(Factors);
    for (int i = 0; i < Surfaces->Count(); ++i) Surfaces->GetSurface(i)->CoOrdsChanged();
  }
  if (Kinds.test(DataTypeStrings) && StringArray) StringArray->Scale(Factors);
  if (Kinds.any()) SetDataChanged(true);
  RefreshDataGrid();
  GLView->MakeCurrent();
  if (Surfaces) Surfaces->glSetData();
  RefreshSurfaceGraphics();
}

void TFrmSurface::TranslateData(const std::bitset<256>& Kinds, const TCoOrd& Offset) {
  if (Kinds.test(DataTypeNodes) && Surfaces) {
    // The nodes move: undo items recorded at the old co-ordinates would put
    // them back where the data no longer is.
    for (int i = 0; i < Surfaces->Count(); ++i) DisposeSurfaceUndo(Surfaces->GetSurface(i));
    Surfaces->TranslateData(Offset);
    for (int i = 0; i < Surfaces->Count(); ++i) Surfaces->GetSurface(i)->CoOrdsChanged();
  }
  if (Kinds.test(DataTypeStrings) && StringArray) StringArray->Translate(Offset);
  if (Kinds.any()) SetDataChanged(true);
  RefreshDataGrid();
  GLView->MakeCurrent();
  if (Surfaces) Surfaces->glSetData();
  RefreshSurfaceGraphics();
  ZoomExtentsKeepDistance();
}

void TFrmSurface::ConvertUnits(bool ToMetric) {
  const double f = ToMetric ? 0.3048 : 1 / 0.3048;
  ScaleData(AllDataTypes(), TCoOrd{f, f, f});
  SetDataChanged(true);
  ZoomExtentsKeepDistance();
}

int TFrmSurface::BoundaryToStrings() {
  const ISurfacePtr surface = GetActiveSurface();
  TListElementSurface* elements = GetActiveElements();
  if (!surface || !elements || !elements->GetBoundaryEdgeList() || !StringArray) return 0;
  TWorking working(*this);
  std::vector<std::unique_ptr<TDTMString>> strings = TDTMString::GetStrings(*elements->GetBoundaryEdgeList());
  const int start = StringArray->Count();
  int n = 0;
  for (auto& s : strings) {
    s->SetDescription(QStringLiteral("Surface Boundary") + QStringLiteral(" ") + QString::number(++n));
    StringArray->Add(std::move(s));
  }
  if (n > 0) {
    AddArrayGraphData(start, StringArray);
    SetDataChanged(true);
    Repaint();
  }
  return n;
}

void TFrmSurface::MergeSurfaces(int MergeType, const ISurfacePtr& Destination, const ISurfacePtr& Source) {
  if (Destination && Source && Destination != Source) {
    // The merge re-sorts both node lists and changes the destination's
    // triangles: undo items naming either surface's lists would act on
    // records that no longer hold.
    DisposeSurfaceUndo(Destination);
    DisposeSurfaceUndo(Source);
    const IUpdateUIPtr updateUI = GetUpdateUI(false, nullptr);
    TWorking working(*this);
    Destination->Merge(static_cast<TMergeType>(MergeType), Source.get(), updateUI);
    GLView->MakeCurrent();
    Destination->glSetData();
    if (Action("actBreakLines")->isChecked()) SetActiveDataList();
    updateUI->Finalise();
    RefreshDataGrid();
    Repaint();
  }
  SetDataChanged(true);
}

bool TFrmSurface::SurfaceIntersection(const ISurfacePtr& First, const ISurfacePtr& Second, float MinOffset,
                                      bool AddStrings, const ISurfacePtr& Receiver) {
  if (!First || !Second || !First->GetElements() || !Second->GetElements()) return false;
  FLastIntersectionLines = -1;
  const IUpdateUIPtr progress = GetUpdateUI(true, nullptr);
  auto strings = std::make_shared<std::vector<std::unique_ptr<TDTMString>>>();
  auto cancelled = std::make_shared<bool>(false);
  // The pairs are intersected and joined on the task; the strings and nodes
  // join the document on the UI thread. A cancel adds nothing.
  RunSurfaceTaskWork(
      {First, Second}, IntersectionCancelQuestion,
      [First, Second, MinOffset, strings, cancelled, progress](std::atomic<bool>& Cancel) {
        std::vector<TLine3D> segments =
            SurfaceIntersection::Segments(*First->GetElements(), *Second->GetElements(), progress, &Cancel);
        if ((*cancelled = Cancel.load())) return;
        *strings = SurfaceIntersection::Strings(std::move(segments), MinOffset);
      },
      [this, strings, cancelled, AddStrings, Receiver, progress] {
        progress->Finalise();
        if (*cancelled) return;
        const int found = static_cast<int>(strings->size());
        FLastIntersectionLines = found;
        const int before = StringArray ? StringArray->Count() : 0;
        AddIntersectionResult(Receiver != nullptr, Receiver, AddStrings, std::move(*strings));
        if (found > 0 && (Receiver || AddStrings)) SetDataChanged(true);
        if (AddStrings && StringArray && StringArray->Count() > before && Action("actStrings")->isChecked()) {
          GetListBoxItems();
          SelectDataList();
        }
        Repaint();
      });
  return true;
}
