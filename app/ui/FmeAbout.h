// The program's about frame (the application text, the product picture and
// the maker's e-mail and web links), the "About" dialog that shows it and
// the splash window shown while the main window is built.
#pragma once

#include <QDialog>
#include <QFrame>

class QLabel;
class QPushButton;

class TFmeAbout : public QFrame {
 public:
  // PictureOnly: the product picture and the application text, no links.
  explicit TFmeAbout(QWidget* AOwner, bool PictureOnly = false);
  void SetAppData(const QString& Text);

  // A new message to the support address, its subject naming the support.
  void lblEMailClick();
  void lblWebClick();

  QLabel* lblAppData;
  QLabel* lblProduct;
  QLabel* lblEMail = nullptr;
  QLabel* lblWeb = nullptr;
};

class TDlgAbout : public QDialog {
 public:
  TDlgAbout(const QString& AppData, QWidget* AOwner);

  TFmeAbout* FmeAbout;
  QPushButton* btnOk;
};

// Borderless, on top, centred on the screen; shown and painted at once.
// While it is up it watches the application: any other window shown
// meanwhile (a question or message while the main window is built, a file
// dialog, a tool window the command-line file opens) would open under it,
// where the user can neither see nor raise it. The splash hides first, and
// stays hidden.
class TFrmSplash : public QWidget {
 public:
  TFrmSplash(const QString& AppData, QWidget* AOwner);
  ~TFrmSplash() override;

  TFmeAbout* FmeAbout;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
};
