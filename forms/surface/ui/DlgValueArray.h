// The value sets of a surface's nodes: the frame picks the current set,
// renames it and hands colour and delete requests to the editor's callbacks
// (TValueActions); the "Values" dialog hosts it and its GetValueIndex is
// how the editor asks the user for a value set.
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>

class ISurface;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class TListElementSurface;
class TListNodeSurface;
class TValueTypeArray;

// The editor's operations on value sets; any may be empty.
struct TValueActions {
  std::function<int(int)> DeleteIndex;
  std::function<void()> DeleteAll;
  std::function<void(int)> SetIndexColour;
};

class TFmeValueArray : public QWidget {
 public:
  explicit TFmeValueArray(QWidget* AOwner);

  void SetSurface(const std::shared_ptr<ISurface>& Value);
  void SetValueActions(const TValueActions& Value);
  TListNodeSurface* Nodes() const;
  TListElementSurface* Elements() const;
  TValueTypeArray* ValueTypeArray() const;
  // -1 for "None".
  int ValueIndex() const;
  void SetValueIndex(int Value);

  // "None", then "1", "2", ... and the surface's current set selected.
  void Refresh();
  void cbxValuesChange();
  void edtDescriptorChange();
  void mnuManageClick();
  void mnuColourClick();
  void mnuDeleteActiveClick();
  void mnuDeleteAllClick();

  // Set when the user renamed a set (the document changed).
  bool glDataChanged = false;

  QLabel* lblValues;
  QComboBox* cbxValues;
  QLabel* lblDescription;
  QLineEdit* edtDescriptor;
  QMenuBar* mmMain;
  QMenu* mnuManage;
  QAction* mnuColour;
  QAction* mnuDeleteActive;
  QAction* mnuDeleteAll;

 private:
  std::weak_ptr<ISurface> FSurface;
  TValueActions FValueActions;
  bool FLoading = false;
};

class TDlgValueArray : public QDialog {
 public:
  TDlgValueArray(QWidget* AOwner, const TValueActions& ValueActions, const std::shared_ptr<ISurface>& Surface);

  bool DataChanged() const;
  TValueTypeArray* ValueArray() const;
  int ValueIndex() const;
  void SetValueIndex(int Value);

  // -1 without a surface, nodes or value sets; after OK the chosen set,
  // after Cancel the surface's current one.
  static int GetValueIndex(const TValueActions& ValueActions, const std::shared_ptr<ISurface>& Surface);
  // Tests and scripts answer the dialog here (it receives the shown dialog
  // and gives the modal result) instead of the user.
  static inline std::function<int(TDlgValueArray&)> ShowModalHook;

  TFmeValueArray* FmeValueArray;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QPushButton* btnHelp;
};
