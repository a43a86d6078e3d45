#include "deposition/run/FileResultVeskTD.h"

#include <QFile>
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

namespace {

// The start the last four bytes name, within the stream.
int64_t NamedStart(TStream& Stream) {
  const int64_t size = Stream.Size();
  if (size < 4) return size;
  Stream.SetPosition(size - 4);
  return std::clamp<int64_t>(Stream.ReadAs<int32_t>(), 0, size);
}

// The raise block of a result file at Version: a file an earlier program
// made keeps its version while a manual run of this one adds blocks at the
// current version.
TListRaiseFill::TBlockPlace LocateRaiseBlock(const TListRaiseFill& Results, TFileVersion Version, TStream& Stream,
                                             int64_t MinStart) {
  TListRaiseFill::TBlockPlace place = Results.LocateBlock(Version, Stream, MinStart);
  if (!place.Found() && Version != CurrentFileVersion())
    place = Results.LocateBlock(CurrentFileVersion(), Stream, MinStart);
  return place;
}

}  // namespace

int64_t TFileResultVeskTD::EndIndexPosition(TStream& Stream) {
  const int64_t position = Stream.Position();
  const int64_t end = ChainBounds(Stream).End;
  Stream.SetPosition(position);
  return end;
}

TChainBounds TFileResultVeskTD::ChainBounds(TStream& Stream) {
  TChainBounds bounds;
  bounds.First = FirstIndexPosition(Stream);
  TSurfaceDeposition* surface = ModelData ? ModelData->DepositionSurface() : nullptr;
  const TListRaiseFill::TBlockPlace place =
      surface ? LocateRaiseBlock(*surface->DepositionResults, StreamVersion(Stream), Stream, bounds.First)
              : TListRaiseFill::TBlockPlace{};
  if (place.Found()) {
    bounds.End = place.Start;
    bounds.MaxIndex = place.Raises;
  } else {
    bounds.End = NamedStart(Stream);
  }
  return bounds;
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
  FState = {};
  StreamInitialise(TFileMode::fmCreate, FileName());
  if (!DataFileStream)
    throw EFileError(QStringLiteral("The deposition result file \"%1\" cannot be created.").arg(FileName()));
  // What stands of a file that could not be written whole goes again: a
  // result file without its raise block is no result file.
  const auto removeMade = [this] {
    DataFileStream.reset();
    QFile::remove(FileName());
  };
  try {
    const TFileVersion version = FileVerify.Version;
    InitialiseWrite(FileVerify);
    if (!StreamProjectBody(rwWrite, FileVerify, *ModelData, *this, Parts, ModelData->StreamDataCount(), UpdateUI))
      throw EWriteError(QStringLiteral("The project could not be stored in it."));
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
    FState.Known = true;
    FState.Size = DataFileStream->Size();
    FState.ChainEnd = records;
    FState.BlockStart = records;
    FState.BlockEnd = FState.Size - 4;
    TSurfaceDeposition* surface = ModelData->DepositionSurface();
    FState.Raises = surface ? surface->DepositionResults->Count() : 0;
  } catch (const EVesk& e) {
    // The system's reason when a write failed, else what stopped the write.
    const QString system = DataFileStream ? DataFileStream->WriteError() : QString();
    QString reason = system.isEmpty() ? e.Message() : system;
    if (!reason.endsWith(QLatin1Char('.'))) reason += QLatin1Char('.');
    removeMade();
    throw EWriteError(QStringLiteral("The result file \"%1\" could not be written: %2 What was written of it was "
                                     "removed.")
                          .arg(FileName(), reason),
                      system);
  } catch (...) {
    removeMade();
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

void TFileResultVeskTD::CloseFile() {
  FState = {};
  StreamFinalise(FileName());
}

namespace {

void WriteAt(TFileStream& Stream, int64_t Position, const uint8_t* Data, int64_t Count) {
  if (Count <= 0) return;
  Stream.SetPosition(Position);
  Stream.WriteBuffer(Data, Count);
  Stream.Flush();
}

void WriteWordAt(TFileStream& Stream, int64_t Position, int64_t Value) {
  const auto word = static_cast<int32_t>(Value);
  WriteAt(Stream, Position, reinterpret_cast<const uint8_t*>(&word), sizeof word);
}

// The raise block laid out to start at Start: its last word names it.
void PlaceBlock(std::vector<uint8_t>& Block, int64_t Start) {
  const auto word = static_cast<int32_t>(Start);
  std::memcpy(Block.data() + Block.size() - sizeof word, &word, sizeof word);
}

// A block at Position, all but its last word first: only once the word is
// down does it read as a whole block.
void WriteBlockAt(TFileStream& Stream, int64_t Position, const std::vector<uint8_t>& Block) {
  const auto size = static_cast<int64_t>(Block.size());
  WriteAt(Stream, Position, Block.data(), size - 4);
  WriteAt(Stream, Position + size - 4, Block.data() + size - 4, 4);
}

// Block at Position over Old, which stands there: only the stretches that
// differ are written (a raise block of one raise more differs from the one
// of one raise fewer in little but that raise), the block's last word last.
void WriteChangedAt(TFileStream& Stream, int64_t Position, const std::vector<uint8_t>& Block,
                    const std::vector<uint8_t>& Old) {
  const auto size = static_cast<int64_t>(Block.size());
  const int64_t body = size - 4;
  const int64_t common = std::min<int64_t>(body, static_cast<int64_t>(Old.size()));
  // Stretches closer than this are written as one.
  constexpr int64_t Join = 256;
  int64_t at = 0;
  while (at < body) {
    if (at < common && Block[static_cast<std::size_t>(at)] == Old[static_cast<std::size_t>(at)]) {
      const auto first = std::mismatch(Block.begin() + at, Block.begin() + common, Old.begin() + at);
      at = first.first - Block.begin();
      continue;
    }
    int64_t end = at + 1;
    for (int64_t same = 0; end < body && same < Join; ++end) {
      if (end < common && Block[static_cast<std::size_t>(end)] == Old[static_cast<std::size_t>(end)])
        ++same;
      else
        same = 0;
      if (same == Join) {
        end -= Join - 1;
        break;
      }
    }
    WriteAt(Stream, Position + at, Block.data() + at, end - at);
    at = end;
  }
  const bool wordSame = static_cast<int64_t>(Old.size()) >= size &&
                        std::equal(Block.end() - 4, Block.end(), Old.begin() + body);
  if (!wordSame) WriteAt(Stream, Position + body, Block.data() + body, 4);
}

}  // namespace

void TFileResultVeskTD::LearnFile() {
  TFileStream& stream = Stream();
  FState = {};
  TSurfaceDeposition* surface = ModelData->DepositionSurface();
  TChainBounds bounds;
  bounds.First = FirstIndexPosition(stream);
  const TListRaiseFill::TBlockPlace place =
      surface ? LocateRaiseBlock(*surface->DepositionResults, StreamVersion(stream), stream, bounds.First)
              : TListRaiseFill::TBlockPlace{};
  if (!place.Found())
    throw EReadError(QStringLiteral("The result file \"%1\" is damaged: its raise results cannot be found.")
                         .arg(FileName()));
  bounds.End = place.Start;
  bounds.MaxIndex = place.Raises;
  FState.Size = stream.Size();
  FState.BlockStart = place.Start;
  FState.BlockEnd = place.End;
  FState.Raises = place.Raises;
  FState.ChainEnd = ChainEnd(stream, bounds);
  FState.Known = true;
}

std::vector<uint8_t> TFileResultVeskTD::CurrentBlock() {
  TMemoryStream bytes;
  ModelData->WriteResults(bytes, nullptr);
  return bytes.Bytes();
}

// How a raise reaches the file so that the file on disk is whole before,
// during and after it, whatever part of the writes reached the disk (a
// full disk, a kill, a power cut tearing a write):
// - readers take the raise block the file's last word names when it reads
//   whole and is followed by a word naming its start (as every block is
//   written); otherwise the whole block with the most raises in the file.
//   So a block is named, or found, only once it is whole, and a block that
//   is named stays untouched until another is.
// - the chain of records ends at a word that does not lie beyond its
//   record, and at a record whose index passes the named block's raises:
//   a record goes down, hidden by its index, before the block that holds
//   its raise is named, so the raise and its record appear together.
// - what is named next is forced to the disk before the word or cut that
//   names it, and that is forced to the disk before the raise counts as
//   stored.
void TFileResultVeskTD::StoreBehindRecords(const std::vector<uint8_t>& Record, std::vector<uint8_t> Block) {
  TFileStream& stream = Stream();
  const int64_t recordSize = static_cast<int64_t>(Record.size());
  const int64_t blockSize = static_cast<int64_t>(Block.size());
  const int64_t at = FState.ChainEnd;
  const int64_t end = at + recordSize + blockSize;
  CheckStoredPosition(end);
  // The named block stands where the record and block go: a spare copy of
  // it (or, with no record to go first, of the new block) goes beyond both
  // and is named, its last word ending the file.
  if (FState.BlockStart < end) {
    std::vector<uint8_t> spare;
    if (Record.empty()) {
      spare = Block;
    } else {
      spare.resize(static_cast<std::size_t>(FState.BlockEnd + 4 - FState.BlockStart));
      stream.SetPosition(FState.BlockStart);
      stream.ReadBuffer(spare.data(), static_cast<int64_t>(spare.size()));
    }
    const int64_t spareAt = std::max(FState.Size, end);
    CheckStoredPosition(spareAt + static_cast<int64_t>(spare.size()));
    PlaceBlock(spare, spareAt);
    try {
      WriteBlockAt(stream, spareAt, spare);
      stream.Sync();
    } catch (...) {
      // The disk gets its room back; the file up to its old end is as it
      // was (after a kill the longer file reads the same).
      try {
        stream.Truncate(FState.Size);
      } catch (...) {
      }
      throw;
    }
    FState.Size = spareAt + static_cast<int64_t>(spare.size());
    FState.BlockStart = spareAt;
    FState.BlockEnd = FState.Size - 4;
    if (Record.empty()) FRaiseInFile = true;
  }
  if (!Record.empty()) {
    WriteAt(stream, at + 4, Record.data() + 4, recordSize - 4);
    WriteAt(stream, at, Record.data(), 4);
  }
  PlaceBlock(Block, at + recordSize);
  WriteBlockAt(stream, at + recordSize, Block);
  stream.Sync();
  // The cut names the block: the file ends with its last word.
  stream.Truncate(end);
  FRaiseInFile = true;
  stream.Sync();
  stream.SetPosition(end);
  FState.Size = end;
  FState.ChainEnd = at + recordSize;
  FState.BlockStart = at + recordSize;
  FState.BlockEnd = end - 4;
  FState.Slots = false;
  FState.SlotBytes[0].clear();
  FState.SlotBytes[1].clear();
}

void TFileResultVeskTD::MakeSlots(int64_t RecordSize, int64_t BlockSize) {
  TFileStream& stream = Stream();
  std::vector<uint8_t> named;
  if (FState.Slots) {
    named = FState.SlotBytes[FState.Named];
  }
  if (named.empty()) {
    named.resize(static_cast<std::size_t>(FState.BlockEnd + 4 - FState.BlockStart));
    stream.SetPosition(FState.BlockStart);
    stream.ReadBuffer(named.data(), static_cast<int64_t>(named.size()));
  }
  const int64_t size = FState.Size;
  // Beyond everything: what lies between the chain's end and the slots is
  // room for records once the slots are named. Each slot has room for the
  // block to double, so slots are made again seldom.
  const int64_t first = std::max(size, FState.ChainEnd + RecordSize + 4);
  int64_t room = std::max<int64_t>({2 * BlockSize, 2 * static_cast<int64_t>(named.size()), int64_t{64} * 1024});
  if (first + 2 * room + 4 > MaxStoredPosition)
    room = std::max<int64_t>(BlockSize, static_cast<int64_t>(named.size()));
  CheckStoredPosition(first + 2 * room + 4);
  PlaceBlock(named, first);
  try {
    WriteBlockAt(stream, first, named);
    // The file's last word, beyond the second slot's room, names the first.
    WriteWordAt(stream, first + 2 * room, first);
    stream.Sync();
  } catch (...) {
    try {
      stream.Truncate(size);
    } catch (...) {
    }
    throw;
  }
  FState.Slots = true;
  FState.SlotStart[0] = first;
  FState.SlotStart[1] = first + room;
  FState.SlotRoom = room;
  FState.SlotBytes[0] = std::move(named);
  FState.SlotBytes[1].clear();
  FState.Named = 0;
  FState.Size = first + 2 * room + 4;
  FState.BlockStart = first;
  FState.BlockEnd = first + static_cast<int64_t>(FState.SlotBytes[0].size()) - 4;
}

void TFileResultVeskTD::StoreInSlot(const std::vector<uint8_t>& Record, std::vector<uint8_t> Block) {
  TFileStream& stream = Stream();
  const int64_t recordSize = static_cast<int64_t>(Record.size());
  const int64_t blockSize = static_cast<int64_t>(Block.size());
  if (!FState.Slots || blockSize > FState.SlotRoom || FState.ChainEnd + recordSize + 4 > FState.SlotStart[0])
    MakeSlots(recordSize, blockSize);
  const int other = 1 - FState.Named;
  if (!Record.empty()) {
    // The word after the record ends the chain there; the record's own
    // next word goes last.
    const int64_t at = FState.ChainEnd;
    WriteWordAt(stream, at + recordSize, at + recordSize);
    WriteAt(stream, at + 4, Record.data() + 4, recordSize - 4);
    WriteAt(stream, at, Record.data(), 4);
  }
  const int64_t start = FState.SlotStart[other];
  PlaceBlock(Block, start);
  // What the slot holds is not known while it is being written.
  std::vector<uint8_t> old = std::move(FState.SlotBytes[other]);
  FState.SlotBytes[other].clear();
  WriteChangedAt(stream, start, Block, old);
  stream.Sync();
  WriteWordAt(stream, FState.EndWord(), start);
  FRaiseInFile = true;
  stream.Sync();
  FState.Named = other;
  FState.ChainEnd += recordSize;
  FState.BlockStart = start;
  FState.BlockEnd = start + blockSize - 4;
  FState.SlotBytes[other] = std::move(Block);
}

void TFileResultVeskTD::StoreRaise(bool Record, bool Whole) {
  if (!FState.Known) LearnFile();
  std::vector<uint8_t> record;
  if (Record) {
    TMemoryStream bytes;
    bytes.WriteValue(int32_t{0});
    bytes.WriteValue(Index);
    WriteIndexPayload(bytes);
    record = bytes.Bytes();
    const auto next = static_cast<int32_t>(FState.ChainEnd + static_cast<int64_t>(record.size()));
    std::memcpy(record.data(), &next, sizeof next);
  }
  std::vector<uint8_t> block = CurrentBlock();
  const int32_t raises = ModelData->DepositionSurface() ? ModelData->DepositionSurface()->DepositionResults->Count() : 0;
  CheckStoredPosition(FState.ChainEnd + static_cast<int64_t>(record.size() + block.size()));
  if (Whole)
    StoreBehindRecords(record, std::move(block));
  else
    StoreInSlot(record, std::move(block));
  FState.Raises = raises;
}

void TFileResultVeskTD::StoreRaiseReported(bool Record, bool Whole) {
  FRaiseInFile = false;
  FRaiseNotStored = false;
  try {
    StoreRaise(Record, Whole);
  } catch (const EVesk& e) {
    // What the file holds after a failure is read again before the next
    // store.
    FState.Known = false;
    QString reason = DataFileStream ? DataFileStream->WriteError() : QString();
    if (reason.isEmpty()) reason = e.Message();
    if (!reason.endsWith(QLatin1Char('.'))) reason += QLatin1Char('.');
    if (FRaiseInFile)
      throw EWriteError(QStringLiteral("The raise was stored in the result file \"%1\", but the file could not be "
                                       "forced to the disk: %2")
                            .arg(FileName(), reason));
    FRaiseNotStored = true;
    throw EWriteError(QStringLiteral("The raise could not be stored in the result file \"%1\": %2 The raises "
                                     "stored before it are kept.")
                          .arg(FileName(), reason));
  }
}

void TFileResultVeskTD::AppendRaise() {
  Interval.SetTime(0);
  const bool due = Interval.AtInterval();
  FRaiseNotStored = false;
  if (DataFileStream) StoreRaiseReported(due, FStoreWhole);
  if (DataFileStream && due) {
    FinalIndex = Index;
    ++RecordCount;
    Interval.LogWrite();
  } else if (Interval.IntervalType == TInterval::Iterations) {
    ++Interval.IterationCurrent;
  }
}

void TFileResultVeskTD::UpdateResultsTail() {
  if (!DataFileStream) return;
  try {
    if (!FState.Known) LearnFile();
    StoreBehindRecords({}, CurrentBlock());
  } catch (const EVesk& e) {
    FState.Known = false;
    QString reason = DataFileStream ? DataFileStream->WriteError() : QString();
    if (reason.isEmpty()) reason = e.Message();
    if (!reason.endsWith(QLatin1Char('.'))) reason += QLatin1Char('.');
    throw EWriteError(QStringLiteral("The raise results could not be put in their place at the end of the result "
                                     "file \"%1\": %2 The raises stored are kept.")
                          .arg(FileName(), reason));
  }
}

void TFileResultVeskTD::AppendManualRaise() {
  FRaiseNotStored = false;
  FState = {};
  StreamInitialise(TFileMode::fmOpenReadWrite, FileName());
  if (!DataFileStream) {
    FRaiseNotStored = true;
    throw EFileError(QStringLiteral("The deposition result file \"%1\" cannot be opened.").arg(FileName()));
  }
  FStoreWhole = true;
  try {
    AppendRaise();
  } catch (...) {
    FStoreWhole = false;
    FState = {};
    DataFileStream.reset();
    throw;
  }
  FStoreWhole = false;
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
