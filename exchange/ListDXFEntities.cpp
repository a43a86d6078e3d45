#include "exchange/ListDXFEntities.h"

#include <algorithm>

#include "core/Exceptions.h"

struct TListDXFEntities::TBlock {
  QString Name;
  TCoOrd Base;
  TListDXFEntities Entities;
  std::vector<std::unique_ptr<TCADInsert>> Inserts;
  // What one copy costs: one for the placement, one for each entity and
  // point it adds, nested blocks included (so that even copies of an empty
  // block are counted); -1 while not known, -2 while being counted (a block
  // met again then refers to itself).
  int64_t Cost = -1;
  // The cost left out a block named but not read yet.
  bool Unresolved = false;
};

namespace ListDXFBlocks {

// Nested block references deeper than this are taken to refer to each other.
constexpr int MaxDepth = 32;
// What block references may add: one entity or point per byte of the file,
// at least a million and at most twenty million (a few gigabytes at most).
constexpr int64_t LimitPerFileByte = 1;
constexpr int64_t LimitFloor = 1000000;
constexpr int64_t LimitCeiling = 20000000;
// Counts stop growing here, far beyond any limit, so they cannot overflow.
constexpr int64_t CostCap = int64_t{1} << 60;

int64_t CappedSum(int64_t a, int64_t b) { return std::min(CostCap, a + b); }
int64_t CappedProduct(int64_t a, int64_t b) {
  if (a == 0 || b == 0) return 0;
  return a > CostCap / b ? CostCap : std::min(CostCap, a * b);
}

bool IsLayerZero(const QString& Layer) { return Layer == QLatin1String("0"); }

template <class T>
int64_t EntitiesCost(const std::vector<std::unique_ptr<T>>& List) {
  int64_t cost = 0;
  for (const std::unique_ptr<T>& entity : List) cost += 1 + static_cast<int64_t>(entity->GetCoOrds().size());
  return cost;
}

template <class T>
void CopyEntities(const std::vector<std::unique_ptr<T>>& From, std::vector<std::unique_ptr<T>>& To,
                  const TTransformCoOrd& Place, const QString& Layer) {
  for (const std::unique_ptr<T>& entity : From) {
    auto copy = std::make_unique<T>(*entity);
    copy->Transform(Place);
    if (IsLayerZero(copy->Layer)) copy->Layer = Layer;
    To.push_back(std::move(copy));
  }
}

template <class T>
void ReadEntity(TDXFCode& Code, TDXFFile& File, std::vector<std::unique_ptr<T>>& List) {
  List.push_back(std::make_unique<T>());
  List.back()->Process(Code, File);
}

[[noreturn]] void RefersToItself(const QString& Name) {
  throw EReadError(
      QStringLiteral("The blocks of the DXF file refer to each other without end (block \"%1\").").arg(Name));
}

}  // namespace ListDXFBlocks

TListDXFEntities::TListDXFEntities() = default;
TListDXFEntities::~TListDXFEntities() = default;

int TListDXFEntities::Count() const {
  return static_cast<int>(Faces.size() + Lines.size() + LWPolylines.size() + Points.size() + PolyLines.size() +
                          Vertices.size());
}

void TListDXFEntities::SetBlockLimit(int64_t FileSize) {
  using namespace ListDXFBlocks;
  FBlockLimit = std::clamp(CappedProduct(std::max<int64_t>(FileSize, 0), LimitPerFileByte), LimitFloor, LimitCeiling);
}

TListDXFEntities::TBlock* TListDXFEntities::FindBlock(const QString& Name) const {
  const auto found = FBlockNames.find(Name.toCaseFolded());
  return found == FBlockNames.end() ? nullptr : found->second;
}

void TListDXFEntities::ReadBlockHeader(TDXFCode& Code, TDXFFile& File) {
  FBlocks.push_back(std::make_unique<TBlock>());
  FBlock = FBlocks.back().get();
  do {
    Code.GetCodeValue(File);
    if (!ReadCoOrd(Code, 10, FBlock->Base) && Code.Code == 2) FBlock->Name = Code.Value(File);
  } while (Code.Code != 0);
  FBlockNames.emplace(FBlock->Name.toCaseFolded(), FBlock);
}

void TListDXFEntities::ProcessSection(TDXFCode& Code, TDXFFile& File, TDXFProgress& Progress) {
  using ListDXFBlocks::ReadEntity;
  FBlock = nullptr;
  for (;;) {
    if (Code.IsEntity()) {
      // A file that leaves ENDSEC out ends the section with the next one.
      if (Code.Is("ENDSEC") || Code.Is("SECTION") || Code.Is("EOF")) break;
      TListDXFEntities& target = FBlock ? FBlock->Entities : *this;
      bool read = true;
      if (Code.Is("POINT"))
        ReadEntity(Code, File, target.Points);
      else if (Code.Is("VERTEX"))
        ReadEntity(Code, File, target.Vertices);
      else if (Code.Is("LINE"))
        ReadEntity(Code, File, target.Lines);
      else if (Code.Is("POLYLINE"))
        ReadEntity(Code, File, target.PolyLines);
      else if (Code.Is("LWPOLYLINE"))
        ReadEntity(Code, File, target.LWPolylines);
      else if (Code.Is("3DFACE"))
        ReadEntity(Code, File, target.Faces);
      else if (Code.Is("INSERT")) {
        auto insert = std::make_unique<TCADInsert>();
        insert->Process(Code, File);
        if (FBlock)
          FBlock->Inserts.push_back(std::move(insert));
        else if (!Place(*insert))
          FPending.push_back(std::move(insert));
      } else if (Code.Is("BLOCK")) {
        ReadBlockHeader(Code, File);
      } else {
        if (Code.Is("ENDBLK")) FBlock = nullptr;
        read = false;
      }
      if (!read) {
        if (File.Eof()) break;
        Code.GetCodeValue(File);
      }
    } else {
      if (File.Eof()) break;
      Code.GetCodeValue(File);
    }
    Progress.Report();
  }
  FBlock = nullptr;
}

