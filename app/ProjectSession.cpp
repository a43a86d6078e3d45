#include "app/ProjectSession.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include "core/FileVerify.h"
#include "core/Stream.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/geometry/DepositionPath.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/ElevationPond.h"
#include "deposition/inputs/EmbankmentCyclone.h"
#include "waterplanes/ArraySurfacePlaneVol.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/VectorSlope.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SurfaceDeposition.h"
#include "deposition/run/TargetTonnage.h"
#include "surface/ListElementSurface.h"


namespace {

// The name files are known by: the same file however it was named.
QString Key(const QString& FileName) {
  const QFileInfo info(FileName);
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// The lock file beside FileName: hidden, named after it.
QString LockName(const QString& FileName) {
  const QFileInfo info(Key(FileName));
  return info.dir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".lock"));
}

}  // namespace

struct TProjectSession::TLock {
  QString File;
  // Null where no lock file could be made.
  std::unique_ptr<QLockFile> Lock;
};

TProjectSession::TProjectSession() = default;

TProjectSession::~TProjectSession() = default;

void TProjectSession::SetFile(std::unique_ptr<TFileResultVeskTD> Value) { FFile = std::move(Value); }

QString TProjectSession::DataFile() const {
  if (FResultIsData && !FResultFile.isEmpty()) return FResultFile;
  return FProjectFile;
}

QString TProjectSession::HeldText(const QString& FileName) {
  return QStringLiteral("The file \"%1\" is open in another window of the program.").arg(QFileInfo(FileName).fileName());
}

TProjectSession::TLockPtr TProjectSession::Claim(const QString& FileName, QString& Why) {
  Why.clear();
  const QString key = Key(FileName);
  if (const auto held = FLocks.find(key); held != FLocks.end()) return held->second;
  auto lock = std::make_shared<TLock>();
  lock->File = key;
  auto file = std::make_unique<QLockFile>(LockName(FileName));
  // A lock is stale only when the process that took it is gone: a window
  // that keeps a project open for days still holds it.
  file->setStaleLockTime(0);
  if (file->tryLock(0)) {
    lock->Lock = std::move(file);
    return lock;
  }
  if (file->error() == QLockFile::LockFailedError) {
    Why = HeldText(FileName);
    return nullptr;
  }
  // No lock file can be made there (a read-only folder, a full disk): the
  // file is opened without one.
  return lock;
}

void TProjectSession::Hold(const QString& FileName, TLockPtr Lock, bool Mark) {
  if (FileName.isEmpty()) return;
  const QString key = Key(FileName);
  if (Lock) FLocks[key] = std::move(Lock);
  if (Mark) FMarks[key] = TFileMark::Of(FileName);
}

void TProjectSession::ReleaseUnused() {
  const QString project = FProjectFile.isEmpty() ? QString() : Key(FProjectFile);
  const QString results = FResultFile.isEmpty() ? QString() : Key(FResultFile);
  for (auto it = FLocks.begin(); it != FLocks.end();)
    it = it->first == project || it->first == results ? std::next(it) : FLocks.erase(it);
  for (auto it = FMarks.begin(); it != FMarks.end();) it = it->first == project ? std::next(it) : FMarks.erase(it);
}

void TProjectSession::NewProject() {
  FProjectFile.clear();
  LetGoOfResultFile();
}

void TProjectSession::ProjectOpened(const QString& FileName, TLockPtr Lock) {
  FProjectFile = FileName;
  FResultFile.clear();
  FResults = rsNone;
  FResultIsData = false;
  if (FFile) {
    FFile->ResetFile();
    FFile->Initialised = false;
  }
  Hold(FileName, std::move(Lock), true);
  ReleaseUnused();
}

void TProjectSession::ResultFileOpened(const QString& FileName, TLockPtr Lock) {
  FProjectFile.clear();
  FResultFile = FileName;
  FResults = rsOpened;
  FResultIsData = true;
  if (FFile) {
    FFile->ResetFile();
    FFile->SetFileName(FileName);
    FFile->Initialised = false;
  }
  Hold(FileName, std::move(Lock), false);
  ReleaseUnused();
}

void TProjectSession::ResultsLoaded(const QString& FileName, TLockPtr Lock) {
  FResultFile = FileName;
  FResults = rsLoaded;
  FResultIsData = false;
  if (FFile) {
    FFile->SetFileName(FileName);
    FFile->Initialised = false;
  }
  Hold(FileName, std::move(Lock), false);
  ReleaseUnused();
}

void TProjectSession::LetGoOfResultFile() {
  FResultFile.clear();
  FResults = rsNone;
  FResultIsData = false;
  if (FFile) FFile->ResetFile();
  ReleaseUnused();
}

void TProjectSession::ProjectSaved(const QString& FileName, TLockPtr Lock) {
  FProjectFile = FileName;
  FResultIsData = false;
  Hold(FileName, std::move(Lock), true);
  ReleaseUnused();
}

void TProjectSession::NewRunFile() {
  if (FFile) FFile->Initialised = false;
}

void TProjectSession::RunStored(const QString& FileName, TLockPtr Lock) {
  FResultFile = FileName;
  FResults = rsRun;
  FResultIsData = true;
  Hold(FileName, std::move(Lock), false);
  ReleaseUnused();
}

QString TProjectSession::ShownTerrainName(const QString& DataFile, const QString& ShownText) {
  const QFileInfo info(DataFile);
  const QString base = info.dir().filePath(info.completeBaseName());
  return base + (ShownText.isEmpty() ? QStringLiteral(" (Deposition Surface)")
                                     : QStringLiteral(" (Raise No ") + ShownText + QLatin1Char(')')) +
         QStringLiteral(".vsk");
}

