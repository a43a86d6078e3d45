// The surface editor's file commands: what the open command recognises,
// the new project, one surface read from or written to a surface file, the
// view block of the project file and the refresh after a load.
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <exception>
#include <memory>

#include "core/FileData.h"
#include "core/FileVerify.h"
#include "views/FrmSection.h"
#include "core/Stream.h"
#include "core/ui/VirtualStringGrid.h"
#include "forms/surface/FrmCutFill.h"
#include "forms/surface/FrmSurface.h"
#include "waterplanes/ArraySurfacePlaneVol.h"
#include "forms/surface/DlgDTMEnvironmentSettings.h"
#include "forms/surface/FrmXSection.h"
#include "surface/CrossSection.h"
#include "surface/XSectionFile.h"
#include "forms/surface/FrmSurfaceWorking.h"
#include "core/Exceptions.h"
#include "render/Axis.h"
#include "render/GLGrid.h"
#include "render/GLTextList.h"
#include "render/GLRenderSphere.h"
#include "render/GLUniformLighting.h"
#include "render/Sphere.h"
#include "render/UniformView.h"
#include "surface/ArraySurface.h"
#include "views/DlgDataFileVersion.h"
#include "views/View.h"
#include "views/ViewEnvironmentSettings.h"

using namespace FrmSurfaceHelpers;

namespace {

const QString SurfaceFilter = QStringLiteral("Vesk Surface File|*.VDTM|All Files|*.*");
const QString SurfaceExt = QStringLiteral(".VDTM");

}  // namespace

QString TFrmSurface::GetOpenFilter() {
  return QStringLiteral("Vesk FD Result File|*.vskcfd|All Files|*.*|") +
         QStringLiteral("Vesk Sections|*.vskalsc|Vesk Section|*.vsklsc|Vesk Section|*.lsc|") +
         QStringLiteral("Vesk Cross Section File|*.xsc|") + QStringLiteral("Vesk Pond File|*.pnd|") +
         QStringLiteral("Vesk Cut/Fill|*.vskcfv|") + QStringLiteral("All Files|*.*|");
}

bool TFrmSurface::FileOpen(const QString& FileName) {
  TFileVerify verify;
  if (verify.Verify(TFrmCutFill::VerifyText, FileName)) {
    // A window that could not read its file does not stay open empty.
    TFrmCutFill* form = ShowCutFill(nullptr, nullptr);
    try {
      if (form->FileOpen(FileName)) return true;
    } catch (...) {
      form->close();
      throw;
    }
    form->close();
    return false;
  }
  // A cut/fill file too new to read: the user was told.
  if (verify.LastResult == vrTooNew || verify.LastResult == vrBadVersion) return false;
  if (verify.Verify(QStringLiteral("Vesk Long Section"), FileName) ||
      verify.Verify(QStringLiteral("Array Vesk Section"), FileName)) {
    // The window stays open and reports its own failures.
    TFrmSection* section = TFrmData::Create<TFrmSection>(this);
    section->setAttribute(Qt::WA_DeleteOnClose);
    section->setWindowFlag(Qt::Window);
    section->show();
    return section->FileOpen(FileName);
  }
  if (verify.Verify(TXSectionFile::VerifyText, FileName)) {
    TFrmXSection* window = TFrmData::Create<TFrmXSection>(nullptr, this);
    window->setWindowFlag(Qt::Window);
    window->show();
    return window->FileOpen(FileName);
  }
  if (verify.Verify(QStringLiteral("Vesk Fluid Dynamics"), FileName)) return OpenFlowResultFile(FileName);
  if (verify.Verify(PondDamVerifyText, FileName)) return OpenPondFile(FileName);
  MessageDlg(QStringLiteral("The file is not a valid data file: ") + ExtractFileName(FileName), mtError, {mbOK});
  return false;
}

