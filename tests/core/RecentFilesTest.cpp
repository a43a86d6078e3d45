/*
 * Exercises the list of recent files that TFilesMenu keeps in step with a sub-menu. The list
 * creates and moves its entries through ISubMenu, and a fake menu records them in order, so a test
 * can compare the names in the list with the captions on show. Further tests send the list through
 * a settings file and back, and derive names for files saved beside the data file. Where a dialog
 * is involved, its answers are queued beforehand and must be used up in the order the code asks
 * for them.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>

#include "core/FilesMenu.h"
#include "core/VeskIniFile.h"
#include "tests/core/IniParser.h"
#include "tests/core/SettingsFixture.h"
#include "tests/support/ScriptedPlatform.h"

namespace {

// A sub-menu that keeps its entries' captions in menu order.
class TFakeSubMenu final : public ISubMenu {
 public:
  // An entry lives as long as the pointer handed out by InsertEntry and leaves the menu when it is
  // destroyed. It refers back to its menu, so the menu must outlive it.
  struct TEntry final : IMenuEntry {
    TEntry(TFakeSubMenu& AMenu, QString ACaption, QString AHint, std::function<void()> AClick)
        : Menu(AMenu), Caption(std::move(ACaption)), Hint(std::move(AHint)), Click(std::move(AClick)) {}
    ~TEntry() override { std::erase(Menu.Entries, this); }
    TFakeSubMenu& Menu;
    QString Caption, Hint;
    std::function<void()> Click;
  };

  // The caller receives ownership; the menu keeps only the bare pointer. Position must lie between
  // 0 and the present number of entries.
  std::unique_ptr<IMenuEntry> InsertEntry(int Position, const QString& Caption, const QString& Hint,
                                          std::function<void()> OnClick) override {
    auto entry = std::make_unique<TEntry>(*this, Caption, Hint, std::move(OnClick));
    Entries.insert(Entries.begin() + Position, entry.get());
    return entry;
  }
  // Position counts in the list after the entry has been taken out: moving B to 0 in D, A, B first
  // leaves D, A and then gives B, D, A. The cast requires an entry made by InsertEntry of this
  // class.
  void MoveEntry(IMenuEntry& Entry, int Position) override {
    auto* entry = static_cast<TEntry*>(&Entry);
    std::erase(Entries, entry);
    Entries.insert(Entries.begin() + Position, entry);
  }
  void SetEnabled(bool Value) override { Enabled = Value; }

  QStringList Captions() const {
    QStringList captions;
    for (const TEntry* e : Entries) captions << e->Caption;
    return captions;
  }

  // Not owned, in menu order. Each pointer is removed by the destructor of its entry, so none is
  // left dangling.
  std::vector<TEntry*> Entries;
  bool Enabled = false;
};

// The main window's list keeps project and result files.
class TProjectFilesMenu final : public TFilesMenu {
 public:
  using TFilesMenu::TFilesMenu;
  // The extension is compared with its dot and in its letter case. This decides what AddOpenFile
  // takes; Add also takes names without any extension, as the tests below show.
  bool AcceptsExtension(const QString& Ext) const override { return Ext == QLatin1String(".vtd"); }
};

// The full names in list order, index 0 being the newest.
QStringList Names(const TFilesMenu& files) {
  QStringList names;
  for (int i = 0; i < files.Count(); ++i) names << files.Entry(i).Name;
  return names;
}

const TFileClickEvent kNoClick;

}  // namespace

class RecentFiles : public SettingsFolderTest {
 protected:
  // Declared before Files on purpose: members are destroyed in reverse order, so the entries held
  // by Files can still remove themselves from a living menu.
  TFakeSubMenu Menu;
  TProjectFilesMenu Files{&Menu};
};

TEST_F(RecentFiles, NewestFirstWithoutDoublesAndAtMostMax) {
  EXPECT_EQ(Files.Max(), 10);
  Files.SetMax(3);
  // Added oldest first, so the list reads A, B, C afterwards.
  for (const char* name : {"/p/C.vtd", "/p/B.vtd", "/p/A.vtd"}) Files.Add(QString::fromUtf8(name), kNoClick);
  EXPECT_TRUE(Menu.Enabled);
  // With Max at 3, the fourth name pushes out C, the oldest.
  Files.Add(QStringLiteral("/p/D.vtd"), kNoClick);
  EXPECT_EQ(Names(Files), (QStringList{"/p/D.vtd", "/p/A.vtd", "/p/B.vtd"}));
  // A name already in the list moves to the front instead of being added again, and its menu entry
  // moves with it.
  Files.Add(QStringLiteral("/p/B.vtd"), kNoClick);
  EXPECT_EQ(Names(Files), (QStringList{"/p/B.vtd", "/p/D.vtd", "/p/A.vtd"}));
  EXPECT_EQ(Menu.Captions(), (QStringList{"B.vtd", "D.vtd", "A.vtd"}));
  // The caption is the bare file name; the hint carries the whole path, which tells apart files of
  // the same name in different folders.
  EXPECT_EQ(Menu.Entries.front()->Hint, QStringLiteral("/p/B.vtd"));
  // Names differing only in case are different files.
  Files.Add(QStringLiteral("/p/b.vtd"), kNoClick);
  EXPECT_EQ(Names(Files), (QStringList{"/p/b.vtd", "/p/B.vtd", "/p/D.vtd"}));
}

TEST_F(RecentFiles, LoweringMaxDropsTheOldestWithTheirEntries) {
  for (const char* name : {"/p/5", "/p/4", "/p/3", "/p/2", "/p/1"}) Files.Add(QString::fromUtf8(name), kNoClick);
  // Five names shrink to the two newest, and the menu entries of the other three go too.
  Files.SetMax(2);
  EXPECT_EQ(Names(Files), (QStringList{"/p/1", "/p/2"}));
  EXPECT_EQ(Menu.Captions(), (QStringList{"1", "2"}));
  // An empty list also disables the sub-menu.
  Files.SetCount(0);
  EXPECT_TRUE(Menu.Entries.empty());
  EXPECT_FALSE(Menu.Enabled);
}

TEST_F(RecentFiles, NothingIsAddedWithoutAMenuOrRoom) {
  // Without a menu the name is dropped, not kept in a list that nobody could see.
  TFilesMenu noMenu(nullptr);
  noMenu.Add(QStringLiteral("/p/a.vtd"), kNoClick);
  EXPECT_EQ(noMenu.Count(), 0);
  Files.SetMax(0);
  Files.Add(QStringLiteral("/p/a.vtd"), kNoClick);
  EXPECT_EQ(Files.Count(), 0);
  EXPECT_FALSE(Menu.Enabled);
}

TEST_F(RecentFiles, ChoosingAnEntryOpensItsFileAndEntriesCanBeRemoved) {
  QStringList opened;
  const TFileClickEvent open = [&opened](const QString& name) { opened << name; };
  Files.Add(QStringLiteral("/p/a.vtd"), open);
  Files.Add(QStringLiteral("/p/b.vtd"), open);
  // The last entry is the oldest, a.vtd. Its click must pass the full path, not the caption.
  Menu.Entries.back()->Click();
  EXPECT_EQ(opened, QStringList{QStringLiteral("/p/a.vtd")});
  IMenuEntry* entryB = Menu.Entries.front();
  EXPECT_EQ(Files.Get(entryB), Files.Get(QStringLiteral("/p/b.vtd")));
  // Removing the item destroys its menu entry, so entryB must not be used after this; the check
  // below looks the file up by name.
  Files.Remove(entryB);
  EXPECT_EQ(Names(Files), QStringList{QStringLiteral("/p/a.vtd")});
  EXPECT_EQ(Menu.Captions(), QStringList{QStringLiteral("a.vtd")});
  EXPECT_EQ(Files.Get(QStringLiteral("/p/b.vtd")), nullptr);
}

TEST_F(RecentFiles, OnlyAcceptedFilesBecomeTheDataFile) {
  // A refused file leaves no trace: no list entry, no data file name and no directory.
  EXPECT_FALSE(Files.AddOpenFile(QStringLiteral("/data/points.csv"), kNoClick));
  EXPECT_EQ(Files.Count(), 0);
  EXPECT_TRUE(Files.DataFileName().isEmpty());
  EXPECT_TRUE(Files.Directory().isEmpty());
  EXPECT_TRUE(Files.AddOpenFile(QStringLiteral("/data/dam.vtd"), kNoClick));
  EXPECT_EQ(Files.DataFileName(), QStringLiteral("/data/dam.vtd"));
  EXPECT_EQ(Files.Directory(), QStringLiteral("/data"));
  EXPECT_EQ(Names(Files), QStringList{QStringLiteral("/data/dam.vtd")});
  Files.ClearDataFileName();
  EXPECT_TRUE(Files.DataFileName().isEmpty());
}

TEST_F(RecentFiles, KeptInTheSettingsFileNewestUnderKeyOne) {
  for (const char* name : {"/p/old.vtd", "/p/mid.vtd", "/p/new.vtd"}) Files.Add(QString::fromUtf8(name), kNoClick);
  Files.WriteIniData(QStringLiteral("recent.ini"));
  // Read with a separate parser, so a mistake shared by the list's own reader and writer cannot
  // hide.
  const QJsonObject section = ParseIniIndependently(IniPath(QStringLiteral("recent.ini")))
                                  .value(QStringLiteral("FileNames")).toObject();
  EXPECT_EQ(section.value(QStringLiteral("Max")).toString(), QStringLiteral("10"));
  EXPECT_EQ(section.value(QStringLiteral("Count")).toString(), QStringLiteral("3"));
  EXPECT_EQ(section.value(QStringLiteral("1")).toString(), QStringLiteral("/p/new.vtd"));
  EXPECT_EQ(section.value(QStringLiteral("3")).toString(), QStringLiteral("/p/old.vtd"));

  TFakeSubMenu otherMenu;
  TProjectFilesMenu read(&otherMenu);
  // Reading must keep the order: key 1 is the newest and has to end up first again.
  read.ReadIniData(QStringLiteral("recent.ini"), kNoClick);
  EXPECT_EQ(Names(read), Names(Files));
  EXPECT_EQ(otherMenu.Captions(), (QStringList{"new.vtd", "mid.vtd", "old.vtd"}));
  Files.WriteIniData(QString());  // no file: nothing written
}

TEST_F(RecentFiles, MissingOrEmptyKeysGiveNoEntries) {
  // Key 2 is missing and key 3 is empty, yet reading goes on past them. Key 6 is taken although
  // Max is 4, since Max limits the entries kept and not the key numbers. The huge Count must not
  // become a number of entries.
  WriteBytes(QStringLiteral("gaps.ini"),
             "[FileNames]\r\nMax=4\r\nCount=2000000000\r\n1=X\r\n3=\r\n4=Z\r\n6=W\r\n");
  Files.ReadIniData(QStringLiteral("gaps.ini"), kNoClick);
  EXPECT_EQ(Files.Max(), 4);
  EXPECT_EQ(Names(Files), (QStringList{"X", "Z", "W"}));
  EXPECT_EQ(Menu.Captions(), (QStringList{"X", "Z", "W"}));

  // Without a Max key the list keeps its limit of 10.
  WriteBytes(QStringLiteral("two.ini"), "[FileNames]\r\nCount=2\r\n1=X\r\n2=Y\r\n");
  TFakeSubMenu otherMenu;
  TProjectFilesMenu two(&otherMenu);
  two.ReadIniData(QStringLiteral("two.ini"), kNoClick);
  EXPECT_EQ(Names(two), (QStringList{"X", "Y"}));
  EXPECT_EQ(two.Max(), 10);
}

TEST_F(RecentFiles, NamesForFilesSavedBesideTheDataFile) {
  Files.SetDataFileName(QStringLiteral("/a/b.vsk"));
  EXPECT_EQ(Files.SaveDialogFileName(false, QString(), QStringLiteral("csv"), QString()), QStringLiteral("/a/b.csv"));
  EXPECT_EQ(Files.SaveDialogFileName(true, QString(), QStringLiteral("csv"), QString()), QStringLiteral("/a/b.csv"));
  EXPECT_EQ(Files.SaveDialogFileName(false, QString(), QString(), QString()), QStringLiteral("/a/b"));
  // The dot in the folder name is not the start of an extension: only the last part of the path
  // counts, so .csv is appended to data.
  Files.SetDataFileName(QStringLiteral("/a.d/data"));
  EXPECT_EQ(Files.SaveDialogFileName(false, QString(), QStringLiteral("csv"), QString()),
            QStringLiteral("/a.d/data.csv"));
  // Without a data file there is no name to derive, not ".csv".
  Files.ClearDataFileName();
  EXPECT_EQ(Files.SaveDialogFileName(false, QString(), QStringLiteral("csv"), QString()), QString());
}

TEST_F(RecentFiles, TheSaveDialogConfirmsAnExistingFile) {
  const QString existing = FHome.File(QStringLiteral("exists.csv"));
  QFile file(existing);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const QString fresh = FHome.File(QStringLiteral("fresh.csv"));
  // Clears what earlier tests left in the script, so the number of questions checked at the end
  // belongs to this test alone.
  Scripted().Reset();
  // Declining to replace asks again; then a new file is taken.
  Scripted().AnswerSave(existing);
  Scripted().Answer(mrNo);
  Scripted().AnswerSave(fresh);
  EXPECT_EQ(Files.SaveDialogFileName(true, QString(), QStringLiteral("csv"), QStringLiteral("CSV|*.csv")), fresh);
  // Accepting takes the existing file.
  Scripted().AnswerSave(existing);
  Scripted().Answer(mrYes);
  EXPECT_EQ(Files.SaveDialogFileName(true, QString(), QStringLiteral("csv"), QString()), existing);
  // Cancelling gives no name.
  Scripted().AnswerSave(QString());
  EXPECT_EQ(Files.SaveDialogFileName(true, QString(), QStringLiteral("csv"), QString()), QString());
  const auto asked = Scripted().Asked();
  // Two questions, one for each time the existing file was chosen; the new file and the cancelled
  // dialog raise none. This is an ASSERT because the lines below index the list.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].Text, QStringLiteral("File Exists"));
  EXPECT_EQ(asked[0].Type, mtWarning);
  // An answer left over would mean that a dialog or question expected above never came.
  EXPECT_TRUE(Scripted().AllAnswered());
}
