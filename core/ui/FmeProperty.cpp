/*
 * Lets the user edit the settings of objects as rows of names and values. TFmeProperty has the
 * objects write their rows into the table's Strings, and later hands the same Strings back for
 * them to read. In between, the model and the delegate read Strings directly, and an edit goes
 * from the cell's editor through SetValues into Strings, not through the model. Strings and the
 * model count lines from 0, the table's own methods and the frame from 1. After a refill of
 * Strings, Rebuild must run before a line is made current, since it drops the old editor.
 */
#include "core/ui/FmeProperty.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "core/ColourText.h"
#include "core/Exceptions.h"
#include "core/IProperty.h"
#include "core/Platform.h"
#include "core/SystemColors.h"
#include "core/ui/FormScale.h"

namespace FmeProperty {

bool IsColourKey(const QString& Key) { return Key.contains(QLatin1String("Colour"), Qt::CaseInsensitive); }

// ColorToRGB first turns a system colour into a plain one. Red is the low byte and blue the third:
// 0x00FF8000 gives red 0, green 128, blue 255.
QColor ToQColor(TColor Colour) {
  const auto rgb = static_cast<uint32_t>(ColorToRGB(Colour));
  return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>((rgb >> 16) & 0xFF));
}

QString ErrorText(const std::exception& Error) {
  if (const auto* vesk = dynamic_cast<const EVesk*>(&Error)) return vesk->Message();
  return QString::fromLocal8Bit(Error.what());
}

}  // namespace FmeProperty

// Holds no rows of its own: cell texts are read from the editor's Strings at call time, so whoever
// changes Strings must then call Refresh or RowChanged, or the view keeps showing old text.
class TValueListModel : public QAbstractTableModel {
 public:
  explicit TValueListModel(TValueListEditor* Editor) : QAbstractTableModel(Editor), FEditor(Editor) {}

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override {
    return Parent.isValid() ? 0 : FEditor->Strings.Count();
  }
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override { return Parent.isValid() ? 0 : 2; }

  QVariant data(const QModelIndex& Index, int Role) const override {
    if (!Index.isValid() || (Role != Qt::DisplayRole && Role != Qt::EditRole)) return {};
    return Index.column() == 0 ? FEditor->Strings.Key(Index.row()) : FEditor->Strings.Value(Index.row());
  }

  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override {
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole) return {};
    return Section == 0 ? QStringLiteral("Property") : QStringLiteral("Value");
  }

  Qt::ItemFlags flags(const QModelIndex& Index) const override {
    if (!Index.isValid()) return Qt::NoItemFlags;
    if (IsPropertyHeading(FEditor->Strings.Key(Index.row()))) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | (Index.column() == 1 ? Qt::ItemIsEditable : Qt::NoItemFlags);
  }

  // Strings has been refilled by the time this runs, so nothing stands between the two calls; the
  // pair makes the view drop its editors, selection and current index.
  void Refresh() {
    beginResetModel();
    endResetModel();
  }
  void RowChanged(int Index) { Q_EMIT dataChanged(index(Index, 0), index(Index, 1)); }

 private:
  TValueListEditor* FEditor;
};

