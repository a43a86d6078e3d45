// Cross sections: TXSection is a long section cut across an alignment that
// also knows where it crosses the alignment (CoOrd) and at which chainage;
// its profile's chainage is 0 at the alignment and negative to its left.
// TXSectionArray holds the cross sections of one extraction and shows their
// profiles as its data lists; it keeps a copy of the alignment, which the
// cross-section window stores ahead of the sections.
//
// Ownership: the array's data lists are the profiles and the array owns
// them; each cross section shows its profile without owning it. Every path
// that adds, removes or reorders lists keeps section i on data list i.
// Stored through the data-array stream, only the profiles survive: a section
// read back holds its profile, with CoOrd, Chainage and its points empty.
#pragma once

#include <memory>
#include <vector>

#include "render/ArrayListData.h"
#include "surface/Section.h"

class TXSection : public TSection {
 public:
  // A long section crossing the alignment at ACoOrd, chainage 0.
  explicit TXSection(const TCoOrd& ACoOrd = TCoOrd()) : CoOrd(ACoOrd) {}

  std::unique_ptr<TListData> NewList() const override;
  std::unique_ptr<TListNode3DLine> CloneEmpty() const override;
  // 0 without points; else the plan distance from the first point to CoOrd.
  double GetOffset() const override;
  // "Cross section at Chainage: ", a tab, the chainage with four decimals,
  // a line break, then the profile's clipboard text.
  QString ClipboardString() override;

  TCoOrd CoOrd;
  double Chainage = 0;
};

class TXSectionArray : public TArrayListData<TSectionLine> {
 public:
  // An alignment copy of AAlignment's nodes and closed flag (empty without
  // one).
  explicit TXSectionArray(const TListNode3DLine* AAlignment = nullptr);
  ~TXSectionArray() override;

  // Appends the section; its profile becomes the last data list.
  void Add(std::unique_ptr<TXSection> DataList);
  // A bare profile gets a cross section of its own (CoOrd zero, chainage 0).
  void Add(std::unique_ptr<TSectionLine> DataList) override;
  // nullptr outside the array.
  TXSection* GetXSection(int Index) const;
  // Replaces section Index (its profile replaces data list Index).
  void SetXSection(int Index, std::unique_ptr<TXSection> Value);
  int XSectionCount() const { return static_cast<int>(FXSections.size()); }
  TListNode3DLine* Alignment() const { return FAlignment.get(); }

  // The alignment's nodes and every profile's.
  int GetDataCount() const override;
  // A new cross section joins the sections; its profile is answered for the
  // array to hold.
  std::unique_ptr<TSectionLine> CreateList(int ListType) override;
  // Each section's clipboard text followed by two line breaks.
  QString ClipboardStrings() override;
  // The alignment emptied, every section and profile freed once; no active
  // list; changed.
  void RemoveAll() override;
  void FreeDataArray() override;
  void DeleteList(int Index) override;
  std::unique_ptr<TSectionLine> SetDataArray(int Index, std::unique_ptr<TSectionLine> Value) override;
  void Insert(int Index, std::unique_ptr<TSectionLine> DataList) override;
  void MoveDown() override;
  void MoveUp() override;

 private:
  // A section showing Profile (owned by the array).
  static std::unique_ptr<TXSection> SectionOver(TSectionLine* Profile);

  std::vector<std::unique_ptr<TXSection>> FXSections;
  std::unique_ptr<TListNode3DLine> FAlignment;
};
