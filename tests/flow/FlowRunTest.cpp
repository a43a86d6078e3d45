// Flow runs through TFVSW::Run: the dam break of Stoker between walls, an
// inflow hydrograph against the volume it adds, the records of the result
// file as written and read back, the record layouts at the version gate,
// the time step and its sub-steps, the refresh and the water surface a run
// leaves for the next one, the location control, and the model list.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <atomic>
#include <cstring>
#include <limits>

#include "core/Exceptions.h"
#include "core/FileData.h"
#include "core/FileVerify.h"
#include "flow/FileResultNM.h"
#include "flow/ListFVSW.h"
#include "tests/flow/FlowDocumentSupport.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"

namespace FlowRunTest {

using namespace FlowTest;

// The model with its time step and step open to the tests.
class TTestFVSW : public TFVSW {
 public:
  using TFVSW::TFVSW;
  using TFVSW::Step;
  using TFVSW::TimeStep;
  void SetTime(double Time) { FTime.store(Time); }
};

std::unique_ptr<TTestFVSW> NewModel(TArraySurface& Surfaces) {
  return TNumericalMethodDynamic::Create<TTestFVSW>(FileVerifier, &Surfaces, nullptr);
}

void SetMaxTime(TFVSW& Model, float Time) {
  auto control = std::make_shared<TNMRunControlMaxTime>(&Model);
  control->Time = Time;
  Model.SetRunControl(control);
}

// The end-of-run dialog of a test: runs Ask, then finalises (nullptr) or
// resumes with what Ask answers.
class TDialogScope {
 public:
  explicit TDialogScope(TRunCompleteDialog Ask) { SetRunCompleteDialog(std::move(Ask)); }
  ~TDialogScope() { SetRunCompleteDialog(nullptr); }
  TDialogScope(const TDialogScope&) = delete;
  TDialogScope& operator=(const TDialogScope&) = delete;
};

// Counts the redraws and keeps the progress.
class TCountingUpdateUI final : public IUpdateUI {
 public:
  void ClearStatus() override {}
  void Finalise() override { ++Finalised; }
  void Initialise(const QString&, int, int) override {}
  void InitialiseProgress(int, int, int) override {}
  uint16_t Percent(float, float) override { return 0; }
  void Render() override { ++Renders; }
  void StepProgress() override {}
  int64_t GetProgress() override { return Progress; }
  void SetProgress(int64_t AProgress) override { Progress = AProgress; }
  void SetProgressStyle(TProgressBarStyle) override {}
  TRenderProc GetRenderProc() override { return {}; }
  void SetRenderProc(TRenderProc) override {}
  void UpdateStatus(const QString&) override {}

