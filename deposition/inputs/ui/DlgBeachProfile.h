// "Profile Type": asked when the user adds a beach profile. It answers the
// kind of the new profile as the profile array's list-type code (2 cyclone,
// 1 sub-aerial, 0 sub-aqueous), -1 when cancelled. The kind last left
// selected, whether confirmed or cancelled, is selected the next time it
// opens (sub-aqueous at program start).
#pragma once

#include <QDialog>

class QPushButton;
class QRadioButton;

class TBeachProfileDialog : public QDialog {
 public:
  // The dialog's help topic.
  static constexpr int HelpContext = 29;

  explicit TBeachProfileDialog(QWidget* AOwner);
  // Remembers the selected kind.
  ~TBeachProfileDialog() override;

  // Shows the dialog modally: the code of the selected kind when closed
  // with OK, -1 otherwise.
  int Run();
  // The code of the selected kind as the dialog stands.
  int SelectedType() const;

  // A dialog over the application's active window, run and freed.
  static int Execute();

  QRadioButton* rbCyclone;
  QRadioButton* rbSubAerial;
  QRadioButton* rbSubAqueous;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QPushButton* btnHelp;
};

// Makes this dialog the one the beach-profile arrays ask for the kind of a
// new profile; with the material format dialog, called once by the program.
void InstallBeachProfileDialog();
