// "View Settings" of the four-quadrant stage-capacity graph
// (views/GLRenderSC.h). On top of the base dialog's X and Y groups, which
// here are the positive half-axes, it has a negative X and a negative Y
// group and a grid frame for every quadrant ("Grid (Quadrant 1)" is
// quadrant 0), an "Axis Parameters" page that chooses the quantity of each
// half-axis and types its range, and a "Style" page for the result curve.
// Every change goes to the live graph at once and the view redraws; there
// is no cancel. The page showing when a dialog closes is the page the next
// one opens on, for the rest of the run.
//
// A half-axis is drawn in two quadrants: "Axis" shows or hides both, and a
// pen edited on one is copied to the other. Titles and numbers of the
// positive half-axes belong to quadrant 0, of the negative ones to
// quadrant 2.
//
// Without results attached the graph has only its axes: the "Axis
// Parameters" and "Style" pages are then off.
#pragma once

#include "render/IStageCapacityData.h"
#include "render/ui/DlgViewSettings.h"

class IGLRenderSC;
class QComboBox;
class QSpinBox;

class TDlgSCViewSettings : public TDlgViewSettings {
 public:
  // AGrid holds the four quadrant grids in quadrant order.
  TDlgSCViewSettings(QWidget* AOwner, IView* AView, const std::vector<TGLGrid*>& AGrid, IGLRenderSC* ARD,
                     IStageCapacityData* AListRaiseFill);
  // Remembers the page showing.
  ~TDlgSCViewSettings() override;

  // --- Virtual steps of the base
  void ViewToControls() override;
  Qt::CheckState AxesState() override;
  void InitialiseGridFrames() override;
  void UpdateXAxis() override;
  void UpdateYAxis() override;
  void ShowFirstPage() override;
  void SetAxesVisible(Qt::CheckState State) override;
  void SetAxesChecked(bool Value) override;
  void SetXAxisVisible(bool Value) override;
  void SetYAxisVisible(bool Value) override;
  int XAxisEnabledCount() override;
  int XAxisCheckedCount() override;
  int YAxisEnabledCount() override;
  int YAxisCheckedCount() override;

  // --- The negative groups
  virtual int XNegAxisCheckedCount();
  virtual int YNegAxisCheckedCount();
  virtual int XNegAxisEnabledCount();
  virtual int YNegAxisEnabledCount();
  Qt::CheckState XNegAxisState() { return CheckStateOf(XNegAxisEnabledCount(), XNegAxisCheckedCount()); }
  Qt::CheckState YNegAxisState() { return CheckStateOf(YNegAxisEnabledCount(), YNegAxisCheckedCount()); }
  void SetXNegAxisVisible(bool Value);
  void SetYNegAxisVisible(bool Value);
  void UpdateXNegAxisState();
  void UpdateYNegAxisState();

  // --- Commands (the handlers of the controls)
  // The pen of the half-axis's first quadrant, copied to its second after
  // every change.
  void EditAxisPen(TStageCapacityAxis Axis);
  // A quantity chosen for a half-axis: stored in the results' options, the
  // half-axis's two axes become date or number axes, the curves rebuilt.
  void ParameterChange(TStageCapacityAxis Axis);
  // Asks for the half-axis's range (dates for the date quantity) and
  // writes it into both of its quadrants; a cancelled question changes
  // nothing.
  void DataRange(TStageCapacityAxis Axis);
  void actParametersExecute();
  void actStyleExecute();
  void chkVisibleListClick();
  void btnStringPenClick();
  void spnSizeChange();

  // The page index the next dialog opens on: 0 "Axes", 1 "Parameters",
  // 2 "Style".
  static int LastPage();
  static void SetLastPage(int Value);
  int CurrentPage() const;

  // Controls of the negative groups
  QGroupBox* grpXAxisNeg;
  QCheckBox* chkXAxisNeg;
  QPushButton* btnXAxisNegPen;
  QCheckBox* chkXAxisNegLabel;
  QPushButton* btnXAxisNegLabelFont;
  QCheckBox* chkXAxisNegValues;
  QPushButton* btnXAxisNegValuesFont;
  QCheckBox* chkNegXAxisVisible;
  TFmeGridViewSettings* FmeXGridQ2;
  TFmeGridViewSettings* FmeXGridQ3;
  QGroupBox* grpYAxisNeg;
  QCheckBox* chkYAxisNeg;
  QPushButton* btnYAxisNegPen;
  QCheckBox* chkYAxisNegLabel;
  QPushButton* btnYAxisNegLabelFont;
  QCheckBox* chkYAxisNegValues;
  QPushButton* btnYAxisNegValuesFont;
  QCheckBox* chkNegYAxisVisible;
  TFmeGridViewSettings* FmeYGridQ3;
  TFmeGridViewSettings* FmeYGridQ4;
  // Added to the positive groups
  TFmeGridViewSettings* FmeXGridQ4;
  TFmeGridViewSettings* FmeYGridQ2;

  // Pages
  QToolButton* btnParameters;
  QAction* actParameters;
  QWidget* tsParameters = nullptr;
  QComboBox* cbxParamXAxisPos;
  QComboBox* cbxParamXAxisNeg;
  QComboBox* cbxParamYAxisPos;
  QComboBox* cbxParamYAxisNeg;
  QPushButton* btnDataRangeXPos;
  QPushButton* btnDataRangeXNeg;
  QPushButton* btnDataRangeYPos;
  QPushButton* btnDataRangeYNeg;
  QToolButton* btnStyle;
  QAction* actStyle;
  QWidget* tsStyle = nullptr;
  QCheckBox* chkVisibleList;
  QPushButton* btnStringPen;
  QSpinBox* spnSize;

  IGLRenderSC* RD;
  IStageCapacityData* FListRaiseFill;

  static constexpr int HelpContext = 242;

 private:
  struct TNegControls {
    QCheckBox* Axis;
    QCheckBox* Label;
    QCheckBox* Values;
    QCheckBox* Visible;
    TFmeGridViewSettings* Grid1;
    TFmeGridViewSettings* Grid2;
  };
  TNegControls NegControls(bool X) const;
  QGroupBox* NewNegGroup(bool X);
  QToolButton* NewPageButton(QAction* Action);
  // The axis of quadrant Index across (X) or up; nullptr without one.
  IAxis* QuadAxis(int Index, bool X) const;
  // The quadrants a half-axis is drawn in, the one that owns its pen first.
  static std::array<int, 2> Quadrants(TStageCapacityAxis Axis);
  static bool IsX(TStageCapacityAxis Axis) { return Axis == scaXPos || Axis == scaXNeg; }
  QComboBox* ParameterBox(TStageCapacityAxis Axis) const;
  void NegAxisToControls(bool X);
  int NegEnabledCount(bool X);
  int NegCheckedCount(bool X);
  void chkNegAxisClick(bool X);
  void chkNegTextClick(bool X, bool Label);
  void btnNegFontClick(bool X, bool Label);
  void ShowPage(int Index);
};