bool TProjectSession::WritesShownTerrain(const QString& FileName, const QString& ShownText) const {
  // The terrain shown goes under the name proposed for it: the result file's
  // name with the raise it shows.
  const QFileInfo target(FileName);
  const QString suffix = ShownText.isEmpty() ? QStringLiteral(" (Deposition Surface)")
                                             : QStringLiteral(" (Raise No ") + ShownText + QLatin1Char(')');
  return target.completeBaseName().endsWith(suffix);
}

bool TProjectSession::ChangedOnDisk(const QString& FileName) const {
  if (FileName.isEmpty()) return false;
  const auto mark = FMarks.find(Key(FileName));
  if (mark == FMarks.end()) return false;
  return !(TFileMark::Of(FileName) == mark->second);
}

int TProjectSession::StartRun(bool ChangedBefore, int RaisesBefore) {
  ++Run.Count;
  Run.TaskActive = true;
  Run.Started = false;
  Run.StopRequested = false;
  Run.ChangedBefore = ChangedBefore;
  Run.Unstored = false;
  Run.OutputName.clear();
  Run.RaisesBefore = RaisesBefore;
  Run.Error.clear();
  return Run.Count;
}

QByteArray TProjectSession::RunInputs(TModelDataVeskTD& Model) {
  TMemoryStream stream;
  const TFileVersion version = TFileVersion::Create(1, 27);
  // The ground: every node where it stood before the results, and the
  // triangles by their corners.
  if (TSurfaceDeposition* surface = Model.DepositionSurface(); surface && surface->Nodes() && surface->Elements()) {
    TListNodeSurface& nodes = *surface->Nodes();
    const int before = surface->HasPreRunElevations() ? surface->DepositionResults->SurfaceValueIndex : -1;
    stream.WriteValue(static_cast<int32_t>(nodes.Count()));
    for (int i = 0; i < nodes.Count(); ++i) {
      TNode3D* node = nodes.GetNode(i);
      node->SetDataIndex(i);
      stream.WriteValue(node->CoOrd.x);
      stream.WriteValue(node->CoOrd.y);
      stream.WriteValue(before >= 0 ? node->ValueArray.GetValue(before) : node->CoOrd.z);
    }
    TListElementSurface& elements = *surface->Elements();
    stream.WriteValue(static_cast<int32_t>(elements.Count()));
    for (int i = 0; i < elements.Count(); ++i) {
      const TElementSurface* element = elements.GetElement(i);
      for (int k = 0; k < 3; ++k) {
        const TNode3D* node = element ? element->GetNode(k) : nullptr;
        stream.WriteValue(static_cast<int32_t>(node ? node->DataIndex() : -1));
      }
    }
  }
  // The raise elevations: the lift counts, the defaults new records take
  // and each record's elevations. Not whether a record was edited since the
  // vectors' limits were last set, which the file keeps too: an entry typed
  // and undone, or saved before a run and not after, leaves the same raises.
  TListRaiseElev& raises = *Model.RaiseElevs;
  raises.Intervals->WriteData(stream);
  stream.WriteValue(raises.DefaultData.Intervals);
  stream.WriteValue(raises.DefaultData.MinElevation);
  stream.WriteValue(raises.DefaultData.MaxElevation);
  stream.WriteValue(static_cast<int32_t>(raises.Count()));
  for (int i = 0; i < raises.Count(); ++i) {
    const std::vector<double>& elevations = raises.Record(i)->Elevations;
    stream.WriteValue(static_cast<int32_t>(elevations.size()));
    for (const double elevation : elevations) stream.WriteValue(elevation);
  }
  // The other inputs of a run as they are stored.
  Model.Materials->StreamData(rwWrite, version, stream, nullptr);
  Model.Profiles->StreamData(rwWrite, version, stream, nullptr);
  Model.SideSlopes->StreamData(rwWrite, version, stream, nullptr);
  Model.Ponds->StreamData(rwWrite, version, stream, nullptr);
  Model.ListTonnage->StreamData(rwWrite, version, stream);
  // The deposition lines, paths and points as drawn and set, without the
  // vectors made from them.
  for (int i = 0; i < Model.DepositionLines->Count(); ++i) {
    TDepositionLine* line = Model.DepositionLines->Line(i);
    line->TListNode3DLine::StreamData(rwWrite, version, stream, nullptr);
    stream.WriteValue(static_cast<uint8_t>(line->ConfineType));
    stream.WriteValue(static_cast<uint8_t>(line->StoredDepositionSide()));
    stream.WriteValue(static_cast<uint8_t>(line->StoredVectorDirection()));
    stream.WriteValue(static_cast<uint8_t>(line->VectorType()));
    stream.WriteValue(line->AutoDepositionSide);
    stream.WriteValue(line->AutoVectorDirection);
    stream.WriteValue(line->Enabled());
    if (line->CycloneEmbankment) line->CycloneEmbankment->StreamData(rwWrite, version, stream, nullptr);
  }
  for (int i = 0; i < Model.DepositionPaths->Count(); ++i)
    Model.DepositionPaths->Path(i)->StreamData(rwWrite, version, stream, nullptr);
  Model.DepositionNodes->WriteWithoutVectors(version, stream, nullptr);
  const std::vector<uint8_t>& bytes = stream.Bytes();
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(stream.Size()));
}
