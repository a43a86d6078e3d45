/*
 * Keeps the results of a run as a chain of records in one file and decides when a record is due. A
 * header word behind the verify text leads to the first record; a record holds the offset of the
 * next one, its index (4 bytes apiece) and then its payload. IndexDataWrite asks the interval
 * whether to write and appends at the stream's position, while the readers follow the offsets
 * through WalkChain within the bounds of ChainBounds. Both sides work on DataFileStream,
 * FinalIndex and RecordCount. SetSaveOption settles the file name with the user.
 */
#include "core/FileResult.h"

#include <QFile>
#include <cmath>
#include <limits>

#include "core/Exceptions.h"
#include "core/FileVerify.h"
#include "core/Platform.h"

// ---------------------------------------------------------------------------
// TInterval

TInterval TInterval::Create(int32_t AIterationWrite) {
  TInterval interval;
  interval.IntervalType = Iterations;
  // -1 makes AtInterval true at once, so the first call of IndexDataWrite with an open stream
  // stores a record.
  interval.IterationCurrent = -1;
  interval.IterationWriteInterval = AIterationWrite;
  return interval;
}

TInterval TInterval::Create(float ATimeWrite) {
  TInterval interval;
  interval.IntervalType = Time;
  interval.TimeCurrent = 0;
  interval.TimeWritePrevious = 0;
  interval.TimeWriteInterval = ATimeWrite;
  return interval;
}

// Unlike -1, an iteration count of 0 makes the first record wait: with an interval of 10, ten
// calls count up from 0 and the eleventh writes. A time of 0 still counts as due.
void TInterval::Initialise() {
  if (IntervalType == Iterations) {
    IterationCurrent = 0;
  } else if (IntervalType == Time) {
    TimeCurrent = 0;
    TimeWritePrevious = 0;
  }
}

// Makes the next write due at once. The kind and the write interval stay as they are.
void TInterval::Reset() {
  if (IntervalType == Iterations)
    IterationCurrent = -1;
  else if (IntervalType == Time)
    TimeCurrent = 0;
}

void TInterval::SetTime(float ATime) {
  if (IntervalType == Time) TimeCurrent = ATime;
}

// The tolerance of 1e-5 lets a time that float rounding left just short still count: with an
// interval of 0.5 and the last write at 1.0, a time of 1.499995 is due. An interval of neither
// kind is due on every call.
bool TInterval::AtInterval() const {
  if (IntervalType == Iterations) return IterationCurrent == -1 || IterationCurrent >= IterationWriteInterval;
  if (IntervalType == Time) return TimeCurrent == 0 || TimeCurrent - TimeWritePrevious >= TimeWriteInterval - 1e-5f;
  return true;
}

// The count restarts at 1, not 0, as the call that wrote counts too: with an interval of 10, a
// write on call 1 is followed by writes on calls 11 and 21.
void TInterval::LogWrite() {
  if (IntervalType == Time)
    TimeWritePrevious = TimeCurrent;
  else
    IterationCurrent = 1;
}

// The time from ATime to the next multiple of the interval: 2.5 with an interval of 1 gives 0.5.
// On a multiple itself it gives the whole interval, not 0. Infinity means that no write time
// limits the caller; the negated test also sends a NaN interval there.
float TInterval::TimeDelta(float ATime) const {
  if (IntervalType != Time || !(TimeWriteInterval > 0)) return std::numeric_limits<float>::infinity();
  const float ratio = ATime / TimeWriteInterval;
  return (1 - (ratio - std::floor(ratio))) * TimeWriteInterval;
}

void TInterval::DataRead(TFileVersion Version, TStream& Stream) { StreamData(rwRead, Version, Stream); }

void TInterval::DataWrite(TFileVersion Version, TStream& Stream) { StreamData(rwWrite, Version, Stream); }

