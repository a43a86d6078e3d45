#include "deposition/run/FileResultVeskTD.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "core/Exceptions.h"
#include "core/StreamWindow.h"
#include "core/Platform.h"
#include "core/Stream.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/RaiseBlockSeal.h"
#include "surface/SurfaceVirtual.h"
#include "waterplanes/ArraySurfacePlaneVol.h"

namespace {

constexpr TFileVersion RaiseSurfaceWritten = TFileVersion::Create(1, 27);
constexpr TFileVersion RaiseSurfaceRead = TFileVersion::Create(1, 7);
constexpr TFileVersion EmbankmentsStored = TFileVersion::Create(1, 10);
constexpr TFileVersion PondsStored = TFileVersion::Create(1, 20);

}  // namespace

EResultFileChanged::EResultFileChanged(const QString& AFileName)
    : EVesk(QStringLiteral("The result file \"%1\" was changed on disk since it was read.").arg(AFileName)),
      FFileName(AFileName) {}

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
  const int64_t embankments = version >= TFileVersion::Create(1, 1) ? Stream.ReadAs<int32_t>() : 0;
  const int64_t own = Stream.Position();
  const int64_t first = Stream.ReadAs<int32_t>();
  // The offset words name the project's end and the records only once the
  // file was made whole (CreateResultFile): one still holding its place
  // holder, its own position or a word of it torn belongs to a file whose
  // making was cut off, however much of its project reached the disk.
  if (first < 0 || first == own || (version >= TFileVersion::Create(1, 1) && embankments < 0))
    throw EReadError(QStringLiteral("The result file is incomplete: it was cut off while it was being made."));
  if (first < own + 4)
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

// The chain of a result file's records: each holds the raise it was
// written after (the first is 1), raises follow one another.
TChainBounds RaiseChainBounds() {
  TChainBounds bounds;
  bounds.MinIndex = 1;
  bounds.Increasing = true;
  return bounds;
}

}  // namespace

int64_t TFileResultVeskTD::EndIndexPosition(TStream& Stream) {
  const int64_t position = Stream.Position();
  const int64_t end = ChainBounds(Stream).End;
  Stream.SetPosition(position);
  return end;
}

namespace {

// The mark of the file Stream reads (not Known for a stream of no file).
TFileResultVeskTD::TFileMark FileMark(TStream& Stream) {
  const auto* file = dynamic_cast<TFileStream*>(&Stream);
  return file ? TFileResultVeskTD::MarkOf(file->FileName()) : TFileResultVeskTD::TFileMark{};
}

}  // namespace

bool TFileResultVeskTD::ChangedOnDisk() const {
  if (!FOwnMark.Known || FileName().isEmpty()) return false;
  return FOwnMark.ChangedOnDisk(FileName());
}

void TFileResultVeskTD::MarkOwnFile() { FOwnMark = TFileMark::WithBytes(FileName()); }

void TFileResultVeskTD::MarkOwnFile(TStream& Stream) {
  const auto* file = dynamic_cast<TFileStream*>(&Stream);
  FOwnMark = file ? TFileMark::WithBytes(file->FileName()) : TFileMark{};
}

void TFileResultVeskTD::CheckIndexDataRead() {
  if (ChangedOnDisk()) throw EResultFileChanged(FileName());
}

TChainBounds TFileResultVeskTD::ChainBounds(TStream& Stream) {
  // Found once for a file as long as it stays as it was (a file whose last
  // word names no whole block is searched through, which would otherwise
  // be done again at every record read).
  const TFileMark mark = FileMark(Stream);
  if (mark.Known && FKeptBounds && mark == FKeptBounds->Mark && FKeptBounds->Stores == FStores)
    return FKeptBounds->Bounds;
  TChainBounds bounds = RaiseChainBounds();
  bounds.First = FirstIndexPosition(Stream);
  TSurfaceDeposition* surface = ModelData ? ModelData->DepositionSurface() : nullptr;
  const TListRaiseFill::TBlockPlace place =
      surface ? LocateRaiseBlock(*surface->DepositionResults, StreamVersion(Stream), Stream, bounds.First)
              : TListRaiseFill::TBlockPlace{};
  if (place.Found()) {
    bounds.End = place.ChainEnd >= 0 ? place.ChainEnd : place.Start;
    bounds.MaxIndex = place.Raises;
  } else {
    bounds.End = NamedStart(Stream);
  }
  if (mark.Known) FKeptBounds = TKeptBounds{mark, FStores, bounds};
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
  // The payload ends where the record's next word says (the stream stands
  // after the next and index words): nothing beyond it is read, and what it
  // stores is bounded by what it holds.
  TStream& file = Stream();
  const int64_t at = file.Position();
  int64_t end = file.Size();
  if (at >= 8) {
    file.SetPosition(at - 8);
    const int64_t next = file.ReadAs<int32_t>();
    if (next > at && next < end) end = next;
    file.SetPosition(at);
  }
  TStreamWindow stream(file, end);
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
  const std::vector<int32_t> raises = RecordRaises(Stream);
  Strings.clear();
  RecordCount = static_cast<int>(raises.size());
  if (raises.empty()) return;
  FinalIndex = raises.back();
  Strings.reserve(static_cast<qsizetype>(raises.size()) + 1);
  Strings << QStringLiteral("0");
  for (const int32_t raise : raises) Strings << QString::number(raise);
}

