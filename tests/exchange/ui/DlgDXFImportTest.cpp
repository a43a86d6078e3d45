/*
 * Drives the DXF import dialog without a user and checks which entities a later import would take.
 * The tests hand the dialog a small in-memory drawing and a selection object, work its actions,
 * lists and check boxes, and then run the drawing's entities through the selection, so that the
 * outcome is judged by what is imported as well as by the state of the widgets. The dialog reads
 * the selection when it is constructed and writes to it on OK, so a count taken from the selection
 * reflects the dialog's choices after actOk has run. One test reaches the dialog through the
 * installed hook instead of constructing it.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QListWidget>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include "exchange/DXFImportEntities.h"
#include "exchange/ListDXFEntities.h"
#include "exchange/ui/DlgDXFImport.h"
#include "tests/exchange/ui/Screenshot.h"

namespace {

// Entities on the layers NODES, nodes (a layer the table does not list),
// STRINGS and 0; the layer table lists NODES and STRINGS.
std::unique_ptr<TListDXFEntities> Drawing(bool WithLayerTable = true) {
  auto list = std::make_unique<TListDXFEntities>();
  // Without the table, Layers is left as the list's constructor made it, while the entities keep
  // their layer names.
  if (WithLayerTable) list->Layers = std::make_unique<QStringList>(QStringList{"NODES", "STRINGS"});
  // Builds the entries of Points and of Vertices alike; x differs per call so that the coordinates
  // are distinct.
  const auto point = [](const char* layer, double x) {
    auto p = std::make_unique<TCADPoint>();
    p->Layer = QLatin1String(layer);
    p->CoOrd = TCoOrd(x, 0, 0);
    return p;
  };
  list->Points.push_back(point("NODES", 1));
  list->Points.push_back(point("nodes", 2));
  list->Vertices.push_back(point("0", 3));
  auto line = std::make_unique<TCADLine>();
  line->Layer = QStringLiteral("STRINGS");
  list->Lines.push_back(std::move(line));
  auto poly = std::make_unique<TCADPolyline>();
  poly->Layer = QStringLiteral("STRINGS");
  poly->CoOrds = {TCoOrd(0, 0, 0), TCoOrd(1, 1, 1)};
  list->PolyLines.push_back(std::move(poly));
  auto lw = std::make_unique<TCADLWPolyline>();
  lw->Layer = QStringLiteral("STRINGS");
  lw->CoOrds = {TCoOrd(0, 0, 0), TCoOrd(2, 2, 0)};
  list->LWPolylines.push_back(std::move(lw));
  auto face = std::make_unique<TCAD3DFace>();
  // ELEMENTS is neither in the layer table nor in the lists the dialog shows. The tests still
  // expect this face to be taken, so a layer is left out because it was moved to the invalid list,
  // not because it is missing from the valid one.
  face->Layer = QStringLiteral("ELEMENTS");
  face->CoOrds = {TCoOrd(0, 0, 0), TCoOrd(1, 0, 0), TCoOrd(0, 1, 0)};
  list->Faces.push_back(std::move(face));
  return list;
}

// What an importing list takes: the entities that give coordinates, by type.
struct TTaken {
  int Points = 0, Vertices = 0, Lines = 0, Polylines = 0, LWPolylines = 0, Faces = 0;
  // Compares count by count, which lets a test state the whole outcome in one EXPECT_EQ.
  friend bool operator==(const TTaken&, const TTaken&) = default;
};

// GoogleTest finds this operator through the namespace of TTaken and prints named counts when a
// comparison fails.
std::ostream& operator<<(std::ostream& Out, const TTaken& T) {
  return Out << "points " << T.Points << ", vertices " << T.Vertices << ", lines " << T.Lines << ", polylines "
             << T.Polylines << ", lw polylines " << T.LWPolylines << ", faces " << T.Faces;
}

// Offers each entity to the selection through the method for its type. An empty result means
// refused, and the negated empty() adds 0 or 1, so entities are counted and not coordinates: the
// polyline with two points adds 1.
TTaken Take(const TListDXFEntities& List, IDXFImportEntities& Selection) {
  TTaken taken;
  for (const auto& e : List.Points) taken.Points += !Selection.ImportPoint(*e).empty();
  for (const auto& e : List.Vertices) taken.Vertices += !Selection.ImportVertex(*e).empty();
  for (const auto& e : List.Lines) taken.Lines += !Selection.ImportLine(*e).empty();
  for (const auto& e : List.PolyLines) taken.Polylines += !Selection.ImportPolyline(*e).empty();
  for (const auto& e : List.LWPolylines) taken.LWPolylines += !Selection.ImportLWPolyline(*e).empty();
  for (const auto& e : List.Faces) taken.Faces += !Selection.Import3DFace(*e).empty();
  return taken;
}

// Keeps the order of the rows, so comparing the result with a QStringList checks the order of the
// layers too.
QStringList Items(const QListWidget* List) {
  QStringList items;
  for (int i = 0; i < List->count(); ++i) items << List->item(i)->text();
  return items;
}

// The user clicks into the list and selects the item with this caption.
void Select(QListWidget* List, const QString& Caption) {
  // Selecting items from code does not move the focus, so the event is sent by hand; the dialog
  // turns its Move command round when a list is entered. sendEvent delivers it before returning,
  // hence before the selection below changes.
  QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
  QApplication::sendEvent(List, &focus);
  // Sets the state of every row, which drops an earlier selection. A caption that matches no row,
  // such as an empty one, leaves the list entered with nothing selected.
  for (int i = 0; i < List->count(); ++i) List->item(i)->setSelected(List->item(i)->text() == Caption);
}

}  // namespace

TEST(DlgImportDXF, OkWithEverythingTakesEveryEntityOfEveryLayer) {
  const auto drawing = Drawing();
  TDXFImportEntities selection;
  TDlgImportDXF dialog(drawing.get(), &selection, nullptr);
  dialog.SetEntityTypes({etPoint, etLine, et3DFace});
  // Layer 0 is not in the table, yet it is listed after the table's layers; "nodes" and
  // "ELEMENTS", which only entities use, are not.
  EXPECT_EQ(Items(dialog.lvValidLayers), QStringList({"NODES", "STRINGS", "0"}));
  EXPECT_TRUE(dialog.btnLayers->isChecked());
  EXPECT_EQ(dialog.pcPages->currentWidget(), dialog.tsLayers);
  // No layer is selected yet, so there is nothing to move.
  EXPECT_FALSE(dialog.actMove->isEnabled());
  SaveScreenshot(dialog, QStringLiteral("dxf-import-layers"));
  dialog.actEntities->trigger();
  EXPECT_EQ(dialog.pcPages->currentWidget(), dialog.tsEntities);
  SaveScreenshot(dialog, QStringLiteral("dxf-import-entities"));

  dialog.actOk->trigger();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(selection.ValidLayers, QStringList({"NODES", "STRINGS", "0"}));
  EXPECT_TRUE(selection.InvalidLayers.isEmpty());
  // The two points are on NODES and nodes; the vertex on layer 0, the three kinds of line on
  // STRINGS and the face on ELEMENTS add one each.
  EXPECT_EQ(Take(*drawing, selection), (TTaken{2, 1, 1, 1, 1, 1}));
}

TEST(DlgImportDXF, MovedLayersAreLeftOutWhateverTheirCase) {
  const auto drawing = Drawing();
  TDXFImportEntities selection;
  TDlgImportDXF dialog(drawing.get(), &selection, nullptr);
  dialog.SetEntityTypes({etPoint, etLine, et3DFace});
  dialog.show();
  Select(dialog.lvValidLayers, QStringLiteral("NODES"));
  EXPECT_TRUE(dialog.actMove->isEnabled());
  EXPECT_EQ(dialog.actMove->text(), QStringLiteral("Move ->"));
  dialog.actMove->trigger();
  EXPECT_EQ(Items(dialog.lvValidLayers), QStringList({"STRINGS", "0"}));
  EXPECT_EQ(Items(dialog.lvInvalidLayers), QStringList({"NODES"}));

  // Entering the other list turns the command round and clears the first selection.
  Select(dialog.lvValidLayers, QStringLiteral("STRINGS"));
  // The empty caption enters the list of invalid layers without selecting NODES there, so the
  // changes checked next come from the focus alone.
  Select(dialog.lvInvalidLayers, QString());
  EXPECT_EQ(dialog.actMove->text(), QStringLiteral("<- Move"));
  EXPECT_TRUE(dialog.lvValidLayers->selectedItems().isEmpty());
  SaveScreenshot(dialog, QStringLiteral("dxf-import-moved"));

  dialog.actOk->trigger();
  // Moving the single row NODES takes the points from 2 to 0, since the one on "nodes" goes with
  // it; the other counts stay at 1.
  EXPECT_EQ(selection.InvalidLayers, QStringList({"NODES"}));
  // DXF layer names ignore letter case: "nodes" is the same layer.
  EXPECT_EQ(Take(*drawing, selection), (TTaken{0, 1, 1, 1, 1, 1}));
}

TEST(DlgImportDXF, EntityTypesAndFaceOption) {
  const auto drawing = Drawing();
  TDXFImportEntities selection;
  TDlgImportDXF dialog(drawing.get(), &selection, nullptr);
  dialog.SetEntityTypes({etPoint, etLine, et3DFace});
  dialog.chkLWPolyline->setChecked(false);
  dialog.rbFaceElements->setChecked(true);
  // click() toggles the box as a user would, first off and then on. The face options follow it,
  // and the choice of elements made before must survive being disabled.
  dialog.chk3DFace->click();
  EXPECT_FALSE(dialog.rbFaceNodes->isEnabled());
  dialog.chk3DFace->click();
  EXPECT_TRUE(dialog.rbFaceNodes->isEnabled());
  dialog.actOk->trigger();
  EXPECT_EQ(selection.ImportFaceOption(), ifoElements);
  // Only the lightweight polyline drops to 0; the ordinary polyline has a check box of its own and
  // is still taken.
  EXPECT_EQ(Take(*drawing, selection), (TTaken{2, 1, 1, 1, 0, 1}));

  // The dialog shows a selection's choices when it is opened again.
  TDlgImportDXF again(drawing.get(), &selection, nullptr);
  // These states can only come from the selection, as nothing has been set on the second dialog.
  EXPECT_FALSE(again.chkLWPolyline->isChecked());
  EXPECT_TRUE(again.chkPolyline->isChecked());
  EXPECT_TRUE(again.rbFaceElements->isChecked());
}

TEST(DlgImportDXF, ALinesOnlyListDisablesPointsAndFaces) {
  const auto drawing = Drawing();
  TDXFImportEntities selection;
  TDlgImportDXF dialog(drawing.get(), &selection, nullptr);
  dialog.SetEntityTypes({etLine});
  // The casts give the braced list one element type; without them the different widget pointers
  // would not compile as a range.
  for (QWidget* w : {static_cast<QWidget*>(dialog.gbPoints), static_cast<QWidget*>(dialog.gb3DFaces),
                     static_cast<QWidget*>(dialog.chkPoint), static_cast<QWidget*>(dialog.chkVertex),
                     static_cast<QWidget*>(dialog.chk3DFace), static_cast<QWidget*>(dialog.rbFaceNodes)})
    EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
  // Being disabled is not enough: the boxes must also be unchecked, so that OK stores these types
  // as not wanted.
  EXPECT_FALSE(dialog.chkPoint->isChecked());
  EXPECT_FALSE(dialog.chk3DFace->isChecked());
  EXPECT_TRUE(dialog.chkLine->isEnabled() && dialog.chkLine->isChecked());
  dialog.actOk->trigger();
  EXPECT_EQ(Take(*drawing, selection), (TTaken{0, 0, 1, 1, 1, 0}));
}

TEST(DlgImportDXF, WithoutLayerTableOnlyLayerZeroIsListed) {
  const auto drawing = Drawing(false);
  TDXFImportEntities selection;
  TDlgImportDXF dialog(drawing.get(), &selection, nullptr);
  EXPECT_EQ(Items(dialog.lvValidLayers), QStringList({"0"}));
  // A null drawing is accepted and gives the same list as a drawing without a layer table.
  TDlgImportDXF none(nullptr, &selection, nullptr);
  EXPECT_EQ(Items(none.lvValidLayers), QStringList({"0"}));
}

TEST(DlgImportDXF, CancelLeavesTheSelectionAlone) {
  const auto drawing = Drawing();
  TDXFImportEntities selection;
  TDlgImportDXF dialog(drawing.get(), &selection, nullptr);
  dialog.show();
  Select(dialog.lvValidLayers, QStringLiteral("NODES"));
  dialog.actMove->trigger();
  dialog.chkPoint->setChecked(false);
  dialog.reject();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  // The dialog's own lists and boxes were changed above, so these values show that nothing reaches
  // the selection before OK. The layer lists stay empty, as OK is also what fills them.
  EXPECT_TRUE(selection.ImportPoints());
  EXPECT_TRUE(selection.InvalidLayers.isEmpty());
  EXPECT_TRUE(selection.ValidLayers.isEmpty());
}

// The installed dialog is what the DXF imports of node-list arrays show,
// with the entity groups the array takes.
TEST(DlgImportDXF, InstalledForListArrayImports) {
  const auto drawing = Drawing();
  InstallDXFImportDialog();
  TDXFImportEntities selection;
  bool seen = false;
  // Queued before the call below, because that call does not return until the dialog closes. The
  // timer fires inside the dialog's event loop, and the locals captured by reference are still
  // alive then.
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dialog = dynamic_cast<TDlgImportDXF*>(w); dialog && dialog->isVisible()) {
        // Proves that the checks here ran; if no dialog were found, they would be skipped without
        // a failure.
        seen = true;
        EXPECT_FALSE(dialog->chkPoint->isEnabled());
        EXPECT_TRUE(dialog->chkLine->isChecked());
        SaveScreenshot(*dialog, QStringLiteral("dxf-import-lines"));
        // Closes the dialog, which lets ShowDXFImportDialog return true.
        dialog->actOk->trigger();
      }
  });
  EXPECT_TRUE(ShowDXFImportDialog(drawing.get(), selection, {etLine}));
  EXPECT_TRUE(seen);
  EXPECT_FALSE(selection.ImportPoints());
  // The installed dialog outlives the test that installed it, so it is removed here; with none
  // installed, the call reports false and shows nothing.
  SetDXFImportDialog(nullptr);
  EXPECT_FALSE(ShowDXFImportDialog(drawing.get(), selection, {etLine}));
}
