/*
 * Checks how settings are stored through TVeskIniFile: where the file lives, its exact bytes and
 * encoding, and what a reader gets when a value is missing or unusable. Most tests write or plant
 * a file in the fixture's settings folder, then read it through the class, as raw bytes, or with a
 * separate parser that shares none of its code. Later tests cover values with rules of their own,
 * such as window positions, window sizes and colours, and the last one covers version data. The
 * default file name and the number format are shared by the whole program, so tests touching them
 * check or restore them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <atomic>
#include <thread>

#include "core/Exceptions.h"
#include "core/SysUtils.h"
#include "core/SystemColors.h"
#include "core/VersionData.h"
#include "core/VeskIniFile.h"
#include "tests/core/IniParser.h"
#include "tests/core/SettingsFixture.h"

using SettingsFile = SettingsFolderTest;

TEST_F(SettingsFile, BareNamesLiveInTheSettingsFolderWhichIsCreated) {
  EXPECT_EQ(IniFolder(), AppDataFolder + QStringLiteral("Vesk/Ini/"));
  // The folder must be absent at first, or the check after the constructor would prove nothing.
  EXPECT_FALSE(QFileInfo::exists(IniFolder()));
  // Constructing the object is enough to create the folder; the file itself has to wait for a
  // write.
  TVeskIniFile ini(QStringLiteral("Planner.ini"));
  EXPECT_EQ(ini.FileName(), IniFolder() + QStringLiteral("Planner.ini"));
  EXPECT_TRUE(QFileInfo(IniFolder()).isDir());
  // Reading a file that does not exist gives the defaults and creates nothing.
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")), QStringLiteral("d"));
  EXPECT_FALSE(QFileInfo::exists(ini.FileName()));
}

TEST_F(SettingsFile, AFolderThatCannotBeMadeLeavesTheNameAsItIs) {
  // A file where the folder should be.
  QFile blocker(AppDataFolder + QStringLiteral("Vesk"));
  // An ordinary file named Vesk blocks the path, since Vesk/Ini/ cannot be created below something
  // that is not a folder.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  TVeskIniFile ini(QStringLiteral("Planner.ini"));
  EXPECT_EQ(ini.FileName(), QStringLiteral("Planner.ini"));
  // Reads still give their default, so a program without a settings folder can start.
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("K"), 7), 7);
}

TEST_F(SettingsFile, DefaultNameFollowsTheExecutable) {
  // The default name belongs to the whole program and outlives this test, so it is saved here and
  // put back at the end.
  const QString saved = DefaultIniName();
  struct Case {
    const char* path;
    // The folder and a final .exe go and .ini is added. Only the last extension is cut: a.b.exe
    // becomes a.b.ini.
    const char* name;
  } cases[] = {{"/usr/bin/vesk-td", "vesk-td.ini"}, {"/opt/x/Planner.exe", "Planner.ini"}, {"a.b.exe", "a.b.ini"}};
  for (const Case& c : cases) {
    InitialiseDefaultIniName(QString::fromUtf8(c.path));
    EXPECT_EQ(DefaultIniName(), QString::fromUtf8(c.name)) << c.path;
  }
  // The name can only be set from a program path. Taking the four characters of ".ini" off and
  // passing the rest as a path gives the saved name again.
  InitialiseDefaultIniName(QStringLiteral("/usr/bin/") + saved.chopped(4));
  EXPECT_EQ(DefaultIniName(), saved);
}

TEST_F(SettingsFile, WritesTheProfileLayoutThatOtherReadersRead) {
  {
    TVeskIniFile ini(QStringLiteral("round.ini"));
    ini.WriteInteger(QStringLiteral("FileNames"), QStringLiteral("Max"), 10);
    ini.WriteString(QStringLiteral("FileNames"), QStringLiteral("1"), QStringLiteral("/home/ann/Dam \u00e9tude.vtd"));
    ini.WriteBool(QStringLiteral("Environment Options"), QStringLiteral("CPUAuto"), true);
    ini.WriteBool(QStringLiteral("Environment Options"), QStringLiteral("AskBeforeDeleteList"), false);
    // FileNames is no longer the last section, yet the key must join it there and not open a
    // second one.
    ini.WriteString(QStringLiteral("FileNames"), QStringLiteral("Count"), QStringLiteral("1"));
    // Keys and sections match without regard to case: this replaces "Max".
    ini.WriteInteger(QStringLiteral("filenames"), QStringLiteral("MAX"), 12);
    // Red is the lowest byte, so 0x302010 is stored as red 0x10 = 16, green 0x20 = 32 and blue
    // 0x30 = 48, each under the key name with its colour appended.
    ini.WriteColour(QStringLiteral("View"), QStringLiteral("Back"), 0x00302010);
  }
  // The exact bytes matter to other readers: CR LF line ends, one blank line between sections and
  // none after the last, and é as the single byte E9.
  EXPECT_EQ(FileBytes(QStringLiteral("round.ini")),
            QByteArray("[FileNames]\r\nMax=12\r\n1=/home/ann/Dam \xe9tude.vtd\r\nCount=1\r\n\r\n"
                       "[Environment Options]\r\nCPUAuto=1\r\nAskBeforeDeleteList=0\r\n\r\n"
                       "[View]\r\nBackRed=16\r\nBackGreen=32\r\nBackBlue=48\r\n"));
  const QJsonObject parsed = ParseIniIndependently(IniPath(QStringLiteral("round.ini")));
  // QJsonObject returns its keys sorted, so this order is alphabetical and says nothing about the
  // order in the file.
  EXPECT_EQ(parsed.keys(), (QStringList{QStringLiteral("Environment Options"), QStringLiteral("FileNames"),
                                        QStringLiteral("View")}));
  const QJsonObject files = parsed.value(QStringLiteral("FileNames")).toObject();
  EXPECT_EQ(files.value(QStringLiteral("Max")).toString(), QStringLiteral("12"));
  EXPECT_EQ(files.value(QStringLiteral("1")).toString(), QStringLiteral("/home/ann/Dam \u00e9tude.vtd"));
  EXPECT_EQ(parsed.value(QStringLiteral("Environment Options")).toObject().value(QStringLiteral("CPUAuto")).toString(),
            QStringLiteral("1"));
}

TEST_F(SettingsFile, ReadsWhatOtherWritersWrote) {
  QJsonObject sections;
  sections[QStringLiteral("Double Format")] =
      QJsonObject{{QStringLiteral("General"), QStringLiteral("4")}, {QStringLiteral("Arera"), QStringLiteral("1")}};
  sections[QStringLiteral("Date Format")] = QJsonObject{{QStringLiteral("Format String"), QStringLiteral("dd mmm yyyy")}};
  // No TVeskIniFile has been constructed yet, so the folder has to be made here before the file
  // can be written into it.
  ForceDirectories(IniFolder());
  WriteIniIndependently(IniPath(QStringLiteral("other.ini")), sections);
  TVeskIniFile ini(QStringLiteral("other.ini"));
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Double Format"), QStringLiteral("General"), 3), 4);
  // Section and key are both found in a different letter case from the one in the file.
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("double format"), QStringLiteral("arera"), 2), 1);
  EXPECT_EQ(ini.ReadString(QStringLiteral("Date Format"), QStringLiteral("Format String"), QString()),
            QStringLiteral("dd mmm yyyy"));
  EXPECT_TRUE(ini.SectionExists(QStringLiteral("DATE FORMAT")));
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("Verify")));
  // (The keys came in alphabetical order.)
  EXPECT_EQ(ini.ReadSection(QStringLiteral("Double Format")), (QStringList{QStringLiteral("Arera"), QStringLiteral("General")}));
  // A key added to an existing section joins it before the blank line.
  ini.WriteInteger(QStringLiteral("Double Format"), QStringLiteral("Volume"), 5);
  const QJsonObject parsed = ParseIniIndependently(ini.FileName());
  EXPECT_EQ(parsed.value(QStringLiteral("Double Format")).toObject().value(QStringLiteral("Volume")).toString(),
            QStringLiteral("5"));
  // Adding a key to one section must leave the others as the other program wrote them.
  EXPECT_EQ(parsed.value(QStringLiteral("Date Format")).toObject().size(), 1);
}

TEST_F(SettingsFile, ASectionNamedWithALeadingBlankReadsBack) {
  // The value bar's defaults live in " ValueBar": written as "[ ValueBar]",
  // found again by the same name, one section however often it is written.
  TVeskIniFile ini(QStringLiteral("blank.ini"));
  // If the blank were dropped while reading the file but kept in the name asked for, the second
  // write would not find the section and would add another.
  ini.WriteInteger(QStringLiteral(" ValueBar"), QStringLiteral("Height"), 300);
  ini.WriteInteger(QStringLiteral(" ValueBar"), QStringLiteral("Width"), 30);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral(" ValueBar"), QStringLiteral("Height"), 0), 300);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral(" ValueBar"), QStringLiteral("Width"), 0), 30);
  // The raw text is counted because reading by name could not reveal a duplicate section.
  QFile file(ini.FileName());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromLatin1(file.readAll()).count(QStringLiteral("[ ValueBar]")), 1);
}

TEST_F(SettingsFile, ValuesThatDoNotParseReadAsDefaults) {
  // Written by hand with bare LF ends, a comment and a line without an equals sign, none of which
  // the class itself writes.
  WriteBytes(QStringLiteral("bad.ini"),
             "; a comment\n[S]\nInt=12abc\nHex=$1F\nNeg= -4 \nBool=yes\nBoolNum=2\nFloat=2.5\nComma=2,5\nText= spaced \n"
             "NoEquals\n[Empty]\n");
  TVeskIniFile ini(QStringLiteral("bad.ini"));
  const QString s = QStringLiteral("S");
  // The whole text must be a number; the leading 12 is not taken on its own.
  EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("Int"), 9), 9);
  // A leading $ marks hexadecimal: 1F is 16 + 15 = 31.
  EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("Hex"), 9), 31);
  EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("Neg"), 9), -4);
  // Asked with both defaults, since a single call could not tell a refused "yes" from one read as
  // true or false.
  EXPECT_TRUE(ini.ReadBool(s, QStringLiteral("Bool"), true));
  EXPECT_FALSE(ini.ReadBool(s, QStringLiteral("Bool"), false));
  // A number counts as true when it is not zero, not only when it is 1.
  EXPECT_TRUE(ini.ReadBool(s, QStringLiteral("BoolNum"), false));
  EXPECT_EQ(ini.ReadFloat(s, QStringLiteral("Float"), 0), 2.5);
  // Point and comma both work as the decimal separator, whichever the user has set.
  EXPECT_EQ(ini.ReadFloat(s, QStringLiteral("Comma"), 0), 2.5);
  EXPECT_EQ(ini.ReadFloat(s, QStringLiteral("Text"), 1.5), 1.5);
  // Blanks around a value are dropped on reading.
  EXPECT_EQ(ini.ReadString(s, QStringLiteral("Text"), QString()), QStringLiteral("spaced"));
  // A line without an equals sign is no key, and it does not stop the rest of the file from being
  // read.
  EXPECT_FALSE(ini.ValueExists(s, QStringLiteral("NoEquals")));
  EXPECT_TRUE(ini.SectionExists(QStringLiteral("Empty")));
}

// Settings are read on any thread: a number written under the other decimal
// separator is read without touching the user's separator, which the UI
// thread is using at the same time.
TEST_F(SettingsFile, NumbersOfTheOtherSeparatorReadOnAnyThread) {
  WriteBytes(QStringLiteral("numbers.ini"), "[S]\nComma=2,5\nPoint=-0.75\n");
  // Taken before the worker starts, as the value that must still be in force at the end.
  const QChar user = FormatSettings().DecimalSeparator;
  std::atomic<bool> done{false};
  // Plain variables are enough: the worker writes them and this thread reads them only after join.
  // Only done is read while the worker runs, so it is atomic.
  double comma = 0, point = 0;
  bool refused = false;
  std::thread worker([&] {
    // An exception leaving the thread's function would end the whole program, so it is recorded
    // here and reported after join.
    try {
      TVeskIniFile ini(QStringLiteral("numbers.ini"));
      for (int i = 0; i < 200; ++i) {
        comma = ini.ReadFloat(QStringLiteral("S"), QStringLiteral("Comma"), 0);
        point = ini.ReadFloat(QStringLiteral("S"), QStringLiteral("Point"), 0);
      }
    } catch (const EVesk&) {
      refused = true;
    }
    // Set after the try block, so a refused read ends the waiting loop below as well.
    done = true;
  });
  // While the worker reads, this thread keeps formatting 1.5. If a read switched the shared
  // separator even briefly, the text could come out with the other one.
  const QString expected = QStringLiteral("1") + user + QStringLiteral("5");
  bool shownWrong = false;
  while (!done.load()) shownWrong |= FormatFloat(QStringLiteral("0.0"), 1.5) != expected;
  // Needed before the results are looked at, and before the thread object is destroyed while still
  // joinable, which would end the program.
  worker.join();
  EXPECT_FALSE(refused);
  EXPECT_FALSE(shownWrong) << "the UI thread showed a number with the other separator";
  EXPECT_EQ(comma, 2.5);
  EXPECT_EQ(point, -0.75);
  EXPECT_EQ(FormatSettings().DecimalSeparator, user);
}

TEST_F(SettingsFile, EveryWriteReachesTheFileAtOnce) {
  // Two objects on one file stand for two parts of the program that hold the same settings open.
  TVeskIniFile first(QStringLiteral("shared.ini"));
  TVeskIniFile second(QStringLiteral("shared.ini"));
  first.WriteInteger(QStringLiteral("A"), QStringLiteral("X"), 1);
  EXPECT_EQ(second.ReadInteger(QStringLiteral("A"), QStringLiteral("X"), 0), 1);
  second.WriteInteger(QStringLiteral("A"), QStringLiteral("Y"), 2);
  // The first object must take in Y, written by the second, before it writes Z; saving an older
  // copy of its own would lose Y.
  first.WriteInteger(QStringLiteral("A"), QStringLiteral("Z"), 3);
  EXPECT_EQ(FileBytes(QStringLiteral("shared.ini")), QByteArray("[A]\r\nX=1\r\nY=2\r\nZ=3\r\n"));
  first.DeleteKey(QStringLiteral("A"), QStringLiteral("Y"));
  second.EraseSection(QStringLiteral("B"));  // nothing to erase
  EXPECT_EQ(FileBytes(QStringLiteral("shared.ini")), QByteArray("[A]\r\nX=1\r\nZ=3\r\n"));
  // The name matches in any letter case, and erasing the only section leaves no bytes at all, not
  // even a blank line.
  second.EraseSection(QStringLiteral("a"));
  EXPECT_EQ(FileBytes(QStringLiteral("shared.ini")), QByteArray());
}

TEST_F(SettingsFile, AValueCannotBreakIntoFurtherLines) {
  TVeskIniFile ini(QStringLiteral("lines.ini"));
  // Written as it is, this value would add a section and a key of its own. Each line break becomes
  // one blank, and CR LF counts as one break, so the text stays on a single line.
  ini.WriteString(QStringLiteral("FileNames"), QStringLiteral("1"), QStringLiteral("/tmp/a\n[Double Format]\r\nGeneral=9"));
  EXPECT_EQ(ini.ReadSections(), QStringList{QStringLiteral("FileNames")});
  EXPECT_EQ(ini.ReadString(QStringLiteral("FileNames"), QStringLiteral("1"), QString()),
            QStringLiteral("/tmp/a [Double Format] General=9"));
}

TEST_F(SettingsFile, TextOutsideTheSingleByteCodePageIsKept) {
  // Cyrillic letters, which the single-byte code page has no codes for.
  const QString name = QStringLiteral("/home/\u0430\u043d\u044f/\u043f\u0440\u043e\u0435\u043a\u0442.vtd");
  {
    TVeskIniFile ini(QStringLiteral("utf8.ini"));
    ini.WriteString(QStringLiteral("FileNames"), QStringLiteral("1"), name);
  }
  TVeskIniFile ini(QStringLiteral("utf8.ini"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("FileNames"), QStringLiteral("1"), QString()), name);
  // The separate parser is told to expect the byte-order mark; otherwise the mark would stand in
  // front of the first section's bracket.
  EXPECT_EQ(ParseIniIndependently(ini.FileName(), QStringLiteral("utf-8-sig"))
                .value(QStringLiteral("FileNames")).toObject().value(QStringLiteral("1")).toString(),
            name);
  // A later plain value keeps the file's encoding.
  ini.WriteString(QStringLiteral("FileNames"), QStringLiteral("2"), QStringLiteral("caf\u00e9"));
  // A new object is used so that the value comes from the file.
  EXPECT_EQ(TVeskIniFile(QStringLiteral("utf8.ini")).ReadString(QStringLiteral("FileNames"), QStringLiteral("2"), QString()),
            QStringLiteral("caf\u00e9"));
}

// A file is UTF-8 only when it starts with the byte-order mark; one without
// is single-byte, even when its bytes happen to form UTF-8 ("\xD3\x85" is
// one UTF-8 character but "Ó…" in the code page).
TEST_F(SettingsFile, EveryValueReadsBackAsWritten) {
  // Both characters fit the code page, Ó as D3 and the ellipsis as 85, so this value alone must
  // not turn the file into UTF-8.
  const QString ansiValue = QStringLiteral("ACCI\u00d3\u2026");
  const QString otherScript = QStringLiteral("\u043f\u0440\u043e\u0435\u043a\u0442");
  {
    TVeskIniFile ini(QStringLiteral("codepage.ini"));
    ini.WriteString(QStringLiteral("FileNames"), QStringLiteral("1"), ansiValue);
  }
  // Stored one byte to a character and without a mark, although D3 85 would also be valid UTF-8.
  EXPECT_EQ(FileBytes(QStringLiteral("codepage.ini")), QByteArray("[FileNames]\r\n1=ACCI\xD3\x85\r\n"));
  TVeskIniFile ini(QStringLiteral("codepage.ini"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("FileNames"), QStringLiteral("1"), QString()), ansiValue);
  // A value the code page cannot hold turns the whole file into marked UTF-8.
  ini.WriteString(QStringLiteral("FileNames"), QStringLiteral("2"), otherScript);
  // The value already there is converted with the rest: Ó becomes C3 93 and the ellipsis E2 80 A6.
  // Leaving its old bytes under the new mark would change what it reads as.
  EXPECT_EQ(FileBytes(QStringLiteral("codepage.ini")),
            QByteArray("\xEF\xBB\xBF[FileNames]\r\n1=ACCI\xC3\x93\xE2\x80\xA6\r\n2=") + otherScript.toUtf8() +
                "\r\n");
  TVeskIniFile again(QStringLiteral("codepage.ini"));
  EXPECT_EQ(again.ReadString(QStringLiteral("FileNames"), QStringLiteral("1"), QString()), ansiValue);
  EXPECT_EQ(again.ReadString(QStringLiteral("FileNames"), QStringLiteral("2"), QString()), otherScript);

  // Files of other programs: with the mark they are UTF-8; without it, in
  // the code page, whatever their bytes.
  struct Case {
    QByteArray Bytes;
    QString Value;
  } cases[] = {
      {QByteArray("\xEF\xBB\xBF[S]\r\nK=caf\xC3\xA9\r\n"), QStringLiteral("caf\u00e9")},
      {QByteArray("[S]\r\nK=caf\xE9\r\n"), QStringLiteral("caf\u00e9")},
      {QByteArray("[S]\r\nK=caf\xC3\xA9\r\n"), QStringLiteral("caf\u00c3\u00a9")},
  };
  // The first and last cases hold the same value bytes, C3 A9, and only the mark makes them one
  // character or two.
  for (const Case& c : cases) {
    WriteBytes(QStringLiteral("other.ini"), c.Bytes);
    EXPECT_EQ(TVeskIniFile(QStringLiteral("other.ini")).ReadString(QStringLiteral("S"), QStringLiteral("K"), QString()),
              c.Value)
        << c.Bytes.toStdString();
  }
}

TEST_F(SettingsFile, AFileThatCannotBeWrittenRaises) {
  ForceDirectories(IniFolder() + QStringLiteral("dir.ini"));  // a folder in the file's place
  TVeskIniFile ini(QStringLiteral("dir.ini"));
  // A failed write must be reported, or the caller would believe the setting was kept. Reading the
  // same path does not raise and gives the default.
  EXPECT_THROW(ini.WriteInteger(QStringLiteral("A"), QStringLiteral("B"), 1), EFileError);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("B"), 5), 5);
}

// A position is kept only if it lies at least 50 pixels inside both edges of the desktop;
// otherwise it reads as 0. For a width of 1280 that allows 50 to 1230, so 1231 gives 0. For a
// height of 1024 the last value kept is 974, which is why 1230 is valid as a left position but not
// as a top one.
TEST_F(SettingsFile, WindowPositionsOutsideTheDesktopReadAsZero) {
  const QRect desktop(0, 0, 1280, 1024);
  // Edges count from the rectangle's own origin: left runs from -1870 to 1230 and top from 150 to
  // 1130. So -1500 is a valid left position although negative, while -1900 is too near the edge.
  const QRect offset(-1920, 100, 3200, 1080);  // a monitor left of the main one
  struct Case {
    int stored;
    QRect desktop;
    int left, top;
  } cases[] = {
      {10, desktop, 0, 0},         {100, desktop, 100, 100}, {50, desktop, 50, 50},
      {1230, desktop, 1230, 0},    {1231, desktop, 0, 0},    {974, desktop, 974, 974},
      {-1500, offset, -1500, 0},   {-1900, offset, 0, 0},    {150, offset, 150, 150},
  };
  TVeskIniFile ini(QStringLiteral("window.ini"));
  for (const Case& c : cases) {
    // One key serves both calls, so the same number is tested against the width and then the
    // height.
    ini.WriteInteger(QStringLiteral("Window"), QStringLiteral("Left"), c.stored);
    EXPECT_EQ(ini.FormLeft(QStringLiteral("Window"), QStringLiteral("Left"), 0, c.desktop), c.left) << c.stored;
    EXPECT_EQ(ini.FormTop(QStringLiteral("Window"), QStringLiteral("Left"), 0, c.desktop), c.top) << c.stored;
  }
  // The default goes through the same rule.
  EXPECT_EQ(ini.FormLeft(QStringLiteral("Window"), QStringLiteral("Missing"), 300, desktop), 300);
  // The default 5 is nearer to the edge than 50, so it gives 0 just as a stored 5 would.
  EXPECT_EQ(ini.FormLeft(QStringLiteral("Window"), QStringLiteral("Missing"), 5, desktop), 0);
}

// A stored window size beyond the desktop (or below the window's least)
// reads as the window's own size: a window of 2000000000 pixels would ask
// for a backing store no system has.
TEST_F(SettingsFile, WindowSizesBeyondTheDesktopReadAsTheDefault) {
  // Only the extent counts here, not the origin: widths from 50 to 3200 and heights from 50 to
  // 1080 are kept, both ends included. So 1081 is still a width but no longer a height.
  const QRect desktop(-1920, 0, 3200, 1080);
  struct Case {
    const char* Stored;
    int Width, Height;
  } cases[] = {
      {"2000000000", 700, 500}, {"3200", 3200, 500}, {"3201", 700, 500}, {"1080", 1080, 1080},
      {"1081", 1081, 500},      {"50", 50, 50},      {"49", 700, 500},   {"-5", 700, 500},
      {"wide", 700, 500},
  };
  TVeskIniFile ini(QStringLiteral("window.ini"));
  for (const Case& c : cases) {
    // Written as text so that a value that is no number can be stored too; it reads as the
    // default.
    ini.WriteString(QStringLiteral("Window"), QStringLiteral("Size"), QString::fromLatin1(c.Stored));
    EXPECT_EQ(ini.FormWidth(QStringLiteral("Window"), QStringLiteral("Size"), 700, 50, desktop), c.Width) << c.Stored;
    EXPECT_EQ(ini.FormHeight(QStringLiteral("Window"), QStringLiteral("Size"), 500, 50, desktop), c.Height) << c.Stored;
  }
}

TEST_F(SettingsFile, ColoursAreThreeKeys) {
  TVeskIniFile ini(QStringLiteral("colour.ini"));
  const QString s = QStringLiteral("Colours");
  // Nothing is stored yet, so all three parts come from the default.
  EXPECT_EQ(ini.ReadColour(s, QStringLiteral("Pen"), 0x00804020), 0x00804020);
  // A system colour default gives its red-green-blue value.
  const TColor face = ini.ReadColour(s, QStringLiteral("Pen"), clBtnFace);
  EXPECT_FALSE(IsSystemColor(face));
  EXPECT_EQ(face, ColorToRGB(clBtnFace));
  ini.WriteColour(s, QStringLiteral("Pen"), 0x00112233);
  EXPECT_EQ(ini.ReadColour(s, QStringLiteral("Pen"), 0), 0x00112233);
  // Only the low byte of each value counts; a missing key takes the default's part.
  ini.WriteInteger(s, QStringLiteral("PenRed"), 0x1FF);
  ini.DeleteKey(s, QStringLiteral("PenBlue"));
  EXPECT_EQ(ini.ReadColour(s, QStringLiteral("Pen"), 0x00AA0000), 0x00AA22FF);
  // Reading with a default does not write the missing key back.
  EXPECT_EQ(ini.ReadSection(s), (QStringList{QStringLiteral("PenRed"), QStringLiteral("PenGreen")}));
}

TEST(VersionData, OnlyTheRunningProgramCarriesAVersion) {
  const TVersionData running = TVersionData::Running();
  EXPECT_TRUE(running.HasInfo());
  // Only the leading numbers are fixed, so the rest may change without breaking the test.
  EXPECT_TRUE(running.FileVersion().startsWith(QStringLiteral("1.27.")));
  EXPECT_EQ(running.Query(vqFileVersion), running.FileVersion());
  EXPECT_EQ(running.Query(vqProductVersion), running.ProductVersion());
  // An existing file and a missing one behave alike: no information, and the same fixed text for
  // both queries instead of an error or an empty string.
  for (const QString& other : {QStringLiteral("/bin/sh"), QStringLiteral("/no/such/file")}) {
    const TVersionData data(other);
    EXPECT_FALSE(data.HasInfo()) << other.toStdString();
    EXPECT_EQ(data.Query(vqFileVersion), QStringLiteral("1.2.3.142"));
    EXPECT_EQ(data.Query(vqProductVersion), QStringLiteral("1.2.3.142"));
  }
}
