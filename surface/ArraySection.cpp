/*
 * Keeps a set of sections in step with its active index and colours, and reads and writes them as
 * files. List operations such as hiding, showing and the active data list act on each section's
 * profile, reached through Section(), while the array owns the sections themselves. For files,
 * Kind must run first: it identifies the header, yields the version and leaves the stream where
 * ReadSection or ReadSectionArray starts. The write methods put down the header and the data with
 * the same version, so a later read interprets the data as it was written.
 */
#include "surface/ArraySection.h"

#include <algorithm>

#include "core/FileVerify.h"
#include "core/Stream.h"

namespace {

// Red sits in the lowest byte, then green, then blue: (255, 0, 0) gives 255, (0, 128, 0) gives
// 32768 and (0, 0, 255) gives 16711680.
constexpr TColor RGBColour(int Red, int Green, int Blue) { return TColor(Red | Green << 8 | Blue << 16); }

}  // namespace

TColor TArraySection::SectionColour(int Index) {
  static constexpr TColor colours[] = {
      RGBColour(0, 0, 255),     RGBColour(255, 0, 0),     RGBColour(0, 128, 0),     RGBColour(128, 128, 128),
      RGBColour(166, 202, 240), RGBColour(255, 0, 255),   RGBColour(192, 220, 192), RGBColour(128, 128, 128),
      RGBColour(0, 0, 128),     RGBColour(128, 0, 0),     RGBColour(0, 255, 255),   RGBColour(128, 128, 0),
      RGBColour(160, 160, 164), RGBColour(128, 0, 128),   RGBColour(192, 192, 192), RGBColour(255, 255, 0),
      RGBColour(0, 255, 0),     RGBColour(192, 192, 192), RGBColour(0, 128, 128)};
  // The table has 19 entries, so index 18 is the last one taken from it; 19 and above, and
  // negative indexes, get the grey below.
  if (Index >= 0 && Index < int(std::size(colours))) return colours[Index];
  return RGBColour(128, 128, 128);
}

TSection* TArraySection::ActiveSection() const {
  // The empty set must be ruled out first, because std::clamp is undefined when its upper bound,
  // here -1, is below its lower bound. Being const, this method only clamps its result, whereas
  // GetActiveDataList stores the clamped index: with three sections, 5 becomes 2 and -1 becomes 0.
  if (Count() == 0) return nullptr;
  return GetDataArray(std::clamp(ActiveIndex(), 0, Count() - 1));
}

IListDataEdit* TArraySection::GetActiveDataList() {
  if (Count() == 0) return nullptr;
  FActiveIndex = std::clamp(FActiveIndex, 0, Count() - 1);
  return GetDataArray(FActiveIndex)->Section();
}

void TArraySection::Add(std::unique_ptr<TSection> Section) {
  if (!Section) return;
  // The pointer is taken before the move empties Section. The colour follows the inherited Add
  // because Count() - 1 is the new position only then: the third section gets index 2, green.
  TSection* added = Section.get();
  TArrayListData::Add(std::move(Section));
  added->SetSectionColour(SectionColour(Count() - 1));
}

QString TArraySection::ClipboardStrings() {
  const QString lineBreak = QStringLiteral("\r\n");
  QString text;
  for (int k = 0; k < Count(); ++k) {
    TSection& section = *GetDataArray(k);
    text += section.Descriptor() + QLatin1Char(' ') + QString::number(k + 1) + lineBreak + section.GetDescription() +
            lineBreak + section.Section()->ClipboardString() + lineBreak + lineBreak;
  }
  return text;
}

void TArraySection::HideAll() {
  for (int k = 0; k < Count(); ++k) GetDataArray(k)->Section()->SetVisible(false);
}

void TArraySection::ShowAll() {
  for (int k = 0; k < Count(); ++k) GetDataArray(k)->Section()->SetVisible(true);
}

// An empty set counts as all hidden, and so AllVisible is False for it. One visible profile is
// enough to make AllVisible True.
bool TArraySection::AllHidden() {
  for (int k = 0; k < Count(); ++k)
    if (GetDataArray(k)->Section()->GetVisible()) return false;
  return true;
}

int TArraySection::IndexOf(IListDataEdit* List) {
  if (!List) return -1;
  for (int k = 0; k < Count(); ++k) {
    TSection* section = GetDataArray(k);
    // Both sides are compared as IListDataEdit pointers, so a caller may pass the section or its
    // profile and get the same index.
    if (static_cast<IListDataEdit*>(section) == List || static_cast<IListDataEdit*>(section->Section()) == List)
      return k;
  }
  return -1;
}

int TArraySection::Remove(IListDataEdit* List) {
  const int index = IndexOf(List);
  if (index < 0) return -1;
  // Erasing frees the section, so the caller must treat List as gone after a result other than -1.
  FDataArray.erase(FDataArray.begin() + index);
  SetActiveIndex(Count() - 1);
  SetDataChanged(true);
  return index;
}

// Only the first section is compared, so the answer stands for the set as long as its sections
// share one alignment.
bool TArraySection::Aligned(const TListNode3DLine& Line) const {
  if (Count() == 0) return true;
  return GetDataArray(0)->Alignment()->Coincident(&Line);
}

// These texts go into the files and are matched on reading; changing one makes existing files of
// that kind unrecognised.
const QString TSectionFile::SectionVerifyText = QStringLiteral("Vesk Long Section");
const QString TSectionFile::ArrayVerifyText = QStringLiteral("Array Vesk Section");

TSectionFile::TKind TSectionFile::Kind(TStream& Stream, TFileVersion& Version) {
  for (const auto& [text, kind] : {std::pair{SectionVerifyText, skSection}, std::pair{ArrayVerifyText, skArray}}) {
    TFileVerify verify;
    // Each attempt starts again at the beginning, since the failed check before it may have moved
    // the stream.
    Stream.SetPosition(0);
    if (verify.Verify(text, &Stream)) {
      Version = verify.Version;
      return kind;
    }
    // A section file this program cannot read: the user was told why, and
    // the other header need not be tried.
    if (verify.LastResult == vrTooNew || verify.LastResult == vrBadVersion) return skRefused;
  }
  return skNone;
}

void TSectionFile::WriteSection(TStream& Stream, TSection& Section, TFileVersion Version,
                                const IUpdateUIPtr& UpdateUI) {
  TFileVerify::Stream(SectionVerifyText, Version, &Stream);
  Section.StreamData(rwWrite, Version, Stream, UpdateUI);
}

void TSectionFile::WriteSectionArray(TStream& Stream, TArraySection& Sections, TFileVersion Version,
                                     const IUpdateUIPtr& UpdateUI) {
  TFileVerify::Stream(ArrayVerifyText, Version, &Stream);
  Sections.StreamData(rwWrite, Version, Stream, UpdateUI);
}

std::unique_ptr<TSection> TSectionFile::ReadSection(TStream& Stream, TFileVersion Version,
                                                    const IUpdateUIPtr& UpdateUI) {
  auto section = std::make_unique<TSection>();
  section->StreamData(rwRead, Version, Stream, UpdateUI);
  return section;
}

std::unique_ptr<TArraySection> TSectionFile::ReadSectionArray(TStream& Stream, TFileVersion Version,
                                                               const IUpdateUIPtr& UpdateUI) {
  auto sections = std::make_unique<TArraySection>();
  sections->StreamData(rwRead, Version, Stream, UpdateUI);
  // Stored sections keep the colours of their positions.
  for (int k = 0; k < sections->Count(); ++k) sections->GetDataArray(k)->SetSectionColour(TArraySection::SectionColour(k));
  return sections;
}
