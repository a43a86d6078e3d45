// The surfaces of one document, one of them active. To the grids, pickers
// and editors it is a set of node lists (a surface's data list is its node
// list); beside that set it keeps the surfaces themselves, index by index.
//
// The surfaces own their node and triangle lists; the set holds counted
// references to the surfaces and never frees a list: entries of the base's
// set are handed back, not freed, whenever they leave it. The base's ways of
// placing a bare node list (Add of a list, Insert, SetDataArray) would break
// the pairing and are refused.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "exchange/IDXFImport.h"
#include "render/ArrayListData.h"
#include "surface/Surface.h"

class TDataContour;
class TSnapData;
class TVerifyNode;
class TXMLVesk;
struct TClosestData;

using TVerifySurface = std::function<bool(const ISurfacePtr& Surface)>;

class TArraySurface : public TArrayListData<TListNodeSurface>, public IDXFImport {
 public:
  // Empty, list 0 active.
  TArraySurface() = default;
  // Lets go of every surface; no list is freed here.
  ~TArraySurface() override;

  // --- The set's own operations over both arrays

  // Takes the surface at Index out of both arrays (the surface dies with its
  // last reference); the last surface is then active; the set is changed.
  virtual void Remove(int Index);
  void DeleteList(int Index) override { Remove(Index); }
  using TArrayListData::Remove;
  // Both arrays emptied (nothing freed here), none active; the changed flag
  // stays.
  void RemoveAll() override;
  void FreeDataArray() override;
  int64_t GetStreamDataCount() const override;
  // A new surface joins Surfaces; its node list is the answer (the caller
  // puts it into the base's array).
  TListNodeSurface* NewList(int ListType);
  // A new empty surface of the set's kind, in no set; the set is not
  // touched (safe from a task's thread).
  virtual ISurfacePtr NewSurface() const;
  // A new surface, its node list parented; the active list stays.
  IListDataEdit* AddNew(int ListType) override;
  bool ReadDataArray(TModeRW Action, int Count, TFileVersion Version, TStream& Stream,
                     const IUpdateUIPtr& UpdateUI) override;
  void StreamList(int Index, TModeRW Action, TFileVersion Version, TStream& Stream,
                  const IUpdateUIPtr& UpdateUI) override;
  // The active surface's triangle list, then its node list.
  TObjectArray ActiveUndoRedoItems() override;
  bool AllHidden() override { return AllNodesHidden() && AllElementsHidden(); }
  bool AllVisible() override { return AllNodesVisible() && AllElementsVisible(); }
  // The nearest visible node list, then any nearer visible break line; ties
  // keep the earlier find.
  TClosestEdit GetClosestEdit(const TCoOrd& CoOrd) override;
  void HideAll() override;
  void ShowAll() override;
  void MoveDown() override;
  void MoveUp() override;

  // Refused (EVesk): they would place a node list without its surface.
  void Add(std::unique_ptr<TListNodeSurface> DataList) override;
  void Insert(int Index, std::unique_ptr<TListNodeSurface> DataList) override;
  std::unique_ptr<TListNodeSurface> SetDataArray(int Index, std::unique_ptr<TListNodeSurface> Value) override;
  std::unique_ptr<TListNodeSurface> CreateList(int ListType) override;

  // A new empty surface at the end, its node list parented here; the first
  // surface of an empty set becomes active. The last surface.
  virtual ISurfacePtr Add();
  // Shares SurfaceModel (nothing for nullptr); its node list is parented
  // here (a surface file read tells the parent of its new list); active as
  // for Add().
  void Add(const ISurfacePtr& SurfaceModel);

  // --- Surfaces

  ISurfacePtr GetSurface(int Index) const;
  TListNodeSurface* GetNodes(int Index) const { return GetDataArray(Index); }
  // Refused, as SetDataArray.
  void SetNodes(int Index, TListNodeSurface* Value);
  // A surface that took a new node list in place of Old (a surface file
  // read) has the new one listed at Old's place, parented here.
  void NodesReplaced(TListNodeSurface* Old, TListNodeSurface* New);
  int Position(const ISurfacePtr& SurfaceModel) const;
  int SurfaceIndex(const ISurfacePtr& Surface) const { return Position(Surface); }
  bool HasSurfaceModel(const ISurfacePtr& Surface) const { return Position(Surface) >= 0; }
  ISurfacePtr ActiveSurface() const { return GetSurface(ActiveIndex()); }
  ISurfacePtr LastSurface() const { return GetSurface(Count() - 1); }
  int SurfaceCount() const { return static_cast<int>(Surfaces.size()); }

  // --- Whole-set operations

  bool HasElements() const;
  bool AllNodesVisible() const;
  bool AllNodesHidden() const;
  bool AllElementsVisible() const;
  bool AllElementsHidden() const;
  void ShowAllNodes();
  void HideAllNodes();
  void ShowAllElements();
  void HideAllElements();
  // Every triangle list takes a copy of the contour settings and redraws its
  // contours.
  void CopyContoursToAll(const TDataContour& ContourData);
  // Removes every surface without nodes, last first.
  void DisposeNullSurfaces();
  // Every surface's break lines freed, without undo.
  void RemoveAllBreakLines();
  void ScaleData(const TCoOrd& Scales);
  void TranslateData(const TCoOrd& Translation);
  void glSetData();
  // The nodes nearest to CoOrd over every node list, whatever its
  // visibility; break lines and triangles do not snap.
  TClosestData Snap(const TCoOrd& CoOrd, TSnapData* Snap);
  // "Surface", then "Surface n" per surface VerifySurface accepts (n its
  // position plus 1) with its messages; the worst status, 0 for none.
  int Verify(TSetSurfaceVerifyScope Scope, const TVerifySurface& VerifySurface, TVerifyNode& TreeNodes);

  // --- DXF import into the active surface

  // Append for an empty active list; else the choice of the "Import Data"
  // task dialog, which offers new surfaces too (2 when it is not shown).
  int DXFImportAction() override;
  // 103 makes a new surface and imports into it; nullptr without an active
  // surface.
  TUndoPtr DXFImport(int ImportAction, TListDXFEntities* Entities, const TOnUndo& OnUndo,
                     const IUpdateUIPtr& UpdateUI) override;

  // --- LandXML

  // A "Surfaces" element with every surface.
  void XMLWrite(TXMLVesk& XML);
  // The surfaces of the first "Surfaces" element, each added to the set.
  std::vector<ISurface3DPtr> XMLRead(TXMLVesk& XML, const IUpdateUIPtr& UpdateUI);
  // The same surfaces made apart (NewSurface), the set untouched, so that a
  // task can read them while the set is shown; AddRead takes each in. A
  // read the document cancels ends early with what it had.
  std::vector<ISurfacePtr> XMLReadApart(TXMLVesk& XML, const IUpdateUIPtr& UpdateUI) const;
  // Takes in a surface read apart, as Add() takes in a new one.
  virtual void AddRead(const ISurfacePtr& Surface) { Add(Surface); }

  std::vector<ISurfacePtr> Surfaces;

 private:
  // The active index after an addition: the first surface becomes active.
  void ActivateFirst();
};

// A new surface read from (or written to) the stream.
ISurfacePtr CreateSurfaceStream(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI);
