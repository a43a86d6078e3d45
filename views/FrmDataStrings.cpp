// The node-string commands of the grid's pop-up menu: "Set Slope",
// "Reverse Node Order" and "Audit". Each is one undo step.
#include <QDialog>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "core/Platform.h"
#include "core/UndoListData.h"
#include "core/ui/DlgSetSlope.h"
#include "core/ui/DlgValue.h"
#include "geometry/ListNode3DLine.h"
#include "geometry/Node3D.h"
#include "geometry/NodeUndo.h"
#include "views/FrmData.h"

namespace FrmDataStrings {

// The undo of reversing a string: reverses it again.
class TUndoReverseNodeOrder : public TUndo {
 public:
  explicit TUndoReverseNodeOrder(TListNode3DLine* ALine) : Line(ALine) {}
  bool Dependent(const TObject* Item) override { return Item != nullptr && Item == Line; }
  bool DependentObjects(TIdentitySet& Objects) override {
    Objects.insert(Line);
    return true;
  }
  TObjectArray GetDisposeData() override { return {}; }
  // Reversing twice gives back the first order (A B C, then C B A, then A B C), so the step handed
  // back for redo is of the same class.
  IUndoPtr Undo() override {
    Line->ReverseOrder();
    return std::make_shared<TUndoReverseNodeOrder>(Line);
  }
  TListNode3DLine* Line;
};

}  // namespace FrmDataStrings

// Null when there is no active list or it is of another kind, so the commands below test the
// result before doing anything.
TListNode3DLine* TFrmData::ActiveNodeString() const { return dynamic_cast<TListNode3DLine*>(FDataList); }

void TFrmData::mniSetSlopeClick() {
  TListNode3DLine* line = ActiveNodeString();
  if (!line) return;
  TDlgSetSlope dialog(line, this, [](const TData* Data) { return dynamic_cast<const TNode3D*>(Data) != nullptr; });
  if (dialog.exec() != QDialog::Accepted) return;
  // The cast gives null when no node was picked, which SetNodeStringSlope refuses.
  SetNodeStringSlope(dialog.Slope(), dynamic_cast<TNode3D*>(dialog.Node()));
}

bool TFrmData::SetNodeStringSlope(double Slope, TNode3D* BaseNode) {
  TListNode3DLine* line = ActiveNodeString();
  // The base node must belong to this very string; a slope of NaN is refused before any undo is
  // collected.
  if (!line || !BaseNode || std::isnan(Slope) || line->IndexOf(BaseNode) < 0) return false;
  // Every node's coordinate as it was, so the undo puts them all back.
  auto undo = std::make_shared<TUndoListData>(true, [this] { DataUndone(); }, line);
  // This has to run before SetSlope, which moves the nodes whose coordinates are being kept.
  for (int i = 0; i < line->Count(); ++i) undo->Add(line->Node(i)->GetUndo(UndoActionNodeCoOrd, nullptr));
  line->SetSlope(Slope, BaseNode);
  line->glResetData();
  UndoRedo->Add(undo);
  line->SetDataChanged(true);
  RefreshDataGrid();
  return true;
}

void TFrmData::ReverseNodeOrderPopUpMenuClick() { ReverseNodeOrder(); }

bool TFrmData::ReverseNodeOrder() {
  TListNode3DLine* line = ActiveNodeString();
  // With fewer than two nodes there is no order to reverse, so no empty step lands on the undo
  // stack.
  if (!line || line->Count() < 2) return false;
  line->ReverseOrder();
  line->glResetData();
  auto undo = std::make_shared<TUndoListData>(true, [this] { DataUndone(); }, line);
  // The step holds no earlier state, just the string, which is why it can be made after the
  // reversal.
  undo->Add(std::make_shared<FrmDataStrings::TUndoReverseNodeOrder>(line));
  UndoRedo->Add(undo);
  line->SetDataChanged(true);
  RefreshDataGrid();
  return true;
}

void TFrmData::mniAuditClick() {
  if (!ActiveNodeString()) return;
  const double spacing = TDlgValue::GetValue(QStringLiteral("Node Spacing Along String"), QStringLiteral("Node Spacing"), 0,
                                             0, std::numeric_limits<double>::infinity());
  // NaN means no value to use. The preset 0 does go on, and AuditNodeString answers it with its
  // message.
  if (!std::isnan(spacing)) AuditNodeString(spacing);
  RefreshDataGrid();
}

bool TFrmData::AuditNodeString(double Spacing) {
  TListNode3DLine* line = ActiveNodeString();
  if (!line) return false;
  // Written as a negation so that NaN, for which every comparison is false, is refused too.
  if (!(Spacing > 0) || std::isinf(Spacing)) {
    MessageDlg(QStringLiteral("The node spacing must be a number greater than 0."), mtError, {mbOK});
    return false;
  }
  // Which nodes the audit removes is found on a copy, so that they can be
  // taken out of the string itself with undo instead of being freed.
  std::unique_ptr<TListData> copy = line->Clone();
  auto* copyLine = dynamic_cast<TListNode3DLine*>(copy.get());
  // Indices are carried from the copy to the string, so the two must have the same number of
  // nodes.
  if (!copyLine || copyLine->Count() != line->Count()) return false;
  copyLine->SetClosed(line->Closed());
  std::unordered_map<const TData*, int> position;
  // Filled before Simplify, while item i of the copy still stands for node i of the string;
  // afterwards the surviving items have moved up.
  for (int i = 0; i < copyLine->Count(); ++i) position.emplace(copyLine->Items(i), i);
  copyLine->Simplify(Spacing);
  // Every node starts as marked for removal and the survivors are cleared. With five nodes of
  // which 0, 2 and 4 survive, the marks end as 0 1 0 1 0.
  TArrayBoolean marked(static_cast<size_t>(line->Count()), 1);
  // Simplify may drop items but not bring in new ones: at() throws for an item that is not in the
  // map.
  for (int i = 0; i < copyLine->Count(); ++i) marked[static_cast<size_t>(position.at(copyLine->Items(i)))] = 0;
  if (CountArrayBoolean(marked) == 0) return false;
  auto undo = std::make_shared<TUndoListData>(true, [this] { DataUndone(); }, line);
  line->DisposeMarkedData(undo.get(), UndoRedo.get(), marked);
  line->glResetData();
  UndoRedo->Add(undo);
  line->SetDataChanged(true);
  RefreshDataGrid();
  return true;
}
