// The indexed result file: write interval, the chain of records, finding and
// reading by index, the stored-position limit and the save prompts.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "core/Exceptions.h"
#include "core/FileResult.h"
#include "core/FileVerify.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"

namespace {

// A result file whose payload is the index times 10 followed by PayloadBytes
// of filler.
class TTestResult : public TFileResult {
 public:
  QString GetDefaultExt() const override { return QStringLiteral("res"); }
  QString GetFilter() const override { return QStringLiteral("Vesk TD Result File|*.res|All Files|*.*|"); }
  QString VerifyString() const override { return QStringLiteral("Vesk Result File"); }
  void InitialiseInterval() override { Interval = TInterval::Create(int32_t(1)); }
  void WriteIndexData() override {
    DataFileStream->WriteValue(Index * 10);
    const std::vector<uint8_t> filler(static_cast<size_t>(PayloadBytes), 0xAB);
    DataFileStream->WriteBuffer(filler.data(), PayloadBytes);
  }
  void ReadIndexData(const IUpdateUIPtr&) override { DataFileStream->ReadValue(LastRead); }

  int64_t PayloadBytes = 16;
  int32_t LastRead = -1;
};

// Creates the file as a run's owner does: header, offset word, options, then
// the first-index offset pointing at the end.
void CreateResultFile(TTestResult& File, const QString& Name) {
  File.StreamInitialise(TFileMode::fmCreate, Name);
  ASSERT_TRUE(DataFileStream);
  FileVerifier->Version.Initialise();
  File.InitialiseWrite(*FileVerifier);
  File.StreamData(rwWrite, CurrentFileVersion());
  File.ResultOffsetWrite({DataFileStream->Position()});
  File.Initialised = true;
}

void WriteRecords(TTestResult& File, std::initializer_list<int32_t> Indexes) {
  for (int32_t index : Indexes) {
    File.Index = index;
    File.IndexDataWrite(0);
  }
}

class FileResultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Scripted().Reset();
    File = TFileResult::Create<TTestResult>();
    Name = Dir.File(QStringLiteral("model.res"));
  }
  void TearDown() override {
    DataFileStream.reset();
    EXPECT_TRUE(Scripted().AllAnswered());
  }
  TTempDir Dir;
  std::unique_ptr<TTestResult> File;
  QString Name;
};

