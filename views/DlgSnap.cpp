/*
 * Builds the two snap dialogs and moves their settings between check boxes and snapper. The
 * constructors stack the pages beside a strip of checkable actions, and triggering an action shows
 * its page and marks it in the strip, so both stay in step. Once the controls of the class being
 * built exist, GetData fills the boxes and ShowPage triggers the action for the remembered index.
 * OK writes the boxes back before accepting; accepting and rejecting both pass through done, which
 * stores the page index.
 */
#include "views/DlgSnap.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "geometry/SnapGraph.h"
#include "views/SnapDTM.h"

namespace DlgSnapLayout {

// The boxes arrive without a parent; setParent makes the group their owner, so they are deleted
// with it. The closing stretch keeps them together at the left.
QGroupBox* Group(const QString& Title, QWidget* Parent, std::initializer_list<QCheckBox*> Boxes) {
  auto* group = new QGroupBox(Title, Parent);
  auto* layout = new QHBoxLayout(group);
  for (QCheckBox* box : Boxes) {
    box->setParent(group);
    layout->addWidget(box);
  }
  layout->addStretch(1);
  return group;
}

// Groups built with a null parent get their owner here, as the boxes do in Group.
QWidget* Page(QWidget* Parent, std::initializer_list<QWidget*> Items) {
  auto* page = new QWidget(Parent);
  auto* layout = new QVBoxLayout(page);
  for (QWidget* item : Items) {
    item->setParent(page);
    layout->addWidget(item);
  }
  layout->addStretch(1);
  return page;
}

}  // namespace DlgSnapLayout

// One function-local static serves both classes, and the returned reference lets FormClose assign
// to it. It holds a bare index, not a page: a 2 stored by the terrain dialog opens the graph
// dialog on General, and a 1 stored on the graph's View opens the terrain dialog on DTM.
int& TDlgSnap::RememberedPage() {
  static int page = 0;
  return page;
}

TDlgSnap::TDlgSnap(QWidget* AOwner, TSnapGraph* ASnapGraph) : TDlgSnap(AOwner, ASnapGraph, true) {}