// Layout from version 1.25: the kind, then the one value that belongs to it. Older files hold the
// iteration interval alone, without a kind, so reading them starts from Iterations. Both
// directions must change together.
void TInterval::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  if (Action == rwWrite) {
    if (Version >= TFileVersion::Create(1, 25)) {
      Stream.WriteValue(IntervalType);
      if (IntervalType == Iterations)
        Stream.WriteValue(IterationWriteInterval);
      else if (IntervalType == Time)
        Stream.WriteValue(TimeWriteInterval);
    } else {
      Stream.WriteValue(IterationWriteInterval);
    }
    return;
  }
  if (Action != rwRead) return;
  // Everything is checked before anything is taken: an unknown kind would
  // leave the bytes of its value unread and misalign the rest of the file,
  // and a write interval that is not positive would write on every call or
  // never.
  int32_t kind = Iterations;
  if (Version >= TFileVersion::Create(1, 25)) kind = Stream.ReadAs<int32_t>();
  if (kind == Iterations) {
    const int32_t every = Stream.ReadAs<int32_t>();
    if (every <= 0)
      throw EReadError(QStringLiteral("The result file is damaged: its write interval of %1 iterations is not "
                                      "positive.")
                           .arg(every));
    IterationWriteInterval = every;
  } else if (kind == Time) {
    const float every = Stream.ReadAs<float>();
    // The negated comparison rejects NaN as well as 0 and negative values; infinity needs the
    // second test.
    if (!(every > 0) || !std::isfinite(every))
      throw EReadError(QStringLiteral("The result file is damaged: its write interval of %1 time units is not "
                                      "positive.")
                           .arg(every));
    TimeWriteInterval = every;
  } else {
    throw EReadError(QStringLiteral("The result file is damaged: its write interval kind %1 is unknown.").arg(kind));
  }
  // Taken last, so that a value refused above leaves the interval as it was.
  IntervalType = kind;
}

// ---------------------------------------------------------------------------
// TFileResult: layout

void TFileResult::ReadOptions(TFileVersion Version) {
  // The interval lies behind the base class's options in the stream; WriteOptions keeps the same
  // order.
  TFileData::ReadOptions(Version);
  Interval.DataRead(Version, Stream());
}

void TFileResult::WriteOptions(TFileVersion Version) {
  TFileData::WriteOptions(Version);
  Interval.DataWrite(Version, Stream());
}

int64_t TFileResult::InitialiseRead(TFileVerify&) { return FirstIndexPosition(Stream()); }

// Ends the header with the word that FirstIndexPosition reads. Pointing at itself it stands for an
// empty chain: a word at byte 300 ends the file at 304, and WalkChain needs 8 bytes from 300 on,
// so it visits nothing.
void TFileResult::InitialiseWrite(TFileVerify& FileVerify) {
  TFileData::InitialiseWrite(FileVerify);
  TStream& stream = Stream();
  const int64_t position = stream.Position();
  CheckStoredPosition(position);
  stream.WriteValue(static_cast<int32_t>(position));
}

// Leaves the stream just behind the word. With the word at byte 300, the values 300 and 304 or
// more pass; a smaller one, or 301 to 303, is refused.
int64_t TFileResult::FirstIndexPosition(TStream& Stream) {
  MovePastVerifyText(Stream);
  const int64_t own = Stream.Position();
  const int64_t first = Stream.ReadAs<int32_t>();
  // The word holds its own position until the first record is written;
  // anything else before the end of the word would take header bytes for
  // results.
  if (first != own && first < own + 4)
    throw EReadError(QStringLiteral("The result file is damaged: its first result (at byte %1) would lie inside "
                                    "its header.")
                         .arg(first));
  return first;
}

int64_t TFileResult::EndIndexPosition(TStream& Stream) { return Stream.Size(); }

TChainBounds TFileResult::ChainBounds(TStream& Stream) {
  TChainBounds bounds;
  bounds.First = FirstIndexPosition(Stream);
  bounds.End = EndIndexPosition(Stream);
  return bounds;
}

// Offsets are stored as int32_t, so a position is checked here before it is narrowed; a larger one
// would come back as another place in the file.
void TFileResult::CheckStoredPosition(int64_t Position) {
  if (Position < 0 || Position > MaxStoredPosition)
    throw EWriteError(QStringLiteral("The result file cannot grow beyond 2 GB: the result at byte %1 was not "
                                     "stored. The results stored before it are kept.")
                          .arg(Position));
}

