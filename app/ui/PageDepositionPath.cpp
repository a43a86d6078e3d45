/*
 * Fills a page of Qt controls from the host's active deposition path and writes the user's edits
 * back to it. The page keeps no path pointer: handlers ask ActivePath again and return false when
 * there is none. Except for "Active", they pass their box, setter and undo item to CommitCheck,
 * CommitNumber or CommitRecordNumber, which leave an unchanged path alone and otherwise push the
 * undo item, store the value and tell the host, in that order. FFilling is shared by the fill and
 * the signal connections, so values set by the fill are not taken for edits.
 */
#include "app/ui/PageDepositionPath.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/ui/PageEditing.h"
#include "core/Platform.h"
#include "core/ui/NumberBox.h"
#include "deposition/geometry/DepositionPath.h"
#include "deposition/geometry/ui/UndoDepositionControls.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/RaiseElev.h"

namespace PageDepositionPathLayout {
TNumberBox* NumberBox(QWidget* Parent, const char* Format) {
  auto* box = new TNumberBox(Parent);
  box->SetDisplayFormat(QString::fromLatin1(Format));
  return box;
}

// A typed whole number, kept within the range of int.
int WholeNumber(double Value) { return static_cast<int>(std::clamp(std::round(Value), -2147483647.0, 2147483647.0)); }
}  // namespace PageDepositionPathLayout


// The connections come last because their tables copy the pointers the members hold at that
// moment. A new control also needs its line in GetDepositionPathData.
TPageDepositionPath::TPageDepositionPath(IDepositionPageHost& AHost, QWidget* AParent) : QWidget(AParent), FHost(AHost) {
  using PageDepositionPathLayout::NumberBox;
  setWindowTitle(QStringLiteral("Deposition Path Data"));
  chkPathActive = new QCheckBox(QStringLiteral("Active"), this);
  lblFlowPathMaterial = new QLabel(QStringLiteral("Material"), this);
  edtFlowPathMaterial = NumberBox(this, ",0;(,0)");
  lblFlowPathRaiseData = new QLabel(QStringLiteral("Raise Elevations"), this);
  edtFlowPathRaiseData = NumberBox(this, ",0;(,0)");
  lblPathDepositionOrder = new QLabel(QStringLiteral("Deposition Order"), this);
  edtPathDepositionOrder = NumberBox(this, ",0.00;,0.00");
  auto* top = new QGridLayout;
  top->addWidget(chkPathActive, 0, 0, 1, 2);
  top->addWidget(lblFlowPathMaterial, 1, 0);
  top->addWidget(edtFlowPathMaterial, 1, 1);
  top->addWidget(lblFlowPathRaiseData, 2, 0);
  top->addWidget(edtFlowPathRaiseData, 2, 1);
  top->addWidget(lblPathDepositionOrder, 3, 0);
  top->addWidget(edtPathDepositionOrder, 3, 1);

  gbElevationSlope = new QGroupBox(QStringLiteral("Elevation/Slope"), this);
  lblElevationOffset = new QLabel(QStringLiteral("Elevation Offset"), gbElevationSlope);
  edtElevationOffset = NumberBox(gbElevationSlope, ",0.00;-,0.00");
  chkFlowPathMinSlope = new QCheckBox(QStringLiteral("Minimum Slope"), gbElevationSlope);
  edtFlowPathMinSlope = NumberBox(gbElevationSlope, ",0.000;-,0.000");
  chkFlowPathMaxSlope = new QCheckBox(QStringLiteral("Maximum Slope"), gbElevationSlope);
  edtFlowPathMaxSlope = NumberBox(gbElevationSlope, ",0.000;-,0.000");
  auto* slopes = new QGridLayout(gbElevationSlope);
  slopes->addWidget(lblElevationOffset, 0, 0);
  // Column 1 holds the "Slope" captions of the two rows below, so the offset box skips it to line
  // up with the slope boxes in column 2.
  slopes->addWidget(edtElevationOffset, 0, 2);
  slopes->addWidget(chkFlowPathMinSlope, 1, 0);
  slopes->addWidget(new QLabel(QStringLiteral("Slope"), gbElevationSlope), 1, 1);
  slopes->addWidget(edtFlowPathMinSlope, 1, 2);
  slopes->addWidget(chkFlowPathMaxSlope, 2, 0);
  slopes->addWidget(new QLabel(QStringLiteral("Slope"), gbElevationSlope), 2, 1);
  slopes->addWidget(edtFlowPathMaxSlope, 2, 2);

  gbExtend = new QGroupBox(QStringLiteral("Extend Raise to..."), this);
  chkExtendStartNode = new QCheckBox(QStringLiteral("Start Elevation"), gbExtend);
  chkExtendEndNode = new QCheckBox(QStringLiteral("End Elevation"), gbExtend);
  auto* extend = new QVBoxLayout(gbExtend);
  extend->addWidget(chkExtendStartNode);
  extend->addWidget(chkExtendEndNode);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(gbElevationSlope);
  layout->addWidget(gbExtend);
  layout->addStretch();

  // The braced list deduces one element type, so each row must pair a QCheckBox pointer with a
  // bool member function without arguments; a handler of another signature does not compile here.
  for (const auto& [box, handler] : {std::pair{chkPathActive, &TPageDepositionPath::chkPathActiveClick},
                                     std::pair{chkExtendStartNode, &TPageDepositionPath::chkExtendStartNodeClick},
                                     std::pair{chkExtendEndNode, &TPageDepositionPath::chkExtendEndNodeClick},
                                     std::pair{chkFlowPathMinSlope, &TPageDepositionPath::chkFlowPathMinSlopeClick},
                                     std::pair{chkFlowPathMaxSlope, &TPageDepositionPath::chkFlowPathMaxSlopeClick}})
    OnToggledUnlessFilling(this, box, FFilling, handler);
  for (const auto& [box, commit] : {std::pair{edtElevationOffset, &TPageDepositionPath::CommitElevationOffset},
                                    std::pair{edtFlowPathMaterial, &TPageDepositionPath::CommitMaterial},
                                    std::pair{edtFlowPathRaiseData, &TPageDepositionPath::CommitRaiseElev},
                                    std::pair{edtFlowPathMinSlope, &TPageDepositionPath::CommitMinSlope},
                                    std::pair{edtFlowPathMaxSlope, &TPageDepositionPath::CommitMaxSlope},
                                    std::pair{edtPathDepositionOrder, &TPageDepositionPath::CommitDepositionOrder}})
    OnEditedUnlessFilling(this, box, FFilling, commit);
}

