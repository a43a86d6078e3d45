// The deposition result file ("res"): the project once more, so that the
// file opens as a project with its results, then the embankment results,
// one chained index record per stored raise, and the results of all raises
// at the end.
//
// Layout: the header "Vesk Result File 1.n"; Int32 embankment offset (from
// 1.1; a 1.0 file has only the index offset); Int32 index offset; the
// project body (FileDataVeskTD.h) at the file's version; the embankment
// results (from 1.10); the index records (Int32 next, Int32 raise index, the
// raise surface: the raised triangles with the nodes they use, always at
// 1.27, read back at 1.7; from 1.20 a Byte and, when 1, the active pond
// planes); the raise block, whose start is the file's last four bytes.
//
// The run driver writes it: a run creates it with its raise block
// (CreateResultFile); each raise then adds its record and
// the new block (AppendRaise on the open file of an automatic run,
// AppendManualRaise opening and closing it for a manual one), in steps
// after each of which the file is whole: a full disk, crash, kill or torn
// write at any point loses no raise stored before, and a raise is found in
// the file only with its record (when one is due).
//
// An automatic run keeps its raise block in three places beyond a stretch
// of room for records while it goes: each raise is serialised once, and a
// store writes only what the slot it fills lacks (the raise count and the
// newer raises), with a seal (RaiseBlockSeal.h), then names it, so a run
// writes and costs about what its file holds rather than every raise's
// block again. It forces the file to the disk once a second at most: the
// slot named at the last forcing is never written until the next, and a
// reader takes a slot block only when its seal holds, and of the sealed
// slot blocks the one with the most raises, so a power cut loses
// at most the raises since the last forcing, a kill none. Its end puts the
// block behind the records, the file then byte for byte the one written in
// one go. A manual raise leaves the file so at once.
#pragma once

#include <functional>

#include <QStringList>
#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/Exceptions.h"
#include "core/FileMark.h"
#include "core/FileResult.h"
#include "deposition/run/FileDataVeskTD.h"

class TModelDataVeskTD;
class TListRaiseFill;

// A read refused because the result file changed on disk since the result
// file object last read or wrote it (another run wrote over it, it was
// replaced or deleted): what it holds now is not what the object's model
// was read from, and the two are not mixed.
class EResultFileChanged : public EVesk {
 public:
  explicit EResultFileChanged(const QString& AFileName);
  const QString& FileName() const { return FFileName; }

 private:
  QString FFileName;
};

class TFileResultVeskTD : public TFileResult {
 public:
  // AutoWrite and PromptIfFileExists on, not initialised; make it with
  // TFileResult::Create<TFileResultVeskTD>(Model).
  explicit TFileResultVeskTD(TModelDataVeskTD* AModelData) : ModelData(AModelData) {}
  // An open data-file stream is closed.
  ~TFileResultVeskTD() override;

  QString GetDefaultExt() const override { return QStringLiteral("res"); }
  QString GetFilter() const override { return QStringLiteral("Vesk TD Result File|*.res|All Files|*.*|"); }
  QString VerifyString() const override { return QStringLiteral("Vesk Result File"); }
  // Every iteration.
  void InitialiseInterval() override { Interval = TInterval::Create(int32_t{1}); }
  // The header and the offset words (one before 1.1), each holding its own
  // position.
  void InitialiseWrite(TFileVerify& FileVerify) override;
  // The index offset (the version read from the stream's own header); the
  // stream is left at the project body.
  int64_t FirstIndexPosition(TStream& Stream) override;
  // The raise block's start from the last four bytes; the position stays.
  int64_t EndIndexPosition(TStream& Stream) override;
  int64_t IndexStartOffset(TStream& Stream) { return FirstIndexPosition(Stream); }
  int64_t IndexEndOffset(TStream& Stream) { return EndIndexPosition(Stream); }
  // The raise block the file's last word names, or (a store cut short)
  // the whole one a search finds; the chain ends at its start, and a record
  // whose index passes its raises belongs to a raise not stored.
  TChainBounds ChainBounds(TStream& Stream) override;
  // The raise surface, then the active ponds.
  void WriteIndexData() override;
  void WriteIndexPayload(TStream& Stream);
  // The raise surface and its ponds shown on the deposition surface.
  void ReadIndexData(const IUpdateUIPtr& UpdateUI) override;
  // EResultFileChanged when ChangedOnDisk: a record is shown only from the
  // file the model was read from or written to.
  void CheckIndexDataRead() override;
  // "0" for the state before the first raise, then the raise each record
  // holds (RecordRaises); empty without records. FinalIndex becomes the
  // last raise with a record.
  void GetIndexStrings(QStringList& Strings, TStream& Stream) override;
  // The raise each record of the file on Stream holds, in chain order: its
  // index field. A file whose manual raises went on in it numbered their
  // records one after another whatever the write interval (records 1, 2, 3
  // holding raises 1, 4, 7 at an interval of 3): where every record is
  // either the interval after the raise of the one before or numbered one
  // past it, and the raises so worked out are all in the file, each record
  // numbered one past gets the raise the interval puts it at; records
  // that manual raises of this program added to such a file after them
  // (each under its own raise, within the interval after the last one so
  // worked out) keep their numbers. Any other file is taken as numbered.
  std::vector<int32_t> RecordRaises(TStream& Stream);

