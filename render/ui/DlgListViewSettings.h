// "View Settings" of a view of data lists: the base dialog's axes page and
// a "Style" page for the list drawn (whether it is drawn, its pen, the size
// of its points). Each change goes to the list at once and the view
// redraws. A list without node paint options has no point size to show:
// the box is off.
#pragma once

#include "render/ui/DlgViewSettings.h"

class IRender;
class QSpinBox;
class TRenderOptions;
class TRenderOptionsNode;

class TDlgListViewSettings : public TDlgViewSettings {
 public:
  // List may be nullptr (an empty view): the style page is then off.
  TDlgListViewSettings(QWidget* AOwner, IView* AView, const std::vector<TGLGrid*>& AGrids, IRender* AList);

  IRender* List() const { return FList; }
  void SetList(IRender* Value) { FList = Value; }

  void chkVisibleListClick();
  void spnSizeChange();
  void btnStringPenClick();
  void actStyleExecute();

  QToolButton* btnData;
  QAction* actStyle;
  QWidget* tsStyle;
  QCheckBox* chkVisibleList;
  QPushButton* btnStringPen;
  QSpinBox* spnSize;

 private:
  // The list's paint options, nullptr without them.
  TRenderOptions* PaintOptions() const;
  TRenderOptionsNode* NodeOptions() const;

  IRender* FList;
};
