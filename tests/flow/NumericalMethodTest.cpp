// The run framework on a method that counts its steps: when each run
// control ends a run and how far it reads, the records a run writes (the
// last state too), runs past 1e5 s of model time, cancel and resume, and
// the stored run controls and run settings.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>

#include "core/Exceptions.h"
#include "core/FileData.h"
#include "core/FileResult.h"
#include "core/FileVerify.h"
#include "flow/NumericalMethod.h"
#include "tests/support/TempDir.h"

namespace NumericalMethodTest {

class TCountingMethod;

// Each record holds what the framework writes: the iteration and the time.
class TCountingResult : public TFileResult {
 public:
  QString GetDefaultExt() const override { return QStringLiteral("vskcfd"); }
  QString GetFilter() const override { return QStringLiteral("Vesk FD Result File|*.vskcfd|All Files|*.*|"); }
  QString VerifyString() const override { return QStringLiteral("Vesk Fluid Dynamics"); }
  // The argument's type picks the kind of interval: a double makes one of model time, here 15 s,
  // while the tests pass an int32_t for one counted in iterations.
  void InitialiseInterval() override { Interval = TInterval::Create(15.0); }
  void WriteIndexData() override;
  void ReadIndexData(const IUpdateUIPtr&) override;

  // Borrowed, and set by CreateResultFile right after construction. WriteIndexData and
  // ReadIndexData dereference it unchecked, so it must be set before a record is written or read.
  TNumericalMethodDynamic* Method = nullptr;
};

// Steps of a fixed length that change nothing; the measures the run
// controls read are set by the test. A run that does not end within
// StepLimit steps raises instead of hanging.
class TCountingMethod : public TNumericalMethodDynamic {
 public:
  explicit TCountingMethod(TFileVerify* AFileVerify) : TNumericalMethodDynamic(AFileVerify) {}

  QString GetText() const override { return QStringLiteral("Counting method"); }
  bool GetBoundaryDelta() override { return BoundaryDelta; }
  float GetDeltaMax() override { return DeltaMax; }
  // An empty WetAt counts as dry everywhere, so a location control cannot end a run unless the
  // test supplies a front.
  bool GetLocationWet(const TCoOrd& CoOrd) override { return WetAt && WetAt(CoOrd, GetTime()); }
  std::unique_ptr<TFileResult> CreateResultFile() override {
    auto file = TFileResult::Create<TCountingResult>();
    file->Method = this;
    return file;
  }
  float TimeStep() override { return Dt; }
  // The answer decides what follows the end of a run: true finalises it, false lets it go on.
  // Without a hook the answer is true, so a run ends at its first question.
  bool RunComplete() override {
    ++Questions;
    return OnRunComplete ? OnRunComplete(*this) : true;
  }
  // The step is counted before the hook runs, so OnStep sees 1 during the first step. The
  // comparison with Dt is exact: the framework has to hand on the method's step length unaltered,
  // not shortened to meet a maximum time.
  void Step(double DeltaT) override {
    if (++Steps > StepLimit) throw EVesk(QStringLiteral("The run did not end."));
    EXPECT_EQ(DeltaT, Dt);
    if (OnStep) OnStep(*this);
  }
  // Writes the model time directly and leaves the iteration count as it was.
  void StartAt(double Time) { FTime.store(Time); }
  using TNumericalMethodDynamic::RunFinished;

