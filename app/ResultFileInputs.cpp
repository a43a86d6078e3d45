#include "app/ResultFileInputs.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/ProjectSession.h"
#include "core/FileVerify.h"
#include "core/Stream.h"
#include "core/Vars.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SurfaceDeposition.h"
#include "exchange/MapProjectionData.h"
#include "surface/ElementSurface.h"
#include "surface/ListElementSurface.h"
#include "surface/NodeSurface.h"
#include "surface/SurfaceRecordSink.h"

// Named, not anonymous: the unity build puts this file beside
// ProjectSession.cpp, whose helpers have the same names.
namespace ResultFileInputsDetail {

constexpr TFileVersion ValueSetsStored = TFileVersion::Create(1, 7);
constexpr TFileVersion NodeValuesStored = TFileVersion::Create(1, 6);

bool SameBits(double A, double B) { return std::bit_cast<uint64_t>(A) == std::bit_cast<uint64_t>(B); }

// The ground of the open project: its deposition surface and the value set
// that holds the elevations before its results (-1: the nodes' own).
struct TOpenGround {
  TListNodeSurface* Nodes = nullptr;
  TListElementSurface* Elements = nullptr;
  int Before = -1;

  double X(int Node) const { return Nodes->GetNode(Node)->CoOrd.x; }
  double Y(int Node) const { return Nodes->GetNode(Node)->CoOrd.y; }
  double Z(int Node) const {
    const TNode3D* node = Nodes->GetNode(Node);
    return Before >= 0 ? node->ValueArray.GetValue(Before) : node->CoOrd.z;
  }
  // A triangle's corner as its node's place in the list (-1: none).
  int32_t Corner(int Triangle, int K) const {
    const TElementSurface* element = Elements->GetElement(Triangle);
    const TNode3D* node = element ? element->GetNode(K) : nullptr;
    return node ? node->DataIndex() : -1;
  }
};

TOpenGround OpenGroundOf(TModelDataVeskTD& Model) {
  TSurfaceDeposition* surface = Model.DepositionSurface();
  if (!surface || !surface->Nodes() || !surface->Elements()) return {};
  return {surface->Nodes(), surface->Elements(),
          surface->HasPreRunElevations() ? surface->DepositionResults->SurfaceValueIndex : -1};
}

// Each stored surface's nodes and triangles compared with the open ground as
// they are read: whether they are the same, for each elevation the file's
// ground could be (the nodes' own, or one of their value sets), and whether
// the list's reader would have refused them.
class TGroundRecords final : public ISurfaceRecordSink {
 public:
  // What was read of one stored surface.
  struct TSurfaceRead {
    const TListNodeSurface* List = nullptr;
    int32_t Nodes = 0;
    // The reader would refuse the nodes (a position out of range, node value
    // counts other than the list's).
    bool Refused = false;
    // Plan positions all the same as the open ground's.
    bool PlanSame = false;
    // Per elevation: [0] the nodes' own, [1 + v] value set v.
    std::vector<uint8_t> GroundSame;
    int32_t ValueCount = 0;
    int32_t LeastValues = INT32_MAX, MostValues = -1;
    bool TrianglesRead = false;
    bool TrianglesSame = false;
  };

  TGroundRecords(const TOpenGround& Open, TFileVersion Version) : FOpen(Open), FVersion(Version) {
    FOpenNodes = Open.Nodes ? Open.Nodes->Count() : 0;
    FOpenTriangles = Open.Elements ? Open.Elements->Count() : 0;
  }

  // The surface read last with this node list (a list freed after its read
  // may have left its place to another).
  const TSurfaceRead* Find(const TListNodeSurface* List) const {
    for (auto it = FRead.rbegin(); it != FRead.rend(); ++it)
      if (it->List == List) return &*it;
    return nullptr;
  }

