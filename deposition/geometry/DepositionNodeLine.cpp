/*
 * Ties a deposition node to a material, a side slope and a raise record that live in the model's
 * shared lists, and carries those ties through text, files, the property editor and undo. In
 * memory each tie is a plain pointer; outside it is the item's number in its list, so the helpers
 * in DepositionRefs convert both ways. Text and the editor count from 1 and use 0 for none.
 * Pasting or editing a number past the end of a list may lengthen that list, whereas reading a
 * file looks items up in the lists as they stand.
 */
#include "deposition/geometry/DepositionNodeLine.h"

#include <algorithm>

#include "core/Platform.h"
#include "core/SysUtils.h"
#include "core/TextHelpers.h"
#include "core/ValueListStrings.h"
#include "deposition/geometry/UndoDeposition.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/inputs/VectorSlope.h"
#include "render/ArrayListData.h"

namespace DepositionRefs {

// Decides whether a list may be lengthened to reach Number. Fewer than ten new items are added
// without asking, and a Number above MaxAutoCreate is refused without asking. With 5 items, number
// 14 needs 9 more and passes silently, while 15 needs 10 and brings up the question.
bool MayGrow(int Count, int Number, const QString& Kind) {
  if (Number <= Count) return true;
  if (Number > MaxAutoCreate) return false;
  if (Number - Count < 10) return true;
  return MessageDlg(ArrayListDataText::ConfirmAutoCreateText(Number - Count, Kind), mtWarning, {mbYes, mbNo},
                    mbYes) == mrYes;
}

// Position counts from 0, so one is added; 0 is left free to mean no material or no list.
int MaterialNo(TArrayMaterial* Materials, const TMaterial* Material) {
  return Materials && Material ? Materials->Position(Material) + 1 : 0;
}

int SlopeNo(TVectorSlopeArray* Slopes, const TVectorSlope* Slope) {
  return Slopes && Slope ? Slopes->Position(Slope) + 1 : 0;
}

// The record number is used as it comes, without adding one, and a negative result is turned into
// 0, the mark for none.
int RaiseElevNo(TListRaiseElev* Raises, const TRaiseElev* Record) {
  if (!Raises || !Record) return 0;
  return std::max(0, Raises->GetRecordNo(Record));
}

// Gives nullptr for a number below 1 or when growth is refused, so a caller that wants to keep its
// present material must test the result.
TMaterial* MaterialAt(TArrayMaterial* Materials, int Number) {
  if (!Materials || Number < 1) return nullptr;
  if (!MayGrow(Materials->Count(), Number, QStringLiteral("Materials"))) return nullptr;
  Materials->EnsureCount(Number);
  return Materials->GetDataArray(Number - 1);
}

TVectorSlope* SlopeAt(TVectorSlopeArray* Slopes, int Number) {
  if (!Slopes || Number < 1) return nullptr;
  if (!MayGrow(Slopes->Count(), Number, QStringLiteral("Vector Slopes"))) return nullptr;
  Slopes->EnsureCount(Number);
  return Slopes->GetDataArray(Number - 1);
}

TRaiseElev* RaiseElevAt(TListRaiseElev* Raises, int Number) {
  if (!Raises || Number < 1) return nullptr;
  if (!MayGrow(Raises->Count(), Number, QStringLiteral("Raise Elev."))) return nullptr;
  if (Raises->Count() < Number) Raises->EnsureCount(Number);
  // The count is tested again after growing, so a list that ends up shorter than asked gives
  // nullptr rather than a read past its end.
  return Number <= Raises->Count() ? Raises->Record(Number - 1) : nullptr;
}

}  // namespace DepositionRefs

// Making a node can change the shared raise list: when it has no base record one is added first,
// so that the new node starts with a record to point at.
TDepositionNodeLine::TDepositionNodeLine(TVecParams* AVecParams, TMaterial* AMaterial, TVectorSlope* ASideSlope)
    : TDepositionNode(AMaterial), FSideSlope(ASideSlope), FVecParams(AVecParams) {
  if (TListRaiseElev* raises = RaiseElevations()) {
    if (!raises->BaseData()) raises->Add();
    FRaiseElev = raises->BaseData();
  }
}

TArrayMaterial* TDepositionNodeLine::Materials() const { return FVecParams ? FVecParams->Materials : nullptr; }
TListRaiseElev* TDepositionNodeLine::RaiseElevations() const {
  return FVecParams ? FVecParams->RaiseElevations : nullptr;
}
TVectorSlopeArray* TDepositionNodeLine::SideSlopes() const { return FVecParams ? FVecParams->SideSlopes : nullptr; }

