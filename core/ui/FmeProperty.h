// The property editor: a two-column table of names and values through which
// any model object (IProperty) shows and edits its settings, the frame that
// hosts it for an array of objects, and rows conventions shared with them.
//
// Rows count as the table shows them: row 0 is the title row ("Property",
// "Value"), rows 1 ... RowCount() - 1 are the lines. A line whose name
// contains "Properties" heads a group: drawn in silver, never current. A
// line whose name contains "Colour" holds a colour name: its value cell is
// painted in that colour and the colour is chosen through the edit button,
// not typed. Lines with a pick list apply a choice at once.
#pragma once

#include <QTableView>
#include <functional>
#include <vector>

#include "core/ValueListStrings.h"

class IProperty;
class QColorDialog;
class QComboBox;
class QLineEdit;
class QMenu;
class QAction;
class QToolButton;
class TValueListModel;
class TValueListDelegate;

// The value-list editor: the rows of a TValueListStrings with an editor
// always shown in the current line's value cell.
class TValueListEditor : public QTableView {
 public:
  explicit TValueListEditor(QWidget* Parent = nullptr);

  TValueListStrings Strings;

  // Refills the table from Strings (after a refill of Strings).
  void Rebuild();
  int RowCount() const { return Strings.Count() + 1; }
  // The current line (from 1); 0 while there is none.
  int Row() const;
  void SetRow(int ARow);
  QString Keys(int ARow) const;
  QString Values(int ARow) const;
  // Stores a value typed or chosen in the table.
  void SetValues(int ARow, const QString& Value);
  bool IsHeading(int ARow) const;

  // The editor of the current line and its parts (nullptr where absent).
  QLineEdit* ValueEdit() const;
  QComboBox* PickListBox() const;
  QToolButton* EditButton() const;

  int ColWidths(int Col) const;
  void SetColWidths(int Col, int Width);

  // Hooks of the frame.
  std::function<bool(QKeyEvent*)> OnKeyDown;
  std::function<void()> OnEditButtonClick;
  std::function<void()> OnMouseUp;
  std::function<void()> OnPickListChoice;

 protected:
  void currentChanged(const QModelIndex& Current, const QModelIndex& Previous) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  bool eventFilter(QObject* Object, QEvent* Event) override;

 private:
  friend class TValueListDelegate;
  void OpenRowEditor();
  void CloseRowEditor();

  TValueListModel* FModel;
  TValueListDelegate* FDelegate;
  QWidget* FEditor = nullptr;
  int FEditorRow = -1;
};

// Hosts the editor for an array of objects. Edits are applied to the objects
// on Return, on a mouse release in the table, after the edit button and when
// a value is picked; OnDataChange follows every apply.
class TFmeProperty : public QWidget {
 public:
  explicit TFmeProperty(QWidget* Parent = nullptr);

  const std::vector<IProperty*>& Properties() const { return FProperties; }
  // Shows the objects (not owned), refilling the table.
  void SetProperties(const std::vector<IProperty*>& Value);
  // Refills the table from the same objects.
  void SetEditorData();
  // The value column takes the width the name column leaves.
  void PageControlResize();

  TValueListEditor* vleData;
  QColorDialog* dlgColour;
  QMenu* pmProperties;
  QMenu* PopUpCopyMenu;

  // A value was edited since the last apply.
  bool DataChanged = false;
  // The table is being refilled: edits are not recorded.
  bool SettingData = false;
  std::function<void()> OnDataChange;

  // The Copy menu's entry for a caption ("All Properties" or a group heading).
  void CopyProperties(const QString& Caption);

 protected:
  void resizeEvent(QResizeEvent* Event) override;

 private:
  void ApplyData();
  void vleDataStringsChange();
  bool vleDataKeyDown(QKeyEvent* Event);
  void vleDataEditButtonClick();
  void vleDataMouseUp();
  void RebuildCopyMenu();

  std::vector<IProperty*> FProperties;
};