TDepositionPath* TPageDepositionPath::ActivePath() const {
  // Null both when the host has no data list and when the list is of another kind, since
  // dynamic_cast gives null for either. Callers must test the result.
  return dynamic_cast<TDepositionPath*>(FHost.PageDataList());
}

QString TPageDepositionPath::MaterialRangeText(int Count) {
  // Count is the highest number accepted, not the number of materials: CommitRecordNumber passes
  // its count plus one, so with 3 materials the text reads from 1 to 4.
  return QStringLiteral("The material number must be from 1 to %1.").arg(Count);
}

QString TPageDepositionPath::RaiseElevRangeText(int Count) {
  return QStringLiteral("The raise elevation number must be from 1 to %1.").arg(Count);
}

// --- Fill and enabling

void TPageDepositionPath::GetDepositionPathData() {
  TDepositionPath* path = ActivePath();
  if (!path) return;
  // Both guards last until the method returns, so they cover each setter below: one keeps undo
  // items from being recorded, the other holds back the handlers that setChecked and SetValue
  // could set off.
  const TUndoSuspend suspend(FHost.PageUndoRedo());
  const TPageFilling filling(FFilling);
  chkPathActive->setChecked(path->Enabled());
  chkExtendStartNode->setChecked(path->ExtendStartElevation());
  chkExtendEndNode->setChecked(path->ExtendEndElevation());
  edtFlowPathRaiseData->SetValue(path->RaiseElevNo());
  // The path keeps a zero-based index while the box counts from 1, so index 0 appears as 1;
  // CommitMaterial takes the 1 off again.
  edtFlowPathMaterial->SetValue(path->MaterialIndex() + 1);
  edtPathDepositionOrder->SetValue(path->DepositionOrder());
  edtElevationOffset->SetValue(path->ElevationOffset());
  chkFlowPathMinSlope->setChecked(path->UseMinSlope());
  chkFlowPathMaxSlope->setChecked(path->UseMaxSlope());
  edtFlowPathMinSlope->SetValue(path->MinSlope());
  edtFlowPathMaxSlope->SetValue(path->MaxSlope());
}

void TPageDepositionPath::EnablePathPage(bool Enabled) {
  for (QWidget* w : std::initializer_list<QWidget*>{
           lblFlowPathMaterial, edtFlowPathMaterial, lblFlowPathRaiseData, edtFlowPathRaiseData, chkFlowPathMinSlope,
           chkFlowPathMaxSlope, lblElevationOffset, edtElevationOffset, edtFlowPathMinSlope, edtFlowPathMaxSlope,
           chkExtendStartNode, chkExtendEndNode})
    w->setEnabled(Enabled);
}

