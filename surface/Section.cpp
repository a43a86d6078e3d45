#include "surface/Section.h"

#include "core/Stream.h"
#include "render/RenderOptionsLine.h"

const QString TSectionLine::ChainageText = QStringLiteral("Chainage");
const QString TSectionLine::ElevationText = QStringLiteral("Elevation");

// --- The profile

std::unique_ptr<TListData> TSectionLine::NewList() const { return std::make_unique<TSectionLine>(); }

std::unique_ptr<TListNode3DLine> TSectionLine::CloneEmpty() const { return std::make_unique<TSectionLine>(); }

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
  const TCoOrd& first = GetNode(0)->CoOrd;
  FSection->Add(TCoOrd{-offset, first.z, 0});
  for (int i = 0; i < count; ++i) {
    const TCoOrd& p = GetNode(i)->CoOrd;
    if (i + 1 < count) {
      const TCoOrd& next = GetNode(i + 1)->CoOrd;
      chainage += p.Dist2D(next);
      FSection->Add(TCoOrd{chainage - offset, next.z, 0});
    } else if (Closed()) {
      chainage += p.Dist2D(first);
      FSection->Add(TCoOrd{chainage - offset, first.z, 0});
    }
  }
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
