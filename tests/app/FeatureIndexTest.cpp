// The feature index (docs/FEATURES.md) against the window a user meets. The
// case opens the main window, picks each module in its module box and
// opens every menu of the menu bar as a user would, listing each command it
// shows: its menu path, its action's name and the modules that show it.
// Those columns are generated; the class, file and tests of each action and
// the windows table are kept by hand in the file itself, keyed by action
// name and class. The case fails when the file differs from what the menus
// give, when an action has no class or file, when a named file does not
// hold the class or a named test never mentions the command or window, and
// when a window class (one whose constructor sets its title) has no row.
//
// Regenerate with scripts/features.sh (VESK_WRITE_FEATURES=1 writes the
// file instead of comparing it; the hand-kept cells are carried over).
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTextStream>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "tests/app/MainWindowFixture.h"

namespace FeatureIndexTest {

const QString Arrow = QStringLiteral(" \u25B8 ");

// One command as the menus show it.
struct TCommand {
  QString Path;  // "File > Import > DXF", its caption last
  QString Name;  // the action's object name; empty when it has none
  std::set<int> Modules;
  // What the hand-kept columns are filed under: the name, else the path.
  QString Key() const { return Name.isEmpty() ? Path : Name; }
};

// The hand-kept columns of one action.
struct THandColumns {
  QString Class, File, Tests;
};

// The caption as a user reads it: accelerator marks and shortcuts left out,
// a line break read as a blank.
QString Caption(const QAction& Action) {
  QString text = Action.text();
  text = text.section(QLatin1Char('\t'), 0, 0);
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
  return text.simplified();
}

// The commands of Menu in menu order, each sub-menu opened on the way as a
// user opens it; hidden commands and separators are left out.
void WalkMenu(QMenu& Menu, const QString& Path, QList<std::pair<QString, QString>>& Found) {
  Q_EMIT Menu.aboutToShow();
  for (QAction* action : Menu.actions()) {
    if (action->isSeparator() || !action->isVisible()) continue;
    const QString path = Path + Arrow + Caption(*action);
    if (QMenu* sub = action->menu())
      WalkMenu(*sub, path, Found);
    else
      Found.append({path, action->objectName()});
  }
  Q_EMIT Menu.aboutToHide();
}

QString SourceRoot() {
  const QString root = qEnvironmentVariable("VESK_SOURCE_ROOT");
  if (!root.isEmpty()) return root;
  // A build tree inside the clone: the first folder above the program
  // that holds the index.
  for (QDir dir(QCoreApplication::applicationDirPath()); !dir.isRoot(); dir.cdUp())
    if (dir.exists(QStringLiteral("docs/FEATURES.md")) && dir.exists(QStringLiteral("CMakeLists.txt")))
      return dir.absolutePath();
  return QString();
}

QStringList Cells(const QString& Line) {
  QStringList cells = Line.trimmed().split(QLatin1Char('|'));
  if (cells.size() < 2) return {};
  cells = cells.mid(1, cells.size() - 2);
  for (QString& cell : cells) cell = cell.trimmed();
  return cells;
}

QString Unticked(QString Text) { return Text.remove(QLatin1Char('`')); }

// Whether a test's Text names the command: its action's name, or every
// caption of its menu path in quotes (a caption ending in "..." also
// without them).
bool Mentions(const QString& Text, const TCommand& Command) {
  if (!Command.Name.isEmpty() && Text.contains(Command.Name)) return true;
  for (const QString& caption : Command.Path.split(Arrow)) {
    const auto quoted = [&Text](const QString& Caption) {
      return Text.contains(QLatin1Char('"') + Caption + QLatin1Char('"'));
    };
    if (quoted(caption)) continue;
    if (!caption.endsWith(QStringLiteral("...")) || !quoted(caption.chopped(3))) return false;
  }
  return true;
}

QStringList TickedList(const QString& Cell) {
  QStringList items;
  static const QRegularExpression ticked(QStringLiteral("`([^`]+)`"));
  for (auto match = ticked.globalMatch(Cell); match.hasNext();) items << match.next().captured(1);
  return items;
}

class FeatureIndex : public MainWindowFixture {
 protected:
  // Every command of every module, in menu order.
  std::vector<TCommand> WalkModules() {
    std::vector<TCommand> commands;
    std::map<std::pair<QString, QString>, size_t> index;
    for (int module = 0; module < Form->cbxModule->count(); ++module) {
      Form->cbxModule->setCurrentIndex(module);
      QApplication::processEvents();
      QList<std::pair<QString, QString>> found;
      for (QAction* top : Form->menuBar()->actions())
        if (top->isVisible() && top->menu()) WalkMenu(*top->menu(), Caption(*top), found);
      // Commands new in this module go after the command before them in
      // this module's menus, so each menu keeps its order.
      size_t after = 0;
      for (const auto& [path, name] : found) {
        const auto known = index.find({path, name});
        if (known != index.end()) {
          commands[known->second].Modules.insert(module);
          after = known->second + 1;
          continue;
        }
        commands.insert(commands.begin() + static_cast<std::ptrdiff_t>(after), TCommand{path, name, {module}});
        for (auto& [key, place] : index)
          if (place >= after) ++place;
        index[{path, name}] = after;
        ++after;
      }
    }
    return commands;
  }

