// The long sections of a long-section window and its two files.
//
// TArraySection owns the sections; to the grid and the graph tools its
// active list is the active section's profile (chainage and elevation), so
// the sections are edited through their profiles. Each section's profile is
// drawn in a colour of its own, by its position in the set.
//
// Files (integers little-endian, a stored string an Int32 count and one byte
// per character):
// - a single section ("lsc", "vsklsc"): the header "Vesk Long Section
//   <major>.<minor>", then the section's stored form;
// - a set of sections ("vskalsc"): the header "Array Vesk Section
//   <major>.<minor>", the Int32 count, from 1.16 the set's changed flag
//   (one byte), then per section a kind byte (written 0, skipped on
//   reading) and the section's stored form.
// A section's stored form is its string's, then its profile's (TSection);
// the alignment it was cut along is not stored.
#pragma once

#include <QString>
#include <memory>

#include "core/IUpdateUI.h"
#include "render/ArrayListData.h"
#include "surface/Section.h"

class TStream;

class TArraySection : public TArrayListData<TSection> {
 public:
  // The pen colour of section Index: blue, red, green, grey, sky blue, ...;
  // grey from the twentieth on.
  static TColor SectionColour(int Index);

  // The active section's profile (the active index first brought into the
  // set); nullptr for an empty set.
  IListDataEdit* GetActiveDataList() override;
  // The active section; nullptr for an empty set.
  TSection* ActiveSection() const;
  // Appends (the first section becomes active, the set is changed) and
  // colours the section by its position.
  void Add(std::unique_ptr<TSection> Section) override;
  // Per section k (from 0): its descriptor, a blank, k + 1, CR LF, its
  // description, CR LF, its profile's clipboard text, CR LF, CR LF.
  QString ClipboardStrings() override;
  // The profiles are hidden or shown.
  void HideAll() override;
  void ShowAll() override;
  bool AllHidden() override;
  bool AllVisible() override { return !AllHidden(); }
  // A section or its profile: its position; -1 for any other list.
  int IndexOf(IListDataEdit* List) override;
  // Frees the section that is List or whose profile is List; the last
  // remaining section becomes active (none when none is left) and the set
  // is changed. The section's former position; -1 when not found.
  int Remove(IListDataEdit* List) override;
  // True for an empty set, or when the first section's alignment coincides
  // with Line node by node (within 0.1).
  bool Aligned(const TListNode3DLine& Line) const;
};

// The two files of the long-section window.
class TSectionFile {
 public:
  static const QString SectionVerifyText;
  static const QString ArrayVerifyText;

  enum TKind { skNone, skSection, skArray, skRefused };

  // Which file the header at the start of Stream begins: skSection or
  // skArray with Version set to the file's; skRefused for a section header
  // of a newer version or an unreadable one (the user was told why); skNone
  // for any other file. Leaves the stream behind the header when it is a
  // section file.
  static TKind Kind(TStream& Stream, TFileVersion& Version);
  // Header and the section's stored form.
  static void WriteSection(TStream& Stream, TSection& Section, TFileVersion Version, const IUpdateUIPtr& UpdateUI);
  // Header and the set's stored form.
  static void WriteSectionArray(TStream& Stream, TArraySection& Sections, TFileVersion Version,
                                const IUpdateUIPtr& UpdateUI);
  // After the header: one section (raises EReadError for damaged data).
  static std::unique_ptr<TSection> ReadSection(TStream& Stream, TFileVersion Version, const IUpdateUIPtr& UpdateUI);
  // After the header: a set of sections, the first active.
  static std::unique_ptr<TArraySection> ReadSectionArray(TStream& Stream, TFileVersion Version,
                                                          const IUpdateUIPtr& UpdateUI);
};
