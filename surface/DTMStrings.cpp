/*
 * Holds the editing and geometry of node strings and of the array that owns them. Edges are traced
 * into new strings by GetStrings, and GenerateEdgeList goes the other way through a factory such
 * as TwoDEdgeListRef returns. Joining copies nodes, and an offset is a new string that AddParallel
 * hands to the array. The array's queries scan its elements, while its active string is found
 * through the shared FActiveIndex.
 */
#include "surface/DTMStrings.h"

#include <algorithm>
#include <cmath>

#include "core/Exceptions.h"
#include "core/SysUtils.h"
#include "render/RenderOptionsLine.h"
#include "surface/ListEdge2D.h"

// --- TDTMString ---------------------------------------------------------------------

std::unique_ptr<TListData> TDTMString::NewList() const { return std::make_unique<TDTMString>(); }

std::unique_ptr<TListNode3DLine> TDTMString::CloneEmpty() const { return std::make_unique<TDTMString>(); }

std::unique_ptr<TRenderOptions> TDTMString::CreatePaintOptions() {
  std::unique_ptr<TRenderOptions> options = TListNode3DLine::CreatePaintOptions();
  // Virtual call: a derived class changes the pens by overriding InitialisePaintOptions alone, and
  // its values replace those the base has just set.
  InitialisePaintOptions(*options);
  return options;
}

void TDTMString::InitialisePaintOptions(TRenderOptions& Options) {
  // Blue is the high byte and red the low one. Of the active pen only the colour is set here; the
  // rest stays as the base made it.
  Options.Pen.Color = 0xFF0000;
  Options.Pen.Mode = pmCopy;
  Options.Pen.Style = psSolid;
  Options.Pen.Width = 2;
  Options.ActivePen.Color = 0x0000FF;
}

std::vector<std::unique_ptr<TDTMString>> TDTMString::GetStrings(const TTwoDEdgeList& Edges) {
  std::vector<std::unique_ptr<TDTMString>> strings;
  TListTwoDEdge chains(false);
  chains.AddEdges(Edges.GetBaseData());
  // The raw pointers handed out stay good while the vector grows: only the unique_ptrs move, not
  // the strings.
  chains.GenerateStrings([&strings] { return strings.emplace_back(std::make_unique<TDTMString>()).get(); });
  return strings;
}

TDTMString::TEdgeListRef TDTMString::TwoDEdgeListRef() {
  return [](bool AClosed, TNodeOrientation AOrientation) {
    return std::make_unique<TTwoDEdgeList>(AClosed, AOrientation, nullptr);
  };
}

std::unique_ptr<TTwoDEdgeList> TDTMString::GenerateEdgeList(const TEdgeListRef& EdgeListRef) const {
  if (!EdgeListRef) return nullptr;
  std::unique_ptr<TTwoDEdgeList> edges = EdgeListRef(Closed(), Orientation());
  for (TNode3D* node = BaseData(); node && node->Next(); node = node->Next()) edges->Add(node, node->Next(), true);
  // Four nodes give three edges open and four closed. With two nodes a closing edge would only run
  // back along the first.
  if (Closed() && Count() > 2) edges->Add(FinalData(), BaseData(), true);
  return edges;
}

void TDTMString::JoinString(TStringJoinMode JoinMode, const TDTMString& DTMString) {
  const auto copy = [this](const TNode3D* From) {
    auto node = std::unique_ptr<TNode3D>(static_cast<TNode3D*>(NewData().release()));
    const_cast<TNode3D*>(From)->AssignTo(node.get());
    // Set after AssignTo, so that the copy ends with this string's paint options.
    node->SetPaintOptions(PaintOptions());
    return node;
  };
  const int n = DTMString.Count();
  // The first end named is this string's, the second DTMString's. With A B here and 1 2 3 there,
  // the modes give in turn 3 2 1 A B, 1 2 3 A B, A B 1 2 3 and A B 3 2 1.
  switch (JoinMode) {
    case jmFirstToFirst:
      for (int i = 0; i < n; ++i) TListData::Insert(0, copy(DTMString.GetNode(i)).release());
      break;
    case jmFirstToLast:
      for (int i = n - 1; i >= 0; --i) TListData::Insert(0, copy(DTMString.GetNode(i)).release());
      break;
    case jmLastToFirst:
      for (int i = 0; i < n; ++i) TListData::Add(copy(DTMString.GetNode(i)));
      break;
    case jmLastToLast:
      for (int i = n - 1; i >= 0; --i) TListData::Add(copy(DTMString.GetNode(i)));
      break;
  }
}

