/*
 * Stacks toggle buttons above a stretch and ties each to an action, so that a click and a trigger
 * take one path to the same page.
 */
#include "exchange/ui/NavigationPanel.h"

#include <QAction>
#include <QButtonGroup>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

TNavigationPanel::TNavigationPanel(QWidget* Parent)
    : QWidget(Parent), FLayout(new QVBoxLayout(this)), FGroup(new QButtonGroup(this)) {
  FLayout->setContentsMargins(0, 0, 0, 0);
  FLayout->addStretch(1);
  FGroup->setExclusive(true);
}

QToolButton* TNavigationPanel::AddAction(QAction* Action, QStackedWidget* Pages, QWidget* Page, int Position) {
  auto* button = new QToolButton(this);
  button->setText(Action->text());
  button->setCheckable(true);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  button->setMinimumWidth(110);
  FGroup->addButton(button);
  // The stretch below the buttons stays last.
  const int buttons = FLayout->count() - 1;
  // With two buttons the layout counts 3 items, so Position -1 or 5 inserts at 2, below both.
  FLayout->insertWidget(Position < 0 || Position > buttons ? buttons : Position, button);
  QObject::connect(button, &QToolButton::clicked, Action, &QAction::trigger);
  QObject::connect(Action, &QAction::triggered, button, [button, Pages, Page] {
    Pages->setCurrentWidget(Page);
    // A trigger from code presses no button, so it is done here; setChecked sends no clicked
    // signal and cannot loop.
    button->setChecked(true);
  });
  return button;
}
