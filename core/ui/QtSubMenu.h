// A QMenu as the sub-menu of the recent-files list.
#pragma once

#include "core/FilesMenu.h"

class QMenu;

class TQtSubMenu final : public ISubMenu {
 public:
  // The menu is not owned; entries it still holds go with it.
  explicit TQtSubMenu(QMenu* Menu) : FMenu(Menu) {}

  std::unique_ptr<IMenuEntry> InsertEntry(int Position, const QString& Caption, const QString& Hint,
                                          std::function<void()> OnClick) override;
  void MoveEntry(IMenuEntry& Entry, int Position) override;
  void SetEnabled(bool Value) override;

 private:
  QMenu* FMenu;
};
