// The model's beach profiles: new profiles of each kind (asked for or not),
// the first profile of each kind, numbering, the active profile, checks with
// a filter, and the stored array that brings every profile back as its kind.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/Exceptions.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "geometry/DataNavigate.h"
#include "tests/deposition/inputs/InputsTestSupport.h"
#include "tests/support/ScriptedPlatform.h"

namespace ArrayBeachProfileTest {

// Installs an answer of the type dialog for one test.
class TTypeDialogScope {
 public:
  // FSaved is declared before FAnswer, so the dialog is installed before the answer is set. That
  // works because the function holds this and reads FAnswer only when it is asked. For the same
  // reason a scope must not be copied or moved while installed.
  explicit TTypeDialogScope(int Answer) : FSaved(SetBeachProfileTypeDialog([this] {
    ++Asked;
    return FAnswer;
  })), FAnswer(Answer) {}
  // Puts back the earlier dialog, so scopes have to end in the reverse of the order they began, as
  // nested blocks do.
  ~TTypeDialogScope() { SetBeachProfileTypeDialog(FSaved); }
  int Asked = 0;

 private:
  TBeachProfileTypeDialog FSaved;
  int FAnswer;
};

TEST(ArrayBeachProfile, NewProfilesOfEachKind) {
  auto pond = std::make_shared<TTestPond>(42);
  TArrayBeachProfile profiles(pond);
  {
    // An answer of bplAsk stands for a cancelled dialog: no profile is added, null comes back and
    // the array is not marked as changed.
    TTypeDialogScope cancelled(bplAsk);
    EXPECT_EQ(profiles.AddNew(bplAsk), nullptr);
    EXPECT_EQ(cancelled.Asked, 1);
    EXPECT_EQ(profiles.Count(), 0);
    EXPECT_FALSE(profiles.DataChanged());
  }
  {
    TTypeDialogScope subAerial(bplSubAerial);
    IListDataEdit* added = profiles.AddNew(bplAsk);
    ASSERT_EQ(profiles.Count(), 1);
    auto* profile = dynamic_cast<TProfileDeposition*>(profiles.GetDataArray(0));
    ASSERT_NE(profile, nullptr);
    // The cast matters because the list returns an interface pointer, which may differ in address
    // from the profile it belongs to.
    EXPECT_EQ(added, static_cast<IListDataEdit*>(profile));
    EXPECT_EQ(profile->Pond(), pond);
    // The elevation comes from the pond, which was made with 42.
    EXPECT_EQ(profile->ProfileMinElevation(), 42);
    EXPECT_EQ(profile->GetParent(), &profiles);
    EXPECT_TRUE(profiles.DataChanged());
  }
  // Without a dialog installed the answer is "cancelled".
  EXPECT_EQ(profiles.AddNew(bplAsk), nullptr);
  // A kind that does not exist is turned down in the same way as a cancelled dialog, without
  // adding anything.
  EXPECT_EQ(profiles.AddNew(-7), nullptr);
  {
    // The scope is here to count questions: naming the kind outright must not open the dialog.
    TTypeDialogScope notAsked(bplGeneral);
    profiles.AddCycloneProfile();
    profiles.AddNew(bplGeneral);
    EXPECT_EQ(notAsked.Asked, 0);
  }
  // One profile from the dialog and two added by kind. The calls that returned null have left
  // nothing in the list.
  ASSERT_EQ(profiles.Count(), 3);
  EXPECT_NE(dynamic_cast<TProfileCyclone*>(profiles.GetDataArray(1)), nullptr);
  EXPECT_EQ(profiles.GetListType(profiles.GetDataArray(2)), bplGeneral);

  Scripted().Reset();
  // The answer is queued first because asking for the kind of a null profile shows a message.
  // After it is closed the call falls back to bplGeneral.
  Scripted().Answer(mrOk);
  EXPECT_EQ(profiles.GetListType(nullptr), bplGeneral);
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Text, QStringLiteral("List type not defined."));
  Scripted().Reset();
}