// AFill is false when a descendant is being built. A virtual call made here would reach only this
// class's GetData and ShowPage, because the descendant's part and its boxes do not exist yet.
TDlgSnap::TDlgSnap(QWidget* AOwner, TSnapGraph* ASnapGraph, bool AFill) : QDialog(AOwner), FSnapGraph(ASnapGraph) {
  using namespace DlgSnapLayout;
  setWindowTitle(QStringLiteral("Snap Settings"));
  chkGeneralNodes = new QCheckBox(QStringLiteral("Nodes"));
  chkTwoDLineNodes = new QCheckBox(QStringLiteral("Node"));
  chkTwoDLineNormal = new QCheckBox(QStringLiteral("Line"));
  chkThreeDLineNodes = new QCheckBox(QStringLiteral("Node"));
  chkThreeDLineNormal = new QCheckBox(QStringLiteral("Line"));
  chkZoomIn = new QCheckBox(QStringLiteral("Zoom In"));
  chkZoomOut = new QCheckBox(QStringLiteral("Zoom Out"));
  chkZoomWindow = new QCheckBox(QStringLiteral("Zoom Window"));

  pcSnap = new QStackedWidget(this);
  tsGeneral = Page(pcSnap, {chkGeneralNodes, Group(QStringLiteral("Two Dimensional Line"), nullptr, {chkTwoDLineNodes, chkTwoDLineNormal}),
                            Group(QStringLiteral("Three Dimensional Line"), nullptr, {chkThreeDLineNodes, chkThreeDLineNormal})});
  tsView = Page(pcSnap, {chkZoomIn, chkZoomOut, chkZoomWindow});
  pcSnap->addWidget(tsGeneral);
  pcSnap->addWidget(tsView);

  FNavigation = new QWidget(this);
  auto* navigation = new QVBoxLayout(FNavigation);
  navigation->setContentsMargins(0, 0, 0, 0);
  navigation->addStretch(1);
  btnGeneral = AddNavigation(actGeneral, QStringLiteral("General"), tsGeneral);
  btnView = AddNavigation(actView, QStringLiteral("View"), tsView);

  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnHelp = new QPushButton(QStringLiteral("&Help"), this);
  // Push buttons in a dialog are auto-default and would take Enter while focused; switching that
  // off leaves Enter to OK.
  for (QPushButton* button : {btnCancel, btnHelp}) button->setAutoDefault(false);
  auto* pnlButtons = new QHBoxLayout;
  pnlButtons->addStretch(1);
  pnlButtons->addWidget(btnOK);
  pnlButtons->addWidget(btnCancel);
  pnlButtons->addWidget(btnHelp);
  auto* body = new QHBoxLayout;
  body->addWidget(FNavigation);
  body->addWidget(pcSnap, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addLayout(pnlButtons);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
  if (AFill) {
    GetData();
    ShowPage();
  }
}

// Action is a reference to the caller's member, so that member is set by the time the call returns
// and ShowPage can trigger it.
QToolButton* TDlgSnap::AddNavigation(QAction*& Action, const QString& Caption, QWidget* Page) {
  Action = new QAction(Caption, this);
  Action->setCheckable(true);
  auto* button = new QToolButton(FNavigation);
  button->setDefaultAction(Action);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* layout = static_cast<QVBoxLayout*>(FNavigation->layout());
  // The stretch is the last item of the strip, so count - 1 is the place just before it. With only
  // the stretch, count is 1 and General goes in at 0; View then goes in at 1.
  layout->insertWidget(layout->count() - 1, button);
  // The handler outlives this call, so it captures a copy of the pointer rather than the reference
  // parameter.
  QAction* action = Action;
  connect(action, &QAction::triggered, this, [this, action, Page] {
    pcSnap->setCurrentWidget(Page);
    // Clicking the action of the page already showing toggles it off first; this loop checks it
    // again and clears the others. setChecked does not emit triggered, so the handler is not
    // re-entered.
    for (QAction* other : findChildren<QAction*>()) other->setChecked(other == action);
  });
  return button;
}

void TDlgSnap::GetData() {
  // Without a snapper the boxes keep their initial unchecked state.
  if (!FSnapGraph) return;
  chkGeneralNodes->setChecked(FSnapGraph->SnapNode->SearchNodes());
  chkTwoDLineNodes->setChecked(FSnapGraph->Snap2DLine->SearchNodes());
  chkTwoDLineNormal->setChecked(FSnapGraph->Snap2DLine->SearchNormal());
  chkThreeDLineNodes->setChecked(FSnapGraph->Snap3DLine->SearchNodes());
  chkThreeDLineNormal->setChecked(FSnapGraph->Snap3DLine->SearchNormal());
  chkZoomIn->setChecked(FSnapGraph->View->ZoomIn);
  chkZoomOut->setChecked(FSnapGraph->View->ZoomOut);
  chkZoomWindow->setChecked(FSnapGraph->View->Zoom);
}

void TDlgSnap::SetData() {
  if (!FSnapGraph) return;
  FSnapGraph->SnapNode->SetSearchNodes(chkGeneralNodes->isChecked());
  FSnapGraph->Snap2DLine->SetSearchNodes(chkTwoDLineNodes->isChecked());
  FSnapGraph->Snap2DLine->SetSearchNormal(chkTwoDLineNormal->isChecked());
  FSnapGraph->Snap3DLine->SetSearchNodes(chkThreeDLineNodes->isChecked());
  FSnapGraph->Snap3DLine->SetSearchNormal(chkThreeDLineNormal->isChecked());
  FSnapGraph->View->ZoomIn = chkZoomIn->isChecked();
  FSnapGraph->View->ZoomOut = chkZoomOut->isChecked();
  FSnapGraph->View->Zoom = chkZoomWindow->isChecked();
}

// Going through the action, rather than setting the stack's page directly, also marks the button.
// An index other than 1 falls back to General.
void TDlgSnap::ShowPage() { (RememberedPage() == 1 ? actView : actGeneral)->trigger(); }

// The settings are written before accept, so a caller resumed by the dialog's result already finds
// them in the snapper.
void TDlgSnap::btnOKClick() {
  SetData();
  accept();
}

void TDlgSnap::FormClose() { RememberedPage() = pcSnap->currentIndex(); }

// accept and reject both end here, so the page is remembered after Cancel too.
void TDlgSnap::done(int Result) {
  FormClose();
  QDialog::done(Result);
}

// Passes false so that the base builds its controls without filling them; the two calls at the end
// then run this class's versions, with the DTM boxes in place.
TDlgSnapDTM::TDlgSnapDTM(QWidget* AOwner, TSnapDTM* ASnapDTM) : TDlgSnap(AOwner, ASnapDTM, false), FSnapDTM(ASnapDTM) {
  using namespace DlgSnapLayout;
  chkStringNode = new QCheckBox(QStringLiteral("Node"));
  chkStringNormal = new QCheckBox(QStringLiteral("Line"));
  chkSurfaceNodesNode = new QCheckBox(QStringLiteral("Node"));
  tsDTM = Page(pcSnap, {Group(QStringLiteral("Strings"), nullptr, {chkStringNode, chkStringNormal}),
                        Group(QStringLiteral("Surface Nodes"), nullptr, {chkSurfaceNodesNode})});
  // General 0, DTM 1, View 2.
  pcSnap->insertWidget(1, tsDTM);
  btnDTM = AddNavigation(actDTM, QStringLiteral("DTM"), tsDTM);
  // The strip in page order.
  auto* layout = static_cast<QVBoxLayout*>(FNavigation->layout());
  // AddNavigation put the button after View, at 2. removeWidget takes it out of the layout only,
  // the button itself stays alive, and inserting at 1 gives General, DTM, View, stretch.
  layout->removeWidget(btnDTM);
  layout->insertWidget(1, btnDTM);
  GetData();
  ShowPage();
}

void TDlgSnapDTM::GetData() {
  // The base fills the general and view boxes from the same snapper, passed to it by the
  // constructor.
  TDlgSnap::GetData();
  if (!FSnapDTM) return;
  chkStringNode->setChecked(FSnapDTM->SnapString->SearchNodes());
  chkStringNormal->setChecked(FSnapDTM->SnapString->SearchNormal());
  chkSurfaceNodesNode->setChecked(FSnapDTM->SnapSurface->SearchNodes());
}

void TDlgSnapDTM::SetData() {
  TDlgSnap::SetData();
  if (!FSnapDTM) return;
  FSnapDTM->SnapString->SetSearchNodes(chkStringNode->isChecked());
  FSnapDTM->SnapString->SetSearchNormal(chkStringNormal->isChecked());
  FSnapDTM->SnapSurface->SetSearchNodes(chkSurfaceNodesNode->isChecked());
}

void TDlgSnapDTM::ShowPage() {
  switch (RememberedPage()) {
    case 0: actGeneral->trigger(); break;
    case 2: actView->trigger(); break;
    // Takes 1, the DTM page, and any other index.
    default: actDTM->trigger(); break;
  }
}
