// The graph form's definition: its actions (captions, hints, shortcuts),
// the view's pop-up menu, the additions to the main menu, the grid's pop-up
// and the status bar's, and the wiring of the actions to the commands.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include "views/FrmGraphData.h"

// The actions made here are the ones CreateGraphMenus places and ConnectGraphActions wires up, so
// this must run first of the three. The form's two area buttons must already exist, because their
// texts are set here.
void TFrmGraphData::CreateGraphActions() {
  // Each action is a child of the form, which deletes it. The category is kept as a dynamic
  // property so that actions can be found by it, as GetCheckedDataType does for another category.
  // An empty hint leaves Qt's default tool tip, which is derived from the caption.
  const auto make = [this](const QString& Caption, const QString& Category, const QString& Hint = QString()) {
    auto* action = new QAction(Caption, this);
    action->setProperty("category", Category);
    if (!Hint.isEmpty()) {
      action->setToolTip(Hint);
      action->setStatusTip(Hint);
    }
    action->setShortcutContext(Qt::WindowShortcut);
    // Adding the action to the form itself lets its shortcut work while no menu or tool bar shows
    // it.
    addAction(action);
    return action;
  };
  const QString graph = QStringLiteral("Graph");
  actGraphAdd = make(QStringLiteral("Add"), graph);
  actGraphInsert = make(QStringLiteral("Insert"), graph);
  actGraphDelete = make(QStringLiteral("Delete"), graph);
  actGraphDrag = make(QStringLiteral("Drag"), graph);
  actGraphZoomWindow = make(QStringLiteral("Zoom Window"), graph);
  actGraphZoomIn = make(QStringLiteral("Zoom In"), graph);
  actGraphZoomOut = make(QStringLiteral("Zoom Out"), graph);
  actGraphZoomExtents = make(QStringLiteral("Zoom Extents"), graph);
  actGraphZoomPrevious = make(QStringLiteral("Zoom Previous"), graph);
  actGraphPan = make(QStringLiteral("Pan"), graph);
  actGraphRefresh = make(QStringLiteral("Refresh"), graph);
  actGraphCopyToClipboard = make(QStringLiteral("Copy to Clipboard"), graph);
  actGraphPrint = make(QStringLiteral("Print"), graph);
  actGraphSaveImage = make(QStringLiteral("Save Image"), graph);
  actGraphEditViewOptions = make(QStringLiteral("View Settings"), graph);
  actGraphEditViewSettings = make(QStringLiteral("View Settings"), graph);
  actGraphSnapSettings = make(QStringLiteral("Snap Settings"), graph);
  actGraphSnap = make(QStringLiteral("Snap"), graph);
  actGraphArrangeBringToFront = make(QStringLiteral("Bring to Front"), graph);
  actGraphArrangeBringForward = make(QStringLiteral("Bring Forward"), graph);
  actGraphArrangeSendBackward = make(QStringLiteral("Send Backward"), graph);
  actGraphArrangeSendToBack = make(QStringLiteral("Send to Back"), graph);
  actDataArrayShowAll = make(QStringLiteral("Show All"), QStringLiteral("DataArray"));
  actDataArrayHideAll = make(QStringLiteral("Hide All"), QStringLiteral("DataArray"));
  actConfirm = make(QStringLiteral("Ok"), QString(), QStringLiteral("Accept Data and Close"));
  // Qt tells the main Return key from the Enter key of the number pad, so both are listed.
  actConfirm->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
  actCancel = make(QStringLiteral("Cancel"), QString(), QStringLiteral("Cancel and Close"));
  actCancel->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
  actConfirm->setEnabled(false);
  actCancel->setEnabled(false);
  // The buttons copy caption and hint once. A later change of the action's text does not reach
  // them.
  btnOkArea->setText(actConfirm->text());
  btnOkArea->setToolTip(actConfirm->toolTip());
  btnCancelArea->setText(actCancel->text());
  btnCancelArea->setToolTip(actCancel->toolTip());
  // The actions were switched off before the connections below existed, and enabledChanged is sent
  // only on a change, so the buttons need their first state set by hand. From then on they follow
  // the actions.
  btnOkArea->setEnabled(false);
  btnCancelArea->setEnabled(false);
  connect(actConfirm, &QAction::enabledChanged, btnOkArea, &QPushButton::setEnabled);
  connect(actCancel, &QAction::enabledChanged, btnCancelArea, &QPushButton::setEnabled);
  // A click on a checkable action flips its check before triggered is sent. The tool commands
  // therefore set the check again from what really happened, so that a tool that could not start
  // does not stay ticked.
  for (QAction* tool : {actGraphAdd, actGraphInsert, actGraphDelete, actGraphDrag, actGraphPan, actGraphSnap,
                        actGraphZoomWindow, actGraphZoomIn, actGraphZoomOut})
    tool->setCheckable(true);
  // Commands the descendants supply: off until one is connected.
  for (QAction* action : {actGraphZoomWindow, actGraphZoomIn, actGraphZoomOut, actGraphEditViewSettings, actGraphSnapSettings})
    action->setEnabled(false);
  const auto icon = [this](QAction* Action, QStyle::StandardPixmap Pixmap) { Action->setIcon(style()->standardIcon(Pixmap)); };
  icon(actGraphZoomExtents, QStyle::SP_TitleBarMaxButton);
  icon(actGraphZoomPrevious, QStyle::SP_ArrowBack);
  icon(actGraphRefresh, QStyle::SP_BrowserReload);
  icon(actGraphSaveImage, QStyle::SP_DialogSaveButton);
}

