// All embankment results of a deposition surface: the questions across the
// lists, the drawn stage, clearing with the user's consent, the stored array
// with its 1.16 gate, the result-file write (a failed write fails the save)
// and the stage formats.
#include <gtest/gtest.h>

#include <memory>

#include "core/Exceptions.h"
#include "deposition/inputs/ArrayEmbankmentFill.h"
#include "deposition/inputs/EmbankmentDataFormats.h"
#include "tests/deposition/inputs/InputsTestSupport.h"
#include "tests/support/ScriptedPlatform.h"

namespace ArrayEmbankmentFillTest {

// Lists of the given stage counts, each stage with a surface.
void Fill(TArrayEmbankmentFill& Array, std::initializer_list<int> Stages) {
  // Indexes restart at 0 on each call, so the tests call this only on an array that holds no
  // lists. {3, 5, 0} makes lists 0, 1 and 2 with 3, 5 and 0 stages.
  int index = 0;
  for (int count : Stages) {
    TListFillEmbankment* list = Array.Add(index++);
    // Each stage gets a surface of its own, so comparing pointers later tells one stage from
    // another.
    for (int i = 0; i < count; ++i) list->Add()->Embankment = std::make_shared<TSurface>();
  }
}

TEST(ArrayEmbankmentFill, QuestionsAcrossTheLists) {
  TArrayEmbankmentFill array;
  EXPECT_EQ(array.ElementRefineSpacing, 50.0);
  // With no stage anywhere the highest stage index is -1, one below the first valid index.
  EXPECT_EQ(array.MaxEmbankmentIndex(), -1);
  EXPECT_FALSE(array.HasResults());
  EXPECT_EQ(array.FinalEmbankment(), nullptr);
  EXPECT_FALSE(array.EditCanAdd());
  EXPECT_FALSE(array.EditCanDelete());
  Fill(array, {3, 5, 0});
  // The longest list decides: five stages give the highest index 4, whatever the shorter lists
  // hold.
  EXPECT_EQ(array.MaxEmbankmentIndex(), 4);
  EXPECT_TRUE(array.HasResults());
  EXPECT_EQ(array.GetEmbankmentFill(1)->EmbankmentIndex, 1);
  EXPECT_EQ(array.GetEmbankmentFill(1)->GetParent(), &array);
  // Three lists make 0 to 2 the valid range; an index past either end answers null instead of
  // failing.
  EXPECT_EQ(array.GetEmbankmentFill(3), nullptr);
  EXPECT_EQ(array.GetEmbankmentFill(-1), nullptr);
  // The last list has no stage.
  EXPECT_EQ(array.FinalEmbankment(), nullptr);
  const auto surfaces = array.GetEmbankments();
  // The list without stages keeps its place as an empty entry, so the outer index still matches
  // the list index.
  ASSERT_EQ(surfaces.size(), 3u);
  EXPECT_EQ(surfaces[1].size(), 5u);
  EXPECT_EQ(surfaces[1][4], array.GetEmbankmentFill(1)->Stage(4)->Embankment);

  // Every list draws the stage asked for, or its last one.
  array.SetRenderIndex(3);
  // Asked for stage 3, the list of three stops at its last index 2, the list of five draws 3, and
  // the empty list has nothing to draw, hence -1.
  EXPECT_EQ(array.GetEmbankmentFill(0)->RenderIndex(), 2);
  EXPECT_EQ(array.GetEmbankmentFill(1)->RenderIndex(), 3);
  EXPECT_EQ(array.GetEmbankmentFill(2)->RenderIndex(), -1);

  // The run's bookkeeping reaches every list.
  for (int i = 0; i < 3; ++i) {
    // The two volumes differ, so a commit that took RunVolume instead of SequenceVolume would show
    // as 9 in the allocated volume.
    array.GetEmbankmentFill(i)->SequenceVolume = 2;
    array.GetEmbankmentFill(i)->RunVolume = 9;
  }
  // Committing carries the sequence volume 2 into AllocatedVolume; the reset that follows clears
  // RunVolume and must leave the allocated volume standing.
  array.CommitSequenceFill();
  array.ResetRunVolumes();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(array.GetEmbankmentFill(i)->AllocatedVolume, 2);
    EXPECT_EQ(array.GetEmbankmentFill(i)->RunVolume, 0);
  }
  array.ResetAllocatedVolumes();
  EXPECT_EQ(array.GetEmbankmentFill(2)->AllocatedVolume, 0);
}

