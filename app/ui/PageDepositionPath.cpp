#include "app/ui/PageDepositionPath.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/Platform.h"
#include "core/ui/NumberBox.h"
#include "deposition/geometry/DepositionPath.h"
#include "deposition/geometry/ui/UndoDepositionControls.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/RaiseElev.h"

namespace PageDepositionPathLayout {
class TFilling {
 public:
  explicit TFilling(int& ACount) : FCount(ACount) { ++FCount; }
  ~TFilling() { --FCount; }
  TFilling(const TFilling&) = delete;
  TFilling& operator=(const TFilling&) = delete;

 private:
  int& FCount;
};

TNumberBox* NumberBox(QWidget* Parent, const char* Format) {
  auto* box = new TNumberBox(Parent);
  box->SetDisplayFormat(QString::fromLatin1(Format));
  return box;
}

// A typed whole number, kept within the range of int.
int WholeNumber(double Value) { return static_cast<int>(std::clamp(std::round(Value), -2147483647.0, 2147483647.0)); }
}  // namespace PageDepositionPathLayout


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

  const auto onCheck = [this](QCheckBox* Box, bool (TPageDepositionPath::*Handler)()) {
    connect(Box, &QCheckBox::toggled, this, [this, Handler] {
      if (FFilling == 0) (this->*Handler)();
    });
  };
  onCheck(chkPathActive, &TPageDepositionPath::chkPathActiveClick);
  onCheck(chkExtendStartNode, &TPageDepositionPath::chkExtendStartNodeClick);
  onCheck(chkExtendEndNode, &TPageDepositionPath::chkExtendEndNodeClick);
  onCheck(chkFlowPathMinSlope, &TPageDepositionPath::chkFlowPathMinSlopeClick);
  onCheck(chkFlowPathMaxSlope, &TPageDepositionPath::chkFlowPathMaxSlopeClick);
  const auto onBox = [this](TNumberBox* Box, bool (TPageDepositionPath::*Commit)()) {
    connect(Box, &QLineEdit::editingFinished, this, [this, Commit] {
      if (FFilling == 0) (this->*Commit)();
    });
  };
  onBox(edtElevationOffset, &TPageDepositionPath::CommitElevationOffset);
  onBox(edtFlowPathMaterial, &TPageDepositionPath::CommitMaterial);
  onBox(edtFlowPathRaiseData, &TPageDepositionPath::CommitRaiseElev);
  onBox(edtFlowPathMinSlope, &TPageDepositionPath::CommitMinSlope);
  onBox(edtFlowPathMaxSlope, &TPageDepositionPath::CommitMaxSlope);
  onBox(edtPathDepositionOrder, &TPageDepositionPath::CommitDepositionOrder);
}

TDepositionPath* TPageDepositionPath::ActivePath() const {
  return dynamic_cast<TDepositionPath*>(FHost.PageDataList());
}

QString TPageDepositionPath::MaterialRangeText(int Count) {
  return QStringLiteral("The material number must be from 1 to %1.").arg(Count);
}

QString TPageDepositionPath::RaiseElevRangeText(int Count) {
  return QStringLiteral("The raise elevation number must be from 1 to %1.").arg(Count);
}

void TPageDepositionPath::Push(const IUndoPtr& Item) {
  TUndoRedo& undoRedo = FHost.PageUndoRedo();
  if (undoRedo.Enabled()) undoRedo.Add(Item);
}

// --- Fill and enabling

void TPageDepositionPath::GetDepositionPathData() {
  TDepositionPath* path = ActivePath();
  if (!path) return;
  const TUndoSuspend suspend(FHost.PageUndoRedo());
  const PageDepositionPathLayout::TFilling filling(FFilling);
  chkPathActive->setChecked(path->Enabled());
  chkExtendStartNode->setChecked(path->ExtendStartElevation());
  chkExtendEndNode->setChecked(path->ExtendEndElevation());
  edtFlowPathRaiseData->SetValue(path->RaiseElevNo());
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
  Push(std::make_shared<TUndoDepositionPathCheckBox>(Box, path));
  Store(*path, Box->isChecked());
  path->SetDataChanged(true);
  FHost.SetPageDataChanged();
  return true;
}

bool TPageDepositionPath::chkExtendStartNodeClick() {
  TDepositionPath* path = ActivePath();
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
  const bool changed = !std::isnan(Value) && !PageValuesEqual(Stored, Value);
  if (changed) {
    Push(MakeUndo(path));
    Store(*path, Value);
    if (MarkPath) path->SetDataChanged(true);
    FHost.SetPageDataChanged();
  }
  Box->SetValue(changed ? Value : Stored);
  return changed;
}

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
  const double order = std::isnan(value) ? value : static_cast<double>(static_cast<float>(std::fabs(value)));
  return CommitNumber(
      edtPathDepositionOrder, path->DepositionOrder(), order,
      [this](TDepositionPath* P) { return std::make_shared<TUndoDepositionPathOrder>(edtPathDepositionOrder, P); },
      [](TDepositionPath& P, double V) { P.SetDepositionOrder(static_cast<float>(V)); }, true);
}

bool TPageDepositionPath::CommitMaterial() {
  TDepositionPath* path = ActivePath();
  if (!path || !path->Materials()) return false;
  const double value = edtFlowPathMaterial->Value();
  const int before = path->MaterialIndex() + 1;
  // Number 0 (or less) names the first material.
  const int number = std::isnan(value) ? before : std::max(1, PageDepositionPathLayout::WholeNumber(value));
  bool changed = false;
  if (number != before) {
    const int count = path->Materials()->Count();
    if (number > count + 1) {
      MessageDlg(MaterialRangeText(count + 1), mtError, {mbOK});
    } else {
      Push(std::make_shared<TUndoDepositionPathMaterial>(edtFlowPathMaterial, path));
      path->SetMaterialIndex(number - 1);
      FHost.SetPageDataChanged();
      changed = true;
    }
  }
  edtFlowPathMaterial->SetValue(path->MaterialIndex() + 1);
  return changed;
}

bool TPageDepositionPath::CommitRaiseElev() {
  TDepositionPath* path = ActivePath();
  if (!path || !path->RaiseElevations() || edtFlowPathMaterial->text().isEmpty()) return false;
  const double value = edtFlowPathRaiseData->Value();
  const int before = path->RaiseElevNo();
  const int number = std::isnan(value) ? before : std::max(1, PageDepositionPathLayout::WholeNumber(value));
  bool changed = false;
  if (number != before) {
    const int count = path->RaiseElevations()->Count();
    if (number > count + 1) {
      MessageDlg(RaiseElevRangeText(count + 1), mtError, {mbOK});
    } else {
      Push(std::make_shared<TUndoDepositionPathRaiseElev>(edtFlowPathRaiseData, path));
      path->SetRaiseElevNo(number);
      FHost.SetPageDataChanged();
      changed = true;
    }
  }
  edtFlowPathRaiseData->SetValue(path->RaiseElevNo());
  return changed;
}