std::vector<int32_t> TFileResultVeskTD::RecordRaises(TStream& Stream) {
  // The chain's index fields, without changing what this object knows of
  // its own file.
  const int32_t finalIndex = FinalIndex;
  const int recordCount = RecordCount;
  QStringList listed;
  try {
    TFileResult::GetIndexStrings(listed, Stream);
  } catch (...) {
    FinalIndex = finalIndex;
    RecordCount = recordCount;
    throw;
  }
  FinalIndex = finalIndex;
  RecordCount = recordCount;
  std::vector<int32_t> indices;
  indices.reserve(static_cast<std::size_t>(listed.size()));
  for (const QString& text : listed) indices.push_back(text.toInt());
  if (indices.size() < 2) return indices;
  // A record is written at the first raise of a file and then every so many
  // raises (the write interval the file stores), each numbered by its raise.
  // Manual raises going on in a file once numbered each record one past the
  // last one in it, so that records at raises 1, 4 and 7 read 1, 2 and 3:
  // where the records follow one another only in those two ways and the
  // raises they come to are in the file, those numbered one past are given
  // the raise the interval puts them at. (A file stored at an interval of
  // 1, or with a single record, reads the same either way.)
  const TInterval interval = StoredInterval(Stream);
  if (interval.IntervalType != TInterval::Iterations || interval.IterationWriteInterval < 2) return indices;
  const int64_t every = interval.IterationWriteInterval;
  const int64_t raises = ChainBounds(Stream).MaxIndex;
  if (raises >= INT32_MAX) return indices;
  // Manual raises of this program going on in such a file record each raise
  // under its number: after records numbered one past, a record of a raise
  // within the interval after the last one worked out starts them, and all
  // records from it on hold their own raises.
  std::vector<int64_t> recovered{indices.front()};
  bool renumbered = false, ownNumbers = false;
  for (std::size_t j = 1; j < indices.size(); ++j) {
    if (indices[j] == recovered.back() + every) {
      recovered.push_back(indices[j]);
    } else if (!ownNumbers && indices[j] == static_cast<int64_t>(indices[j - 1]) + 1) {
      recovered.push_back(recovered.back() + every);
      renumbered = true;
    } else if (renumbered && indices[j] > recovered.back() && indices[j] < recovered.back() + every) {
      recovered.push_back(indices[j]);
      ownNumbers = true;
    } else {
      return indices;
    }
  }
  if (!renumbered || recovered.back() > raises) return indices;
  return std::vector<int32_t>(recovered.begin(), recovered.end());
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
  ++FStores;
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
    // The offset words hold -1 until the file is whole (before anything of
    // it reaches the disk: a power cut while it is made leaves words a
    // reader refuses, also when one is torn part-way).
    const std::vector<int64_t> unset(version >= TFileVersion::Create(1, 1) ? 2 : 1, int64_t{-1});
    {
      TFileStream& stream = *DataFileStream;
      const int64_t body = stream.Position();
      stream.SetPosition(body - 4 * static_cast<int64_t>(unset.size()));
      for (int64_t word : unset) stream.WriteValue(static_cast<int32_t>(word));
    }
    if (!StreamProjectBody(rwWrite, FileVerify, *ModelData, *this, Parts, ModelData->StreamDataCount(), UpdateUI))
      throw EWriteError(QStringLiteral("The project could not be stored in it."));
    const int64_t embankments = DataFileStream->Position();
    if (version >= EmbankmentsStored)
      if (TSurfaceDeposition* surface = ModelData->DepositionSurface())
        surface->EmbankmentResults->StreamData(rwWrite, version, *DataFileStream, nullptr);
    const int64_t records = DataFileStream->Position();
    CheckStoredPosition(records);
    // The raise block from the start, so that the file opens whatever
    // becomes of the run; the first record or the block again goes over it.
    DataFileStream->SetPosition(records);
    WriteResultsTail();
    // Everything on the disk before the offset words name it: the system
    // may put what it was given in any order until it is forced.
    DataFileStream->Sync();
    if (version >= TFileVersion::Create(1, 1))
      ResultOffsetWrite({embankments, records});
    else
      ResultOffsetWrite({records});
    DataFileStream->Sync();
    DataFileStream->SetPosition(records);
    FState.Known = true;
    FState.Size = DataFileStream->Size();
    FState.ChainEnd = records;
    FState.SyncedChainEnd = records;
    FState.BlockStart = records;
    FState.BlockEnd = FState.Size - 4;
    TSurfaceDeposition* surface = ModelData->DepositionSurface();
    FState.Raises = surface ? surface->DepositionResults->Count() : 0;
  } catch (const EVesk& e) {
    // The system's reason when a write failed, else what stopped the write.
    const QString system = DataFileStream ? DataFileStream->WriteError() : QString();
    QString reason = system.isEmpty() ? e.Message() : system;
    if (!reason.endsWith(QLatin1Char('.'))) reason += QLatin1Char('.');
    FOwnMark = {};
    removeMade();
    throw EWriteError(QStringLiteral("The result file \"%1\" could not be written: %2 What was written of it was "
                                     "removed.")
                          .arg(FileName(), reason),
                      system);
  } catch (...) {
    FOwnMark = {};
    removeMade();
    throw;
  }
  FinalIndex = 0;
  RecordCount = 0;
  // The first raise stored in a file has its record, whatever raises an
  // earlier file of this object took: a reader expects it there.
  Interval.Reset();
  Initialised = true;
  MarkOwnFile();
}

