// The recent-files list: the files last opened or saved, newest first,
// mirrored into a sub-menu and kept in a settings file (section
// "FileNames": "Max", "Count" and the names under "1", "2", ...).
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

// An entry of a menu; destroying it takes it out of its menu.
class IMenuEntry {
 public:
  virtual ~IMenuEntry() = default;
};

// The sub-menu that shows the recent files. Model code sees menus only
// through this; the program wraps a QMenu in it (core/ui).
class ISubMenu {
 public:
  virtual ~ISubMenu() = default;
  // A new entry at Position showing Caption, with Hint as its tool tip;
  // OnClick runs when the user chooses it.
  virtual std::unique_ptr<IMenuEntry> InsertEntry(int Position, const QString& Caption, const QString& Hint,
                                                  std::function<void()> OnClick) = 0;
  virtual void MoveEntry(IMenuEntry& Entry, int Position) = 0;
  virtual void SetEnabled(bool Value) = 0;
};

// Runs when a recent file is chosen, with its full name.
using TFileClickEvent = std::function<void(const QString& FileName)>;

// One recent file and the menu entry that shows it.
class TFileMenu {
 public:
  // With a menu, an entry captioned with the file's name without its folder,
  // hinted with the full name, goes to the top of the menu.
  TFileMenu(const QString& AName, const TFileClickEvent& OnClick, ISubMenu* MainMenu);

  QString Name;
  std::unique_ptr<IMenuEntry> MenuItem;
};

class TFilesMenu {
 public:
  static constexpr int DefaultMax = 10;

  explicit TFilesMenu(ISubMenu* AOwnerMenu);
  virtual ~TFilesMenu();
  TFilesMenu(const TFilesMenu&) = delete;
  TFilesMenu& operator=(const TFilesMenu&) = delete;

  // Whether files with this extension (".ext", with its dot) are project or
  // result files the list keeps; the main window's list accepts its own.
  virtual bool AcceptsExtension(const QString& Ext) const;
  // The name for a file saved beside the data file: the data file's name
  // without its extension (Text is for descendants).
  virtual QString SaveFileNameNoExtension(const QString& Text) const;

  // Puts FileName at the top (an existing entry moves up; the oldest entries
  // go when the list is full). Nothing without a menu or with Max of 0.
  void Add(const QString& FileName, const TFileClickEvent& OnClick);
  // Add for a file of an accepted extension, which also becomes the data
  // file; False and nothing changed for any other file.
  bool AddOpenFile(const QString& FileName, const TFileClickEvent& OnClick);
  void ClearDataFileName() { FDataFileName.clear(); }
  TFileMenu* Get(const QString& FileName) const;
  TFileMenu* Get(const IMenuEntry* MenuItem) const;
  void Remove(const IMenuEntry* MenuItem);
  void SetAsFirst(const QString& FileName);

  int Count() const { return static_cast<int>(FileData.size()); }
  // Drops the oldest entries until at most Value remain.
  void SetCount(int Value);
  int Max() const { return FMax; }
  void SetMax(int Value);
  // The data file: the file Save writes, which the names proposed for saving
  // are made from. A list whose owner keeps the data file itself answers
  // the owner's (and is not set).
  virtual QString DataFileName() const { return FDataFileName; }
  // The data file's folder is where the next file dialog starts.
  void SetDataFileName(const QString& Value);
  // The data file's folder without a trailing delimiter; empty without one.
  QString Directory() const;
  ISubMenu* OwnerMenu() const { return FOwnerMenu; }
  const TFileMenu& Entry(int Index) const { return *FileData.at(static_cast<size_t>(Index)); }

  // The list kept in the settings file FileName. Reading adds the stored
  // names oldest first, so that "1" ends on top; keys that are missing or
  // empty are passed over.
  void ReadIniData(const QString& FileName, const TFileClickEvent& OnClick);
  // Nothing when FileName is empty.
  void WriteIniData(const QString& FileName) const;
  // Whether the list changed since it was read (entries added, moved,
  // dropped, or another maximum): a list without changes has nothing to
  // write, and writing it would put back what another window of the
  // program stored meanwhile.
  bool Changed() const { return FChanged; }

  // A file name for saving beside the data file, with DefaultExtension. When
  // there is no data file and UseSaveDialog is True, the user is asked with
  // a save dialog (a chosen file that exists is confirmed first); without a
  // data file and without the dialog the answer is empty.
  virtual QString SaveDialogFileName(bool UseSaveDialog, const QString& Text, const QString& DefaultExtension,
                             const QString& SaveFileFilter) const;

 protected:
  std::vector<std::unique_ptr<TFileMenu>> FileData;  // index 0 the newest

 private:
  void UpdateMenuEnabled();

  QString FDataFileName;
  int FMax = DefaultMax;
  bool FChanged = false;
  ISubMenu* FOwnerMenu;
};

// The platform's save dialog, asked again while the user declines to replace
// an existing file; empty when the user cancels.
QString SaveDialogExecute(const QString& DefaultExtension, const QString& Filter, const QString& FileName);
