// Exchange with other programs: DXF export of what the view shows or of the
// active surface's values, KML, LandXML export and import, DXF import into
// the current page and the refits after text and CSV imports.
#include "core/FileData.h"
#include "core/Platform.h"
#include "core/QueuedUpdateUI.h"
#include "core/XMLLand.h"
#include "exchange/DXF.h"
#include "exchange/DXFImport.h"
#include "exchange/GoogleEarthKML.h"
#include "exchange/IDXFImport.h"
#include "exchange/ListDXFEntities.h"
#include "exchange/ProjectionDatabase.h"
#include "exchange/ui/FrmKMLData.h"
#include "forms/surface/FrmSurface.h"
#include "forms/surface/FrmSurfaceWorking.h"
#include "render/GLRenderSphere.h"
#include "surface/ArraySurface.h"
#include "surface/ListElementSurface.h"
#include "views/View.h"
#include "waterplanes/ModelDataSurface.h"

using namespace FrmSurfaceHelpers;

namespace {

const QString DXFFilter = QStringLiteral("DXF File|*.dxf|All Files|*.*");
const QString XMLFilter = QStringLiteral("XML File|*.xml|All Files|*.*");

}  // namespace

void TFrmSurface::actExportDXFExecute() {
  const QString name = SaveName(DXFFilter, QStringLiteral("dxf"));
  if (!name.isEmpty()) ExportViewDXF(name);
}

void TFrmSurface::actExportDXFValuesExecute() {
  const QString name = SaveName(DXFFilter, QStringLiteral("dxf"));
  if (!name.isEmpty()) ExportActiveValueDXF(name);
}

namespace {

// The writer over the view's limits; Write fills it. False when the file
// cannot be opened (the user is told).
bool WriteDXF(TFrmSurface& Form, const QString& FileName, const std::function<void(TDXF&)>& Write) {
  TWorking working(Form);
  Form.SetStatusMessage(QStringLiteral("Exporting DXF File: ") + FileName);
  struct TClear {
    TFrmSurface& Form;
    ~TClear() { Form.ClearStatusMessage(); }
  } clear{Form};
  TDXF dxf;
  if (!dxf.OpenFile(FileName, rwWrite)) {
    MessageDlg(QStringLiteral("An error occurred while attempting to open the file."), mtError, {mbOK});
    return false;
  }
  dxf.Initialise(Form.RDDTM->GetDataLimits(gdAll));
  try {
    Write(dxf);
  } catch (...) {
    dxf.Finalise();
    throw;
  }
  dxf.Finalise();
  return true;
}

}  // namespace

bool TFrmSurface::ExportViewDXF(const QString& FileName) {
  return WriteDXF(*this, FileName, [this](TDXF& DXF) { RDDTM->ExportDXF(DXF); });
}

bool TFrmSurface::ExportActiveValueDXF(const QString& FileName) {
  return WriteDXF(*this, FileName, [this](TDXF& DXF) {
    if (const ISurfacePtr surface = GetActiveSurface())
      if (auto* terrain = dynamic_cast<TSurface*>(surface.get())) terrain->ExportDXFActiveValue(DXF);
  });
}

// ======== KML

void TFrmSurface::actKMLExportExecute() {
  TFrmKMLData form(ProjectionDatabaseFileName(), this);
  if (TListElementSurface* elements = GetActiveElements()) {
    form.SetBorderStyle(elements->KMLBoundaryStyle.get());
    form.SetContourStyle(elements->KMLContourStyle.get());
    form.SetElementStyle(elements->KMLElementStyle.get());
  }
  form.SetFileName(FileData ? FileData->FileName() : QString());
  if (FModel) form.SetProjectionData(FModel->Projection.get());
  if (form.exec() != QDialog::Accepted) return;
  ExportKML(-1, form.FileName());
}

void TFrmSurface::actKMLExportValueExecute() {
  const ISurfacePtr surface = GetActiveSurface();
  if (!surface) return;
  TFrmKMLData form(ProjectionDatabaseFileName(), this);
  if (TListElementSurface* elements = GetActiveElements()) {
    form.SetBorderStyle(elements->KMLBoundaryStyle.get());
    form.SetContourStyle(elements->KMLContourStyle.get());
    form.SetElementStyle(elements->KMLElementStyle.get());
  }
  form.SetFileName(FileData ? FileData->FileName() : QString());
  if (FModel) form.SetProjectionData(FModel->Projection.get());
  if (form.exec() != QDialog::Accepted) return;
  ExportKML(surface->GetValueIndex(), form.FileName());
}

