// The property editor: rows of several objects, group headings, keys, the
// Copy menu, colour rows, pick lists, applying edits and the window's
// placement.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/ColourText.h"
#include "core/Exceptions.h"
#include "core/IProperty.h"
#include "core/SysUtils.h"
#include "core/ui/FmeProperty.h"
#include "core/ui/FrmProperty.h"
#include "tests/core/SettingsFixture.h"
#include "tests/core/ui/WidgetTesting.h"
#include "tests/support/ScriptedPlatform.h"

namespace PropertyEditorTest {

// Three numbers under one heading. The directions are named from the editor's side: SetProperties
// fills its rows from the fields, and GetProperties takes the edited text back by key. Reads and
// Fail let a case count the applied edits and make one go wrong.
class TNodeProperties : public IProperty {
 public:
  void SetProperties(TValueListStrings& Editor) override {
    Editor.AddHeading(QStringLiteral("Data Properties"));
    Editor.Add(QStringLiteral("x"), FloatToStr(x));
    Editor.Add(QStringLiteral("y"), FloatToStr(y));
    Editor.Add(QStringLiteral("z"), FloatToStr(z));
  }
  void GetProperties(TValueListStrings& Editor) override {
    // Counted before the throw, so a read that fails counts too.
    ++Reads;
    // Thrown before a field is assigned, so the object keeps its old values. The message quotes
    // the text typed on the x line.
    if (Fail) throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(Editor.Values("x")));
    x = StrToFloat(Editor.Values(QStringLiteral("x")));
    y = StrToFloat(Editor.Values(QStringLiteral("y")));
    z = StrToFloat(Editor.Values(QStringLiteral("z")));
  }
  double x = 1, y = 2, z = 3;
  int Reads = 0;
  bool Fail = false;
};

// One object with each special kind of row: two colours with a button, a pick list and a masked
// number. The keys matter, because the editor treats "Line Colour" and "Color" differently.
class TPaintProperties : public IProperty {
 public:
  void SetProperties(TValueListStrings& Editor) override {
    Editor.AddHeading(QStringLiteral("Paint Properties"));
    Editor.AddEllipsis(QStringLiteral("Line Colour"), ColorToString(LineColour));
    Editor.AddEllipsis(QStringLiteral("Color"), ColorToString(OtherColour));
    Editor.AddPickList(QStringLiteral("Visible"), BoolToStr(Visible), {QStringLiteral("True"), QStringLiteral("False")});
    const int width = Editor.Add(QStringLiteral("Width"), QString::number(Width));
    // The mask belongs to the row that Add has just returned. It holds the text to two digits:
    // typing 345 leaves 34.
    Editor.ItemProp(width).EditMask = QStringLiteral("00;0; ");
  }
  void GetProperties(TValueListStrings& Editor) override {
    ++Reads;
    LineColour = StringToColor(Editor.Values(QStringLiteral("Line Colour")));
    OtherColour = StringToColor(Editor.Values(QStringLiteral("Color")));
    Visible = StrToBool(Editor.Values(QStringLiteral("Visible")));
    Width = PropertyTextToInt(Editor.Values(QStringLiteral("Width")));
  }
  // Red is the lowest byte of a TColor: 0x0000FF is shown as "Red", and blue is 0xFF0000, the
  // reverse of the usual RGB order.
  TColor LineColour = 0x0000FF;
  TColor OtherColour = 0x00FF00;
  bool Visible = true;
  int Width = 2;
  int Reads = 0;
};

