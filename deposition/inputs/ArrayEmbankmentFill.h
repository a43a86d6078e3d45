// All embankment results of a deposition surface: one stage list per
// generated embankment (FillEmbankment.h). The run resets, allocates,
// commits and dates the embankment fills through it; the views draw the
// chosen stage of every embankment; the result file stores the whole array
// at its start (WriteResults).
//
// Stored form: ElementRefineSpacing (Double), then the array-of-lists form
// (Int32 count, from 1.16 the changed byte, per list a kind byte written 0
// and the stage list).
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "deposition/inputs/FillEmbankment.h"
#include "render/ArrayListData.h"

class TArrayEmbankmentFill : public TArrayListData<TListFillEmbankment> {
 public:
  TArrayEmbankmentFill() = default;

  using TArrayListData::Add;
  // A new, empty stage list appended (its parent the array); the array is
  // marked changed. With Index, the list's EmbankmentIndex.
  TListFillEmbankment* Add();
  TListFillEmbankment* Add(int Index);
  // A stage list of embankment index -1, whatever the kind.
  std::unique_ptr<TListFillEmbankment> CreateList(int ListType) override;
  bool EditCanAdd() override { return false; }
  bool EditCanDelete() override { return false; }
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) override;

  // True without results; otherwise Clear(ConfirmClear).
  bool CanGenerateEmbankments(bool ConfirmClear);
  // With Confirm and results present, asks first; No keeps everything and
  // answers False. Otherwise every stage list goes and the answer is True.
  bool Clear(bool Confirm);

  void CommitSequenceFill();
  void ResetAllocatedVolumes();
  void SetFillDates();
  void ResetRunVolumes();

  // Some list has a stage.
  bool HasResults() const;
  // The largest stage count - 1 over the lists; -1 without lists.
  int MaxEmbankmentIndex() const;
  // nullptr outside the array.
  TListFillEmbankment* GetEmbankmentFill(int Index) const { return GetDataArray(Index); }
  std::vector<std::vector<ISurfacePtr>> GetEmbankments() const;
  // The final stage's surface of the last list; nullptr when there is none.
  ISurfacePtr FinalEmbankment() const;
  // Every list draws stage Value, or its last stage when it has fewer.
  void SetRenderIndex(int Value);
  // The stage lists of the two arrays change places (each list parented to
  // its new array); both arrays are marked changed. Lists built in an array
  // of their own reach the drawn one this way without being copied.
  void ExchangeLists(TArrayEmbankmentFill& Other);

  void InitialiseGraphics();
  void glSetData();
  void Render(const TGLUniforms& Uniforms);

  // Writes the array at the current file version and answers where it
  // starts; 0 and nothing written without a stream. A failed write raises
  // EWriteError with WriteError and the cause, so the save fails.
  int64_t WriteResults(TStream* Stream);

  // Stored with the array; nothing reads it.
  double ElementRefineSpacing = 50.0;

  static const QString ClearQuestion;
  static const QString WriteError;
};
