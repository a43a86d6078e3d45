// The import choice of a list that holds data, as the Qt platform shows it:
// four command links, each answering its import action; Escape cancels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCommandLinkButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/IList.h"
#include "core/ui/QtPlatform.h"
#include "tests/core/PointList.h"
#include "tests/core/ui/WidgetTesting.h"
#include "tests/support/ScriptedPlatform.h"

namespace ImportChoiceDialogTest {

// Installs a platform for the test's duration, then the one before it again.
class TPlatformScope {
 public:
  // The initialiser reads Platform() before the body installs APlatform, so FPrevious keeps the
  // platform to return to. Only the address of APlatform is passed on, so it must outlive the
  // scope.
  explicit TPlatformScope(IPlatform& APlatform) : FPrevious(&Platform()) { SetPlatform(&APlatform); }
  ~TPlatformScope() { SetPlatform(FPrevious); }
  TPlatformScope(const TPlatformScope&) = delete;
  TPlatformScope& operator=(const TPlatformScope&) = delete;

 private:
  IPlatform* FPrevious;
};

// Runs Act on the modal dialog once it shows.
void WhenTheDialogShows(std::function<void(QWidget&)> Act) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  // A modal dialog blocks its caller, so Act is set up beforehand and runs from the dialog's own
  // event loop. A tick that finds no visible modal widget leaves the work to the next one.
  QObject::connect(timer, &QTimer::timeout, [timer, Act = std::move(Act)] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || !dialog->isVisible()) return;
    // Stopped before Act, or a tick during Act could run it a second time. deleteLater and not
    // delete, because this lambda, with Act inside it, belongs to the timer's connection and is
    // still running.
    timer->stop();
    timer->deleteLater();
    Act(*dialog);
  });
  timer->start();
}

TEST(ImportChoiceDialog, EachCommandLinkAnswersItsImportAction) {
  struct TCase {
    const char* Link;  // nullptr: Escape
    int Action;
  };
  const TCase cases[] = {
      {"Retain data", ImportActionAppend},
      {"Delete data without undo", ImportActionDeleteWithoutUndo},
      {"Delete data with undo", ImportActionDeleteWithUndo},
      {"Cancel", ImportActionCancel},
      {nullptr, ImportActionCancel},
  };
  // Declared before the scope, so that the previous platform is back before this one is destroyed.
  TQtPlatform platform;
  TPlatformScope scope(platform);
  TPointList list;
  list.AddPoint(1, 2, 3);
  bool first = true;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Link ? c.Link : "Escape");
    QStringList links, notes;
    WhenTheDialogShows([&](QWidget& Dialog) {
      EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Import Data"));
      for (QCommandLinkButton* link : Dialog.findChildren<QCommandLinkButton*>()) {
        links << link->text();
        notes << link->description();
      }
      if (first) SaveDialogScreenshot(Dialog, QStringLiteral("import-choice"));
      first = false;
      if (!c.Link) {
        QTest::keyClick(&Dialog, Qt::Key_Escape);
        return;
      }
      for (QCommandLinkButton* link : Dialog.findChildren<QCommandLinkButton*>())
        if (link->text() == QString::fromUtf8(c.Link)) link->click();
    });
    // The answer comes back once the lambda has clicked a link or sent Escape, so links and notes
    // are filled before the checks below.
    EXPECT_EQ(list.DataImportAction(), c.Action);
    EXPECT_EQ(links, (QStringList{QStringLiteral("Retain data"), QStringLiteral("Delete data without undo"),
                                  QStringLiteral("Delete data with undo"), QStringLiteral("Cancel")}));
    // value() gives an empty string for a missing entry, so too few links fail the check instead
    // of reading past the end.
    EXPECT_EQ(notes.value(0), QStringLiteral("Append new data to the end of the list"));
    EXPECT_EQ(notes.value(1), QStringLiteral("You won't be able to undo the delete operation"));
  }
}

}  // namespace ImportChoiceDialogTest
