// The surface chooser, the data-type chooser and the projections form,
// driven as the user drives them.
#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QFile>
#include <QGridLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "core/Vars.h"
#include "exchange/ProjectionDatabase.h"
#include "surface/ArraySurface.h"
#include "tests/core/ui/WidgetTesting.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"
#include "views/DlgGetDataTypes.h"
#include "views/DlgSurface.h"
#include "views/FrmProjections.h"

namespace SelectionDialogsTests {

class SelectionDialogs : public ::testing::Test {
 protected:
  void SetUp() override { Scripted().Reset(); }
  void TearDown() override {
    BaseSurfaceIndex = 0;
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
};

// Surfaces named by their position; the second carries a description.
std::unique_ptr<TArraySurface> Surfaces(int Count) {
  auto surfaces = std::make_unique<TArraySurface>();
  for (int i = 0; i < Count; ++i) {
    surfaces->Add();
    if (i == 1) surfaces->GetNodes(i)->SetDescription(QStringLiteral("Tailings"));
  }
  return surfaces;
}

// A data-type dialog with two kinds, and a box inside a group that is not
// one of the kinds.
class TDlgTwoTypes : public TDlgGetDataTypes {
 public:
  TDlgTwoTypes() : TDlgGetDataTypes(nullptr) {
    auto* sheet = static_cast<QGridLayout*>(DataTypesTabSheet->layout());
    chkStrings = new QCheckBox(QStringLiteral("Strings"), DataTypesTabSheet);
    chkNodes = new QCheckBox(QStringLiteral("Nodes"), DataTypesTabSheet);
    auto* group = new QWidget(DataTypesTabSheet);
    chkNested = new QCheckBox(QStringLiteral("Nested"), group);
    sheet->addWidget(chkStrings, 0, 0);
    sheet->addWidget(chkNodes, 1, 0);
    sheet->addWidget(group, 2, 0);
  }
  TDataTypes DataTypes() const override {
    TDataTypes types;
    types[0] = chkStrings->isChecked();
    types[1] = chkNodes->isChecked();
    return types;
  }
  QCheckBox* chkStrings;
  QCheckBox* chkNodes;
  QCheckBox* chkNested;
};

}  // namespace SelectionDialogsTests

using namespace SelectionDialogsTests;

// No surface and one surface are answered without a dialog, whatever the
// remembered index; with more the dialog lists them, offers the remembered
// one when it is one of them, and answers nothing when cancelled.
TEST_F(SelectionDialogs, SurfaceChooser) {
  struct TCase {
    int Count, Remembered;
    bool Shown;
    int Offered;  // the selection when the dialog opens
    bool Confirm;
    int Expected;  // the surface answered, -1 for none
  };
  for (const TCase& c : {TCase{0, 0, false, -1, true, -1}, TCase{1, 3, false, -1, true, 0},
                         TCase{2, 1, true, 1, true, 1}, TCase{2, 3, true, 0, true, 0}, TCase{2, -1, true, 0, true, 0},
                         TCase{3, 2, true, 2, false, -1}}) {
    SCOPED_TRACE(testing::Message() << c.Count << " surfaces, remembered " << c.Remembered);
    std::unique_ptr<TArraySurface> surfaces = Surfaces(c.Count);
    BaseSurfaceIndex = c.Remembered;
    bool shown = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto* dialog = dynamic_cast<TDlgSurface*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      shown = true;
      EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Select Surface"));
      EXPECT_EQ(dialog->FmeSurface->lblSurface->text(), QStringLiteral("Surface"));
      EXPECT_EQ(dialog->FmeSurface->cbxSurface->itemText(0), QStringLiteral("1"));
      EXPECT_EQ(dialog->FmeSurface->cbxSurface->itemText(1), QStringLiteral("2: Tailings"));
      EXPECT_EQ(dialog->FmeSurface->SurfaceIndex(), c.Offered);
      (c.Confirm ? dialog->btnOk : dialog->btnCancel)->click();
    });
    timer.start(0);
    const ISurfacePtr answer = TDlgSurface::Surface(surfaces.get());
    timer.stop();
    EXPECT_EQ(shown, c.Shown);
    if (c.Expected < 0)
      EXPECT_EQ(answer, nullptr);
    else
      EXPECT_EQ(answer, surfaces->GetSurface(c.Expected));
  }
}

TEST_F(SelectionDialogs, SurfaceFrameFollowsItsList) {
  std::unique_ptr<TArraySurface> surfaces = Surfaces(3);
  TFmeGetSurface frame(nullptr);
  EXPECT_EQ(frame.GetSurface(), nullptr);
  frame.SetSurfaces(surfaces.get());
  frame.cbxSurface->setCurrentIndex(2);
  EXPECT_EQ(frame.GetSurface(), surfaces->GetSurface(2));
  // Given no surfaces again, the frame answers none and lists nothing.
  std::unique_ptr<TArraySurface> none = Surfaces(0);
  frame.SetSurfaces(none.get());
  EXPECT_EQ(frame.cbxSurface->count(), 0);
  EXPECT_EQ(frame.GetSurface(), nullptr);
}