double TDepositionNodeLine::MaxElevation() const {
  return FRaiseElev && !FRaiseElev->Elevations.empty() ? FRaiseElev->Elevations.back() : 0.0;
}

// Writes into the shared record, so every node pointing at the same record gets the new maximum.
// Without a record, or with an empty one, the value is dropped.
void TDepositionNodeLine::SetMaxElevation(double Value) {
  if (FRaiseElev && !FRaiseElev->Elevations.empty()) FRaiseElev->Elevations.back() = Value;
}

// Asks the raise list as a whole but only this node's own side slope.
bool TDepositionNodeLine::VectorDataChanged() const {
  const TListRaiseElev* raises = RaiseElevations();
  return (raises && raises->GetDataChanged()) || (FSideSlope && FSideSlope->GetDataChanged());
}

void TDepositionNodeLine::NamedObjects(TIdentitySet& Objects) const {
  if (Material) Objects.insert(Material);
  if (FSideSlope) Objects.insert(FSideSlope);
  if (FRaiseElev) Objects.insert(FRaiseElev);
}

int TDepositionNodeLine::MaterialNo() const { return DepositionRefs::MaterialNo(Materials(), Material); }
int TDepositionNodeLine::SlopeNo() const { return DepositionRefs::SlopeNo(SideSlopes(), FSideSlope); }
int TDepositionNodeLine::RaiseElevNo() const { return DepositionRefs::RaiseElevNo(RaiseElevations(), FRaiseElev); }

// The numbers follow the base text in the order material, slope, raise, which is the order
// ClipboardPaste takes them off again.
QString TDepositionNodeLine::ASCIIText() const {
  const QChar tab(QLatin1Char('\t'));
  return TDepositionNode::ASCIIText() + tab + QString::number(MaterialNo()) + tab + QString::number(SlopeNo()) + tab +
         QString::number(RaiseElevNo());
}

QString TDepositionNodeLine::CSVText() const {
  const QChar comma(QLatin1Char(','));
  return TDepositionNode::CSVText() + comma + QString::number(MaterialNo()) + comma + QString::number(SlopeNo()) +
         comma + QString::number(RaiseElevNo());
}

// The base class takes its own fields off Text first, then each number is taken in turn, so the
// order of these calls matters. A material number below 1 ends the paste with slope and raise
// untouched. Slope 0 clears the slope and reading goes on, while a negative one stops it there.
TUndoPtr TDepositionNodeLine::ClipboardPaste(bool GetUndo, QString& Text, const TOnUndo& OnUndo) {
  TUndoPtr undo = TDepositionNode::ClipboardPaste(GetUndo, Text, OnUndo);
  const int m = ExtractInteger(Text);
  if (m < 1) return undo;
  if (TArrayMaterial* materials = Materials()) Material = DepositionRefs::MaterialAt(materials, m);
  const int s = ExtractInteger(Text);
  if (s < 0) return undo;
  if (s == 0)
    FSideSlope = nullptr;
  else if (TVectorSlopeArray* slopes = SideSlopes())
    FSideSlope = DepositionRefs::SlopeAt(slopes, s);
  const int r = ExtractInteger(Text);
  TListRaiseElev* raises = RaiseElevations();
  if (r < 1 || !raises) return undo;
  FRaiseElev = DepositionRefs::RaiseElevAt(raises, r);
  return undo;
}

// Material and slope are stored counting from 0, with -1 for none, but the raise number counts
// from 1, with 0 for none. The third material is written as 2, the third raise record as 3.
// Changing either base would break existing files.
void TDepositionNodeLine::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream) {
  TDepositionNode::StreamData(Action, Version, Stream);
  if (Action == rwWrite) {
    Stream.WriteValue(static_cast<int32_t>(MaterialNo() - 1));
    Stream.WriteValue(static_cast<int32_t>(SlopeNo() - 1));
    Stream.WriteValue(static_cast<int32_t>(RaiseElevNo()));
    return;
  }
  if (Action != rwRead) return;
  // All three numbers are read before any lookup, so the stream stays in step even when a list is
  // absent. The lists must already be filled, since nothing is added here.
  const auto material = Stream.ReadAs<int32_t>();
  const auto slope = Stream.ReadAs<int32_t>();
  const auto raise = Stream.ReadAs<int32_t>();
  TArrayMaterial* materials = Materials();
  Material = materials ? materials->GetDataArray(material) : nullptr;
  TVectorSlopeArray* slopes = SideSlopes();
  FSideSlope = slopes ? slopes->GetDataArray(slope) : nullptr;
  TListRaiseElev* raises = RaiseElevations();
  FRaiseElev = raises && raise >= 1 && raise <= raises->Count() ? raises->Record(raise - 1) : nullptr;
}

