/*
 * Keeps FileData and the sub-menu in the same order, newest first: a new TFileMenu inserts its own
 * menu entry at position 0, and destroying it takes that entry out again. Add is the way in for
 * files opened by the user and for names read back from the settings file. Changes to the list set
 * FChanged, which ReadIniData clears once loading is done. The names proposed for saving are
 * derived from DataFileName(), which descendants may override, not from the list.
 */
#include "core/FilesMenu.h"

#include <QFileInfo>
#include <algorithm>

#include "core/Platform.h"
#include "core/VeskIniFile.h"

namespace {

const QString kSection = QStringLiteral("FileNames");

// The position of the extension's dot in a path, or -1.
qsizetype ExtensionDot(const QString& path) {
  // Comparing with the last slash keeps a dot in a folder name from counting: "/a.b/file" has its
  // dot at 2 and its slash at 5 - 1 = 4, so the answer is -1. With neither character both are -1
  // and the answer is again -1.
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  return dot > slash ? dot : -1;
}

}  // namespace

TFileMenu::TFileMenu(const QString& AName, const TFileClickEvent& OnClick, ISubMenu* MainMenu) : Name(AName) {
  if (!MainMenu) return;
  const QString name = AName;
  // The callback holds copies of the handler and the name, since it runs long after the
  // constructor's reference arguments may be gone.
  MenuItem = MainMenu->InsertEntry(0, QFileInfo(AName).fileName(), AName, [OnClick, name] {
    if (OnClick) OnClick(name);
  });
}

TFilesMenu::TFilesMenu(ISubMenu* AOwnerMenu) : FOwnerMenu(AOwnerMenu) {}

TFilesMenu::~TFilesMenu() = default;

bool TFilesMenu::AcceptsExtension(const QString&) const { return false; }

QString TFilesMenu::SaveFileNameNoExtension(const QString&) const {
  const QString data = DataFileName();
  const qsizetype dot = ExtensionDot(data);
  return dot < 0 ? data : data.left(dot);
}

void TFilesMenu::UpdateMenuEnabled() {
  if (FOwnerMenu) FOwnerMenu->SetEnabled(!FileData.empty());
}

void TFilesMenu::Add(const QString& FileName, const TFileClickEvent& OnClick) {
  // FMax must be above 0 here: the trimming loop below would otherwise call pop_back on an empty
  // list. Trimming comes before the insertion, so with FMax 3 and three entries one goes and the
  // new one makes three again.
  if (FOwnerMenu && FMax > 0) {
    if (Get(FileName)) {
      SetAsFirst(FileName);
    } else {
      while (Count() >= FMax) FileData.pop_back();
      FileData.insert(FileData.begin(), std::make_unique<TFileMenu>(FileName, OnClick, FOwnerMenu));
      FChanged = true;
    }
  }
  UpdateMenuEnabled();
}

bool TFilesMenu::AddOpenFile(const QString& FileName, const TFileClickEvent& OnClick) {
  // The extension passed on includes its dot, or is empty when the name has none. The base class
  // accepts no extension, so only a descendant's override lets a file through.
  const qsizetype dot = ExtensionDot(FileName);
  if (!AcceptsExtension(dot < 0 ? QString() : FileName.mid(dot))) return false;
  Add(FileName, OnClick);
  FDataFileName = FileName;
  return true;
}

TFileMenu* TFilesMenu::Get(const QString& FileName) const {
  for (const auto& entry : FileData)
    if (entry->Name == FileName) return entry.get();
  return nullptr;
}

TFileMenu* TFilesMenu::Get(const IMenuEntry* MenuItem) const {
  if (!MenuItem) return nullptr;
  for (const auto& entry : FileData)
    if (entry->MenuItem.get() == MenuItem) return entry.get();
  return nullptr;
}

void TFilesMenu::Remove(const IMenuEntry* MenuItem) {
  const auto it = std::find_if(FileData.begin(), FileData.end(),
                               [MenuItem](const auto& entry) { return MenuItem && entry->MenuItem.get() == MenuItem; });
  if (it == FileData.end()) return;
  FileData.erase(it);
  FChanged = true;
}