  void NodesBegin(const TListNodeSurface& List, int32_t Count) override {
    FRead.push_back({});
    TSurfaceRead& read = FRead.back();
    read.List = &List;
    read.Nodes = Count;
    read.PlanSame = FOpen.Nodes && Count == FOpenNodes;
    FComparing = read.PlanSame;
    FNode = 0;
  }

  void Node(const TNodeSurface& Node) override {
    TSurfaceRead& read = FRead.back();
    const TCoOrd& p = Node.CoOrd;
    // The list's reader refuses a position no survey holds (a node without
    // an elevation it keeps).
    if (!CoOrdValueInRange(p.x) || !CoOrdValueInRange(p.y) || !(CoOrdValueInRange(p.z) || std::isnan(p.z)))
      read.Refused = true;
    const int values = Node.ValueArray.Count();
    read.LeastValues = std::min(read.LeastValues, values);
    read.MostValues = std::max(read.MostValues, values);
    if (FNode == 0) read.GroundSame.assign(1 + static_cast<std::size_t>(values), read.PlanSame ? 1 : 0);
    if (FComparing) {
      const int i = FNode;
      if (!SameBits(p.x, FOpen.X(i)) || !SameBits(p.y, FOpen.Y(i))) {
        read.PlanSame = false;
        std::fill(read.GroundSame.begin(), read.GroundSame.end(), 0);
        FComparing = false;
      } else {
        const double z = FOpen.Z(i);
        bool any = false;
        for (std::size_t c = 0; c < read.GroundSame.size(); ++c) {
          if (!read.GroundSame[c]) continue;
          const int v = static_cast<int>(c) - 1;
          const double stored = v < 0 ? p.z : (v < values ? Node.ValueArray.GetValue(v) : std::nan(""));
          read.GroundSame[c] = SameBits(stored, z) ? 1 : 0;
          any = any || read.GroundSame[c];
        }
        FComparing = any;
      }
    }
    ++FNode;
  }

  void NodesEnd(int32_t ValueCount) override {
    TSurfaceRead& read = FRead.back();
    read.ValueCount = ValueCount;
    // From 1.6 every node stores one value per value set of its list; the
    // reader refuses any other count. Before, nodes stored none and took the
    // list's.
    if (FVersion >= NodeValuesStored && read.Nodes > 0 &&
        (read.LeastValues != ValueCount || read.MostValues != ValueCount))
      read.Refused = true;
    if (FVersion < NodeValuesStored) read.GroundSame.resize(std::min<std::size_t>(read.GroundSame.size(), 1));
    if (read.Nodes == 0) read.GroundSame.assign(1 + static_cast<std::size_t>(std::max(ValueCount, 0)), read.PlanSame ? 1 : 0);
  }

  void TrianglesBegin(const TListNodeSurface* Nodes, int32_t Count) override {
    FTriangles = nullptr;
    for (auto it = FRead.rbegin(); it != FRead.rend(); ++it)
      if (it->List == Nodes) {
        FTriangles = &*it;
        break;
      }
    FKept = 0;
    FTrianglesSame = FTriangles && FTriangles->PlanSame && FOpen.Elements;
    // More records than the open ground has triangles: the reader's drops of
    // repeats and folds decide, which need them all.
    FKeepRecords = FTrianglesSame && Count > FOpenTriangles;
    FRecords.clear();
  }

  void Triangle(int32_t Corners, const int32_t* Stored) override {
    if (!FTriangles) return;
    // Dropped by the reader: other than three corners, a corner that is no
    // node of the list, a node named twice.
    if (Corners != 3 || !Stored) return;
    const int32_t nodes = FTriangles->Nodes;
    std::array<int32_t, 3> corners{};
    for (int k = 0; k < 3; ++k) {
      if (Stored[k] < 1 || Stored[k] > nodes) return;
      corners[static_cast<std::size_t>(k)] = Stored[k] - 1;
    }
    if (corners[0] == corners[1] || corners[1] == corners[2] || corners[2] == corners[0]) return;
    if (FKeepRecords) {
      FRecords.push_back(corners);
      return;
    }
    if (FTrianglesSame && (FKept >= FOpenTriangles || !SameCorners(FKept, corners))) FTrianglesSame = false;
    ++FKept;
  }

