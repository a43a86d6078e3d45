// The indexed result file: long runs append one record per stored result to
// a file beside the project file.
//
// Layout: the header, a 4-byte first-index offset (first written as its own
// position, later overwritten with the position of the first record;
// subclasses may keep further offset words), the owner's data, then a chain
// of index records, each a 4-byte offset of the next record, the 4-byte index
// and the payload. Stored positions are signed 32-bit, so a result file ends
// below 2 GiB: a record that would pass that is refused with an error and the
// file keeps the records before it. Positions are 64-bit in memory.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/FileData.h"
#include "core/IUpdateUI.h"
#include "core/Platform.h"

// When a result record is due: every N iterations (kind 0) or every T time
// units (kind 1). Other kinds write on every call.
struct TInterval {
  static constexpr int32_t Iterations = 0;
  static constexpr int32_t Time = 1;

  int32_t IntervalType = Iterations;
  // Kind 0: iterations since the last write (-1: nothing written yet) and N.
  int32_t IterationCurrent = -1;
  int32_t IterationWriteInterval = 1;
  // Kind 1: the current time, the time of the last write and T.
  float TimeCurrent = 0;
  float TimeWritePrevious = 0;
  float TimeWriteInterval = 0;

  // Kind 0, every AIterationWrite iterations.
  static TInterval Create(int32_t AIterationWrite);
  // Kind 1, every ATimeWrite time units.
  static TInterval Create(float ATimeWrite);
  static TInterval Create(double ATimeWrite) { return Create(static_cast<float>(ATimeWrite)); }

  // Kind 0: IterationCurrent 0; kind 1: both times 0.
  void Initialise();
  // Kind 0: IterationCurrent -1; kind 1: TimeCurrent 0.
  void Reset();
  // Kind 1: the current time.
  void SetTime(float Time);
  // Kind 0: nothing written yet or N iterations since; kind 1: time 0 or T
  // (less 1e-5) since the last write; other kinds always.
  bool AtInterval() const;
  // After a write.
  void LogWrite();
  // Kind 1 with T > 0: the time left to the next multiple of T; else +infinity.
  float TimeDelta(float Time) const;

  // From version 1.25: the kind (4 bytes), then N (kind 0) or T (kind 1).
  // Older files hold N alone.
  void DataRead(TFileVersion Version, TStream& Stream);
  void DataWrite(TFileVersion Version, TStream& Stream);
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream);
};

// The start of an index record and the start of the one after it.
struct TIndexRecordRange {
  int64_t Start = 0;
  int64_t End = 0;
};

// Where a walk of the chain begins and must end, and the indexes a record
// of the chain may hold: at most MaxIndex, at least MinIndex and, when
// Increasing, more than the record's before it. A record that breaks any of
// these ends the chain.
struct TChainBounds {
  int64_t First = 0;
  int64_t End = 0;
  int64_t MaxIndex = INT32_MAX;
  int64_t MinIndex = INT32_MIN;
  bool Increasing = false;
};

class TFileResult : public TFileData {
 public:
  // The largest position a result file can store.
  static constexpr int64_t MaxStoredPosition = INT32_MAX;
  // Answers of the command links of the result-file task dialogs.
  static constexpr auto mrSelectFile = static_cast<TModalResult>(100);
  static constexpr auto mrDontSave = static_cast<TModalResult>(101);
  static constexpr auto mrCancelRun = static_cast<TModalResult>(102);
  static constexpr auto mrOverwrite = static_cast<TModalResult>(103);

  // Make result files with TFileResult::Create<T>(), which runs the
  // subclass's InitialiseInterval once it is built.
  TFileResult() = default;
  template <class T, class... TArgs>
  static std::unique_ptr<T> Create(TArgs&&... Args) {
    auto file = std::make_unique<T>(std::forward<TArgs>(Args)...);
    file->InitialiseInterval();
    return file;
  }

  // The three option bytes, then the interval.
  void ReadOptions(TFileVersion Version) override;
  void WriteOptions(TFileVersion Version) override;
  // The first-index offset of DataFileStream.
  int64_t InitialiseRead(TFileVerify& FileVerify) override;
  // The header, then one 4-byte word holding its own position.
  void InitialiseWrite(TFileVerify& FileVerify) override;

