// The long sections of a long-section window: colours by position, the
// profile as the active list, removing, alignment, clipboard text, and the
// single-section and section-set files byte for byte.
#include <gtest/gtest.h>

#include <QByteArray>
#include <cmath>
#include <limits>

#include "core/Exceptions.h"
#include "core/FileVerify.h"
#include "core/Stream.h"
#include "surface/ArraySection.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/surface/SectionTestSupport.h"

namespace {

std::unique_ptr<TSection> MakeSection(std::initializer_list<TCoOrd> Points, const QString& Description = QString()) {
  auto section = std::make_unique<TSection>();
  for (const TCoOrd& p : Points) section->Add(p);
  section->GenerateSection();
  section->SetAlignment(*section);
  section->SetDescription(Description);
  return section;
}

// A stored string of one byte per character.
std::vector<uint8_t> StoredText(const char* Text) {
  const std::string text(Text);
  std::vector<uint8_t> bytes{uint8_t(text.size()), 0, 0, 0};
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

std::vector<uint8_t> RecordBytes(TSection& Section, TFileVersion Version) {
  TMemoryStream record;
  Section.StreamData(rwWrite, Version, record, nullptr);
  return record.Bytes();
}

void Append(std::vector<uint8_t>& Bytes, const std::vector<uint8_t>& More) { Bytes.insert(Bytes.end(), More.begin(), More.end()); }

class ArraySectionTest : public ::testing::Test {
 protected:
  void SetUp() override { Scripted().Reset(); }
  void TearDown() override {
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
};

}  // namespace

TEST(ArraySection, ColoursByPosition) {
  constexpr TColor blue = 0xFF0000, red = 0x0000FF, green = 0x008000, grey = 0x808080, skyBlue = 0xF0CAA6;
  const std::pair<int, TColor> cases[] = {{0, blue}, {1, red},  {2, green}, {3, grey},  {4, skyBlue},
                                          {7, grey}, {8, 0x800000}, {18, 0x808000}, {19, grey}, {250, grey}};
  for (auto [index, colour] : cases) EXPECT_EQ(TArraySection::SectionColour(index), colour) << index;
  TArraySection sections;
  for (int k = 0; k < 3; ++k) sections.Add(MakeSection({{0, 0, 1}, {1, 0, 2}}));
  EXPECT_EQ(sections.GetDataArray(0)->SectionColour(), blue);
  EXPECT_EQ(sections.GetDataArray(2)->SectionColour(), green);
}

TEST(ArraySection, ProfilesAreTheListsAndRemovingKeepsTheLastActive) {
  TArraySection sections;
  EXPECT_EQ(sections.GetActiveDataList(), nullptr);
  TListNode3DLine anyLine;
  anyLine.Add({5, 5, 0});
  EXPECT_TRUE(sections.Aligned(anyLine));  // an empty window takes any section

  sections.Add(MakeSection({{0, 0, 10}, {30, 40, 12}}, QStringLiteral("Crest")));
  sections.Add(MakeSection({{0, 0, 5}, {10, 0, 6}}));
  sections.Add(MakeSection({{0, 0, 7}, {0, 10, 8}}));
  EXPECT_EQ(sections.ActiveIndex(), 0);
  EXPECT_EQ(sections.GetActiveDataList(), sections.GetDataArray(0)->Section());
  // A profile or its section finds the section.
  EXPECT_EQ(sections.IndexOf(sections.GetDataArray(2)->Section()), 2);
  EXPECT_EQ(sections.IndexOf(sections.GetDataArray(1)), 1);
  sections.SetActiveDataList(sections.GetDataArray(1)->Section());
  EXPECT_EQ(sections.ActiveIndex(), 1);

  // Alignment: that of the first section, node by node within 0.1.
  TListNode3DLine near, other;
  near.Add({0.05, 0, 0});
  near.Add({30, 40.05, 0});
  other.Add({0, 0, 0});
  other.Add({30, 41, 0});
  EXPECT_TRUE(sections.Aligned(near));
  EXPECT_FALSE(sections.Aligned(other));

  // The clipboard: each section's block.
  const QString expected = QStringLiteral("%1 1\r\nCrest\r\n%2\r\n\r\n")
                               .arg(sections.GetDataArray(0)->Descriptor(), sections.GetDataArray(0)->Section()->ClipboardString());
  EXPECT_TRUE(sections.ClipboardStrings().startsWith(expected));

  sections.HideAll();
  EXPECT_TRUE(sections.AllHidden());
  EXPECT_FALSE(sections.GetDataArray(2)->Section()->GetVisible());
  sections.ShowAll();
  EXPECT_TRUE(sections.AllVisible());

  // Removing the first (by its profile) leaves the last active; an unknown
  // list is not found.
  sections.SetActiveIndex(0);
  sections.SetDataChanged(false);
  EXPECT_EQ(sections.Remove(sections.GetDataArray(0)->Section()), 0);
  EXPECT_EQ(sections.Count(), 2);
  EXPECT_EQ(sections.ActiveIndex(), 1);
  EXPECT_TRUE(sections.DataChanged());
  EXPECT_EQ(sections.Remove(&anyLine), -1);
  EXPECT_EQ(sections.Remove(sections.GetDataArray(1)), 1);
  EXPECT_EQ(sections.Remove(sections.GetDataArray(0)), 0);
  EXPECT_EQ(sections.ActiveIndex(), -1);
  EXPECT_EQ(sections.GetActiveDataList(), nullptr);
}

// Single-section file: the header "Vesk Long Section 1.27" as a stored
// string (Int32 count, one byte per character), then the section's record.
TEST_F(ArraySectionTest, SingleSectionFile) {
  std::unique_ptr<TSection> section = MakeSection({{1, 2, 3}, {4, 6, 5}, {4, 9, 2}}, QStringLiteral("Toe"));
  TMemoryStream file;
  TSectionFile::WriteSection(file, *section, CurrentFileVersion(), nullptr);
  std::vector<uint8_t> expected = StoredText("Vesk Long Section 1.27");
  Append(expected, RecordBytes(*section, CurrentFileVersion()));
  EXPECT_EQ(file.Bytes(), expected);

  TFileVersion version;
  EXPECT_EQ(TSectionFile::Kind(file, version), TSectionFile::skSection);
  EXPECT_EQ(version, CurrentFileVersion());
  std::unique_ptr<TSection> read = TSectionFile::ReadSection(file, version, nullptr);
  EXPECT_EQ(file.Position(), file.Size());
  EXPECT_EQ(st::CoOrds(*read), st::CoOrds(*section));
  EXPECT_EQ(st::CoOrds(*read->Section()), st::CoOrds(*section->Section()));
  EXPECT_EQ(read->GetDescription(), QStringLiteral("Toe"));
  EXPECT_EQ(read->Alignment()->Count(), 0);
}

// A section file whose section has a node off the plan is refused with the
// surface readers' message naming it; a section across ground without an
// elevation (NaN z, and so a NaN profile elevation) reads back.
TEST_F(ArraySectionTest, NodesOffThePlanAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const QString range = QStringLiteral(" is out of range: a coordinate must be a finite number no larger than 1E12 in size.");
  const struct {
    TCoOrd Position;
    QString Message;  // empty: read back
  } cases[] = {
      {{nan, 6, 5}, QStringLiteral("Node 2: The coordinate NAN") + range},
      {{4, 1e300, 5}, QStringLiteral("Node 2: The coordinate 1E300") + range},
      {{4, 6, nan}, QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message.toStdString());
    std::unique_ptr<TSection> section = MakeSection({{1, 2, 3}, c.Position, {4, 9, 2}});
    TMemoryStream file;
    TSectionFile::WriteSection(file, *section, CurrentFileVersion(), nullptr);
    TFileVersion version;
    ASSERT_EQ(TSectionFile::Kind(file, version), TSectionFile::skSection);
    try {
      std::unique_ptr<TSection> read = TSectionFile::ReadSection(file, version, nullptr);
      EXPECT_TRUE(c.Message.isEmpty()) << "read";
      EXPECT_TRUE(std::isnan(read->GetNode(1)->CoOrd.z));
      EXPECT_TRUE(std::isnan(read->Section()->GetNode(1)->CoOrd.y));
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
}

// Section-set file: the header "Array Vesk Section 1.n", the Int32 count,
// from 1.16 the changed flag (one byte), then per section a kind byte (0)
// and the section's record.
TEST_F(ArraySectionTest, SectionSetFileAroundTheFlagVersion) {
  for (const int minor : {15, 16, 27}) {
    const TFileVersion version = TFileVersion::Create(1, minor);
    TArraySection sections;
    sections.Add(MakeSection({{0, 0, 10}, {3, 4, 12}}));
    sections.Add(MakeSection({{0, 0, 5}, {10, 0, 6}, {10, 10, 7}}, QStringLiteral("B")));
    sections.SetDataChanged(true);
    TMemoryStream file;
    TSectionFile::WriteSectionArray(file, sections, version, nullptr);
    std::vector<uint8_t> expected = StoredText(qPrintable(QStringLiteral("Array Vesk Section 1.%1").arg(minor)));
    Append(expected, {2, 0, 0, 0});
    if (minor >= 16) expected.push_back(1);
    for (int k = 0; k < 2; ++k) {
      expected.push_back(0);
      Append(expected, RecordBytes(*sections.GetDataArray(k), version));
    }
    EXPECT_EQ(file.Bytes(), expected) << minor;

    // Any kind byte is skipped on reading; the first section is active and
    // the sections take the colours of their positions.
    std::vector<uint8_t> stored = file.Bytes();
    stored[StoredText("Array Vesk Section 1.15").size() + 4 + (minor >= 16 ? 1 : 0)] = 7;
    TMemoryStream in(stored);
    TFileVersion read;
    ASSERT_EQ(TSectionFile::Kind(in, read), TSectionFile::skArray);
    EXPECT_EQ(read.Minor, minor);
    std::unique_ptr<TArraySection> again = TSectionFile::ReadSectionArray(in, read, nullptr);
    EXPECT_EQ(in.Position(), in.Size());
    ASSERT_EQ(again->Count(), 2);
    EXPECT_EQ(again->ActiveIndex(), 0);
    EXPECT_EQ(again->GetActiveDataList(), again->GetDataArray(0)->Section());
    EXPECT_EQ(again->GetDataArray(1)->SectionColour(), TArraySection::SectionColour(1));
    EXPECT_EQ(st::CoOrds(*again->GetDataArray(1)->Section()), st::CoOrds(*sections.GetDataArray(1)->Section()));
    EXPECT_EQ(again->DataChanged(), minor >= 16);
  }
}

TEST_F(ArraySectionTest, OtherAndNewerFiles) {
  // Not a section file: no message, neither kind.
  for (const char* text : {"Vesk DTM Surface 1.27", "Vesk Long Sections 1.27", ""}) {
    TMemoryStream other(StoredText(text));
    TFileVersion version;
    EXPECT_EQ(TSectionFile::Kind(other, version), TSectionFile::skNone) << text;
  }
  TMemoryStream empty;
  TFileVersion version;
  EXPECT_EQ(TSectionFile::Kind(empty, version), TSectionFile::skNone);
  // A newer section file is refused once, with the newer-version message,
  // whichever of the two it is.
  for (const char* text : {"Vesk Long Section 1.28", "Array Vesk Section 2.0"}) {
    Scripted().Answer(mrOk);
    TMemoryStream newer(StoredText(text));
    EXPECT_EQ(TSectionFile::Kind(newer, version), TSectionFile::skRefused) << text;
    ASSERT_EQ(Scripted().Asked().size(), 1u);
    EXPECT_EQ(Scripted().Asked()[0].Text, MsgNewerFileVersion);
    Scripted().Reset();
  }
  // A damaged record: a read error, nothing made.
  std::vector<uint8_t> cut = StoredText("Array Vesk Section 1.27");
  Append(cut, {3, 0, 0, 0, 0, 0, 0xFF, 0xFF});
  TMemoryStream damaged(cut);
  ASSERT_EQ(TSectionFile::Kind(damaged, version), TSectionFile::skArray);
  EXPECT_THROW(TSectionFile::ReadSectionArray(damaged, version, nullptr), EReadError);
}