// Puts the frame in a shown, active window, so that keys, clicks and grabbed pixels go through
// real widgets. The scripted platform supplies the clipboard and the answers to messages, and is
// reset around each case.
class PropertyEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    Scripted().Reset();
    auto* layout = new QVBoxLayout(&Host);
    layout->addWidget(&Frame);
    Host.resize(400, 400);
    EXPECT_TRUE(ShowActive(Host));
  }
  void TearDown() override {
    // Checked before Reset, so that it sees the script as the case left it.
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
  // Keys go to the current line's editor, where the user types.
  QWidget* Target() {
    TValueListEditor* table = Frame.vleData;
    // Looked up again for every key, because the editor changes with the current line: a pick list
    // first, then a text field, and the table itself when the line has neither.
    if (table->PickListBox()) return table->PickListBox();
    if (table->ValueEdit()) return table->ValueEdit();
    return table;
  }
  void Key(Qt::Key Key) { QTest::keyClick(Target(), Key); }
  void Show(const std::vector<IProperty*>& Properties) {
    Frame.SetProperties(Properties);
    QApplication::processEvents();
  }
  QStringList CopyCaptions() const {
    QStringList captions;
    for (const QAction* action : Frame.PopUpCopyMenu->actions()) captions << action->text();
    return captions;
  }
  QColor ValueCellColour(int Row) {
    TValueListEditor* table = Frame.vleData;
    // Table rows count the column headings as row 0, but the model does not, so table row 2 is
    // model row 1.
    const QRect cell = table->visualRect(table->model()->index(Row - 1, 1));
    // Sampled three pixels in from the top right corner, clear of the cell's edge and of text that
    // starts at the left.
    return table->viewport()->grab().toImage().pixelColor(cell.right() - 3, cell.top() + 3);
  }

  // The frame sits on a data form's page.
  QWidget Host;
  // Host owns the frame as its parent and deletes it. Host must stay declared above, since this
  // initialiser uses it.
  TFmeProperty& Frame = *new TFmeProperty(&Host);
  TNodeProperties Node;
  TPaintProperties Paint;
};


TEST_F(PropertyEditor, RowsOfEveryObjectWithTheirGroupsInTheCopyMenu) {
  Show({&Node, &Paint});
  TValueListEditor* table = Frame.vleData;
  // The column headings, four lines of Node and five of Paint, group headings included: 1 + 4 + 5
  // = 10.
  ASSERT_EQ(table->RowCount(), 10);
  EXPECT_EQ(table->Keys(1), QStringLiteral("Data Properties"));
  EXPECT_EQ(table->Keys(6), QStringLiteral("Line Colour"));
  EXPECT_EQ(table->Values(6), QStringLiteral("Red"));
  EXPECT_EQ(table->model()->headerData(0, Qt::Horizontal), QStringLiteral("Property"));
  EXPECT_EQ(table->model()->headerData(1, Qt::Horizontal), QStringLiteral("Value"));
  // The current line moved off the heading.
  EXPECT_EQ(table->Row(), 2);
  EXPECT_EQ(CopyCaptions(), (QStringList{"Data Properties", "Paint Properties", "All Properties"}));

  Frame.PopUpCopyMenu->actions()[0]->trigger();
  EXPECT_EQ(Scripted().ClipboardText(), QStringLiteral("Data Properties\t\r\nx\t1\r\ny\t2\r\nz\t3\r\n"));
  // The ampersand that marks a menu shortcut does not stop the heading from being found.
  Frame.CopyProperties(QStringLiteral("&Paint Properties"));
  EXPECT_TRUE(Scripted().ClipboardText().startsWith(QStringLiteral("Paint Properties\t\r\nLine Colour\tRed\r\n")));
  EXPECT_TRUE(Scripted().ClipboardText().endsWith(QStringLiteral("Width\t2\r\n")));
  Frame.PopUpCopyMenu->actions()[2]->trigger();
  // "All Properties" copies 4 + 5 = 9 lines; the column headings are not among them.
  EXPECT_EQ(Scripted().ClipboardText().count(QStringLiteral("\r\n")), 9);

  Show({&Node});
  Frame.CopyProperties(QStringLiteral("All Properties"));
  EXPECT_EQ(Scripted().ClipboardText(), QStringLiteral("Data Properties\t\r\nx\t1\r\ny\t2\r\nz\t3\r\n"));
  // A heading that is no longer there leaves the clipboard empty.
  Frame.CopyProperties(QStringLiteral("Paint Properties"));
  EXPECT_EQ(Scripted().ClipboardText(), QString());

  Show({});
  // With no objects only the column headings are left.
  EXPECT_EQ(table->RowCount(), 1);
  EXPECT_EQ(CopyCaptions(), (QStringList{"All Properties"}));
  Frame.CopyProperties(QStringLiteral("All Properties"));
  EXPECT_EQ(Scripted().ClipboardText(), QString());
}