  void TrianglesEnd() override {
    if (!FTriangles) return;
    FTriangles->TrianglesRead = true;
    if (FKeepRecords) {
      FTriangles->TrianglesSame = KeptAreTheOpenOnes();
      FRecords = {};
      return;
    }
    FTriangles->TrianglesSame = FTrianglesSame && FKept == FOpenTriangles;
  }

 private:
  bool SameCorners(int Triangle, const std::array<int32_t, 3>& Corners) const {
    for (int k = 0; k < 3; ++k)
      if (FOpen.Corner(Triangle, k) != Corners[static_cast<std::size_t>(k)]) return false;
    return true;
  }

  // The records the reader keeps (each triangle once, no third triangle on
  // an edge, in their order: TListElementSurface::ReadData) compared with
  // the open triangles.
  bool KeptAreTheOpenOnes() const {
    const auto key = [](int32_t A, int32_t B) {
      return (static_cast<uint64_t>(std::min(A, B)) << 32) | static_cast<uint32_t>(std::max(A, B));
    };
    struct TTripleHash {
      std::size_t operator()(const std::array<int32_t, 3>& T) const {
        return std::hash<uint64_t>()((static_cast<uint64_t>(T[0]) * 0x9E3779B97F4A7C15ull) ^
                                     (static_cast<uint64_t>(T[1]) << 21) ^ static_cast<uint64_t>(T[2]));
      }
    };
    std::unordered_set<std::array<int32_t, 3>, TTripleHash> made;
    std::unordered_map<uint64_t, int> uses;
    made.reserve(FRecords.size());
    uses.reserve(2 * FRecords.size());
    int kept = 0;
    for (const std::array<int32_t, 3>& corners : FRecords) {
      std::array<int32_t, 3> sorted = corners;
      std::sort(sorted.begin(), sorted.end());
      if (made.count(sorted)) continue;
      const uint64_t edges[3] = {key(corners[0], corners[1]), key(corners[1], corners[2]), key(corners[2], corners[0])};
      const auto used = [&](uint64_t Edge) {
        const auto found = uses.find(Edge);
        return found == uses.end() ? 0 : found->second;
      };
      if (used(edges[0]) >= 2 || used(edges[1]) >= 2 || used(edges[2]) >= 2) continue;
      made.insert(sorted);
      for (const uint64_t edge : edges) ++uses[edge];
      if (kept >= FOpenTriangles || !SameCorners(kept, corners)) return false;
      ++kept;
    }
    return kept == FOpenTriangles;
  }

  TOpenGround FOpen;
  TFileVersion FVersion;
  int FOpenNodes = 0;
  int FOpenTriangles = 0;
  std::vector<TSurfaceRead> FRead;
  int FNode = 0;
  bool FComparing = false;
  TSurfaceRead* FTriangles = nullptr;
  int FKept = 0;
  bool FTrianglesSame = false;
  bool FKeepRecords = false;
  std::vector<std::array<int32_t, 3>> FRecords;
};

// The result file's version from its header; nothing when the header is not
// a result file's of a version this program reads.
std::optional<TFileVersion> HeaderVersion(TStream& Stream) {
  const QString verify = QStringLiteral("Vesk Result File");
  QString header;
  Stream.SetPosition(0);
  ReadAnsiString(header, Stream);
  if (!header.startsWith(verify + QLatin1Char(' '))) return std::nullopt;
  TFileVerify parsed(TFileVersion::Create(0, 0));
  if (!parsed.ParseVersion(header, verify)) return std::nullopt;
  const TFileVersion version = parsed.Version;
  if (version.Major != TFileVerify::MaxMajor || version.Minor < 0 || version.Minor > TFileVerify::MaxMinor)
    return std::nullopt;
  return version;
}

// The value set the raise block the file's last word names starts with (the
// one holding the ground its run started from): -1 before 1.7, when no block
// was stored with one; nothing when the last word names no place a block can
// start or the word there names no value set.
std::optional<int32_t> NamedValueSet(TStream& Stream, TFileVersion Version, int64_t FirstRecord) {
  if (Version < ValueSetsStored) return -1;
  const int64_t size = Stream.Size();
  if (size < FirstRecord + 8) return std::nullopt;
  Stream.SetPosition(size - 4);
  const int64_t start = Stream.ReadAs<int32_t>();
  if (start < FirstRecord || start > size - 8) return std::nullopt;
  Stream.SetPosition(start);
  const int32_t values = Stream.ReadAs<int32_t>();
  if (values < -1 || values > 0xffff) return std::nullopt;
  return values;
}

}  // namespace ResultFileInputsDetail

