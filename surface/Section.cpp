#include "surface/Section.h"

#include <typeinfo>
#include <vector>

#include "core/BlockPool.h"
#include "core/Stream.h"
#include "render/RenderOptionsLine.h"
#include "surface/CrossSection.h"

namespace {

// Nodes of kind TKind at Points appended to List, the list's own kind of
// node, as List.Add(CoOrd) appends them one by one (the profile's nodes know
// their list before they enter it, as the profile's NewData makes them).
// Their memory is taken for all of them at once.
template <class TKind, bool KnowListFirst>
void AppendNodes(TListNode3D& List, std::span<const TCoOrd> Points) {
  if (Points.empty()) return;
  std::vector<void*> blocks(Points.size());
  BlockPool::AllocateBatch(sizeof(TKind), blocks);
  std::size_t made = 0;
  try {
    while (made < Points.size()) {
      std::unique_ptr<TKind> node(new (blocks[made]) TKind());
      ++made;
      if constexpr (KnowListFirst) node->SetParent(&List);
      TKind* entered = node.get();
      List.Add(std::move(node));
      entered->CoOrd = Points[made - 1];
    }
  } catch (...) {
    // A node made frees its own block; the blocks from the first one not
    // made on are still bare.
    for (std::size_t i = made; i < blocks.size(); ++i) BlockPool::Free(blocks[i], sizeof(TKind));
    throw;
  }
}

}  // namespace

const QString TSectionLine::ChainageText = QStringLiteral("Chainage");
const QString TSectionLine::ElevationText = QStringLiteral("Elevation");

// --- The profile

std::unique_ptr<TListData> TSectionLine::NewList() const { return std::make_unique<TSectionLine>(); }

std::unique_ptr<TListNode3DLine> TSectionLine::CloneEmpty() const { return std::make_unique<TSectionLine>(); }

void TSectionLine::AddPoints(std::span<const TCoOrd> Points) {
  // Another kind of profile may make other nodes.
  if (typeid(*this) != typeid(TSectionLine)) {
    for (const TCoOrd& p : Points) Add(p);
    return;
  }
  AppendNodes<T2DNode, true>(*this, Points);
}

QString TSectionLine::GetColHeading(int Col) const {
  if (Col == 0) return ChainageText;
  if (Col == 1) return ElevationText;
  return QString();
}

QStringList TSectionLine::FieldHeadings() const { return {ChainageText, ElevationText}; }

QString TSectionLine::alLabel(int Axis) {
  if (Axis == 1) return ChainageText;
  if (Axis == 2) return ElevationText;
  return QString();
}

// --- The section

namespace {
constexpr TColor SectionGreen = 0x008000;
}

TSection::TSection()
    : FAlignment(std::make_unique<TListNode3DLine>()), FSectionOwned(std::make_unique<TSectionLine>()) {
  FSection = FSectionOwned.get();
  SetSectionColour(SectionGreen);
}

TSection::~TSection() = default;

std::unique_ptr<TListData> TSection::NewList() const { return std::make_unique<TSection>(); }

std::unique_ptr<TListNode3DLine> TSection::CloneEmpty() const { return std::make_unique<TSection>(); }

void TSection::AddPoints(std::span<const TCoOrd> Points) {
  // Sections and cross sections make plain nodes; another kind of section
  // may make others.
  if (typeid(*this) != typeid(TSection) && typeid(*this) != typeid(TXSection)) {
    for (const TCoOrd& p : Points) Add(p);
    return;
  }
  AppendNodes<TNode3D, false>(*this, Points);
}

void TSection::SetAlignment(const TListNode3DLine& AAlignment) {
  FAlignment->RemoveAll(nullptr);
  for (int i = 0; i < AAlignment.Count(); ++i) AAlignment.GetNode(i)->AssignTo(FAlignment->Add());
}

TColor TSection::SectionColour() const { return const_cast<TSectionLine*>(FSection)->PaintOptions()->Pen.Color; }

void TSection::SetSectionColour(TColor Value) { FSection->PaintOptions()->Pen.Color = Value; }

void TSection::GenerateSection() {
  const int count = Count();
  if (count < 2) return;
  const double offset = GetOffset();
  double chainage = 0;
  std::vector<TCoOrd> profile;
  profile.reserve(static_cast<std::size_t>(count) + 1);
  const TCoOrd& first = GetNode(0)->CoOrd;
  profile.push_back(TCoOrd{-offset, first.z, 0});
  for (int i = 0; i < count; ++i) {
    const TCoOrd& p = GetNode(i)->CoOrd;
    if (i + 1 < count) {
      const TCoOrd& next = GetNode(i + 1)->CoOrd;
      chainage += p.Dist2D(next);
      profile.push_back(TCoOrd{chainage - offset, next.z, 0});
    } else if (Closed()) {
      chainage += p.Dist2D(first);
      profile.push_back(TCoOrd{chainage - offset, first.z, 0});
    }
  }
  FSection->AddPoints(profile);
}

void TSection::glSetData() {
  TListNode3DLine::glSetData();
  if (FSection) FSection->glSetData();
}

bool TSection::HasRenderData(const IRender* Data) const {
  return TListNode3DLine::HasRenderData(Data) || (FSection && SameRenderObject(Data, FSection));
}

void TSection::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) {
  TListNode3DLine::StreamData(Action, Version, Stream, UpdateUI);
  FSection->StreamData(Action, Version, Stream, UpdateUI);
}

std::unique_ptr<TSectionLine> TSection::ReleaseSection() { return std::move(FSectionOwned); }

void TSection::ShowSection(TSectionLine* Profile) {
  FSectionOwned.reset();
  FSection = Profile;
}