void TFrmSurface::ExportKML(int ValueIndex, const QString& FileName) {
  if (!FModel) return;
  // A projection that could not be built says why here, once, where the
  // user asked for it.
  if (!FModel->Projection->Projection) {
    const QString& why = FModel->Projection->Projection.Error();
    ShowError(why.isEmpty() ? QStringLiteral("A KML file can only be written with a map projection.") : why);
    return;
  }
  TWorking working(*this);
  IUpdateUIPtr progress = GetUpdateUI(false, nullptr);
  TKMLDocument document(FModel->Projection->Projection, FileName, progress);
  document.WriteIni();
  SetStatusMessage(QStringLiteral("Writing KML (Google Earth) File"));
  struct TTail {
    TKMLDocument& Document;
    TFrmSurface& Form;
    ~TTail() {
      try {
        Document.WriteFin();
      } catch (...) {
      }
      Form.ClearStatusMessage();
    }
  } tail{document, *this};
  FModel->ExportKML(ValueIndex, document, progress);
}

// ======== LandXML

void TFrmSurface::actXMLExportExecute() {
  TWorking working(*this);
  const QString name = SaveName(XMLFilter, QStringLiteral("xml"));
  if (!name.isEmpty()) XMLExport(name);
}

void TFrmSurface::XMLExport(const QString& FileName) {
  if (!FModel) return;
  TWorking working(*this);
  TXMLLand document(rwWrite, FileName, FileData ? FileData->FileName() : QString(), GetUpdateUI(false, nullptr));
  document.WriteIni();
  FModel->XMLExport(document);
  document.WriteFin();
}

void TFrmSurface::actXMLImportExecute() {
  TWorking working(*this);
  const QString name = OpenName(XMLFilter, QStringLiteral("xml"));
  if (!name.isEmpty()) XMLImport(name);
}

namespace {

// Reads up to the first element: True when it is the LandXML root.
bool ReadLandXMLRoot(TXMLVesk& Document) {
  for (;;) {
    const TXMLNode tag = Document.ReadTag();
    if (tag.Kind == tkXML || tag.Kind == tkComment || (tag.Kind == tkNode && tag.Name.startsWith('!'))) continue;
    return tag.Kind == tkNode && (tag.Name == "LandXML" || tag.Name.endsWith(":LandXML"));
  }
}

// Reads on to the end of the LandXML root: False when the file ends first,
// cut short.
bool ReadLandXMLEnd(TXMLVesk& Document) {
  for (TXMLNode tag = Document.ReadTag(); tag.Kind != tkNone && tag.Kind != tkEOF; tag = Document.ReadTag())
    if (tag.Kind == tkNodeFin && (tag.Name == "LandXML" || tag.Name.endsWith(":LandXML"))) return true;
  return false;
}

}  // namespace

