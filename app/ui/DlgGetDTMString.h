// "Select String": one of the document's strings, or none, from a drop-down
// list whose first item "N/A" stands for no string. The selection changes
// only with the mouse; keys in the list are ignored.
#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;
class TArrayDTMString;
class TDTMString;

class TDlgGetDTMString : public QDialog {
 public:
  static constexpr int HelpContext = 312;
  static inline const QString NoStringText = QStringLiteral("N/A");

  // Strings is offered, not owned; without it the list stays empty.
  TDlgGetDTMString(QWidget* AOwner, TDTMString* Current, TArrayDTMString* AStrings);

  // Modal over the application: the chosen string after OK, Current after
  // Cancel or the close box.
  static TDTMString* SelectString(TDTMString* Current, TArrayDTMString* Strings);

  // nullptr without strings, on "N/A" or with nothing selected; else the
  // string of the selected item.
  TDTMString* DTMString() const;
  // Selects the item of Value ("N/A" for nullptr or a string that is not
  // offered).
  void SetDTMString(TDTMString* Value);
  void btnClearClick();
  void btnHelpClick();

  TArrayDTMString* Strings;
  QComboBox* StringsComboBox;
  QPushButton* btnClear;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QPushButton* btnHelp;
};