// Runs after CreateGraphActions, whose actions it places, and before ConnectGraphActions, which
// connects mniCopyCoOrd, VisibleMenu and mnpColour made here. The main menu's branches and
// pmDataGrid must already exist.
void TFrmGraphData::CreateGraphMenus() {
  // Main menu.
  mnuViewCopy = actGraphCopyToClipboard;
  mniCopytoClipboard->addAction(mnuViewCopy);
  // An action has one text for all the places that show it, so this renames the command itself.
  // The pop-up menu below needs a separate action to read differently.
  mnuViewCopy->setText(QStringLiteral("View"));
  // insertMenu does not take ownership, so the submenu is given mnuEdit as its parent.
  mnuVisualEdit = new QMenu(QStringLiteral("Visual"), mnuEdit);
  for (QAction* tool : {actGraphAdd, actGraphInsert, actGraphDelete, actGraphDrag}) mnuVisualEdit->addAction(tool);
  mnuEdit->insertMenu(actEnvironmentSettings, mnuVisualEdit);
  mnuData->addAction(actDataListDeleteAllData);
  mnuData->addAction(actDataListNew);
  mnuData->addAction(actDataListDelete);
  mnuData->addAction(actDataListPrevious);
  mnuData->addAction(actDataListNext);
  mnuZoom = mnuView->addMenu(QStringLiteral("Zoom"));
  for (QAction* zoom : {actGraphZoomWindow, actGraphZoomIn, actGraphZoomOut, actGraphZoomExtents, actGraphZoomPrevious})
    mnuZoom->addAction(zoom);
  mnuView->addAction(actGraphPan);

  // The view's pop-up menu. The copy command keeps its own caption here.
  pmGraph = new QMenu(this);
  // Made here and not in CreateGraphActions, so it has no category. The same action goes into the
  // status bar's menu further down, and enabling or disabling it acts on both menus.
  mniCopyCoOrd = pmGraph->addAction(QStringLiteral("Copy Coordinate"));
  mniCopyCoOrd->setToolTip(QStringLiteral("Copies the staus bar coordinate"));
  mniCopyCoOrd->setStatusTip(mniCopyCoOrd->toolTip());
  QMenu* data = pmGraph->addMenu(QStringLiteral("Data"));
  for (QAction* tool : {actGraphAdd, actGraphInsert, actGraphDelete, actGraphDrag}) data->addAction(tool);
  for (QAction* action : {actGraphZoomWindow, actGraphZoomIn, actGraphZoomOut, actGraphZoomPrevious, actGraphZoomExtents,
                          actGraphPan, actGraphRefresh, actGraphEditViewOptions, actGraphSnap, actGraphSnapSettings})
    pmGraph->addAction(action);
  QAction* copy = pmGraph->addAction(QStringLiteral("Copy to Clipboard"));
  // Passing the click on to the shared action leads both captions to the one command and its
  // handling in ConnectGraphActions.
  connect(copy, &QAction::triggered, actGraphCopyToClipboard, &QAction::trigger);
  pmGraph->addAction(actGraphSaveImage);
  pmGraph->addAction(actGraphPrint);
  QMenu* arrange = pmGraph->addMenu(QStringLiteral("Arrange"));
  for (QAction* action : {actGraphArrangeBringToFront, actGraphArrangeBringForward, actGraphArrangeSendBackward,
                          actGraphArrangeSendToBack})
    arrange->addAction(action);

  // The grid's pop-up menu.
  mniGraphSeparator = pmDataGrid->addSeparator();
  VisibleMenu = pmDataGrid->addAction(QStringLiteral("Visible"));
  VisibleMenu->setCheckable(true);
  mnpColour = pmDataGrid->addAction(QStringLiteral("Colour"));
  mniDataList->addAction(actDataArrayShowAll);
  mniDataList->addAction(actDataArrayHideAll);

  // The status bar's pop-up menu.
  pmStatusbar = new QMenu(this);
  pmStatusbar->addAction(mniCopyCoOrd);
  // With this policy the status bar sends customContextMenuRequested instead of handling the event
  // itself. Without it the connection below would never fire.
  StatusBar->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(StatusBar, &QWidget::customContextMenuRequested, this, [this](const QPoint& Position) {
    // The coordinate texts change as the form is used, so the entry's state is worked out just
    // before the menu opens.
    mniCopyCoOrd->setEnabled(StatusBarHasCoOrdText());
    // The signal gives a position relative to the status bar, while popup expects one on the
    // screen.
    pmStatusbar->popup(StatusBar->mapToGlobal(Position));
  });

  // A tool bar of the view's commands.
  QToolBar* bar = addToolBar(QStringLiteral("Graph"));
  // QMainWindow saves and restores tool bar positions by object name, so changing this name loses
  // a saved position.
  bar->setObjectName(QStringLiteral("tbGraph"));
  for (QAction* action : {actGraphZoomExtents, actGraphZoomPrevious, actGraphPan, actGraphRefresh, actGraphSaveImage})
    bar->addAction(action);
}