  float Dt = 10;
  bool BoundaryDelta = false;
  float DeltaMax = 0;
  int Steps = 0;
  int StepLimit = 100000;
  int Questions = 0;
  std::function<bool(const TCoOrd&, double)> WetAt;
  std::function<bool(TCountingMethod&)> OnRunComplete;
  std::function<void(TCountingMethod&)> OnStep;
};

// The index goes up after the payload is written, so the first record of a file carries index 0.
void TCountingResult::WriteIndexData() {
  Method->StreamResults(rwWrite, *DataFileStream);
  ++Index;
}

void TCountingResult::ReadIndexData(const IUpdateUIPtr&) { Method->StreamResults(rwRead, *DataFileStream); }

struct TRecord {
  int32_t Index, Iteration;
  float Time;
};

// The records of a result file as they lie in it: after the header the
// first-record position, then a chain of (next, index, iteration, time).
std::vector<TRecord> StoredRecords(const QString& Name) {
  QFile file(Name);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // Copies the four bytes out because a position in the file need not be aligned for an int32_t.
  const auto int32At = [&](qsizetype At) {
    int32_t value = 0;
    std::memcpy(&value, bytes.constData() + At, 4);
    return value;
  };
  std::vector<TRecord> records;
  // The leading Int32 gives the length of the header text after it, so the first-record position
  // lies 4 bytes plus that length into the file.
  qsizetype position = int32At(4 + int32At(0));
  // A record takes 16 bytes: next at 0, index at 4, iteration at 8 and time at 12. The last
  // record's next points at the end of the file, which ends the loop; a file without records has
  // its first position there already.
  while (position + 16 <= bytes.size()) {
    TRecord record{int32At(position + 4), int32At(position + 8), 0};
    std::memcpy(&record.Time, bytes.constData() + position + 12, 4);
    records.push_back(record);
    const qsizetype next = int32At(position);
    EXPECT_EQ(next, position + 16);
    // A link that points back or to itself would keep the loop going for ever.
    if (next <= position) break;
    position = next;
  }
  EXPECT_EQ(position, bytes.size());
  return records;
}

class RunFramework : public ::testing::Test {
 protected:
  // The default control has a maximum of 600 s, which a run must pass and not just reach. With
  // steps of 10 s from zero it would therefore end at 610 s.
  void SetUp() override {
    Method = TNumericalMethodDynamic::Create<TCountingMethod>(&Verify);
    Method->SetRunControl(TNMRunControl::GetRunControl(TNMRunControl::ctMaxTime, Method.get()));
    Name = Dir.File(QStringLiteral("run.vskcfd"));
  }
  // The stream lives outside the fixture, so it is dropped here, before Dir is destroyed and
  // before the next test starts, even if an assertion ended the test early.
  void TearDown() override { DataFileStream.reset(); }

  // Opens the result file as the surface editor does before a run.
  void OpenResultFile() {
    TFileResult& file = *Method->ResultFile();
    // The order counts: the stream must be open before the header is written, and the position
    // handed to ResultOffsetWrite is taken after the header.
    file.StreamInitialise(TFileMode::fmCreate, Name);
    ASSERT_TRUE(DataFileStream);
    file.InitialiseWrite(Verify);
    file.ResultOffsetWrite({DataFileStream->Position()});
    file.Initialised = true;
  }
  std::vector<TRecord> CloseResultFile() {
    Method->ResultFile()->StreamFinalise(Name);
    return StoredRecords(Name);
  }
  // Works only while the current control is a maximum-time one; after another kind is set the cast
  // throws std::bad_cast.
  TNMRunControlMaxTime& MaxTime() { return dynamic_cast<TNMRunControlMaxTime&>(*Method->GetRunControl()); }