void TFrmSurface::actNewProjectExecute() {
  if (const TDTMEnvironmentSettings* environment = DTMEnvironment(); environment && RDDTM->GetGrid())
    RDDTM->GetGrid()->SetVisible(environment->GridVisible);
  ClearModelData();
  actNodesExecute();
  TFrmGraphData::actNewProjectExecute();
}

// ======== The surface file

void TFrmSurface::DisposeSurfaceUndo(const ISurfacePtr& Surface) {
  if (!Surface) return;
  TObjectArray items = Surface->UndoRedoItems();
  UndoRedo->DisposeItems(items);
}

void TFrmSurface::actLoadVeskSurfaceFileExecute() {
  const ISurfacePtr surface = GetActiveSurface();
  if (!surface) return;
  if (surface->GetNodesSurface()->Count() > 0 || surface->HasElements())
    if (MessageDlg(QStringLiteral("The active surface contains nodes and/or elements; the imported surface will "
                                  "replace them.") +
                       QStringLiteral(" ") + QStringLiteral("Do you want to continue?"),
                   mtConfirmation, {mbYes, mbNo}) != mrYes)
      return;
  const QString name = OpenName(SurfaceFilter, SurfaceExt);
  if (!name.isEmpty()) LoadSurfaceFile(name);
}

bool TFrmSurface::LoadSurfaceFile(const QString& FileName) {
  const ISurfacePtr surface = GetActiveSurface();
  if (!surface) return false;
  TFileVerify verify;
  if (!verify.Verify(TSurface::VerifyText, FileName)) {
    MessageDlg(QStringLiteral("The selected file is not a valid Vesk Surface File."), mtError, {mbOK});
    return false;
  }
  TWorking working(*this);
  TFileStream stream(FileName, TFileMode::fmOpenRead);
  // The surface reads into lists of its own and takes them over only when
  // the whole file was read, so the lists it holds now are freed by a good
  // read: what names them lets go first (undo items, the grid and its rows,
  // the flow models, the legend's shading: the view and the grid may paint
  // while the file is read; the surface's lists give them back). A damaged file raises its error
  // and leaves the surface whole.
  GLView->MakeCurrent();
  DisposeSurfaceUndo(surface);
  DeleteFlowModelSurface(surface);
  if (RDDTM) RDDTM->SetGLInterval({});
  const bool shown = FDataList == surface->GetNodesSurface() ||
                     FDataList == dynamic_cast<IListDataEdit*>(surface->GetElements());
  if (shown) {
    CancelDataListActions();
    if (DataGrid) DataGrid->SetListGrid(nullptr);
    FDataList = nullptr;
  }
  struct TFinally {
    TFrmSurface* Form;
    ISurfacePtr Surface;
    ~TFinally() {
      Form->GLView->MakeCurrent();
      Surface->glSetData();
      Form->SelectDataList();
      Form->SetSurfaceLists();
      Form->RefreshDataGrid();
      Form->Repaint();
    }
  } finally{this, surface};
  surface->StreamSurfaceFile(rwRead, GetUpdateUI(false, nullptr), stream);
  SetDataChanged(true);
  return true;
}

void TFrmSurface::actSaveVeskSurfaceFileExecute() {
  if (!GetActiveSurface()) return;
  QString proposed;
  if (FileData && !FileData->FileName().isEmpty()) proposed = ChangeFileExt(FileData->FileName(), SurfaceExt);
  const QString name = SaveName(SurfaceFilter, SurfaceExt, proposed);
  if (!name.isEmpty()) SaveSurfaceFile(name);
}

// Written beside the target and put in its place only when complete: a
// failed write leaves the previous file.
void TFrmSurface::SaveSurfaceFile(const QString& FileName) {
  const ISurfacePtr surface = GetActiveSurface();
  if (!surface) return;
  TWorking working(*this);
  SaveFileReplacing(FileName, [&](const QString& TempName) {
    TFileStream stream(TempName, TFileMode::fmCreate);
    surface->StreamSurfaceFile(rwWrite, GetUpdateUI(false, nullptr), stream);
    stream.Close();
  });
}

