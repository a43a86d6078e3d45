// Picks, snapping, scale and translate in the main window: picks always
// happen on the terrain view, the snapper also offers the deposition paths
// and lines, and scale and translate also move the deposition lines, paths
// and nodes.
#include <QAction>
#include <vector>

#include "app/FrmVeskTD.h"
#include "app/SnapVeskTD.h"
#include "app/ui/DlgGetDataTypesVeskTD.h"
#include "core/Undo.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/geometry/DepositionPath.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "render/IRender.h"
#include "views/DlgSnap.h"
#include "views/View.h"

namespace {

// The deposition lists of Kinds, in the order they move: the lines, the
// paths, then the deposition node list.
std::vector<TListData*> DepositionListsOf(TModelDataVeskTD* Model, const std::bitset<256>& Kinds) {
  // The returned pointers are borrowed: the model keeps ownership, so the vector must not outlive
  // the lists. A null model, a kind not set in Kinds or an array not created adds nothing, and
  // MoveDepositionData takes an empty result as nothing to move.
  std::vector<TListData*> lists;
  if (!Model) return lists;
  if (Kinds.test(TFrmVeskTD::DataTypeDepositionLines) && Model->DepositionLines)
    for (int i = 0; i < Model->DepositionLines->Count(); ++i) lists.push_back(Model->DepositionLines->Line(i));
  if (Kinds.test(TFrmVeskTD::DataTypeDepositionPaths) && Model->DepositionPaths)
    for (int i = 0; i < Model->DepositionPaths->Count(); ++i) lists.push_back(Model->DepositionPaths->Path(i));
  if (Kinds.test(TFrmVeskTD::DataTypeDepositionNodes) && Model->DepositionNodes)
    lists.push_back(Model->DepositionNodes.get());
  return lists;
}

}  // namespace

// ======== Snapping

void TFrmVeskTD::CreateSnap() {
  auto snap = std::make_unique<TSnapVeskTD>();
  snap->DTMStrings = StringArray;
  snap->Surfaces = Surfaces;
  SetSnapVeskTD(std::move(snap));
}

// Null both when there is no snapper and when the current one is of another type, so callers test
// the result before use.
TSnapVeskTD* TFrmVeskTD::SnapVeskTD() const { return dynamic_cast<TSnapVeskTD*>(SnapDTM()); }

void TFrmVeskTD::SetSnapVeskTD(std::unique_ptr<TSnapVeskTD> Value) {
  // The model is attached first because the next line moves Value away and leaves the pointer
  // empty. A null Value skips the attach and is still passed on.
  if (Value) Value->Attach(ModelTD());
  SetSnapDTM(std::move(Value));
}

void TFrmVeskTD::AddModelGraphData() {
  // The snapper holds plain copies of these pointers, so they are set again before the base adds
  // its graph data; otherwise it could go on offering the lists of a model since replaced.
  if (TSnapVeskTD* snap = SnapVeskTD()) {
    snap->DTMStrings = StringArray;
    snap->Surfaces = Surfaces;
    snap->Attach(ModelTD());
  }
  TFrmSurface::AddModelGraphData();
}

void TFrmVeskTD::ConnectSnapCommands() {
  // Drops every handler this window already has on the signal, so one click does not run an
  // earlier handler as well as the new one. The same goes for the settings action below.
  QObject::disconnect(actGraphSnap, &QAction::triggered, this, nullptr);
  connect(actGraphSnap, &QAction::triggered, this, [this] { RunCommand([this] { actGraphSnapTDExecute(); }); });
  QObject::disconnect(actGraphSnapSettings, &QAction::triggered, this, nullptr);
  connect(actGraphSnapSettings, &QAction::triggered, this,
          [this] { RunCommand([this] { actGraphSnapSettingsTDExecute(); }); });
  actGraphSnapSettings->setEnabled(true);
  // Run once without a click, so the snapper's Active flag agrees with the action's check mark
  // from the start.
  actGraphSnapTDExecute();
}

void TFrmVeskTD::actGraphSnapTDExecute() {
  if (TSnapDTM* snap = SnapDTM()) snap->Active = actGraphSnap->isChecked();
}

void TFrmVeskTD::actGraphSnapSettingsTDExecute() {
  TDlgSnapDTM dialog(this, SnapDTM());
  dialog.exec();
}

// ======== Picks

void TFrmVeskTD::ShowTerrainView() {
  // An already checked terrain view is left alone, so a pick does not run the view command a
  // second time.
  if (actViewDTM && !actViewDTM->isChecked()) actViewDTMExecute();
}