  std::atomic<int> Renders{0};
  std::atomic<int> Finalised{0};
  std::atomic<int64_t> Progress{0};
};

// The mean depth of the nodes with x in [X0, X1).
double MeanDepth(TFVSW& Model, double X0, double X1) {
  double sum = 0;
  int count = 0;
  for (int k = 0; k < Model.ModelData->UNode.Count(); ++k) {
    const double x = Model.Nodes()->GetNode(k)->CoOrd.x;
    if (x < X0 || x >= X1) continue;
    sum += Model.ModelData->UNode.Items(k)->h();
    ++count;
  }
  return sum / std::max(count, 1);
}

class FlowRun : public ::testing::Test {
 protected:
  void SetUp() override { Scripted().Reset(); }
  void TearDown() override {
    Platform().ProcessMessages();
    DataFileStream.reset();
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
  TArraySurface Surfaces;
};

TEST_F(FlowRun, StokerDamBreakBetweenWalls) {
  AddGridSurface(Surfaces, 400, 2, 0.5, FlatBed());
  auto model = NewModel(Surfaces);
  SetDepths(*model, [](double x, double) { return x < 100 ? 10.0 : 1.0; });
  SetMaxTime(*model, 3.999f);
  model->ResultFile()->Interval = TInterval::Create(1.0f);
  model->Run();
  EXPECT_EQ(model->RunStatus(), nmrsNone);
  EXPECT_NEAR(model->GetTime(), 4.0, 1e-5) << "the steps land on whole seconds";
  // The middle state spans about 4 m to 39 m past the dam.
  EXPECT_NEAR(MeanDepth(*model, 110, 130), 3.96175, 0.04);
  EXPECT_NEAR(MeanDepth(*model, 143, 150), 1.0, 0.01) << "ahead of the bore";
  EXPECT_EQ(model->ElementActiveCount(), 0) << "the cells are gone";
}

// An inflow of 0.5 m2/s for 10 s, then 1 m2/s for 10 s, over a face 4 m
// long, into a walled basin of still water: 60 m3.
TEST_F(FlowRun, InflowHydrographAddsItsVolume) {
  AddGridSurface(Surfaces, 20, 4, 1, FlatBed(2));
  auto model = NewModel(Surfaces);
  SetDepths(*model, [](double, double) { return 0.5; });
  TModelDataSWFV& data = *model->ModelData;
  data.Boundaries()->AddNew(swbFlux);
  TListFDBoundary& inflow = *data.Boundaries()->GetDataArray(0);
  inflow.GetBoundary(0)->SetValue(1, -0.5);
  inflow.TListData::Add();
  inflow.GetBoundary(1)->SetValue(0, 10);
  inflow.GetBoundary(1)->SetValue(1, -1.0);
  data.Boundaries()->SetActiveIndex(0);
  TFDBoundaryLine* line = data.BoundaryLines()->AddNewLine();
  line->Add(static_cast<TNodeSurface*>(model->Nodes()->GetNode(0)));
  line->Add(static_cast<TNodeSurface*>(model->Nodes()->GetNode(4 * 21)));
  SetMaxTime(*model, 19.999f);
  model->ResultFile()->Interval = TInterval::Create(5.0f);
  double end = 0;
  TDialogScope dialog([&](const INMRunControlPtr&, INumericalMethodDynamic*) {
    end = data.UElement.Volume();
    return nullptr;
  });
  model->Run();
  EXPECT_NEAR(model->GetTime(), 20.0, 1e-5);
  EXPECT_NEAR(model->VolInit, 40.0, 1e-4);
  EXPECT_NEAR(end - model->VolInit, 60.0, 60.0 * 2e-6);
}

// Records at 0, T, 2T... and the state the run ended in; each read back
// gives the states written.
TEST_F(FlowRun, RecordsWrittenAndReadBack) {
  TTempDir dir;
  const QString name = dir.File(QStringLiteral("run.vskcfd"));
  AddGridSurface(Surfaces, 20, 2, 1, FlatBed());
  auto model = NewModel(Surfaces);
  SetDepths(*model, [](double x, double) { return x < 10 ? 1.0 : 0.0; });
  SetMaxTime(*model, 1.999f);
  TFileResultNM& file = *model->ResultFileNM();
  EXPECT_EQ(file.Interval.TimeWriteInterval, 15.0f) << "the default";
  file.Interval = TInterval::Create(0.5f);
  file.SetFileName(name);
  // The project body comes from the caller.
  file.CreateFile(*FileVerifier, [](TStream& Stream) { Stream.WriteValue(int32_t(0x0B0D7)); });
  std::vector<TU2D> start;
  for (int k = 0; k < model->ModelData->UNode.Count(); ++k) start.push_back(model->ModelData->UNode.Items(k)->U());
  model->Run();
  file.StreamFinalise(name);
  std::vector<TU2D> end;
  std::vector<TTimeU2D> maxDepth;
  for (int k = 0; k < model->ModelData->UNode.Count(); ++k) {
    end.push_back(model->ModelData->UNode.Items(k)->U());
    maxDepth.push_back(model->ModelData->UNode.Items(k)->MaxDepth);
  }
  const int iterations = model->GetIteration();

  QFile stored(name);
  ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
  const QByteArray bytes = stored.readAll();
  const auto int32At = [&](qsizetype At) {
    int32_t value = 0;
    std::memcpy(&value, bytes.constData() + At, 4);
    return value;
  };
  const auto floatAt = [&](qsizetype At) {
    float value = 0;
    std::memcpy(&value, bytes.constData() + At, 4);
    return value;
  };
  EXPECT_EQ(bytes.mid(0, 28), QByteArray::fromHex("18000000") + QByteArray("Vesk Fluid Dynamics 1.27"));
  EXPECT_EQ(int32At(32), 0x0B0D7) << "the body";
  EXPECT_EQ(int32At(28), 36) << "the first record follows the body";
  std::vector<float> times;
  qsizetype at = 36;
  int index = 0;
  while (at < bytes.size()) {
    const int32_t next = int32At(at);
    EXPECT_EQ(int32At(at + 4), index) << "index";
    times.push_back(floatAt(at + 12));
    const int32_t wet = int32At(at + 16);
    EXPECT_EQ(next, at + 20 + 48 * wet) << "one entry of 48 bytes per wet node";
    at = next;
    ++index;
  }
  EXPECT_EQ(times, (std::vector<float>{0, 0.5f, 1, 1.5f, 2}));

  QStringList strings;
  file.GetResultStrings(strings);
  EXPECT_EQ(strings.size(), 5);
  EXPECT_TRUE(file.HasResults());
  file.IndexDataRead(5, nullptr);
  EXPECT_EQ(model->GetIteration(), iterations);
  EXPECT_EQ(model->GetTime(), 2.0);
  for (size_t k = 0; k < end.size(); ++k) {
    const TUSWNodeFV& node = *model->ModelData->UNode.Items(static_cast<int>(k));
    ASSERT_EQ(node.h(), end[k].h) << k;
    ASSERT_EQ(node.uh(), end[k].uh) << k;
    ASSERT_EQ(node.vh(), end[k].vh) << k;
    ASSERT_EQ(node.MaxDepth.U.h, maxDepth[k].U.h) << k;
    // The surface shows the water read.
    ASSERT_EQ(model->Nodes()->GetNode(static_cast<int>(k))->CoOrd.z, static_cast<float>(node.Elev + node.h()));
  }
  file.IndexDataRead(1, nullptr);
  EXPECT_EQ(model->GetTime(), 0.0);
  for (size_t k = 0; k < start.size(); ++k) ASSERT_EQ(model->ModelData->UNode.Items(static_cast<int>(k))->h(), start[k].h);
}

// A file written at 1.26 (h as a Double, no maxima) reads back with the
// program at 1.27: the header gives the version.
TEST_F(FlowRun, AFileOfTheEarlierVersionIsRead) {
  TTempDir dir;
  const QString name = dir.File(QStringLiteral("old.vskcfd"));
  AddGridSurface(Surfaces, 8, 1, 1, FlatBed());
  auto model = NewModel(Surfaces);
  SetDepths(*model, [](double x, double) { return x < 4 ? 1.0 : 0.0; });
  SetMaxTime(*model, 0.5f);
  model->ResultFile()->Interval = TInterval::Create(int32_t(1));
  std::vector<TU2D> end;
  {
    TVersionScope scope(TFileVersion::Create(1, 26));
    model->ResultFileNM()->SetFileName(name);
    model->ResultFileNM()->CreateFile(*FileVerifier, nullptr);
    model->Run();
    model->ResultFileNM()->StreamFinalise(name);
    for (int k = 0; k < model->ModelData->UNode.Count(); ++k) end.push_back(model->ModelData->UNode.Items(k)->U());
  }
  QFile stored(name);
  ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
  EXPECT_EQ(stored.read(28).mid(4), QByteArray("Vesk Fluid Dynamics 1.26"));
  QStringList strings;
  model->ResultFileNM()->GetResultStrings(strings);
  ASSERT_GE(strings.size(), 2);
  {
    // Reading leaves the checker at the file's version; put back after.
    TVersionScope keep(FileVerifier->Version);
    model->ResultFileNM()->IndexDataRead(static_cast<int>(strings.size()), nullptr);
    EXPECT_EQ(FileVerifier->Version, TFileVersion::Create(1, 26));
  }
  for (size_t k = 0; k < end.size(); ++k) {
    ASSERT_EQ(model->ModelData->UNode.Items(static_cast<int>(k))->h(), end[k].h) << k;
    ASSERT_EQ(model->ModelData->UNode.Items(static_cast<int>(k))->uh(), end[k].uh) << k;
  }
}

// A run that ends before its first step writes no record.
TEST_F(FlowRun, ARunEndedAtOnceWritesNoRecord) {
  TTempDir dir;
  const QString name = dir.File(QStringLiteral("none.vskcfd"));
  AddGridSurface(Surfaces, 2, 2, 1, FlatBed());
  auto model = NewModel(Surfaces);
  model->SetTime(700);
  model->ResultFileNM()->SetFileName(name);
  model->ResultFileNM()->CreateFile(*FileVerifier, nullptr);
  model->Run();
  model->ResultFileNM()->StreamFinalise(name);
  QFile stored(name);
  ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
  EXPECT_EQ(stored.size(), 32);
  EXPECT_EQ(stored.readAll().mid(28).toHex(), QByteArray("20000000")) << "first record at the end of the file";
}

// One record of a model with one wet node, at the gate of the maxima.
TEST_F(FlowRun, RecordLayoutAtTheVersionGate) {
  AddGridSurface(Surfaces, 1, 1, 1, FlatBed());
  auto model = NewModel(Surfaces);
  TUSWNodeFV& node = *model->ModelData->UNode.Items(2);
  node.SetU({2, 0.5f, -0.25f});
  node.MaxDepth = {3, {2.5f, 0.5f, 0}};
  node.MaxVel = {1.5f, {1, 2, 0}};
  TMemoryStream records;
  TMemoryStream in;
  struct TCase {
    TFileVersion Version;
    const char* Hex;
  };
  const TCase cases[] = {
      {TFileVersion::Create(1, 26),
       "00000000" "00000000" "01000000" "02000000" "0000000000000040" "0000003f" "000080be"},
      {TFileVersion::Create(1, 27),
       "00000000" "00000000" "01000000" "02000000" "00000040" "0000003f" "000080be"
       "00004040" "00002040" "0000003f" "00000000" "0000c03f" "0000803f" "00000040" "00000000"},
  };
  for (const TCase& c : cases) {
    TVersionScope scope(c.Version);
    TMemoryStream stream;
    model->StreamResults(rwWrite, stream);
    EXPECT_EQ(StreamBytes(stream).toHex(), QByteArray(c.Hex)) << c.Version.ToString().toStdString();
    auto back = NewModel(Surfaces);
    stream.SetPosition(0);
    back->StreamResults(rwRead, stream);
    EXPECT_EQ(back->ModelData->UNode.Items(2)->U().uh, 0.5f);
    EXPECT_EQ(back->ModelData->UNode.Items(0)->h(), 0.0f) << "no entry: dry";
  }
}

TEST_F(FlowRun, TimeStep) {
  AddGridSurface(Surfaces, 1, 1, 1, FlatBed());
  auto model = NewModel(Surfaces);
  struct TCase {
    const char* Name;
    bool TimeInterval;
    double Time;
    float Limit;
    float Step;
  };
  const TCase cases[] = {
      {"the write interval caps the first step", true, 0, 20, 15},
      {"and lands the second on 30", true, 15, 20, 15},
      {"the cells' limit", true, 0, 4, 4},
      {"up to the next multiple", true, 14, 4, 1},
      {"an iteration of at least 0.01 s", true, 0, 0.004f, 0.01f},
      {"unless a record is due sooner", true, 14.996, 0.004f, 0.004f},
      {"a hair short of a multiple is on it", true, 29.999999999, 20, 15},
      {"far into a long run", true, 100005, 20, 15},
      {"an iteration interval does not shorten a step", false, 14, 20, 20},
  };
  for (const TCase& c : cases) {
    model->ResultFile()->Interval = c.TimeInterval ? TInterval::Create(15.0f) : TInterval::Create(int32_t(10));
    model->SetTime(c.Time);
    model->ModelData->UElement.TimeDelta = c.Limit;
    EXPECT_NEAR(model->TimeStep(), c.Step, c.Step * 1e-6) << c.Name;
  }
}

// An iteration longer than the cells allow is taken in steps within their
// limit: the states are those of the cell list stepped at its limit (to
// the rounding of the iterations' ends, which are Singles).
TEST_F(FlowRun, IterationsLongerThanTheLimitTakeSeveralSteps) {
  const auto bed = [](double x, double) { return 0.02 * x; };
  const auto depth = [](double x, double) { return x < 1 ? 10.0 : 2.0; };
  AddGridSurface(Surfaces, 40, 2, 0.05, bed);
  auto model = NewModel(Surfaces);
  SetDepths(*model, depth);
  SetMaxTime(*model, 0.025f);
  model->ResultFile()->Interval = TInterval::Create(int32_t(1));
  model->Run();
  EXPECT_EQ(model->GetIteration(), 3);
  EXPECT_NEAR(model->GetTime(), 0.03, 1e-7);

  auto manning = std::make_shared<TSf2DManning>();
  TFlowModel reference(GridSurface(40, 2, 0.05, bed), std::make_shared<TSWUnsteadyEuler>(), manning);
  reference.SetDepths(depth);
  reference.Start();
  EXPECT_LT(reference.Cells.TimeDelta, 0.01f) << "the case needs a limit below the shortest iteration";
  for (int i = 1; i <= 3; ++i) reference.RunTo(0.01 * i);
  EXPECT_GT(reference.Steps, 3);
  for (int k = 0; k < reference.Nodes.Count(); ++k) {
    const TUSWNodeFV &ours = *model->ModelData->UNode.Items(k), &theirs = *reference.Nodes.Items(k);
    ASSERT_NEAR(ours.h(), theirs.h(), 1e-4 * std::fabs(theirs.h())) << k;
    ASSERT_NEAR(ours.uh(), theirs.uh(), 1e-4 * std::fabs(theirs.h())) << k;
  }
}

// Refreshes come from copies taken between steps and shown on the UI
// thread while the worker goes on; at its end the run leaves the water
// surface of every node on the surface, from which the next run takes its
// bed.
TEST_F(FlowRun, RefreshAndTheWaterSurfaceLeftForTheNextRun) {
  const auto bed = [](double x, double y) { return 1.3 + 0.01 * x - 0.003 * y; };
  AddGridSurface(Surfaces, 60, 3, 1, bed);
  auto model = NewModel(Surfaces);
  SetDepths(*model, [](double x, double) { return x < 20 ? 1.0 : 0.0; });
  auto ui = std::make_shared<TCountingUpdateUI>();
  model->UpdateUI = ui;
  SetMaxTime(*model, 3);
  for (int run = 0; run < 2; ++run) {
    // The first run refreshes only at its start; the second every step.
    model->SetIterationUpdate(run == 0 ? 1000 : 1);
    Scripted().RunOnWorker([&] { model->Run(); });
    Platform().ProcessMessages();
    EXPECT_FALSE(model->Rendering());
    TListNodeSurface& nodes = *model->Nodes();
    for (int k = 0; k < nodes.Count(); ++k) {
      const TUSWNodeFV& node = *model->ModelData->UNode.Items(k);
      ASSERT_EQ(nodes.GetNode(k)->CoOrd.z, static_cast<float>(node.Elev + std::max(node.h(), 0.0f))) << k;
      const TCoOrd& p = nodes.GetNode(k)->CoOrd;
      ASSERT_NEAR(node.Elev, bed(p.x, p.y), 1e-5) << "run " << run << ", node " << k;
    }
    SetMaxTime(*model, 6);
  }
  EXPECT_GE(ui->Renders.load(), 3);
  EXPECT_EQ(ui->Finalised.load(), 2);
  EXPECT_EQ(ui->Progress.load(), 100);
}

// The user stops a run from the UI thread while it steps on a worker; the
// "Model Run" question comes, the run resumes under a new time and is
// finalised at the second question.
TEST_F(FlowRun, CancelFromTheUIThreadAndResume) {
  AddGridSurface(Surfaces, 30, 2, 1, FlatBed());
  auto model = NewModel(Surfaces);
  SetDepths(*model, [](double x, double) { return x < 10 ? 1.0 : 0.1; });
  SetMaxTime(*model, 1e6f);
  model->SetIterationUpdate(1);
  model->ResultFile()->Interval = TInterval::Create(int32_t(1));

  // The first refresh shown asks to stop, as the Run button would.
  class TStopOnRender final : public IUpdateUI {
   public:
    explicit TStopOnRender(TFVSW& AModel) : Model(AModel) {}
    void ClearStatus() override {}
    void Finalise() override {}
    void Initialise(const QString&, int, int) override {}
    void InitialiseProgress(int, int, int) override {}
    uint16_t Percent(float, float) override { return 0; }
    void Render() override {
      EXPECT_TRUE(Platform().IsUIThread());
      if (!Stopped.exchange(true)) Model.SetRunStatus(nmrsCancel);
    }
    void StepProgress() override {}
    int64_t GetProgress() override { return 0; }
    void SetProgress(int64_t) override {}
    void SetProgressStyle(TProgressBarStyle) override {}
    TRenderProc GetRenderProc() override { return {}; }
    void SetRenderProc(TRenderProc) override {}
    void UpdateStatus(const QString&) override {}
    TFVSW& Model;
    std::atomic<bool> Stopped{false};
  };
  model->UpdateUI = std::make_shared<TStopOnRender>(*model);
  int asked = 0;
  double stoppedAt = -1;
  TDialogScope dialog([&](const INMRunControlPtr&, INumericalMethodDynamic* Method) -> INMRunControlPtr {
    EXPECT_TRUE(Platform().IsUIThread());
    if (++asked > 1) return nullptr;
    stoppedAt = Method->GetTime();
    auto more = std::make_shared<TNMRunControlMaxTime>(Method);
    more->Time = static_cast<float>(stoppedAt + 1);
    return more;
  });
  Scripted().RunOnWorker([&] { model->Run(); });
  EXPECT_EQ(asked, 2);
  EXPECT_GT(stoppedAt, 0);
  EXPECT_GT(model->GetTime(), stoppedAt + 1);
  EXPECT_LT(model->GetTime(), stoppedAt + 1.5);
  EXPECT_EQ(model->RunStatus(), nmrsNone);
}

// A location control ends the run once the flow reaches its point.
TEST_F(FlowRun, LocationControlEndsTheRunWhenTheFlowArrives) {
  AddGridSurface(Surfaces, 50, 2, 1, FlatBed());
  auto model = NewModel(Surfaces);
  SetDepths(*model, [](double x, double) { return x < 20 ? 1.0 : 0.0; });
  auto location = std::make_shared<TNMRunControlLocation>(model.get());
  location->CoOrd = {{30.5, 1.2, 0}};
  model->SetRunControl(location);
  int asked = 0;
  double wetAt = -1;
  TDialogScope dialog([&](const INMRunControlPtr& Control, INumericalMethodDynamic*) {
    ++asked;
    wetAt = model->GetTime();
    EXPECT_EQ(Control, location);
    return nullptr;
  });
  model->Run();
  EXPECT_EQ(asked, 1);
  EXPECT_GT(wetAt, 1.0);
  EXPECT_LT(wetAt, 10.0);
  EXPECT_GT(MeanDepth(*model, 30, 31), 0.0);
  EXPECT_EQ(MeanDepth(*model, 45, 50), 0.0);
}

TEST_F(FlowRun, ARunNeedsASurfaceWithTriangles) {
  TArraySurface none;
  auto model = NewModel(none);
  try {
    model->Run();
    ADD_FAILURE() << "no error";
  } catch (const EVesk& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("The flow model has no surface with triangles to run on."));
  }
  EXPECT_EQ(model->RunStatus(), nmrsNone);
}

// A run whose water turns invalid (here a supercritical inflow whose
// second row, from 3 s, gives a velocity that is not a number) stops at
// once with the time and the triangle named: the model keeps the state and
// time of its last good step, the records written so far stay readable, the
// end-of-run question is not asked and no closing record is written.
TEST_F(FlowRun, ARunWhoseWaterTurnsInvalidStopsWithTheTimeAndTriangleNamed) {
  TTempDir dir;
  const QString name = dir.File(QStringLiteral("stopped.vskcfd"));
  AddGridSurface(Surfaces, 20, 2, 1, FlatBed(2));
  auto model = NewModel(Surfaces);
  SetDepths(*model, [](double, double) { return 0.5; });
  TModelDataSWFV& data = *model->ModelData;
  data.Boundaries()->AddNew(swbSuperCritical);
  TListFDBoundary& inflow = *data.Boundaries()->GetDataArray(0);
  inflow.GetBoundary(0)->SetValue(1, 0.5);
  inflow.TListData::Add();
  inflow.GetBoundary(1)->SetValue(0, 3);
  inflow.GetBoundary(1)->SetValue(1, 0.5);
  inflow.GetBoundary(1)->SetValue(2, std::numeric_limits<double>::quiet_NaN());
  data.Boundaries()->SetActiveIndex(0);
  TFDBoundaryLine* line = data.BoundaryLines()->AddNewLine();
  line->Add(static_cast<TNodeSurface*>(model->Nodes()->GetNode(0)));
  line->Add(static_cast<TNodeSurface*>(model->Nodes()->GetNode(2 * 21)));
  SetMaxTime(*model, 10);
  TFileResultNM& file = *model->ResultFileNM();
  file.Interval = TInterval::Create(1.0f);
  file.SetFileName(name);
  file.CreateFile(*FileVerifier, nullptr);
  int questions = 0;
  TDialogScope dialog([&](const INMRunControlPtr&, INumericalMethodDynamic*) {
    ++questions;
    return nullptr;
  });
  try {
    model->Run();
    ADD_FAILURE() << "the run reported no error";
  } catch (const EVesk& e) {
    // The first cell on the line is triangle 2 (the second of the first
    // square).
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The flow run stops at 3 s: in the step to 3.1"))) << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains(QStringLiteral("the water on triangle 2 became invalid (depth nan m"))) << e.Message().toStdString();
  }
  file.StreamFinalise(name);
  EXPECT_EQ(questions, 0);
  EXPECT_EQ(model->RunStatus(), nmrsNone);
  EXPECT_EQ(model->GetTime(), 3.0);
  std::vector<TU2D> kept;
  for (int k = 0; k < data.UNode.Count(); ++k) {
    const TU2D U = data.UNode.Items(k)->U();
    ASSERT_TRUE(std::isfinite(U.h) && std::isfinite(U.uh) && std::isfinite(U.vh)) << k;
    // The surface shows it.
    ASSERT_EQ(model->Nodes()->GetNode(k)->CoOrd.z, static_cast<float>(data.UNode.Items(k)->Elev + std::max(U.h, 0.0f)));
    kept.push_back(U);
  }
  // Records at 0, 1, 2 and 3 s: the last holds the state kept.
  QStringList strings;
  file.GetResultStrings(strings);
  EXPECT_EQ(strings, (QStringList{"0", "1", "2", "3"}));
  file.IndexDataRead(4, nullptr);
  EXPECT_EQ(model->GetTime(), 3.0);
  for (size_t k = 0; k < kept.size(); ++k) ASSERT_EQ(data.UNode.Items(static_cast<int>(k))->U(), kept[k]) << k;
}

// A step too short to move the model's time on would never end its
// iteration: the run stops, naming the triangle that limits it.
TEST_F(FlowRun, AStepTooShortToMoveTheTimeStopsTheRun) {
  AddGridSurface(Surfaces, 4, 1, 1, FlatBed());
  auto model = NewModel(Surfaces);
  SetDepths(*model, [](double, double) { return 1.0; });
  model->SetTime(1e16);
  SetMaxTime(*model, 2e16f);
  try {
    model->Run();
    ADD_FAILURE() << "the run reported no error";
  } catch (const EVesk& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The flow run stops at 1e+16 s: the stable time step of triangle ")))
        << e.Message().toStdString();
    EXPECT_TRUE(e.Message().endsWith(QStringLiteral(" s, too short to go on."))) << e.Message().toStdString();
  }
  EXPECT_EQ(model->GetTime(), 1e16);
  EXPECT_EQ(model->RunStatus(), nmrsNone);
}

// A run does not start from water no model could hold: a node's depth or
// discharge not a number, infinite, or beyond 10 km (a depth of 3e12 m
// made a run of 0.05 s take 28 s).
TEST_F(FlowRun, ARunRefusesToStartFromInvalidWater) {
  AddGridSurface(Surfaces, 2, 1, 1, FlatBed());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct TCase {
    TU2D U;
    const char* Message;
  };
  const TCase cases[] = {
      {{nan, 0, 0}, "The flow run cannot start: node 4 holds a depth of nan m with discharges 0 and 0 m²/s."},
      {{3e12f, 0, 0}, "The flow run cannot start: node 4 holds a depth of 3e+12 m with discharges 0 and 0 m²/s."},
      {{1, std::numeric_limits<float>::infinity(), 0}, "node 4 holds a depth of 1 m with discharges inf and 0 m²/s."},
  };
  for (const TCase& c : cases) {
    auto model = NewModel(Surfaces);
    SetDepths(*model, [](double, double) { return 0.5; });
    model->ModelData->UNode.Items(3)->Seth(c.U.h);
    model->ModelData->UNode.Items(3)->Setuh(c.U.uh);
    try {
      model->Run();
      ADD_FAILURE() << c.Message << ": ran";
    } catch (const EVesk& e) {
      EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.Message)) || e.Message().contains(QString::fromUtf8(c.Message)))
          << e.Message().toStdString();
    }
    EXPECT_EQ(model->GetTime(), 0);
  }
}

