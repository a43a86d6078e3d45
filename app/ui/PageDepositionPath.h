// "Deposition Path Data": the definition page of the active deposition path.
// Whether the path deposits, the material and raise-elevation record it
// uses (by number), its place in the deposition order, an elevation offset,
// the least and greatest slopes its vector may take and whether its raise
// extends to the start and end elevations. Every edit but "Active" is one
// undo item and marks the path changed (its vector is made again); filling
// the page records nothing.
//
// A material or raise number may name the next new item (count + 1), which
// is then made; a larger number is refused with a message and the box shows
// the path's number again.
#pragma once

#include <QWidget>
#include <functional>

#include "app/ui/DepositionPageHost.h"
#include "core/Undo.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class TDepositionPath;
class TNumberBox;

class TPageDepositionPath : public QWidget {
 public:
  TPageDepositionPath(IDepositionPageHost& AHost, QWidget* AParent = nullptr);

  // The host's data list when it is a deposition path.
  TDepositionPath* ActivePath() const;

  // --- Fill and enabling
  void GetDepositionPathData();
  // The material, raise, offset and slope boxes, the slope and extend check
  // boxes ("Active" and the order stay enabled).
  void EnablePathPage(bool Enabled);

  // --- Handlers: True when the path changed
  bool chkPathActiveClick();
  bool chkExtendStartNodeClick();
  bool chkExtendEndNodeClick();
  bool chkFlowPathMinSlopeClick();
  bool chkFlowPathMaxSlopeClick();
  bool CommitElevationOffset();
  // Number - 1, at least 0; up to the material count + 1.
  bool CommitMaterial();
  // At least 1; up to the record count + 1.
  bool CommitRaiseElev();
  bool CommitMinSlope();
  bool CommitMaxSlope();
  bool CommitDepositionOrder();

  static QString MaterialRangeText(int Count);
  static QString RaiseElevRangeText(int Count);

  QCheckBox* chkPathActive;
  QLabel* lblFlowPathMaterial;
  TNumberBox* edtFlowPathMaterial;
  QLabel* lblFlowPathRaiseData;
  TNumberBox* edtFlowPathRaiseData;
  QLabel* lblPathDepositionOrder;
  TNumberBox* edtPathDepositionOrder;
  QGroupBox* gbElevationSlope;
  QLabel* lblElevationOffset;
  TNumberBox* edtElevationOffset;
  QCheckBox* chkFlowPathMinSlope;
  TNumberBox* edtFlowPathMinSlope;
  QCheckBox* chkFlowPathMaxSlope;
  TNumberBox* edtFlowPathMaxSlope;
  QGroupBox* gbExtend;
  QCheckBox* chkExtendStartNode;
  QCheckBox* chkExtendEndNode;

 private:
  // A check box edit: when Value differs from Stored, its undo item, Store,
  // the path changed.
  bool CommitCheck(QCheckBox* Box, bool Stored, const std::function<void(TDepositionPath&, bool)>& Store);
  // A number box edit: when Value differs from Stored, MakeUndo's item,
  // Store; MarkPath also marks the path changed. The box shows Shown after.
  bool CommitNumber(TNumberBox* Box, double Stored, double Value, const std::function<IUndoPtr(TDepositionPath*)>& MakeUndo,
                    const std::function<void(TDepositionPath&, double)>& Store, bool MarkPath);
  // A material or raise number typed in Box: at least 1; up to Count + 1,
  // else refused with RangeText(Count + 1). The box shows the stored number
  // after.
  bool CommitRecordNumber(TNumberBox* Box, int Count, QString (*RangeText)(int),
                          const std::function<int(const TDepositionPath&)>& Stored,
                          const std::function<IUndoPtr(TDepositionPath*)>& MakeUndo,
                          const std::function<void(TDepositionPath&, int)>& Store);

  IDepositionPageHost& FHost;
  int FFilling = 0;
};