TEST(ArrayBeachProfile, FirstOfEachKindNumbersAndTheActiveProfile) {
  TArrayBeachProfile profiles;
  EXPECT_EQ(profiles.ActiveData(), nullptr);
  EXPECT_EQ(profiles.FirstSubAqueousProfile(), nullptr);
  // Two general profiles with a cyclone one between them, so the search for the first has a later
  // match it must not return.
  for (int type : {bplGeneral, bplCyclone, bplGeneral}) profiles.AddNew(type);
  EXPECT_EQ(profiles.FirstSubAqueousProfile(), profiles.GetDataArray(0));
  EXPECT_EQ(profiles.FirstCycloneProfile(), profiles.GetDataArray(1));
  EXPECT_EQ(profiles.FirstSubAerialProfile(), nullptr);
  EXPECT_FALSE(profiles.HasSubAerialProfile());
  EXPECT_TRUE(profiles.HasSubAqueousProfile());

  // Numbers count from one while indexes count from zero; an index outside the list gives an empty
  // string.
  EXPECT_EQ(profiles.ProfileString(0), QStringLiteral("1"));
  EXPECT_EQ(profiles.ProfileString(2), QStringLiteral("3"));
  EXPECT_EQ(profiles.ProfileString(3), QString());
  EXPECT_EQ(profiles.ProfileString(-1), QString());

  profiles.SetActiveIndex(2);
  EXPECT_EQ(profiles.ActiveData(), profiles.GetDataArray(2));
  // With -1 the first profile is returned but the index stays at -1. An index past the end, tried
  // below, is rewritten to 0 instead.
  profiles.SetActiveIndex(-1);
  EXPECT_EQ(profiles.ActiveData(), profiles.GetDataArray(0));
  EXPECT_EQ(profiles.ActiveIndex(), -1);
  // An active index left past the end (the last profile deleted) comes back
  // to the first.
  profiles.SetActiveIndex(2);
  // Removes the element straight from the storage, so index 2 is left pointing past a list of two.
  profiles.FDataArray.pop_back();
  EXPECT_EQ(profiles.ActiveData(), profiles.GetDataArray(0));
  EXPECT_EQ(profiles.ActiveIndex(), 0);
}

TEST(ArrayBeachProfile, VerifyWithAFilter) {
  Scripted().Reset();
  TArrayBeachProfile profiles;
  for (int type : {bplGeneral, bplCyclone, bplSubAerial}) profiles.AddNew(type);
  // A slope of 0 makes the third profile fail with severity 2, while the other two stay as they
  // were made.
  profiles.GetDataArray(2)->Slope = 0;
  TVerifyNode tree;
  const TProfileLinear* second = profiles.GetDataArray(1);
  // The filter keeps a profile when it returns true. The one left out gets no node, and the rest
  // keep the numbers of their places, so the tree shows Profile 1 and Profile 3.
  const int severity = profiles.Verify([second](TProfileLinear* Profile) { return Profile != second; }, tree);
  EXPECT_EQ(severity, 2);
  ASSERT_EQ(tree.Children.size(), 1u);
  const TVerifyNode& root = *tree.Children[0];
  EXPECT_EQ(root.Text, QStringLiteral("Beach Profiles"));
  // The root carries the worst result found beneath it, the same 2 that Verify returns.
  EXPECT_EQ(root.ImageIndex, 2);
  ASSERT_EQ(root.Children.size(), 2u);
  EXPECT_EQ(root.Children[0]->Text, QStringLiteral("Profile 1"));
  EXPECT_EQ(root.Children[0]->ImageIndex, 0);
  EXPECT_EQ(root.Children[1]->Text, QStringLiteral("Profile 3"));
  EXPECT_EQ(root.Children[1]->ImageIndex, 2);
  ASSERT_EQ(root.Children[1]->Children.size(), 1u);

  TVerifyNode all;
  profiles.GetDataArray(2)->Slope = 0.01;
  // A null filter checks every profile, and with the slope mended nothing is reported.
  EXPECT_EQ(profiles.Verify(nullptr, all), 0);
  EXPECT_EQ(all.Children[0]->Children.size(), 3u);
  EXPECT_EQ(all.Children[0]->ImageIndex, 0);
  EXPECT_TRUE(Scripted().AllAnswered());
}