bool TFrmSurface::XMLImport(const QString& FileName) {
  if (!FModel || !FModel->Surfaces) return false;
  TArraySurface* array = FModel->Surfaces.get();
  const QString dataFile = FileData ? FileData->FileName() : QString();
  const IUpdateUIPtr progress = std::make_shared<TQueuedUpdateUI>(GetUpdateUI(true, nullptr));
  // Opened here, so that a file that cannot be opened is told at once.
  auto document = std::make_shared<TXMLLand>(rwRead, FileName, dataFile, progress);
  // The surfaces are read apart from the project's, on the form's pool, so
  // the window stays drawn, shows the progress and asks on Esc whether to
  // stop; the project takes them only when the whole file was read.
  struct TRead {
    std::vector<ISurfacePtr> Surfaces;
    QString Refusal;
    bool Done = false;
    bool Cancelled = false;
    // The task's stop flag, alive until its last step has run.
    const std::atomic<bool>* Cancel = nullptr;
  };
  auto read = std::make_shared<TRead>();
  // Surfaces read and then refused or stopped are no change of the user's:
  // the changed mark they set is put back.
  const bool changed = GetDataChanged();
  RunSurfaceTaskWork(
      {}, LandXMLImportCancelQuestion,
      [array, document, progress, read, FileName, dataFile](std::atomic<bool>& Cancel) {
        document->SetCancel(&Cancel);
        read->Cancel = &Cancel;
        const auto refused = [&](const QString& Text) {
          read->Cancelled = Cancel.load();
          read->Refusal = Text;
          read->Surfaces.clear();
          read->Done = true;
        };
        if (!ReadLandXMLRoot(*document))
          return refused(QStringLiteral("The file is not a LandXML file: ") + ExtractFileName(FileName));
        read->Surfaces = array->XMLReadApart(*document, progress);
        // Looking for surfaces in a file without any reads past the root's
        // end: such a file is looked through once more for its end.
        const auto whole = [&] {
          if (ReadLandXMLEnd(*document)) return true;
          if (!read->Surfaces.empty() || Cancel.load()) return false;
          TXMLLand again(rwRead, FileName, dataFile, nullptr);
          again.SetCancel(&Cancel);
          return ReadLandXMLRoot(again) && ReadLandXMLEnd(again);
        };
        if (!whole()) {
          int points = 0, triangles = 0;
          for (const ISurfacePtr& surface : read->Surfaces) {
            points += surface->GetNodes()->Count();
            triangles += surface->GetElements()->Count();
          }
          return refused(QStringLiteral("The LandXML file \"%1\" is cut short: it ends before its last element is "
                                        "closed, after %2 points and %3 triangles of %4 surface(s) were read. Nothing "
                                        "was imported.")
                             .arg(ExtractFileName(FileName))
                             .arg(points)
                             .arg(triangles)
                             .arg(read->Surfaces.size()));
        }
        read->Done = true;
      },
      [this, array, progress, read, FileName, changed] {
        progress->Finalise();
        // Stopping confirmed after the whole file was read, but before the
        // project took the surfaces, still stops the import.
        if (read->Cancel && read->Cancel->load()) read->Cancelled = true;
        const bool adding = read->Done && !read->Cancelled && read->Refusal.isEmpty() && !read->Surfaces.empty();
        if (!adding) {
          read->Surfaces.clear();
          SetDataChanged(changed);
        }
        // A failed read is told by the task; a cancelled one adds nothing.
        if (!read->Done || read->Cancelled) return;
        if (!read->Refusal.isEmpty()) {
          MessageDlg(read->Refusal, mtError, {mbOK});
          return;
        }
        if (read->Surfaces.empty()) {
          // A LandXML file without surfaces adds nothing; the user is told so.
          MessageDlg(QStringLiteral("The LandXML file \"%1\" holds no surfaces: nothing was imported.")
                         .arg(ExtractFileName(FileName)),
                     mtInformation, {mbOK});
          return;
        }
        std::vector<ISurface3DPtr> surfaces;
        for (const ISurfacePtr& surface : read->Surfaces) {
          array->AddRead(surface);
          surfaces.push_back(surface);
        }
        SetStatusMessage(QStringLiteral("Finalising XML Import..."));
        GLView->MakeCurrent();
        // A TIN read with its triangles is shaded over its own elevations, as
        // a triangulation shades one: the legend shows its range.
        for (const ISurface3DPtr& surface : surfaces) ShadeFromOwnRange(surface.get());
        for (const ISurface3DPtr& surface : surfaces) surface->glSetData();
        ClearStatusMessage();
        AddImportedLists(surfaces);
        DisposeNullSurfaces();
        SetDataChanged(true);
      });
  return true;
}

// ======== DXF import

void TFrmSurface::actImportDXFExecute() {
  IDXFImport* import = GetDXFImport();
  if (!import) return;
  const int action = import->DXFImportAction();
  if (action == 2) return;
  const int start = FDataArray->GetListCount();
  TWorking working(*this);
  struct TFinally {
    TFrmSurface& Form;
    int Start;
    ~TFinally() { Form.ShowImportedLists(Start); }
  } finally{*this, start};
  const QString name = OpenName(QStringLiteral("DXF|*.dxf|All Files|*.*"), QStringLiteral("dxf"));
  if (!name.isEmpty()) ImportDXF(name, action);
  ZoomExtentsKeepDistance();
}

bool TFrmSurface::ImportDXF(const QString& FileName, int ImportAction) {
  IDXFImport* import = GetDXFImport();
  if (!import) {
    MessageDlg(QStringLiteral("This data type cannot import DXF data"), mtWarning, {mbOK});
    return false;
  }
  TDXFImport reader(FileName);
  std::unique_ptr<TListDXFEntities> entities = reader.Import(GetUpdateUI(false, nullptr));
  if (!entities) return false;
  if (ImportAction == ImportActionDeleteWithoutUndo)
    if (const ISurfacePtr surface = GetActiveSurface(); surface && FDataArray == Surfaces) DisposeSurfaceUndo(surface);
  UndoRedo->Add(import->DXFImport(ImportAction, entities.get(), [this] { UndoRefresh(); }, GetUpdateUI(false, nullptr)));
  SetDataChanged(true);
  RefreshDataGrid();
  return true;
}

// An import that ran refits the view when it ends (ListWorkDone); one that
// did not run (the file dialog cancelled) refits it now. While an import
// runs as a task the view is left alone: its nodes are being read.
void TFrmSurface::actImportASCIIExecute() {
  TFrmGraphData::actImportASCIIExecute();
  if (Action("actNodes")->isChecked() && FTasks == 0) ZoomExtentsKeepDistance();
}

void TFrmSurface::actImportCSVExecute() {
  TFrmGraphData::actImportCSVExecute();
  if (Action("actNodes")->isChecked() && FTasks == 0) ZoomExtentsKeepDistance();
}
