// The base of the result summary panels: a "Summary" group with a close
// button and a pop-up menu with "Copy".
#pragma once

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
