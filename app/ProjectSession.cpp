#include "app/ProjectSession.h"

#include "app/FilesMenuVeskTD.h"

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
#include "deposition/run/DepositionPond.h"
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

QString TProjectSession::ResultFile() const { return FResults != rsNone && FFile ? FFile->FileName() : QString(); }

QString TProjectSession::DataFile() const { return ResultIsData() ? ResultFile() : FProjectFile; }

QString TProjectSession::ShownFile() const {
  const QString data = DataFile();
  return data.isEmpty() ? FFlowResultFile : data;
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
  const QString held = ResultFile();
  const QString results = held.isEmpty() ? QString() : Key(held);
  for (auto it = FLocks.begin(); it != FLocks.end();)
    it = it->first == project || it->first == results ? std::next(it) : FLocks.erase(it);
  for (auto it = FMarks.begin(); it != FMarks.end();) it = it->first == project ? std::next(it) : FMarks.erase(it);
}

void TProjectSession::HoldResults(const QString& FileName, TResults Results, bool Data, TLockPtr Lock) {
  FResults = FileName.isEmpty() ? rsNone : Results;
  FResultIsData = Data;
  Hold(FileName, std::move(Lock), false);
  ReleaseUnused();
  Q_EMIT Changed(chFiles | chRaises);
}

void TProjectSession::NewProject() {
  FProjectFile.clear();
  FFlowResultFile.clear();
  FResults = rsNone;
  FResultIsData = false;
  if (FFile) FFile->ResetFile();
  ReleaseUnused();
  Q_EMIT Changed(chFiles | chRaises);
}

void TProjectSession::ProjectOpened(const QString& FileName, TLockPtr Lock) {
  FProjectFile = FileName;
  FFlowResultFile.clear();
  FResults = rsNone;
  FResultIsData = false;
  if (FFile) FFile->ResetFile();
  Hold(FileName, std::move(Lock), true);
  ReleaseUnused();
  Q_EMIT Changed(chFiles | chRaises);
}

void TProjectSession::FlowResultFileOpened(const QString& FileName) {
  FFlowResultFile = FileName;
  Q_EMIT Changed(chFiles);
}

void TProjectSession::ResultFileOpened(const QString& FileName, TLockPtr Lock) {
  FProjectFile.clear();
  FFlowResultFile.clear();
  if (FFile) {
    FFile->ResetFile();
    FFile->SetFileName(FileName);
  }
  HoldResults(FileName, rsOpened, true, std::move(Lock));
}

void TProjectSession::ResultsLoaded(const QString& FileName, TLockPtr Lock) {
  // The object read the raises (its index counts them): only its file is
  // named.
  if (FFile) {
    FFile->SetFileName(FileName);
    FFile->Initialised = false;
  }
  HoldResults(FileName, rsLoaded, false, std::move(Lock));
}

void TProjectSession::LetGoOfResultFile() {
  FResults = rsNone;
  FResultIsData = false;
  if (FFile) FFile->ResetFile();
  ReleaseUnused();
  Q_EMIT Changed(chFiles | chRaises);
}

void TProjectSession::ProjectSaved(const QString& FileName, TLockPtr Lock) {
  FProjectFile = FileName;
  FFlowResultFile.clear();
  FResultIsData = false;
  Hold(FileName, std::move(Lock), true);
  ReleaseUnused();
  Q_EMIT Changed(chFiles);
}

void TProjectSession::ResultFileWritten(const QString& FileName) {
  const QString held = ResultFile();
  if (held.isEmpty() || !FFile || !TFileMark::Of(FileName).SameFile(TFileMark::Of(held))) return;
  FFile->SetOwnMark(TFileMark::WithBytes(FileName));
  Q_EMIT Changed(chRaises);
}

// --- What a Save writes

QString TProjectSession::ShownTerrainName(const QString& ShownText) const {
  const QString data = DataFile();
  if (!TFilesMenuVeskTD::IsResultFileName(data)) return QString();
  const QFileInfo info(data);
  return info.dir().filePath(info.completeBaseName()) +
         (ShownText.isEmpty() ? QStringLiteral(" (Deposition Surface)")
                              : QStringLiteral(" (Raise No ") + ShownText + QLatin1Char(')')) +
         QStringLiteral(".vsk");
}

TProjectSession::TSaveChoice::TSaveChoice(TProjectSession& ASession, const QString& ShownTerrainFile)
    : FSession(&ASession), FBefore(std::exchange(ASession.FShownTerrainFile, ShownTerrainFile)) {}