// --- Check boxes

bool TPageDepositionPath::chkPathActiveClick() {
  TDepositionPath* path = ActivePath();
  if (!path || chkPathActive->isChecked() == path->Enabled()) return false;
  // No undo and the vector stays valid, but the project changed: it is
  // stored.
  path->SetEnabled(chkPathActive->isChecked());
  FHost.SetPageDataChanged();
  return true;
}

bool TPageDepositionPath::CommitCheck(QCheckBox* Box, bool Stored,
                                      const std::function<void(TDepositionPath&, bool)>& Store) {
  TDepositionPath* path = ActivePath();
  if (!path || Box->isChecked() == Stored) return false;
  // The undo item is made while the path still has its old value; made after Store, it would find
  // only the new one.
  PushPageUndo(FHost, std::make_shared<TUndoDepositionPathCheckBox>(Box, path));
  Store(*path, Box->isChecked());
  path->SetDataChanged(true);
  FHost.SetPageDataChanged();
  return true;
}

bool TPageDepositionPath::chkExtendStartNodeClick() {
  TDepositionPath* path = ActivePath();
  // The null test comes first because the stored flag is read from the path to build the argument,
  // before CommitCheck can make its own test. The other three handlers that use CommitCheck follow
  // the same pattern.
  return path && CommitCheck(chkExtendStartNode, path->ExtendStartElevation(),
                             [](TDepositionPath& P, bool V) { P.SetExtendStartElevation(V); });
}

bool TPageDepositionPath::chkExtendEndNodeClick() {
  TDepositionPath* path = ActivePath();
  return path && CommitCheck(chkExtendEndNode, path->ExtendEndElevation(),
                             [](TDepositionPath& P, bool V) { P.SetExtendEndElevation(V); });
}

bool TPageDepositionPath::chkFlowPathMinSlopeClick() {
  TDepositionPath* path = ActivePath();
  return path &&
         CommitCheck(chkFlowPathMinSlope, path->UseMinSlope(), [](TDepositionPath& P, bool V) { P.SetUseMinSlope(V); });
}

bool TPageDepositionPath::chkFlowPathMaxSlopeClick() {
  TDepositionPath* path = ActivePath();
  return path &&
         CommitCheck(chkFlowPathMaxSlope, path->UseMaxSlope(), [](TDepositionPath& P, bool V) { P.SetUseMaxSlope(V); });
}

// --- Number boxes

bool TPageDepositionPath::CommitNumber(TNumberBox* Box, double Stored, double Value,
                                       const std::function<IUndoPtr(TDepositionPath*)>& MakeUndo,
                                       const std::function<void(TDepositionPath&, double)>& Store, bool MarkPath) {
  TDepositionPath* path = ActivePath();
  if (!path) return false;
  // NaN is no number to store, so it counts as no edit, whatever PageValuesEqual would say of it.
  const bool changed = !std::isnan(Value) && !PageValuesEqual(Stored, Value);
  if (changed) {
    PushPageUndo(FHost, MakeUndo(path));
    Store(*path, Value);
    if (MarkPath) path->SetDataChanged(true);
    FHost.SetPageDataChanged();
  }
  // Stored was passed by value, so it is still the old number here and replaces a rejected entry.
  // An accepted one is shown as stored: -0.5 typed as a slope becomes 0.5, because the caller
  // removed the sign.
  Box->SetValue(changed ? Value : Stored);
  return changed;
}

// The sign is kept here, unlike in the slope and order commits, so a negative offset is stored as
// typed.
bool TPageDepositionPath::CommitElevationOffset() {
  TDepositionPath* path = ActivePath();
  if (!path) return false;
  // The offset is built into the path's vector: the path changed, so the
  // vector is made again.
  return CommitNumber(
      edtElevationOffset, path->ElevationOffset(), edtElevationOffset->Value(),
      [this](TDepositionPath* P) { return std::make_shared<TUndoDepositionPathElevationOffset>(edtElevationOffset, P); },
      [](TDepositionPath& P, double V) { P.SetElevationOffset(V); }, true);
}

bool TPageDepositionPath::CommitMinSlope() {
  TDepositionPath* path = ActivePath();
  if (!path) return false;
  // A slope is stored without its sign: -0.02 becomes 0.02, and typing -0.02 over a stored 0.02
  // changes nothing but the box. fabs leaves NaN as NaN, so CommitNumber still turns it down.
  return CommitNumber(
      edtFlowPathMinSlope, path->MinSlope(), std::fabs(edtFlowPathMinSlope->Value()),
      [this](TDepositionPath* P) { return std::make_shared<TUndoDepositionPathMinSlope>(edtFlowPathMinSlope, P); },
      [](TDepositionPath& P, double V) { P.SetMinSlope(V); }, true);
}

