// Small operations the surface editor's commands share.
#include <QComboBox>
#include <QMenuBar>
#include <thread>

#include "core/EnvironmentSettings.h"
#include "core/Parallel.h"
#include "exchange/IDXFImport.h"
#include "flow/ListFVSW.h"
#include "forms/surface/FrmSurface.h"
#include "render/GLRenderSphere.h"
#include "surface/ArraySurface.h"
#include "surface/ListElementSurface.h"
#include "views/View.h"

IDXFImport* TFrmSurface::GetDXFImport() const { return dynamic_cast<IDXFImport*>(FDataArray); }

QPoint TFrmSurface::GetDialogPosition() const {
  return {x() + pnlData->width(), y() + menuBar()->height() + 100};
}

void TFrmSurface::SetThreadPoolSize() {
  // The environment's processor setting, as the parallel loops have it.
  if (ThreadPool) ThreadPool->SetSize(CPUCount());
}

void TFrmSurface::AddImportedLists(const std::vector<ISurface3DPtr>& Imported) {
  GLView->MakeCurrent();
  for (const ISurface3DPtr& surface : Imported) RDDTM->AddGraphData(surface);
  GetListBoxItems();
  RefreshDataGrid();
  RDDTM->ZoomExtents();
  RDDTM->SetViews();
  Repaint();
}

void TFrmSurface::ShowImportedLists(int Start) {
  if (!FDataArray || FDataArray->GetListCount() <= Start) return;
  AddArrayGraphData(Start, FDataArray);
  SetDataList(FDataArray->GetActiveDataList());
  GetListBoxItems();
}

void TFrmSurface::glSetDataSurface() {
  if (const ISurfacePtr surface = GetActiveSurface()) {
    GLView->MakeCurrent();
    surface->glSetData();
  }
  Repaint();
}

void TFrmSurface::SetGLInterval() {
  TListNodeSurface* nodes = GetActiveNodes();
  if (!RDDTM) return;
  // A surface whose shading nobody set (one a run deposits on, one read
  // with its results, one built in code) is shaded from its own range
  // before the legend shows it, as a surface arriving any other way is.
  // Not while a task works on the surfaces (an import takes the triangles
  // out on a worker): its end lays the pages out again and shades then.
  if (const ISurfacePtr surface = GetActiveSurface(); FTasks == 0 && surface && nodes && GLView &&
                                                       surface->GetNodes() == static_cast<TListNode3D*>(nodes)) {
    GLView->MakeCurrent();
    ShadeFromOwnRange(surface.get());
  }
  RDDTM->SetGLInterval(nodes ? nodes->GLInterval() : std::vector<TIntervalRender*>{});
}

int TFrmSurface::DeleteValue(int ValueIndex) {
  if (ValueIndex < 0) return -1;
  const ISurfacePtr surface = GetActiveSurface();
  auto* terrain = dynamic_cast<TSurface*>(surface.get());
  if (!terrain || !terrain->DeleteValue(ValueIndex)) return -1;
  RDDTM->SetGLInterval({});
  if (ListSW) ListSW->DeleteValue(surface, ValueIndex);
  SetDataChanged(true);
  return ValueIndex;
}