void TFilesMenu::SetAsFirst(const QString& FileName) {
  const auto it =
      std::find_if(FileData.begin(), FileData.end(), [&FileName](const auto& entry) { return entry->Name == FileName; });
  if (it == FileData.end()) return;
  if (it != FileData.begin()) FChanged = true;
  // Moves the found entry to the front and shifts those before it down by one: A, B, C with C
  // found becomes C, A, B. The menu entry then follows to position 0.
  std::rotate(FileData.begin(), it, it + 1);
  if (FOwnerMenu && FileData.front()->MenuItem) FOwnerMenu->MoveEntry(*FileData.front()->MenuItem, 0);
}

void TFilesMenu::SetCount(int Value) {
  while (Count() > std::max(Value, 0)) {
    FileData.pop_back();
    FChanged = true;
  }
  UpdateMenuEnabled();
}

void TFilesMenu::SetMax(int Value) {
  if (Value == FMax) return;
  FMax = Value;
  FChanged = true;
  SetCount(Value);
}

QString TFilesMenu::Directory() const {
  const QString data = DataFileName();
  const qsizetype slash = data.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) return QString();
  return slash == 0 ? QStringLiteral("/") : data.left(slash);
}

void TFilesMenu::ReadIniData(const QString& FileName, const TFileClickEvent& OnClick) {
  TVeskIniFile ini(FileName);
  // The maximum has to be known before the names are added, because Add trims the list to it.
  FMax = ini.ReadInteger(kSection, QStringLiteral("Max"), DefaultMax);
  // Only numbered keys that exist are read, however large the stored count.
  int highest = 0;
  for (const QString& key : ini.ReadSection(kSection)) {
    bool ok = false;
    const int number = key.toInt(&ok);
    if (ok) highest = std::max(highest, number);
  }
  // Keys such as "Max" fail the conversion and leave highest alone. A stored count of 1000 with
  // names only under 1 to 3 gives 3, so the loop makes three reads.
  const int count = std::min(ini.ReadInteger(kSection, QStringLiteral("Count"), 0), highest);
  for (int k = count; k >= 1; --k) {
    const QString name = ini.ReadString(kSection, QString::number(k), QString());
    if (!name.isEmpty()) Add(name, OnClick);
  }
  // The Add calls above set the flag, though the list now only mirrors the settings file.
  FChanged = false;
}

void TFilesMenu::WriteIniData(const QString& FileName) const {
  if (FileName.isEmpty()) return;
  TVeskIniFile ini(FileName);
  ini.WriteInteger(kSection, QStringLiteral("Max"), FMax);
  ini.WriteInteger(kSection, QStringLiteral("Count"), Count());
  for (int i = 0; i < Count(); ++i) ini.WriteString(kSection, QString::number(i + 1), FileData[i]->Name);
}

QString TFilesMenu::SaveDialogFileName(bool UseSaveDialog, const QString& Text, const QString& DefaultExtension,
                                       const QString& SaveFileFilter) const {
  const QString base = SaveFileNameNoExtension(Text);
  if (base.isEmpty()) {
    // Without a data file there is nothing to put the extension on.
    return UseSaveDialog ? SaveDialogExecute(DefaultExtension, SaveFileFilter, QString()) : QString();
  }
  return DefaultExtension.isEmpty() ? base : base + QLatin1Char('.') + DefaultExtension;
}

QString SaveDialogExecute(const QString& DefaultExtension, const QString& Filter, const QString& FileName) {
  TFileDialogParams params;
  params.Filter = Filter;
  params.DefaultExt = DefaultExtension;
  params.FileName = FileName;
  // The question below replaces the dialog's own.
  params.OverwritePrompt = false;
  for (;;) {
    QString chosen;
    if (!Platform().SaveDialog(params, chosen) || chosen.isEmpty()) return QString();
    if (!QFileInfo::exists(chosen)) return chosen;
    // Any answer but Yes shows the dialog again.
    if (MessageDlg(QStringLiteral("File Exists"), mtWarning, {mbYes, mbNo}, mbNo) == mrYes) return chosen;
  }
}

void TFilesMenu::SetDataFileName(const QString& Value) {
  FDataFileName = Value;
  SetFileDialogFolder(Value);
}
