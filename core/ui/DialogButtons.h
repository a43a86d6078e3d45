// The buttons of the small dialogs: OK (the default), Cancel and Help.
#pragma once

class QPushButton;
class QString;
class QWidget;

struct TDialogButtons {
  QPushButton* Ok = nullptr;
  QPushButton* Cancel = nullptr;
  QPushButton* Help = nullptr;
};

// The three buttons of Owner with the dialog's own captions. No help viewer
// is installed with the program: the Help button is shown but offers nothing
// to click.
TDialogButtons CreateDialogButtons(QWidget* Owner, const QString& OkCaption, const QString& CancelCaption);

class QBoxLayout;
class QDialog;

// An OK (the default) and Cancel row at the right of the end of Layout,
// accepting and rejecting Owner; the dialog keeps the size of its contents.
void AddOkCancelRow(QDialog* Owner, QBoxLayout* Layout, const QString& OkCaption, QPushButton*& Ok,
                    QPushButton*& Cancel);
