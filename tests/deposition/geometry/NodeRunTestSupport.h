// What the node run and front tests share: a material whose beach is one
// general profile, and a node run over a terrain with the callbacks of a
// deposition sequence (each assessed triangle listed once through mark 6,
// entered triangles recorded).
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "deposition/geometry/DepositionNode.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/ProfileLinear.h"
#include "surface/ListSurfaceElement.h"
#include "tests/waterplanes/PlaneTestSupport.h"

namespace NodeRunTest {

using PlaneTest::TTerrain;

// A material whose beach is a single general profile falling at Slope.
struct TBeach {
  explicit TBeach(double Slope) { General().Slope = Slope; }
  TProfileLinear& General() const { return *Profiles.GetDataArray(0); }
  TArrayBeachProfile Profiles;
  // Made over the empty array, which then gets its general profile.
  TMaterial Material{&Profiles};
};

// The beach elevation at a plan distance as the profile gives it: chainage
// and head in single precision, the fall in double, the result in single.
inline double LinearBeach(double Head, double Slope, double Distance) {
  return static_cast<float>(static_cast<double>(static_cast<float>(Head)) -
                            static_cast<double>(static_cast<float>(Distance)) * Slope);
}

// A node run discharging at Discharge (z the beach head) over a terrain,
// its flow source the first node of the triangle holding the point.
struct TNodeRunFixture {
  TNodeRunFixture(TTerrain& Terrain, TMaterial& Material, const TCoOrd& Discharge)
      : Run(&Material, &Assessed, Terrain.Surface.get()) {
    Terrain.Marks();
    Run.CoOrd = Discharge;
    // As Run sets it for each beach run; tests that call RunDeposition
    // themselves rely on it.
    Run.BeachHeadElevation = Discharge.z;
    if (TElementSurface* seed = Terrain.At(Discharge.x, Discharge.y)) Run.FlowSourceNode = seed->Node(0);
    Run.SetOnAssessElement([this](TElementSurface* Element) {
      ++AssessCalls;
      if (Element->GetFlagVal(6)) return;
      Element->SetFlagVal(6, true);
      Assessed.Add(Element);
    });
    Run.SetOnProcessElement([this](TElementSurface* Element) { Entered.push_back(Element); });
  }

  TListSurfaceElement Assessed;
  TDepositionNodeRun Run;
  std::vector<TElementSurface*> Entered;
  int AssessCalls = 0;
};

// The source chain of a node's final data: 0 for the discharge point, 1 for
// a ray of it, and so on.
inline int SourceDepth(const TDepositionNodeRun* Source) {
  int depth = 0;
  for (; Source && Source->ParentNode; Source = Source->ParentNode) ++depth;
  return depth;
}

}  // namespace NodeRunTest
