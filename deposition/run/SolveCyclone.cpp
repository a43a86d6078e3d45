#include "deposition/run/SolveCyclone.h"

#include <limits>
#include <utility>
#include <vector>

#include "deposition/geometry/DepositionNodeLine.h"
#include "deposition/geometry/NodeRunArrays.h"
#include "deposition/inputs/Material.h"
#include "deposition/run/ConvergeCyclone.h"
#include "deposition/run/DepositionSequence.h"
#include "deposition/run/InterpolateBracket.h"
#include "deposition/run/RaiseFill.h"
#include "surface/Surface.h"

TSolveCyclone::TSolveCyclone(TDTMStringCollection* ABarrierLines, TDepositionPond* APond,
                             TListDepositionVectors* AVectorList, TArrayMaterial* AMaterials, TSurface* ASurface)
    : TSolveDeposition(ABarrierLines, APond, AVectorList, AMaterials, ASurface) {
  auto interpolate =
      std::make_shared<TInterpolateBracket>(50, 0.0, -5.0, std::numeric_limits<double>::quiet_NaN());
  ListConvergeCyclone = std::make_unique<TListConvergeCyclone>(std::move(interpolate), ASurface);
}

TSolveCyclone::~TSolveCyclone() = default;

void TSolveCyclone::Initialise(TDepositionSequence* ASequence) {
  TSolveDeposition::Initialise(ASequence);
  ListConvergeCyclone->Arrays = Arrays;
  TSequenceFill* fill = ASequence->SequenceFill();
  for (int i = 0; i < fill->Count(); ++i) ListConvergeCyclone->AddVectorFill(fill->Items(i));
  ListConvergeCyclone->Initialise();
}

void TSolveCyclone::Execute(TDateTime Date) {
  // Each material's passes deposit the whole sequence. A node run measures
  // its fill from the ground it starts on and its vector fill takes that
  // measure, so a later material's passes start from the ground the
  // sequence started on (the earlier materials keep their converged toes);
  // depositing on top would leave the earlier deposit out of the fills.
  std::vector<double> start;
  struct TStart {
    TNodeRunArrays* Arrays;
    int Mark = -1;
    ~TStart() {
      if (Arrays) Arrays->Release(Mark);
    }
  } mark{Arrays};
  if (Arrays)
    mark.Mark = Arrays->Mark();
  else
    start = Nodes()->ArrayGetElevations();
  Notes.clear();
  for (int i = 0; i < ListConvergeCyclone->Count(); ++i) {
    TConvergeCyclone* converge = ListConvergeCyclone->Items(i);
    if (i > 0) {
      if (Arrays) {
        Arrays->Restore(mark.Mark);
      } else {
        Nodes()->ArraySetElevations(start);
        Nodes()->ClearRunState();
        Elements()->ClearProcessedData();
      }
      FSequence->InitialiseForRun();
    }
    converge->Initialise();
    struct TFinalise {
      TConvergeCyclone* Converge;
      ~TFinalise() { Converge->Finalise(); }
    } finalise{converge};
    int passes = 0;
    do {
      ++passes;
      converge->SetValue();
      TSolveDeposition::Execute(Date);
    } while (!converge->Complete());
    // The finder gave up: the last pass stands, and the user is told.
    if (!converge->Reached())
      Notes.append(QStringLiteral("Cyclone underflow of material %1 not reached in %2 passes: %3 % against %4 % "
                                  "(the last pass is kept).")
                       .arg(DepositionRefs::MaterialNo(Materials, converge->Material))
                       .arg(passes)
                       .arg(QString::number(converge->UnderflowPercent(), 'f', 1),
                            QString::number(converge->Material->UnderflowPercent(), 'f', 1)));
  }
}