namespace {

// Gives an empty list when To is below From, as for an empty material list (1 to 0).
QStringList Numbers(int From, int To) {
  QStringList list;
  for (int i = From; i <= To; ++i) list << QString::number(i);
  return list;
}

void AddNumberRow(TValueListStrings& Editor, const QString& Key, int Value, const QStringList& Picks) {
  const int row = Editor.AddPickList(Key, QString::number(Value), Picks);
  Editor.ItemProp(row).EditMask = QStringLiteral("0000;0; ");
}

void SetPicks(TValueListStrings& Editor, const QString& Key, const QStringList& Picks) {
  const int row = Editor.IndexOfKey(Key);
  if (row >= 0) Editor.ItemProp(row).PickList = Picks;
}

}  // namespace

void TDepositionNodeLine::SetProperties(TValueListStrings& Editor) {
  TDepositionNode::SetProperties(Editor);
  AddNumberRow(Editor, QStringLiteral("Material"), MaterialNo(), Numbers(1, Materials() ? Materials()->Count() : 0));
  // Picks start at 0 here because a node may go without a side slope; the other two rows start at
  // 1.
  AddNumberRow(Editor, QStringLiteral("Vector Slope"), SlopeNo(),
               Numbers(0, SideSlopes() ? SideSlopes()->Count() : 0));
  AddNumberRow(Editor, QStringLiteral("Raise Elev."), RaiseElevNo(),
               Numbers(1, RaiseElevations() ? RaiseElevations()->Count() : 0));
}

// A blank value leaves its reference alone, and so does a number whose item could not be had. With
// 3 materials, entering 5 adds two without asking, selects the fifth and renews the picks as 1 to
// 5.
void TDepositionNodeLine::GetProperties(TValueListStrings& Editor) {
  TDepositionNode::GetProperties(Editor);
  const QString materialText = Editor.Values(QStringLiteral("Material"));
  if (!materialText.isEmpty()) {
    // Zero and negative entries become 1, so the material cannot be cleared from the editor.
    const int n = std::max(1, StrToInt(materialText));
    TArrayMaterial* materials = Materials();
    const int before = materials ? materials->Count() : 0;
    if (TMaterial* material = DepositionRefs::MaterialAt(materials, n)) Material = material;
    if (materials && materials->Count() != before)
      SetPicks(Editor, QStringLiteral("Material"), Numbers(1, materials->Count()));
  }
  const QString slopeText = Editor.Values(QStringLiteral("Vector Slope"));
  if (!slopeText.isEmpty()) {
    const int n = StrToInt(slopeText);
    TVectorSlopeArray* slopes = SideSlopes();
    const int before = slopes ? slopes->Count() : 0;
    if (n <= 0)
      FSideSlope = nullptr;
    else if (TVectorSlope* slope = DepositionRefs::SlopeAt(slopes, n))
      FSideSlope = slope;
    if (slopes && slopes->Count() != before)
      SetPicks(Editor, QStringLiteral("Vector Slope"), Numbers(0, slopes->Count()));
  }
  const QString raiseText = Editor.Values(QStringLiteral("Raise Elev."));
  if (!raiseText.isEmpty()) {
    const int n = std::max(1, StrToInt(raiseText));
    TListRaiseElev* raises = RaiseElevations();
    const int before = raises ? raises->Count() : 0;
    if (TRaiseElev* record = DepositionRefs::RaiseElevAt(raises, n)) FRaiseElev = record;
    if (raises && raises->Count() != before)
      SetPicks(Editor, QStringLiteral("Raise Elev."), Numbers(1, raises->Count()));
  }
}

// Only the three references have undo objects of their own here; any other action is left to the
// base class.
IUndoPtr TDepositionNodeLine::GetUndo(int Action, const TOnUndo& AOnUndo) {
  switch (Action) {
    case DepositionFieldMaterial:
      return std::make_shared<TUndoNodeDepositionMaterial>(this, AOnUndo);
    case DepositionFieldSlope:
      return std::make_shared<TUndoNodeDepositionSideSlope>(this, AOnUndo);
    case DepositionFieldRaiseElev:
      return std::make_shared<TUndoNodeDepositionRaiseElev>(this, AOnUndo);
    default:
      return TDepositionNode::GetUndo(Action, AOnUndo);
  }
}

TUndoPtr TDepositionNodeLine::GetUndoPaste(const TOnUndo& OnUndo) {
  return std::make_shared<TUndoNodeDepositionPaste>(this, OnUndo);
}
