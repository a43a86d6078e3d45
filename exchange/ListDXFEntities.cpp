#include "exchange/ListDXFEntities.h"

#include "core/Exceptions.h"
#include "core/SysUtils.h"
#include "core/TextFile.h"

struct TListDXFEntities::TBlock {
  QString Name;
  TCoOrd Base;
  TListDXFEntities Entities;
  std::vector<std::unique_ptr<TCADInsert>> Inserts;
};

namespace {

// Nested block references deeper than this are taken to refer to each other.
constexpr int MaxBlockDepth = 32;

bool IsLayerZero(const QString& Layer) { return Layer == QLatin1String("0"); }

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
T* ReadEntity(TDXFCode& Code, TTextFile& File, std::vector<std::unique_ptr<T>>& List) {
  List.push_back(std::make_unique<T>());
  T* entity = List.back().get();
  entity->Process(Code, File);
  return entity;
}

}  // namespace

void ReportFileProgress(TTextFile& File, const IUpdateUIPtr& UpdateUI, int& LastPercent) {
  if (!UpdateUI) return;
  const int64_t size = File.Size();
  const int percent = size > 0 ? static_cast<int>(Round(100.0 * File.Position() / size)) : 100;
  if (percent == LastPercent) return;
  LastPercent = percent;
  UpdateUI->SetProgress(percent);
}

TListDXFEntities::TListDXFEntities() = default;
TListDXFEntities::~TListDXFEntities() = default;

int TListDXFEntities::Count() const {
  return static_cast<int>(Faces.size() + Lines.size() + LWPolylines.size() + Points.size() + PolyLines.size() +
                          Vertices.size());
}

TListDXFEntities::TBlock* TListDXFEntities::FindBlock(const QString& Name) const {
  for (const std::unique_ptr<TBlock>& block : FBlocks)
    if (block->Name.compare(Name, Qt::CaseInsensitive) == 0) return block.get();
  return nullptr;
}

void TListDXFEntities::ReadBlockHeader(TDXFCode& Code, TTextFile& File) {
  FBlocks.push_back(std::make_unique<TBlock>());
  FBlock = FBlocks.back().get();
  do {
    Code.GetCodeValue(File);
    if (!ReadCoOrd(Code, 10, FBlock->Base) && Code.Code == 2) FBlock->Name = Code.Value;
  } while (Code.Code != 0);
}

void TListDXFEntities::ProcessSection(TDXFCode& Code, TTextFile& File, const IUpdateUIPtr& UpdateUI) {
  int percent = -1;
  FBlock = nullptr;
  do {
    TListDXFEntities& target = FBlock ? FBlock->Entities : *this;
    if (Code.IsEntity() && Code.Is("POINT"))
      ReadEntity(Code, File, target.Points);
    else if (Code.IsEntity() && Code.Is("VERTEX"))
      ReadEntity(Code, File, target.Vertices);
    else if (Code.IsEntity() && Code.Is("LINE"))
      ReadEntity(Code, File, target.Lines);
    else if (Code.IsEntity() && Code.Is("POLYLINE"))
      ReadEntity(Code, File, target.PolyLines);
    else if (Code.IsEntity() && Code.Is("LWPOLYLINE"))
      ReadEntity(Code, File, target.LWPolylines);
    else if (Code.IsEntity() && Code.Is("3DFACE"))
      ReadEntity(Code, File, target.Faces);
    else if (Code.IsEntity() && Code.Is("INSERT")) {
      if (FBlock) {
        ReadEntity(Code, File, FBlock->Inserts);
      } else {
        TCADInsert insert;
        insert.Process(Code, File);
        Expand(insert, [](const TCoOrd& c) { return c; }, QStringLiteral("0"), 0);
      }
    } else if (Code.IsEntity() && Code.Is("BLOCK")) {
      ReadBlockHeader(Code, File);
    } else if (Code.IsEntity() && Code.Is("ENDBLK")) {
      FBlock = nullptr;
      Code.GetCodeValue(File);
    } else {
      Code.GetCodeValue(File);
    }
    ReportFileProgress(File, UpdateUI, percent);
  } while (!(File.Eof() || Code.SectionEnd()));
  FBlock = nullptr;
}

void TListDXFEntities::AddCopies(const TListDXFEntities& Source, const TTransformCoOrd& Place, const QString& Layer) {
  CopyEntities(Source.Faces, Faces, Place, Layer);
  CopyEntities(Source.Lines, Lines, Place, Layer);
  CopyEntities(Source.LWPolylines, LWPolylines, Place, Layer);
  CopyEntities(Source.Points, Points, Place, Layer);
  CopyEntities(Source.PolyLines, PolyLines, Place, Layer);
  CopyEntities(Source.Vertices, Vertices, Place, Layer);
}

void TListDXFEntities::Expand(const TCADInsert& Insert, const TTransformCoOrd& Outer, const QString& OuterLayer,
                              int Depth) {
  const TBlock* block = FindBlock(Insert.BlockName);
  if (!block) return;
  if (Depth >= MaxBlockDepth)
    throw EReadError(QStringLiteral("The blocks of the DXF file refer to each other without end (block \"%1\").")
                         .arg(Insert.BlockName));
  const QString layer = IsLayerZero(Insert.Layer) ? OuterLayer : Insert.Layer;
  const int32_t columns = std::max(1, Insert.Columns);
  const int32_t rows = std::max(1, Insert.Rows);
  for (int32_t row = 0; row < rows; ++row)
    for (int32_t column = 0; column < columns; ++column) {
      const TTransformCoOrd place = [&Insert, &Outer, block, column, row](const TCoOrd& c) {
        return Outer(Insert.Place(c, block->Base, column, row));
      };
      AddCopies(block->Entities, place, layer);
      for (const std::unique_ptr<TCADInsert>& nested : block->Inserts) Expand(*nested, place, layer, Depth + 1);
    }
}