// Records of a result file whose entries and extent disagree are refused:
// entries running past the position of the next record, or bytes of the
// record left over after them. The model keeps the state it showed.
TEST_F(FlowRun, RecordsWhoseEntriesDisagreeWithTheirExtentAreRefused) {
  TTempDir dir;
  const QString name = dir.File(QStringLiteral("run.vskcfd"));
  AddGridSurface(Surfaces, 6, 1, 1, FlatBed());
  auto model = NewModel(Surfaces);
  SetDepths(*model, [](double x, double) { return x < 3 ? 1.0 : 0.0; });
  SetMaxTime(*model, 0.999f);
  TFileResultNM& file = *model->ResultFileNM();
  file.Interval = TInterval::Create(0.5f);
  file.SetFileName(name);
  file.CreateFile(*FileVerifier, nullptr);
  model->Run();
  file.StreamFinalise(name);
  QFile stored(name);
  ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
  const QByteArray bytes = stored.readAll();
  stored.close();
  // The records (the first after the header and the first-record word)
  // and their ends.
  const auto int32At = [](const QByteArray& Bytes, qsizetype At) {
    int32_t value = 0;
    std::memcpy(&value, Bytes.constData() + At, 4);
    return value;
  };
  std::vector<qsizetype> starts;
  for (qsizetype at = int32At(bytes, 28); at < bytes.size(); at = int32At(bytes, at)) starts.push_back(at);
  ASSERT_EQ(starts.size(), 3u);
  const qsizetype last = starts.back();
  const auto withInt32 = [&](QByteArray Bytes, qsizetype At, int32_t Value) {
    std::memcpy(Bytes.data() + At, &Value, 4);
    return Bytes;
  };
  struct TCase {
    const char* Name;
    QByteArray Bytes;
    const char* Message;
  };
  const int32_t wet = int32At(bytes, last + 16);
  ASSERT_GE(wet, 2) << "the last record needs entries to damage";
  const TCase cases[] = {
      // The last record claims one entry more than it holds.
      {"entries past the record", withInt32(bytes, last + 16, wet + 1), "flow node result cannot fit in the rest of the data"},
      // The last record ends 48 bytes short of its entries: they would run
      // into what follows.
      {"a record ending inside its entries",
       withInt32(bytes, last, static_cast<int32_t>(bytes.size() - 48)), "flow node result cannot fit in the rest of the data"},
      // Four bytes more at the end, which the last record claims.
      {"bytes left after the entries",
       withInt32(bytes + QByteArray(4, '\0'), last, static_cast<int32_t>(bytes.size() + 4)), "4 bytes follow the last of its"},
  };
  for (const TCase& c : cases) {
    QFile damaged(name);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write(c.Bytes);
    damaged.close();
    QStringList strings;
    file.GetResultStrings(strings);
    ASSERT_EQ(strings.size(), 3) << c.Name;
    file.IndexDataRead(1, nullptr);
    const TU2D shown = model->ModelData->UNode.Items(0)->U();
    try {
      file.IndexDataRead(3, nullptr);
      ADD_FAILURE() << c.Name << ": read";
    } catch (const EReadError& e) {
      EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Message))) << c.Name << ": " << e.Message().toStdString();
    }
    EXPECT_EQ(model->ModelData->UNode.Items(0)->U(), shown) << c.Name;
    EXPECT_EQ(model->GetTime(), 0.0) << c.Name;
  }
}

