#include "app/ProjectSession.h"

#include <QDir>
#include <QFileInfo>

#include <bit>
#include <cstdint>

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

}  // namespace

struct TProjectSession::TLock {
  std::unique_ptr<TFileLock> File;
};

TProjectSession::TProjectSession() = default;

TProjectSession::~TProjectSession() = default;

void TProjectSession::SetFile(std::unique_ptr<TFileResultVeskTD> Value) { FFile = std::move(Value); }

QString TProjectSession::DataFile() const {
  if (FResultIsData && !FResultFile.isEmpty()) return FResultFile;
  return FProjectFile;
}

QString TProjectSession::HeldText(const QString& FileName) { return TFileLock::HeldText(FileName); }

TProjectSession::TLockPtr TProjectSession::Claim(const QString& FileName, QString& Why, TFileUse Use) {
  Why.clear();
  if (const auto held = FLocks.find(Key(FileName)); held != FLocks.end()) return held->second;
  // Another name of a file held (a hard link, a bind mount).
  for (const auto& [name, held] : FLocks)
    if (held && held->File->Holds(FileName)) return held;
  std::unique_ptr<TFileLock> file = TFileLock::Claim(FileName, Use, Why);
  if (!file) return nullptr;
  auto lock = std::make_shared<TLock>();
  lock->File = std::move(file);
  return lock;
}

void TProjectSession::Written(const TLockPtr& Lock) {
  if (Lock) Lock->File->Follow();
}

void TProjectSession::Hold(const QString& FileName, TLockPtr Lock, bool Mark) {
  if (FileName.isEmpty()) return;
  const QString key = Key(FileName);
  if (Lock) {
    Written(Lock);
    FLocks[key] = std::move(Lock);
  }
  if (Mark) FMarks[key] = TFileMark::WithBytes(FileName);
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
  return mark->second.ChangedOnDisk(FileName);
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

namespace {

// The deposition surface whose ground a project's run starts from, and the
// value set that holds that ground's elevations while results are shown
// (-1: the nodes' own elevations).
struct TGround {
  TSurfaceDeposition* Surface = nullptr;
  int Before = -1;
};

TGround GroundOf(TModelDataVeskTD& Model) {
  TSurfaceDeposition* surface = Model.DepositionSurface();
  if (!surface || !surface->Nodes() || !surface->Elements()) return {};
  return {surface, surface->HasPreRunElevations() ? surface->DepositionResults->SurfaceValueIndex : -1};
}

bool SameBits(double A, double B) { return std::bit_cast<uint64_t>(A) == std::bit_cast<uint64_t>(B); }

// Every node where it stood before the results, bit for bit, and the
// triangles by their corners' places in the node list. Compared in place,
// stopping at the first difference: a survey of 10^6 triangles is not
// copied to be compared.
bool SameGround(TModelDataVeskTD& A, TModelDataVeskTD& B) {
  const TGround a = GroundOf(A);
  const TGround b = GroundOf(B);
  if (!a.Surface || !b.Surface) return !a.Surface && !b.Surface;
  TListNodeSurface& nodesA = *a.Surface->Nodes();
  TListNodeSurface& nodesB = *b.Surface->Nodes();
  if (nodesA.Count() != nodesB.Count()) return false;
  for (int i = 0; i < nodesA.Count(); ++i) {
    TNode3D* p = nodesA.GetNode(i);
    TNode3D* q = nodesB.GetNode(i);
    p->SetDataIndex(i);
    q->SetDataIndex(i);
    const double zp = a.Before >= 0 ? p->ValueArray.GetValue(a.Before) : p->CoOrd.z;
    const double zq = b.Before >= 0 ? q->ValueArray.GetValue(b.Before) : q->CoOrd.z;
    if (!SameBits(p->CoOrd.x, q->CoOrd.x) || !SameBits(p->CoOrd.y, q->CoOrd.y) || !SameBits(zp, zq)) return false;
  }
  TListElementSurface& elementsA = *a.Surface->Elements();
  TListElementSurface& elementsB = *b.Surface->Elements();
  if (elementsA.Count() != elementsB.Count()) return false;
  const auto corner = [](const TElementSurface* Element, int K) {
    const TNode3D* node = Element ? Element->GetNode(K) : nullptr;
    return node ? node->DataIndex() : -1;
  };
  for (int i = 0; i < elementsA.Count(); ++i) {
    const TElementSurface* p = elementsA.GetElement(i);
    const TElementSurface* q = elementsB.GetElement(i);
    for (int k = 0; k < 3; ++k)
      if (corner(p, k) != corner(q, k)) return false;
  }
  return true;
}

// The other inputs of a run, as bytes.
QByteArray InputsBesideTheGround(TModelDataVeskTD& Model) {
  TMemoryStream stream;
  const TFileVersion version = TFileVersion::Create(1, 27);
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

}  // namespace

bool TProjectSession::SameRunInputs(TModelDataVeskTD& A, TModelDataVeskTD& B) {
  return SameGround(A, B) && SameInputsBesideTheGround(A, B);
}

bool TProjectSession::SameInputsBesideTheGround(TModelDataVeskTD& A, TModelDataVeskTD& B) {
  return InputsBesideTheGround(A) == InputsBesideTheGround(B);
}
