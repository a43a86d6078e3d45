// The grid part of an axis in the view-settings dialogs: whether the grid
// lines across the axis show, automatic or manual interval, the interval
// and the grid pen. Changes go to the live axis at once; the view redraws
// through the invalidate procedure.
#pragma once

#include <QWidget>
#include <functional>

class IAxis;
class QCheckBox;
class QLabel;
class QPushButton;
class TGLGrid;
class TNumberBox;

enum TGridDirection : uint8_t { gdNone, gdX, gdY };

class TFmeGridViewSettings : public QWidget {
 public:
  explicit TFmeGridViewSettings(QWidget* Parent = nullptr);

  // The direction, then the grid (filling the controls, before the
  // procedures are set, so filling calls none), then the procedures.
  void SetData(TGridDirection ADirection, TGLGrid* AGrid, std::function<void()> AInvalidateView,
               std::function<void()> AUpdateState);
  // 1 when "Grid" is enabled (and checked), else 0.
  int GetCheckedCount() const;
  int GetEnabledCount() const;
  // Checks or clears "Grid" when it is enabled.
  void SetGridVisible(bool Value);
  // The axis's grid flag; False without an axis.
  bool GridVisible() const;
  // The grid's X axis for gdX, its Y axis for gdY; nullptr for gdNone.
  IAxis* GetAxis() const;
  IAxis* GetNormalAxis() const;

  // Rebuilds the grid lines and the axis's value texts, then redraws.
  virtual void RefreshGrid();
  // A typed interval becomes the manual interval while "Auto Interval" is
  // off; True when it did.
  virtual bool ApplyInterval();

  QCheckBox* chkVisible;
  QCheckBox* chkAutoInterval;
  QLabel* lblInterval;
  TNumberBox* edtInterval;
  QPushButton* btnPen;
  // Leaving the interval box applies the interval (Enter and "=" always do).
  bool ApplyOnExit = true;
  bool DataChanged = false;
  std::function<void()> UpdateState;
  std::function<void()> InvalidateView;

 protected:
  bool eventFilter(QObject* Object, QEvent* Event) override;

 private:
  void AxisToControls();
  void chkVisibleClick();
  void chkAutoIntervalClick();
  void btnPenClick();
  void DoInvalidateView();

  TGridDirection FDirection = gdNone;
  TGLGrid* FGrid = nullptr;
};