bool TPageDepositionPath::CommitMaxSlope() {
  TDepositionPath* path = ActivePath();
  if (!path) return false;
  return CommitNumber(
      edtFlowPathMaxSlope, path->MaxSlope(), std::fabs(edtFlowPathMaxSlope->Value()),
      [this](TDepositionPath* P) { return std::make_shared<TUndoDepositionPathMaxSlope>(edtFlowPathMaxSlope, P); },
      [](TDepositionPath& P, double V) { P.SetMaxSlope(V); }, true);
}

bool TPageDepositionPath::CommitDepositionOrder() {
  TDepositionPath* path = ActivePath();
  if (!path) return false;
  // Stored in single precision: compared as stored.
  const double value = edtPathDepositionOrder->Value();
  // The double 0.1 differs from the float 0.1 the path holds (about 0.1000000015), so without the
  // narrowing an unchanged order could look like an edit. The sign is dropped as well: -2 is
  // stored as 2.
  const double order = std::isnan(value) ? value : static_cast<double>(static_cast<float>(std::fabs(value)));
  return CommitNumber(
      edtPathDepositionOrder, path->DepositionOrder(), order,
      [this](TDepositionPath* P) { return std::make_shared<TUndoDepositionPathOrder>(edtPathDepositionOrder, P); },
      [](TDepositionPath& P, double V) { P.SetDepositionOrder(static_cast<float>(V)); }, true);
}

// The caller must have checked that a path is active, since Stored reads it straight away. Entries
// are rounded and raised to at least 1 before the comparison. With Count 3 and number 2 stored, 0
// gives 1, 2.4 gives 2 and is no edit, 4 is accepted as the next new record, and 5 brings the
// message and leaves 2.
bool TPageDepositionPath::CommitRecordNumber(TNumberBox* Box, int Count, QString (*RangeText)(int),
                                             const std::function<int(const TDepositionPath&)>& Stored,
                                             const std::function<IUndoPtr(TDepositionPath*)>& MakeUndo,
                                             const std::function<void(TDepositionPath&, int)>& Store) {
  TDepositionPath* path = ActivePath();
  const double value = Box->Value();
  const int before = Stored(*path);
  // Number 0 (or less) names the first record.
  const int number = std::isnan(value) ? before : std::max(1, PageDepositionPathLayout::WholeNumber(value));
  bool changed = false;
  if (number != before) {
    if (number > Count + 1) {
      MessageDlg(RangeText(Count + 1), mtError, {mbOK});
    } else {
      PushPageUndo(FHost, MakeUndo(path));
      Store(*path, number);
      FHost.SetPageDataChanged();
      changed = true;
    }
  }
  // Read back from the path on each outcome, so the box drops a refused, rounded or raised entry
  // and shows the number now in force.
  Box->SetValue(Stored(*path));
  return changed;
}

bool TPageDepositionPath::CommitMaterial() {
  TDepositionPath* path = ActivePath();
  if (!path || !path->Materials()) return false;
  // The two index lambdas must stay a matching pair: one adds 1 for comparison with the box, the
  // other takes it off to store. With 3 materials, typing 4 stores index 3, one past the last
  // existing item.
  return CommitRecordNumber(
      edtFlowPathMaterial, path->Materials()->Count(), &MaterialRangeText,
      [](const TDepositionPath& P) { return P.MaterialIndex() + 1; },
      [this](TDepositionPath* P) { return std::make_shared<TUndoDepositionPathMaterial>(edtFlowPathMaterial, P); },
      [](TDepositionPath& P, int Number) { P.SetMaterialIndex(Number - 1); });
}

bool TPageDepositionPath::CommitRaiseElev() {
  TDepositionPath* path = ActivePath();
  if (!path || !path->RaiseElevations() || edtFlowPathMaterial->text().isEmpty()) return false;
  // The path itself holds the raise number as shown, so it goes in and out without a shift: typing
  // 2 stores 2.
  return CommitRecordNumber(
      edtFlowPathRaiseData, path->RaiseElevations()->Count(), &RaiseElevRangeText,
      [](const TDepositionPath& P) { return P.RaiseElevNo(); },
      [this](TDepositionPath* P) { return std::make_shared<TUndoDepositionPathRaiseElev>(edtFlowPathRaiseData, P); },
      [](TDepositionPath& P, int Number) { P.SetRaiseElevNo(Number); });
}