TProjectSession::TSaveChoice::~TSaveChoice() {
  if (FSession) FSession->FShownTerrainFile = FBefore;
}

TProjectSession::TSaveChoice TProjectSession::SaveChosen(const QString& ShownText) {
  return TSaveChoice(*this, ShownTerrainName(ShownText));
}

bool TProjectSession::WritesShownTerrain(const QString& FileName) const {
  return !FShownTerrainFile.isEmpty() && !FileName.isEmpty() && Key(FileName) == Key(FShownTerrainFile);
}

bool TProjectSession::ChangedOnDisk(const QString& FileName) const {
  if (FileName.isEmpty()) return false;
  const auto mark = FMarks.find(Key(FileName));
  if (mark == FMarks.end()) return false;
  return mark->second.ChangedOnDisk(FileName);
}

// --- The deposition run

int TProjectSession::StartRun(bool ChangedBefore, int RaisesBefore) {
  ++FRun.Count;
  FRunTaskActive = true;
  FRun.Started = false;
  FRun.StopRequested = false;
  FRun.ChangedBefore = ChangedBefore;
  FRun.Unstored = false;
  FRun.OutputName.clear();
  FRun.RaisesBefore = RaisesBefore;
  FRun.Error.clear();
  FRun.HeldBefore = ResultFile();
  FRun.FileLock.reset();
  return FRun.Count;
}

void TProjectSession::RunGoesOnFrom(int RaisesBefore) { FRun.RaisesBefore = RaisesBefore; }

void TProjectSession::RunStartStepDone(bool Started) { FRun.Started = Started; }

void TProjectSession::RunFailed(const QString& Why) {
  if (FRun.Error.isEmpty()) FRun.Error = Why;
}

void TProjectSession::RunStopRequested() { FRun.StopRequested = true; }

TSaveOption TProjectSession::ChooseRunFile(bool Automatic) {
  const QString held = ResultFile();
  // An automatic run writes a file of its own: one an earlier run of this
  // session made (and a manual run goes on in) is asked about again as any
  // existing file is. Left initialised, the choice would be skipped and
  // the run written nowhere, the file keeping the earlier run.
  if (Automatic) NewRunFile();
  FFile->SetSaveOption(DataFile());
  if (FFile->SaveOption() == fsoCancel) {
    // Nothing was written: the window keeps the result file it held.
    FFile->ResetFile();
    FFile->SetFileName(held);
  }
  return FFile->SaveOption();
}

void TProjectSession::RunWritesFile(TLockPtr Lock) { FRun.FileLock = std::move(Lock); }

void TProjectSession::RunNotStored() {
  FRun.Unstored = true;
  FRun.OutputName = FFile->FileName();
  // The file named until now (an earlier run's, or the one the project was
  // opened with) holds none of this run's results.
  LetGoOfResultFile();
}

void TProjectSession::NewRunFile() {
  if (FFile) FFile->Initialised = false;
}

bool TProjectSession::RunFinished() {
  if (FRun.Unstored || !FFile) return false;
  const QString written = FFile->FileName();
  if (FRun.Started && FFile->Initialised && !written.isEmpty() && QFileInfo::exists(written)) {
    HoldResults(written, rsRun, true, FRun.FileLock);
    return true;
  }
  // Nothing stored (the choice cancelled, the start failed): the file held
  // before stays held, and a file the run began is no file to go on in.
  if (written != FRun.HeldBefore) {
    FFile->SetFileName(FRun.HeldBefore);
    FFile->Initialised = false;
  }
  Q_EMIT Changed(chFiles | chRaises);
  return false;
}

QString TProjectSession::RunEnded() {
  FRunTaskActive = false;
  FRun.FileLock.reset();
  return std::exchange(FRun.Error, QString());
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
  const TFileVersion version = CurrentFileVersion();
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
  // The supernatant pond as it controls a run: its control, freeboard and
  // elevation control, the ponds it makes and its tables; not the plane a
  // run leaves in it.
  if (TDepositionPond* pond = Model.DepositionPond()) {
    stream.WriteValue(static_cast<uint8_t>(pond->PondControl()));
    stream.WriteValue(pond->MinFreeboard());
    stream.WriteValue(static_cast<uint8_t>(pond->ElevationControl));
    stream.WriteValue(pond->GeneratePond());
    pond->SeqPond.StreamData(rwWrite, version, stream);
    pond->RaisePond.StreamData(rwWrite, version, stream);
    pond->DefinedElev->StreamData(rwWrite, version, stream, nullptr);
    pond->DefinedVol->StreamData(rwWrite, version, stream, nullptr);
  }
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