  // Positions behind the header and reads the first-index offset.
  virtual int64_t FirstIndexPosition(TStream& Stream);
  // Where the chain ends: the size of the stream.
  virtual int64_t EndIndexPosition(TStream& Stream);
  // FirstIndexPosition and EndIndexPosition, with no limit on the index.
  virtual TChainBounds ChainBounds(TStream& Stream);
  // Reads the payload of one record from DataFileStream.
  virtual void ReadIndexData(const IUpdateUIPtr& UpdateUI) = 0;
  // Called first by IndexDataRead, before the file is checked or opened: a
  // subclass raises what refuses the read. Nothing here.
  virtual void CheckIndexDataRead() {}
  // Writes the payload of the current record to DataFileStream.
  virtual void WriteIndexData() = 0;
  // Sets Interval.
  virtual void InitialiseInterval() = 0;
  // The decimal index of every stored record, in chain order; FinalIndex
  // becomes the last.
  virtual void GetIndexStrings(QStringList& Strings, TStream& Stream);
  // Appends a record with the current Index when one is due (Interval) and
  // DataFileStream is open. Raises EWriteError, leaving the file as it was
  // before the record, when the record would pass the stored-position limit.
  virtual void IndexDataWrite(float Time);

  // Overwrites the offset words behind the header with Offsets, in order,
  // then seeks to the end of DataFileStream.
  void ResultOffsetWrite(const std::vector<int64_t>& Offsets);
  // Raises EWriteError when Position cannot be stored in a result file.
  static void CheckStoredPosition(int64_t Position);
  bool HasIndexResults(TStream& Stream);
  // The stored indexes of the file FileName (its own stream); nothing when
  // the file does not exist.
  void GetResultStrings(QStringList& Strings);
  // The number of records on DataFileStream; 0 without records or stream.
  int IndexCount();
  void SeekFirstIndex(TFileVerify& FileVerify, TStream& Stream);
  // The exact start and end of the Index-th record (from 1, along the chain),
  // with the stream left at its start; nothing when the chain is shorter.
  std::optional<TIndexRecordRange> FindIndexRecord(int Index, TFileVerify& FileVerify, TStream& Stream);
  // Where the chain within Bounds ends: just after its last record, or at
  // its first position when it holds none.
  int64_t ChainEnd(TStream& Stream, const TChainBounds& Bounds);
  // FinalIndex := the index field of the last record (0 without records),
  // RecordCount := the records, stream position restored; answers
  // FinalIndex.
  int32_t GetFinalIndex(TFileVerify& FileVerify, TStream& Stream);
  // FileName is set and the file holds a record. (A file whose only
  // record has the index 0 holds results too.)
  bool HasResults() const { return !FFileName.isEmpty() && RecordCount > 0; }
  // Reads the payload of the Index-th record (from 1, along the chain) of
  // FileName, when CheckIndexDataRead raises nothing, the checker accepts
  // the file and no other data file is open. DataFileStream is closed again
  // afterwards, also after an error.
  void IndexDataRead(int Index, const IUpdateUIPtr& UpdateUI);
  // Back to the starting state: no name, not initialised, indexes 0,
  // interval reset, DataFileStream closed.
  void ResetFile();
  // Before a run writes its first record: decides the file name and how to
  // save, asking the user as needed. Nothing when Initialised.
  void SetSaveOption(const QString& DataFileName);
  // Asks the user as needed (no file name, or the file exists) and answers
  // the choice; an overwrite deletes the existing file and answers fsoCreate.
  TSaveOption ValidateFileName();

  // Asked before the file chosen is created or written over: false (the
  // user told why) has the choice made again. None: every file may be.
  std::function<bool(const QString& FileName)> MayWrite;

  TSaveOption SaveOption() const { return FSaveOption; }
  void SetSaveOption(TSaveOption Value) { FSaveOption = Value; }

  // The index field of the last stored record.
  int32_t FinalIndex = 0;
  // The records found by the last walk of the chain (GetIndexStrings,
  // GetFinalIndex), counting those written since.
  int RecordCount = 0;
  // The index written into the next record.
  int32_t Index = 0;
  // The result file has been created for this run.
  bool Initialised = false;
  TInterval Interval;

 private:
  // Walks the chain of Stream from its first record; Visit(start, next,
  // index) answers whether to go on. A record counts only when its next
  // offset lies beyond its start and within the bounds, and its index
  // within theirs.
  template <class TVisit>
  void WalkChain(TStream& Stream, TVisit Visit);
  template <class TVisit>
  void WalkChain(TStream& Stream, const TChainBounds& Bounds, TVisit Visit);

  TSaveOption FSaveOption = fsoNone;
};
