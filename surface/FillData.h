// The cut and fill accumulator: plan areas, slope areas on the base and on
// the model, and volumes between a model and a base (another surface, a
// plane, the surface before a deposition step), filled triangle by triangle
// from thickness triangles (model minus base), from triangle-pair records or
// from other accumulators.
//
// Cut.Volume holds the size of the cut, never a negative number: the
// geometry records (TCutFill) carry cut volumes negative, and AddCutFill
// turns them round, so that every producer adds up in the same sense and the
// clipboard shows a positive "Cut Volume". Stored values are read back as
// they were written.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "core/Vars.h"
#include "geometry/Triangle.h"
#include "geometry/VolumeArea.h"

class TStream;

class TFillData {
 public:
  virtual ~TFillData() = default;

  // Every field of Data added to this one's.
  void Add(const TFillData& Data);
  // The cut and fill of a triangle pair; the totals are left alone.
  void AddCutFill(const TCutFill& CutFill);
  // Cut and Fill copied; the totals keep their values.
  void Assign(const TFillData& Data);
  // One thickness triangle into cut or fill by the sign of its prism volume;
  // a triangle of no volume (within 1e-12) adds nothing, not even area.
  void AssignFill(double RatioAreaSlopeBase, double RatioAreaSlopeModel, const TTriangle& Triangle);
  // One triangle of deposition depths: the volume joins the fill whatever
  // its sign; areas only for a positive volume; Cut and the model total are
  // never touched.
  void AssignFillDeposition(double RatioAreaSlopeBase, double RatioAreaSlopeModel, const TTriangle& Triangle);
  // The text of CopyToClipboard(Text) from empty, onto the clipboard.
  void CopyToClipboard();
  // Appends "Fill Area", "Fill Volume", "Cut Area", "Cut Volume" lines
  // (caption, tab, four decimals in the user's number settings, CR LF).
  virtual void CopyToClipboard(QString& Text);
  void Reset();
  // Fill.Volume, Cut.Volume, Fill.AreaPlan, Cut.AreaPlan (Doubles); from
  // version 1.10 AreaSlopeBase and AreaSlopeModel. No header: the owner
  // places the record in its own stream.
  virtual void ReadData(TFileVersion Version, TStream& Stream);
  virtual void WriteData(TFileVersion Version, TStream& Stream);

  double AreaSlopeBase = 0;
  double AreaSlopeModel = 0;
  TVolumeArea Cut;
  TVolumeArea Fill;
};

// The fill of one elevation band; Data is owned between Initialise and
// Finalise.
struct TFillResult {
  double MinElevation = 0;
  double MaxElevation = 0;
  TFillData* Data = nullptr;

  void Initialise() {
    delete Data;
    Data = new TFillData;
  }
  void Finalise() {
    delete Data;
    Data = nullptr;
  }
  void ResetFill() { Data->Reset(); }
  void AssignFill(double RatioAreaSlopeBase, double RatioAreaSlopeModel, const TTriangle& Triangle) {
    Data->AssignFill(RatioAreaSlopeBase, RatioAreaSlopeModel, Triangle);
  }
};

using TFillDataArray = std::vector<std::unique_ptr<TFillData>>;

namespace FillDataArray {
// Count new accumulators; none for a count of 0 or less.
TFillDataArray CreateFillDataArray(int Count);
// Entry i of CutFill into entry i of FillData; nothing when CutFill is empty.
// The arrays hold one entry per elevation: a shorter CutFill raises
// EArgumentOutOfRange instead of reading past its end.
void AddCutFillArray(TFillDataArray& FillData, std::span<const TCutFill> CutFill);
void FreeFillDataArray(TFillDataArray& FillData);
// Every entry's Data freed and cleared; the array keeps its length.
void FreeFillResultData(std::vector<TFillResult>& Results);
}  // namespace FillDataArray
