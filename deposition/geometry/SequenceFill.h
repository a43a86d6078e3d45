// The sequence fill: a deposition sequence discharges several materials at
// once, each at its scheduled throughput into its own vectors. After the
// vectors' node runs each vector knows the volume of its cyclone, sub-aerial
// and sub-aqueous zones; the sequence fill works out how long the sequence
// takes, which material fills how much of each vector, and how much cyclone
// underflow each embankment receives, and when.
//
// It advances from the sequence's start date in passes. Each pass solves a
// small linear system (the generator below): the time T to fill every
// vector at the throughputs in force, with the fastest material(s) (the
// sources) taking over a share x of each slower material's (sink's)
// remaining volume. The pass ends at the earliest of: everything full
// (after T), a material's throughput changing, an embankment becoming full,
// a sink filling alone having filled its vectors.
//
// Where the system's rule would not fill sensibly:
// - A material without throughput at the pass date is never a source (it
//   would fill nothing in no time); the sources take over all of its
//   volume. While no material has throughput, a pass only waits for the
//   next schedule row.
// - A sink that would fill its own vectors before T comes out with a
//   negative share (overfilling its vectors while the sources take volume
//   back): it fills alone instead, and once its vectors are full it becomes
//   a source in the next pass.
// - The solver exchanges rows where the natural pivot is zero.
//
// Balances (tonnes): a material M discharging into a vector whose
// embankment can still take fill and who sends its underflow to an
// embankment (M.EmbankmentDeposition()) discharges the vector's tonnage at
// M's beach densities over (1 - M's underflow fraction), the underflow part
// going to the embankment at M's cyclone density. So every pass conserves
// the tonnage discharged, embankments included.
//
// The vectors are reached through ISequenceFillVector: the vector fill
// result implements it.
#pragma once

#include <QString>
#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

#include "core/Object.h"
#include "core/SysUtils.h"
#include "deposition/geometry/Matrix.h"

class TArrayEmbankmentFill;
class TArrayMaterial;
class TListFillEmbankment;
class TMaterial;
class TThroughput;

// One material's part of a vector's volume in one pass: the three zone
// volumes and the material that fills them, with the cyclone-beach flag of
// the vector's own material.
struct TMaterialShare {
  bool CycloneBeach = false;
  double VolumeCyclone = 0;
  double VolumeSubAerial = 0;
  double VolumeSubAqueous = 0;
  TMaterial* Material = nullptr;
};

// What the sequence fill reads of a deposition vector's fill result, and
// where it books the material split: one list of shares per pass.
class ISequenceFillVector {
 public:
  virtual ~ISequenceFillVector() = default;
  virtual double VolumeCyclone() const = 0;
  virtual double VolumeSubAerial() const = 0;
  virtual double VolumeSubAqueous() const = 0;
  // The vector's material; nullptr when it has none.
  virtual TMaterial* Material() const = 0;
  // The embankment fill list the vector feeds (a position in the raise's
  // embankment results); -1 for none.
  virtual int EmbankmentIndex() const = 0;
  // The shares of one pass, in the order made.
  virtual void AddRateFill(std::vector<TMaterialShare> Shares) = 0;
  // The same from the solve's own buffer (which it reuses pass after pass);
  // a vector that keeps the shares as they come overrides it.
  virtual void AddRateFill(const TMaterialShare* Shares, std::size_t Count) {
    AddRateFill(std::vector<TMaterialShare>(Shares, Shares + Count));
  }
};

// The volume of one vector still to be filled.
struct TRemainingVolume {
  double Cyclone = 0;
  double SubAerial = 0;
  double SubAqueous = 0;

  void SetVectorFill(const ISequenceFillVector& VectorFill);
  // With Material's densities: the cyclone zone at its beach cyclone
  // density (0 unless its underflow goes to the beach).
  double Tonnage(const TMaterial& Material) const;
  // False only when all three are within 1e-12 of zero.
  bool HasVolume() const;
  // The three volumes times Fraction, the part that remains.
  void AllocateVolume(double Fraction);
};

