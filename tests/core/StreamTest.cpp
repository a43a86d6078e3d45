/*
 * Exercises the memory and file streams through the same kinds of calls: typed values, raw
 * buffers, seeks and line reads. The file tests pick buffer sizes from 1 byte to 32768 so that
 * reads, writes and seeks fall inside, across and outside the buffered range. Files are closed and
 * reopened to check what reached the disk, not just what the stream remembers.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QStringList>
#include <numeric>
#include <vector>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "tests/support/TempDir.h"

TEST(MemoryStream, ReadsWritesAndSeeks) {
  TMemoryStream s;
  s.WriteValue<int32_t>(7);
  s.WriteValue<double>(2.5);
  s.WriteValue(true);
  // 4 bytes for the integer, 8 for the double and 1 for the boolean.
  EXPECT_EQ(s.Size(), 13);
  s.SetPosition(0);
  EXPECT_EQ(s.ReadAs<int32_t>(), 7);
  EXPECT_EQ(s.ReadAs<double>(), 2.5);
  EXPECT_TRUE(s.ReadAs<bool>());
  EXPECT_EQ(s.BytesLeft(), 0);
  EXPECT_THROW(s.ReadAs<int32_t>(), EReadError);
  EXPECT_THROW(s.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
  // One byte before the end is offset 12, where the boolean lies; writing 0 there turns it to
  // false without growing the stream.
  s.Seek(-1, TSeekOrigin::soEnd);
  s.WriteValue<uint8_t>(0);
  s.SetPosition(12);
  EXPECT_FALSE(s.ReadAs<bool>());
}

TEST(MemoryStream, BooleanBytesOtherThanOneReadAsTrue) {
  TMemoryStream s({0x02, 0x00});
  EXPECT_TRUE(s.ReadAs<bool>());
  EXPECT_FALSE(s.ReadAs<bool>());
}

class FileStreamTest : public ::testing::Test {
 protected:
  TTempDir Dir;
  // Name is built from Dir, so Dir must stay declared before it: members are initialised in order
  // of declaration.
  QString Name = Dir.File(QStringLiteral("data.bin"));
};

TEST_F(FileStreamTest, LargeWritesCrossTheBufferAndReadBack) {
  std::vector<uint8_t> data(100000);
  // The values wrap round after 255, giving a repeating pattern of 256 bytes.
  std::iota(data.begin(), data.end(), 0);
  {
    TFileStream f(Name, TFileMode::fmCreate, 4096);
    // 777 does not divide 4096, so writes regularly straddle the end of the buffer. The last piece
    // is shorter: 100000 - 128 * 777 = 544 bytes.
    for (size_t i = 0; i < data.size(); i += 777)
      f.WriteBuffer(data.data() + i, std::min<int64_t>(777, data.size() - i));
    EXPECT_EQ(f.Size(), 100000);
    f.Close();
  }
  TFileStream f(Name, TFileMode::fmOpenRead, 4096);
  std::vector<uint8_t> back(data.size());
  f.ReadBuffer(back.data(), 50000);
  // Seeks to where the stream already stands; the second half must still follow on without a gap
  // or repeat.
  f.Seek(50000, TSeekOrigin::soBeginning);
  f.ReadBuffer(back.data() + 50000, 50000);
  EXPECT_EQ(back, data);
  // Read reports 0 at the end of the file, whereas ReadBuffer is used above where the full amount
  // must arrive.
  EXPECT_EQ(f.Read(back.data(), 10), 0);
}

TEST_F(FileStreamTest, OverwriteInPlaceAfterReadingAndSeekingBack) {
  {
    TFileStream f(Name, TFileMode::fmCreate, 16);
    for (int32_t i = 0; i < 100; ++i) f.WriteValue(i);
    // Back-patch an early value while later data is still buffered.
    f.SetPosition(4);
    f.WriteValue<int32_t>(-1);
    // The end must count data not yet written out, so the next value lands at offset 400 as the
    // 101st.
    f.Seek(0, TSeekOrigin::soEnd);
    f.WriteValue<int32_t>(100);
    f.Close();
  }
  {
    TFileStream f(Name, TFileMode::fmOpenReadWrite, 16);
    EXPECT_EQ(f.ReadAs<int32_t>(), 0);
    // Reading may have filled the buffer past offset 4, yet the write must go to offset 4, the
    // logical position, where it replaces the -1.
    f.WriteValue<int32_t>(-2);  // write right after a read
    f.SetPosition(0);
    EXPECT_EQ(f.ReadAs<int32_t>(), 0);
    EXPECT_EQ(f.ReadAs<int32_t>(), -2);
    f.Close();
  }
  TFileStream f(Name, TFileMode::fmOpenRead);
  // 101 values of 4 bytes; the value 99 starts at 99 * 4 = 396.
  EXPECT_EQ(f.Size(), 404);
  f.SetPosition(396);
  EXPECT_EQ(f.ReadAs<int32_t>(), 99);
  EXPECT_EQ(f.ReadAs<int32_t>(), 100);
}

TEST_F(FileStreamTest, MissingFileAndFolderRaiseClearErrors) {
  try {
    TFileStream f(Dir.File(QStringLiteral("missing.bin")), TFileMode::fmOpenRead);
    FAIL();
  } catch (const EFileError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("missing.bin")));
  }
  // A folder cannot be opened as a file and raises the same exception type as a missing one.
  EXPECT_THROW(TFileStream(Dir.Path(), TFileMode::fmOpenRead), EFileError);
}

// Bytes and lines come out of the buffer the same whatever its size, with
// line ends CR LF, LF or CR, also where a CR LF straddles a refill.
TEST_F(FileStreamTest, ByteAndLineReadsAcrossRefills) {
  // After "gh" a lone CR ends the line and the CR LF behind it ends an empty one, hence the "" in
  // the expected list. "last" has no line end and must still be returned.
  const QByteArray text("ab\r\ncd\nef\rgh\r\r\nlast");
  {
    TFileStream f(Name, TFileMode::fmCreate);
    f.WriteBuffer(text.constData(), text.size());
    f.Close();
  }
  // With a buffer of 1 byte a CR and its LF can never be in the buffer together, so the reader has
  // to look beyond a refill.
  for (int64_t buffer : {1, 2, 3, 4, 32768}) {
    SCOPED_TRACE(buffer);
    TFileStream lines(Name, TFileMode::fmOpenRead, buffer);
    QStringList read;
    for (QByteArray line; lines.ReadLine(line); line.clear()) read << QString::fromLatin1(line);
    EXPECT_EQ(read, QStringList({"ab", "cd", "ef", "gh", "", "last"}));
    EXPECT_EQ(lines.Position(), text.size());

    TFileStream bytes(Name, TFileMode::fmOpenRead, buffer);
    QByteArray back;
    while (bytes.PeekByte() >= 0) back.append(static_cast<char>(bytes.ReadByte()));
    EXPECT_EQ(back, text);
    EXPECT_EQ(bytes.ReadByte(), -1);
  }
}

// The size is taken when the file is opened and follows what the stream
// writes; cutting the file goes through the stream.
TEST_F(FileStreamTest, SizeFollowsWritesAndCuts) {
  TFileStream f(Name, TFileMode::fmCreate, 8);
  EXPECT_EQ(f.Size(), 0);
  for (int32_t i = 0; i < 10; ++i) f.WriteValue(i);
  EXPECT_EQ(f.Size(), 40);
  // Overwrites the third value, at offsets 8 to 11, so the size stays at 40. Cutting to 12
  // afterwards keeps exactly this value as the last one.
  f.SetPosition(8);
  f.WriteValue<int32_t>(-1);
  EXPECT_EQ(f.Size(), 40);
  f.Truncate(12);
  EXPECT_EQ(f.Size(), 12);
  EXPECT_EQ(f.Seek(0, TSeekOrigin::soEnd), 12);
  f.SetPosition(8);
  EXPECT_EQ(f.ReadAs<int32_t>(), -1);
  EXPECT_EQ(f.Read(nullptr, 0), 0);
  f.Close();
  EXPECT_EQ(QFileInfo(Name).size(), 12);
  EXPECT_EQ(TFileStream(Name, TFileMode::fmOpenRead).Size(), 12);
}

// Appending and overwriting in the middle of a memory stream.
TEST(MemoryStream, AppendsAndOverwrites) {
  TMemoryStream s;
  for (int32_t i = 0; i < 1000; ++i) s.WriteValue(i);
  // Offset 3992 leaves 8 bytes up to the end at 4000, which the 64-bit value fills exactly.
  s.SetPosition(4 * 998);
  s.WriteValue<int64_t>(-1);  // over the last two values, no growth
  EXPECT_EQ(s.Size(), 4000);
  s.WriteValue<int16_t>(7);   // past the end
  EXPECT_EQ(s.Size(), 4002);
  s.SetPosition(4 * 997);
  EXPECT_EQ(s.ReadAs<int32_t>(), 997);
  // Two 32-bit halves of all one bits read back as a single 64-bit -1.
  EXPECT_EQ(s.ReadAs<int64_t>(), -1);
  EXPECT_EQ(s.ReadAs<int16_t>(), 7);
}