void TFileResult::ResultOffsetWrite(const std::vector<int64_t>& Offsets) {
  TStream& stream = Stream();
  // All offsets are checked before the first is written, so one that is too large leaves the
  // header untouched.
  for (int64_t offset : Offsets) CheckStoredPosition(offset);
  MovePastVerifyText(stream);
  for (int64_t offset : Offsets) stream.WriteValue(static_cast<int32_t>(offset));
  // Back to the end, where the next record is appended; staying here would let it overwrite what
  // follows the header words.
  stream.Seek(0, TSeekOrigin::soEnd);
}

// ---------------------------------------------------------------------------
// TFileResult: the chain

template <class TVisit>
void TFileResult::WalkChain(TStream& Stream, TVisit Visit) {
  WalkChain(Stream, ChainBounds(Stream), Visit);
}

// Calls Visit(start, next, index) for the records in file order until it returns false. Just 8
// bytes a record are read here, payloads being skipped by their offsets. Visit may move the
// stream, since the position is set anew for every record; where the stream stands afterwards is
// not defined for the caller.
template <class TVisit>
void TFileResult::WalkChain(TStream& Stream, const TChainBounds& bounds, TVisit Visit) {
  int64_t position = bounds.First;
  const int64_t end = bounds.End;
  // A record whose next offset does not lie beyond its start was never
  // completed (a run stopped while writing it), one that runs past the end
  // of the file was cut off, one whose index lies beyond the bounds'
  // belongs to results not yet stored, and one whose index lies below them
  // or does not pass the one before (where the bounds ask that) is no
  // record: its next offset reached the disk and its index did not. The
  // chain ends before any of them.
  int64_t previous = INT64_MIN;
  while (position >= 0 && position + 8 <= end) {
    Stream.SetPosition(position);
    const int64_t next = Stream.ReadAs<int32_t>();
    const int32_t index = Stream.ReadAs<int32_t>();
    // As next must exceed position, the walk moves forward on every step and ends even on damaged
    // offsets. A record at 404 whose next offset is still 404 stops it here.
    if (next <= position || next > end || index > bounds.MaxIndex || index < bounds.MinIndex) break;
    if (bounds.Increasing && index <= previous) break;
    if (!Visit(position, next, index)) break;
    previous = index;
    position = next;
  }
}

bool TFileResult::HasIndexResults(TStream& Stream) {
  const TChainBounds bounds = ChainBounds(Stream);
  return bounds.First != bounds.End;
}

void TFileResult::GetIndexStrings(QStringList& Strings, TStream& Stream) {
  Strings.clear();
  RecordCount = 0;
  const TChainBounds bounds = ChainBounds(Stream);
  if (bounds.First == bounds.End) return;
  WalkChain(Stream, bounds, [&](int64_t, int64_t, int32_t index) {
    Strings << QString::number(index);
    FinalIndex = index;
    ++RecordCount;
    return true;
  });
}

// Reads through a stream of its own, so DataFileStream and its position are not disturbed. Without
// a file, Strings stays as it was.
void TFileResult::GetResultStrings(QStringList& Strings) {
  if (!FileExists(FFileName)) return;
  TFileStream stream(FFileName, TFileMode::fmOpenRead, BufferSize);
  GetIndexStrings(Strings, stream);
}

// Moves DataFileStream and does not put it back, unlike GetFinalIndex.
int TFileResult::IndexCount() {
  if (!DataFileStream || !HasIndexResults(*DataFileStream)) return 0;
  int count = 0;
  WalkChain(*DataFileStream, [&](int64_t, int64_t, int32_t) {
    ++count;
    return true;
  });
  return count;
}

void TFileResult::SeekFirstIndex(TFileVerify&, TStream& Stream) { Stream.SetPosition(FirstIndexPosition(Stream)); }

