// The result of reading a DXF file: the layer names of its layer table and
// its point, vertex, line, polyline, lightweight-polyline and 3D-face
// entities, each list owning its entities.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <unordered_map>
#include <vector>

#include "exchange/DXFEntities.h"
#include "exchange/DXFFile.h"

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

  // Reads entities until the section ends (at ENDSEC, or where a file that
  // leaves ENDSEC out starts its next section or ends). Block definitions
  // (BLOCKS) are kept aside; a block reference (INSERT) adds copies of its
  // block's entities placed, scaled and rotated as the reference says, on the
  // reference's layer where the block's entity is on layer "0". A reference
  // to a block defined later in the file, or to one whose nested references
  // name a block defined later, is placed by FinishBlocks.
  void ProcessSection(TDXFCode& Code, TDXFFile& File, TDXFProgress& Progress);
  // Places the references that waited for their blocks.
  void FinishBlocks();

  // The most entities and points that block references may add, together:
  // files that would make more are refused, so a damaged or hostile file
  // cannot exhaust the memory. SetBlockLimit gives the limit for a file of
  // that many bytes.
  void SetBlockLimit(int64_t FileSize);
  int64_t BlockLimit() const { return FBlockLimit; }

 private:
  struct TBlock;
  TBlock* FindBlock(const QString& Name) const;
  void ReadBlockHeader(TDXFCode& Code, TDXFFile& File);
  // A copy of the block: its placement, and the entities and points it adds,
  // nested blocks included. Unresolved is set when a nested reference names a
  // block not read yet: the cost is then not final.
  int64_t BlockCost(TBlock& Block, int Depth, bool& Unresolved);
  // Places the reference's copies; false when its block, or a block its block
  // refers to, is not read yet (the reference then waits for FinishBlocks).
  bool Place(const TCADInsert& Insert);
  void Expand(const TCADInsert& Insert, const TBlock& Block, const TTransformCoOrd& Outer, const QString& OuterLayer,
              int Depth);
  void AddCopies(const TListDXFEntities& Source, const TTransformCoOrd& Place, const QString& Layer);
  int64_t OwnCost() const;

  std::vector<std::unique_ptr<TBlock>> FBlocks;
  // The blocks by case-folded name; the first of equal names counts.
  std::unordered_map<QString, TBlock*> FBlockNames;
  // The block whose definition is being read, or nullptr.
  TBlock* FBlock = nullptr;
  std::vector<std::unique_ptr<TCADInsert>> FPending;
  bool FAllBlocksRead = false;  // set by FinishBlocks: no block is still to come
  bool FWaitForBlocks = false;  // a reference met a block still to come: the rest wait too
  std::vector<TBlock*> FUnresolved;  // blocks counted while a block they name was still to come
  int64_t FBlockLimit = 0;
  int64_t FBlockCost = 0;  // what block references have added so far
};