void TListDXFEntities::FinishBlocks() {
  // From here a name that finds no block never will: references to it add
  // nothing, and the costs left open for it can be counted.
  FAllBlocksRead = true;
  std::vector<std::unique_ptr<TCADInsert>> pending = std::move(FPending);
  for (const std::unique_ptr<TCADInsert>& insert : pending) Place(*insert);
}

int64_t TListDXFEntities::OwnCost() const {
  using ListDXFBlocks::EntitiesCost;
  return EntitiesCost(Faces) + EntitiesCost(Lines) + EntitiesCost(LWPolylines) + EntitiesCost(Points) +
         EntitiesCost(PolyLines) + EntitiesCost(Vertices);
}

int64_t TListDXFEntities::BlockCost(TBlock& Block, int Depth, bool& Unresolved) {
  using namespace ListDXFBlocks;
  if (Block.Cost >= 0) {
    Unresolved = Unresolved || Block.Unresolved;
    return Block.Cost;
  }
  if (Block.Cost == -2 || Depth >= MaxDepth) RefersToItself(Block.Name);
  Block.Cost = -2;
  int64_t cost = 1 + Block.Entities.OwnCost();
  bool unresolved = false;
  for (const std::unique_ptr<TCADInsert>& nested : Block.Inserts) {
    if (TBlock* inner = FindBlock(nested->BlockName))
      cost = CappedSum(cost, CappedProduct(nested->Copies(), BlockCost(*inner, Depth + 1, unresolved)));
    else if (!FAllBlocksRead)
      unresolved = true;
  }
  // Kept for the rest of this count even when a block still to come may add
  // to it, so that shared blocks are counted once; Place then forgets it.
  Block.Cost = cost;
  Block.Unresolved = unresolved;
  if (unresolved) FUnresolved.push_back(&Block);
  Unresolved = Unresolved || unresolved;
  return cost;
}

bool TListDXFEntities::Place(const TCADInsert& Insert) {
  using namespace ListDXFBlocks;
  if (FWaitForBlocks && !FAllBlocksRead) return false;
  TBlock* block = FindBlock(Insert.BlockName);
  if (!block) return FAllBlocksRead;
  // Counted before anything is copied: a reference to a million copies of a
  // block of a million points is refused at once.
  bool unresolved = false;
  const int64_t blockCost = BlockCost(*block, 0, unresolved);
  if (unresolved) {
    // A nested reference names a block further on in the file, which may add
    // to the count or close a loop: this reference and every later one wait
    // for the end of the file, in their order, and are counted once then.
    for (TBlock* open : FUnresolved) {
      open->Cost = -1;
      open->Unresolved = false;
    }
    FUnresolved.clear();
    FWaitForBlocks = true;
    return false;
  }
  const int64_t cost = CappedProduct(Insert.Copies(), blockCost);
  if (CappedSum(FBlockCost, cost) > FBlockLimit)
    throw EReadError(QStringLiteral("The block references of the DXF file would create more than %1 entities and "
                                    "points (block \"%2\"), more than a file of its size can hold: it is not imported.")
                         .arg(FBlockLimit)
                         .arg(Insert.BlockName));
  FBlockCost += cost;
  Expand(Insert, *block, [](const TCoOrd& c) { return c; }, QStringLiteral("0"), 0);
  return true;
}

void TListDXFEntities::AddCopies(const TListDXFEntities& Source, const TTransformCoOrd& Place, const QString& Layer) {
  using ListDXFBlocks::CopyEntities;
  CopyEntities(Source.Faces, Faces, Place, Layer);
  CopyEntities(Source.Lines, Lines, Place, Layer);
  CopyEntities(Source.LWPolylines, LWPolylines, Place, Layer);
  CopyEntities(Source.Points, Points, Place, Layer);
  CopyEntities(Source.PolyLines, PolyLines, Place, Layer);
  CopyEntities(Source.Vertices, Vertices, Place, Layer);
}

void TListDXFEntities::Expand(const TCADInsert& Insert, const TBlock& Block, const TTransformCoOrd& Outer,
                              const QString& OuterLayer, int Depth) {
  // The counting above has already refused references without end; this only
  // keeps the copying from recursing past the same depth whatever happens.
  if (Depth >= ListDXFBlocks::MaxDepth) ListDXFBlocks::RefersToItself(Block.Name);
  const QString layer = ListDXFBlocks::IsLayerZero(Insert.Layer) ? OuterLayer : Insert.Layer;
  const int32_t columns = std::max(1, Insert.Columns);
  const int32_t rows = std::max(1, Insert.Rows);
  for (int32_t row = 0; row < rows; ++row)
    for (int32_t column = 0; column < columns; ++column) {
      const TTransformCoOrd place = [&Insert, &Outer, &Block, column, row](const TCoOrd& c) {
        return Outer(Insert.Place(c, Block.Base, column, row));
      };
      AddCopies(Block.Entities, place, layer);
      for (const std::unique_ptr<TCADInsert>& nested : Block.Inserts)
        if (const TBlock* inner = FindBlock(nested->BlockName)) Expand(*nested, *inner, place, layer, Depth + 1);
    }
}
