#include "deposition/run/FileResultVeskTD.h"

#include <algorithm>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "surface/SurfaceVirtual.h"
#include "waterplanes/ArraySurfacePlaneVol.h"

namespace {

constexpr TFileVersion RaiseSurfaceWritten = TFileVersion::Create(1, 27);
constexpr TFileVersion RaiseSurfaceRead = TFileVersion::Create(1, 7);
constexpr TFileVersion EmbankmentsStored = TFileVersion::Create(1, 10);
constexpr TFileVersion PondsStored = TFileVersion::Create(1, 20);

}  // namespace

TFileResultVeskTD::~TFileResultVeskTD() { DataFileStream.reset(); }

void TFileResultVeskTD::InitialiseWrite(TFileVerify& FileVerify) {
  TFileResult::InitialiseWrite(FileVerify);
  if (FileVerify.Version >= TFileVersion::Create(1, 1)) {
    TStream& stream = Stream();
    stream.WriteValue(static_cast<int32_t>(stream.Position()));
  }
}

TFileVersion TFileResultVeskTD::StreamVersion(TStream& Stream) const {
  Stream.SetPosition(0);
  QString header;
  ReadAnsiString(header, Stream);
  TFileVerify verify(FileVerifier->Version);
  verify.ParseVersion(header, VerifyString());
  return verify.Version;
}

int64_t TFileResultVeskTD::FirstIndexPosition(TStream& Stream) {
  const TFileVersion version = StreamVersion(Stream);
  MovePastVerifyText(Stream);
  if (version >= TFileVersion::Create(1, 1)) Stream.Seek(4, TSeekOrigin::soCurrent);
  const int64_t own = Stream.Position();
  const int64_t first = Stream.ReadAs<int32_t>();
  if (first != own && first < own + 4)
    throw EReadError(QStringLiteral("The result file is damaged: its first result (at byte %1) would lie inside "
                                    "its header.")
                         .arg(first));
  return first;
}

int64_t TFileResultVeskTD::EndIndexPosition(TStream& Stream) {
  const int64_t size = Stream.Size();
  if (size < 4) return size;
  const int64_t position = Stream.Position();
  Stream.SetPosition(size - 4);
  const int64_t start = Stream.ReadAs<int32_t>();
  Stream.SetPosition(position);
  return std::clamp<int64_t>(start, 0, size);
}

void TFileResultVeskTD::WriteIndexData() {
  TStream& stream = Stream();
  TSurfaceDeposition* surface = ModelData->DepositionSurface();
  // The raise surface: the triangles the run raised (or that carry no marks)
  // and the nodes they use.
  {
    TSurfaceVirtual raise;
    if (surface)
      raise.AddSurfaceModel(
          [](const TElementSurface& Element) {
            return Element.Flag.empty() || (Element.Flag.size() > 4 && Element.Flag[4]);
          },
          *surface);
    raise.Write(RaiseSurfaceWritten, stream);
  }
  // The subset numbered the nodes by first use: they get their list
  // positions back, which the stored triangles of a later save look up.
  if (surface) surface->Nodes()->SetDataIndex(0);
  if (FileVerifier->Version >= PondsStored) {
    TListSurfacePlaneVol* ponds = surface ? surface->DepositionResults->ActivePonds() : nullptr;
    const bool has = ponds && ponds->Count() > 0;
    stream.WriteValue(static_cast<uint8_t>(has ? 1 : 0));
    if (has) ponds->StreamData(rwWrite, FileVerifier->Version, stream);
  }
}

void TFileResultVeskTD::ReadIndexData(const IUpdateUIPtr& UpdateUI) {
  TStream& stream = Stream();
  const TFileVersion version = FileVerifier->Version;
  TSurface raise;
  if (version >= RaiseSurfaceRead) {
    raise.StreamNodesElements(RaiseSurfaceRead, nullptr, stream);
  } else {
    raise.Nodes()->StreamData(rwRead, version, stream, nullptr);
    raise.DisposeNodesCoincident(snLowest, UpdateUI);
    if (raise.Nodes()->Count() > 3) raise.Triangulate(UpdateUI);
  }
  if (UpdateUI) UpdateUI->Finalise();
  std::unique_ptr<TListSurfacePlaneVol> ponds;
  if (version >= PondsStored && stream.ReadAs<uint8_t>() != 0) {
    ponds = std::make_unique<TListSurfacePlaneVol>(std::vector<TColor>{clAqua, clNavy});
    ponds->StreamData(rwRead, version, stream);
  }
  TSurfaceDeposition* surface = ModelData->DepositionSurface();
  if (!surface) return;
  surface->SetDTMElevations(UpdateUI, &raise);
  surface->DepositionResults->SetActivePonds(std::move(ponds));
}

void TFileResultVeskTD::GetIndexStrings(QStringList& Strings, TStream& Stream) {
  TFileResult::GetIndexStrings(Strings, Stream);
  if (!Strings.isEmpty()) Strings.prepend(QStringLiteral("0"));
}

void TFileResultVeskTD::IndexDataAppend() {
  TStream& stream = Stream();
  stream.SetPosition(EndIndexPosition(stream));
  IndexDataWrite(0);
}