TEST_F(PropertyEditor, ArrowKeysStepOverHeadingsAndStopAtTheEnds) {
  Show({&Node, &Paint});
  TValueListEditor* table = Frame.vleData;
  ASSERT_EQ(table->Row(), 2);
  Key(Qt::Key_Up);  // the heading above cannot be entered
  EXPECT_EQ(table->Row(), 2);
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  EXPECT_EQ(table->Row(), 4);
  // Row 5 is the "Paint Properties" heading, so one key press goes from 4 to 6.
  Key(Qt::Key_Down);  // over the heading
  EXPECT_EQ(table->Row(), 6);
  Key(Qt::Key_Up);
  EXPECT_EQ(table->Row(), 4);
  table->SetRow(9);
  Key(Qt::Key_Down);  // the last line
  EXPECT_EQ(table->Row(), 9);
  // A click on a heading does not make it current.
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                    table->visualRect(table->model()->index(4, 0)).center());
  // Model row 4 is table row 5, the second group heading.
  EXPECT_EQ(table->Row(), 9);
  SaveDialogScreenshot(Host, QStringLiteral("property-frame"));
}

TEST_F(PropertyEditor, ReturnAppliesOnlyWithACallbackAndAMouseReleaseAlways) {
  Show({&Node});
  int changes = 0;
  QTest::keyClicks(Target(), QStringLiteral("5"));  // x, the current line, replaced
  EXPECT_TRUE(Frame.DataChanged);
  Key(Qt::Key_Return);
  // No callback is set yet, so Return leaves the edit pending and the object unchanged.
  EXPECT_EQ(Node.x, 1);
  EXPECT_TRUE(Frame.DataChanged);
  QTest::mouseClick(Frame.vleData->viewport(), Qt::LeftButton, Qt::NoModifier,
                    Frame.vleData->visualRect(Frame.vleData->model()->index(2, 0)).center());
  // The release was on another line, "y", yet it applied the pending edit of x.
  EXPECT_EQ(Node.x, 5);
  EXPECT_FALSE(Frame.DataChanged);

  Frame.OnDataChange = [&changes] { ++changes; };
  Show({&Node});
  // Back to the x line, since the click above was on "y".
  Frame.vleData->SetRow(2);
  QTest::keyClicks(Target(), QStringLiteral("-2.5"));
  Key(Qt::Key_Return);
  EXPECT_EQ(Node.x, -2.5);
  EXPECT_EQ(changes, 1);
  // Nothing edited: Return applies nothing.
  Key(Qt::Key_Return);
  EXPECT_EQ(changes, 1);
  // One read for the mouse release and one for Return with the callback set. The Return without a
  // callback and the one with nothing edited read nothing.
  EXPECT_EQ(Node.Reads, 2);
}

TEST_F(PropertyEditor, AnObjectThatFailsStillLetsTheCallbackRun) {
  int changes = 0;
  Frame.OnDataChange = [&changes] { ++changes; };
  Show({&Node, &Paint});
  Node.Fail = true;
  QTest::keyClicks(Target(), QStringLiteral("x"));
  // Queued before the key, because the error message is asked while Return is being handled.
  Scripted().Answer(mrOk);
  Key(Qt::Key_Return);
  EXPECT_EQ(changes, 1);
  // The edit counts as dealt with even though the object refused it.
  EXPECT_FALSE(Frame.DataChanged);
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Text, QStringLiteral("'x' is not a valid floating point value"));
  EXPECT_EQ(Paint.Reads, 0);  // the objects after the failing one are not read
}