void TFileResultVeskTD::WriteResultsTail() {
  ++FStores;
  TFileStream& stream = Stream();
  // The block ends the file, its last word naming its start. It is laid
  // out whole first and the file cut after it: written again over the same
  // bytes (the block a file was made with, when a manual run's file is
  // made), the file never stands without it, whatever part of the write
  // reaches the disk.
  const int64_t at = stream.Position();
  std::vector<uint8_t> block = CurrentBlock();
  const auto word = static_cast<int32_t>(at);
  std::memcpy(block.data() + block.size() - sizeof word, &word, sizeof word);
  stream.WriteBuffer(block.data(), static_cast<int64_t>(block.size()));
  stream.Truncate(stream.Position());
}

void TFileResultVeskTD::CloseFile() {
  FState = {};
  ++FStores;
  try {
    StreamFinalise(FileName());
  } catch (...) {
    MarkOwnFile();
    throw;
  }
  MarkOwnFile();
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

}  // namespace

void TFileResultVeskTD::LearnFile() {
  TFileStream& stream = Stream();
  FState = {};
  TSurfaceDeposition* surface = ModelData->DepositionSurface();
  TChainBounds bounds = RaiseChainBounds();
  bounds.First = FirstIndexPosition(stream);
  const TListRaiseFill::TBlockPlace place =
      surface ? LocateRaiseBlock(*surface->DepositionResults, StreamVersion(stream), stream, bounds.First)
              : TListRaiseFill::TBlockPlace{};
  if (!place.Found())
    throw EReadError(QStringLiteral("The result file \"%1\" is damaged: its raise results cannot be found.")
                         .arg(FileName()));
  bounds.End = place.ChainEnd >= 0 ? place.ChainEnd : place.Start;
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
  } else if (FState.Slots ? end > FState.SlotStart[0] : at < FState.Size) {
    // What stands where they go may be the block a reader takes after a
    // power cut: an automatic run's slot forced to the disk last while a
    // later slot is named but perhaps not yet on the disk, or, in a file
    // of a run that was killed, any of its slots. The named block goes to
    // the disk before anything is written over them. (Below the first slot
    // lie only records and slots made before the ones forced since.)
    stream.Sync();
  }
  if (!Record.empty()) {
    // The record's index and payload reach the disk before the word that
    // links it into the chain, as a slot's record is sealed before it is
    // named: the word landing alone would chain what stands under the
    // record (the old block, read as an index of 0 or any other).
    WriteAt(stream, at + 4, Record.data() + 4, recordSize - 4);
    stream.Sync();
    WriteAt(stream, at, Record.data(), 4);
  }
  PlaceBlock(Block, at + recordSize);
  WriteBlockAt(stream, at + recordSize, Block);
  stream.Sync();
  // The cut names the block: the file ends with its last word.
  stream.Truncate(end);
  FRaiseInFile = true;
  FForcing = true;
  stream.Sync();
  FForcing = false;
  stream.SetPosition(end);
  FState.Size = end;
  FState.ChainEnd = at + recordSize;
  FState.SyncedChainEnd = FState.ChainEnd;
  FState.RecordsSum = 0;
  FState.BlockStart = at + recordSize;
  FState.BlockEnd = end - 4;
  FState.Slots = false;
  for (TSlot& slot : FState.Slot) slot = {};
}

namespace {

std::vector<uint8_t> Serialised(const std::function<void(TStream&)>& Write) {
  TMemoryStream bytes;
  Write(bytes);
  return bytes.Bytes();
}

// The block Head, raises, Tail and the word naming Start laid out in Out.
void LayBlock(std::vector<uint8_t>& Out, const std::vector<uint8_t>& Head, const uint8_t* Raises, int64_t RaisesSize,
              const std::vector<uint8_t>& Tail, int64_t Start) {
  Out.insert(Out.end(), Head.begin(), Head.end());
  Out.insert(Out.end(), Raises, Raises + RaisesSize);
  Out.insert(Out.end(), Tail.begin(), Tail.end());
  const auto word = static_cast<int32_t>(Start);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&word);
  Out.insert(Out.end(), bytes, bytes + sizeof word);
}