TEST_F(SelectionDialogs, DataTypesSelectAndClearTheKindsOnly) {
  {
    // The base dialog has no kinds: the buttons change nothing.
    TDlgGetDataTypes base(nullptr);
    EXPECT_EQ(base.windowTitle(), QStringLiteral("Data Types"));
    base.btnSelectAll->click();
    EXPECT_TRUE(base.DataTypes().none());
    EXPECT_TRUE(base.OkButton->isDefault());
    EXPECT_EQ(base.HelpButton->text(), QStringLiteral("&Help"));
  }
  TDlgTwoTypes dialog;
  dialog.chkNodes->setChecked(true);
  EXPECT_EQ(dialog.DataTypes().to_ulong(), 2u);
  QTest::mouseClick(dialog.btnSelectAll, Qt::LeftButton);
  EXPECT_EQ(dialog.DataTypes().to_ulong(), 3u);
  EXPECT_FALSE(dialog.chkNested->isChecked());
  dialog.chkNested->setChecked(true);
  QTest::mouseClick(dialog.btnClearAll, Qt::LeftButton);
  EXPECT_TRUE(dialog.DataTypes().none());
  EXPECT_TRUE(dialog.chkNested->isChecked());
  SaveDialogScreenshot(dialog, QStringLiteral("DataTypes"));
}

// The form over a copy of the shipped database: rows typed in the grid are
// written when posted and read back from the file; what the database cannot
// take is refused with a message and stays in edit.
TEST_F(SelectionDialogs, ProjectionsFormEditsTheDatabase) {
  const QString shipped = ShippedProjectionDatabase();
  ASSERT_FALSE(shipped.isEmpty()) << "the build did not make the projection database";
  TTempDir folder;
  const QString file = folder.File(QStringLiteral("MapProjections.FDB"));
  ASSERT_TRUE(QFile::copy(shipped, file));
  QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
  const size_t shippedRows = ReadProjectionRows(file).size();

  TFrmProjections form(nullptr, file);
  ASSERT_TRUE(ShowActive(form));
  TProjectionTable* table = form.Table();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Projections"));
  ASSERT_EQ(table->rowCount(), int(shippedRows));
  const QStringList titles = {QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Semi-Major Axis"),
                              QStringLiteral("Inverse Flattening")};
  for (int c = 0; c < titles.size(); ++c) EXPECT_EQ(table->headerData(c, Qt::Horizontal, Qt::DisplayRole), titles[c]);
  EXPECT_EQ(form.CurrentRow(), 0);
  EXPECT_FALSE(form.actPost->isEnabled());

  // A new row typed into the grid's editors and posted with the navigator.
  form.Last();
  form.InsertRow();
  const int row = form.CurrentRow();
  EXPECT_EQ(table->State(), TProjectionTable::dsInsert);
  EXPECT_TRUE(form.actPost->isEnabled());
  // Typed into the cell's editor, opened with F2 as the user opens it.
  auto type = [&](int Column, const QString& Text) {
    form.grdProjections->setCurrentIndex(table->index(row, Column));
    form.grdProjections->setFocus();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::keyClick(form.grdProjections, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->parentWidget(), form.grdProjections->viewport());
    editor->selectAll();
    QTest::keyClicks(editor, Text);
    QTest::keyClick(editor, Qt::Key_Return);
  };
  type(TProjectionTable::colName, QStringLiteral("Test Sphere"));
  type(TProjectionTable::colA, QStringLiteral("6371000"));
  type(TProjectionTable::colF, QStringLiteral("0"));
  ASSERT_TRUE(form.PostRow());
  const TProjectionRow inserted = table->Row(row);
  EXPECT_GT(inserted.ID, 0);
  std::vector<TProjectionRow> stored = ReadProjectionRows(file);
  ASSERT_EQ(stored.size(), shippedRows + 1);
  EXPECT_EQ(stored.back().Name, QStringLiteral("Test Sphere"));
  EXPECT_EQ(stored.back().A, 6371000.0);
  EXPECT_EQ(stored.back().ID, inserted.ID);

  struct TRefused {
    int Column;
    const char* Text;
    const char* Message;
  };
  for (const TRefused& r : {TRefused{TProjectionTable::colA, "-1", "The semi-major axis must be greater than 0."},
                            TRefused{TProjectionTable::colF, "-0.5", "The inverse flattening must not be negative."},
                            TRefused{TProjectionTable::colName, "WGS 84", nullptr}}) {
    SCOPED_TRACE(r.Text);
    form.SetCurrentRow(row);
    type(r.Column, QLatin1String(r.Text));
    Scripted().Answer(mrOk);
    // Moving to another row posts the edit; refused, the grid stays.
    form.First();
    EXPECT_EQ(form.CurrentRow(), row);
    EXPECT_EQ(table->State(), TProjectionTable::dsEdit);
    ASSERT_FALSE(Scripted().Asked().empty());
    if (r.Message) {
      EXPECT_EQ(Scripted().Asked().back().Text, QLatin1String(r.Message));
    }
    form.CancelRow();
    EXPECT_EQ(table->Row(row).Name, QStringLiteral("Test Sphere"));
  }
  EXPECT_EQ(ReadProjectionRows(file).back().A, 6371000.0);

  // Text that is no number leaves the cell as it was.
  Scripted().Answer(mrOk);
  EXPECT_FALSE(table->setData(table->index(row, TProjectionTable::colA), QStringLiteral("abc"), Qt::EditRole));
  EXPECT_EQ(table->Row(row).A, 6371000.0);
  EXPECT_EQ(Scripted().Asked().back().Text, QStringLiteral("'abc' is not a valid number."));
  form.CancelRow();

  // A change posted by moving to another row.
  type(TProjectionTable::colF, QStringLiteral("300.5"));
  form.First();
  EXPECT_EQ(form.CurrentRow(), 0);
  EXPECT_EQ(ReadProjectionRows(file).back().F, 300.5);
  SaveDialogScreenshot(form, QStringLiteral("Projections"));

  // Deleting asks first: cancelled, the row stays; confirmed, it goes.
  form.SetCurrentRow(row);
  Scripted().Answer(mrCancel);
  form.DeleteRow();
  EXPECT_EQ(ReadProjectionRows(file).size(), shippedRows + 1);
  Scripted().Answer(mrOk);
  form.DeleteRow();
  EXPECT_EQ(Scripted().Asked().back().Text, QStringLiteral("Delete record?"));
  stored = ReadProjectionRows(file);
  EXPECT_EQ(stored.size(), shippedRows);
  EXPECT_EQ(table->rowCount(), int(shippedRows));
  for (const TProjectionRow& r : stored) EXPECT_NE(r.Name, QStringLiteral("Test Sphere"));
}