TEST_F(FileResultTest, IterationAndTimeIntervals) {
  const auto writes = [](TInterval interval, const std::vector<float>& times) {
    std::vector<int> written;
    for (size_t call = 0; call < times.size(); ++call) {
      interval.SetTime(times[call]);
      if (interval.AtInterval()) {
        written.push_back(static_cast<int>(call) + 1);
        interval.LogWrite();
      } else if (interval.IntervalType == TInterval::Iterations) {
        ++interval.IterationCurrent;
      }
    }
    return written;
  };
  const std::vector<float> seven(7, 0.0f);
  EXPECT_EQ(writes(TInterval::Create(int32_t(1)), seven), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(writes(TInterval::Create(int32_t(3)), seven), (std::vector<int>{1, 4, 7}));
  // Times 0, 5, 10, 15, 20, 30 with T = 15 write at 0, 15 and 30.
  EXPECT_EQ(writes(TInterval::Create(15.0), {0, 5, 10, 15, 20, 30}), (std::vector<int>{1, 4, 6}));
  TInterval other;
  other.IntervalType = 7;
  EXPECT_EQ(writes(other, {1, 2}), (std::vector<int>{1, 2}));

  EXPECT_FLOAT_EQ(TInterval::Create(15.0).TimeDelta(20), 10);
  EXPECT_TRUE(std::isinf(TInterval::Create(int32_t(3)).TimeDelta(20)));
  EXPECT_TRUE(std::isinf(TInterval::Create(0.0).TimeDelta(20)));
}

TEST_F(FileResultTest, IntervalLayoutByVersion) {
  TMemoryStream stream;
  TInterval::Create(15.0).DataWrite(CurrentFileVersion(), stream);
  TInterval::Create(int32_t(3)).DataWrite(CurrentFileVersion(), stream);
  EXPECT_EQ(stream.Size(), 16);
  stream.SetPosition(0);
  TInterval back;
  back.DataRead(CurrentFileVersion(), stream);
  EXPECT_EQ(back.IntervalType, TInterval::Time);
  EXPECT_FLOAT_EQ(back.TimeWriteInterval, 15);
  back.DataRead(CurrentFileVersion(), stream);
  EXPECT_EQ(back.IntervalType, TInterval::Iterations);
  EXPECT_EQ(back.IterationWriteInterval, 3);

  TMemoryStream old;
  old.WriteValue(int32_t(4));
  old.SetPosition(0);
  TInterval fromOld = TInterval::Create(15.0);
  fromOld.DataRead(TFileVersion::Create(1, 24), old);
  EXPECT_EQ(fromOld.IntervalType, TInterval::Iterations);
  EXPECT_EQ(fromOld.IterationWriteInterval, 4);
  EXPECT_EQ(old.Position(), 4);
}

// The stored interval, byte for byte: from 1.25 the kind, then N or T; 1.24
// and older hold N alone.
TEST_F(FileResultTest, IntervalBytesAtTheVersionGate) {
  struct Case {
    TInterval Interval;
    TFileVersion Version;
    std::vector<uint8_t> Bytes;
  } cases[] = {
      {TInterval::Create(int32_t(3)), TFileVersion::Create(1, 25), {0, 0, 0, 0, 3, 0, 0, 0}},
      {TInterval::Create(int32_t(3)), TFileVersion::Create(1, 24), {3, 0, 0, 0}},
      // Before 1.25 a time interval has no place: N alone is stored.
      {TInterval::Create(15.0), TFileVersion::Create(1, 24), {1, 0, 0, 0}},
      {TInterval::Create(15.0), TFileVersion::Create(1, 25), {1, 0, 0, 0, 0x00, 0x00, 0x70, 0x41}},
      {TInterval::Create(15.0), CurrentFileVersion(), {1, 0, 0, 0, 0x00, 0x00, 0x70, 0x41}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Version.ToString().toStdString());
    TMemoryStream stream;
    TInterval written = c.Interval;
    written.StreamData(rwWrite, c.Version, stream);
    EXPECT_EQ(stream.Bytes(), c.Bytes);
    stream.SetPosition(0);
    TInterval back = TInterval::Create(int32_t(9));
    back.DataRead(c.Version, stream);
    EXPECT_EQ(stream.BytesLeft(), 0);
    if (c.Version >= TFileVersion::Create(1, 25)) {
      EXPECT_EQ(back.IntervalType, c.Interval.IntervalType);
      if (c.Interval.IntervalType == TInterval::Iterations)
        EXPECT_EQ(back.IterationWriteInterval, c.Interval.IterationWriteInterval);
      else
        EXPECT_FLOAT_EQ(back.TimeWriteInterval, c.Interval.TimeWriteInterval);
    } else {
      EXPECT_EQ(back.IntervalType, TInterval::Iterations);
      EXPECT_EQ(back.IterationWriteInterval, c.Interval.IterationWriteInterval);
    }
  }
}

// An unknown kind would leave its value unread and misalign the rest of the
// file; an interval that is not positive writes on every call or never.
TEST_F(FileResultTest, DamagedIntervalsAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  struct Case {
    TFileVersion Version;
    int32_t Kind;
    int32_t Iterations;
    float Time;
    const char* Message;
  } cases[] = {
      {CurrentFileVersion(), 7, 1, 0, "write interval kind 7 is unknown"},
      {CurrentFileVersion(), -1, 1, 0, "write interval kind -1 is unknown"},
      {CurrentFileVersion(), 0, 0, 0, "write interval of 0 iterations"},
      {CurrentFileVersion(), 0, -3, 0, "write interval of -3 iterations"},
      {TFileVersion::Create(1, 24), 0, 0, 0, "write interval of 0 iterations"},
      {CurrentFileVersion(), 1, 0, 0, "write interval of 0 time units"},
      {CurrentFileVersion(), 1, 0, -15, "write interval of -15 time units"},
      {CurrentFileVersion(), 1, 0, nan, "time units is not positive"},
      {CurrentFileVersion(), 1, 0, infinity, "time units is not positive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    TMemoryStream stream;
    if (c.Version >= TFileVersion::Create(1, 25)) stream.WriteValue(c.Kind);
    if (c.Kind == TInterval::Time)
      stream.WriteValue(c.Time);
    else
      stream.WriteValue(c.Iterations);
    stream.SetPosition(0);
    TInterval interval = TInterval::Create(int32_t(2));
    try {
      interval.DataRead(c.Version, stream);
      ADD_FAILURE() << "a damaged interval was read";
    } catch (const EReadError& e) {
      EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Message))) << e.Message().toStdString();
    }
    EXPECT_EQ(interval.IntervalType, TInterval::Iterations) << "nothing is taken from a damaged interval";
    EXPECT_EQ(interval.IterationWriteInterval, 2);
  }
}