// The seal of the block at Start made of Head, the first Raises of the kept
// raises and Tail, with the records in [From, To) whose hash terms add up
// to RecordsSum.
RaiseBlockSeal::TSeal SealOf(const TFileResultVeskTD::TStoreState& State, const std::vector<uint8_t>& Head,
                             int32_t Raises, const std::vector<uint8_t>& Tail, int64_t Start, int64_t From,
                             int64_t To, uint64_t RecordsSum, int64_t Room) {
  using namespace RaiseBlockSeal;
  std::vector<uint8_t> tail = Tail;
  const auto word = static_cast<int32_t>(Start);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&word);
  tail.insert(tail.end(), bytes, bytes + sizeof word);
  const int64_t size = static_cast<int64_t>(Head.size() + tail.size()) + State.RaisesSize(Raises);
  TSeal seal;
  seal.ChainFrom = static_cast<int32_t>(From);
  seal.ChainTo = static_cast<int32_t>(To);
  seal.SlotRoom = static_cast<int32_t>(Room);
  seal.Hash = SealHash(HashBytes(Head.data(), static_cast<int64_t>(Head.size())),
                       Raises > 0 ? State.RaiseSums[static_cast<std::size_t>(Raises - 1)] : 0,
                       HashBytes(tail.data(), static_cast<int64_t>(tail.size())), size, RecordsSum, From, To, Room);
  return seal;
}

void AppendSeal(std::vector<uint8_t>& Out, const RaiseBlockSeal::TSeal& Seal) {
  const std::size_t at = Out.size();
  Out.resize(at + RaiseBlockSeal::SealSize);
  RaiseBlockSeal::WriteSeal(Out.data() + at, Seal);
}

}  // namespace

void TFileResultVeskTD::KeepRaises(TListRaiseFill& Results) {
  TStoreState& s = FState;
  const int count = Results.Count();
  // The kept raises stay as long as the list holds the same raises; the run
  // only adds raises behind them.
  std::size_t same = 0;
  while (same < s.RaiseOf.size() && static_cast<int>(same) < count && s.RaiseOf[same] == Results.Raise(static_cast<int>(same)))
    ++same;
  if (same < s.RaiseOf.size()) {
    s.RaiseOf.resize(same);
    s.RaiseEnds.resize(same);
    s.RaiseSums.resize(same);
    s.RaiseBytes.resize(static_cast<std::size_t>(s.RaisesSize(static_cast<int32_t>(same))));
    for (TSlot& slot : s.Slot)
      if (slot.Raises > static_cast<int32_t>(same)) slot.Raises = -1;
  }
  const TFileVersion version = TFileVersion::Create();
  for (int i = static_cast<int>(same); i < count; ++i) {
    const std::vector<uint8_t> bytes = Serialised([&](TStream& Stream) { Results.WriteBlockRaise(i, version, Stream); });
    s.RaiseBytes.insert(s.RaiseBytes.end(), bytes.begin(), bytes.end());
    s.RaiseEnds.push_back(static_cast<int64_t>(s.RaiseBytes.size()));
    const uint64_t term =
        RaiseBlockSeal::RaiseTerm(RaiseBlockSeal::HashBytes(bytes.data(), static_cast<int64_t>(bytes.size())), i);
    s.RaiseSums.push_back((s.RaiseSums.empty() ? 0 : s.RaiseSums.back()) + term);
    s.RaiseOf.push_back(Results.Raise(i));
  }
}