TEST_F(PropertyEditor, ColourRowsAreChosenNotTyped) {
  int changes = 0;
  Frame.OnDataChange = [&changes] { ++changes; };
  Show({&Paint});
  TValueListEditor* table = Frame.vleData;
  table->SetRow(2);  // "Line Colour"
  ASSERT_NE(table->ValueEdit(), nullptr);
  EXPECT_TRUE(table->ValueEdit()->isReadOnly());
  QTest::keyClicks(Target(), QStringLiteral("Blue"));
  EXPECT_EQ(table->Values(2), QStringLiteral("Red"));
  EXPECT_FALSE(Frame.DataChanged);

  ASSERT_NE(table->EditButton(), nullptr);
  bool shown = false;
  // Queued before the click, which does not return until the dialog closes; the lambda runs in the
  // dialog's event loop.
  QTimer::singleShot(0, [&shown] {
    auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    // A failed ASSERT leaves only this lambda. shown then stays false, and the check after the
    // click fails the case as well.
    ASSERT_NE(dialog, nullptr);
    shown = dialog->currentColor() == QColor(255, 0, 0);
    dialog->setCurrentColor(QColor(0, 0, 255));
    dialog->accept();
  });
  table->EditButton()->click();
  EXPECT_TRUE(shown);
  EXPECT_EQ(table->Values(2), QStringLiteral("Blue"));
  // The chosen colour reaches the object at once, without Return, and the callback runs once.
  EXPECT_EQ(Paint.LineColour, 0xFF0000);
  EXPECT_EQ(changes, 1);

  // "Color" also opens the dialog, but may be typed and is not painted.
  table->SetRow(3);
  EXPECT_FALSE(table->ValueEdit()->isReadOnly());
  QTimer::singleShot(0, [] {
    if (auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
  table->EditButton()->click();
  // A rejected dialog leaves the text as it was.
  EXPECT_EQ(table->Values(3), QStringLiteral("Lime"));
  // Moves the current line away, so that no editor covers the two colour cells that are sampled
  // next.
  table->SetRow(5);
  QApplication::processEvents();
  EXPECT_EQ(ValueCellColour(2), QColor(0, 0, 255));
  EXPECT_NE(ValueCellColour(3), QColor(0, 255, 0));
}

TEST_F(PropertyEditor, APickListChoiceAppliesAtOnce) {
  int changes = 0;
  Frame.OnDataChange = [&changes] { ++changes; };
  Show({&Paint});
  Frame.vleData->SetRow(4);  // "Visible"
  QComboBox* box = Frame.vleData->PickListBox();
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->isEditable());
  EXPECT_EQ(box->currentText(), QStringLiteral("True"));
  box->setCurrentIndex(1);
  // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the case
  // emits it itself.
  Q_EMIT box->activated(1);
  EXPECT_FALSE(Paint.Visible);
  EXPECT_EQ(changes, 1);
  // The width line takes two digits at most.
  Frame.vleData->SetRow(5);
  QTest::keyClicks(Target(), QStringLiteral("345"));
  EXPECT_EQ(Frame.vleData->Values(5), QStringLiteral("34"));
}

// Builds on the settings fixture and not on PropertyEditor, since the window makes a frame of its
// own.
class PropertyWindow : public SettingsFolderTest {};

TEST_F(PropertyWindow, KeepsItsPlacementAndWidthsInTheSettingsFile) {
  TNodeProperties node;
  int changes = 0;
  FrmPropertyEdit = new TFrmPropertyEdit(nullptr, [&changes] { ++changes; }, {&node});
  TFrmPropertyEdit* form = FrmPropertyEdit;
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Properties"));
  EXPECT_EQ(form->Properties().size(), 1u);
  // The column headings, the group heading and x, y and z.
  EXPECT_EQ(form->FmeProperty->vleData->RowCount(), 5);
  SaveDialogScreenshot(*form, QStringLiteral("properties-window"));
  form->resize(300, 420);
  form->FmeProperty->vleData->SetColWidths(0, 111);
  node.z = 9;
  // The object was changed behind the window's back; UpdateData brings the new z into row 4.
  form->UpdateData();
  EXPECT_EQ(form->FmeProperty->vleData->Values(4), QStringLiteral("9"));
  form->close();
  // No event loop runs here, so the deletion that close() left pending has to be sent by hand. It
  // clears FrmPropertyEdit, and form must not be used after it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(FrmPropertyEdit, nullptr);
  const QByteArray text = FileBytes(DefaultIniName());
  EXPECT_TRUE(text.contains("[PropertyEditor]")) << text.toStdString();
  EXPECT_TRUE(text.contains("Width=300"));
  EXPECT_TRUE(text.contains("Height=420"));
  EXPECT_TRUE(text.contains("ColWidth0=111"));

  // A second window takes its size and column width from the file while being built, before it is
  // shown. It is made without a callback.
  TFrmPropertyEdit again(nullptr, nullptr, {&node});
  EXPECT_EQ(again.width(), 300);
  EXPECT_EQ(again.height(), 420);
  EXPECT_EQ(again.FmeProperty->vleData->ColWidths(0), 111);
}

}  // namespace PropertyEditorTest