class TValueListDelegate : public QStyledItemDelegate {
 public:
  explicit TValueListDelegate(TValueListEditor* Editor) : QStyledItemDelegate(Editor), FTable(Editor) {}

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    const QString key = FTable->Strings.Key(Index.row());
    QColor background = FmeProperty::ToQColor(clInfoBk);
    TColor colour = 0;
    if (IsPropertyHeading(key))
      background = QColor(192, 192, 192);
    else if (Index.column() == 1 && FmeProperty::IsColourKey(key) &&
             TryStringToColor(FTable->Strings.Value(Index.row()), colour))
      background = FmeProperty::ToQColor(colour);
    const QRect rect = Option.rect;
    Painter->save();
    Painter->fillRect(rect, background);
    Painter->setPen(Qt::black);
    Painter->drawRect(rect.adjusted(0, 0, -1, -1));
    Painter->setFont(Option.font);
    Painter->drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      Index.data(Qt::DisplayRole).toString());
    Painter->restore();
  }

  // Builds a combo box for a pick list, otherwise a frame with a line edit and perhaps a button.
  // The handlers that store a value capture the line by number and write through SetValues as the
  // user edits. The table filters the events of the combo box or line edit, which is how Return
  // and the arrows reach OnKeyDown while the editor has the focus.
  QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem&, const QModelIndex& Index) const override {
    const int line = Index.row();
    const TItemProp& prop = FTable->Strings.ItemProp(line);
    const QString key = FTable->Strings.Key(line);
    if (prop.EditStyle == esPickList) {
      auto* box = new QComboBox(Parent);
      box->setEditable(!prop.ReadOnly);
      box->addItems(prop.PickList);
      box->installEventFilter(FTable);
      // activated fires for a user's choice but not for setCurrentIndex, so setEditorData cannot
      // trigger an apply.
      QObject::connect(box, &QComboBox::activated, FTable, [table = FTable, box, line](int) {
        table->SetValues(line + 1, box->currentText());
        if (table->OnPickListChoice) table->OnPickListChoice();
      });
      return box;
    }
    auto* frame = new QWidget(Parent);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* edit = new QLineEdit(frame);
    edit->setObjectName(QStringLiteral("ValueEdit"));
    edit->setFrame(false);
    // A colour is chosen, never typed.
    edit->setReadOnly(prop.ReadOnly || FmeProperty::IsColourKey(key));
    // The mask's text plays no part: any non-empty mask limits the box to whole numbers from 0 to
    // 99. An emptied box still passes as unfinished input, so an empty value can reach the rows.
    if (!prop.EditMask.isEmpty()) edit->setValidator(new QIntValidator(0, 99, edit));
    edit->installEventFilter(FTable);
    layout->addWidget(edit, 1);
    QObject::connect(edit, &QLineEdit::textEdited, FTable,
                     [table = FTable, line](const QString& Text) { table->SetValues(line + 1, Text); });
    if (prop.EditStyle == esEllipsis) {
      auto* button = new QToolButton(frame);
      button->setObjectName(QStringLiteral("EditButton"));
      button->setText(QStringLiteral("..."));
      layout->addWidget(button);
      QObject::connect(button, &QToolButton::clicked, FTable, [table = FTable] {
        if (table->OnEditButtonClick) table->OnEditButtonClick();
      });
    }
    frame->setFocusProxy(edit);
    return frame;
  }

  void setEditorData(QWidget* Editor, const QModelIndex& Index) const override {
    const QString value = FTable->Strings.Value(Index.row());
    if (auto* box = qobject_cast<QComboBox*>(Editor)) {
      const int item = box->findText(value);
      if (item >= 0)
        box->setCurrentIndex(item);
      else if (box->isEditable())
        box->setEditText(value);
      else
        box->setCurrentIndex(-1);
    } else if (auto* edit = Editor->findChild<QLineEdit*>(QStringLiteral("ValueEdit"))) {
      // SetValues calls back here on each keystroke; setting equal text again would send the
      // cursor to the end while the user types in the middle.
      if (edit->text() != value) edit->setText(value);
    }
  }

  // Every edit already went into the rows.
  void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

 protected:
  // The table decides what Return and the arrows do.
  bool eventFilter(QObject*, QEvent*) override { return false; }

 private:
  TValueListEditor* FTable;
};