void TFileResultVeskTD::MakeSlots(int64_t RecordSize, int64_t BlockSize, TListRaiseFill& Results) {
  TFileStream& stream = Stream();
  const int64_t size = FState.Size;
  const int64_t first = std::max(size, FState.ChainEnd + RecordSize + 4);
  // The records written since the file was last forced to the disk may not
  // be on it yet: the copy's seal covers them, as a slot block's does, so
  // that a copy that reaches the disk without them is not taken. Where the
  // writer does not know them (the file read again after a failure), the
  // file is forced first.
  if (!FState.Slots && FState.SyncedChainEnd != FState.ChainEnd) {
    stream.Sync();
    FState.SyncedChainEnd = FState.ChainEnd;
    FState.RecordsSum = 0;
  }
  // The named block copied: from what its slot holds, else from the file
  // (then its parts found by reading it through).
  TSlot copy;
  std::vector<uint8_t> named;
  if (FState.Slots && FState.Slot[FState.Named].Raises >= 0) {
    copy = FState.Slot[FState.Named];
  } else {
    named.resize(static_cast<std::size_t>(FState.BlockEnd + 4 - FState.BlockStart));
    stream.SetPosition(FState.BlockStart);
    stream.ReadBuffer(named.data(), static_cast<int64_t>(named.size()));
    TMemoryStream bytes;
    bytes.WriteBuffer(named.data(), static_cast<int64_t>(named.size()));
    std::vector<int64_t> bounds;
    const TListRaiseFill::TBlockPlace place = Results.ParseBlockAt(StreamVersion(stream), bytes, 0, &bounds);
    if (!place.Found() || place.End + 4 != static_cast<int64_t>(named.size()))
      throw EWriteError(QStringLiteral("The raise results in the result file \"%1\" cannot be read back.").arg(FileName()));
  }
  const int64_t namedSize = copy.Raises >= 0 ? static_cast<int64_t>(copy.Head.size() + copy.Tail.size()) + 4 +
                                                   FState.RaisesSize(copy.Raises)
                                             : static_cast<int64_t>(named.size());
  // Each slot has room for the block to double, so slots are made again
  // seldom; what lies between the chain's end and the slots is room for
  // records once the slots are named.
  const int64_t seal = RaiseBlockSeal::SealSize;
  int64_t room = std::max<int64_t>({2 * (BlockSize + seal), 2 * (namedSize + seal), int64_t{64} * 1024});
  if (first + 3 * room + 4 > MaxStoredPosition) room = std::max(BlockSize, namedSize) + seal;
  CheckStoredPosition(first + 3 * room + 4);
  std::vector<uint8_t> out;
  if (copy.Raises >= 0) {
    LayBlock(out, copy.Head, FState.RaiseBytes.data(), FState.RaisesSize(copy.Raises), copy.Tail, first);
    AppendSeal(out, SealOf(FState, copy.Head, copy.Raises, copy.Tail, first, FState.SyncedChainEnd, FState.ChainEnd,
                           FState.RecordsSum, room));
  } else {
    // Sealed from its parts as a reader finds them.
    out = std::move(named);
    PlaceBlock(out, first);
    TMemoryStream bytes;
    bytes.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
    std::vector<int64_t> bounds;
    Results.ParseBlockAt(StreamVersion(stream), bytes, 0, &bounds);
    using namespace RaiseBlockSeal;
    uint64_t raises = 0;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i)
      raises += RaiseTerm(HashBytes(out.data() + bounds[i], bounds[i + 1] - bounds[i]), static_cast<int64_t>(i));
    const auto outSize = static_cast<int64_t>(out.size());
    TSeal sealed;
    sealed.ChainFrom = static_cast<int32_t>(FState.SyncedChainEnd);
    sealed.ChainTo = static_cast<int32_t>(FState.ChainEnd);
    sealed.SlotRoom = static_cast<int32_t>(room);
    sealed.Hash = SealHash(HashBytes(out.data(), bounds.front()), raises,
                           HashBytes(out.data() + bounds.back(), outSize - bounds.back()), outSize, FState.RecordsSum,
                           FState.SyncedChainEnd, FState.ChainEnd, room);
    // Its raises known when they are the kept ones: a store over another
    // slot then knows whether its block goes on from this one's.
    const auto count = static_cast<int32_t>(bounds.size()) - 1;
    if (count <= static_cast<int32_t>(FState.RaiseOf.size()) &&
        bounds.back() - bounds.front() == FState.RaisesSize(count) &&
        std::equal(out.begin() + bounds.front(), out.begin() + bounds.back(), FState.RaiseBytes.begin())) {
      copy.Head.assign(out.begin(), out.begin() + bounds.front());
      copy.Tail.assign(out.begin() + bounds.back(), out.end() - 4);
      copy.Raises = count;
    }
    AppendSeal(out, sealed);
  }
  try {
    WriteAt(stream, first, out.data(), static_cast<int64_t>(out.size()));
    // The file's last word, beyond the third slot's room, names the first.
    WriteWordAt(stream, first + 3 * room, first);
    stream.Sync();
  } catch (...) {
    try {
      stream.Truncate(size);
    } catch (...) {
    }
    throw;
  }
  FSynced = std::chrono::steady_clock::now();
  FState.Slots = true;
  for (int k = 0; k < 3; ++k) {
    FState.SlotStart[k] = first + k * room;
    FState.Slot[k] = {};
  }
  FState.Slot[0] = std::move(copy);
  FState.SlotRoom = room;
  FState.Named = 0;
  FState.Synced = 0;
  FState.SyncedChainEnd = FState.ChainEnd;
  FState.RecordsSum = 0;
  FState.Size = first + 3 * room + 4;
  FState.BlockStart = first;
  FState.BlockEnd = first + namedSize - 4;
}