TCoOrd TFrmVeskTD::GetCoOrd(const QString& HintText) {
  ShowTerrainView();
  return TFrmSurface::GetCoOrd(HintText);
}

TDTMString* TFrmVeskTD::SelectString(QPoint TopLeft, bool DoUserSelectString, const QString& Hint,
                                     std::function<bool()> IsDone) {
  ShowTerrainView();
  return TFrmSurface::SelectString(TopLeft, DoUserSelectString, Hint, std::move(IsDone));
}

TWhichSide TFrmVeskTD::SelectStringSide(QPoint Offset, TListNode3DLine* String, const QString& Hint) {
  ShowTerrainView();
  return TFrmSurface::SelectStringSide(Offset, String, Hint);
}

// ======== Scale and translate

TDlgGetDataTypes* TFrmVeskTD::CreateDataTypesDialog() { return new TDlgGetDataTypesVeskTD(this); }

std::bitset<256> TFrmVeskTD::AllDataTypes() const {
  // Starts from the base set, so the terrain kinds stay in and the deposition kinds are added to
  // them.
  std::bitset<256> kinds = TFrmSurface::AllDataTypes();
  kinds.set(DataTypeDepositionLines);
  kinds.set(DataTypeDepositionNodes);
  kinds.set(DataTypeDepositionPaths);
  return kinds;
}

bool TFrmVeskTD::MoveDepositionData(const std::bitset<256>& Kinds, const std::function<void(TModelDataVeskTD&)>& Move) {
  TModelDataVeskTD* model = ModelTD();
  if (!model) return false;
  const std::vector<TListData*> lists = DepositionListsOf(model, Kinds);
  // Leaves before any undo item is dropped or any list marked, so a move of terrain kinds alone
  // has no effect here.
  if (lists.empty()) return false;
  // Undo items recorded at the old co-ordinates would put nodes back where
  // the data no longer are.
  for (TListData* list : lists) UndoRedo->DisposeItem(list);
  // Move may change co-ordinates but must not add or delete lists: the pointers gathered above are
  // used again after it.
  Move(*model);
  // Vectors made from the old places are stale: the changed mark has them
  // made again before the next run.
  for (TListData* list : lists) list->SetDataChanged(true);
  SetDataChanged(true);
  RefreshDataGrid();
  if (GLView) {
    // The reset of drawn data may touch graphics objects, so the view's context is made current
    // first. Lists that do not implement IRenderInit are passed over.
    GLView->MakeCurrent();
    for (TListData* list : lists)
      if (auto* drawn = dynamic_cast<IRenderInit*>(list)) drawn->glResetData();
  }
  return true;
}

void TFrmVeskTD::ScaleData(const std::bitset<256>& Kinds, const TCoOrd& Factors) {
  // The base handles its own kinds first; the deposition kinds follow with the same factors.
  TFrmSurface::ScaleData(Kinds, Factors);
  const bool moved = MoveDepositionData(Kinds, [&](TModelDataVeskTD& model) {
    // Kinds is tested again because the callback receives the whole model. With only the paths
    // set, the lists gathered are the paths and only the paths are scaled.
    if (Kinds.test(DataTypeDepositionLines) && model.DepositionLines) model.DepositionLines->Scale(Factors);
    if (Kinds.test(DataTypeDepositionPaths) && model.DepositionPaths) model.DepositionPaths->Scale(Factors);
    if (Kinds.test(DataTypeDepositionNodes) && model.DepositionNodes) model.DepositionNodes->Scale(Factors);
  });
  // Scaling just asks for a redraw, while TranslateData below fits the view again.
  if (moved && GLView) GLView->Invalidate();
}

void TFrmVeskTD::TranslateData(const std::bitset<256>& Kinds, const TCoOrd& Offset) {
  TFrmSurface::TranslateData(Kinds, Offset);
  const bool moved = MoveDepositionData(Kinds, [&](TModelDataVeskTD& model) {
    if (Kinds.test(DataTypeDepositionLines) && model.DepositionLines) model.DepositionLines->Translate(Offset);
    if (Kinds.test(DataTypeDepositionPaths) && model.DepositionPaths) model.DepositionPaths->Translate(Offset);
    if (Kinds.test(DataTypeDepositionNodes) && model.DepositionNodes) model.DepositionNodes->Translate(Offset);
  });
  // The view fits the data where they are now.
  if (moved) ZoomExtentsKeepDistance();
}
