// Where the program's file dialogs open: in the folder their caller names,
// else beside the name they propose, else in the project's folder or the
// one last used, never in the process's working folder, which means nothing
// to the user.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTimer>
#include <functional>

#include "core/FilesMenu.h"
#include "core/ui/QtPlatform.h"
#include "tests/support/TempDir.h"

namespace FileDialogFolderTest {

class TPlatformScope {
 public:
  explicit TPlatformScope(IPlatform& APlatform) : FPrevious(&Platform()) { SetPlatform(&APlatform); }
  ~TPlatformScope() { SetPlatform(FPrevious); }
  TPlatformScope(const TPlatformScope&) = delete;
  TPlatformScope& operator=(const TPlatformScope&) = delete;

 private:
  IPlatform* FPrevious;
};

// The folder the next file dialog shows when it opens; the dialog is then
// answered with Choose (a file name) or cancelled when Choose is empty.
QString FolderShown(const std::function<void()>& Show, const QString& Choose = QString()) {
  QString shown;
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, &shown, Choose] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    shown = dialog->directory().absolutePath();
    if (Choose.isEmpty()) {
      dialog->reject();
      return;
    }
    dialog->selectFile(Choose);
    QMetaObject::invokeMethod(dialog, "accept");
  });
  timer->start();
  Show();
  return shown;
}

TEST(FileDialogFolder, DialogsOpenInTheProjectsFolderOrTheLastUsed) {
  TQtPlatform platform;
  TPlatformScope scope(platform);
  TTempDir project, other, named;
  QFile file(other.File(QStringLiteral("survey.xml")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const auto open = [](TFileDialogParams Params) {
    return [Params]() mutable {
      QStringList files;
      Platform().OpenDialog(Params, files);
    };
  };
  ASSERT_NE(QDir::currentPath(), QDir(project.Path()).absolutePath());

  // A project named by the window: every dialog that names no folder opens
  // beside it, the save dialog too.
  TFilesMenu menu(nullptr);
  menu.SetDataFileName(project.File(QStringLiteral("site.vsk")));
  EXPECT_EQ(FolderShown(open({})), QDir(project.Path()).absolutePath());
  EXPECT_EQ(FolderShown([] {
              TFileDialogParams params;
              params.FileName = QStringLiteral("site.res");
              QString name;
              Platform().SaveDialog(params, name);
            }),
            QDir(project.Path()).absolutePath());

  // A folder or a full name given by the caller comes first.
  TFileDialogParams inFolder;
  inFolder.InitialDir = named.Path();
  EXPECT_EQ(FolderShown(open(inFolder)), QDir(named.Path()).absolutePath());
  TFileDialogParams besideName;
  besideName.FileName = named.File(QStringLiteral("old.res"));
  EXPECT_EQ(FolderShown(open(besideName)), QDir(named.Path()).absolutePath());

  // A file chosen elsewhere: the next dialog opens there, until the window
  // names another project.
  EXPECT_EQ(FolderShown(open({}), file.fileName()), QDir(project.Path()).absolutePath());
  EXPECT_EQ(FolderShown(open({})), QDir(other.Path()).absolutePath());
  menu.SetDataFileName(project.File(QStringLiteral("site.vsk")));
  EXPECT_EQ(FolderShown(open({})), QDir(project.Path()).absolutePath());
}

}  // namespace FileDialogFolderTest
