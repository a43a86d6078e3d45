/*
 * Fills a QMenu with entries, each a QAction parented to that menu and handed back inside a
 * wrapper. Deleting the wrapper deletes the action too, so the caller holds it for as long as the
 * entry should show and passes it back to move it.
 */
#include "core/ui/QtSubMenu.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {

class TQtMenuEntry final : public IMenuEntry {
 public:
  explicit TQtMenuEntry(QAction* Action) : FAction(Action) {}
  // The QPointer turns null once the menu has deleted the action, so an entry may outlive its
  // menu.
  ~TQtMenuEntry() override { delete FAction.data(); }
  QAction* Action() const { return FAction.data(); }

 private:
  QPointer<QAction> FAction;
};

void InsertAt(QMenu& menu, QAction* action, int position) {
  const QList<QAction*> actions = menu.actions();
  menu.insertAction(position >= 0 && position < actions.size() ? actions.at(position) : nullptr, action);
}

}  // namespace

std::unique_ptr<IMenuEntry> TQtSubMenu::InsertEntry(int Position, const QString& Caption, const QString& Hint,
                                                    std::function<void()> OnClick) {
  // "&" in a file name is a letter of the name, not a shortcut mark.
  QString text = Caption;
  text.replace(QLatin1Char('&'), QLatin1String("&&"));
  auto* action = new QAction(text, FMenu);
  action->setToolTip(Hint);
  action->setStatusTip(Hint);
  QObject::connect(action, &QAction::triggered, action, [OnClick = std::move(OnClick)] {
    if (OnClick) OnClick();
  });
  InsertAt(*FMenu, action, Position);
  return std::make_unique<TQtMenuEntry>(action);
}

void TQtSubMenu::MoveEntry(IMenuEntry& Entry, int Position) {
  QAction* action = static_cast<TQtMenuEntry&>(Entry).Action();
  if (!action) return;
  // Taken out first, so Position counts only the other entries; a position past their end appends.
  FMenu->removeAction(action);
  InsertAt(*FMenu, action, Position);
}

void TQtSubMenu::SetEnabled(bool Value) {
  FMenu->setEnabled(Value);
  FMenu->menuAction()->setEnabled(Value);
}
