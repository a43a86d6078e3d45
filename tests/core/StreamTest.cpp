#include <gtest/gtest.h>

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
  EXPECT_EQ(s.Size(), 13);
  s.SetPosition(0);
  EXPECT_EQ(s.ReadAs<int32_t>(), 7);
  EXPECT_EQ(s.ReadAs<double>(), 2.5);
  EXPECT_TRUE(s.ReadAs<bool>());
  EXPECT_EQ(s.BytesLeft(), 0);
  EXPECT_THROW(s.ReadAs<int32_t>(), EReadError);
  EXPECT_THROW(s.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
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
  QString Name = Dir.File(QStringLiteral("data.bin"));
};

TEST_F(FileStreamTest, LargeWritesCrossTheBufferAndReadBack) {
  std::vector<uint8_t> data(100000);
  std::iota(data.begin(), data.end(), 0);
  {
    TFileStream f(Name, TFileMode::fmCreate, 4096);
    for (size_t i = 0; i < data.size(); i += 777)
      f.WriteBuffer(data.data() + i, std::min<int64_t>(777, data.size() - i));
    EXPECT_EQ(f.Size(), 100000);
    f.Close();
  }
  TFileStream f(Name, TFileMode::fmOpenRead, 4096);
  std::vector<uint8_t> back(data.size());
  f.ReadBuffer(back.data(), 50000);
  f.Seek(50000, TSeekOrigin::soBeginning);
  f.ReadBuffer(back.data() + 50000, 50000);
  EXPECT_EQ(back, data);
  EXPECT_EQ(f.Read(back.data(), 10), 0);
}

TEST_F(FileStreamTest, OverwriteInPlaceAfterReadingAndSeekingBack) {
  {
    TFileStream f(Name, TFileMode::fmCreate, 16);
    for (int32_t i = 0; i < 100; ++i) f.WriteValue(i);
    // Back-patch an early value while later data is still buffered.
    f.SetPosition(4);
    f.WriteValue<int32_t>(-1);
    f.Seek(0, TSeekOrigin::soEnd);
    f.WriteValue<int32_t>(100);
    f.Close();
  }
  {
    TFileStream f(Name, TFileMode::fmOpenReadWrite, 16);
    EXPECT_EQ(f.ReadAs<int32_t>(), 0);
    f.WriteValue<int32_t>(-2);  // write right after a read
    f.SetPosition(0);
    EXPECT_EQ(f.ReadAs<int32_t>(), 0);
    EXPECT_EQ(f.ReadAs<int32_t>(), -2);
    f.Close();
  }
  TFileStream f(Name, TFileMode::fmOpenRead);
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
  EXPECT_THROW(TFileStream(Dir.Path(), TFileMode::fmOpenRead), EFileError);
}