TEST(ArrayEmbankmentFill, ClearingAsksFirst) {
  TArrayEmbankmentFill array;
  EXPECT_TRUE(array.CanGenerateEmbankments(true));  // nothing to lose, nothing asked
  Fill(array, {2});
  // The scripted platform is shared between tests. Resetting it here makes the counts of questions
  // below start from zero.
  Scripted().Reset();
  Scripted().Answer(mrNo);
  // Answering no must both refuse the run and leave the list in place.
  EXPECT_FALSE(array.CanGenerateEmbankments(true));
  EXPECT_EQ(array.Count(), 1);
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Text, QStringLiteral("Generating embankments will delete existing embankment "
                                                       "results.\r\nDo you want to continue?"));
  // The questions are not reset here, so the one asked for this answer is the second on record.
  Scripted().Answer(mrYes);
  EXPECT_TRUE(array.CanGenerateEmbankments(true));
  EXPECT_EQ(array.Count(), 0);
  Fill(array, {1});
  // Without asking, the lists go at once. The count of questions stays at two, which shows that no
  // third one was put.
  EXPECT_TRUE(array.Clear(false));
  EXPECT_EQ(array.Count(), 0);
  EXPECT_EQ(Scripted().Asked().size(), 2u);
  // Leaves no questions behind for later tests, such as the failed write, which expects none on
  // record.
  Scripted().Reset();
}

TEST(ArrayEmbankmentFill, StoredArrayAndItsChangedByte) {
  TArrayEmbankmentFill array;
  const TFileVersion current = CurrentFileVersion();
  // A fresh array: the spacing, no lists, the changed byte.
  EXPECT_EQ(StoredBytes([&](TStream& s) { array.StreamData(rwWrite, current, s, nullptr); }),
            TBytes().Add(50.0).Add(int32_t{0}).Add(uint8_t{0}).Bytes);
  Fill(array, {1, 0});
  // Differs from the default of 50, so a read that skipped the spacing would be noticed.
  array.ElementRefineSpacing = 25;
  // The two versions on either side of the gate: 1.15 goes straight from the count to the lists,
  // 1.16 puts the changed byte between them.
  for (const int minor : {15, 16}) {
    const TFileVersion version = TFileVersion::Create(1, minor);
    TBytes expected;
    expected.Add(25.0).Add(int32_t{2});
    // The byte is 1 here because lists were added, while the fresh array above stored 0.
    if (minor >= 16) expected.Add(uint8_t{1});
    // Each list follows a zero byte and is written with the same version as the array, since its
    // own record may depend on it.
    for (int i = 0; i < 2; ++i)
      expected.Add(uint8_t{0}).Append(StoredBytes(
          [&](TStream& s) { array.GetEmbankmentFill(i)->StreamData(rwWrite, version, s, nullptr); }));
    const std::vector<uint8_t> bytes = StoredBytes([&](TStream& s) { array.StreamData(rwWrite, version, s, nullptr); });
    EXPECT_EQ(bytes, expected.Bytes) << minor;

    TArrayEmbankmentFill read;
    // Reading has to drop this list: the count must come out as 2, not 3, and no index 7 may
    // remain.
    read.Add(7);  // replaced
    TMemoryStream stream(bytes);
    read.StreamData(rwRead, version, stream, nullptr);
    // Nothing left over means the reader applied the same gate as the writer; one byte read too
    // many or too few would shift everything after it.
    EXPECT_EQ(stream.BytesLeft(), 0);
    EXPECT_EQ(read.ElementRefineSpacing, 25);
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read.GetEmbankmentFill(1)->EmbankmentIndex, 1);
    EXPECT_EQ(read.GetEmbankmentFill(0)->Count(), 1);
    EXPECT_EQ(read.ActiveIndex(), 0);
  }
}

// A stream that refuses to write past a size.
class TShortStream final : public TMemoryStream {
 public:
  // The limit is a size of the whole stream, not an allowance for each write.
  explicit TShortStream(int64_t ALimit) : Limit(ALimit) {}
  int64_t Write(const void* Buffer, int64_t Count) override {
    // The count is cut to the room left: with limit 1040 and position 1000, a write of 100 bytes
    // becomes 40. The outer maximum keeps the count from going negative once the position is past
    // the limit.
    return TMemoryStream::Write(Buffer, std::max<int64_t>(0, std::min(Count, Limit - Position())));
  }
  int64_t Limit;
};

