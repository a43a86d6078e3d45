// The result of reading a DXF file: the layer names of its layer table and
// its point, vertex, line, polyline, lightweight-polyline and 3D-face
// entities, each list owning its entities.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "core/IUpdateUI.h"
#include "exchange/DXFEntities.h"

class TTextFile;

class TListDXFEntities {
 public:
  TListDXFEntities();
  ~TListDXFEntities();
  TListDXFEntities(const TListDXFEntities&) = delete;
  TListDXFEntities& operator=(const TListDXFEntities&) = delete;

  std::vector<std::unique_ptr<TCAD3DFace>> Faces;
  // The layer table's names, unique ignoring letter case, in file order;
  // absent when the file could not be opened.
  std::unique_ptr<QStringList> Layers;
  std::vector<std::unique_ptr<TCADLine>> Lines;
  std::vector<std::unique_ptr<TCADLWPolyline>> LWPolylines;
  std::vector<std::unique_ptr<TCADPoint>> Points;
  std::vector<std::unique_ptr<TCADPolyline>> PolyLines;
  // VERTEX entities that stand outside a POLYLINE.
  std::vector<std::unique_ptr<TCADPoint>> Vertices;

  // The number of entities in the six lists.
  int Count() const;

  // Reads entities until the section ends. Block definitions (BLOCKS) are
  // kept aside; a block reference (INSERT) adds copies of its block's
  // entities placed, scaled and rotated as the reference says, on the
  // reference's layer where the block's entity is on layer "0".
  void ProcessSection(TDXFCode& Code, TTextFile& File, const IUpdateUIPtr& UpdateUI);

 private:
  struct TBlock;
  TBlock* FindBlock(const QString& Name) const;
  void ReadBlockHeader(TDXFCode& Code, TTextFile& File);
  void Expand(const TCADInsert& Insert, const TTransformCoOrd& Outer, const QString& OuterLayer, int Depth);
  void AddCopies(const TListDXFEntities& Source, const TTransformCoOrd& Place, const QString& Layer);

  std::vector<std::unique_ptr<TBlock>> FBlocks;
  // The block whose definition is being read, or nullptr.
  TBlock* FBlock = nullptr;
};

// Reports the share of the file read, in whole percent, when it changed.
void ReportFileProgress(TTextFile& File, const IUpdateUIPtr& UpdateUI, int& LastPercent);