TValueListEditor::TValueListEditor(QWidget* Parent) : QTableView(Parent) {
  FModel = new TValueListModel(this);
  FDelegate = new TValueListDelegate(this);
  setModel(FModel);
  setItemDelegate(FDelegate);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setStyleSheet(
      QStringLiteral("QHeaderView::section { background-color: rgb(128, 128, 128); color: black; "
                     "border: 1px solid black; padding: 2px; }"));
  horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  horizontalHeader()->setStretchLastSection(false);
  setShowGrid(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabKeyNavigation(false);
  setStyleSheet(QStringLiteral("QTableView { background-color: rgb(240, 251, 255); }"));
  const int rowHeight = std::max(FormScale(36), fontMetrics().height() + 10);
  verticalHeader()->setDefaultSectionSize(rowHeight);
  horizontalHeader()->setDefaultSectionSize(FormScale(300));
  setColumnWidth(0, FormScale(254));
  setColumnWidth(1, FormScale(360));
}

// Expects Strings to be filled already. The editor and its row are forgotten instead of closed, as
// that row may now be another line. The reset leaves no current line, so the caller picks one with
// SetRow, which opens a new editor.
void TValueListEditor::Rebuild() {
  // The reset frees the open editor with every other.
  FEditor = nullptr;
  FEditorRow = -1;
  FModel->Refresh();
}

int TValueListEditor::Row() const {
  const QModelIndex index = currentIndex();
  return index.isValid() ? index.row() + 1 : 0;
}

void TValueListEditor::SetRow(int ARow) {
  if (ARow < 1 || ARow >= RowCount()) return;
  setCurrentIndex(FModel->index(ARow - 1, 1));
}

QString TValueListEditor::Keys(int ARow) const {
  return ARow >= 1 && ARow < RowCount() ? Strings.Key(ARow - 1) : QString();
}

QString TValueListEditor::Values(int ARow) const {
  return ARow >= 1 && ARow < RowCount() ? Strings.Value(ARow - 1) : QString();
}

void TValueListEditor::SetValues(int ARow, const QString& Value) {
  if (ARow < 1 || ARow >= RowCount()) return;
  Strings.SetValue(ARow - 1, Value);
  FModel->RowChanged(ARow - 1);
  if (FEditor && FEditorRow == ARow - 1) FDelegate->setEditorData(FEditor, FModel->index(ARow - 1, 1));
}

bool TValueListEditor::IsHeading(int ARow) const { return IsPropertyHeading(Keys(ARow)); }

QLineEdit* TValueListEditor::ValueEdit() const {
  return FEditor ? FEditor->findChild<QLineEdit*>(QStringLiteral("ValueEdit")) : nullptr;
}

QComboBox* TValueListEditor::PickListBox() const { return qobject_cast<QComboBox*>(FEditor); }

QToolButton* TValueListEditor::EditButton() const {
  return FEditor ? FEditor->findChild<QToolButton*>(QStringLiteral("EditButton")) : nullptr;
}

int TValueListEditor::ColWidths(int Col) const { return columnWidth(Col); }

void TValueListEditor::SetColWidths(int Col, int Width) { setColumnWidth(Col, Width); }

// Returns without touching FEditor when there is no line or it is a heading, so CloseRowEditor has
// to run first to clear the previous editor's pointer.
void TValueListEditor::OpenRowEditor() {
  const int line = Row() - 1;
  if (line < 0 || IsHeading(line + 1)) return;
  const QModelIndex index = FModel->index(line, 1);
  openPersistentEditor(index);
  FEditor = indexWidget(index);
  FEditorRow = line;
}

void TValueListEditor::CloseRowEditor() {
  if (FEditorRow >= 0 && FEditorRow < Strings.Count()) closePersistentEditor(FModel->index(FEditorRow, 1));
  FEditor = nullptr;
  FEditorRow = -1;
}

void TValueListEditor::currentChanged(const QModelIndex& Current, const QModelIndex& Previous) {
  QTableView::currentChanged(Current, Previous);
  // Moving between the columns of one line keeps the editor, with its cursor and focus.
  if (Current.isValid() && Current.row() == FEditorRow && FEditor) return;
  // Asked before closing, since the old editor loses the focus when it goes; the new one takes it
  // only if the table or the old editor had it.
  const bool focused = hasFocus() || (FEditor && FEditor->isAncestorOf(QApplication::focusWidget()));
  CloseRowEditor();
  OpenRowEditor();
  if (focused && FEditor) FEditor->setFocus();
}

void TValueListEditor::keyPressEvent(QKeyEvent* Event) {
  if (OnKeyDown && OnKeyDown(Event)) {
    Event->accept();
    return;
  }
  QTableView::keyPressEvent(Event);
}

void TValueListEditor::mousePressEvent(QMouseEvent* Event) {
  const QModelIndex index = indexAt(Event->position().toPoint());
  if (index.isValid() && IsHeading(index.row() + 1)) return;
  QTableView::mousePressEvent(Event);
}

void TValueListEditor::mouseReleaseEvent(QMouseEvent* Event) {
  QTableView::mouseReleaseEvent(Event);
  if (OnMouseUp) OnMouseUp();
}

// Sees the events of the cell's combo box or line edit. A key that OnKeyDown handles stops here; a
// mouse release runs the hook but still goes on to the editor.
bool TValueListEditor::eventFilter(QObject* Object, QEvent* Event) {
  if (Event->type() == QEvent::KeyPress && OnKeyDown && OnKeyDown(static_cast<QKeyEvent*>(Event))) return true;
  if (Event->type() == QEvent::MouseButtonRelease && OnMouseUp) OnMouseUp();
  return QTableView::eventFilter(Object, Event);
}

TFmeProperty::TFmeProperty(QWidget* Parent) : QWidget(Parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  vleData = new TValueListEditor(this);
  layout->addWidget(vleData);
  dlgColour = new QColorDialog(this);
  dlgColour->setOption(QColorDialog::DontUseNativeDialog, true);
  pmProperties = new QMenu(this);
  PopUpCopyMenu = pmProperties->addMenu(QStringLiteral("Copy"));
  vleData->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(vleData, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& Position) { pmProperties->popup(vleData->viewport()->mapToGlobal(Position)); });
  vleData->Strings.OnChange = [this] { vleDataStringsChange(); };
  vleData->OnKeyDown = [this](QKeyEvent* Event) { return vleDataKeyDown(Event); };
  vleData->OnEditButtonClick = [this] { vleDataEditButtonClick(); };
  vleData->OnMouseUp = [this] { vleDataMouseUp(); };
  vleData->OnPickListChoice = [this] { ApplyData(); };
  RebuildCopyMenu();
}