  // The embankment results into the deposition surface. With SeekLocation
  // from the position the header names, else at the stream's position.
  // False below 1.10 (such files hold none), without a deposition surface
  // and on any error.
  bool EmbankmentDataRead(bool SeekLocation, TFileVersion Version, TStream& Stream);

  // --- Writing during runs

  // Creates FileName() at FileVerify's version: header, body, embankment
  // results, the offsets set, and the raise block; the stream stays open at
  // the block's start (where records go), the file is Initialised and the
  // write interval starts again (the next raise has its record). On
  // failure the stream is closed and the error raised.
  void CreateResultFile(TFileVerify& FileVerify, const TProjectBodyParts& Parts, const IUpdateUIPtr& UpdateUI);
  // The raise block at the stream's position; the file ends after it. For a
  // file just made (what stands there is not yet needed).
  void WriteResultsTail();
  void CloseFile();
  // One raise on the open file, which holds its raise block: a record with
  // Index when the interval is due or Record asks for one (written before
  // the block that holds its raise is named, and hidden until then by its
  // index), and the new block. The file stays whole throughout; a failure
  // raises EWriteError and keeps the raises stored before (RaiseNotStored
  // tells whether the new one missed the file). Without an open file only
  // the interval counts.
  void AppendRaise(bool Record = false);
  // The end of an automatic run's raises: the last raise stored (Index),
  // when the interval gave it no record, gets one (the raise block stored
  // again behind it), so that a run going on from the file starts from its
  // terrain. Nothing without an open file or raises. A failure raises
  // EWriteError; the raises stored stay.
  void RecordLastRaise();
  // The raise block of the open file put behind the records, the file cut
  // after it, as safely (the end of an automatic run). A failure raises
  // EWriteError saying that the raises stored before are kept.
  void UpdateResultsTail();
  // The end of an automatic run: UpdateResultsTail, then the file closed
  // (forced to the disk), also when the end failed; a failure of either
  // raises EWriteError saying that the raises stored before are kept.
  void FinishRun();
  // One raise of a manual run: the file opened, the raise stored with its
  // record (whatever the interval: it is its run's last) and the block
  // behind the records, the file closed. EResultFileChanged, with
  // nothing written and RaiseNotStored, when ChangedOnDisk.
  void AppendManualRaise();
  // A manual run that laid nothing: the last raise held (Index), when the
  // file has no record of it (a file the run made anew from the raises
  // held), gets one as AppendManualRaise writes it, so that a run going on
  // from the file starts from its terrain. Nothing when it has one or no
  // raise is held.
  void RecordManualLastRaise();
  // The last AppendRaise or AppendManualRaise failed without its raise
  // reaching the file: the caller takes it out of the results again.
  bool RaiseNotStored() const { return FRaiseNotStored; }

