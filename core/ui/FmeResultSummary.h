// The base of the result summary panels: a "Summary" group with a close
// button and a pop-up menu with "Copy".
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <functional>

class QAction;
class QGroupBox;
class QToolButton;
class QVBoxLayout;

class TFmeResultSummary : public QWidget {
 public:
  explicit TFmeResultSummary(QWidget* Parent = nullptr);

  virtual void CopyToClipboard() = 0;
  virtual void Clear() = 0;
  virtual void Refresh() = 0;

  // Where descendants put their contents.
  QVBoxLayout* ContentLayout() const { return FContent; }
  QToolButton* CloseButton() const { return FClose; }
  QAction* CopyAction() const { return FCopy; }

  // Where a panel of Size goes in a view of ViewSize: its top right corner
  // 4 px in from the view's, unless it would then cover Keep (a box the view
  // draws up there, such as its legend; nothing when empty): then under
  // Keep, or beside it on the left when there is no room under it, or at
  // the view's top left when the view holds neither.
  static QPoint PlaceClearOf(const QSize& ViewSize, const QSize& Size, const QRect& Keep);
  // Sizes the frame to what it shows now, values set just before included.
  void FitToContents();

  // Called by the close button when set; otherwise the frame hides itself
  // and clears its contents.
  std::function<void()> OnClose;

 protected:
  void resizeEvent(QResizeEvent* Event) override;

 private:
  void CloseClick();

  QGroupBox* FGroup;
  QVBoxLayout* FContent;
  QToolButton* FClose;
  QAction* FCopy;
};