// Copies the pointers only, so the objects must live as long as they are shown. Edits not yet
// applied to the previous objects are discarded.
void TFmeProperty::SetProperties(const std::vector<IProperty*>& Value) {
  FProperties = Value;
  SetEditorData();
}

// Refills the rows under SettingData, so that the objects' own writes do not count as edits. An
// exception ends the filling but not the method: the rows written so far are shown, the flag is
// released and the error appears last, once the table is consistent.
void TFmeProperty::SetEditorData() {
  const int row = vleData->Row();
  SettingData = true;
  QString error;
  try {
    vleData->Strings.Clear();
    for (IProperty* property : FProperties)
      if (property) property->SetProperties(vleData->Strings);
  } catch (const std::exception& e) {
    error = FmeProperty::ErrorText(e);
  }
  DataChanged = false;
  SettingData = false;
  vleData->Rebuild();
  RebuildCopyMenu();
  int current = std::clamp(row, 1, std::max(1, vleData->RowCount() - 1));
  while (current < vleData->RowCount() - 1 && vleData->IsHeading(current)) ++current;
  vleData->SetRow(current);
  if (!error.isNull()) ShowError(error);
}

void TFmeProperty::RebuildCopyMenu() {
  PopUpCopyMenu->clear();
  for (int row = 1; row < vleData->RowCount(); ++row)
    if (vleData->IsHeading(row)) {
      const QString caption = vleData->Keys(row);
      PopUpCopyMenu->addAction(caption, this, [this, caption] { CopyProperties(caption); });
    }
  PopUpCopyMenu->addAction(QStringLiteral("All Properties"), this,
                           [this] { CopyProperties(QStringLiteral("All Properties")); });
}

// Copies lines as name, tab, value and line end. With headings on rows 1 and 4, the first group's
// caption gives rows 1 to 3. A caption that matches no heading leaves first at 0, and the
// clipboard receives an empty text.
void TFmeProperty::CopyProperties(const QString& Caption) {
  QString caption = Caption;
  const qsizetype mark = caption.indexOf(QLatin1Char('&'));
  if (mark >= 0) caption.remove(mark, 1);
  const int last = vleData->RowCount() - 1;
  int first = 0;
  int final = last;
  if (caption.isEmpty() || caption == QLatin1String("All Properties")) {
    first = 1;
  } else {
    // The group's heading starts the range; the next heading ends it.
    for (int row = 1; row <= last && first == 0; ++row)
      if (vleData->IsHeading(row) && caption.contains(vleData->Keys(row), Qt::CaseInsensitive)) first = row;
    if (first > 0)
      for (int row = first + 1; row <= last; ++row)
        if (vleData->IsHeading(row)) {
          final = row - 1;
          break;
        }
  }
  QString text;
  if (first > 0 && first < last)
    for (int row = first; row <= std::min(final, last); ++row)
      text += vleData->Keys(row) + QLatin1Char('\t') + vleData->Values(row) + QStringLiteral("\r\n");
  Platform().SetClipboardText(text);
}