void TFileResultVeskTD::StoreInSlot(const std::vector<uint8_t>& Record, TListRaiseFill& Results) {
  TFileStream& stream = Stream();
  TStoreState& s = FState;
  const TFileVersion version = TFileVersion::Create();
  KeepRaises(Results);
  const auto raises = static_cast<int32_t>(Results.Count());
  std::vector<uint8_t> head = Serialised([&](TStream& Stream) { Results.WriteBlockHead(version, Stream); });
  std::vector<uint8_t> tail = Serialised([&](TStream& Stream) { Results.WriteBlockTail(version, Stream); });
  const int64_t recordSize = static_cast<int64_t>(Record.size());
  const int64_t headSize = static_cast<int64_t>(head.size());
  const int64_t raisesSize = s.RaisesSize(raises);
  const int64_t blockSize = headSize + raisesSize + static_cast<int64_t>(tail.size()) + 4;
  CheckStoredPosition(s.ChainEnd + recordSize + blockSize);
  if (!s.Slots || blockSize + RaiseBlockSeal::SealSize > s.SlotRoom || s.ChainEnd + recordSize + 4 > s.SlotStart[0])
    MakeSlots(recordSize, blockSize, Results);
  // Not the slot named (a kill keeps it), nor the one named when the file
  // was last forced to the disk (a power cut keeps it); of the others, the
  // one holding the most.
  int slot = -1;
  for (int k = 0; k < 3; ++k)
    if (k != s.Named && k != s.Synced && (slot < 0 || s.Slot[k].Raises > s.Slot[slot].Raises)) slot = k;
  const int64_t at = s.ChainEnd;
  if (!Record.empty()) {
    // The record with the word after it, which ends the chain there; the
    // record's own next word goes last.
    std::vector<uint8_t> body(Record.begin() + 4, Record.end());
    const auto end = static_cast<int32_t>(at + recordSize);
    const auto* word = reinterpret_cast<const uint8_t*>(&end);
    body.insert(body.end(), word, word + sizeof end);
    WriteAt(stream, at + 4, body.data(), static_cast<int64_t>(body.size()));
    WriteAt(stream, at, Record.data(), 4);
    s.RecordsSum += RaiseBlockSeal::RecordTerm(RaiseBlockSeal::HashBytes(Record.data(), recordSize), at);
  }
  const int64_t start = s.SlotStart[slot];
  // What the slot holds is not known while it is being written. It is
  // written from the first byte that differs: a block of more raises over
  // one of fewer differs in its raise count and from where the fewer end.
  TSlot held = std::move(s.Slot[slot]);
  s.Slot[slot] = {};
  int64_t from = 0;
  if (held.Raises >= 0 && held.Raises <= raises && static_cast<int64_t>(held.Head.size()) == headSize) {
    const auto differs = std::mismatch(head.begin(), head.end(), held.Head.begin());
    if (differs.first != head.end()) {
      const auto last = std::mismatch(head.rbegin(), head.rend(), held.Head.rbegin());
      const int64_t first = differs.first - head.begin();
      WriteAt(stream, start + first, head.data() + first, (head.rend() - last.first) - first);
    }
    from = headSize + s.RaisesSize(held.Raises);
  }
  if (from == 0) {
    WriteAt(stream, start, head.data(), headSize);
    from = headSize;
  }
  // The raises the slot lacks (a long stretch straight from the kept
  // bytes), then the tail, the word and the seal.
  const int64_t kept = from - headSize;
  const int64_t lacking = raisesSize - kept;
  const bool apart = lacking >= 64 * 1024;
  if (apart) WriteAt(stream, start + from, s.RaiseBytes.data() + kept, lacking);
  std::vector<uint8_t> out;
  LayBlock(out, {}, s.RaiseBytes.data() + kept, apart ? 0 : lacking, tail, start);
  AppendSeal(out, SealOf(s, head, raises, tail, start, s.SyncedChainEnd, at + recordSize, s.RecordsSum, s.SlotRoom));
  WriteAt(stream, start + from + (apart ? lacking : 0), out.data(), static_cast<int64_t>(out.size()));
  // A whole sealed slot block with more raises than the named one, going on
  // from them, is what a reader takes from here on, named or not (the word
  // naming it may not reach the disk before a power cut while an older block
  // in the slot it names is still sealed).
  if (s.Slot[s.Named].Raises >= 0 && raises > s.Slot[s.Named].Raises) FRaiseInFile = true;
  WriteWordAt(stream, s.EndWord(), start);
  FRaiseInFile = true;
  s.Named = slot;
  s.ChainEnd = at + recordSize;
  s.BlockStart = start;
  s.BlockEnd = start + blockSize - 4;
  s.Slot[slot] = {std::move(head), raises, std::move(tail)};
  const auto now = std::chrono::steady_clock::now();
  if (std::chrono::duration<double>(now - FSynced).count() >= SyncSeconds) {
    FForcing = true;
    stream.Sync();
    FForcing = false;
    FSynced = now;
    s.Synced = slot;
    s.SyncedChainEnd = s.ChainEnd;
    s.RecordsSum = 0;
  }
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
  TSurfaceDeposition* surface = ModelData->DepositionSurface();
  const int32_t raises = surface ? surface->DepositionResults->Count() : 0;
  if (Whole || !surface) {
    std::vector<uint8_t> block = CurrentBlock();
    CheckStoredPosition(FState.ChainEnd + static_cast<int64_t>(record.size() + block.size()));
    StoreBehindRecords(record, std::move(block));
  } else {
    StoreInSlot(record, *surface->DepositionResults);
  }
  FState.Raises = raises;
}

void TFileResultVeskTD::StoreRaiseReported(bool Record, bool Whole, bool LastRecord) {
  ++FStores;
  FRaiseInFile = false;
  FRaiseNotStored = false;
  FForcing = false;
  // The file's mark is taken when it is closed (a run's stores go on while
  // nothing reads it), and after a failure.
  try {
    StoreRaise(Record, Whole);
  } catch (const EVesk& e) {
    // What the file holds after a failure is read again before the next
    // store; it is still this object's own file.
    FState.Known = false;
    MarkOwnFile();
    QString reason = DataFileStream ? DataFileStream->WriteError() : QString();
    if (reason.isEmpty()) reason = e.Message();
    if (!reason.endsWith(QLatin1Char('.'))) reason += QLatin1Char('.');
    const QString what = LastRecord ? QStringLiteral("The terrain of raise %1, the last raise,").arg(Index)
                                    : QStringLiteral("The raise");
    // Once the raise (or the last raise's record) is in the file what fails
    // is its forcing to the disk or a write that only tidies the file (the
    // word naming the slot readers already take, the block put behind the
    // records).
    if (FRaiseInFile && FForcing)
      throw EWriteError(QStringLiteral("%1 was stored in the result file \"%2\", but the file could not be forced to "
                                       "the disk: %3")
                            .arg(what, FileName(), reason));
    if (FRaiseInFile)
      throw EWriteError(QStringLiteral("%1 was stored in the result file \"%2\", but a later write to the file "
                                       "failed: %3")
                            .arg(what, FileName(), reason));
    if (LastRecord)
      throw EWriteError(QStringLiteral("%1 could not be stored in the result file \"%2\": %3 The raises stored are "
                                       "kept, but a run cannot go on from them in this file.")
                            .arg(what, FileName(), reason));
    FRaiseNotStored = true;
    throw EWriteError(QStringLiteral("The raise could not be stored in the result file \"%1\": %2 The raises "
                                     "stored before it are kept.")
                          .arg(FileName(), reason));
  }
}