  // Declared before Method, which is created with its address, so it is destroyed after it.
  TFileVerify Verify;
  TTempDir Dir;
  QString Name;
  std::unique_ptr<TCountingMethod> Method;
};

TEST_F(RunFramework, ControlsEndRunsAndReportProgress) {
  struct TCase {
    const char* Name;
    int Type;
    double Value;  // NaN: the default
    double Time;
    int Iteration;
    float DeltaMax;
    bool BoundaryDelta;
    bool Complete;
    int Progress;
  };
  const double keep = std::nan("");
  // Types 0 to 3 are maximum time, maximum iterations, maximum change and model extent. A limit
  // must be passed, not met, and progress is a rounded percentage that tells nothing about
  // completion: 99999.99 s of 1e5 s shows 100 while the run goes on, and 5000 iterations of 2000
  // show 250. For a change it is the limit over the change, so 1e-6 over 2e-6 gives 50.
  const TCase cases[] = {
      {"time at its maximum", 0, keep, 600, 1, 0, false, false, 100},
      {"time past its maximum", 0, keep, 600.01, 1, 0, false, true, 100},
      {"half the time", 0, keep, 300, 1, 0, false, false, 50},
      {"time past 1e5 s", 0, 1e5, 100000.01, 1, 0, false, true, 100},
      {"time just short of 1e5 s", 0, 1e5, 99999.99, 1, 0, false, false, 100},
      {"iterations at the maximum", 1, keep, 0, 2000, 0, false, false, 100},
      {"iterations past the maximum", 1, keep, 0, 2001, 0, false, true, 100},
      {"iterations resumed past the maximum", 1, keep, 0, 5000, 0, false, true, 250},
      {"one iteration in eight: 12.5 rounds to even", 1, 8, 0, 1, 0, false, false, 12},
      {"three in eight: 37.5 rounds to even", 1, 8, 0, 3, 0, false, false, 38},
      {"no change after the first step", 2, keep, 0, 1, 0, false, false, 100},
      {"no change after the second step", 2, keep, 0, 2, 0, false, true, 100},
      {"large change", 2, keep, 0, 5, 1e-3f, false, false, 0},
      {"change twice the limit", 2, keep, 0, 5, 2e-6f, false, false, 50},
      {"flow inside the model", 3, keep, 1e4, 900, 0, false, false, 0},
      {"flow at the model extent", 3, keep, 1e4, 900, 0, true, true, 0},
  };
  for (const TCase& c : cases) {
    const INMRunControlPtr control = TNMRunControl::GetRunControl(c.Type, Method.get());
    if (!std::isnan(c.Value)) dynamic_cast<TNMRunControlValue&>(*control).SetValue(c.Value);
    Method->StartAt(c.Time);
    // The iteration count has no setter here, so it is brought in by reading a made-up record of
    // iteration and time. That record holds the time as a Single, which would turn 99999.99 into
    // about 99999.992, so the exact time is set again after the read.
    TMemoryStream results;
    results.WriteValue(int32_t(c.Iteration));
    results.WriteValue(float(0));
    results.SetPosition(0);
    Method->StreamResults(rwRead, results);
    Method->StartAt(c.Time);
    Method->DeltaMax = c.DeltaMax;
    Method->BoundaryDelta = c.BoundaryDelta;
    EXPECT_EQ(control->Complete(), c.Complete) << c.Name;
    EXPECT_EQ(control->Progress(), c.Progress) << c.Name;
  }
}

// A location control ends the run when the flow reaches one of its points,
// not at its first test.
TEST_F(RunFramework, LocationControlWaitsForTheFlowToArrive) {
  // Without points there is nothing to reach, so the control neither completes nor shows progress.
  auto location = std::make_shared<TNMRunControlLocation>(Method.get());
  EXPECT_FALSE(location->Complete());
  EXPECT_EQ(location->Progress(), 0);
  location->CoOrd = {{50, 0, 0}, {120, 0, 0}};
  // The front moves along x at 2 m/s from the origin.
  Method->WetAt = [](const TCoOrd& Point, double Time) { return Point.x <= 2 * Time; };
  Method->SetRunControl(location);
  Method->Run();
  // The front stands at 40 m after 20 s and at 60 m after 30 s, so the point at 50 m is first
  // found wet after the third step. The point at 120 m is still dry, yet one wet point is enough
  // to end the run and to show 100.
  EXPECT_EQ(Method->Questions, 1);
  EXPECT_DOUBLE_EQ(Method->GetTime(), 30);
  EXPECT_EQ(location->Progress(), 100);
}

TEST_F(RunFramework, RecordsEveryDueStateAndTheLastOne) {
  OpenResultFile();
  Method->ResultFile()->Interval = TInterval::Create(int32_t(2));
  MaxTime().Time = 60;
  Method->Run();
  EXPECT_EQ(Method->RunStatus(), nmrsNone);
  // At 60 s the maximum is met but not passed, so a seventh step is taken. Its state at 70 s is
  // not due at an interval of two iterations and is recorded because it is the last.
  EXPECT_EQ(Method->Steps, 7);
  EXPECT_EQ(Method->GetIteration(), 7);
  EXPECT_DOUBLE_EQ(Method->GetTime(), 70);

  // A resumed run continues from the state recorded last without recording
  // it again; its own records follow the interval from there.
  MaxTime().Time = 100;
  Method->Run();
  // The iteration count starts again with each call of Run while the time goes on from 70 s, so
  // four more steps lead to 110 s. Record indices run on across both runs, and the state at 110 s,
  // both due and last, is stored once.
  EXPECT_EQ(Method->GetIteration(), 4);
  EXPECT_DOUBLE_EQ(Method->GetTime(), 110);
  const std::vector<TRecord> records = CloseResultFile();
  const std::vector<TRecord> expected = {{0, 0, 0},  {1, 2, 20}, {2, 4, 40}, {3, 6, 60},
                                         {4, 7, 70}, {5, 2, 90}, {6, 4, 110}};
  ASSERT_EQ(records.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(records[i].Index, expected[i].Index) << i;
    EXPECT_EQ(records[i].Iteration, expected[i].Iteration) << i;
    EXPECT_EQ(records[i].Time, expected[i].Time) << i;
  }
}

TEST_F(RunFramework, RunThatEndsBeforeItsFirstStepRecordsNothing) {
  OpenResultFile();
  // 700 s is already past the default maximum of 600 s, so the control is met at the test before
  // the first step. The question is still asked, but no starting state is recorded.
  Method->StartAt(700);
  Method->Run();
  EXPECT_EQ(Method->Questions, 1);
  EXPECT_EQ(Method->Steps, 0);
  EXPECT_TRUE(CloseResultFile().empty());
  EXPECT_FALSE(Method->HasResults());
}

// Model time is kept in Double: a Single stops advancing near 1e5 s, where
// its spacing (1/128 s) swallows steps of a millisecond.
TEST_F(RunFramework, RunsReachAndPassOneHundredThousandSeconds) {
  OpenResultFile();
  Method->StartAt(99999);
  Method->Dt = 0.001f;
  Method->StepLimit = 5000;
  // 100000.5 is a multiple of 1/128, so the Single holds this limit exactly.
  MaxTime().Time = 100000.5f;
  Method->ResultFile()->Interval = TInterval::Create(0.25);
  Method->Run();
  EXPECT_GT(Method->GetTime(), 100000.5);
  EXPECT_LT(Method->GetTime(), 100000.5 + 0.0011);
  // 1.5 s in steps of 0.001 s makes 1500 steps. One step either way is allowed because 0.001 is
  // not exact in a Single and the sum is rounded.
  EXPECT_NEAR(Method->Steps, 1500, 1);

  const std::vector<TRecord> records = CloseResultFile();
  ASSERT_GE(records.size(), 6u);
  EXPECT_EQ(records.front().Time, 99999.0f);
  // The last pair is left out, since the closing record may follow the one before it by less than
  // an interval. The tolerance covers one step of 0.001 s plus the rounding of two stored Singles,
  // together up to 1/128 s.
  for (size_t i = 1; i + 1 < records.size(); ++i) EXPECT_NEAR(records[i].Time - records[i - 1].Time, 0.25, 0.01) << i;
  EXPECT_EQ(records.back().Time, static_cast<float>(Method->GetTime()));
  EXPECT_EQ(records.back().Iteration, Method->Steps);
}

TEST_F(RunFramework, CancelAsksOnceAndResumeGoesOn) {
  MaxTime().Time = 1e6f;
  // The limit of 1e6 s is far off, so the first question can come only from this request, made
  // during the third step.
  Method->OnStep = [](TCountingMethod& M) {
    if (M.Steps == 3) M.SetRunStatus(nmrsCancel);
  };
  // The first question resumes under a new control of five iterations, the
  // second finalises.
  Method->OnRunComplete = [](TCountingMethod& M) {
    if (M.Questions > 1) return true;
    EXPECT_EQ(M.GetIteration(), 3);
    auto iterations = std::make_shared<TNMRunControlIterationMax>(&M);
    iterations->IterationMax = 5;
    M.SetRunControl(iterations);
    return false;
  };
  Method->Run();
  EXPECT_EQ(Method->Questions, 2);
  // The resumed run keeps its count, unlike a new call of Run: it goes on from 3 and ends at 6,
  // the first iteration past the new maximum of five.
  EXPECT_EQ(Method->GetIteration(), 6);
  EXPECT_DOUBLE_EQ(Method->GetTime(), 60);
  EXPECT_EQ(Method->RunStatus(), nmrsNone);

  // One test consumes a cancel request; without one nothing is asked.
  Method->SetRunControl(TNMRunControl::GetRunControl(TNMRunControl::ctMaxTime, Method.get()));
  Method->SetRunStatus(nmrsCancel);
  Method->OnRunComplete = [](TCountingMethod&) { return false; };
  EXPECT_FALSE(Method->RunFinished());
  EXPECT_EQ(Method->RunStatus(), nmrsRunning);
  EXPECT_FALSE(Method->RunFinished());
  EXPECT_EQ(Method->Questions, 3);
}

TEST_F(RunFramework, FailedStepEndsTheRunWithoutARecordOfItsState) {
  OpenResultFile();
  // With 100 iterations between records only the starting state is due before the fourth step
  // fails. A second record could therefore come only from the handling of the end of the run.
  Method->ResultFile()->Interval = TInterval::Create(int32_t(100));
  Method->OnStep = [](TCountingMethod& M) {
    if (M.Steps == 4) throw EVesk(QStringLiteral("The step failed."));
  };
  try {
    Method->Run();
    ADD_FAILURE() << "no error";
  } catch (const EVesk& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("The step failed."));
  }
  EXPECT_EQ(Method->RunStatus(), nmrsNone);
  const std::vector<TRecord> records = CloseResultFile();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].Iteration, 0);

  // A missing control is reported as an error by Run itself; no step is needed to find it.
  Method->SetRunControl(nullptr);
  try {
    Method->Run();
    ADD_FAILURE() << "no error";
  } catch (const EVesk& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("The model has no run control."));
  }
}