TEST(ArrayEmbankmentFill, AFailedResultWriteFailsTheSave) {
  TArrayEmbankmentFill array;
  Fill(array, {2});
  EXPECT_EQ(array.WriteResults(nullptr), 0);
  TMemoryStream stream;
  // Bytes ahead of the results make the returned start position, 1000, differ from the 0 given for
  // a missing stream.
  stream.WriteBuffer(std::vector<uint8_t>(1000).data(), 1000);
  EXPECT_EQ(array.WriteResults(&stream), 1000);
  EXPECT_GT(stream.Size(), 1000);

  // Leaves 40 bytes after the leading 1000, so the first write succeeds and it is the results that
  // run out of room.
  TShortStream full(1040);
  full.WriteBuffer(std::vector<uint8_t>(1000).data(), 1000);
  try {
    array.WriteResults(&full);
    FAIL() << "a failed write was taken for a written one";
  } catch (const EWriteError& e) {
    // Only the start is compared, so the message may go on with details of the failure.
    EXPECT_TRUE(e.Message().startsWith(TArrayEmbankmentFill::WriteError)) << e.Message().toStdString();
  }
  // The failure reaches the caller as an exception alone; no message box is shown on the way.
  EXPECT_TRUE(Scripted().Asked().empty());
}

TEST(ArrayEmbankmentFill, StageFormats) {
  TEmbankmentDataFormats formats;
  // This count does not bound the indexes below, where 0 to 5 each have a format.
  EXPECT_EQ(formats.Count(), 4);
  EXPECT_EQ(formats.StartDate().FormatString, QStringLiteral("yyyy/mm/dd"));
  // Untyped pointers let one table hold both kinds of format; null means that the index has no
  // format of that kind.
  struct TCase {
    int Index;
    const void* Date;
    const void* Number;
  };
  // Indexes 0 and 1 are dates and 2 to 5 numbers, so at most one of the two lookups answers. 6 and
  // -1 lie just outside and get null from both.
  const TCase cases[] = {{0, &formats.StartDate(), nullptr},  {1, &formats.EndDate(), nullptr},
                         {2, nullptr, &formats.MinElevation()}, {3, nullptr, &formats.MaxElevation()},
                         {4, nullptr, &formats.Area()},         {5, nullptr, &formats.Volume()},
                         {6, nullptr, nullptr},                 {-1, nullptr, nullptr}};
  for (const TCase& c : cases) {
    EXPECT_EQ(static_cast<const void*>(formats.GetFormatDateTime(c.Index)), c.Date) << c.Index;
    EXPECT_EQ(static_cast<const void*>(formats.GetFormatDouble(c.Index)), c.Number) << c.Index;
  }
  // Stored: area, end date, maximum and minimum elevation, start date,
  // volume.
  formats.Area().SetDecimals(1);
  // The changed formats all get different settings, so two records stored in the wrong order would
  // not compare equal.
  formats.EndDate().FormatString = QStringLiteral("dd/mm/yy");
  formats.MaxElevation().SetDecimals(3);
  formats.MinElevation().SetDecimals(4);
  formats.Volume().SetDecimals(6);
  const TFileVersion version = CurrentFileVersion();
  const auto stored = [&](TDataFormatBase& Format) {
    return StoredBytes([&](TStream& s) { Format.StreamData(rwWrite, version, s); });
  };
  // The stored order is not the index order: area has index 4 but comes first. Changing it would
  // make existing records read into the wrong formats.
  const std::vector<uint8_t> expected = TBytes()
                                            .Append(stored(formats.Area()))
                                            .Append(stored(formats.EndDate()))
                                            .Append(stored(formats.MaxElevation()))
                                            .Append(stored(formats.MinElevation()))
                                            .Append(stored(formats.StartDate()))
                                            .Append(stored(formats.Volume()))
                                            .Bytes;
  EXPECT_EQ(StoredBytes([&](TStream& s) { formats.StreamData(rwWrite, version, s); }), expected);
  TEmbankmentDataFormats read;
  TMemoryStream stream(expected);
  read.StreamData(rwRead, version, stream);
  // A fresh object takes the settings back: 4 and 6 decimals would be exchanged if the reader
  // followed another order than the writer.
  EXPECT_EQ(read.MinElevation().Decimals(), 4);
  EXPECT_EQ(read.EndDate().FormatString, QStringLiteral("dd/mm/yy"));
  EXPECT_EQ(read.Volume().Decimals(), 6);
}

}  // namespace ArrayEmbankmentFillTest