TEST(ArrayBeachProfile, StoredArrayKeepsEachKind) {
  auto pond = std::make_shared<TTestPond>(7);
  TArrayBeachProfile profiles(pond);
  for (int type : {bplCyclone, bplSubAerial, bplGeneral}) profiles.AddNew(type);
  profiles.GetDataArray(0)->SetDescription(QStringLiteral("Toe"));
  const TFileVersion version = TFileVersion::Create();
  // The count, the changed byte, then each profile after its type byte.
  TBytes expected;
  expected.Add(int32_t{3}).Add(uint8_t{1});
  for (int i = 0; i < 3; ++i) {
    // The kinds were added as cyclone, sub-aerial and general, so their type bytes run 2, 1, 0.
    expected.Add(static_cast<uint8_t>(2 - i));
    expected.Append(StoredBytes([&](TStream& s) { profiles.GetDataArray(i)->StreamData(rwWrite, version, s, nullptr); }));
  }
  const std::vector<uint8_t> bytes = StoredBytes([&](TStream& s) { profiles.StreamData(rwWrite, version, s, nullptr); });
  EXPECT_EQ(bytes, expected.Bytes);

  TArrayBeachProfile read(pond);
  // Gives the reader an entry to lose: the count must be 3 after reading, not 4.
  read.AddNew(bplGeneral);  // replaced by what is read
  TMemoryStream stream(bytes);
  read.StreamData(rwRead, version, stream, nullptr);
  ASSERT_EQ(read.Count(), 3);
  EXPECT_NE(dynamic_cast<TProfileCyclone*>(read.GetDataArray(0)), nullptr);
  EXPECT_EQ(read.GetDataArray(0)->GetDescription(), QStringLiteral("Toe"));
  auto* subAerial = dynamic_cast<TProfileDeposition*>(read.GetDataArray(1));
  ASSERT_NE(subAerial, nullptr);
  EXPECT_EQ(subAerial->Pond(), pond);
  EXPECT_EQ(read.GetListType(read.GetDataArray(2)), bplGeneral);
  EXPECT_EQ(read.ActiveIndex(), 0);

  // The changed byte is stored from 1.16.
  for (int minor : {15, 16}) {
    // Writes and reads at the same version. Ending exactly at the end of the stream shows that
    // both sides agree on whether the changed byte is there.
    const std::vector<uint8_t> old =
        StoredBytes([&](TStream& s) { profiles.StreamData(rwWrite, TFileVersion::Create(1, minor), s, nullptr); });
    TArrayBeachProfile oldRead;
    TMemoryStream oldStream(old);
    oldRead.StreamData(rwRead, TFileVersion::Create(1, minor), oldStream, nullptr);
    EXPECT_EQ(oldStream.Position(), oldStream.Size()) << minor;
    EXPECT_EQ(oldRead.Count(), 3) << minor;
    // The count fills bytes 0 to 3, so byte 4 is the changed flag at minor version 16 and the
    // cyclone's type byte, 2, at 15.
    EXPECT_EQ(old[4], minor >= 16 ? 1 : 2) << minor;  // the flag, or the first type byte
  }

  // A type byte no profile has is damage; an empty array has none active.
  std::vector<uint8_t> damaged = bytes;
  // After four bytes of count and one of flag, byte 5 is the first type byte. The kinds use 0 to
  // 2, so 3 matches none and reading throws.
  damaged[5] = 3;
  TMemoryStream damagedStream(damaged);
  EXPECT_THROW(read.StreamData(rwRead, version, damagedStream, nullptr), EReadError);
  TArrayBeachProfile empty;
  const std::vector<uint8_t> emptyBytes = StoredBytes([&](TStream& s) { empty.StreamData(rwWrite, version, s, nullptr); });
  TMemoryStream emptyStream(emptyBytes);
  // The same array is used again after the failed read, and reading an empty one must clear
  // whatever it held.
  read.StreamData(rwRead, version, emptyStream, nullptr);
  EXPECT_EQ(read.Count(), 0);
  EXPECT_EQ(read.ActiveIndex(), -1);
}

}  // namespace ArrayBeachProfileTest