void TFileResultVeskTD::AppendRaise(bool Record) {
  Interval.SetTime(0);
  const bool due = Record || Interval.AtInterval();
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

void TFileResultVeskTD::RecordLastRaise() {
  if (!DataFileStream || Index <= 0 || FinalIndex == Index) return;
  // The raise block again, as it stands, with the record before it.
  StoreRaiseReported(true, FStoreWhole, true);
  FinalIndex = Index;
  ++RecordCount;
  Interval.LogWrite();
}

namespace {

// The failure of a run's end: every raise stored before it is in the file
// (each store left the file whole), whatever the end did not write.
EWriteError RunEndError(const QString& FileName, const EVesk& Error, const QString& SystemReason) {
  QString reason = SystemReason.isEmpty() ? Error.Message() : SystemReason;
  if (!reason.endsWith(QLatin1Char('.'))) reason += QLatin1Char('.');
  return EWriteError(QStringLiteral("The end of the run could not be written to the result file \"%1\": %2 The "
                                    "raises stored before it are kept.")
                         .arg(FileName, reason),
                     SystemReason);
}

}  // namespace

void TFileResultVeskTD::UpdateResultsTail() {
  if (!DataFileStream) return;
  ++FStores;
  try {
    if (!FState.Known) LearnFile();
    StoreBehindRecords({}, CurrentBlock());
  } catch (const EVesk& e) {
    FState.Known = false;
    MarkOwnFile();
    throw RunEndError(FileName(), e, DataFileStream ? DataFileStream->WriteError() : QString());
  }
}

void TFileResultVeskTD::FinishRun() {
  if (!DataFileStream) return;
  try {
    UpdateResultsTail();
  } catch (...) {
    // What the end could not write is not tried again as the file closes:
    // the end's own failure is told.
    try {
      CloseFile();
    } catch (...) {
    }
    throw;
  }
  const QString name = FileName();
  try {
    CloseFile();
  } catch (const EVesk& e) {
    const auto* write = dynamic_cast<const EWriteError*>(&e);
    throw RunEndError(name, e, write ? write->SystemReason() : QString());
  }
}

void TFileResultVeskTD::AppendManualRaise() {
  // The raise is its run's last: it has its record whatever the write
  // interval.
  WriteManual([this] { AppendRaise(true); });
}

void TFileResultVeskTD::RecordManualLastRaise() {
  if (Index <= 0 || FinalIndex == Index) return;
  WriteManual([this] { RecordLastRaise(); });
}

void TFileResultVeskTD::WriteManual(const std::function<void()>& Write) {
  // A raise goes only into the file the run's results were read from or
  // written to: nothing is written into one another run wrote since.
  if (ChangedOnDisk()) {
    FRaiseNotStored = true;
    throw EResultFileChanged(FileName());
  }
  FRaiseNotStored = false;
  FState = {};
  StreamInitialise(TFileMode::fmOpenReadWrite, FileName());
  if (!DataFileStream) {
    FRaiseNotStored = true;
    throw EFileError(QStringLiteral("The deposition result file \"%1\" cannot be opened.").arg(FileName()));
  }
  FStoreWhole = true;
  try {
    Write();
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
  if (ChangedOnDisk()) throw EResultFileChanged(FileName());
  std::unique_ptr<TFileStream> stream = GetStream(TFileMode::fmOpenRead, FileName());
  if (!stream) return false;
  // The block is laid out at the file's own version, which a file made by
  // an earlier version of the program keeps when a manual run goes on in it.
  const TFileVersion version = StreamVersion(*stream);
  const bool read = ModelData->ReadResults(version, *stream, nullptr);
  MarkOwnFile(*stream);
  // The next raise is numbered after the raises stored (the record of a
  // raise holds its number).
  const std::vector<int32_t> recorded = RecordRaises(*stream);
  FinalIndex = recorded.empty() ? 0 : recorded.back();
  RecordCount = static_cast<int>(recorded.size());
  TSurfaceDeposition* surface = ModelData->DepositionSurface();
  Index = read && surface ? surface->DepositionResults->Count() : FinalIndex;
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
  // The model now holds what it read of this file (whatever the read came
  // to): this is the file as the object read it.
  MarkOwnFile(Stream);
  const bool embankments = Version < EmbankmentsStored || EmbankmentDataRead(false, Version, Stream);
  const bool raises = ModelData->ReadResults(Version, Stream, UpdateUI);
  if (raises) {
    // The stream stays where the block ends, as it has always stayed.
    const int64_t position = Stream.Position();
    const auto* file = dynamic_cast<TFileStream*>(&Stream);
    KeepRaisesWithRecords(Stream, file ? file->FileName() : FileName());
    Stream.SetPosition(position);
  }
  return embankments && raises;
}

bool TFileResultVeskTD::LoadResults(const QString& AFileName) {
  if (!FileVerifier->Verify(VerifyString(), AFileName)) return false;
  std::unique_ptr<TFileStream> stream = GetStream(TFileMode::fmOpenRead, AFileName);
  if (!stream) return false;
  const TFileVersion version = FileVerifier->Version;
  // Nothing is taken from a file whose making was cut off.
  try {
    FirstIndexPosition(*stream);
  } catch (const EVesk&) {
    return false;
  }
  MarkOwnFile(*stream);
  const bool embankments = EmbankmentDataRead(true, version, *stream);
  const bool raises = ModelData->ReadResults(version, *stream, nullptr);
  if (raises) KeepRaisesWithRecords(*stream, AFileName);
  SetFileName(QString());
  TSurfaceDeposition* surface = ModelData->DepositionSurface();
  Index = surface ? surface->DepositionResults->Count() : 0;
  return (embankments || version < EmbankmentsStored) && raises;
}

TInterval TFileResultVeskTD::StoredInterval(TStream& Stream) {
  TInterval interval = TInterval::Create(int32_t{1});
  try {
    const TFileVersion version = StreamVersion(Stream);
    MovePastVerifyText(Stream);
    // The offset words, then the options: three flags and the interval.
    Stream.Seek(version >= TFileVersion::Create(1, 1) ? 8 : 4, TSeekOrigin::soCurrent);
    Stream.Seek(3, TSeekOrigin::soCurrent);
    interval.DataRead(version, Stream);
  } catch (const std::exception&) {
    return TInterval::Create(int32_t{1});
  }
  return interval;
}

void TFileResultVeskTD::KeepBlockBounds(TStream& Stream) {
  TSurfaceDeposition* surface = ModelData->DepositionSurface();
  if (!surface) return;
  const TListRaiseFill::TBlockPlace& place = surface->DepositionResults->ReadPlace();
  const TFileMark mark = FileMark(Stream);
  if (!place.Found() || !mark.Known) return;
  try {
    TChainBounds bounds = RaiseChainBounds();
    bounds.First = FirstIndexPosition(Stream);
    // The block a search finds among those that start after the first
    // record (as ChainBounds searches) is the one read.
    if (place.Start < bounds.First) return;
    bounds.End = place.ChainEnd >= 0 ? place.ChainEnd : place.Start;
    bounds.MaxIndex = place.Raises;
    FKeptBounds = TKeptBounds{mark, FStores, bounds};
  } catch (const std::exception&) {
  }
}

void TFileResultVeskTD::KeepRaisesWithRecords(TStream& Stream, const QString& AFileName) {
  TSurfaceDeposition* surface = ModelData->DepositionSurface();
  if (!surface) return;
  TListRaiseFill& results = *surface->DepositionResults;
  const int raises = results.Count();
  if (raises == 0) return;
  KeepBlockBounds(Stream);
  // The raise of the last record and how many there are.
  int32_t last = 0;
  int records = 0;
  try {
    const std::vector<int32_t> recorded = RecordRaises(Stream);
    records = static_cast<int>(recorded.size());
    last = recorded.empty() ? 0 : recorded.back();
  } catch (const std::exception&) {
  }
  // A record is due at the first raise stored and then every so many
  // raises (the file's write interval); raises a run carried over from
  // results it kept lie before the first record and have none.
  const TInterval interval = StoredInterval(Stream);
  const int every = interval.IntervalType == TInterval::Iterations ? std::max(interval.IterationWriteInterval, 1) : 1;
  if (records == 0) {
    // A block standing where the first record goes was written before any
    // record: its raises are those the file was made over (kept from an
    // earlier run), none of them due a record in this file.
    const TListRaiseFill::TBlockPlace& place = results.ReadPlace();
    try {
      if (place.Found() && place.Start == FirstIndexPosition(Stream)) return;
    } catch (const std::exception&) {
    }
  }
  const int64_t due = records == 0 ? 1 : static_cast<int64_t>(last) + every;
  if (due > raises) return;
  const int keep = static_cast<int>(due) - 1;
  while (results.Count() > keep) results.RemoveLast();
  results.GenerateMinMaxDateData();
  results.RunFill();
  const QString left = due == raises ? QStringLiteral("raise %1 is left out.").arg(due)
                                     : QStringLiteral("raises %1 to %2 are left out.").arg(due).arg(raises);
  MessageDlg(QStringLiteral("The result file \"%1\" lists %2 %3, but the record of raise %4 is missing: %5")
                 .arg(AFileName)
                 .arg(raises)
                 .arg(raises == 1 ? QStringLiteral("raise") : QStringLiteral("raises"))
                 .arg(due)
                 .arg(left),
             mtWarning, {mbOK}, mbOK);
}
