// One raise of a small deposition model made from any bytes: a grid of 2 to
// 11 cells a side whose node elevations are decimal values single
// precision does not hold, one discharge point rising straight up at a
// plan point, a beach of a sub-aerial zone down to the pond and a
// sub-aqueous zone below it (slopes 0 to 0.255), and the pond at the raise
// elevation minus a freeboard, exactly on a node's elevation or on its
// single-precision rounding. Check: the raise's zone volumes add up to the
// rise of the surface since the raise began (the run's conservation check).
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "core/Exceptions.h"
#include "deposition/geometry/DepositionVector.h"
#include "deposition/geometry/ListDepositionVector.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ArrayEmbankmentFill.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/ComplexProfile.h"
#include "deposition/inputs/ElevationPond.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/ProfileLinear.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/run/DepositionRun.h"
#include "deposition/run/DepositionSequence.h"
#include "deposition/run/ListDepositionSequence.h"
#include "deposition/run/RaiseFill.h"
#include "deposition/run/SolveDeposition.h"
#include "fuzz/FuzzSupport.h"
#include "surface/ListSurfaceElement.h"
#include "surface/Surface.h"
#include "tests/support/ClimbVector.h"

namespace {

// The bytes one at a time; 0 once they run out.
class TBytes {
 public:
  TBytes(const uint8_t* AData, size_t ASize) : Data(AData), Size(ASize) {}
  int Next() { return At < Size ? Data[At++] : 0; }

 private:
  const uint8_t* Data;
  size_t Size;
  size_t At = 0;
};

// The pond the beach profiles and the vector read: a fixed elevation.
class TFuzzPond : public TElevationPond {
 public:
  TFuzzPond() : TElevationPond({0xFFFF00, 0x800000}) {}
  double GetElevation() override { return Elevation; }
  double Elevation = 0;
};

using DepositionTest::TClimbVector;

void Raise(TBytes& In) {
  auto surface = std::make_shared<TSurface>();
  TListNodeSurface& nodes = *surface->Nodes();
  TListElementSurface& elements = *surface->Elements();
  const int cells = 2 + In.Next() % 10;
  const double cell = 5, width = cells * cell;
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i) nodes.AddData({i * cell, j * cell, 100 + (In.Next() - 128) / 7.0});
  const auto node = [&](int i, int j) { return nodes.GetNode(j * (cells + 1) + i); };
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      const bool rising = In.Next() % 2 == 0;
      elements.Add(node(i, j), node(i + 1, j), rising ? node(i + 1, j + 1) : node(i, j + 1));
      elements.Add(rising ? node(i, j) : node(i + 1, j), node(i + 1, j + 1), node(i, j + 1));
    }

  auto pond = std::make_shared<TFuzzPond>();
  TArrayBeachProfile profiles(pond);
  auto* subAerial = dynamic_cast<TProfileLinear*>(profiles.AddNew(bplSubAerial));
  TArrayMaterial materials(&profiles);
  auto* material = dynamic_cast<TMaterial*>(materials.AddNew(0));
  if (!subAerial || !material || !profiles.GetDataArray(0)) return;
  subAerial->Slope = In.Next() / 1000.0;
  profiles.GetDataArray(0)->Slope = In.Next() / 1000.0;
  material->ComplexBeachProfile()->SetProfileArrayPos(1, 1);
  material->ComplexBeachProfile()->SetProfileArrayPos(2, 0);
  material->SubAerialDensity = material->SubAqueousDensity = material->CycloneDensity = 1.5;
  auto* row = static_cast<TThroughput*>(material->Add());
  row->StartDate = 45000;
  row->Throughput = 1000;

  const double x = width * In.Next() / 255.0, y = width * In.Next() / 255.0;
  const double raiseElevation = 100 + (In.Next() - 64) / 9.0;
  const TNode3D* level = nodes.GetNode(In.Next() % nodes.Count());
  switch (In.Next() % 3) {
    case 0:
      pond->Elevation = raiseElevation - In.Next() / 23.0;
      break;
    case 1:
      pond->Elevation = level->CoOrd.z;
      break;
    default:
      pond->Elevation = static_cast<float>(level->CoOrd.z);
      break;
  }

  TListRaiseElev raises;
  raises.Intervals->Items(0) = 1;
  auto* record = static_cast<TRaiseElev*>(raises.Add());
  record->Elevations = {raiseElevation - 1, raiseElevation};
  TListDepositionVector list(&raises);
  auto vector = std::make_unique<TClimbVector>(x, y, record, material, &materials);
  vector->SetMinElevation(static_cast<float>(raiseElevation - 1));
  vector->SetMaxElevation(static_cast<float>(raiseElevation + 1));
  list.Add(std::move(vector));
  list.InitialiseRun(surface.get());
  list.InitialiseVectors(0, pond);
  TListDepositionVectors vectors;
  vectors.Add(&list);
  vectors.SetVectorID();
  elements.InitialiseFlags(9, false);
  elements.InitialiseElementStatus();
  list.Vector(0)->SetRaiseElevation(raiseElevation);
  list.Vector(0)->SetNodeCoOrd();

  TArrayEmbankmentFill embankments;
  TListDepositionSequence sequences(&embankments, &materials, surface.get(), &vectors, &raises);
  TListSurfaceElement assessed;
  TSolveDeposition solver(nullptr, nullptr, &vectors, &materials, surface.get());
  solver.AssessedElements = &assessed;
  solver.OnAssessElement = [&assessed](TElementSurface* Element) {
    if (Element->GetFlagVal(6)) return;
    Element->SetFlagVal(6, true);
    assessed.Add(Element);
  };
  nodes.SetLiftElevations();
  TRaiseFill raise(nullptr, &embankments, &materials);
  raise.EndDate = 45000;
  for (int i = 0; i < sequences.Count(); ++i) {
    TDepositionSequence* sequence = sequences.Sequence(i);
    if (!sequence->Valid()) continue;
    solver.Initialise(sequence);
    solver.Execute(raise.EndDate);
    solver.Finalise();
    raise.AssignSequence(sequence->ReleaseSequenceFill());
  }
  if (!TDepositionRun::RaiseConserved(raise, elements))
    FuzzFailure("the raise's volume is not the rise of the surface",
                QStringLiteral("%1 against %2")
                    .arg(raise.Volume(), 0, 'g', 17)
                    .arg(TDepositionRun::RaiseSurfaceChange(elements), 0, 'g', 17));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TBytes in(Data, Size);
  try {
    Raise(in);
  } catch (const EVesk&) {
    // A model the run refuses with a message (a sequence it cannot fill) is
    // no failure.
  }
  return 0;
}
