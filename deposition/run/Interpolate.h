// The common part of the root finders: the pairs sorted by key with
// duplicates merged and outliers pruned, the start steps while fewer than two
// pairs exist, the bracket search, the clamp and the stop test. The variants
// (InterpolateLinear.h, InterpolateBisect.h) supply the estimate from the
// bracket.
//
// The range and the target are single precision (as stored by the callers'
// settings) and are widened for every comparison.
#pragma once

#include <memory>
#include <vector>

#include "core/Object.h"
#include "deposition/run/IInterpolate.h"

// One pair: the measured quantity (the key the pairs are sorted by) and the
// guess that produced it.
class TInterpolateData : public TObject {
 public:
  TInterpolateData(double AKeyValue, double AValue) : KeyValue(AKeyValue), Value(AValue) {}
  void SetData(double AKeyValue, double AValue) {
    KeyValue = AKeyValue;
    Value = AValue;
  }

  double KeyValue;
  double Value;
};

// Pairs held elsewhere; the array does not own them.
using TInterpolateDataArray = std::vector<TInterpolateData*>;

// The current bracket: the two pairs about the target, lower key first.
//
// A later AddData may prune and free a pair of the bracket; the bracket then
// keeps the values the pair last had, so the stop test never reads a freed
// pair. While a pair is held its values are read from it, so an in-place
// merge of a duplicate key is seen at once.
class TInterpolateArray {
 public:
  explicit TInterpolateArray(double AConvergeTolerance) : ConvergeTolerance(AConvergeTolerance) {}

  // Empties the bracket (its pairs are not freed: the finder owns them).
  void Reset() { FEnds.clear(); }
  void SetBracket(const TInterpolateData& Lower, const TInterpolateData& Upper);
  // Pair is leaving the finder's list: the bracket keeps its values.
  void Release(const TInterpolateData* Pair);
  // The bracket holds two pairs whose values differ by less than
  // ConvergeTolerance.
  bool NotConverting() const;

  int Count() const { return static_cast<int>(FEnds.size()); }
  // The key and value of end Index (0 lower, 1 upper).
  double KeyValue(int Index) const;
  double Value(int Index) const;

  // Bracket width (in value units) below which the finder stops.
  double ConvergeTolerance;

 private:
  struct TEnd {
    const TInterpolateData* Pair;  // nullptr once the pair was freed
    double KeyValue;
    double Value;
  };
  const TEnd& End(int Index) const { return FEnds.at(static_cast<size_t>(Index)); }

  std::vector<TEnd> FEnds;
};

class TInterpolate : public IInterpolate {
 public:
  // The step and the first guess are NaN: the caller sets the range and adds
  // pairs itself.
  TInterpolate(int AMaxIterations, double ATargetVal);
  TInterpolate(int AMaxIterations, double ATargetVal, double AOffset, double AInitVal);
  // The first guess is AVal, and the pair (AKey, AVal) is added.
  TInterpolate(int AMaxIterations, double ATargetVal, double AOffset, double AKey, double AVal);
  ~TInterpolate() override;
  TInterpolate(const TInterpolate&) = delete;
  TInterpolate& operator=(const TInterpolate&) = delete;

  // --- IInterpolate

  double GetValue() override;
  bool NotConverging() override;
  // Keeps the pairs sorted by key: a key the same as a held one (within
  // max(min(|a|, |b|) * 1e-12, 1e-12)) merges into it and makes the next
  // linear step a midpoint; a pair inserted between others prunes the later
  // pairs that break the run of values towards the last pair.
  void AddData(double KeyValue, double Value) override;
  float GetMaxValue() const override { return FMaxValue; }
  float GetMinValue() const override { return FMinValue; }
  float GetTargetValue() const override { return FTargetValue; }
  void Reset() override;
  void SetInitialValue(float AValue) override;
  void SetMaxValue(float AValue) override { FMaxValue = AValue; }
  void SetMinValue(float AValue) override { FMinValue = AValue; }
  void SetTargetValue(float AValue) override { FTargetValue = AValue; }

  // --- Further operations

  int DataCount() const { return static_cast<int>(Data.size()); }
  const TInterpolateData& Pair(int Index) const { return *Data.at(static_cast<size_t>(Index)); }
  float InitialValue() const { return FInitialValue; }
  const TInterpolateArray& Bracket() const { return InterpolateArray; }

  // Number of GetValue calls since construction or the last Reset.
  int Iterations = 0;
  int MaxIterations;
  // The next linear step takes the midpoint of the bracket.
  bool Bisect = false;
  // Running guess while fewer than two pairs exist.
  double Value = 0;
  // Step while fewer than two pairs exist; the outward step of bisection.
  double Offset;

 protected:
  // The unclamped next guess.
  virtual double EstimateValue() = 0;
  // While at most one pair is held: the bracket is emptied; the first guess
  // without a pair, else the running guess moved on by Offset (the middle of
  // the range when that leaves it). False, with Result untouched, once two
  // pairs are held.
  bool StartStep(double& Result);
  // Sets the bracket about the target (two pairs or more): the first pair
  // whose successor's key the target does not pass, and that successor; the
  // end pairs when the target lies outside.
  void BracketSearch();

  TInterpolateArray InterpolateArray{0.01};

 private:
  // Frees the pair at Index and takes it out of the list.
  void RemovePair(size_t Index);
  // Removes the pairs after Index that break the run of values from Index
  // towards the last pair.
  void Prune(size_t Index);

  float FInitialValue = 0;
  float FMaxValue;
  float FMinValue;
  float FTargetValue;
  std::vector<std::unique_ptr<TInterpolateData>> Data;
};