std::unique_ptr<TDTMString> TDTMString::Offset(TWhichSide Side, double Distance) const {
  std::unique_ptr<TListNode3DLine> offset = TListNode3DLine::Offset(Side, Distance);
  if (!offset) return nullptr;
  // The cast is tested while offset still owns the object, so the throw frees it; ownership passes
  // on only afterwards.
  auto* string = dynamic_cast<TDTMString*>(offset.get());
  if (!string) throw EVesk(QStringLiteral("Invalid class typecast: the offset of a string is not a string."));
  (void)offset.release();
  return std::unique_ptr<TDTMString>(string);
}

void TDTMString::SetSurfaceSlope(double Slope, TListNode3D* Nodes) const {
  // The search for the nearest node below reads BaseData() without a test, so an empty string must
  // leave here.
  if (!Nodes || Count() == 0 || Nodes->Count() == 0) return;
  for (int i = 0; i < Nodes->Count(); ++i) {
    TNode3D* node = Nodes->GetNode(i);
    const TNormalIntersection foot = IntersectNormal(node->CoOrd);
    TCoOrd reference;
    double distance = 0;
    if (foot.Valid()) {
      reference = foot.CoOrdIntersection;
      distance = foot.Dist2D();
    } else {
      // The node nearest in plan.
      const TNode3D* nearest = BaseData();
      double best = nearest->CoOrd.Dist2D(node->CoOrd);
      for (const TNode3D* n = BaseData(); n; n = n->Next())
        if (const double d = n->CoOrd.Dist2D(node->CoOrd); d < best) {
          best = d;
          nearest = n;
        }
      reference = nearest->CoOrd;
      distance = std::hypot(node->CoOrd.x - reference.x, node->CoOrd.y - reference.y);
    }
    // The node's old elevation is replaced: a reference at 100, a slope of -0.5 and a distance of
    // 10 give 95.
    node->CoOrd.z = reference.z + Slope * distance;
  }
}

int32_t TDTMString::ObtuseToeIncrements(double NodeSpacing, double HeightDifference, double uVectorSlope,
                                        const TVector3& StartVector, const TVector3& EndVector) {
  // A cosine of two (anti)parallel directions may round past 1.
  const double angle = std::acos(std::clamp(StartVector.CosAngle(EndVector), -1.0, 1.0));
  double n = 0;
  // A right angle gives 9 without a slope. With a height of 10, a slope of 0.5 and a spacing of 5,
  // the radius is 20, the arc 31.4 and the count 6.
  if (IsZero(uVectorSlope))
    n = angle / 0.17453292519943295;
  else
    n = std::fabs(HeightDifference / uVectorSlope) * angle / NodeSpacing;
  // A zero spacing gives infinity or NaN, neither of which may reach the integer conversion.
  if (!std::isfinite(n)) return 3;
  return static_cast<int32_t>(std::max<int64_t>(3, Round(n)));
}

// --- TArrayDTMString ----------------------------------------------------------------

std::unique_ptr<TDTMString> TArrayDTMString::CreateList(int /*ListType*/) { return std::make_unique<TDTMString>(); }

TDTMString* TArrayDTMString::ActiveData() { return dynamic_cast<TDTMString*>(GetActiveDataList()); }

std::unique_ptr<TDTMString> TArrayDTMString::SetActiveData(std::unique_ptr<TDTMString> Value) {
  // Without a valid index the caller gets its own Value back and the array is unchanged.
  if (FActiveIndex < 0 || FActiveIndex >= Count()) return Value;
  // A null Value would be stored as it is, yet HasBoundary, HasStrings and StringsHaveNodes
  // dereference every element.
  return std::exchange(FDataArray[static_cast<std::size_t>(FActiveIndex)], std::move(Value));
}

TDTMString* TArrayDTMString::AddParallel(const TDTMString& DTMString, TWhichSide Side, double Distance) {
  std::unique_ptr<TDTMString> offset = DTMString.Offset(Side, Distance);
  if (!offset) return nullptr;
  // Taken before the move empties offset; the array owns the string, and the caller only borrows
  // it.
  TDTMString* added = offset.get();
  Add(std::move(offset));
  return added;
}

bool TArrayDTMString::HasBoundary() const {
  return std::any_of(FDataArray.begin(), FDataArray.end(), [](const auto& s) { return s->IsBoundary(); });
}

bool TArrayDTMString::HasStrings() const {
  return std::any_of(FDataArray.begin(), FDataArray.end(), [](const auto& s) { return s->Count() > 1; });
}

bool TArrayDTMString::StringsHaveNodes(bool CheckVisibility) const {
  return std::any_of(FDataArray.begin(), FDataArray.end(), [CheckVisibility](const auto& s) {
    return s->Count() > 0 && (!CheckVisibility || static_cast<const IListDataEdit&>(*s).GetVisible());
  });
}
