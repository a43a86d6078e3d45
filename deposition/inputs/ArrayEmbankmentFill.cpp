/*
 * Holds the embankment results of a deposition surface and passes each run or drawing step on to
 * its stage lists. Add gives an empty list to be filled, the run methods then loop over the lists
 * to reset, commit and date them, and the query and drawing methods read what was filled. Clearing
 * sits behind a question to the user, and StreamData serves both loading and WriteResults. Lists
 * are owned by the array and point back to it as parent, so a list that changes arrays needs its
 * parent set again.
 */
#include "deposition/inputs/ArrayEmbankmentFill.h"

#include <algorithm>
#include <exception>

#include "core/Exceptions.h"
#include "core/Platform.h"
#include "core/UpdateUI.h"

const QString TArrayEmbankmentFill::ClearQuestion = QStringLiteral(
    "Generating embankments will delete existing embankment results.\r\nDo you want to continue?");
const QString TArrayEmbankmentFill::WriteError = QStringLiteral("An error occurred while writing embankment results.");

std::unique_ptr<TListFillEmbankment> TArrayEmbankmentFill::CreateList(int ListType) {
  (void)ListType;
  return std::make_unique<TListFillEmbankment>(-1);
}

TListFillEmbankment* TArrayEmbankmentFill::Add() {
  std::unique_ptr<TListFillEmbankment> list = CreateList(0);
  // The pointer is taken before the move below empties the smart pointer. The list object itself
  // stays where it is, so the pointer is good until the array drops the list.
  TListFillEmbankment* added = list.get();
  list->SetParent(this);
  FDataArray.push_back(std::move(list));
  SetDataChanged(true);
  return added;
}

TListFillEmbankment* TArrayEmbankmentFill::Add(int Index) {
  TListFillEmbankment* list = Add();
  list->EmbankmentIndex = Index;
  return list;
}

void TArrayEmbankmentFill::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream,
                                      const IUpdateUIPtr& UpdateUI) {
  if (Action == rwRead) {
    // The spacing waits in a local until the lists have been read, so a read that throws leaves
    // ElementRefineSpacing as it was. The order matches the write branch and must stay so.
    const auto spacing = Stream.ReadAs<double>();
    TArrayListData::StreamData(Action, Version, Stream, UpdateUI);
    ElementRefineSpacing = spacing;
    return;
  }
  if (Action != rwWrite) return;
  Stream.WriteValue(ElementRefineSpacing);
  TArrayListData::StreamData(Action, Version, Stream, UpdateUI);
}

// Clear is not called when there are no results, so lists without stages stay in the array in that
// case.
bool TArrayEmbankmentFill::CanGenerateEmbankments(bool ConfirmClear) { return !HasResults() || Clear(ConfirmClear); }

bool TArrayEmbankmentFill::Clear(bool Confirm) {
  // Just mrNo keeps the results; another answer from the dialog goes on to clear. RemoveAll also
  // runs when there are no results, which drops lists that have no stages.
  if (Confirm && HasResults() && MessageDlg(ClearQuestion, mtConfirmation, {mbYes, mbNo}, mbYes) == mrNo) return false;
  RemoveAll();
  return true;
}

void TArrayEmbankmentFill::CommitSequenceFill() {
  for (const auto& list : FDataArray) list->CommitSequenceVolume();
}

void TArrayEmbankmentFill::ResetAllocatedVolumes() {
  for (const auto& list : FDataArray) list->ResetAllocatedVolume();
}

void TArrayEmbankmentFill::SetFillDates() {
  for (const auto& list : FDataArray) list->SetFillDates();
}

void TArrayEmbankmentFill::ResetRunVolumes() {
  for (const auto& list : FDataArray) list->RunVolume = 0;
}

bool TArrayEmbankmentFill::HasResults() const {
  return std::any_of(FDataArray.begin(), FDataArray.end(), [](const auto& list) { return list->HasResults(); });
}

int TArrayEmbankmentFill::MaxEmbankmentIndex() const {
  int result = -1;
  // Lists of 3 and 5 stages give 4; an array whose lists are all empty gives -1, the same as an
  // array without lists.
  for (const auto& list : FDataArray) result = std::max(result, list->Count() - 1);
  return result;
}

std::vector<std::vector<ISurfacePtr>> TArrayEmbankmentFill::GetEmbankments() const {
  std::vector<std::vector<ISurfacePtr>> surfaces;
  // A list without surfaces still adds its entry, so the outer index equals the list's index in
  // the array.
  for (const auto& list : FDataArray) surfaces.push_back(list->GetEmbankments());
  return surfaces;
}

ISurfacePtr TArrayEmbankmentFill::FinalEmbankment() const {
  if (FDataArray.empty()) return nullptr;
  // Only the last list is asked. If it has no final stage the answer is nullptr, even when an
  // earlier list has one.
  const TEmbankmentFillData* last = FDataArray.back()->FinalData();
  return last ? last->Embankment : nullptr;
}

void TArrayEmbankmentFill::SetRenderIndex(int Value) {
  // With Value 4, a list of 3 stages draws stage 2 and an empty list is given -1.
  for (const auto& list : FDataArray) list->SetRenderIndex(std::min(Value, list->Count() - 1));
}

void TArrayEmbankmentFill::ExchangeLists(TArrayEmbankmentFill& Other) {
  if (&Other == this) return;
  // The swap moves ownership of the lists, not the lists themselves, so pointers to them stay
  // good. ElementRefineSpacing is not exchanged.
  FDataArray.swap(Other.FDataArray);
  for (const auto& list : FDataArray) list->SetParent(this);
  for (const auto& list : Other.FDataArray) list->SetParent(&Other);
  SetDataChanged(true);
  Other.SetDataChanged(true);
}

void TArrayEmbankmentFill::InitialiseGraphics() {
  for (const auto& list : FDataArray) list->InitialiseGraphics();
}

void TArrayEmbankmentFill::glSetData() {
  for (const auto& list : FDataArray) list->glSetData();
}

void TArrayEmbankmentFill::Render(const TGLUniforms& Uniforms) {
  for (const auto& list : FDataArray) list->Render(Uniforms);
}

int64_t TArrayEmbankmentFill::WriteResults(TStream* Stream) {
  if (!Stream) return 0;
  // Taken before the first byte is written, because writing moves the position and the caller
  // needs the start of the array.
  const int64_t position = Stream->Position();
  try {
    StreamData(rwWrite, CurrentFileVersion(), *Stream, std::make_shared<TUpdateUI>(nullptr, nullptr, nullptr));
  } catch (const EVesk& e) {
    // Both handlers turn the failure into one exception type and keep the cause in its text, so a
    // caller has just EWriteError to handle for them.
    throw EWriteError(WriteError + QLatin1Char(' ') + e.Message());
  } catch (const std::exception& e) {
    throw EWriteError(WriteError + QLatin1Char(' ') + QString::fromLocal8Bit(e.what()));
  }
  return position;
}
