#include "deposition/run/FileResultVeskTD.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

void TFileResultVeskTD::WriteIndexData() { WriteIndexPayload(Stream()); }

void TFileResultVeskTD::WriteIndexPayload(TStream& stream) {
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
    // The raise block from the start, so that the file opens whatever
    // becomes of the run; the first record or the block again goes over it.
    WriteResultsTail();
    DataFileStream->Sync();
    DataFileStream->SetPosition(records);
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
  // The block ends the file: what stood behind its start goes first (the
  // block puts its last word at the end of the stream).
  stream.Truncate(stream.Position());
  ModelData->WriteResults(stream, nullptr);
  stream.Truncate(stream.Position());
}

void TFileResultVeskTD::CloseFile() { StreamFinalise(FileName()); }

namespace {

void WriteAt(TFileStream& Stream, int64_t Position, const uint8_t* Data, int64_t Count) {
  Stream.SetPosition(Position);
  Stream.WriteBuffer(Data, Count);
  Stream.Flush();
}

void WriteWordAt(TFileStream& Stream, int64_t Position, int64_t Value) {
  const auto word = static_cast<int32_t>(Value);
  WriteAt(Stream, Position, reinterpret_cast<const uint8_t*>(&word), sizeof word);
}

// The raise block laid out to start at Start: its last word names its start.
std::vector<uint8_t> BlockAt(std::vector<uint8_t> Block, int64_t Start) {
  const auto word = static_cast<int32_t>(Start);
  std::memcpy(Block.data() + Block.size() - sizeof word, &word, sizeof word);
  return Block;
}

}  // namespace

// The file is whole before, after and between every step, so a full disk,
// a crash or a kill at any byte keeps every raise stored before (and,
// once the last step's word is down, the new one):
// - readers find the raise block through the file's last word, and read it
//   from there whatever follows it;
// - the chain of records ends at a next word that does not lie beyond its
//   record, and the block's first word (the value-set index, at most a few
//   dozen, where the record offsets are past the project body) is such a
//   word wherever the block stands.
// So the new block is first put beyond everything as a spare copy, and
// named by the file's last word only once it is whole; then the record and
// the block are written where they belong, the record's next word last;
// then the spare copy is cut off. Each step is handed to the file (written
// through, not held in the stream's buffer) before the next begins, and the
// words that switch from one state to the next are written alone, so a kill
// between any two writes leaves a whole file; the raise is forced to the
// disk once, at its end (a forced write per step cost a run several disk
// flushes a raise and kept nothing more on a kill).
void TFileResultVeskTD::StoreRaise(bool Record) {
  TFileStream& stream = Stream();
  const int64_t size = stream.Size();
  const int64_t tail = EndIndexPosition(stream);
  if (size < 4 || tail < FirstIndexPosition(stream))
    throw EReadError(QStringLiteral("The result file \"%1\" is damaged: its raise results cannot be found.")
                         .arg(FileName()));

  TMemoryStream recordBytes;
  if (Record) {
    recordBytes.WriteValue(static_cast<int32_t>(tail));
    recordBytes.WriteValue(Index);
    WriteIndexPayload(recordBytes);
  }
  TMemoryStream blockBytes;
  ModelData->WriteResults(blockBytes, nullptr);
  const int64_t blockStart = tail + recordBytes.Size();
  const int64_t blockSize = blockBytes.Size();
  const int64_t end = blockStart + blockSize;
  const int64_t spare = std::max(size, end);
  CheckStoredPosition(blockStart);
  CheckStoredPosition(spare);

  try {
    // 1. The file grows to hold the spare copy; its last word still names
    //    the old block.
    WriteWordAt(stream, spare + blockSize - 4, tail);
    // 2. The spare copy, all but its last word.
    const std::vector<uint8_t> spareBlock = BlockAt(blockBytes.Bytes(), spare);
    WriteAt(stream, spare, spareBlock.data(), blockSize - 4);
  } catch (...) {
    // The file up to its old end is as it was: the disk gets its room back
    // (after a kill the longer file reads the same).
    try {
      stream.Truncate(size);
    } catch (...) {
    }
    throw;
  }
  // 3. The spare copy becomes the file's raise block.
  WriteWordAt(stream, spare + blockSize - 4, spare);
  // 4. The record over the old block (its next word still the old block's
  //    first word, which ends the chain there), the block after it, then
  //    the next word that takes the record into the chain. Without a record
  //    the block's own first word goes last.
  const std::vector<uint8_t> block = BlockAt(blockBytes.Bytes(), blockStart);
  if (Record) {
    WriteAt(stream, tail + 4, recordBytes.Bytes().data() + 4, recordBytes.Size() - 4);
    WriteAt(stream, blockStart, block.data(), blockSize);
    WriteWordAt(stream, tail, blockStart);
  } else {
    WriteAt(stream, blockStart + 4, block.data() + 4, blockSize - 4);
    WriteAt(stream, blockStart, block.data(), 4);
  }
  // 5. The spare copy goes: the file ends with the block where it belongs.
  stream.Truncate(end);
  stream.Sync();
  stream.SetPosition(end);
}

void TFileResultVeskTD::StoreRaiseReported(bool Record) {
  try {
    StoreRaise(Record);
  } catch (const EVesk& e) {
    QString reason = DataFileStream ? DataFileStream->WriteError() : QString();
    if (reason.isEmpty()) reason = e.Message();
    if (!reason.endsWith(QLatin1Char('.'))) reason += QLatin1Char('.');
    throw EWriteError(QStringLiteral("The raise could not be stored in the result file \"%1\": %2 The raises "
                                     "stored before it are kept.")
                          .arg(FileName(), reason));
  }
}

void TFileResultVeskTD::AppendRaise() {
  Interval.SetTime(0);
  const bool due = Interval.AtInterval();
  if (DataFileStream) StoreRaiseReported(due);
  if (DataFileStream && due) {
    FinalIndex = Index;
    ++RecordCount;
    Interval.LogWrite();
  } else if (Interval.IntervalType == TInterval::Iterations) {
    ++Interval.IterationCurrent;
  }
}

void TFileResultVeskTD::UpdateResultsTail() {
  if (DataFileStream) StoreRaiseReported(false);
}

void TFileResultVeskTD::AppendManualRaise() {
  StreamInitialise(TFileMode::fmOpenReadWrite, FileName());
  if (!DataFileStream)
    throw EFileError(QStringLiteral("The deposition result file \"%1\" cannot be opened.").arg(FileName()));
  try {
    AppendRaise();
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