  // What one of an automatic run's slots holds: the head of the block
  // written there (through its raise count), how many of the raises the
  // writer keeps follow it, and what follows them but the block's word.
  // Raises is -1 while the slot's content is not known.
  struct TSlot {
    std::vector<uint8_t> Head;
    int32_t Raises = -1;
    std::vector<uint8_t> Tail;
  };
  // What the writer knows of the open file: its size, where the chain ends
  // (the next record goes there; the word there ends the chain), the named
  // block (its start, the position of its own start word after it) and its
  // raises; while an automatic run keeps its block in three slots, their
  // starts, room and what each holds, the one named, the one named when the
  // file was last forced to the disk (never written until it is forced
  // again) with the chain's end then, and the hash terms of the records
  // written since; and the raises written so far, each serialised once: their
  // bytes one after another, where each ends, the running sums of their hash
  // terms and which raise each is.
  struct TStoreState {
    bool Known = false;
    int64_t Size = 0;
    int64_t ChainEnd = 0;
    int64_t BlockStart = 0;
    int64_t BlockEnd = 0;
    int32_t Raises = 0;
    bool Slots = false;
    int64_t SlotStart[3]{};
    int64_t SlotRoom = 0;
    TSlot Slot[3];
    int Named = 0;
    int Synced = 0;
    int64_t SyncedChainEnd = 0;
    uint64_t RecordsSum = 0;
    std::vector<uint8_t> RaiseBytes;
    std::vector<int64_t> RaiseEnds;
    std::vector<uint64_t> RaiseSums;
    std::vector<const void*> RaiseOf;
    int64_t EndWord() const { return SlotStart[2] + SlotRoom; }
    int64_t RaisesSize(int32_t Count) const { return Count > 0 ? RaiseEnds[static_cast<std::size_t>(Count - 1)] : 0; }
  };
  // What tells one file on the disk from another (core/FileMark.h).
  using TFileMark = ::TFileMark;

  // What the writer knows, kept and given back by tests that store the same
  // raise again and again over copies of the file.
  const TStoreState& StoreState() const { return FState; }
  void SetStoreState(TStoreState State) { FState = std::move(State); }

  // The file named (FileName) no longer holds what it held as this object
  // last read or wrote it whole: opened as a project (ReadAfterBody), its
  // results loaded, created or written by a run, a manual raise stored in
  // it, a manual run gone on in it (ResumeManualRun). Its bytes changed
  // (also when written over within the same tick of the system's clock, to
  // the same size), or it was deleted. A change of its metadata alone (its
  // mode, access time, the same bytes copied back or moved into its place)
  // is none: the bytes are then compared with the digest kept
  // (core/FileMark.h). False while the object has read or written no file,
  // or names none.
  bool ChangedOnDisk() const;
  // The mark of the file AFileName as it stands (not Known when it cannot
  // be found).
  static TFileMark MarkOf(const QString& AFileName) { return TFileMark::Of(AFileName); }
  // The mark ChangedOnDisk compares with (taken with the file's bytes),
  // kept and given back by tests that put copies of the file in its place,
  // as StoreState.
  const TFileMark& OwnMark() const { return FOwnMark; }
  void SetOwnMark(const TFileMark& Mark) { FOwnMark = Mark; }

  // How long an automatic run goes between forcings of its file to the
  // disk (seconds; 0 forces it after every raise). A kill loses nothing the
  // run stored (what it wrote is the system's); a power cut loses at most the
  // raises stored since the last forcing. The run's end and the file's
  // closing always force it.
  double SyncSeconds = 1.0;

  // Before a manual run goes on in an initialised file: the raise block read,
  // Index set to the raises read (the next raise is numbered after them).
  // False when the block could not be read. EResultFileChanged, with
  // nothing read, when ChangedOnDisk.
  bool ResumeManualRun();

  // --- Reading

