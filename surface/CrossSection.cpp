/*
 * Keeps two lists in step: the base array holds profiles, and FXSections holds one section showing
 * each of them by the same index. A section arrives with its profile, which is taken out of it and
 * handed to the base, while a bare profile gets a section made around it. Edits of the array are
 * repeated on FXSections, and removals drop the sections before the base frees the profiles they
 * point to.
 */
#include "surface/CrossSection.h"

#include "core/SysUtils.h"

// --- A cross section

std::unique_ptr<TListData> TXSection::NewList() const { return std::make_unique<TXSection>(); }

std::unique_ptr<TListNode3DLine> TXSection::CloneEmpty() const { return std::make_unique<TXSection>(); }

double TXSection::GetOffset() const {
  if (Count() == 0) return 0;
  return BaseData()->CoOrd.Dist2D(CoOrd);
}

QString TXSection::ClipboardString() {
  return QStringLiteral("Cross section at Chainage: ") + QLatin1Char('\t') + FormatFixed(Chainage, 4) +
         QStringLiteral("\r\n") + Section()->ClipboardString();
}

// --- The array

TXSectionArray::TXSectionArray(const TListNode3DLine* AAlignment) : FAlignment(std::make_unique<TListNode3DLine>()) {
  if (!AAlignment) return;
  for (int i = 0; i < AAlignment->Count(); ++i) AAlignment->GetNode(i)->AssignTo(FAlignment->Add());
  FAlignment->SetClosed(AAlignment->Closed());
}

TXSectionArray::~TXSectionArray() {
  // The sections show the profiles; the base frees the profiles.
  FXSections.clear();
}

std::unique_ptr<TXSection> TXSectionArray::SectionOver(TSectionLine* Profile) {
  auto section = std::make_unique<TXSection>();
  section->ShowSection(Profile);
  return section;
}

void TXSectionArray::Add(std::unique_ptr<TXSection> DataList) {
  if (!DataList) return;
  std::unique_ptr<TSectionLine> profile = DataList->ReleaseSection();
  if (!profile) {
    // A section showing a profile it does not own: the array takes a copy.
    profile = std::make_unique<TSectionLine>();
    // The copy is taken before ShowSection, which replaces the profile that Section() answers.
    DataList->Section()->AssignTo(*profile);
    DataList->ShowSection(profile.get());
  }
  FXSections.push_back(std::move(DataList));
  TArrayListData::Add(std::move(profile));
}

void TXSectionArray::Add(std::unique_ptr<TSectionLine> DataList) {
  if (!DataList) return;
  // The section is made while DataList still holds the profile; after the move below get() would
  // answer null.
  FXSections.push_back(SectionOver(DataList.get()));
  TArrayListData::Add(std::move(DataList));
}

TXSection* TXSectionArray::GetXSection(int Index) const {
  if (Index < 0 || Index >= XSectionCount()) return nullptr;
  return FXSections[static_cast<std::size_t>(Index)].get();
}

void TXSectionArray::SetXSection(int Index, std::unique_ptr<TXSection> Value) {
  if (!Value) return;
  // An index outside the array appends: with 3 sections, -1 and 3 both add a fourth.
  if (Index < 0 || Index >= XSectionCount()) {
    Add(std::move(Value));
    return;
  }
  std::unique_ptr<TSectionLine> profile = Value->ReleaseSection();
  if (!profile) {
    profile = std::make_unique<TSectionLine>();
    Value->Section()->AssignTo(*profile);
    Value->ShowSection(profile.get());
  }
  // The profile is written straight into FDataArray, past the base's own methods, so its parent
  // and the changed flag are set here.
  profile->SetParent(this);
  // The old section goes first, while the profile it may show still exists; the next line frees
  // that profile.
  FXSections[static_cast<std::size_t>(Index)] = std::move(Value);
  FDataArray[static_cast<std::size_t>(Index)] = std::move(profile);
  SetDataChanged(true);
}

int TXSectionArray::GetDataCount() const { return FAlignment->Count() + TArrayListData::GetDataCount(); }

std::unique_ptr<TSectionLine> TXSectionArray::CreateList(int /*ListType*/) {
  auto section = std::make_unique<TXSection>();
  std::unique_ptr<TSectionLine> profile = section->ReleaseSection();
  // The section is filed at once, so the caller must store the answered profile at the matching
  // index. Passing it to Add would file a second section for it.
  FXSections.push_back(std::move(section));
  return profile;
}

QString TXSectionArray::ClipboardStrings() {
  QString text;
  for (const auto& section : FXSections)
    if (section) text += section->ClipboardString() + QStringLiteral("\r\n\r\n");
  return text;
}

void TXSectionArray::RemoveAll() {
  FAlignment->RemoveAll(nullptr);
  FXSections.clear();
  TArrayListData::RemoveAll();
}

void TXSectionArray::FreeDataArray() {
  FXSections.clear();
  TArrayListData::FreeDataArray();
}

void TXSectionArray::DeleteList(int Index) {
  if (Index < 0 || Index >= Count()) return;
  if (Index < XSectionCount()) FXSections.erase(FXSections.begin() + Index);
  TArrayListData::DeleteList(Index);
}

std::unique_ptr<TSectionLine> TXSectionArray::SetDataArray(int Index, std::unique_ptr<TSectionLine> Value) {
  if (!Value) return nullptr;
  TSectionLine* profile = Value.get();
  std::unique_ptr<TSectionLine> old = TArrayListData::SetDataArray(Index, std::move(Value));
  if (Index >= XSectionCount())
    FXSections.push_back(SectionOver(profile));
  else
    FXSections[static_cast<std::size_t>(Index)] = SectionOver(profile);
  // The replaced profile lives in old until here, so it outlasts the section that showed it.
  return old;
}

void TXSectionArray::Insert(int Index, std::unique_ptr<TSectionLine> DataList) {
  if (!DataList) return;
  TSectionLine* profile = DataList.get();
  TArrayListData::Insert(Index, std::move(DataList));
  // The section follows the place the base really gave the profile, which need not be Index; min
  // keeps the iterator within FXSections.
  const int at = Position(profile);
  FXSections.insert(FXSections.begin() + std::min(at, XSectionCount()), SectionOver(profile));
}

void TXSectionArray::MoveDown() {
  const int from = ActiveIndex();
  TArrayListData::MoveDown();
  // A changed active index shows that the base moved the list. Down is towards 0: from 2, sections
  // 2 and 1 swap.
  if (ActiveIndex() != from && from < XSectionCount()) std::swap(FXSections[static_cast<std::size_t>(from)], FXSections[static_cast<std::size_t>(from - 1)]);
}

void TXSectionArray::MoveUp() {
  const int from = ActiveIndex();
  TArrayListData::MoveUp();
  if (ActiveIndex() != from && from + 1 < XSectionCount()) std::swap(FXSections[static_cast<std::size_t>(from)], FXSections[static_cast<std::size_t>(from + 1)]);
}
