// The navigation panel down the left of the exchange dialogs: one toggle
// button per action, exactly one pressed, each showing a page of the
// dialog's page stack.
#pragma once

#include <QWidget>

class QAction;
class QButtonGroup;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

class TNavigationPanel : public QWidget {
 public:
  explicit TNavigationPanel(QWidget* Parent);

  // A toggle button for Action at Position among the buttons (-1: below the
  // others); triggering the action shows Page in Pages and presses the button.
  QToolButton* AddAction(QAction* Action, QStackedWidget* Pages, QWidget* Page, int Position = -1);

 private:
  QVBoxLayout* FLayout;
  QButtonGroup* FGroup;
};