  // Opens the file as a project into the (cleared) model: body, embankment
  // results (none before 1.10), raise block. False when any of them failed
  // (what was read stays) or the file is too new.
  bool OpenAsProject(const QString& AFileName, const TProjectBodyParts& Parts, const IUpdateUIPtr& UpdateUI);
  // What follows the project body of a file at Version, read at the
  // stream's position into the model: the embankment results (none before
  // 1.10), then the raise block. False when either failed.
  bool ReadAfterBody(TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI);
  // Loads the embankment results and the raises of a result file into the
  // open project; no file name is kept and Index is the raises read.
  // Nothing is read from a file whose making was cut off.
  bool LoadResults(const QString& AFileName);
  // After the raise block of the file on Stream (named AFileName) was read
  // into the model: when a raise that was due a record (the first one
  // stored, then every so many as the file's write interval says) has
  // none, the raises from it on are left out of the results, and the user
  // is told.
  void KeepRaisesWithRecords(TStream& Stream, const QString& AFileName);

  // Not owned.
  TModelDataVeskTD* ModelData;

 private:
  // The file of a manual run opened (EResultFileChanged, with nothing
  // written, when ChangedOnDisk), Write run with the whole block stored, the
  // file closed; a failure leaves the file as the last forcing left it.
  void WriteManual(const std::function<void()>& Write);
  // The version of the header at the start of Stream; the checker's when it
  // cannot be read.
  TFileVersion StreamVersion(TStream& Stream) const;
  // The write interval the file on Stream stores; every raise when it
  // cannot be read.
  TInterval StoredInterval(TStream& Stream);
  // The chain bounds of the file on Stream kept from the block the model
  // read from it, so that they are not searched for again.
  void KeepBlockBounds(TStream& Stream);
  // The state read from the open file.
  void LearnFile();
  // FOwnMark := the mark of the file named as it stands now, with its
  // bytes' digest (taken once the object's writes reached it: when it is
  // made, closed, or a store failed); of the file Stream reads.
  void MarkOwnFile();
  void MarkOwnFile(TStream& Stream);
  // The current raise block as written (its last word a place holder).
  std::vector<uint8_t> CurrentBlock();
  // The raises not yet serialised (or changed in the list since) put behind
  // the kept ones.
  void KeepRaises(TListRaiseFill& Results);
  // The record (Record), then the block behind the records and the file cut
  // after it: the layout of a file written in one go.
  void StoreBehindRecords(const std::vector<uint8_t>& Record, std::vector<uint8_t> Block);
  // The record at the end of the chain and the current block into a slot
  // neither named nor named at the last forcing, which is then named (slots
  // made first when there are none or the block or record does not fit);
  // the file forced to the disk when SyncSeconds have passed.
  void StoreInSlot(const std::vector<uint8_t>& Record, TListRaiseFill& Results);
  // The named block copied into three new slots beyond the file's end, the
  // first named and forced to the disk; room for a record of RecordSize
  // before them and for a block of BlockSize with its seal in each.
  void MakeSlots(int64_t RecordSize, int64_t BlockSize, TListRaiseFill& Results);
  // Stores the current raise block (with a record when Record); Whole: the
  // file left in the layout of one written in one go.
  void StoreRaise(bool Record, bool Whole);
  // StoreRaise with the failure told as the user sees it (LastRecord: the
  // store is the last raise's record, RecordLastRaise).
  void StoreRaiseReported(bool Record, bool Whole, bool LastRecord = false);

  // The chain bounds found last, in the file so marked, while this writer
  // stored nothing since (Stores).
  struct TKeptBounds {
    TFileMark Mark;
    uint64_t Stores = 0;
    TChainBounds Bounds;
  };
  std::optional<TKeptBounds> FKeptBounds;
  // Counts what this writer wrote to a file.
  uint64_t FStores = 0;

  TStoreState FState;
  // The file as this object last read or wrote it whole, with its bytes'
  // digest (ChangedOnDisk, which takes the file's status as it stands when
  // only its metadata moved).
  mutable TFileMark FOwnMark;
  // When the file was last forced to the disk.
  std::chrono::steady_clock::time_point FSynced;
  // The raise being stored reached the file (its block named).
  bool FRaiseInFile = false;
  // The file is being forced to the disk (a failure then is the forcing's).
  bool FForcing = false;
  bool FRaiseNotStored = false;
  // The raise being stored leaves the file as one written in one go (a
  // manual raise).
  bool FStoreWhole = false;
};
