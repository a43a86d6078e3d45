// The font dialog of view texts: font name (from the installed TrueType
// fonts), colour and size of any text that offers IRenderFont (axis value
// texts and titles), each change applied at once and reported through the
// caller's invalidate procedure. There is no Cancel.
#pragma once

#include <QDialog>
#include <functional>

class IRenderFont;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class TColourBox;

class TDlgFont : public QDialog {
 public:
  static constexpr int MinSize = 5;
  static constexpr int MaxSize = 72;

  // The text is not owned and must outlive the dialog; AOnInvalidateFont
  // may be empty.
  TDlgFont(QWidget* AOwner, IRenderFont* AFont, std::function<void()> AOnInvalidateFont);

  // Shows the dialog modally; True when it was closed with OK. The edits are
  // applied already either way.
  bool Execute();
  IRenderFont* Font() const { return FFont; }
  // Fills the controls from the text. A font name that is not installed
  // (a face the desktop substitutes) is listed too, so the text's font shows.
  void SetFont(IRenderFont* Value);

  QListWidget* lbxfntFont;
  QLabel* lblFontColour;
  TColourBox* clrbxFont;
  QLabel* lblFontSize;
  QSpinBox* edtSize;
  QPushButton* btnOK;

  std::function<void()> OnInvalidateFont;

 private:
  void clrbxFontChange();
  void FontNameChanged();
  void edtSizeChange();
  void DoInvalidateFont();

  IRenderFont* FFont = nullptr;
  bool FFilling = false;
};