// The run's view of one vector.
class TVectorFillData : public TObject {
 public:
  TVectorFillData(TArrayEmbankmentFill* EmbankmentResults, ISequenceFillVector* AVectorFill);
  // As made anew for AVectorFill (a view reused from solve to solve).
  void Assign(TArrayEmbankmentFill* EmbankmentResults, ISequenceFillVector* AVectorFill);

  ISequenceFillVector* VectorFill() const { return FVectorFill; }
  // Also resets Volume from the vector.
  void SetVectorFill(ISequenceFillVector* Value);
  // The vector's material, taken when the vector was set (a solve asks it
  // of every vector for every material, pass after pass).
  TMaterial* Material() const { return FMaterial; }

  // The remaining volume's tonnage at Material's densities, over (1 -
  // Material's underflow fraction) while the vector's embankment can take
  // fill and Material sends its underflow to an embankment.
  double RemainingTonnage(const TMaterial& Material) const;
  // The underflow tonnage that Material, filling the rest of the vector,
  // sends to Embankment: 0 unless Embankment is the vector's and can take
  // fill and Material sends its underflow to an embankment.
  double TonnageToEmbankment(const TListFillEmbankment* Embankment, const TMaterial& Material) const;
  // TonnageToEmbankment over Material's cyclone density.
  double VolumeToEmbankment(const TListFillEmbankment* Embankment, const TMaterial& Material) const;
  // Ratio of each remaining zone volume, filled by Material.
  TMaterialShare Allocate(double Ratio, TMaterial* AMaterial) const;
  void AllocateVolume(double Fraction) { Volume.AllocateVolume(Fraction); }
  bool HasVolume() const { return Volume.HasVolume(); }

  // The embankment fill list the vector feeds; nullptr when its index is
  // outside the raise's results.
  TListFillEmbankment* EmbankmentData = nullptr;
  TRemainingVolume Volume;

 private:
  ISequenceFillVector* FVectorFill = nullptr;
  TMaterial* FMaterial = nullptr;
};

// The vectors of a sequence; the solve's list owns them.
using TListVectorFillData = std::vector<std::unique_ptr<TVectorFillData>>;

// The run's view of one material.
class TDataMaterial : public TObject {
 public:
  TDataMaterial(TDateTime ADate, const TListVectorFillData& Vectors, TMaterial* AMaterial);
  // As made anew (a member reused from solve to solve keeps its list's room).
  void Assign(TDateTime ADate, const TListVectorFillData& Vectors, TMaterial* AMaterial);

  TDateTime Date() const { return FDate; }
  // Also looks up the schedule row in force.
  void SetDate(TDateTime Value);
  // The rate of the row in force; 0 before that row starts.
  double Throughput() const;
  // The remaining tonnage of the material's vectors with its own densities,
  // or with another material's.
  double Tonnage() const;
  double Tonnage(const TMaterial& AMaterial) const;
  // Tonnage / Throughput (days); 0 without throughput.
  double MaterialFillTime() const;
  void AllocateVolume(double Fraction);
  double VolumeToEmbankment(const TListFillEmbankment* Embankment, const TMaterial& AMaterial) const;
  // The next date after Date at which the throughput changes; +infinity
  // when it never does.
  TDateTime DateThroughputChange() const;

  // The row in force at Date: the last row whose start is not after it,
  // the first when Date precedes all.
  TThroughput* DepositionData = nullptr;
  // The material's vectors (not owned).
  std::vector<TVectorFillData*> ListVectorFillData;
  TMaterial* Material;
  // The material's share of its group's throughput.
  double Ratio = 1;
  // A sink that fills its own vectors alone in the current pass: it would
  // fill them before the others finish.
  bool OwnFill = false;

 private:
  TDateTime FDate = 0;
};

// The active materials of the model in array order (owned), with the
// sources and sinks of the current pass (not owned; same order).
class TListDataMaterial : public TObject {
 public:
  TListDataMaterial() = default;

  // One member per material with a throughput schedule, in array order.
  void AddMaterials(TDateTime Date, const TListVectorFillData& Vectors, const TArrayMaterial& Materials);
  // The members of an empty list's AddMaterials, reusing this list's
  // members and their room.
  void AssignMaterials(TDateTime Date, const TListVectorFillData& Vectors, const TArrayMaterial& Materials);
  // Sources: the materials with throughput whose fill time is the
  // smallest of those (equal within 1e-12 relative); sinks: the others.
  void Initialise();