TEST(RunControls, FactoryDefaultsValuesAndAssignment) {
  struct TCase {
    int Type;
    int ControlType;
    TRCValueType ValueType;
    double Value;
  };
  // The factory answers an unknown type, such as 7 or -1, with a maximum-time control of 600 s
  // instead of failing. This is why the reader of stored settings has to check the type before
  // asking for a control.
  const TCase cases[] = {{0, 0, rcvtFloat, 600},
                         {1, 1, rcvtInteger, 2000},
                         {2, 2, rcvtFloat, double(1.0e-6f)},
                         {3, 3, rcvtNone, 0},
                         {4, 4, rcvtNone, 0},
                         {7, 0, rcvtFloat, 600},
                         {-1, 0, rcvtFloat, 600}};
  for (const TCase& c : cases) {
    const INMRunControlPtr control = TNMRunControl::GetRunControl(c.Type, nullptr);
    EXPECT_EQ(control->ControlType(), c.ControlType) << c.Type;
    auto& base = dynamic_cast<TNMRunControl&>(*control);
    EXPECT_EQ(base.ValueType(), c.ValueType) << c.Type;
    // Controls without a value are not of this class and are skipped. The change limit is compared
    // with 1.0e-6f widened to double, because the stored Single differs from the double 1e-6.
    if (auto* value = dynamic_cast<TNMRunControlValue*>(control.get())) {
      EXPECT_EQ(value->GetValue().toDouble(), c.Value) << c.Type;
    }
  }
  auto iterations = std::make_shared<TNMRunControlIterationMax>(nullptr);
  iterations->SetValue(QVariant(5000));
  EXPECT_EQ(iterations->GetValue().typeId(), QMetaType::Int);
  EXPECT_EQ(iterations->IterationMax, 5000);

  // Assignment copies only between controls of one type; points are added.
  auto time = std::make_shared<TNMRunControlMaxTime>(nullptr);
  time->Time = 900;
  time->AssignTo(*iterations);
  EXPECT_EQ(iterations->IterationMax, 5000);
  auto other = std::make_shared<TNMRunControlMaxTime>(nullptr);
  time->AssignTo(*other);
  EXPECT_EQ(other->Time, 900.0f);
  auto change = std::make_shared<TNMRunControlMaxChange>(nullptr);
  change->Delta = 0.5f;
  auto changeTarget = std::make_shared<TNMRunControlMaxChange>(nullptr);
  change->AssignTo(*changeTarget);
  EXPECT_EQ(changeTarget->Delta, 0.5f);
  change->AssignTo(*time);
  EXPECT_EQ(time->Time, 900.0f);
  auto from = std::make_shared<TNMRunControlLocation>(nullptr);
  from->CoOrd = {{1, 2, 3}};
  auto to = std::make_shared<TNMRunControlLocation>(nullptr);
  to->CoOrd = {{4, 5, 6}};
  from->AssignTo(*to);
  // The target keeps its own point (4, 5, 6) at index 0 and the added one follows at index 1.
  ASSERT_EQ(to->CoOrd.size(), 2u);
  EXPECT_EQ(to->CoOrd[1].x, 1);
}