  // Every command a user can run from the menus and the shown tool bars
  // (a tool button's drop-down items too), in every module: one line each,
  // its key (the action's name, else its first path), its name and the
  // paths it shows under, for scripts/command-coverage.sh.
  void WriteCommandList(const QString& FileName) {
    struct TEntry {
      QString Name;
      QStringList Paths;
      std::set<int> Modules;
    };
    std::map<const QAction*, TEntry> entries;
    std::vector<const QAction*> order;
    const auto add = [&](const QAction* Action, const QString& Path, int Module) {
      auto [at, inserted] = entries.try_emplace(Action);
      if (inserted) {
        order.push_back(Action);
        at->second.Name = Action->objectName();
      }
      if (!at->second.Paths.contains(Path)) at->second.Paths << Path;
      at->second.Modules.insert(Module);
    };
    std::function<void(QMenu&, const QString&, int)> walk = [&](QMenu& Menu, const QString& Path, int Module) {
      Q_EMIT Menu.aboutToShow();
      for (QAction* action : Menu.actions()) {
        if (action->isSeparator() || !action->isVisible()) continue;
        const QString path = Path + Arrow + Caption(*action);
        if (QMenu* sub = action->menu())
          walk(*sub, path, Module);
        else
          add(action, path, Module);
      }
      Q_EMIT Menu.aboutToHide();
    };
    for (int module = 0; module < Form->cbxModule->count(); ++module) {
      Form->cbxModule->setCurrentIndex(module);
      QApplication::processEvents();
      for (QAction* top : Form->menuBar()->actions())
        if (top->isVisible() && top->menu()) walk(*top->menu(), Caption(*top), module);
      for (QToolBar* bar : Form->findChildren<QToolBar*>()) {
        if (!bar->isVisible()) continue;
        for (QAction* action : bar->actions()) {
          auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
          if (action->isSeparator() || !action->isVisible() || !button || !button->isVisible()) continue;
          const QString title = bar->windowTitle().isEmpty() ? bar->objectName() : bar->windowTitle();
          const QString path = QStringLiteral("Tool bar") + Arrow + title + Arrow + Caption(*action);
          QMenu* menu = button->menu() ? button->menu() : action->menu();
          // A button that only drops its menu down runs no command itself.
          if (!menu || button->popupMode() == QToolButton::MenuButtonPopup) add(action, path, module);
          if (menu) walk(*menu, path, module);
        }
      }
    }
    Form->cbxModule->setCurrentIndex(Form->cbxModule->count() - 1);
    QApplication::processEvents();
    QFile file(FileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    QTextStream out(&file);
    for (const QAction* action : order) {
      const TEntry& entry = entries[action];
      QStringList modules;
      for (int module : entry.Modules) modules << QString::number(module);
      out << (entry.Name.isEmpty() ? entry.Paths.first() : entry.Name) << '\t' << entry.Name << '\t'
          << entry.Paths.join(QLatin1Char('|')) << '\t' << modules.join(QLatin1Char(' ')) << '\n';
    }
  }

  QString ModulesText(const std::set<int>& Modules) const {
    if (static_cast<int>(Modules.size()) == Form->cbxModule->count()) return QStringLiteral("all");
    QStringList names;
    for (int module : Modules) names << ModuleKey(module);
    return names.join(QLatin1Char(' '));
  }
  QString ModuleKey(int Module) const { return QString::number(Module); }

  QString Render(const std::vector<TCommand>& Commands, const std::map<QString, THandColumns>& Hand,
                 const QString& Windows) const {
    QString text;
    QTextStream out(&text);
    out << "# Features\n\n"
        << "Every command of the main window's menus, with the class and file that do its work and the tests\n"
        << "that drive it, then the windows a user meets. The map of the code is "
           "[ARCHITECTURE.md](ARCHITECTURE.md).\n\n"
        << "The Command, Action and Modules columns are generated from the menus as each module shows them\n"
        << "(`tests/app/FeatureIndexTest.cpp`); regenerate them with `scripts/features.sh`. The Class, File and\n"
        << "Tests columns and the windows table are kept by hand, keyed by the action's name: the generator\n"
        << "carries them over, and the suite fails on a command without them.\n\n"
        << "Modules:";
    for (int module = 0; module < Form->cbxModule->count(); ++module)
      out << (module ? ", " : " ") << ModuleKey(module) << " " << Form->cbxModule->itemText(module);
    out << " (the program starts in " << ModuleKey(Form->cbxModule->count() - 1) << ").\n";
    QString menu;
    for (const TCommand& command : Commands) {
      const QString top = command.Path.section(Arrow, 0, 0);
      if (top != menu) {
        menu = top;
        out << "\n## " << menu << "\n\n"
            << "| Command | Action | Modules | Class | File | Tests |\n"
            << "|---|---|---|---|---|---|\n";
      }
      const auto hand = Hand.find(command.Key());
      const THandColumns columns = hand == Hand.end() ? THandColumns{} : hand->second;
      const QString name = command.Name.isEmpty() ? QString() : QLatin1Char('`') + command.Name + QLatin1Char('`');
      out << "| " << command.Path.section(Arrow, 1) << " | " << name << " | " << ModulesText(command.Modules) << " | "
          << columns.Class << " | " << columns.File << " | " << columns.Tests << " |\n";
    }
    out << "\n## Windows\n" << Windows;
    return text;
  }
};

TEST_F(FeatureIndex, ListsEveryMenuCommand) {
  const QString root = SourceRoot();
  ASSERT_FALSE(root.isEmpty()) << "Set VESK_SOURCE_ROOT to the source tree.";
  const QString fileName = root + QStringLiteral("/docs/FEATURES.md");
  QString committed;
  if (QFile file(fileName); file.open(QIODevice::ReadOnly)) committed = QString::fromUtf8(file.readAll());

  // The hand-kept columns, by action name, and the windows section as it stands.
  std::map<QString, THandColumns> hand;
  QString windows = QStringLiteral("\n| Window | Class | File | Tests |\n|---|---|---|---|\n");
  const qsizetype windowsAt = committed.indexOf(QStringLiteral("\n## Windows\n"));
  const QString menus = windowsAt < 0 ? committed : committed.left(windowsAt);
  if (windowsAt >= 0) windows = committed.mid(windowsAt + QStringLiteral("\n## Windows\n").size());
  // A row is filed under its action's name, or without one under its menu
  // path (the section's menu, then the command).
  QString section;
  for (const QString& line : menus.split(QLatin1Char('\n'))) {
    if (line.startsWith(QStringLiteral("## "))) section = line.mid(3).trimmed();
    const QStringList cells = Cells(line);
    if (cells.size() != 6 || cells[0] == QStringLiteral("Command") || cells[0].startsWith(QStringLiteral("---")))
      continue;
    hand[cells[1].isEmpty() ? section + Arrow + cells[0] : Unticked(cells[1])] = {cells[3], cells[4], cells[5]};
  }

  Open();
  if (const QString list = qEnvironmentVariable("VESK_COMMAND_LIST"); !list.isEmpty()) WriteCommandList(list);
  const std::vector<TCommand> commands = WalkModules();
  ASSERT_FALSE(commands.empty());
  const QString generated = Render(commands, hand, windows);

  if (qEnvironmentVariableIsSet("VESK_WRITE_FEATURES")) {
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(generated.toUtf8());
  } else {
    const QStringList want = generated.split(QLatin1Char('\n'));
    const QStringList have = committed.split(QLatin1Char('\n'));
    QStringList differences;
    for (qsizetype i = 0; i < std::max(want.size(), have.size()) && differences.size() < 20; ++i) {
      const QString wanted = i < want.size() ? want[i] : QString();
      const QString had = i < have.size() ? have[i] : QString();
      if (wanted != had)
        differences << QStringLiteral("line %1\n  menus: %2\n  file:  %3").arg(i + 1).arg(wanted, had);
    }
    EXPECT_TRUE(differences.isEmpty()) << "docs/FEATURES.md differs from the menus; regenerate it with "
                                          "scripts/features.sh and fill in new rows.\n"
                                       << differences.join(QLatin1Char('\n')).toStdString();
  }

  // Every command has its class and file, the file holds the class, and
  // every test named mentions the command: by its action's name, or by
  // quoting each caption of its menu path, as a test that reaches it through
  // the menu bar does.
  const auto readSource = [&root](const QString& Path) {
    QFile file(root + QLatin1Char('/') + Path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  };
  const auto holdsClass = [](const QString& Text, const QString& File, const QString& Class) {
    return File.endsWith(QStringLiteral(".h")) ? Text.contains(QStringLiteral("class ") + Class)
                                               : Text.contains(Class + QStringLiteral("::"));
  };
  std::set<QString> checked;
  for (const TCommand& command : commands) {
    if (!checked.insert(command.Key()).second) continue;
    const THandColumns columns = hand.count(command.Key()) ? hand[command.Key()] : THandColumns{};
    const QStringList classes = TickedList(columns.Class);
    const QStringList files = TickedList(columns.File);
    if (classes.isEmpty() || files.isEmpty()) {
      ADD_FAILURE() << command.Path.toStdString() << " (" << command.Key().toStdString()
                    << ") has no class or file in docs/FEATURES.md";
      continue;
    }
    for (const QString& file : files) {
      const QString text = readSource(file);
      EXPECT_FALSE(text.isEmpty()) << command.Key().toStdString() << ": no file " << file.toStdString();
      bool found = false;
      for (const QString& name : classes) found = found || holdsClass(text, file, name);
      EXPECT_TRUE(text.isEmpty() || found) << command.Key().toStdString() << ": " << file.toStdString()
                                           << " holds none of " << classes.join(QStringLiteral(", ")).toStdString();
    }
    for (const QString& test : TickedList(columns.Tests)) {
      const QString text = readSource(test);
      EXPECT_FALSE(text.isEmpty()) << command.Key().toStdString() << ": no test " << test.toStdString();
      EXPECT_TRUE(text.isEmpty() || Mentions(text, command))
          << test.toStdString() << " never mentions " << command.Key().toStdString()
          << " by its name or by the captions of its menu path";
    }
  }

  // Every window row: its class in its file, its tests mention the class.
  std::set<QString> windowClasses;
  for (const QString& line : windows.split(QLatin1Char('\n'))) {
    const QStringList cells = Cells(line);
    if (cells.size() != 4 || cells[0].startsWith(QStringLiteral("---")) || cells[0] == QStringLiteral("Window"))
      continue;
    const QStringList classes = TickedList(cells[1]);
    const QStringList files = TickedList(cells[2]);
    for (const QString& name : classes) windowClasses.insert(name);
    EXPECT_FALSE(classes.isEmpty() || files.isEmpty()) << "window " << cells[0].toStdString() << " has no class or file";
    for (const QString& file : files) {
      const QString text = readSource(file);
      bool found = false;
      for (const QString& name : classes) found = found || holdsClass(text, file, name);
      EXPECT_TRUE(found) << "window " << cells[0].toStdString() << ": " << file.toStdString() << " holds none of "
                         << classes.join(QStringLiteral(", ")).toStdString();
    }
    for (const QString& test : TickedList(cells[3])) {
      const QString text = readSource(test);
      bool found = false;
      for (const QString& name : classes) found = found || text.contains(name);
      EXPECT_TRUE(found) << "window " << cells[0].toStdString() << ": " << test.toStdString() << " never mentions "
                         << classes.join(QStringLiteral(", ")).toStdString();
    }
  }

  // Every window class of the tree has its row: a class whose constructor
  // sets its own title (tab pages and dialogs a command builds on the spot
  // set another object's).
  static const QRegularExpression definition(QStringLiteral("^(?:[\\w:<>,*&]+\\s+)*(T\\w+)::(~?\\w+)\\("));
  static const QRegularExpression ownTitle(QStringLiteral("(?<![\\w.>])setWindowTitle\\("));
  std::set<QString> reported;
  QDirIterator sources(root, {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
  while (sources.hasNext()) {
    const QString path = QDir(root).relativeFilePath(sources.next());
    if (path.startsWith(QStringLiteral("tests/")) || path.startsWith(QStringLiteral("bench/")) ||
        path.startsWith(QStringLiteral("fuzz/")) || path.startsWith(QStringLiteral("build")) ||
        path.startsWith(QLatin1Char('.')))
      continue;
    QString constructing;  // the class whose constructor the lines are in
    for (const QString& line : readSource(path).split(QLatin1Char('\n'))) {
      if (const auto match = definition.match(line); match.hasMatch())
        constructing = match.captured(1) == match.captured(2) ? match.captured(1) : QString();
      if (!constructing.isEmpty() && ownTitle.match(line).hasMatch() && !windowClasses.count(constructing) &&
          reported.insert(constructing).second)
        ADD_FAILURE() << "window " << constructing.toStdString() << " (" << path.toStdString()
                      << ") has no row in the windows table of docs/FEATURES.md";
    }
  }
}

}  // namespace FeatureIndexTest