// ======== The view block and the refresh after a load

void TFrmSurface::StreamViewData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  const auto stream = [&] {
    RDDTM->StreamData(Action, Version, Stream);
    if (Version >= TFileVersion::Create(1, 4)) {
      RDDTM->StreamVer1_4(Action, Version, Stream);
      ViewDataPerspective->StreamData(Action, Version, Stream);
      if (Lighting) Lighting->Stream(Action, &Stream);
    }
  };
  if (Action == rwWrite) {
    stream();
  } else {
    // The terrain view's axes carry no value texts, so the block written
    // here holds no record of them. A block that holds one for each axis
    // (a terrain view whose axes carry them) fails to read that way: it is
    // read again with a stand-in pair of texts, which take their records
    // and are let go. A block that reads neither way is refused with what
    // the first reading found.
    const int64_t start = Stream.Position();
    try {
      stream();
    } catch (const EStreamError&) {
      TGLGrid* grid = RDDTM->GetGrid();
      auto* x = grid ? dynamic_cast<TAxis*>(grid->XAxis()) : nullptr;
      auto* y = grid ? dynamic_cast<TAxis*>(grid->YAxis()) : nullptr;
      if (!x || !y || x->AxisValues() || y->AxisValues()) throw;
      const std::exception_ptr first = std::current_exception();
      Stream.SetPosition(start);
      x->SetAxisValues(std::make_shared<TGLXAxisText>(clBlack, 0.0f, 10, nullptr));
      y->SetAxisValues(std::make_shared<TGLYAxisText>(clBlack, 0.0f, 10, nullptr));
      struct TLetGo {
        TAxis *X, *Y;
        ~TLetGo() {
          X->SetAxisValues(nullptr);
          Y->SetAxisValues(nullptr);
        }
      } letGo{x, y};
      try {
        stream();
      } catch (const EStreamError&) {
        std::rethrow_exception(first);
      }
    }
  }
  ViewDataPlan->SetDistance(ViewDataPerspective->GetDistance());
  // The view read holds where the camera stood; the matrices the view draws
  // with follow from it, or the picture stays that of the view before.
  if (Action == rwRead) RDDTM->SetViews();
}

TFileVersion TFrmSurface::GetDataFileVersion() { return TDlgDataFileVersion::Execute(this); }

void TFrmSurface::actEnvironmentOptionsClick() {
  if (ActiveModule() != ModuleTerrain) {
    TFrmData::actEnvironmentOptionsClick();
  } else {
    TDlgDTMEnvironmentSettings dialog(this, DTMEnvironment(), RDDTM.get(), GLView, Lighting.get());
    if (!ExecuteDialog(dialog)) return;
    if (DTMEnvironment()) DTMEnvironment()->ApplyCPU();
  }
  SetThreadPoolSize();
}

void TFrmSurface::FinaliseDataLoad() {
  struct TFinally {
    TFrmSurface* Form;
    ~TFinally() {
      Form->SpherePrevious->Invalidate();
      while (!Form->UndoRedo->Enabled()) Form->UndoRedo->Enable();
      Form->SetDataChanged(false);
      ModelDataChanged = false;
    }
  } finally{this};
  GLView->MakeCurrent();
  // The coordinates under the mouse were those of the data before.
  ResetStatusCoOrds();
  AddModelGraphData();
  if (FileVerify()->Version < TFileVersion::Create(1, 4)) {
    RDDTM->ZoomExtents();
    RDDTM->SetViews();
    Repaint();
  }
  // A view read with the file that shows none of the model (saved before
  // anything was framed, or around other data) would show an empty window.
  FrameModelWhenNotShown();
  SetSurfaceLists();
  RefreshDataGrid();
  GetListBoxItems();
}