// Collects what a writer puts into a stream. Writing leaves the position at the end, so it is set
// back to zero before the bytes are read out.
QByteArray Written(const std::function<void(TStream&)>& Write) {
  TMemoryStream stream;
  Write(stream);
  QByteArray bytes(static_cast<qsizetype>(stream.Size()), '\0');
  stream.SetPosition(0);
  stream.ReadBuffer(bytes.data(), bytes.size());
  return bytes;
}

TEST(RunControls, StoredLayouts) {
  auto location = std::make_shared<TNMRunControlLocation>(nullptr);
  location->CoOrd = {{1, 2, 3}, {-0.5, 0, 1e3}};
  struct TCase {
    INMRunControlPtr Control;
    const char* Hex;
  };
  // Numbers lie with their lowest byte first: 600 as a Single is 0x44160000 and appears as
  // 00001644, and 2000 is 0x7d0 and appears as d0070000.
  const TCase cases[] = {
      {TNMRunControl::GetRunControl(0, nullptr), "00001644"},  // 600 as a Single
      {TNMRunControl::GetRunControl(1, nullptr), "d0070000"},  // 2000 as an Int32
      {TNMRunControl::GetRunControl(2, nullptr), "bd378635"},  // 1e-6 as a Single
      {TNMRunControl::GetRunControl(3, nullptr), ""},
      // The count, then x, y, z of each point as Doubles.
      {location, "02000000"
                 "000000000000f03f" "0000000000000040" "0000000000000840"
                 "000000000000e0bf" "0000000000000000" "0000000000408f40"},
  };
  for (const TCase& c : cases) {
    const QByteArray bytes =
        Written([&](TStream& S) { c.Control->StreamData(rwWrite, CurrentFileVersion(), S); });
    EXPECT_EQ(bytes.toHex(), QByteArray(c.Hex)) << c.Control->ControlType();
    // A new control of the same type reads the bytes and writes them again; equal bytes show that
    // nothing was lost either way, also for the points.
    const INMRunControlPtr back = TNMRunControl::GetRunControl(c.Control->ControlType(), nullptr);
    TMemoryStream stream;
    stream.WriteBuffer(bytes.constData(), bytes.size());
    stream.SetPosition(0);
    back->StreamData(rwRead, CurrentFileVersion(), stream);
    EXPECT_EQ(Written([&](TStream& S) { back->StreamData(rwWrite, CurrentFileVersion(), S); }), bytes);
  }
  // A point count beyond the data is refused, not allocated.
  TMemoryStream damaged;
  // A million points would need 24 bytes each, but nothing follows the count. The two points held
  // before must survive the refusal, so the count is checked before the old list is given up.
  damaged.WriteValue(int32_t(1000000));
  damaged.SetPosition(0);
  EXPECT_THROW(location->StreamData(rwRead, CurrentFileVersion(), damaged), EReadError);
  EXPECT_EQ(location->CoOrd.size(), 2u);
}

