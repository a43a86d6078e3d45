// File headers, the data-file stream, save names and whole-file saves.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <functional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "core/Exceptions.h"
#include "core/FileData.h"
#include "core/FileVerify.h"
#include "core/ModelData.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"

namespace {

// The smallest usable data file type. Its verify text starts the file header, and the first
// description in its filter is the name that ReadFile's error message gives for the kind of file
// expected.
class TProjectFile : public TFileData {
 public:
  QString GetDefaultExt() const override { return QStringLiteral("vsk"); }
  QString GetFilter() const override { return QStringLiteral("Vesk TD Data File|*.vsk|Vesk TD Result File|*.res|"); }
  QString VerifyString() const override { return QStringLiteral("Vesk Version"); }
};

// A type with another extension than the project's, so a save name derived from "model.vsk"
// becomes "model.res" and differs from the data file.
class TResultFile : public TProjectFile {
 public:
  QString GetDefaultExt() const override { return QStringLiteral("res"); }
  QString GetFilter() const override { return QStringLiteral("Vesk TD Result File|*.res|All Files|*.*|"); }
  QString VerifyString() const override { return QStringLiteral("Vesk Result File"); }
};

// Returns void because ASSERT_TRUE can only leave a function that returns nothing. A failure is
// recorded here, but the calling test goes on.
void WriteBytes(const QString& FileName, const QByteArray& Bytes) {
  QFile file(FileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(Bytes);
}

// A file that can't be opened reads as empty, so a missing file and an empty one look the same to
// the caller.
QByteArray ReadBytes(const QString& FileName) {
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// A file that begins with Header as a stored string, then a payload word.
QString FileWithHeader(const TTempDir& Dir, const QString& Header) {
  // The text goes in as a 4-byte length and its characters. The name is the same on each call, so
  // a later call in one test replaces the earlier file.
  TMemoryStream stream;
  WriteAnsiString(Header, stream);
  stream.WriteValue(int32_t(1234));
  const QString name = Dir.File(QStringLiteral("model.vsk"));
  stream.SaveToFile(name);
  return name;
}

class FileDataTest : public ::testing::Test {
 protected:
  // The scripted dialogs and the changed flag are global, so both are put into a known state
  // before a test.
  void SetUp() override {
    Scripted().Reset();
    ModelDataChanged = false;
  }
  // Fails a test that left a prepared dialog answer unused, since the question it was meant for
  // was never asked. The stream check comes before the reset: it reports a stream left open, and
  // the reset then keeps it from blocking the next test.
  void TearDown() override {
    EXPECT_TRUE(Scripted().AllAnswered());
    EXPECT_FALSE(DataFileStream) << "the data-file stream is left open";
    DataFileStream.reset();
  }
  TTempDir Dir;
};

TEST_F(FileDataTest, HeaderAcceptedOrRefusedByVerifyTextAndVersion) {
  struct TCase {
    const char* Header;
    bool Accepted;
    TVerifyResult Result;
    TFileVersion Version;
  };
  // 1.27 is accepted and 1.28 is too new. The order of the rules shows in the versions with major
  // 0: 0.30 counts as too new, while 0.27 is a bad version. "1.99999999999" has a minor number
  // that doesn't fit in 32 bits and is refused, not wrapped round to a smaller one.
  const TCase cases[] = {
      {"Vesk Version 1.27", true, vrAccepted, {1, 27}},
      {"Vesk Version 1.7", true, vrAccepted, {1, 7}},
      {"Vesk Version 1.0", true, vrAccepted, {1, 0}},
      {"Vesk Version 1.28", false, vrTooNew, {1, 28}},
      {"Vesk Version 2.0", false, vrTooNew, {2, 0}},
      {"Vesk Version 0.30", false, vrTooNew, {0, 30}},
      {"Vesk Version 1", false, vrBadVersion, {}},
      {"Vesk Version 1.x", false, vrBadVersion, {}},
      {"Vesk Version x.5", false, vrBadVersion, {}},
      {"Vesk Version -1.5", false, vrBadVersion, {}},
      {"Vesk Version 1.99999999999", false, vrBadVersion, {}},
      {"Vesk Version", false, vrBadVersion, {}},
      {"Vesk Result File 1.27", false, vrNotOurs, {}},
      {"", false, vrNotOurs, {}},
      // The header starts with the verify text and one blank.
      {"XVesk Version1.27", false, vrNotOurs, {}},
      {"Vesk Version1.27", false, vrNotOurs, {}},
      {"Copy of Vesk Version 1.27", false, vrNotOurs, {}},
      {"Vesk Version  1.27", false, vrBadVersion, {}},
      // Major version 0 never existed: every later-version gate would be off.
      {"Vesk Version 0.27", false, vrBadVersion, {}},
      {"Vesk Version 0.0", false, vrBadVersion, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Header);
    Scripted().Reset();
    const QString name = FileWithHeader(Dir, QString::fromLatin1(c.Header));
    const bool told = c.Result == vrTooNew || c.Result == vrBadVersion;
    // The answer has to be prepared before Verify runs, because the message box appears inside
    // that call. Headers that belong to another kind of file are refused silently and get none.
    if (told) Scripted().Answer(mrOk);
    TFileVerify verify;
    EXPECT_EQ(verify.Verify(QStringLiteral("Vesk Version"), name), c.Accepted);
    EXPECT_EQ(verify.LastResult, c.Result);
    // For the other results no version could be read, so there is nothing to compare.
    if (c.Result == vrAccepted || c.Result == vrTooNew) {
      EXPECT_EQ(verify.Version, c.Version);
    }
    const auto asked = Scripted().Asked();
    // An ASSERT, not an EXPECT: the lines below index asked[0] and need it to exist.
    ASSERT_EQ(asked.size(), told ? 1u : 0u);
    if (c.Result == vrTooNew) {
      EXPECT_EQ(asked[0].Text, MsgNewerFileVersion);
    } else if (c.Result == vrBadVersion) {
      EXPECT_TRUE(asked[0].Text.contains(QStringLiteral("damaged header")));
    }
  }
}

TEST_F(FileDataTest, FilesThatAreNotOursAreRefusedWithoutAMessage) {
  TFileVerify verify;
  EXPECT_FALSE(verify.Verify(QStringLiteral("Vesk Version"), Dir.File(QStringLiteral("missing.vsk"))));
  EXPECT_EQ(verify.LastResult, vrMissing);
  EXPECT_FALSE(verify.Verify(QStringLiteral("Vesk Version"), static_cast<TStream*>(nullptr)));

  const QString shortFile = Dir.File(QStringLiteral("short.vsk"));
  // Two bytes are fewer than the 4-byte length that starts a header.
  WriteBytes(shortFile, QByteArray("\x02\x00", 2));
  EXPECT_FALSE(verify.Verify(QStringLiteral("Vesk Version"), shortFile));
  EXPECT_EQ(verify.LastResult, vrNotOurs);

  const QString text = Dir.File(QStringLiteral("notes.txt"));
  // The first four letters, "Surf", read as a length give about 1.7 billion. Such a length must
  // lead to a plain refusal, not to an attempt to read that much.
  WriteBytes(text, QByteArray("Surface points\r\n1 2 3\r\n"));
  EXPECT_FALSE(verify.Verify(QStringLiteral("Vesk Version"), text));
  EXPECT_EQ(verify.LastResult, vrNotOurs);
  EXPECT_TRUE(Scripted().Asked().empty());
}

TEST_F(FileDataTest, HeaderLayoutAndSkippingIt) {
  TMemoryStream stream;
  TFileVerify::Stream(QStringLiteral("Vesk Version"), TFileVersion::Create(1, 27), &stream);
  // 0x11 is 17, the number of characters in "Vesk Version 1.27".
  const QByteArray expected = QByteArray("\x11\x00\x00\x00", 4) + QByteArray("Vesk Version 1.27");
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(stream.Bytes().data()), stream.Size()), expected);
  stream.WriteValue(int32_t(7));
  // The position stands at 25 here, after the extra number. Ending at 21 shows that the call
  // starts from the beginning of the stream, wherever the position was.
  TFileData::MovePastVerifyText(stream);
  EXPECT_EQ(stream.Position(), 4 + 17);

  // The length promises 64 characters and a single one follows.
  TMemoryStream truncated(std::vector<uint8_t>{0x40, 0, 0, 0, 'V'});
  EXPECT_THROW(TFileData::MovePastVerifyText(truncated), EReadError);
}

// DataFileStream is shared by all data files and holds one stream. While it is open, GetStream
// gives nothing, and a second StreamInitialise changes nothing and raises nothing. A caller that
// needs to know which file is open has to look at the stream's name.
TEST_F(FileDataTest, OneDataFileStreamAtATime) {
  TProjectFile file;
  const QString name = Dir.File(QStringLiteral("a.vsk"));
  EXPECT_FALSE(file.GetStream(TFileMode::fmOpenRead, name)) << "a file to be read must exist";
  file.StreamInitialise(TFileMode::fmCreate, name);
  ASSERT_TRUE(DataFileStream);
  EXPECT_FALSE(file.GetStream(TFileMode::fmCreate, Dir.File(QStringLiteral("b.vsk"))));
  file.StreamInitialise(TFileMode::fmCreate, Dir.File(QStringLiteral("b.vsk")));
  EXPECT_EQ(DataFileStream->FileName(), name) << "the open stream is kept";
  file.StreamFinalise(name);
  EXPECT_EQ(file.FileName(), name);
  // Without a name, GetStream uses the one that StreamFinalise stored. It works again here because
  // StreamFinalise released the shared stream.
  EXPECT_TRUE(file.GetStream(TFileMode::fmOpenRead));
}

TEST_F(FileDataTest, OptionsAreThreeBytesInOrder) {
  TProjectFile file;
  file.AutoWrite = false;
  file.PromptIfFileExists = true;
  file.AlwaysPrompt = true;
  const QString name = Dir.File(QStringLiteral("options.vsk"));
  // StreamData takes no stream argument; it works on the shared DataFileStream. StreamInitialise
  // therefore has to come before it and StreamFinalise after it, in writing and in reading.
  file.StreamInitialise(TFileMode::fmCreate, name);
  file.StreamData(rwWrite, CurrentFileVersion());
  file.StreamFinalise(name);
  EXPECT_EQ(ReadBytes(name), QByteArray("\x00\x01\x01", 3));

  TProjectFile back;
  back.StreamInitialise(TFileMode::fmOpenRead, name);
  back.StreamData(rwRead, CurrentFileVersion());
  back.StreamFinalise(name);
  EXPECT_FALSE(back.AutoWrite);
  EXPECT_TRUE(back.PromptIfFileExists);
  EXPECT_TRUE(back.AlwaysPrompt);
  EXPECT_EQ(back.StreamStatus(rwRead), QStringLiteral("Opening Data File..."));
  EXPECT_EQ(back.StreamStatus(rwWrite), QStringLiteral("Saving Data File..."));
}

// The suggested name is the data file's with the extension of the type being saved. The dialog
// comes up if that name is taken and PromptIfFileExists is set, or if a new file is asked for. An
// empty result means the user cancelled.
TEST_F(FileDataTest, SaveNameBesideTheDataFileOrFromTheDialog) {
  const QString project = Dir.File(QStringLiteral("model.vsk"));
  const QString result = Dir.File(QStringLiteral("model.res"));
  TResultFile file;
  EXPECT_EQ(file.GetSaveFileName(fsoNone, project), result) << "a free name needs no dialog";

  WriteBytes(result, "old");
  const QString chosen = Dir.File(QStringLiteral("other.res"));
  Scripted().AnswerSave(chosen);
  EXPECT_EQ(file.GetSaveFileName(fsoNone, project), chosen);
  Scripted().AnswerSave(QString());
  EXPECT_EQ(file.GetSaveFileName(fsoNone, project), QString()) << "cancelled";

  // With the prompt off, the existing file's name is returned without a question, so the save will
  // replace it.
  file.PromptIfFileExists = false;
  EXPECT_EQ(file.GetSaveFileName(fsoNone, project), result);
  Scripted().AnswerSave(chosen);
  // fsoSelectNewFile opens the dialog although PromptIfFileExists is off.
  EXPECT_EQ(file.GetSaveFileName(fsoSelectNewFile, project), chosen);
  file.AlwaysPrompt = true;
  EXPECT_FALSE(file.CanSaveWithoutPrompt(project));
  // Without a data file there is no name to derive the save name from, so the user has to be
  // asked.
  EXPECT_FALSE(TResultFile().CanSaveWithoutPrompt(QString()));
}

TEST_F(FileDataTest, WholeFileSaveAndRead) {
  TProjectFile file;
  const QString name = Dir.File(QStringLiteral("model.vsk"));
  // WriteFile writes the header itself and makes its stream the shared one while the callback
  // runs. That is why StreamData, which uses the shared stream, and the direct write end up in the
  // same file, one after the other.
  file.WriteFile(name, [&](TStream& stream) {
    file.StreamData(rwWrite, CurrentFileVersion());
    stream.WriteValue(int32_t(42));
  });
  EXPECT_EQ(file.FileName(), name);
  // The folder holds the saved file alone, so the temporary file used for the save is gone.
  EXPECT_EQ(QDir(Dir.Path()).entryList(QDir::Files), QStringList{QStringLiteral("model.vsk")});

  TProjectFile back;
  int32_t value = 0;
  TFileVersion version;
  // The callback gets the version found in the header, and passes it on so that the fields are
  // read in the layout they were written in. It starts just after the header.
  ASSERT_TRUE(back.ReadFile(name, [&](TStream& stream, TFileVersion v) {
    back.StreamData(rwRead, v);
    stream.ReadValue(value);
    version = v;
  }));
  EXPECT_EQ(value, 42);
  EXPECT_EQ(version, CurrentFileVersion());
  EXPECT_EQ(back.FileName(), name);
}

TEST_F(FileDataTest, FailedSaveLeavesThePreviousFileIntact) {
  TProjectFile file;
  const QString name = Dir.File(QStringLiteral("model.vsk"));
  file.WriteFile(name, [](TStream& stream) { stream.WriteValue(int32_t(1)); });
  const QByteArray good = ReadBytes(name);
  // Set by hand so that the check after the failed save means something: clearing the flag would
  // tell the user that nothing is left to save.
  ModelDataChanged = true;

  EXPECT_THROW(file.WriteFile(name,
                              [](TStream& stream) {
                                // 800,000 bytes are written before the exception, so part of the
                                // data has already reached the disk when the save fails.
                                for (int i = 0; i < 100000; ++i) stream.WriteValue(double(i));  // past the buffer
                                throw EWriteError(QStringLiteral("Disk full."));
                              }),
               EWriteError);
  EXPECT_EQ(ReadBytes(name), good);
  EXPECT_EQ(QDir(Dir.Path()).entryList(QDir::Files), QStringList{QStringLiteral("model.vsk")}) << "no temporary left";
  EXPECT_TRUE(ModelDataChanged) << "the project stays marked changed";

  EXPECT_THROW(file.WriteFile(Dir.File(QStringLiteral("no-such-folder/model.vsk")), [](TStream&) {}), EFileError);
}

// Where a save lands and what it refuses: through symbolic links the linked
// file changes and the links stay; a file with a further hard link is
// written in place so both names see the new data; a read-only file or a
// folder is refused with a message and left as it was. Temporary files of
// earlier saves of the same file that were killed are removed, nothing else.
TEST_F(FileDataTest, SaveFollowsLinksKeepsHardLinksAndRefusesWhatCannotBeSaved) {
  struct TCase {
    const char* Name;
    // Makes the files and answers the name saved to.
    std::function<QString(const TTempDir&)> Make;
    // The file that must hold the new data (relative to the folder), or
    // empty when the save is refused.
    QString Saved;
    // The refusal, with %1 for the name saved to.
    QString Refusal;
    // Names in the folder afterwards.
    QStringList After;
    // The file saved keeps its identity (a further name of it sees the data).
    bool SameFile = false;
  };
  // The target is stored as given. A relative one counts from the folder that holds the link, not
  // from the current directory.
  const auto link = [](const TTempDir& Dir, const QString& Link, const QString& Target) {
    EXPECT_TRUE(QFile::link(Target, Dir.File(Link)));
  };
  const std::vector<TCase> cases = {
      {"plain file",
       [](const TTempDir& Dir) {
         WriteBytes(Dir.File("m.vsk"), "old");
         return Dir.File("m.vsk");
       },
       "m.vsk", {}, {"m.vsk"}},
      {"symbolic link, relative",
       [&](const TTempDir& Dir) {
         QDir(Dir.Path()).mkdir("real");
         WriteBytes(Dir.File("real/m.vsk"), "old");
         link(Dir, "link.vsk", "real/m.vsk");
         return Dir.File("link.vsk");
       },
       "real/m.vsk", {}, {"link.vsk", "real", "real/m.vsk"}},
      {"link to a link",
       [&](const TTempDir& Dir) {
         WriteBytes(Dir.File("m.vsk"), "old");
         link(Dir, "b.vsk", Dir.File("m.vsk"));
         link(Dir, "a.vsk", "b.vsk");
         return Dir.File("a.vsk");
       },
       "m.vsk", {}, {"a.vsk", "b.vsk", "m.vsk"}},
      {"link to a file not yet there",
       [&](const TTempDir& Dir) {
         link(Dir, "link.vsk", "new.vsk");
         return Dir.File("link.vsk");
       },
       "new.vsk", {}, {"link.vsk", "new.vsk"}},
      {"hard link",
       [](const TTempDir& Dir) {
         // The old content is longer than the 25 bytes saved. A file written in place therefore
         // has to be cut to its new length, or the old tail would remain.
         WriteBytes(Dir.File("a.vsk"), "old content, longer than the new one");
         EXPECT_EQ(::link(QFile::encodeName(Dir.File("a.vsk")).constData(),
                          QFile::encodeName(Dir.File("b.vsk")).constData()),
                   0);
         // The save goes to a.vsk and the result is looked for in b.vsk. Putting a new file in
         // place of a.vsk would leave b.vsk with the old data.
         return Dir.File("a.vsk");
       },
       "b.vsk", {}, {"a.vsk", "b.vsk"}, true},
      {"read-only file",
       [](const TTempDir& Dir) {
         WriteBytes(Dir.File("m.vsk"), "old");
         QFile::setPermissions(Dir.File("m.vsk"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
         return Dir.File("m.vsk");
       },
       {}, "Cannot save \"%1\". The file is read-only.", {"m.vsk"}},
      {"read-only file through a link",
       [&](const TTempDir& Dir) {
         WriteBytes(Dir.File("m.vsk"), "old");
         QFile::setPermissions(Dir.File("m.vsk"), QFile::ReadOwner);
         link(Dir, "link.vsk", "m.vsk");
         return Dir.File("link.vsk");
       },
       {}, "Cannot save \"%1\". The file is read-only.", {"link.vsk", "m.vsk"}},
      {"folder",
       [](const TTempDir& Dir) {
         QDir(Dir.Path()).mkdir("m.vsk");
         return Dir.File("m.vsk");
       },
       {}, "Cannot save \"%1\". It is a folder.", {"m.vsk"}},
      {"temporaries of killed saves",
       [](const TTempDir& Dir) {
         WriteBytes(Dir.File("m.vsk"), "old");
         // Only the first two names are temporaries of m.vsk: its own name, a dot, eight
         // lower-case hexadecimal digits and ".saving". The others miss by one detail each, such
         // as upper-case digits or another file's name, and have to survive.
         for (const char* name : {"m.vsk.0123abcd.saving", "m.vsk.ffffffff.saving", "m.vsk.0123ABCD.saving",
                                  "m.vsk.notes.saving", "n.vsk.0123abcd.saving", "m.vsk.0123abcd.saving.bak"})
           WriteBytes(Dir.File(name), "part");
         return Dir.File("m.vsk");
       },
       "m.vsk", {},
       {"m.vsk", "m.vsk.0123ABCD.saving", "m.vsk.0123abcd.saving.bak", "m.vsk.notes.saving",
        "n.vsk.0123abcd.saving"}},
      {"temporaries beside the linked file and the link",
       [&](const TTempDir& Dir) {
         QDir(Dir.Path()).mkdir("real");
         WriteBytes(Dir.File("real/m.vsk"), "old");
         // One leftover carries the name of the linked file, the other the name of the link. Both
         // are removed, so the clean-up looks beside each of the two.
         WriteBytes(Dir.File("real/m.vsk.00000001.saving"), "part");
         link(Dir, "link.vsk", "real/m.vsk");
         WriteBytes(Dir.File("link.vsk.00000002.saving"), "part");
         return Dir.File("link.vsk");
       },
       "real/m.vsk", {}, {"link.vsk", "real", "real/m.vsk"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempDir dir;
    const QString name = c.Make(dir);
    QMap<QString, QByteArray> before;
    QStringList links;
    // QDir::System makes the iterator list links whose target doesn't exist, as in the case of a
    // link to a file not yet there.
    QDirIterator all(dir.Path(), QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (all.hasNext()) {
      const QString file = all.next();
      before[file] = ReadBytes(file);
      if (QFileInfo(file).isSymLink()) links << file;
    }
    // stat follows symbolic links, so this gives the number of the file behind a name. 0 stands
    // for a file that can't be examined.
    const auto inodeOf = [](const QString& File) {
      struct stat info {};
      return ::stat(QFile::encodeName(File).constData(), &info) == 0 ? info.st_ino : ino_t{0};
    };
    // Has to be taken before the save. An unchanged number afterwards shows that the file was
    // written in place and not replaced.
    const ino_t inode = c.SameFile ? inodeOf(dir.File(c.Saved)) : 0;
    TProjectFile file;
    const auto save = [&] { file.WriteFile(name, [](TStream& stream) { stream.WriteValue(int32_t(42)); }); };
    if (c.Refusal.isEmpty()) {
      ASSERT_NO_THROW(save());
      // The expected content is built from the same header routine and the number 42, so the test
      // doesn't depend on the current version number.
      TMemoryStream expected;
      TFileVerify::Stream(QStringLiteral("Vesk Version"), CurrentFileVersion(), &expected);
      expected.WriteValue(int32_t(42));
      EXPECT_EQ(ReadBytes(dir.File(c.Saved)),
                QByteArray(reinterpret_cast<const char*>(expected.Bytes().data()),
                           static_cast<qsizetype>(expected.Bytes().size())));
      if (c.SameFile) {
        EXPECT_EQ(inodeOf(dir.File(c.Saved)), inode);
      }
    } else {
      try {
        save();
        ADD_FAILURE() << "saved";
      } catch (const EFileError& e) {
        // The message names the file the user chose, which may be the link, not the file it leads
        // to.
        EXPECT_EQ(e.Message(), c.Refusal.arg(name));
      }
      for (auto i = before.cbegin(); i != before.cend(); ++i)
        EXPECT_EQ(ReadBytes(i.key()), i.value()) << i.key().toStdString();
    }
    QStringList after;
    QDirIterator names(dir.Path(), QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (names.hasNext()) after << QDir(dir.Path()).relativeFilePath(names.next());
    // The sort goes by character code, so upper case comes before lower case. The After lists have
    // to be in that order: "0123ABCD" stands before "0123abcd".
    after.sort();
    EXPECT_EQ(after, c.After);
    for (const QString& kept : links)
      EXPECT_TRUE(QFileInfo(kept).isSymLink()) << kept.toStdString() << " was replaced by a file";
  }
}

// A disk that fills part-way through a save: the message gives the
// system's reason, the previous file stays, no temporary file is left. With
// a further hard link the file is written in place from the complete
// temporary file; should that fail the temporary file is kept and named.
TEST_F(FileDataTest, FullDiskSaveSaysWhyAndKeepsThePreviousFile) {
  // The limit is static and affects file streams beyond this test, so the destructor clears it
  // however the block is left.
  struct TWriteLimit {
    TWriteLimit(int64_t Bytes) { TFileStream::SetWriteLimit(Bytes, false); }
    ~TWriteLimit() { TFileStream::ClearWriteLimit(); }
  };
  const auto body = [](TStream& stream) {
    // 160,000 bytes plus the header, more than any limit tried below, so each of those saves runs
    // out of room.
    for (int i = 0; i < 20000; ++i) stream.WriteValue(double(i));
  };
  TProjectFile file;
  const QString name = Dir.File(QStringLiteral("m.vsk"));
  WriteBytes(name, "old");
  // The limits stop the save at different points: before the first byte, inside the 21-byte
  // header, and twice within the data.
  for (int64_t limit : {int64_t{0}, int64_t{10}, int64_t{32768}, int64_t{100000}}) {
    SCOPED_TRACE(limit);
    TWriteLimit full(limit);
    try {
      file.WriteFile(name, body);
      ADD_FAILURE() << "saved";
    } catch (const EFileError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Cannot save \"%1\". No space left on device").arg(name));
    }
    EXPECT_EQ(ReadBytes(name), "old");
    EXPECT_EQ(QDir(Dir.Path()).entryList(QDir::Files), QStringList{QStringLiteral("m.vsk")});
  }

  // The second hard link switches the save to writing in place, where a failure half-way can
  // damage the file itself.
  ASSERT_EQ(::link(QFile::encodeName(name).constData(), QFile::encodeName(Dir.File("b.vsk")).constData()), 0);
  // Saved once without a limit to learn the full content and its size, then removed so that it
  // doesn't count among the files of the folder.
  file.WriteFile(Dir.File("whole.vsk"), body);
  const QByteArray whole = ReadBytes(Dir.File("whole.vsk"));
  QFile::remove(Dir.File("whole.vsk"));
  // Room for the temporary file and part of the copy into the file.
  TWriteLimit full(whole.size() + 1000);
  try {
    file.WriteFile(name, body);
    ADD_FAILURE() << "saved";
  } catch (const EFileError& e) {
    // The middle of the temporary name isn't known in advance, so the file is found by pattern.
    // Exactly one must be there, and it must hold the complete data, since the file being saved
    // may be cut short by now.
    const QStringList temporaries = QDir(Dir.Path()).entryList({QStringLiteral("m.vsk.*.saving")});
    ASSERT_EQ(temporaries.size(), 1);
    const QString kept = Dir.File(temporaries[0]);
    EXPECT_EQ(e.Message(), QStringLiteral("Cannot save \"%1\". No space left on device. The saved data are in \"%2\".")
                               .arg(name, kept));
    EXPECT_EQ(ReadBytes(kept), whole);
  }
}

TEST_F(FileDataTest, ReadRefusesOtherKindsNewerAndTruncatedFiles) {
  TProjectFile file;
  const auto ignore = [](TStream&, TFileVersion) {};
  const QString missing = Dir.File(QStringLiteral("missing.vsk"));
  try {
    file.ReadFile(missing, ignore);
    ADD_FAILURE() << "a missing file was read";
  } catch (const EFileError& e) {
    // A missing file is an EFileError with the full path. A file of another kind is an EReadError
    // that gives the name without its folder and the kind expected.
    EXPECT_EQ(e.Message(), QStringLiteral("Cannot open file \"%1\". It does not exist.").arg(missing));
  }

  const QString text = Dir.File(QStringLiteral("points.txt"));
  WriteBytes(text, "1 2 3\n");
  try {
    file.ReadFile(text, ignore);
    ADD_FAILURE() << "a text file was read";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("The file \"points.txt\" is not a Vesk TD Data File."));
  }

  const QString newer = FileWithHeader(Dir, QStringLiteral("Vesk Version 1.30"));
  Scripted().Answer(mrOk);
  // A newer version isn't an exception: the user is told in a message box, which needs the
  // prepared answer, and the call returns false. The caller has to check the result.
  EXPECT_FALSE(file.ReadFile(newer, ignore));

  const QString truncated = FileWithHeader(Dir, QStringLiteral("Vesk Version 1.27"));
  EXPECT_THROW(file.ReadFile(truncated,
                             [](TStream& stream, TFileVersion) {
                               // The file holds just this 4-byte number after its header, so the
                               // double that follows runs past the end.
                               stream.ReadAs<int32_t>();
                               stream.ReadAs<double>();
                             }),
               EReadError);
  EXPECT_TRUE(file.FileName().isEmpty()) << "a failed read does not take the name";
}

TEST_F(FileDataTest, FileNameHelpers) {
  EXPECT_EQ(ChangeFileExt(QStringLiteral("/p/model.vsk"), QStringLiteral(".res")), QStringLiteral("/p/model.res"));
  // The dot in the folder name "p.d" isn't the start of an extension. As the file has none, the
  // new one is appended.
  EXPECT_EQ(ChangeFileExt(QStringLiteral("/p.d/model"), QStringLiteral(".res")), QStringLiteral("/p.d/model.res"));
  EXPECT_EQ(ExtractFileName(QStringLiteral("/p/model.vsk")), QStringLiteral("model.vsk"));
  // The path keeps its closing slash, so joining it with the file name gives the full name again.
  // Without a folder it is empty.
  EXPECT_EQ(ExtractFilePath(QStringLiteral("/p/model.vsk")), QStringLiteral("/p/"));
  EXPECT_EQ(ExtractFilePath(QStringLiteral("model.vsk")), QString());
}

TEST_F(FileDataTest, ProgramVerifierIsReplaceable) {
  TFileVerify* program = FileVerifier;
  ASSERT_NE(program, nullptr);
  TFileVerify own;
  SetFileVerifier(&own);
  EXPECT_EQ(FileVerifier, &own);
  // Null brings back the program's own verifier instead of leaving none. It is also needed here
  // because own is a local that ends with the test.
  SetFileVerifier(nullptr);
  EXPECT_EQ(FileVerifier, program);
}

// The model's collections are made once the model object is complete (so
// the descendant's CreateData runs) and freed before it goes.
TEST_F(FileDataTest, ModelDataCreatesAndFreesItsCollections) {
  // Static because the member functions of a class declared inside a function can't use that
  // function's ordinary locals. It keeps its content between runs, hence the clear.
  static std::vector<QString> steps;
  steps.clear();
  struct TModel : TModelData {
    void CreateData() override { steps.push_back(QStringLiteral("create")); }
    void FreeData() override { steps.push_back(QStringLiteral("free")); }
    void RenderAddData(IGLRender&) override {}
    void ClearModelData() override {}
    bool StreamData(TModeRW, TFileVerify&, TStream&, const IUpdateUIPtr&) override { return true; }
    ~TModel() override { steps.push_back(QStringLiteral("destroy")); }
  };
  // Made through Create and not directly: a virtual call from the base constructor wouldn't reach
  // TModel's CreateData, as that part of the object doesn't exist yet.
  auto model = TModelData::Create<TModel>();
  EXPECT_EQ(steps, std::vector<QString>{QStringLiteral("create")});
  // FreeData has to run before the destructor, for the same reason in reverse: once ~TModel has
  // finished, a virtual call no longer reaches its override.
  model.reset();
  EXPECT_EQ(steps, (std::vector<QString>{QStringLiteral("create"), QStringLiteral("free"), QStringLiteral("destroy")}));
}

}  // namespace