// AIndex is the record's place in the chain counted from 1, not the index stored in it: 3 passes
// two records and takes the third. Values below 1 give the first record, and one past the last
// gives nothing. When found, the stream stands at the record's start, which IndexDataRead relies
// on.
std::optional<TIndexRecordRange> TFileResult::FindIndexRecord(int AIndex, TFileVerify&, TStream& Stream) {
  std::optional<TIndexRecordRange> found;
  int number = 0;
  WalkChain(Stream, [&](int64_t start, int64_t next, int32_t) {
    if (++number < AIndex) return true;
    found = TIndexRecordRange{start, next};
    return false;
  });
  if (found) Stream.SetPosition(found->Start);
  return found;
}

// The offset just behind the last complete record within Bounds, or Bounds.First when there is
// none.
int64_t TFileResult::ChainEnd(TStream& Stream, const TChainBounds& Bounds) {
  int64_t end = Bounds.First;
  WalkChain(Stream, Bounds, [&](int64_t, int64_t next, int32_t) {
    end = next;
    return true;
  });
  return end;
}

int32_t TFileResult::GetFinalIndex(TFileVerify&, TStream& Stream) {
  // The position is restored after the walk, so a caller that is about to append can go on where
  // it was.
  const int64_t position = Stream.Position();
  FinalIndex = 0;
  RecordCount = 0;
  WalkChain(Stream, [&](int64_t, int64_t, int32_t index) {
    FinalIndex = index;
    ++RecordCount;
    return true;
  });
  Stream.SetPosition(position);
  return FinalIndex;
}

void TFileResult::IndexDataWrite(float ATime) {
  Interval.SetTime(ATime);
  if (!DataFileStream || !Interval.AtInterval()) {
    // Calls are counted here even while no stream is open.
    if (Interval.IntervalType == TInterval::Iterations) ++Interval.IterationCurrent;
    return;
  }
  TFileStream& stream = *DataFileStream;
  const int64_t start = stream.Position();
  // Room for the 8 bytes of offset and index is checked before anything is written.
  CheckStoredPosition(start + 8);
  // The next offset holds the record's own start until the payload is
  // complete, so a record cut short ends the chain.
  stream.WriteValue(static_cast<int32_t>(start));
  // Copied so that the index stored and FinalIndex agree even if WriteIndexData changes Index.
  const int32_t written = Index;
  stream.WriteValue(written);
  WriteIndexData();
  const int64_t next = stream.Position();
  // The payload's size is known only now. A record that ends too far is cut off again, leaving the
  // file as it was before, and the check then throws.
  if (next > MaxStoredPosition) {
    stream.Truncate(start);
    stream.SetPosition(start);
    CheckStoredPosition(next);
  }
  // Completes the record: with start 304 and a payload of 92 bytes, next is 404 and replaces the
  // 304 stored at byte 304. The stream must return to 404 afterwards, or the next record would
  // overwrite this one's index at 308.
  stream.SetPosition(start);
  stream.WriteValue(static_cast<int32_t>(next));
  stream.SetPosition(next);
  FinalIndex = written;
  ++RecordCount;
  Interval.LogWrite();
}

// Loads the payload of the record at place AIndex (see FindIndexRecord). The stream is held in
// DataFileStream while ReadIndexData runs and closed on success and on an exception alike. A file
// that fails verification, gives no stream or lacks the record loads nothing.
void TFileResult::IndexDataRead(int AIndex, const IUpdateUIPtr& UpdateUI) {
  CheckIndexDataRead();
  if (!FileVerifier->Verify(VerifyString(), FFileName)) return;
  std::unique_ptr<TFileStream> stream = GetStream(TFileMode::fmOpenRead, FFileName);
  if (!stream) return;
  DataFileStream = std::move(stream);
  try {
    if (HasIndexResults(*DataFileStream)) {
      if (const auto record = FindIndexRecord(AIndex, *FileVerifier, *DataFileStream)) {
        if (UpdateUI)
          UpdateUI->Initialise(QStringLiteral("Loading Surface..."), static_cast<int>(record->Start),
                               static_cast<int>(record->End));
        // Past the next offset and the index, to the payload.
        DataFileStream->Seek(8, TSeekOrigin::soCurrent);
        ReadIndexData(UpdateUI);
      }
    }
  } catch (...) {
    DataFileStream.reset();
    throw;
  }
  DataFileStream.reset();
}