// The method's settings: the result file's options and write interval
// (whose form changed at 1.25), the refresh interval, the control type and
// the control's value.
TEST(RunSettings, StoredLayoutAtTheIntervalGate) {
  struct TCase {
    TFileVersion Version;
    const char* Hex;
  };
  const TCase cases[] = {
      // 1.24: the interval is an iteration count alone.
      {TFileVersion::Create(1, 24), "010100" "03000000" "64000000" "00000000" "0000a044"},
      // 1.25: the interval kind (0: iterations), then the count.
      {TFileVersion::Create(1, 25), "010100" "00000000" "03000000" "64000000" "00000000" "0000a044"},
  };
  for (const TCase& c : cases) {
    // The version given here is what selects the layout: StreamData gets no version of its own,
    // and the same verifier serves the writing and the reading method.
    TFileVerify verify(c.Version);
    auto method = TNumericalMethodDynamic::Create<TCountingMethod>(&verify);
    auto time = std::make_shared<TNMRunControlMaxTime>(method.get());
    time->Time = 1280;
    method->SetRunControl(time);
    method->ResultFile()->Interval = TInterval::Create(int32_t(3));
    const QByteArray bytes = Written([&](TStream& S) { method->StreamData(rwWrite, S, nullptr); });
    EXPECT_EQ(bytes.toHex(), QByteArray(c.Hex)) << c.Version.ToString().toStdString();

    auto back = TNumericalMethodDynamic::Create<TCountingMethod>(&verify);
    TMemoryStream stream;
    stream.WriteBuffer(bytes.constData(), bytes.size());
    stream.SetPosition(0);
    back->StreamData(rwRead, stream, nullptr);
    // The whole stream must be used up; a reader that took the interval in the other form would be
    // four bytes off at the end.
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(back->ResultFile()->Interval.IntervalType, TInterval::Iterations);
    EXPECT_EQ(back->ResultFile()->Interval.IterationWriteInterval, 3);
    EXPECT_EQ(back->IterationUpdate(), 100);
    auto* read = dynamic_cast<TNMRunControlMaxTime*>(back->GetRunControl().get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Time, 1280.0f);
    // The control must belong to the method that read it. Tied to the writing method, it would
    // judge the time of another run.
    EXPECT_EQ(read->NumericalMethod, back.get());
  }
}