// Does nothing without a pending edit, so the hooks can call it freely. An exception keeps later
// objects from reading the rows, but earlier ones may have changed already, so OnDataChange still
// runs before the error is shown.
void TFmeProperty::ApplyData() {
  if (!DataChanged) return;
  QString error;
  try {
    for (IProperty* property : FProperties)
      if (property) property->GetProperties(vleData->Strings);
  } catch (const std::exception& e) {
    error = FmeProperty::ErrorText(e);
  }
  if (OnDataChange) OnDataChange();
  DataChanged = false;
  if (!error.isNull()) ShowError(error);
}

// The edit style is taken from the current line, not from the line that changed. An edit on a line
// without a pick list only sets the flag and waits for a later apply.
void TFmeProperty::vleDataStringsChange() {
  if (SettingData) return;
  DataChanged = true;
  const int row = vleData->Row();
  if (row >= 1 && row < vleData->RowCount() && vleData->Strings.ItemProp(row - 1).EditStyle == esPickList) ApplyData();
}

// True tells the caller to consume the key, also where the line cannot move, so the arrows do not
// step through a combo box's items. Headings are jumped: with six lines and headings on 1 and 4,
// Down from 3 goes to 5 and Up from 5 goes to 3, while Up from 2 stays.
bool TFmeProperty::vleDataKeyDown(QKeyEvent* Event) {
  const int row = vleData->Row();
  const int rowCount = vleData->RowCount();
  switch (Event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (OnDataChange) ApplyData();
      return true;
    case Qt::Key_Up:
      if (row <= 1) return true;
      if (vleData->IsHeading(row - 1) && row > 3)
        vleData->SetRow(row - 2);
      else if (!vleData->IsHeading(row - 1))
        vleData->SetRow(row - 1);
      return true;
    case Qt::Key_Down:
      if (row >= rowCount - 1) return true;
      if (vleData->IsHeading(row + 1) && row < rowCount - 3)
        vleData->SetRow(row + 2);
      else if (!vleData->IsHeading(row + 1))
        vleData->SetRow(row + 1);
      return true;
    default:
      return false;
  }
}

void TFmeProperty::vleDataEditButtonClick() {
  const int row = vleData->Row();
  const QString key = vleData->Keys(row);
  if (key.contains(QLatin1String("Colour")) || key.contains(QLatin1String("Color"))) {
    TColor colour = 0;
    try {
      colour = StringToColor(vleData->Values(row));
    } catch (const EVesk& e) {
      ShowError(e.Message());
      return;
    }
    dlgColour->setCurrentColor(FmeProperty::ToQColor(colour));
    if (dlgColour->exec() == QDialog::Accepted) {
      const QColor chosen = dlgColour->selectedColor();
      // Packs the channels back in the order ToQColor unpacks them: red 255, green 128, blue 0
      // becomes 0x000080FF.
      vleData->SetValues(row, ColorToString(static_cast<TColor>(chosen.red() | (chosen.green() << 8) |
                                                                (chosen.blue() << 16))));
    }
  }
  // Also reached after a cancelled dialog and for lines that hold no colour, to apply edits still
  // pending.
  ApplyData();
}

void TFmeProperty::vleDataMouseUp() {
  PageControlResize();
  ApplyData();
}

void TFmeProperty::PageControlResize() {
  // A width of 600 with a name column of 254 leaves 340; a frame narrower than that column gives 1
  // instead of a negative width.
  vleData->SetColWidths(1, std::max(1, width() - vleData->ColWidths(0) - 6));
}

void TFmeProperty::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  PageControlResize();
}
