#include "core/ui/FmeResultSummary.h"

#include <QAction>
#include <QGroupBox>
#include <QLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

TFmeResultSummary::TFmeResultSummary(QWidget* Parent) : QWidget(Parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  FGroup = new QGroupBox(QStringLiteral("Summary"), this);
  outer->addWidget(FGroup);
  auto* inner = new QVBoxLayout(FGroup);
  FContent = new QVBoxLayout;
  inner->addLayout(FContent, 1);
  // The close image sits on the group's frame, level with its title.
  FClose = new QToolButton(this);
  FClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  FClose->setAutoRaise(true);
  FClose->setToolTip(QStringLiteral("Close"));
  const int side = fontMetrics().height();
  FClose->setFixedSize(side, side);
  FClose->setIconSize(QSize(side - 4, side - 4));
  connect(FClose, &QToolButton::clicked, this, [this] { CloseClick(); });

  FCopy = new QAction(QStringLiteral("Copy"), this);
  connect(FCopy, &QAction::triggered, this, [this] { CopyToClipboard(); });
  setContextMenuPolicy(Qt::ActionsContextMenu);
  addAction(FCopy);
}

void TFmeResultSummary::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  const QRect group = FGroup->geometry();
  FClose->move(group.right() - FClose->width() - 6, group.top());
  FClose->raise();
}

QPoint TFmeResultSummary::PlaceClearOf(const QSize& ViewSize, const QSize& Size, const QRect& Keep) {
  constexpr int gap = 4;
  const int right = std::max(0, ViewSize.width() - Size.width() - gap);
  const QPoint corner(right, gap);
  if (Keep.isEmpty() || !QRect(corner, Size).intersects(Keep)) return corner;
  if (const QPoint under(right, Keep.bottom() + 1 + gap); under.y() + Size.height() <= ViewSize.height()) return under;
  if (const QPoint beside(Keep.left() - gap - Size.width(), gap); beside.x() >= 0) return beside;
  return {gap, gap};
}

void TFmeResultSummary::FitToContents() {
  // A value set since the last layout pass reaches the size hints only once
  // the layouts have run again (they would at the next event loop pass):
  // sized before that, the frame kept the width of its old values and cut
  // a longer date off at its edge. Inner layout first: it tells the outer.
  for (QLayout* pass : {FGroup->layout(), layout()}) {
    pass->invalidate();
    pass->activate();
  }
  adjustSize();
}

void TFmeResultSummary::CloseClick() {
  if (OnClose) {
    OnClose();
    return;
  }
  hide();
  Clear();
}