TEST_F(FlowRun, ReleaseVolume) {
  AddGridSurface(Surfaces, 2, 1, 1, FlatBed());
  auto model = NewModel(Surfaces);
  TListUSWNodeFV& nodes = model->ModelData->UNode;
  for (int k = 0; k < nodes.Count(); ++k) {
    nodes.Items(k)->H0 = 1;
    nodes.Items(k)->Seth(1);
  }
  EXPECT_EQ(model->ReleaseVolume(), 0.0);
  // Nodes 0 and 3 (x = 0) lose 0.6 m: the triangles (0, 1, 4) and (0, 4, 3)
  // lose 0.2 and 0.4 on average over half a square each.
  nodes.Items(0)->Seth(0.4f);
  nodes.Items(3)->Seth(0.4f);
  nodes.Items(5)->Seth(1.3f);
  EXPECT_NEAR(model->ReleaseVolume(), 0.5 * 0.2 + 0.5 * 0.4, 1e-6);
}

// --- The model list

// The list as a project stores it: the count, each model (the result
// file's options and write interval, the run settings, the audit interval,
// the model data), the active index.
TEST(FlowModelList, StoredLayout) {
  TArraySurface none;
  TFileVerify verify;
  TListFVSW list(nullptr, &verify, &none, nullptr);
  list.AddModel();
  TMemoryStream stream;
  ASSERT_TRUE(list.StreamData(rwWrite, verify, stream, nullptr));
  EXPECT_EQ(StreamBytes(stream).toHex(),
            QByteArray("01000000"                      // one model
                       "010100" "01000000" "00007041"  // options; every 15 time units
                       "64000000" "00000000" "00001644" "00000000"  // refresh 100, max time 600, audit 0
                       "00000000" "0ad7233d" "ffffffff" "9cffffff"  // Manning 0.04, no surface, no value
                       "0000000000" "0000000000" "00000000"          // areas, boundary lists, lines
                       "00000000" "00000000" "04000000"              // Euler, no nodes, faces' No Flow
                       "00000000"));                                 // active model 0
}