// The whole file of one record, byte for byte: header, first-index offset,
// options and interval, then the record's next and index words before its
// payload (the index times 10).
TEST_F(FileResultTest, StoredLayoutOfARecord) {
  File->PayloadBytes = 0;
  CreateResultFile(*File, Name);
  WriteRecords(*File, {7});
  File->StreamFinalise(Name);
  QFile file(Name);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray header("\x15\x00\x00\x00Vesk Result File 1.27", 25);
  const QByteArray expected = header +
                              QByteArray("\x28\x00\x00\x00"           // first record at 40
                                         "\x01\x01\x00"               // options
                                         "\x00\x00\x00\x00\x01\x00\x00\x00"  // every iteration
                                         "\x34\x00\x00\x00"           // next record at 52
                                         "\x07\x00\x00\x00"           // index 7
                                         "\x46\x00\x00\x00",          // payload 70
                                         27);
  EXPECT_EQ(file.readAll(), expected);
}

// A first-index offset inside the header or its own word would read header
// bytes as results; one that still holds its own position means no records.
TEST_F(FileResultTest, FirstIndexInsideTheHeaderIsRefused) {
  CreateResultFile(*File, Name);
  WriteRecords(*File, {1, 2});
  const int64_t own = 25;
  File->StreamFinalise(Name);
  struct Case {
    int32_t First;
    bool Refused;
    int Records;
  } cases[] = {{0, true, 0}, {2, true, 0}, {own - 1, true, 0}, {own + 2, true, 0}, {own, false, 0}, {40, false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.First);
    {
      TFileStream stream(Name, TFileMode::fmOpenReadWrite);
      stream.SetPosition(own);
      stream.WriteValue(c.First);
    }
    QStringList strings;
    if (c.Refused) {
      try {
        File->GetResultStrings(strings);
        ADD_FAILURE() << "header bytes were read as results";
      } catch (const EReadError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("inside its header"))) << e.Message().toStdString();
      }
    } else {
      File->GetResultStrings(strings);
      EXPECT_EQ(strings.size(), c.Records);
    }
  }
}