TEST_F(SelectionDialogs, ProjectionsFormIsNotMadeOverAFileThatIsNoDatabase) {
  TTempDir folder;
  QFile junk(folder.File(QStringLiteral("MapProjections.FDB")));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write(QByteArray(4096, 'x'));
  junk.close();
  EXPECT_THROW(TFrmProjections(nullptr, junk.fileName()), EProjectionDatabase);
  EXPECT_THROW(TFrmProjections(nullptr, folder.File(QStringLiteral("none.FDB"))), EProjectionDatabase);
}

// Return typed in a cell's editor, then another cell made current before
// the events run: the view takes the text and closes the editor, which is
// freed; what Return left to run later must not hand the freed editor to
// the view (which asks it for its focus: a read of freed memory inside Qt,
// which the sanitizers of our code do not see), and the text stays taken.
TEST_F(SelectionDialogs, ProjectionsCellEditorFreedBeforeItsReturnIsRun) {
  const QString shipped = ShippedProjectionDatabase();
  ASSERT_FALSE(shipped.isEmpty()) << "the build did not make the projection database";
  TTempDir folder;
  const QString file = folder.File(QStringLiteral("MapProjections.FDB"));
  ASSERT_TRUE(QFile::copy(shipped, file));
  QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
  TFrmProjections form(nullptr, file);
  ASSERT_TRUE(ShowActive(form));
  TProjectionTable* table = form.Table();
  ASSERT_GT(table->rowCount(), 0);

  // The delegate's signals that name an editor, counted for the freed one.
  const QWidget* freed = nullptr;
  int namedFreed = 0;
  QAbstractItemDelegate* delegate = form.grdProjections->itemDelegate();
  QObject::connect(delegate, &QAbstractItemDelegate::commitData, &form, [&](QWidget* Editor) {
    if (freed && Editor == freed) ++namedFreed;
  });
  QObject::connect(delegate, &QAbstractItemDelegate::closeEditor, &form, [&](QWidget* Editor) {
    if (freed && Editor == freed) ++namedFreed;
  });

  form.grdProjections->setCurrentIndex(table->index(0, TProjectionTable::colName));
  form.grdProjections->setFocus();
  QTest::keyClick(form.grdProjections, Qt::Key_F2);
  QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_FALSE(editor.isNull());
  const QWidget* address = editor.data();
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("Renamed"));
  QTest::keyClick(editor, Qt::Key_Return);
  form.grdProjections->setCurrentIndex(table->index(0, TProjectionTable::colA));
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(editor.isNull());
  freed = address;
  QApplication::processEvents();
  EXPECT_EQ(namedFreed, 0) << "the freed editor was handed to the view";
  EXPECT_EQ(table->State(), TProjectionTable::dsEdit);
  EXPECT_EQ(table->Row(0).Name, QStringLiteral("Renamed"));
  form.CancelRow();
  EXPECT_NE(ReadProjectionRows(file).front().Name, QStringLiteral("Renamed"));
}
