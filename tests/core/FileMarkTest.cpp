// A file's mark taken with its bytes: changes of the metadata alone (the
// mode changed and back, the access time, the same bytes copied back or
// moved into place) leave the file as it was; a change of its bytes is seen
// also when its size and modification time stay, and when it falls within
// the tick of the clock that stamped the file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdio>
#include <functional>
#include <random>

#include "core/FileMark.h"
#include "tests/support/FileChanges.h"
#include "tests/support/TempDir.h"

namespace FileMarkTest {

using FileChanges::WriteWhole;

QByteArray Bytes(int Size, unsigned Seed) {
  std::mt19937 random(Seed);
  QByteArray bytes(Size, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  return bytes;
}

// One row per change made to a file of 3 MiB and a few bytes (past the
// reader's 1 MiB pieces) after its mark was taken.
TEST(FileMark, OnlyAChangeOfTheBytesIsAChange) {
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("basin.res"));
  const QByteArray original = Bytes(3 * 1024 * 1024 + 17, 7);
  struct TCase {
    const char* Name;
    std::function<void()> Change;
    bool Changed;
  };
  const TCase cases[] = {
      {"nothing", [] {}, false},
      {"mode changed and back", [&] { FileChanges::ModeChangedAndBack(file); }, false},
      {"access time (touch -a)", [&] { FileChanges::AccessTimeTouched(file); }, false},
      {"the same bytes copied back over it (cp -p)", [&] { FileChanges::WrittenBackWithItsTimes(file, original); },
       false},
      {"an identical copy moved into its place (mv)", [&] { FileChanges::MovedIntoPlace(file, original); }, false},
      {"a byte changed, the size and modification time kept",
       [&] { FileChanges::WrittenBackWithItsTimes(file, FileChanges::Flipped(original, 2 * 1024 * 1024 + 5)); }, true},
      {"the last byte changed at once, the same size", [&] { WriteWhole(file, FileChanges::Flipped(original, -1)); },
       true},
      {"other bytes of the same size moved into its place",
       [&] { FileChanges::MovedIntoPlace(file, Bytes(original.size(), 8), true); }, true},
      {"a byte more", [&] { WriteWhole(file, original + 'x'); }, true},
      {"deleted", [&] { ASSERT_TRUE(QFile::remove(file)); }, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteWhole(file, original);
    TFileMark mark = TFileMark::WithBytes(file);
    ASSERT_TRUE(mark.Digested);
    EXPECT_EQ(mark.Digest,
              TFileMark::DigestOf(reinterpret_cast<const uint8_t*>(original.constData()), original.size()));
    c.Change();
    EXPECT_EQ(mark.ChangedOnDisk(file), c.Changed);
    if (!c.Changed) {
      // The status as it stands now is the mark's: the next look reads
      // nothing (once past the clock's tick).
      EXPECT_EQ(mark, TFileMark::Of(file));
      EXPECT_FALSE(mark.ChangedOnDisk(file));
    }
    QFile::remove(file);
  }
}

// Written over to the same size within the tick of the clock that stamps
// the file, a file can keep every time and its size: the mark, taken within
// that tick after the file's last change, reads the bytes again. The
// status is made the same as a write within the tick leaves it, whether or
// not this system's clock gave the two writes one stamp; taken well after
// the file's last change, the same status is the same file.
TEST(FileMark, AWriteWithinTheClocksTickIsSeen) {
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("project.vsk"));
  const QByteArray first = Bytes(4096, 1);
  const QByteArray second = Bytes(4096, 2);
  WriteWhole(file, first);
  TFileMark mark = TFileMark::WithBytes(file);
  WriteWhole(file, second);
  const TFileMark now = TFileMark::Of(file);
  ASSERT_TRUE(now.SameFile(mark));
  ASSERT_EQ(now.Size, mark.Size);
  mark.Modified = now.Modified;
  mark.Changed = now.Changed;
  mark.Taken = now.Changed + 1000000;
  EXPECT_TRUE(mark.Racy());
  EXPECT_TRUE(mark.ChangedOnDisk(file));
  mark.Taken = now.Changed + int64_t{10} * 1000000000;
  EXPECT_FALSE(mark.Racy());
  EXPECT_FALSE(mark.ChangedOnDisk(file));
  // Stamped in whole seconds (FAT, older file systems), the tick is longer.
  mark.Modified = mark.Changed = int64_t{1700000000} * 1000000000;
  mark.Taken = mark.Changed + 1500000000;
  EXPECT_TRUE(mark.Racy());
}

// The same, as it happens: written over at once after the mark was taken
// right after the file was written.
TEST(FileMark, ARewriteAtOnceToTheSameSizeIsSeen) {
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("project.vsk"));
  for (unsigned seed = 0; seed < 20; ++seed) {
    SCOPED_TRACE(seed);
    WriteWhole(file, Bytes(512, seed));
    TFileMark mark = TFileMark::WithBytes(file);
    WriteWhole(file, Bytes(512, seed + 100));
    EXPECT_TRUE(mark.ChangedOnDisk(file));
  }
}

// The digest of a file read in pieces is the digest of its bytes, for sizes
// about the digest's blocks of 64 bytes and the reader's pieces of 1 MiB;
// each byte changed changes it.
TEST(FileMark, TheDigestOfAFileIsThatOfItsBytes) {
  TTempDir dir;
  const QString file = dir.File(QStringLiteral("bytes"));
  const int piece = 1024 * 1024;
  for (const int size : {0, 1, 63, 64, 65, 127, 4096, piece - 1, piece, piece + 1, piece + 63, 3 * piece}) {
    SCOPED_TRACE(size);
    const QByteArray bytes = Bytes(size, static_cast<unsigned>(size));
    WriteWhole(file, bytes);
    const TFileMark mark = TFileMark::WithBytes(file);
    ASSERT_TRUE(mark.Digested);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    EXPECT_EQ(mark.Digest, TFileMark::DigestOf(data, size));
  }
  // A byte changed anywhere in three blocks and a part block, and bytes of
  // zero added (a file longer by zeros is another file).
  const QByteArray bytes = Bytes(200, 3);
  const auto digest = [](const QByteArray& Bytes) {
    return TFileMark::DigestOf(reinterpret_cast<const uint8_t*>(Bytes.constData()), Bytes.size());
  };
  for (int at = 0; at < bytes.size(); ++at)
    for (const int bit : {0, 7}) {
      QByteArray changed = bytes;
      changed[at] = static_cast<char>(changed[at] ^ (1 << bit));
      EXPECT_NE(digest(changed), digest(bytes)) << at << ' ' << bit;
    }
  EXPECT_NE(digest(bytes + QByteArray(1, '\0')), digest(bytes));
  EXPECT_NE(digest(QByteArray(64, '\0')), digest(QByteArray(128, '\0')));
  // Two blocks swapped.
  const QByteArray swapped = bytes.mid(64, 64) + bytes.left(64) + bytes.mid(128);
  EXPECT_NE(digest(swapped), digest(bytes));
}

}  // namespace FileMarkTest
