// "View Settings" of a 2D or plan view: the background colour and, for the
// X and Y axes of the view's first axes grid, the axis line, title and value
// texts with their pens and fonts, and the grid lines with their interval.
// Every change goes to the live view objects at once and the view redraws;
// there is no Cancel, "Ok" only closes. Descendant dialogs (list, terrain
// and stage-capacity views) add pages and override the virtual steps; one
// that overrides them calls Initialise() at the end of its constructor.
//
// Group boxes are tri-state: unchecked when no enabled box of the group is
// checked, checked when all are, grayed otherwise.
#pragma once

#include <QDialog>
#include <vector>

class IAxis;
class IView;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class TColourBox;
class TFmeGridViewSettings;
class TGLGrid;

class TDlgViewSettings : public QDialog {
 public:
  // No help viewer is installed: Help closes the dialog with this result.
  static constexpr int HelpResult = 9;

  // AGrid must hold at least one grid (it may be nullptr); AView may be
  // nullptr (nothing redraws then).
  TDlgViewSettings(QWidget* AOwner, IView* AView, const std::vector<TGLGrid*>& AGrid);

  // --- Virtual steps

  // Background colour, axis boxes, the group and "Axes Visible" states.
  virtual void ViewToControls();
  // Unchecked when both groups are, checked when both are, else grayed.
  virtual Qt::CheckState AxesState();
  virtual void InitialiseGridFrames();
  // Redraws the view; marks the data changed.
  virtual void InvalidateView();
  // Grid lines and the axis's line and value texts rebuilt, then a redraw.
  virtual void UpdateXAxis();
  virtual void UpdateYAxis();
  virtual void ShowFirstPage();
  // Checked: every box on; unchecked: every box off; grayed: nothing.
  virtual void SetAxesVisible(Qt::CheckState State);
  virtual void SetAxesChecked(bool Value);
  // Every enabled box of the group (and the grid's) on or off; the group's
  // box then shows its state.
  virtual void SetXAxisVisible(bool Value);
  virtual void SetYAxisVisible(bool Value);
  virtual int XAxisEnabledCount();
  virtual int XAxisCheckedCount();
  virtual int YAxisEnabledCount();
  virtual int YAxisCheckedCount();

  Qt::CheckState XAxisState() { return CheckStateOf(XAxisEnabledCount(), XAxisCheckedCount()); }
  Qt::CheckState YAxisState() { return CheckStateOf(YAxisEnabledCount(), YAxisCheckedCount()); }
  static Qt::CheckState CheckStateOf(int EnabledCount, int CheckedCount);
  // The first grid's axes; nullptr without one.
  IAxis* XAxis() const;
  IAxis* YAxis() const;

  // --- Handlers of descendant pages
  void btnXAxisGridPenClick();
  void btnYAxisGridPenClick();
  void btnAxesPenClick();

  // Controls
  QToolButton* btnAxes;
  QAction* actAxes;
  QStackedWidget* pcOptions;
  QWidget* tsAxes;
  QLabel* lblBackground;
  TColourBox* colBackground;
  QGroupBox* grpXAxis;
  QCheckBox* chkXAxis;
  QPushButton* btnXAxisPen;
  QCheckBox* chkXAxisLabel;
  QPushButton* btnXAxisLabelFont;
  QCheckBox* chkXAxisValues;
  QPushButton* btnXAxisValuesFont;
  QCheckBox* chkXAxisVisible;
  TFmeGridViewSettings* FmeXGrid0Settings;
  QGroupBox* grpYAxis;
  QCheckBox* chkYAxis;
  QPushButton* btnYAxisPen;
  QCheckBox* chkYAxisLabel;
  QPushButton* btnYAxisLabelFont;
  QCheckBox* chkYAxisValues;
  QPushButton* btnYAxisValuesFont;
  QCheckBox* chkYAxisVisible;
  TFmeGridViewSettings* FmeYGrid0Settings;
  QCheckBox* chkAxesVisible;
  QPushButton* btnOk;
  QPushButton* btnHelp;

  std::vector<TGLGrid*> FGrid;
  IView* View;
  bool XGridSpacingChanged = false;
  bool YGridSpacingChanged = false;
  bool AxesChanged = false;
  bool DataChanged = false;

 protected:
  // The construction steps after the controls exist: fill them, clear the
  // change flags, show the first page, bind the grid frames.
  void Initialise();
  // The side of the navigation strip; descendants add their buttons there.
  QWidget* NavigationStrip;
  // A group's "Visible" box, then "Axes Visible", then a redraw.
  void UpdateXAxisState() { UpdateAxisState(true); }
  void UpdateYAxisState() { UpdateAxisState(false); }

 private:
  struct TAxisControls {
    QCheckBox* Axis;
    QPushButton* Pen;
    QCheckBox* Label;
    QPushButton* LabelFont;
    QCheckBox* Values;
    QPushButton* ValuesFont;
    QCheckBox* Visible;
    TFmeGridViewSettings* Grid;
  };
  TAxisControls Controls(bool X) const;
  IAxis* AxisOf(bool X) const;
  QGroupBox* NewAxisGroup(const QString& Title, bool X);
  void AxisToControls(bool X);
  void SetAxisVisible(bool X, bool Value);
  int EnabledCount(bool X);
  int CheckedCount(bool X);
  void UpdateAxisState(bool X);
  void chkAxisClick(bool X);
  void chkLabelClick(bool X);
  void chkValuesClick(bool X);
  void chkGroupVisibleClick(bool X);
  void chkAxesVisibleClick();
  void btnPenClick(bool X);
  void btnFontClick(bool X, bool Label);
  void colBackgroundChange();
  void actAxesExecute();
};