TEST_F(FileResultTest, ChainWrittenReopenedAndFoundByIndex) {
  CreateResultFile(*File, Name);
  WriteRecords(*File, {3, 4, 5});
  EXPECT_EQ(File->IndexCount(), 3);
  File->StreamFinalise(Name);

  QStringList strings;
  File->GetResultStrings(strings);
  EXPECT_EQ(strings, (QStringList{QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")}));
  EXPECT_EQ(File->FinalIndex, 5);
  EXPECT_TRUE(File->HasResults());

  File->IndexDataRead(2, nullptr);
  EXPECT_EQ(File->LastRead, 40) << "the second record along the chain holds index 4";
  EXPECT_FALSE(DataFileStream) << "closed after reading";
  File->LastRead = -1;
  File->IndexDataRead(4, nullptr);
  EXPECT_EQ(File->LastRead, -1) << "past the chain nothing is read";

  TFileStream stream(Name, TFileMode::fmOpenRead);
  const int64_t first = File->FirstIndexPosition(stream);
  const int64_t recordSize = 8 + 4 + File->PayloadBytes;
  const auto range = File->FindIndexRecord(3, *FileVerifier, stream);
  ASSERT_TRUE(range);
  EXPECT_EQ(range->Start, first + 2 * recordSize);
  EXPECT_EQ(range->End, first + 3 * recordSize);
  EXPECT_EQ(stream.Position(), range->Start);
  stream.SetPosition(7);
  EXPECT_EQ(File->GetFinalIndex(*FileVerifier, stream), 5);
  EXPECT_EQ(stream.Position(), 7) << "position restored";
}

TEST_F(FileResultTest, FileWithoutRecords) {
  CreateResultFile(*File, Name);
  EXPECT_FALSE(File->HasIndexResults(*DataFileStream));
  EXPECT_EQ(File->IndexCount(), 0);
  EXPECT_EQ(File->GetFinalIndex(*FileVerifier, *DataFileStream), 0);
  File->StreamFinalise(Name);
  QStringList strings{QStringLiteral("stale")};
  File->GetResultStrings(strings);
  EXPECT_TRUE(strings.isEmpty());
  EXPECT_FALSE(File->HasResults());
}

// A flow run numbers its first record 0: a file holding only that record
// has results, whether they were just written or found by a walk.
TEST_F(FileResultTest, AFileWhoseOnlyRecordIsIndexZeroHasResults) {
  CreateResultFile(*File, Name);
  File->SetFileName(Name);
  WriteRecords(*File, {0});
  EXPECT_EQ(File->FinalIndex, 0);
  EXPECT_TRUE(File->HasResults()) << "counted as written";
  File->StreamFinalise(Name);
  File->RecordCount = 0;
  QStringList strings;
  File->GetResultStrings(strings);
  EXPECT_EQ(strings, QStringList{QStringLiteral("0")});
  EXPECT_TRUE(File->HasResults()) << "counted by the walk";
  File->ResetFile();
  EXPECT_FALSE(File->HasResults());
}

TEST_F(FileResultTest, OptionsAndIntervalReadBack) {
  File->Interval = TInterval::Create(15.0);
  File->AlwaysPrompt = true;
  CreateResultFile(*File, Name);
  File->StreamFinalise(Name);

  auto back = TFileResult::Create<TTestResult>();
  back->StreamInitialise(TFileMode::fmOpenRead, Name);
  const int64_t first = back->InitialiseRead(*FileVerifier);
  back->StreamData(rwRead, CurrentFileVersion());
  EXPECT_EQ(DataFileStream->Position(), first) << "the records begin behind the options";
  back->StreamFinalise(Name);
  EXPECT_TRUE(back->AlwaysPrompt);
  EXPECT_EQ(back->Interval.IntervalType, TInterval::Time);
  EXPECT_FLOAT_EQ(back->Interval.TimeWriteInterval, 15);
}

TEST_F(FileResultTest, ChainEndsAtAnIncompleteOrCutRecord) {
  CreateResultFile(*File, Name);
  WriteRecords(*File, {1, 2});
  // A run stopped while writing a payload: the placeholder was never completed.
  const int64_t start = DataFileStream->Position();
  DataFileStream->WriteValue(static_cast<int32_t>(start));
  DataFileStream->WriteValue(int32_t(3));
  DataFileStream->WriteValue(int32_t(30));
  EXPECT_EQ(File->IndexCount(), 2);
  // A record whose next offset runs past the end of the file.
  DataFileStream->SetPosition(start);
  DataFileStream->WriteValue(static_cast<int32_t>(start + 1000));
  EXPECT_EQ(File->IndexCount(), 2);
  File->StreamFinalise(Name);
  QStringList strings;
  File->GetResultStrings(strings);
  EXPECT_EQ(strings.size(), 2);
}

// The indexes a record of the chain may hold, as a result file's owner
// bounds them (a deposition result file: from 1, each past the one before;
// a flow result file: any): the chain ends before the first record outside
// them (a record whose next word reached the disk and whose index did not),
// and listing, counting, finding and the final index agree on it.
TEST_F(FileResultTest, ChainEndsAtAnIndexOutsideItsBounds) {
  class TBoundedResult : public TTestResult {
   public:
    TChainBounds ChainBounds(TStream& Stream) override {
      TChainBounds bounds = TFileResult::ChainBounds(Stream);
      bounds.MinIndex = Rules.MinIndex;
      bounds.MaxIndex = Rules.MaxIndex;
      bounds.Increasing = Rules.Increasing;
      return bounds;
    }
    TChainBounds Rules;
  };
  struct TCase {
    const char* Name;
    std::vector<int32_t> Indexes;
    int64_t MinIndex, MaxIndex;
    bool Increasing;
    QStringList Listed;
  };
  constexpr int64_t Any = INT32_MIN, None = INT32_MAX;
  const TCase cases[] = {
      {"any index", {3, 4, 5, 0}, Any, None, false, {"3", "4", "5", "0"}},
      {"index 0 below the least", {3, 4, 5, 0}, 1, None, false, {"3", "4", "5"}},
      {"the first below the least", {0, 1}, 1, None, true, {}},
      {"an index repeated", {1, 2, 2, 3}, Any, None, true, {"1", "2"}},
      {"an index going back", {1, 3, 2}, Any, None, true, {"1", "3"}},
      {"an index past the most", {1, 2, 5, 3}, 1, 4, true, {"1", "2"}},
      {"all within them", {1, 4, 7, 8}, 1, 8, true, {"1", "4", "7", "8"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto file = TFileResult::Create<TBoundedResult>();
    file->Rules.MinIndex = c.MinIndex;
    file->Rules.MaxIndex = c.MaxIndex;
    file->Rules.Increasing = c.Increasing;
    CreateResultFile(*file, Name);
    for (const int32_t index : c.Indexes) {
      file->Index = index;
      file->IndexDataWrite(0);
    }
    EXPECT_EQ(file->IndexCount(), c.Listed.size());
    const auto count = static_cast<int>(c.Listed.size());
    EXPECT_EQ(file->GetFinalIndex(*FileVerifier, *DataFileStream), count > 0 ? c.Listed.back().toInt() : 0);
    EXPECT_EQ(file->RecordCount, count);
    EXPECT_FALSE(file->FindIndexRecord(count + 1, *FileVerifier, *DataFileStream).has_value());
    file->StreamFinalise(Name);
    QStringList listed;
    file->GetResultStrings(listed);
    EXPECT_EQ(listed, c.Listed);
  }
}

TEST_F(FileResultTest, WriteOnlyWhenDueAndOpen) {
  File->Interval = TInterval::Create(int32_t(3));
  File->IndexDataWrite(0);  // no stream: only counts
  EXPECT_EQ(File->Interval.IterationCurrent, 0);
  File->Interval.Reset();
  CreateResultFile(*File, Name);
  for (int call = 1; call <= 7; ++call) {
    File->Index = call;
    File->IndexDataWrite(0);
  }
  File->StreamFinalise(Name);
  QStringList strings;
  File->GetResultStrings(strings);
  EXPECT_EQ(strings, (QStringList{QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("7")}));
}

TEST_F(FileResultTest, StoredPositionLimit) {
  EXPECT_NO_THROW(TFileResult::CheckStoredPosition(TFileResult::MaxStoredPosition));
  EXPECT_THROW(TFileResult::CheckStoredPosition(TFileResult::MaxStoredPosition + 1), EWriteError);
  EXPECT_THROW(TFileResult::CheckStoredPosition(int64_t(5) << 32), EWriteError);

  // A record written close to 2 GiB (a sparse file) whose payload would pass
  // the limit is refused, and the file is cut back to where it began.
  CreateResultFile(*File, Name);
  WriteRecords(*File, {1});
  const int64_t start = TFileResult::MaxStoredPosition - 20;
  DataFileStream->SetPosition(start);
  File->Index = 2;
  File->PayloadBytes = 64;
  try {
    File->IndexDataWrite(0);
    ADD_FAILURE() << "a record past the limit was written";
  } catch (const EWriteError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("2 GB")));
  }
  EXPECT_EQ(DataFileStream->Size(), start);
  File->StreamFinalise(Name);
  EXPECT_EQ(QFileInfo(Name).size(), start);
  QStringList strings;
  File->GetResultStrings(strings);
  EXPECT_EQ(strings, QStringList{QStringLiteral("1")});

  File->StreamInitialise(TFileMode::fmOpenReadWrite, Name);
  DataFileStream->SetPosition(TFileResult::MaxStoredPosition - 4);
  EXPECT_THROW(File->IndexDataWrite(0), EWriteError);
  EXPECT_THROW(File->ResultOffsetWrite({TFileResult::MaxStoredPosition + 1}), EWriteError);
  File->StreamFinalise(Name);
  EXPECT_EQ(QFileInfo(Name).size(), start);
}

TEST_F(FileResultTest, FileTheVerifierRefusesIsNotRead) {
  QFile bad(Name);
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a result file at all");
  bad.close();
  File->SetFileName(Name);
  File->IndexDataRead(1, nullptr);
  EXPECT_EQ(File->LastRead, -1);
  EXPECT_FALSE(DataFileStream);
}

TEST_F(FileResultTest, ResetFileReturnsToTheStart) {
  CreateResultFile(*File, Name);
  File->Index = 4;
  File->FinalIndex = 3;
  File->ResetFile();
  EXPECT_TRUE(File->FileName().isEmpty());
  EXPECT_FALSE(File->Initialised);
  EXPECT_EQ(File->Index, 0);
  EXPECT_EQ(File->FinalIndex, 0);
  EXPECT_EQ(File->Interval.IterationCurrent, -1);
  EXPECT_FALSE(DataFileStream);
}

TEST_F(FileResultTest, SaveOptionFreeNameAndInitialisedFile) {
  const QString project = Dir.File(QStringLiteral("model.vsk"));
  File->SetSaveOption(project);
  EXPECT_EQ(File->SaveOption(), fsoCreate);
  EXPECT_EQ(File->FileName(), Name);

  File->SetSaveOption(fsoDontSave);
  File->Initialised = true;
  File->SetSaveOption(project);
  EXPECT_EQ(File->SaveOption(), fsoDontSave) << "nothing changes once initialised";
}

TEST_F(FileResultTest, SaveOptionWhenTheFileExists) {
  const QString project = Dir.File(QStringLiteral("model.vsk"));
  const auto existing = [&] {
    QFile file(Name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old results");
  };
  struct TCase {
    TModalResult Answer;
    TSaveOption Option;
    bool Kept;
  };
  for (const TCase& c : {TCase{TFileResult::mrOverwrite, fsoCreate, false},
                         TCase{TFileResult::mrDontSave, fsoDontSave, true},
                         TCase{TFileResult::mrCancelRun, fsoCancel, true}}) {
    existing();
    Scripted().Reset();
    File->SetFileName(QString());
    File->PromptIfFileExists = false;  // the name beside the project comes without a save dialog
    Scripted().AnswerTask({c.Answer});
    File->SetSaveOption(project);
    EXPECT_EQ(File->SaveOption(), c.Option);
    EXPECT_EQ(QFile::exists(Name), c.Kept);
  }
  const auto asked = Scripted().Asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Caption, QStringLiteral("Set Result File"));
  EXPECT_EQ(asked[0].Title, QStringLiteral("File Exists"));
  EXPECT_EQ(asked[0].Text, QStringLiteral("The selected result file already exists. How do you want to proceed?"));
  ASSERT_EQ(asked[0].Buttons.size(), 4u);
  EXPECT_EQ(asked[0].Buttons[0].Caption, QStringLiteral("Overwrite file"));
  EXPECT_EQ(asked[0].Buttons[0].Note, QStringLiteral("Overwrite the existing result file"));
  EXPECT_EQ(asked[0].Buttons[1].Caption, QStringLiteral("Select new file"));
  EXPECT_EQ(asked[0].Buttons[2].Note, QStringLiteral("Don't save the results to a result file"));
  EXPECT_EQ(asked[0].Buttons[3].Caption, QStringLiteral("Cancel run"));
}

TEST_F(FileResultTest, SelectNewFileAsksAgainUntilAnotherChoice) {
  const QString project = Dir.File(QStringLiteral("model.vsk"));
  QFile file(Name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const QString other = Dir.File(QStringLiteral("run2.res"));
  Scripted().AnswerSave(Name);                        // the derived name exists: the dialog asks
  Scripted().AnswerTask({TFileResult::mrSelectFile});  // "File Exists": select new file
  Scripted().AnswerSave(QString());                   // the save dialog is cancelled
  Scripted().AnswerTask({TFileResult::mrSelectFile});  // "No Result File": select a file
  Scripted().AnswerSave(other);
  File->SetSaveOption(project);
  EXPECT_EQ(File->SaveOption(), fsoCreate);
  EXPECT_EQ(File->FileName(), other);
  const auto asked = Scripted().Asked();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].Title, QStringLiteral("No Result File"));
  EXPECT_EQ(asked[1].Text, QStringLiteral("You have not selected a result file. How do you want to proceed?"));
  ASSERT_EQ(asked[1].Buttons.size(), 3u);
  EXPECT_EQ(asked[1].Buttons[0].Caption, QStringLiteral("Select a file"));
  EXPECT_EQ(asked[1].Buttons[0].Note, QStringLiteral("Select a result file"));

  Scripted().Reset();
  File->SetFileName(QString());
  File->AlwaysPrompt = true;
  Scripted().AnswerSave(QString());
  Scripted().AnswerTask({mrNone});  // the dialog could not be shown: select a file
  Scripted().AnswerSave(QString());
  Scripted().AnswerTask({TFileResult::mrCancelRun});
  File->SetSaveOption(project);
  EXPECT_EQ(File->SaveOption(), fsoCancel);
}

// A case that leaves the result file's choice unanswered ends at once,
// naming the question: answered with its default, each question would lead
// to the next (select a file, the save dialog, "No Result File") for ever.
TEST_F(FileResultTest, AnUnansweredChoiceEndsTheCaseNamingTheQuestion) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const QString project = Dir.File(QStringLiteral("model.vsk"));
  struct TCase {
    const char* Name;
    bool Exists;       // the name beside the project names a file
    bool SaveDialog;   // the name is asked in the save dialog (AlwaysPrompt)
    bool SaveAnswered; // ... and the dialog is cancelled
    const char* Says;
  };
  const TCase cases[] = {
      {"File Exists", true, false, false,
       "Unexpected task dialog: File Exists / The selected result file already exists"},
      {"the save dialog", false, true, false, "Unexpected save dialog"},
      {"No Result File", false, true, true,
       "Unexpected task dialog: No Result File / You have not selected a result file"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Scripted().Reset();
    QFile::remove(Name);
    if (c.Exists) {
      QFile file(Name);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    File->SetFileName(QString());
    File->PromptIfFileExists = false;
    File->AlwaysPrompt = c.SaveDialog;
    if (c.SaveAnswered) Scripted().AnswerSave(QString());
    EXPECT_EXIT(
        {
          // What the case prints while it goes on is of no interest here;
          // a question asked for ever is stopped by the alarm.
          if (!std::freopen("/dev/null", "w", stdout)) std::_Exit(1);
          alarm(30);
          File->SetSaveOption(project);
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(TScriptedPlatform::UnansweredExitStatus), c.Says);
  }
  Scripted().Reset();
}

}  // namespace
