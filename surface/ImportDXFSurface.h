// The import of a DXF drawing's entities into a surface: nodes from points,
// vertices, lines and polylines (with nodes inserted along them when asked),
// and triangles or nodes from 3D faces, chosen in the "Import DXF Nodes"
// dialog. Coincident nodes are merged at the end.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "core/ImportData.h"
#include "core/IUpdateUI.h"
#include "core/Vars.h"

class ISurface3D;
class TDXFImportNodes;
class TListDXFEntities;
class TNode3D;

// Shows the import dialog over the entities and the settings; True when the
// user confirmed (the settings then hold the choice).
using TDXFImportNodesDialog = std::function<bool(TListDXFEntities* Entities, TDXFImportNodes& ImportNodes)>;
// Installs the dialog (the widget library's InstallDXFImportNodesDialog) and
// answers the one it replaces. Without one the import is cancelled, as a
// dialog nobody answers commits to nothing.
TDXFImportNodesDialog SetDXFImportNodesDialog(TDXFImportNodesDialog Dialog);
// Runs the installed dialog on the UI thread.
bool ShowDXFImportNodesDialog(TListDXFEntities* Entities, TDXFImportNodes& ImportNodes);

class TImportDXFSurface : public IImportData {
 public:
  // Neither the entities nor the surface are owned; both outlive the import.
  TImportDXFSurface(IUpdateUIPtr AUpdateUI, TListDXFEntities* AEntities, ISurface3D* ASurface);
  ~TImportDXFSurface() override;

  // The dialog, then every entity list in turn; False when the dialog is
  // cancelled (nothing is added then).
  bool Import(const IUpdateUIPtr& UpdateUI) override;
  // The same with settings chosen already (no dialog).
  void ImportEntities(TDXFImportNodes& ImportNodes, const IUpdateUIPtr& UpdateUI);

  // A new node per coordinate.
  void AddNodes(std::span<const TCoOrd> CoOrds);
  // A face's corners: nodes found at the same plan position (within 0.001
  // in x and y, the first in list order) or made; the triangle of the first
  // three corners and, for a fourth corner of its own, the triangle of
  // corners 0, 2 and 3, each counter-clockwise. A triangle the nodes already
  // form, or one that would use a node twice, is left out.
  void AddElement(std::span<const TCoOrd> CoOrds);
  // Each node from FirstNew on that lies within 1e-4 (x and y) of a node
  // before it joins that node: the triangles of the nodes removed go to the
  // node kept, and a triangle left with a node twice goes. A group of new
  // nodes keeps the mean elevation; nodes held before are left as they are.
  void MergeCoincidentNodes(const IUpdateUIPtr& UpdateUI, int FirstNew);

  ISurface3D* Surface;
  IUpdateUIPtr UpdateUI;
  TListDXFEntities* Entities;

 private:
  TNode3D* FindNode(const TCoOrd& CoOrd);

  class TNodeIndex;
  std::unique_ptr<TNodeIndex> FIndex;
};
