// "Cut/Fill": the cut and fill areas and volumes between two surfaces, each
// value copied to the clipboard by a click, all four by "Copy". "Errors": a
// stay-on-top window with a tree of messages that its caller fills.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TFillData;

class TDlgVolume : public QDialog {
 public:
  static constexpr int HelpContext = 24;

  // Fill is shown, not kept.
  TDlgVolume(QWidget* AOwner, const TFillData& Fill);

  // Shows the result modally over the active window.
  static void ShowVolume(const TFillData& Fill, QWidget* AOwner = nullptr);

  // "Cut Area", a tab and the value, then the other three in order, lines
  // separated by CR LF (none after the last).
  QString ClipboardText() const;
  // "Copy": every value onto the clipboard.
  void CopyAll();
  // A value text clicked: that text alone onto the clipboard.
  void CopyValue(QLabel* Value);
  // The title of the last balloon shown (for the tests: tool tips are gone
  // when a test looks).
  const QString& LastBalloonTitle() const { return FLastBalloonTitle; }

  QLabel* lblCutAreaValue;
  QLabel* lblCutVolumeValue;
  QLabel* lblFillAreaValue;
  QLabel* lblFillVolumeValue;
  QPushButton* btnOk;
  QPushButton* btnHelp;
  QPushButton* btnCopy;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  // The balloon at the pointer, 40 pixels higher, never above the screen.
  void ShowBalloon(const QString& Title);

  QString FLastBalloonTitle;
};

class TDlgError : public QDialog {
 public:
  static constexpr int HelpContext = 138;

  // Frees itself when closed (by OK or its frame): the caller fills
  // tvError, shows it (not modally), expands the tree and keeps no
  // reference.
  explicit TDlgError(QWidget* AOwner);

  QTabWidget* pcErrors;
  QTreeWidget* tvError;
  QPushButton* btnOk;
  QPushButton* btnHelp;
};