  // The members' ratios: throughput / the list's throughput; 1 for each
  // member of a list of fewer than two.
  static void SetVectorFillRatios(std::vector<TDataMaterial*>& Members);
  static double Throughput(const std::vector<TDataMaterial*>& Members);
  static double Tonnage(const std::vector<TDataMaterial*>& Members);
  static TDateTime DateThroughputChange(const std::vector<TDataMaterial*>& Members);
  void SetDate(TDateTime Date);
  void AllocateVolume(double Fraction);

  int Count() const { return static_cast<int>(FItems.size()); }
  TDataMaterial* Items(int Index) const { return FItems.at(static_cast<std::size_t>(Index)).get(); }
  std::vector<TDataMaterial*> Members() const;
  // Whether Material has a member.
  bool Contains(const TMaterial* Material) const;

  std::vector<TDataMaterial*> Source;
  std::vector<TDataMaterial*> Sink;

 private:
  std::vector<std::unique_ptr<TDataMaterial>> FItems;
  // Members set aside for reuse, and Initialise's fill times.
  std::vector<std::unique_ptr<TDataMaterial>> FSpare;
  std::vector<double> FTimes;
};

// Writes the system of one pass (see the class comment of the file): for m
// sinks, m + 1 unknowns, the share x_j of each sink j and the time T.
// Row 0: -sum over sources s of (ratio_s x sink j's tonnage at s's
// densities) at position j, the sources' throughput at m; B[0] the sources'
// own remaining tonnage. Row j + 1: sink j's tonnage at j, its throughput at
// m; B[j + 1] its tonnage; for a sink filling alone x_j = 0.
class TMatrixGeneratorSequenceFill : public TObject, public IMatrixGenerator {
 public:
  explicit TMatrixGeneratorSequenceFill(TListDataMaterial* AMaterials) : Materials(AMaterials) {}

  // Sorts the materials into sources and sinks and sets their ratios first.
  void Generate(TDoubleMatrix& A, std::vector<double>& B) override;

  TListDataMaterial* Materials;
};

class TMatrixRunSequenceFill : public TObject, public IMatrixRun {
 public:
  TMatrixRunSequenceFill(TDateTime ADate, TArrayEmbankmentFill* AEmbankmentResults,
                         const TListVectorFillData& AListVectorFill, TListDataMaterial* AMaterials, TMatrix* AMatrix);

  // Passes until every vector is full. Raises EVesk, before any pass, when a
  // vector with volume belongs to no material of the list or holds no
  // valid volume; and when volume is left that no material will ever
  // discharge into, the system gives no fill time, or a pass leaves the
  // date, every remaining volume and every embankment as they were.
  void Execute() override;
  bool Done() override;

  TDateTime Date() const { return FDate; }
  // Also moves every material to its row in force.
  void SetDate(TDateTime Value);
  double FillTime() const { return FFillTime; }
  // Date plus the fill time of the current solution.
  TDateTime FullDate() const;
  // The volume Embankment receives over the current solution's whole time
  // from the sources and the sinks they help.
  double EmbankmentVolume(const TListFillEmbankment* Embankment) const;

  TArrayEmbankmentFill* EmbankmentResults;
  const TListVectorFillData& ListVectorFill;
  TMatrix* Matrix;
  TListDataMaterial* Materials;

  static const QString NoMaterialError;
  static const QString VolumeError;
  static const QString NoThroughputError;
  static const QString SolveError;
  static const QString NoProgressError;

 private:
  void CheckVectors() const;
  // Generates and solves the pass's system; a sink whose share comes out
  // negative fills alone, and the system is solved again.
  void Solve();
  // One pass that only waits for the next throughput change.
  void Wait();
  // One pass: the system solved, the shares booked up to the pass's end,
  // the date moved there.
  void Pass();
  // The date, every vector's remaining volumes and every embankment's
  // allocated volume: what a pass must change.
  void State(std::vector<double>& Out) const;