// Needs both Create methods to have run, since it connects actions and menu entries they make.
// Calling it twice would connect each command twice, and a toggle would then undo itself.
void TFrmGraphData::ConnectGraphActions() {
  // Gives each command the same frame: BeforeCommand runs first, then the command, both inside
  // RunCommand. The outer lambda holds its own copy of Command, because the parameter is gone when
  // act returns; the inner one refers to that copy.
  const auto act = [this](QAction* Action, std::function<void()> Command) {
    connect(Action, &QAction::triggered, this, [this, Command] {
      RunCommand([this, &Command] {
        BeforeCommand();
        Command();
      });
    });
  };
  act(actGraphAdd, [this] { actGraphAddExecute(); });
  act(actGraphInsert, [this] { actGraphInsertExecute(); });
  act(actGraphDelete, [this] { actGraphDeleteExecute(); });
  act(actGraphDrag, [this] { actGraphDragExecute(); });
  act(actGraphPan, [this] { actGraphPanExecute(); });
  act(actGraphZoomExtents, [this] { actGraphZoomExtentsExecute(); });
  act(actGraphZoomPrevious, [this] { actGraphZoomPreviousExecute(); });
  act(actGraphRefresh, [this] { actGraphRefreshExecute(); });
  act(actGraphCopyToClipboard, [this] { actGraphCopyToClipboardExecute(); });
  act(actGraphPrint, [this] { actGraphPrintExecute(); });
  act(actGraphSaveImage, [this] { actGraphSaveImageExecute(); });
  act(actGraphEditViewOptions, [this] { actGraphEditViewOptionsExecute(); });
  act(actGraphSnap, [this] { actGraphSnapExecute(); });
  // The number picks the branch in actGraphArrangeExecute: 0 to front, 1 forward, 2 backward, 3 to
  // back. Change both places together.
  act(actGraphArrangeBringToFront, [this] { actGraphArrangeExecute(0); });
  act(actGraphArrangeBringForward, [this] { actGraphArrangeExecute(1); });
  act(actGraphArrangeSendBackward, [this] { actGraphArrangeExecute(2); });
  act(actGraphArrangeSendToBack, [this] { actGraphArrangeExecute(3); });
  act(actDataArrayShowAll, [this] { actDataArrayShowAllExecute(); });
  act(actDataArrayHideAll, [this] { actDataArrayHideAllExecute(); });
  act(actConfirm, [this] { actConfirmExecute(); });
  act(actCancel, [this] { actCancelExecute(); });
  act(mniCopyCoOrd, [this] { actCopyCoOrdExecute(); });
  act(VisibleMenu, [this] { VisibleMenuClick(); });
  act(mnpColour, [this] { mnpColourClick(); });
  // The buttons trigger the actions instead of calling the commands, so a click takes the same way
  // through RunCommand and BeforeCommand as the shortcut.
  connect(btnOkArea, &QPushButton::clicked, actConfirm, &QAction::trigger);
  connect(btnCancelArea, &QPushButton::clicked, actCancel, &QAction::trigger);
  // Brings the grid menu's entries up to date each time it is about to open. This goes through
  // RunCommand but skips BeforeCommand, as opening a menu is not yet a command.
  connect(pmDataGrid, &QMenu::aboutToShow, this, [this] { RunCommand([this] { pmDataGridGraphPopup(); }); });
}