// Settings that no program writes are refused before anything is taken: an
// unknown control type would have its value read as a time, and a refresh
// interval that is not positive could never be reached.
TEST(RunSettings, UnknownControlTypeAndRefreshIntervalAreRefused) {
  struct TCase {
    const char* Hex;
    const char* Message;
  };
  // The rows use the layout with an interval kind: options, kind 1 for time, an interval of 1280 s
  // as a Single, then refresh interval, control type and value. Only one field is bad in each:
  // type 7, type -1 (ffffffff) or a refresh interval of 0.
  const TCase cases[] = {
      {"010100" "01000000" "0000a044" "64000000" "07000000" "0000a044",
       "The run settings are damaged: the run control type 7 is unknown."},
      {"010100" "01000000" "0000a044" "64000000" "ffffffff" "0000a044",
       "The run settings are damaged: the run control type -1 is unknown."},
      {"010100" "01000000" "0000a044" "00000000" "00000000" "0000a044",
       "The run settings are damaged: the view refresh interval of 0 iterations is not positive."},
  };
  TFileVerify verify;
  for (const TCase& c : cases) {
    auto method = TNumericalMethodDynamic::Create<TCountingMethod>(&verify);
    // Model extent is chosen because it is not what the factory falls back to, so a control
    // replaced by mistake would be noticed.
    const INMRunControlPtr original = TNMRunControl::GetRunControl(TNMRunControl::ctModelExtent, method.get());
    method->SetRunControl(original);
    const QByteArray bytes = QByteArray::fromHex(c.Hex);
    TMemoryStream stream;
    stream.WriteBuffer(bytes.constData(), bytes.size());
    stream.SetPosition(0);
    try {
      method->StreamData(rwRead, stream, nullptr);
      ADD_FAILURE() << "accepted " << c.Hex;
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message));
    }
    // The interval of 1280 s comes before the bad field and is valid in itself, yet the default of
    // 15 s must still stand. The reader may therefore store nothing until the type and the refresh
    // interval have been checked.
    EXPECT_EQ(method->GetRunControl(), original);
    EXPECT_EQ(method->ResultFile()->Interval.TimeWriteInterval, 15.0f);
    EXPECT_EQ(method->IterationUpdate(), 100);
  }
}

}  // namespace NumericalMethodTest