// Clearing Initialised lets SetSaveOption choose a file again, and clearing the name makes it ask
// for one.
void TFileResult::ResetFile() {
  FFileName.clear();
  Initialised = false;
  Index = 0;
  FinalIndex = 0;
  RecordCount = 0;
  Interval.Reset();
  DataFileStream.reset();
}

// ---------------------------------------------------------------------------
// TFileResult: choosing how to save

namespace {

constexpr TModalResult mrDontSave = TFileResult::mrDontSave;
constexpr TModalResult mrCancelRun = TFileResult::mrCancelRun;

TTaskDialogResult AskResultFile(const QString& Title, const QString& Text, std::vector<TTaskDialogButton> Links) {
  TTaskDialogParams params;
  params.Caption = QStringLiteral("Set Result File");
  params.Title = Title;
  params.Text = Text;
  params.Type = mtCustom;
  params.CommandLinks = true;
  params.Buttons = std::move(Links);
  return Platform().TaskDialog(params);
}

// Offered by both questions of ValidateFileName, which maps their results to fsoDontSave and
// fsoCancel.
const TTaskDialogButton DontSaveLink{QStringLiteral("Don't save results"), mrDontSave,
                                     QStringLiteral("Don't save the results to a result file")};
const TTaskDialogButton CancelRunLink{QStringLiteral("Cancel run"), mrCancelRun, QStringLiteral("Cancel the model run")};

}  // namespace

// A name already set is validated first without asking for one. Once ValidateFileName answers
// fsoSelectNewFile, FSaveOption is no longer fsoNone, so the next round asks for a name although
// one is set. The loop ends with create, don't save or cancel.
void TFileResult::SetSaveOption(const QString& DataFileName) {
  if (Initialised) return;
  FSaveOption = fsoNone;
  do {
    if (FFileName.isEmpty() || FSaveOption != fsoNone) FFileName = GetSaveFileName(FSaveOption, DataFileName);
    FSaveOption = ValidateFileName();
  } while (FSaveOption == fsoSelectNewFile);
}

// An answer that is none of the links offered counts as selecting a new file, so an existing file
// is removed on an explicit Overwrite alone.
TSaveOption TFileResult::ValidateFileName() {
  if (FFileName.isEmpty()) {
    const TTaskDialogResult answer =
        AskResultFile(QStringLiteral("No Result File"),
                      QStringLiteral("You have not selected a result file. How do you want to proceed?"),
                      {{QStringLiteral("Select a file"), mrSelectFile, QStringLiteral("Select a result file")},
                       DontSaveLink, CancelRunLink});
    if (answer.Result == mrDontSave) return fsoDontSave;
    if (answer.Result == mrCancelRun) return fsoCancel;
    return fsoSelectNewFile;
  }
  // MayWrite is optional; a name it refuses sends the user back to choose another, before the
  // existing file is asked about or removed.
  if (MayWrite && !MayWrite(FFileName)) return fsoSelectNewFile;
  if (!FileExists(FFileName)) return fsoCreate;
  const TTaskDialogResult answer =
      AskResultFile(QStringLiteral("File Exists"),
                    QStringLiteral("The selected result file already exists. How do you want to proceed?"),
                    {{QStringLiteral("Overwrite file"), mrOverwrite, QStringLiteral("Overwrite the existing result file")},
                     {QStringLiteral("Select new file"), mrSelectFile, QStringLiteral("Select a new result file")},
                     DontSaveLink, CancelRunLink});
  if (answer.Result == mrDontSave) return fsoDontSave;
  if (answer.Result == mrCancelRun) return fsoCancel;
  if (answer.Result != mrOverwrite) return fsoSelectNewFile;
  // Removed here so that fsoCreate means the same in both cases: no file stands under the name.
  if (!QFile::remove(FFileName))
    throw EFileError(QStringLiteral("Cannot overwrite the result file \"%1\".").arg(FFileName));
  return fsoCreate;
}