namespace ResultFileInputs {

std::optional<bool> SameRunInputs(TStream& Stream, TModelDataVeskTD& Aside, TModelDataVeskTD& Open) {
  using namespace ResultFileInputsDetail;
  const TOpenGround open = OpenGroundOf(Open);
  if (open.Nodes)
    for (int i = 0; i < open.Nodes->Count(); ++i) open.Nodes->GetNode(i)->SetDataIndex(i);
  TModelDataVeskTD* const shown = GlobalModelData;
  struct TRestore {
    TModelDataVeskTD* Shown;
    ~TRestore() { GlobalModelData = Shown; }
  } restore{shown};
  std::optional<TFileVersion> version;
  try {
    version = HeaderVersion(Stream);
  } catch (const std::exception&) {
  }
  if (!version) return std::nullopt;
  std::optional<int32_t> valueSet;
  TGroundRecords records(open, *version);
  try {
    // The offset words, as the result file reads them (a file whose making
    // was cut off is refused); the stream stays at the project.
    auto file = TFileResult::Create<TFileResultVeskTD>(&Aside);
    const int64_t firstRecord = file->FirstIndexPosition(Stream);
    const int64_t body = Stream.Position();
    valueSet = NamedValueSet(Stream, *version, firstRecord);
    Stream.SetPosition(body);
    // The result file's settings (three flags and the write interval), the
    // map projection, then the model, its ground handed to the records.
    Stream.Seek(3, TSeekOrigin::soCurrent);
    TInterval interval;
    interval.DataRead(*version, Stream);
    Aside.Projection->StreamData(rwRead, *version, Stream);
    GlobalModelData = &Aside;
    TFileVerify verify(*version);
    const TSurfaceRecordsScope scope(records);
    if (!Aside.StreamData(rwRead, verify, Stream, nullptr)) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  GlobalModelData = shown;

  // The ground, as SameRunInputs compares it.
  bool groundSame = false;
  TSurfaceDeposition* surface = Aside.DepositionSurface();
  if (!surface || !open.Nodes) {
    groundSame = !surface && !open.Nodes;
  } else {
    const TGroundRecords::TSurfaceRead* read = records.Find(surface->Nodes());
    if (!read || read->Refused || !read->TrianglesRead) return std::nullopt;
    const auto sameFrom = [&](int32_t Values) {
      const std::size_t c = Values >= 0 && Values < read->ValueCount ? static_cast<std::size_t>(Values) + 1 : 0;
      return c < read->GroundSame.size() && read->GroundSame[c] != 0;
    };
    bool nodesSame = false;
    if (valueSet) {
      nodesSame = sameFrom(*valueSet);
    } else {
      // The block names no value set: the answer stands only when every
      // elevation the ground could be from gives it.
      nodesSame = sameFrom(-1);
      for (int32_t v = 0; v < read->ValueCount; ++v)
        if (sameFrom(v) != nodesSame) return std::nullopt;
    }
    groundSame = read->PlanSame && nodesSame && read->TrianglesSame;
  }
  return groundSame && TProjectSession::SameInputsBesideTheGround(Aside, Open);
}

}  // namespace ResultFileInputs
