// A closed deposition barrier (a boundary string) inside the closed
// deposition line of the basin: the tailings stay outside it, wherever it
// lies against the survey's 10 m grid.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/FileVerify.h"
#include "deposition/geometry/RunData.h"
#include "deposition/run/DTMStringCollection.h"
#include "deposition/run/DepositionRunAutomatic.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/TargetTonnage.h"
#include "deposition/run/UpdateDepositionRun.h"
#include "surface/DTMStrings.h"
#include "surface/ListElementSurface.h"
#include "tests/app/TDBasinProject.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"

namespace DepositionBarrierTest {

// The basin (z = 100 + r^2 / 400 on a 10 m grid) with its line round the
// square 60..140 and a closed barrier round Lo..Hi; an automatic run. Gives
// the grid nodes' rise, indexed [x / 10][y / 10].
std::vector<std::vector<double>> RunWithBarrier(double Lo, double Hi) {
  Scripted().Reset();
  FileVerifier->Version.Initialise();
  TTempDir dir;
  auto doc = TModelData::Create<TModelDataVeskTD>(TGetProjectionParams());
  GlobalModelData = doc.get();
  struct TClear {
    ~TClear() { GlobalModelData = nullptr; }
  } clear;
  EXPECT_TRUE(TDBasinProject::Build(*doc, dir.File(QStringLiteral("basin.xml"))));
  auto barrier = std::make_unique<TDTMString>();
  for (const TCoOrd& c : {TCoOrd(Lo, Lo, 102), TCoOrd(Hi, Lo, 102), TCoOrd(Hi, Hi, 102), TCoOrd(Lo, Hi, 102)})
    barrier->AddData(c);
  barrier->SetClosed(true);
  doc->BoundaryStrings->SetString(0, barrier.get());
  doc->StringArray()->Add(std::move(barrier));

  TListNodeSurface& nodes = *doc->DepositionSurface()->GetNodesSurface();
  std::vector<double> ground;
  for (int i = 0; i < nodes.Count(); ++i) ground.push_back(nodes.GetNode(i)->CoOrd.z);
  auto file = TFileResult::Create<TFileResultVeskTD>(doc.get());
  file->SetFileName(dir.File(QStringLiteral("basin.res")));
  file->SetSaveOption(fsoCreate);
  doc->RunData()->SetRunMode(drmAutomatic);
  doc->InitialiseRunVectors();
  doc->InitialiseRunValueArray();
  file->CreateResultFile(*FileVerifier, {}, nullptr);
  doc->ListTonnage->InitialiseRun();
  auto sink = std::make_shared<TUpdateDepositionRun>(nullptr, nullptr, nullptr, nullptr);
  TDepositionRunAutomatic run(FileVerifier, sink, file.get(), doc.get());
  run.Initialise();
  if (doc->RunData()->RunMode() < drmCancel) Scripted().RunOnWorker([&] { run.Run(); });
  EXPECT_GT(doc->DepositionSurface()->DepositionResults->Count(), 0);

  std::vector<std::vector<double>> rise(21, std::vector<double>(21, NAN));
  for (int i = 0; i < nodes.Count(); ++i) {
    const TCoOrd c = nodes.GetNode(i)->CoOrd;
    const long x = std::lround(c.x / 10), y = std::lround(c.y / 10);
    if (x >= 0 && x <= 20 && y >= 0 && y <= 20 && c.x == 10.0 * x && c.y == 10.0 * y)
      rise[static_cast<size_t>(x)][static_cast<size_t>(y)] = c.z - ground[static_cast<size_t>(i)];
  }
  return rise;
}

// Sides on the grid's nodes (the barrier triangles are the cells on both
// sides of each side), half a metre outside them and half a metre inside
// (the cells the sides run through). The nodes strictly inside the barrier
// keep their ground; the beach of the line's corner vectors once started
// there, at the corner of a boundary triangle that lay beyond the barrier.
TEST(DepositionBarrier, NothingIsLaidInsideAClosedBarrier) {
  for (const double offset : {0.0, -0.5, 0.5}) {
    SCOPED_TRACE(offset);
    const double lo = 80 + offset, hi = 120 - offset;
    const std::vector<std::vector<double>> rise = RunWithBarrier(lo, hi);
    for (int x = 0; x <= 20; ++x)
      for (int y = 0; y <= 20; ++y)
        if (10 * x > lo && 10 * x < hi && 10 * y > lo && 10 * y < hi) {
          EXPECT_EQ(rise[x][y], 0) << "node (" << 10 * x << ", " << 10 * y << ")";
        }
    if (offset != 0.5) continue;
    // Half a metre inside, the cells from 70 to 80 are free of both the
    // line's boundary triangles and the barrier's: the beach goes all round
    // the barrier there, the nodes on x = 70, x = 130, y = 70 and y = 130
    // between 70 and 130 raised.
    for (int k = 7; k <= 13; ++k)
      for (const auto& [x, y] : {std::pair{7, k}, std::pair{13, k}, std::pair{k, 7}, std::pair{k, 13}})
        EXPECT_GT(rise[x][y], 0) << "node (" << 10 * x << ", " << 10 * y << ")";
  }
}

}  // namespace DepositionBarrierTest
