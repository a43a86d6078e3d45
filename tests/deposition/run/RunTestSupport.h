// A small deposition model for the run tests, without the model document: a
// terrain, materials whose beach is one general profile, a raise table,
// vectors that climb straight up at a plan point, and the run's element
// flags, with a helper that deposits the sequences of one raise as the run
// driver does (solver set up per sequence, the sequence fill handed to the
// raise result).
#pragma once

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "deposition/geometry/DepositionVector.h"
#include "deposition/geometry/ListDepositionVector.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ArrayEmbankmentFill.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/ElevationPond.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/ProfileLinear.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/run/DepositionSequence.h"
#include "deposition/run/ListDepositionSequence.h"
#include "deposition/run/RaiseFill.h"
#include "deposition/run/SolveCyclone.h"
#include "surface/ListSurfaceElement.h"
#include "tests/support/ClimbVector.h"
#include "tests/waterplanes/PlaneTestSupport.h"

namespace RunTest {

using PlaneTest::TTerrain;

// 15 March 2023.
constexpr TDateTime Start = 45000;

using DepositionTest::TClimbVector;

struct TRunModel {
  TRunModel() { Raises.Intervals->Items(0) = 1; }

  // A material of one density in every zone, one throughput row from Start.
  // The beach of every material is the array's general profile.
  TMaterial* AddMaterial(double Density, double Rate) {
    auto* material = dynamic_cast<TMaterial*>(Materials.AddNew(0));
    material->SubAerialDensity = material->SubAqueousDensity = material->CycloneDensity = Density;
    auto* row = static_cast<TThroughput*>(material->Add());
    row->StartDate = Start;
    row->Throughput = Rate;
    return material;
  }
  void SetSlope(double Slope) { Profiles.GetDataArray(0)->Slope = Slope; }
  // Lift counts between the columns of every record.
  void SetLifts(const std::vector<int>& Counts) {
    Raises.SetIntervalCount(static_cast<int>(Counts.size()) + 1);
    for (size_t i = 0; i < Counts.size(); ++i) Raises.Intervals->Items(static_cast<int>(i)) = Counts[i];
  }
  TRaiseElev* AddRecord(const std::vector<double>& Elevations) {
    auto* record = static_cast<TRaiseElev*>(Raises.Add());
    record->Elevations = Elevations;
    return record;
  }
  // A vector of list ListIndex (lists are made as needed), between Ground
  // and the record's top.
  TClimbVector* AddVector(int ListIndex, double X, double Y, TMaterial* Material, TRaiseElev* Record, float Order = 0,
                          double Ground = 0) {
    while (static_cast<int>(Lists.size()) <= ListIndex) {
      Lists.push_back(std::make_unique<TListDepositionVector>(&Raises));
      Vectors.Add(Lists.back().get());
    }
    auto vector = std::make_unique<TClimbVector>(X, Y, Record, Material, &Materials);
    TClimbVector* result = vector.get();
    result->SetMinElevation(static_cast<float>(Ground));
    result->SetMaxElevation(static_cast<float>(Record ? Record->MaxElevation() : Ground + 100));
    result->SetOrder(Order);
    Lists[static_cast<size_t>(ListIndex)]->Add(std::move(vector));
    return result;
  }
  // What the run's initialisation does for these: vectors over the surface
  // with their pond and numbers, nine triangle flags, triangle status.
  void Prepare() {
    for (size_t i = 0; i < Lists.size(); ++i) {
      Lists[i]->InitialiseRun(Terrain.Surface.get());
      Lists[i]->InitialiseVectors(static_cast<int>(i), Pond);
    }
    Vectors.SetVectorID();
    Terrain.Marks();
    Terrain.Elements().InitialiseElementStatus();
  }
  void SetLift(int Lift) {
    for (auto& list : Lists)
      for (int i = 0; i < list->Count(); ++i) list->Vector(i)->SetLiftElevation(Lift);
  }
  void SetRaiseElevation(double Elevation) {
    for (auto& list : Lists)
      for (int i = 0; i < list->Count(); ++i) {
        list->Vector(i)->SetRaiseElevation(Elevation);
        list->Vector(i)->SetNodeCoOrd();
      }
  }
  std::unique_ptr<TListDepositionSequence> Sequences() {
    return std::make_unique<TListDepositionSequence>(&Embankments, &Materials, Terrain.Surface.get(), &Vectors,
                                                     &Raises);
  }
  // A solver over the model with the sequence's callbacks: each assessed
  // triangle listed once (flag 6).
  template <class TSolver = TSolveDeposition>
  std::unique_ptr<TSolver> Solver() {
    auto solver = std::make_unique<TSolver>(nullptr, nullptr, &Vectors, &Materials, Terrain.Surface.get());
    solver->AssessedElements = &Assessed;
    solver->OnAssessElement = [this](TElementSurface* Element) {
      if (Element->GetFlagVal(6)) return;
      Element->SetFlagVal(6, true);
      Assessed.Add(Element);
    };
    return solver;
  }
  // One raise: every valid sequence initialised, executed from the raise's
  // end date so far, finalised and handed to the raise.
  std::unique_ptr<TRaiseFill> Raise(TListDepositionSequence& Sequences, TSolveDeposition& Solver,
                                    TRaiseFill* Previous = nullptr) {
    auto raise = std::make_unique<TRaiseFill>(Previous, &Embankments, &Materials);
    if (!Previous) raise->EndDate = Start;
    for (int i = 0; i < Sequences.Count(); ++i) {
      TDepositionSequence* sequence = Sequences.Sequence(i);
      if (!sequence->Valid()) continue;
      Solver.Initialise(sequence);
      Solver.Execute(raise->EndDate);
      Solver.Finalise();
      raise->AssignSequence(sequence->ReleaseSequenceFill());
    }
    return raise;
  }

  TTerrain Terrain;
  TArrayBeachProfile Profiles;
  TArrayMaterial Materials{&Profiles};
  TListRaiseElev Raises;
  TArrayEmbankmentFill Embankments;
  std::shared_ptr<TElevationPond> Pond = std::make_shared<TElevationPond>(PlaneTest::Colours);
  std::vector<std::unique_ptr<TListDepositionVector>> Lists;
  TListDepositionVectors Vectors;
  TListSurfaceElement Assessed;
};

// A flat floor at 0 over [0, Size]^2 in cells of Cell, walled by a ring of
// nodes 0.01 m outside at 1000. A TIN raised to H on the floor also lifts
// the wall triangles' floor side: 0.01 H / 2 more a metre of wall.
inline void Box(TTerrain& Terrain, double Size, double Cell) {
  std::vector<double> at{-0.01};
  for (double x = 0; x <= Size + 1e-9; x += Cell) at.push_back(x);
  at.push_back(Size + 0.01);
  const int n = static_cast<int>(at.size());
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const bool wall = i == 0 || j == 0 || i == n - 1 || j == n - 1;
      Terrain.Node(at[static_cast<size_t>(i)], at[static_cast<size_t>(j)], wall ? 1000 : 0);
    }
  for (int j = 0; j + 1 < n; ++j)
    for (int i = 0; i + 1 < n; ++i) {
      const int a = j * n + i;
      Terrain.Triangle(a, a + 1, a + n + 1);
      Terrain.Triangle(a, a + n + 1, a + n);
    }
}

}  // namespace RunTest
