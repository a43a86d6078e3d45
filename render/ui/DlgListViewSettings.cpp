/*
 * Adds a page for one drawn list to the base view dialog, with its own button in the navigation
 * strip. Controls are filled from the list before their signals are connected, so opening the
 * dialog writes nothing back. A user's change is then written straight into the list or its paint
 * options, and the inherited InvalidateView redraws and marks the data changed.
 */
#include "render/ui/DlgListViewSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "render/IRender.h"
#include "render/ListDataVisual.h"
#include "render/RenderOptions.h"
#include "render/ui/DlgEditPen.h"

TDlgListViewSettings::TDlgListViewSettings(QWidget* AOwner, IView* AView, const std::vector<TGLGrid*>& AGrids,
                                           IRender* AList)
    : TDlgViewSettings(AOwner, AView, AGrids), FList(AList) {
  actStyle = new QAction(QStringLiteral("Style"), this);
  actStyle->setCheckable(true);
  actStyle->setProperty("category", QStringLiteral("Navigation"));
  btnData = new QToolButton(NavigationStrip);
  btnData->setDefaultAction(actStyle);
  btnData->setToolButtonStyle(Qt::ToolButtonTextOnly);
  btnData->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* navigation = static_cast<QVBoxLayout*>(NavigationStrip->layout());
  // The strip ends in a stretch, so inserting at count - 1 keeps the buttons together at the top:
  // with the Axes button and the stretch, count is 2 and this one goes in at index 1.
  navigation->insertWidget(navigation->count() - 1, btnData);

  tsStyle = new QWidget(pcOptions);
  pcOptions->addWidget(tsStyle);
  chkVisibleList = new QCheckBox(QStringLiteral("Visible"), tsStyle);
  btnStringPen = new QPushButton(QStringLiteral("Pen..."), tsStyle);
  btnStringPen->setAutoDefault(false);
  spnSize = new QSpinBox(tsStyle);
  spnSize->setRange(1, 50);
  auto* page = new QFormLayout(tsStyle);
  page->addRow(chkVisibleList);
  page->addRow(btnStringPen);
  page->addRow(QStringLiteral("Point Size"), spnSize);

  chkVisibleList->setChecked(FList && FList->GetVisible());
  const TRenderOptionsNode* node = NodeOptions();
  // The box clamps to its range of 1 to 50. A node of size 60 shows as 50 but keeps 60 until the
  // user edits the box, since the change signal is connected only further down.
  if (node) spnSize->setValue(node->Size);
  spnSize->setEnabled(node != nullptr);
  btnStringPen->setEnabled(PaintOptions() != nullptr);
  chkVisibleList->setEnabled(FList != nullptr);
  actStyle->setEnabled(FList != nullptr);

  connect(actStyle, &QAction::triggered, this, [this] { actStyleExecute(); });
  // The base class already switches the page for actAxes; this second connection only releases the
  // Style button.
  connect(actAxes, &QAction::triggered, this, [this] { actStyle->setChecked(false); });
  connect(chkVisibleList, &QCheckBox::clicked, this, [this] { chkVisibleListClick(); });
  connect(spnSize, &QSpinBox::valueChanged, this, [this] { spnSizeChange(); });
  connect(btnStringPen, &QPushButton::clicked, this, [this] { btnStringPenClick(); });
  DataChanged = false;
}

TRenderOptions* TDlgListViewSettings::PaintOptions() const {
  auto* list = dynamic_cast<TListDataVisual*>(FList);
  return list ? list->PaintOptions() : nullptr;
}

// A dynamic_cast of nullptr gives nullptr, so one test of the result covers no list, a list of
// another kind and options that are not node options.
TRenderOptionsNode* TDlgListViewSettings::NodeOptions() const { return dynamic_cast<TRenderOptionsNode*>(PaintOptions()); }

void TDlgListViewSettings::chkVisibleListClick() {
  if (!FList) return;
  FList->SetVisible(chkVisibleList->isChecked());
  InvalidateView();
}

void TDlgListViewSettings::spnSizeChange() {
  TRenderOptionsNode* node = NodeOptions();
  if (!node || node->Size == spnSize->value()) return;
  node->Size = spnSize->value();
  InvalidateView();
}

void TDlgListViewSettings::btnStringPenClick() {
  TRenderOptions* options = PaintOptions();
  if (!options) return;
  // The dialog edits the list's own pen through this pointer.
  TDlgEditPen dialog(this, &options->Pen, [this] { InvalidateView(); });
  dialog.exec();
  InvalidateView();
}

void TDlgListViewSettings::actStyleExecute() {
  if (pcOptions->currentWidget() != tsStyle) pcOptions->setCurrentWidget(tsStyle);
  // A click on a checkable action toggles it, so clicking the button of the page already shown
  // would switch it off; this puts it back. setChecked does not emit triggered, so the handlers do
  // not call each other.
  actStyle->setChecked(true);
  actAxes->setChecked(false);
}
