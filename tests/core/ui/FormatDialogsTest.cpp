// The format dialogs, the recent-files menu on a QMenu and printing through
// the Qt platform.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "core/DataFormat.h"
#include "core/Exceptions.h"
#include "core/FilesMenu.h"
#include "core/FormatData.h"
#include "core/PrinterHelper.h"
#include "core/ui/DlgFormatData.h"
#include "core/ui/DlgFormatDefault.h"
#include "core/ui/QtPlatform.h"
#include "core/ui/QtSubMenu.h"
#include "tests/core/FormatFixtures.h"
#include "tests/support/TempDir.h"

namespace {

// Saves a picture of the widget when VESK_SCREENSHOT_DIR names a folder.
void Screenshot(QWidget& widget, const QString& name) {
  // Shown and given one round of events first, so that layout and polishing are done before the
  // picture is taken.
  widget.show();
  QApplication::processEvents();
  const QPixmap picture = widget.grab();
  // Checked even when no folder is set, so an ordinary run at least draws the widget once.
  EXPECT_FALSE(picture.isNull());
  const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
  if (!folder.isEmpty()) {
    EXPECT_TRUE(picture.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
  }
  widget.hide();
}

// Restores the program-wide defaults a test changes.
class DefaultFormatsDialog : public ::testing::Test {
 private:
  // The test framework builds a new fixture for each test, so the defaults are saved before the
  // body runs and restored when the fixture is destroyed, even after a failed ASSERT.
  TDefaultFormatsScope FSaved;
};

}  // namespace

TEST_F(DefaultFormatsDialog, ShowsAndStoresTheDefaults) {
  // Set before the dialog is built, as its constructor fills the boxes from the current defaults.
  DefaultDoubleFormats().Area.SetDecimals(1);
  DefaultDoubleFormats().TonnageRate.SetDecimals(4);
  TDlgFormatDefault dialog;
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Default Data Formats"));
  EXPECT_EQ(dialog.btnOk->text(), QStringLiteral("&Ok"));
  EXPECT_TRUE(dialog.btnOk->isDefault());
  EXPECT_EQ(dialog.btnCancel->text(), QStringLiteral("&Cancel"));
  EXPECT_FALSE(dialog.cbxDate->isEditable());
  // The current pattern is one of the seven offered; a pattern outside the list adds an eighth, as
  // the next test shows.
  EXPECT_EQ(dialog.cbxDate->count(), 7);
  EXPECT_EQ(dialog.cbxDate->currentText(), QStringLiteral("yyyy/mm/dd"));
  EXPECT_EQ(dialog.edtArea->value(), 1);
  EXPECT_EQ(dialog.edtGeneral->value(), 3);
  EXPECT_EQ(dialog.edtTime->maximum(), 10);
  EXPECT_EQ(dialog.edtTime->minimum(), 0);
  QStringList captions;
  // The labels are found in the order they were added to the group box, so this checks the order
  // of the rows as well as their captions.
  for (const QLabel* label : dialog.findChild<QGroupBox*>()->findChildren<QLabel*>()) captions << label->text();
  EXPECT_EQ(captions, (QStringList{"General", "Coordinate", "X Coordinate", "Y Coordinate", "Z Coordinate",
                                   "Elevation", "Area", "Volume", "Tonnage", "Time"}));
  Screenshot(dialog, QStringLiteral("DefaultDataFormats"));

  // The box is not editable, so this only takes effect because the pattern is in the list.
  dialog.cbxDate->setCurrentText(QStringLiteral("dd mmm yyyy"));
  dialog.edtElevation->setValue(4);
  // Zero is a valid number of decimals and must not be taken for "not set".
  dialog.edtArea->setValue(0);
  dialog.btnOk->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(DefaultDateFormat().Format.FormatString, QStringLiteral("dd mmm yyyy"));
  EXPECT_EQ(DefaultDoubleFormats().Elevation.Decimals(), 4);
  EXPECT_EQ(DefaultDoubleFormats().Area.Decimals(), 0);
  // The tonnage-rate default is not offered and stays as it was.
  EXPECT_EQ(DefaultDoubleFormats().TonnageRate.Decimals(), 4);
}

TEST_F(DefaultFormatsDialog, CancelChangesNothingAndUnofferedPatternsAreShown) {
  DefaultDateFormat().Format.FormatString = QStringLiteral("yyyy-mm-dd");
  TDlgFormatDefault dialog;
  EXPECT_EQ(dialog.cbxDate->currentText(), QStringLiteral("yyyy-mm-dd"));
  // The seven offered patterns and the unlisted current one, which would otherwise be lost when
  // the user presses Ok.
  EXPECT_EQ(dialog.cbxDate->count(), 8);
  dialog.edtVolume->setValue(9);
  dialog.cbxDate->setCurrentText(QStringLiteral("dd/mm/yyyy"));
  dialog.btnCancel->click();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  // The 9 entered above is dropped and the initial 2 remains.
  EXPECT_EQ(DefaultDoubleFormats().Volume.Decimals(), 2);
  EXPECT_EQ(DefaultDateFormat().Format.FormatString, QStringLiteral("yyyy-mm-dd"));
}

TEST(FormatDataDialog, OneRowPerNumberOrDateField) {
  TThroughputFormats formats;
  TDlgFormatData dialog(formats, TThroughputFormats::FieldNames());
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Data Formats"));
  // Rows are addressed by field index: 0 is the date, 1 the rate, 2 an integer. A row has the box
  // of its own kind and null for the other. These two are ASSERTs because the pointers are used
  // below.
  ASSERT_NE(dialog.PatternBox(0), nullptr);
  ASSERT_NE(dialog.DecimalsBox(1), nullptr);
  EXPECT_EQ(dialog.DecimalsBox(0), nullptr);
  EXPECT_EQ(dialog.DecimalsBox(2), nullptr);  // integers have nothing to edit
  EXPECT_EQ(dialog.PatternBox(2), nullptr);
  EXPECT_EQ(dialog.DecimalsBox(1)->value(), 2);
  EXPECT_EQ(dialog.PatternBox(0)->currentText(), QStringLiteral("yyyy/mm/dd"));
  Screenshot(dialog, QStringLiteral("DataFormats"));

  dialog.DecimalsBox(1)->setValue(0);
  dialog.PatternBox(0)->setCurrentText(QStringLiteral("dd mmmm yyyy"));
  // Cancel leaves the formats alone but does not reset the boxes, so Ok on the same dialog
  // afterwards stores the values entered before.
  dialog.btnCancel->click();
  EXPECT_EQ(formats.Rate->Decimals(), 2);
  dialog.btnOk->click();
  EXPECT_EQ(formats.Rate->Decimals(), 0);
  EXPECT_EQ(formats.Date->FormatString, QStringLiteral("dd mmmm yyyy"));
}

TEST(FormatDataDialog, ModelCodeReachesTheDialogThroughTheInstalledEditor) {
  InstallFormatDataEditor();
  TThroughputFormats formats;
  bool shown = false;
  // Edit blocks while the dialog is open, so the answer must be queued beforehand; it runs in the
  // dialog's own event loop.
  QTimer::singleShot(0, [&] {
    auto* dialog = dynamic_cast<TDlgFormatData*>(QApplication::activeModalWidget());
    // A failed ASSERT leaves only the lambda; shown then stays false and the check after Edit
    // reports it too.
    ASSERT_NE(dialog, nullptr);
    shown = true;
    dialog->DecimalsBox(1)->setValue(5);
    dialog->btnOk->click();
  });
  formats.Edit();
  // The editor is program-wide, so it is removed for the tests that follow.
  SetFormatDataEditor(nullptr);
  EXPECT_TRUE(shown);
  EXPECT_EQ(formats.Rate->Decimals(), 5);
}

TEST(RecentFilesMenu, EntriesStandInTheQMenuNewestFirst) {
  QMenu menu;
  TQtSubMenu subMenu(&menu);
  TFilesMenu files(&subMenu);
  QStringList opened;
  const TFileClickEvent open = [&opened](const QString& name) { opened << name; };
  // Each Add puts its entry in front, giving c, b, R&D; SetAsFirst then moves R&D to the top and
  // keeps the order of the others: R&D, c, b.
  files.Add(QStringLiteral("/p/R&D dam.vtd"), open);
  files.Add(QStringLiteral("/p/b.vtd"), open);
  files.Add(QStringLiteral("/p/c.vtd"), open);
  files.SetAsFirst(QStringLiteral("/p/R&D dam.vtd"));
  QStringList texts;
  for (const QAction* action : menu.actions()) texts << action->text();
  // Qt takes a single '&' in an action's text as a shortcut mark, so it is doubled there; the
  // tooltip shows the path unchanged.
  EXPECT_EQ(texts, (QStringList{"R&&D dam.vtd", "c.vtd", "b.vtd"}));
  EXPECT_EQ(menu.actions().front()->toolTip(), QStringLiteral("/p/R&D dam.vtd"));
  EXPECT_TRUE(menu.isEnabled());
  // The entry shows only the file name, but the handler receives the full path.
  menu.actions().at(1)->trigger();
  EXPECT_EQ(opened, QStringList{QStringLiteral("/p/c.vtd")});
  // With no entries left the menu is disabled too, so it cannot be opened empty.
  files.SetCount(0);
  EXPECT_TRUE(menu.actions().isEmpty());
  EXPECT_FALSE(menu.isEnabled());
}

TEST(QtPrinting, TablesPrintToTheCurrentPrinter) {
  TTempDir dir;
  TQtPlatform platform;
  QPrinter& printer = platform.CurrentPrinter();
  // Native output with an empty printer name means there is no printer to print to, and Printer
  // must raise instead of returning a job.
  printer.setOutputFormat(QPrinter::NativeFormat);
  printer.setPrinterName(QString());
  EXPECT_THROW(platform.Printer(), EVesk);

  const QString pdf = dir.File(QStringLiteral("table.pdf"));
  // Format and file name have to be set before Printer is called again below.
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  TPrintTable table{{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Elevation")}};
  // Together with the heading row this makes 401 rows, the number used in the page bounds.
  for (int i = 0; i < 400; ++i) table.push_back({QString::number(i), QString::number(i * 2), QString::number(i * 0.5)});
  const auto job = platform.Printer();
  const int rowHeight = job->TextHeight(QStringLiteral("X")) + TPrinterHelper::RowGap;
  const int rowsPerPage = (job->PageHeight() - 200) / rowHeight;
  TPrinterHelper::PrintTable(table, *job);
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // Pages are counted in the raw PDF bytes. The character after "/Page" is part of the pattern so
  // that the page tree's "/Type /Pages" is not counted.
  const int pages = static_cast<int>(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page>"));
  EXPECT_GT(rowsPerPage, 10);
  // The division rounds down, so one page more is allowed: at 50 rows a page, 401 / 50 is 8, and 8
  // or 9 pages pass.
  EXPECT_GE(pages, 401 / rowsPerPage);
  EXPECT_LE(pages, 401 / rowsPerPage + 1);
}

// A print that goes without the dialog would write over the file of the
// print before when the printer writes files: the print dialog comes first,
// and cancelled, nothing is printed and the file stays.
TEST(QtPrinting, PrintingAtOnceToAFileAsksWhereFirst) {
  TTempDir dir;
  TQtPlatform platform;
  QPrinter& printer = platform.CurrentPrinter();
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString earlier = dir.File(QStringLiteral("earlier.pdf"));
  printer.setOutputFileName(earlier);
  {
    // The inner scope closes the file, so its bytes are on disk before printing is tried.
    QFile file(earlier);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF earlier");
  }
  int shown = 0;
  QTimer poll;
  // The timer repeats because the dialog's opening time is not known. Until then there is no
  // active modal widget, the cast gives null and the tick does nothing.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
      ++shown;
      dialog->reject();
    }
  });
  poll.start(20);
  // Returns only after the dialog has been answered; the timer above does that from inside the
  // dialog's event loop. False reports the cancelled print.
  EXPECT_FALSE(platform.PrintAtOnce());
  poll.stop();
  EXPECT_EQ(shown, 1);
  QFile file(earlier);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The earlier bytes are compared in full, so merely opening the file for writing, which empties
  // it, would fail too.
  EXPECT_EQ(file.readAll(), QByteArray("%PDF earlier"));
}