TEST(FlowModelList, AddingStoringAndReadingModels) {
  TArraySurface surfaces;
  AddGridSurface(surfaces, 2, 1, 1, FlatBed());
  TFileVerify verify;
  TListFVSW list(nullptr, &verify, &surfaces, nullptr);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.ActiveIndex(), -1);
  EXPECT_EQ(list.Active(), nullptr);
  list.AddModel();
  EXPECT_EQ(list.ActiveIndex(), 0);
  list.AddModel()->IterationAuditUpdate = 9;
  EXPECT_EQ(list.ActiveIndex(), 0) << "later models leave the active one";
  list.SetActiveIndex(1);

  TMemoryStream stream;
  EXPECT_TRUE(list.StreamData(rwWrite, verify, stream, nullptr));
  TListFVSW back(nullptr, &verify, &surfaces, nullptr);
  stream.SetPosition(0);
  EXPECT_TRUE(back.StreamData(rwRead, verify, stream, nullptr));
  EXPECT_EQ(stream.Position(), stream.Size());
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.ActiveIndex(), 1);
  EXPECT_EQ(back.Active()->IterationAuditUpdate, 9);

  // A stream that ends before the models it announces.
  const QByteArray bytes = StreamBytes(stream);
  QByteArray cut = QByteArray::fromHex("03000000") + bytes.mid(4, (bytes.size() - 8) / 2);
  TListFVSW damaged(nullptr, &verify, &surfaces, nullptr);
  TMemoryStream in(std::vector<uint8_t>(cut.begin(), cut.end()));
  try {
    damaged.StreamData(rwRead, verify, in, nullptr);
    ADD_FAILURE() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Numerical method data read error"));
  }
  EXPECT_EQ(damaged.Count(), 1) << "the model read stays";

  // Before 1.25 the list is not stored.
  TFileVerify old(TFileVersion::Create(1, 24));
  TMemoryStream none;
  EXPECT_FALSE(list.StreamData(rwWrite, old, none, nullptr));
  EXPECT_EQ(none.Size(), 0);
  EXPECT_FALSE(back.StreamData(rwRead, old, none, nullptr));
  EXPECT_EQ(back.Count(), 2);
}

}  // namespace FlowRunTest