  TDateTime FDate;
  double FFillTime = 0;
  // Room reused pass after pass: the states before and after a pass, the
  // embankments' volumes, the sinks' own parts and a vector's shares.
  std::vector<double> FBefore, FAfter, FShared, FAlone, FOwn;
  std::vector<TMaterialShare> FShares;
};

// What a solve reads of each vector, side by side in flat arrays in vector
// order: the three zone volumes and the material. A sequence that keeps
// them from solve to solve hands them in beside its vectors, and the solve
// then reads no vector's record for them.
struct TSequenceFillInputs {
  std::vector<double> VolumeCyclone, VolumeSubAerial, VolumeSubAqueous;
  std::vector<TMaterial*> Material;

  std::size_t Count() const { return Material.size(); }
  void Clear();
  void Append(double Cyclone, double SubAerial, double SubAqueous, TMaterial* AMaterial);
  // Those of Vectors, in order (the arrays keep their room).
  void Assign(const std::vector<ISequenceFillVector*>& Vectors);
};

// A sequence's solve: one vector view per vector in order, the active
// materials at StartDate, the generator, the solver and the run; answers
// the sequence's fill time in days. EmbankmentResults may be nullptr.
// A sequence of the one active material whose rate in force lasts until
// every vector is full is answered in closed form (a single pass of one
// share per vector, bit for bit what the passes give).
double SolveSequenceFill(TDateTime StartDate, TArrayEmbankmentFill* EmbankmentResults,
                         const std::vector<ISequenceFillVector*>& Vectors, const TArrayMaterial& Materials);
// The same with the vectors' volumes and materials taken from Inputs, which
// holds those of Vectors in the same order.
double SolveSequenceFill(TDateTime StartDate, TArrayEmbankmentFill* EmbankmentResults,
                         const std::vector<ISequenceFillVector*>& Vectors, const TSequenceFillInputs& Inputs,
                         const TArrayMaterial& Materials);
// The closed form alone: a sequence of the one active material, every
// vector its own, no embankment results to book, whose rate in force at
// StartDate lasts until every vector is full, is a single pass (each
// vector's whole volume its one share, the whole volume at the material's
// densities over its rate), answered in two walks of Inputs with the sums,
// the division and the shares of the general solve, bit for bit. True with
// Days and, when shares were booked (some vector holds volume), Booked the
// material; false, with nothing booked, for any other sequence (also one
// the general solve refuses).
bool SolveSequenceFillOneMaterial(TDateTime StartDate, TArrayEmbankmentFill* EmbankmentResults,
                                  const std::vector<ISequenceFillVector*>& Vectors, const TSequenceFillInputs& Inputs,
                                  const TArrayMaterial& Materials, double& Days, TMaterial*& Booked);

// What the closed form reads besides the vectors: the start date, the one
// active material, its rate in force then and the date that rate changes,
// and the densities and beach kind its shares and tonnages take. Two
// closed-form solves of the same vectors under keys that are Same book the
// same shares (bit for bit) in the same time.
struct TOneMaterialSolveKey {
  TDateTime StartDate = 0;
  TMaterial* Material = nullptr;
  double Throughput = 0;
  TDateTime RateChange = 0;
  double CycloneDensity = 0, BeachCycloneDensity = 0, SubAerialDensity = 0, SubAqueousDensity = 0;
  bool CycloneBeach = false;

  // Every field the same to the bit (a NaN equals only itself, 0 is not -0).
  bool Same(const TOneMaterialSolveKey& Other) const;
};
// The key of the closed form for a solve from StartDate; false when the
// closed form cannot apply whatever the vectors (embankment results to
// book, not exactly one active material, no rate in force).
bool OneMaterialSolveKey(TDateTime StartDate, const TArrayEmbankmentFill* EmbankmentResults,
                         const TArrayMaterial& Materials, TOneMaterialSolveKey& Key);
// The same by the passes alone, whatever the sequence.
double SolveSequenceFillPasses(TDateTime StartDate, TArrayEmbankmentFill* EmbankmentResults,
                               const std::vector<ISequenceFillVector*>& Vectors, const TArrayMaterial& Materials);