bool TFileResultVeskTD::EmbankmentDataRead(bool SeekLocation, TFileVersion Version, TStream& Stream) {
  TSurfaceDeposition* surface = ModelData ? ModelData->DepositionSurface() : nullptr;
  // Files before 1.10 hold no embankment block: what stands there are the
  // index records.
  if (!surface || Version < EmbankmentsStored) return false;
  try {
    if (SeekLocation) {
      MovePastVerifyText(Stream);
      Stream.SetPosition(Stream.ReadAs<int32_t>());
    }
    surface->EmbankmentResults->StreamData(rwRead, Version, Stream, nullptr);
    return true;
  } catch (...) {
    return false;
  }
}

// --- Writing during runs ------------------------------------------------------------------

void TFileResultVeskTD::CreateResultFile(TFileVerify& FileVerify, const TProjectBodyParts& Parts,
                                         const IUpdateUIPtr& UpdateUI) {
  if (FileName().isEmpty()) throw EFileError(QStringLiteral("The deposition result file has no name."));
  StreamInitialise(TFileMode::fmCreate, FileName());
  if (!DataFileStream)
    throw EFileError(QStringLiteral("The deposition result file \"%1\" cannot be created.").arg(FileName()));
  try {
    const TFileVersion version = FileVerify.Version;
    InitialiseWrite(FileVerify);
    if (!StreamProjectBody(rwWrite, FileVerify, *ModelData, *this, Parts, ModelData->StreamDataCount(), UpdateUI))
      throw EWriteError(QStringLiteral("The project could not be written to \"%1\".").arg(FileName()));
    const int64_t embankments = DataFileStream->Position();
    if (version >= EmbankmentsStored)
      if (TSurfaceDeposition* surface = ModelData->DepositionSurface())
        surface->EmbankmentResults->StreamData(rwWrite, version, *DataFileStream, nullptr);
    const int64_t records = DataFileStream->Position();
    if (version >= TFileVersion::Create(1, 1))
      ResultOffsetWrite({embankments, records});
    else
      ResultOffsetWrite({records});
  } catch (...) {
    DataFileStream.reset();
    throw;
  }
  FinalIndex = 0;
  RecordCount = 0;
  Initialised = true;
}

void TFileResultVeskTD::WriteResultsTail() {
  TFileStream& stream = Stream();
  ModelData->WriteResults(stream, nullptr);
  stream.Truncate(stream.Position());
}

void TFileResultVeskTD::CloseFile() { StreamFinalise(FileName()); }

void TFileResultVeskTD::AppendManualRaise() {
  StreamInitialise(TFileMode::fmOpenReadWrite, FileName());
  if (!DataFileStream)
    throw EFileError(QStringLiteral("The deposition result file \"%1\" cannot be opened.").arg(FileName()));
  try {
    IndexDataAppend();
    WriteResultsTail();
  } catch (...) {
    DataFileStream.reset();
    throw;
  }
  CloseFile();
}

bool TFileResultVeskTD::ResumeManualRun() {
  std::unique_ptr<TFileStream> stream = GetStream(TFileMode::fmOpenRead, FileName());
  if (!stream) return false;
  // The block is laid out at the file's own version, which a file made by
  // an earlier version of the program keeps when a manual run goes on in it.
  const TFileVersion version = StreamVersion(*stream);
  const bool read = ModelData->ReadResults(version, *stream, nullptr);
  Index = GetFinalIndex(*FileVerifier, *stream);
  return read;
}

// --- Reading ------------------------------------------------------------------------------------

bool TFileResultVeskTD::OpenAsProject(const QString& AFileName, const TProjectBodyParts& Parts,
                                      const IUpdateUIPtr& UpdateUI) {
  bool read = false;
  const bool opened = ReadFile(AFileName, [&](TStream& Stream, TFileVersion Version) {
    if (!StreamProjectBody(rwRead, *FileVerifier, *ModelData, *this, Parts, Stream.Size(), UpdateUI)) return;
    read = ReadAfterBody(Version, Stream, UpdateUI);
  });
  Initialised = false;
  return opened && read;
}

bool TFileResultVeskTD::ReadAfterBody(TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) {
  const bool embankments = Version < EmbankmentsStored || EmbankmentDataRead(false, Version, Stream);
  const bool raises = ModelData->ReadResults(Version, Stream, UpdateUI);
  return embankments && raises;
}

bool TFileResultVeskTD::LoadResults(const QString& AFileName) {
  if (!FileVerifier->Verify(VerifyString(), AFileName)) return false;
  std::unique_ptr<TFileStream> stream = GetStream(TFileMode::fmOpenRead, AFileName);
  if (!stream) return false;
  const TFileVersion version = FileVerifier->Version;
  const bool embankments = EmbankmentDataRead(true, version, *stream);
  const bool raises = ModelData->ReadResults(version, *stream, nullptr);
  SetFileName(QString());
  TSurfaceDeposition* surface = ModelData->DepositionSurface();
  Index = surface ? surface->DepositionResults->Count() : 0;
  return (embankments || version < EmbankmentsStored) && raises;
}
