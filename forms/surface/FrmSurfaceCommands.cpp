// The actions of the value, display, surface-level and volume commands:
// their captions, menus and handlers (the dialogs that ask before a command
// method runs live here too).
#include <QInputDialog>
#include <QMenu>

#include "core/IntervalShading.h"
#include "core/Platform.h"
#include "core/ValueArray.h"
#include "forms/surface/ui/DlgDataVolElev.h"
#include "forms/surface/ui/DlgNodeElevation.h"
#include "forms/surface/ui/DlgValueArray.h"
#include "forms/surface/ui/FrmGridSurface.h"
#include "views/GridData.h"
#include "forms/surface/FrmSurface.h"
#include "forms/surface/FrmSurfaceWorking.h"
#include "geometry/ListNode3DLine.h"
#include "render/GLRenderSphere.h"
#include "surface/ArraySurface.h"
#include "surface/BreakLineList.h"
#include "surface/ListElementSurface.h"
#include "views/View.h"

// Bundles the form's delete and colour operations as callbacks for TDlgValueArray, so the dialog
// can act on value sets without knowing the form. The lambdas capture this, so the form must
// outlive a dialog that holds them. DeleteIndex passes DeleteValue's result back; the other two
// return nothing.
TValueActions TFrmSurface::GetValueActions() {
  TValueActions actions;
  actions.DeleteIndex = [this](int Index) { return DeleteValue(Index); };
  actions.DeleteAll = [this] { DeleteAllValues(); };
  actions.SetIndexColour = [this](int Index) { SetValueIndexColour(Index); };
  return actions;
}

// Opens the shading editor for one value set. A negative index is how callers pass on "no set
// chosen", and it returns before the array is touched, as does a set without shading data.
void TFrmSurface::SetValueIndexColour(int Index) {
  TListNodeSurface* nodes = GetActiveNodes();
  if (Index < 0 || !nodes) return;
  TIntervalShading* shading = nodes->ValueArray->GetIntervalData(Index);
  if (!shading) return;
  // The editor gets two callbacks: one supplies the range of the set it is asked about, the other
  // redraws the surface. Both use the nodes and form in place, so neither may go away while the
  // editor runs.
  shading->Edit(Index, [nodes](int I) { return nodes->ZRange(I); }, [this] { glSetDataSurface(); });
  // Redraws once more when Edit returns, and skips that when there are no elements to shade.
  if (const ISurfacePtr surface = GetActiveSurface(); surface && surface->HasElements()) glSetDataSurface();
}

// Asks for a descriptor, then copies the elevations into a value set. The ok flag is what
// separates a cancelled prompt from an accepted empty text, since both come back as an empty
// string.
void TFrmSurface::actValueCopyElevExecute() {
  if (!GetActiveNodes()) return;
  bool ok = false;
  const QString descriptor =
      QInputDialog::getText(this, QStringLiteral("Desciptor"), QStringLiteral("Value Descriptor"), QLineEdit::Normal,
                            QString(), &ok);
  // This question follows a cancelled prompt only. Accepting the prompt with no text goes straight
  // on, and answering mrOk here continues without a descriptor; any other answer ends the command.
  if (!ok && MessageDlg(QStringLiteral("Do you want to proceed with no desciptor?"), mtWarning, {mbOK, mbCancel}) !=
                 mrOk)
    return;
  CopyElevationsToValues(ok ? descriptor : QString());
}

// The dialog picks the set and its index goes directly to CopyValuesToElevations. The callbacks
// also let the user delete or recolour sets while choosing.
void TFrmSurface::actValueCopyValueExecute() {
  CopyValuesToElevations(TDlgValueArray::GetValueIndex(GetValueActions(), GetActiveSurface()));
}

// Deletes the set picked in the dialog, then drops the surface's current value index and rebuilds
// the shading intervals. The surface pointer is held for the whole method, so the later calls act
// on the same surface the dialog showed.
void TFrmSurface::actDeleteValueExecute() {
  const ISurfacePtr surface = GetActiveSurface();
  if (!surface || !GetActiveNodes() || !GetActiveNodes()->ValueArray) return;
  DeleteValue(TDlgValueArray::GetValueIndex(GetValueActions(), surface));
  // Indexes are positions in the value array, so one kept across a delete could name another set
  // or lie past the end. -1 selects none.
  surface->SetValueIndex(-1);
  // The intervals depend on the value index, so they are rebuilt after it is reset and before the
  // repaint draws with them.
  SetGLInterval();
  Repaint();
}

// Runs the value manager. Deletes and colour changes happen inside the dialog through
// GetValueActions, so what is left to do here is to refresh the shading and mark the data if the
// dialog reports a change.
void TFrmSurface::actValueManageExecute() {
  const ISurfacePtr surface = GetActiveSurface();
  TListNodeSurface* nodes = GetActiveNodes();
  if (!surface || !nodes || !nodes->HasValues()) return;
  TDlgValueArray dialog(this, GetValueActions(), surface);
  // A set ShowModalHook takes the place of exec, so the dialog can be driven without a modal loop.
  // DataChanged is read afterwards on both paths, which works because the dialog is a local that
  // outlives either call.
  if (TDlgValueArray::ShowModalHook)
    TDlgValueArray::ShowModalHook(dialog);
  else
    dialog.exec();
  if (dialog.DataChanged()) {
    SetGLInterval();
    SetDataChanged(true);
  }
}

// Recolours a value set picked by the user. Without value sets it returns quietly; with sets but
// no choice it says that one is required.
void TFrmSurface::actSetValueColourExecute() {
  TListNodeSurface* nodes = GetActiveNodes();
  if (!nodes || !nodes->HasValues()) return;
  const int index = TDlgValueArray::GetValueIndex(GetValueActions(), GetActiveSurface());
  if (index < 0) {
    MessageDlg(QStringLiteral("A value set is required."), mtWarning, {mbOK});
    return;
  }
  SetValueIndexColour(index);
  SetDataChanged(true);
}

// Makes the picked value set the one used for shading. The order matters: the index is stored
// first, SetGLInterval then works from it, and glSetDataSurface comes last so that the drawing
// data is built with the new intervals. The data is not marked as changed here.
void TFrmSurface::actValueColourUseExecute() {
  const ISurfacePtr surface = GetActiveSurface();
  TListNodeSurface* nodes = GetActiveNodes();
  if (!surface || !nodes || !nodes->HasValues()) return;
  surface->SetValueIndex(TDlgValueArray::GetValueIndex(GetValueActions(), surface));
  SetGLInterval();
  glSetDataSurface();
}

// Edits the shading held by the elements themselves, not that of a value set. The -1 passed to
// Edit stands where SetValueIndexColour passes a set's index.
void TFrmSurface::ElementsColourMenuClick() {
  TListElementSurface* elements = GetActiveElements();
  TListNodeSurface* nodes = GetActiveNodes();
  if (!elements || !nodes || !elements->ElementOptions()->IntervalData) return;
  elements->ElementOptions()->IntervalData->Edit(-1, [nodes](int I) { return nodes->ZRange(I); },
                                                 [this] { glSetDataSurface(); });
  glSetDataSurface();
}

// Sets the state of the shading menu just before it opens. Leaving the pointers null while work
// runs makes the tests below come out false without reading the lists.
void TFrmSurface::mniSurfaceShadingClick() {
  // While work runs its task may be changing the active surface's lists:
  // they are not asked, and the items stay off.
  const bool idle = !GetWorking();
  TListNodeSurface* nodes = idle ? GetActiveNodes() : nullptr;
  TListElementSurface* elements = idle ? GetActiveElements() : nullptr;
  const bool values = nodes && nodes->HasValues();
  // The shading is that of the current value set, so it can be null even when the surface has
  // sets; both mode items are then off and unchecked.
  const TIntervalShading* shading = values ? nodes->ValueArray->GetIntervalData(nodes->ValueIndex()) : nullptr;
  const bool byValue = shading && shading->Option == ioElevation;
  // The mode in use is checked and disabled, and the other one is offered. With Option at
  // ioElevation, Elevation is checked and greyed while Depth can be clicked; with another option
  // it is the reverse.
  mniShadingValueElevation->setEnabled(shading && !byValue);
  mniShadingValueElevation->setChecked(byValue);
  mniShadingValueDepth->setEnabled(byValue);
  mniShadingValueDepth->setChecked(shading && !byValue);
  for (const char* name : {"actValueColourUse", "actSetValueColour", "mniShadingSurfaceToValue"})
    Action(name)->setEnabled(values && !GetWorking());
  Action("actAutoShading")->setEnabled(elements && elements->Count() > 0 && !GetWorking());
}

void TFrmSurface::mnuSurfaceModelValuesClick() {
  // The value commands sit in the Surface menu itself: opening it enables
  // those that need a value set only when the active surface has one, as
  // the value items' own menu does, and the colour items as the shading
  // menu does. The value group's own state is its first member's.
  TListNodeSurface* nodes = GetWorking() ? nullptr : GetActiveNodes();
  const bool values = nodes && nodes->HasValues();
  // actValueCopyElev is left out of the loop below on purpose of this test: its state is read, not
  // written. Reading one of the looped actions instead would let a single opening without values
  // keep the group off at later openings.
  const bool group = Action("actValueCopyElev")->isEnabled();
  for (const char* name : {"actValueCopyValue", "actDeleteAllValues", "actDeleteValue", "actValueManage"})
    Action(name)->setEnabled(group && values);
  for (const char* name : {"actValueColourUse", "actSetValueColour"}) Action(name)->setEnabled(values && !GetWorking());
}

// Brings the grid pop-up's Elements menu into line with the active surface each time it opens, so
// marks flipped by a click or changed elsewhere are corrected here. Without elements the four
// display items are disabled and their old marks are left alone.
void TFrmSurface::ElementsVisualMenuClick() {
  TListElementSurface* elements = GetActiveElements();
  TListNodeSurface* nodes = GetActiveNodes();
  for (QAction* item : {ElementsVisibleMenu, mnuElementBorderVisible, ElevationShadingMenu, ElementsContoursVisibleMenu})
    item->setEnabled(elements);
  if (elements) {
    const TElementDrawOptions options = elements->ElementOptions()->Options;
    ElementsVisibleMenu->setChecked(elements->GetVisible());
    mnuElementBorderVisible->setChecked(options.Contains(epElement));
    ElevationShadingMenu->setChecked(options.Contains(epFill));
    ElementsContoursVisibleMenu->setChecked(options.Contains(epContour));
  }
  // The colour commands need value sets, not elements, so they are set apart from the four items
  // above and also go off while work runs.
  const bool values = !GetWorking() && nodes && nodes->HasValues();
  for (const char* name : {"actUseModelElevationColour", "actSetValueColour", "actValueColourUse"})
    Action(name)->setEnabled(values);
}

// ======== Commands that ask for surfaces, kinds or values first

void TFrmSurface::actTINVolumeExecute() {
  if (!Surfaces || Surfaces->Count() < 2) {
    MessageDlg(QStringLiteral("Two surfaces are required to calculate fill volumes."), mtInformation, {mbOK});
    return;
  }
  // The dialog fills this object through a raw pointer. It is owned here because TINVolume takes
  // it over at the end.
  auto data = std::make_unique<TDataVolElev>();
  {
    TDlgDataVolElev dialog(data.get(), Surfaces, this);
    // Accepting the dialog is not enough: the data must also report itself valid. The inner scope
    // destroys the dialog before the data it points to is moved away.
    if (dialog.exec() != QDialog::Accepted || !data->Valid()) return;
  }
  TINVolume(std::move(data));
}

// Serves both grid volume commands. With InArea the user first picks an area line, and grid points
// are then tested against it; otherwise the test stays an empty function, which GetGridVolume must
// check for before calling.
void TFrmSurface::GridVolumeCommand(bool InArea) {
  if (!Surfaces || Surfaces->Count() < 2) {
    MessageDlg(QStringLiteral("At least two surface models are required to calculate fill volumes."), mtInformation,
               {mbOK});
    return;
  }
  std::function<bool(const TCoOrd&)> test;
  if (InArea) {
    TListNode3DLine* area = GetUserLine(Action("actAreaLines"));
    // A line that does not form an area has no inside to test, so the command ends before the
    // surfaces are asked for.
    if (!area || !area->IsArea()) return;
    // Points on the boundary count as inside, because just ieOut is refused. The lambda keeps the
    // pointer and not a copy, so the line has to stay alive for as long as the test can be called.
    test = [area](const TCoOrd& CoOrd) { return area->PointInArea(CoOrd) != ieOut; };
  }
  const std::unique_ptr<TDataSurfacesGrid> data = TDlgSurfaceGrid::SurfacesGrid(Surfaces, this);
  if (!data) return;
  GetGridVolume(data->Surface[0], data->Surface[1], data->Spacing, test);
}

// Asks for the grid settings and generates the nodes. The callback lets the dialog add a surface
// to the view while it is still open; the GL context is made current first because the surface is
// being added to the drawing.
void TFrmSurface::actGridExecute() {
  TGridDataSurface grid;
  const bool ok = TFrmGridSurface::Execute(grid, Surfaces, StringArray, [this](const ISurfacePtr& Surface) {
    GLView->MakeCurrent();
    RDDTM->AddGraphData(Surface);
    GetListBoxItems();
  }, this);
  if (ok) {
    // A boundary chosen in the dialog wins. Otherwise the user is asked for an area line, and the
    // field stays null if none is picked.
    if (!grid.Boundary) grid.Boundary = GetUserLine(Action("actAreaLines"));
    GenerateGridNodes(grid);
  }
  // Also reached after a cancel, since the callback may already have added a surface that the grid
  // and view should reflect.
  RefreshDataGrid();
  Repaint();
}

void TFrmSurface::actModelMergeExecute() {
  const std::optional<TDlgSurfaceMerge::TChoice> choice = TDlgSurfaceMerge::Execute(Surfaces, this);
  // The destination goes before the source in this call; swapping the two would merge in the wrong
  // direction.
  if (choice) MergeSurfaces(choice->MergeType, choice->Destination, choice->Source);
  else SetDataChanged(true);
}

// Collects two surfaces and the output options, then intersects them. The dialog writes into the
// two locals through pointers, so they are declared outside its scope and read once it has closed.
void TFrmSurface::actSurfaceIntersectionExecute() {
  TDataSurfaces pair;
  TDataSurfaceIntersection options;
  {
    TDlgDataSurfaceIntersection dialog(
        [this](const ISurfacePtr& Surface) {
          GetListBoxItems();
          GLView->MakeCurrent();
          RDDTM->AddGraphData(Surface);
        },
        &pair, &options, Surfaces, this);
    dialog.SetLabels({QStringLiteral("First Surface"), QStringLiteral("Second Surface")});
    if (dialog.exec() != QDialog::Accepted || !pair.Valid()) return;
  }
  // The surface in the options counts only when SurfaceAdd is set. A null pointer tells
  // SurfaceIntersection that no surface is to receive the result.
  SurfaceIntersection(pair.Surface[0], pair.Surface[1], options.MinOffset, options.StringsAdd,
                      options.SurfaceAdd ? options.Surface : nullptr);
}

// Asks first which kinds of data to scale, one bit for each kind, and stops if none is set. The
// factors start at 1, 1, 1, which changes nothing, so the user edits just the axes wanted; a
// cancel gives no factors and no scaling.
void TFrmSurface::actDataScaleExecute() {
  const std::bitset<256> kinds = GetDataTypes();
  if (kinds.none()) return;
  const std::optional<TCoOrd> factors = TDlgCoOrd::Execute(this, TCoOrd(1, 1, 1), QStringLiteral("Scale Data"),
                                                           QStringLiteral("x Scale"), QStringLiteral("y Scale"),
                                                           QStringLiteral("z Scale"));
  if (factors) ScaleData(kinds, *factors);
}

// Like scaling, but AskTranslation fills the offset and reports by its result whether to go on.
void TFrmSurface::actDataTranslateExecute() {
  const std::bitset<256> kinds = GetDataTypes();
  if (kinds.none()) return;
  TCoOrd offset;
  if (AskTranslation(offset)) TranslateData(kinds, offset);
}

// Both ID copy commands come here, and the flag picks the direction. soAllowDuplicate lets the
// same surface be source and destination, so elevations and values can be copied within one
// surface.
void TFrmSurface::ValueCopyIDCommand(bool ElevationsToValues) {
  const std::unique_ptr<TDataSurfaces> pair = TDlgSurfaces::Surfaces(
      {QStringLiteral("Source Surface"), QStringLiteral("Destination Surface")}, {soAllowDuplicate}, Surfaces);
  if (!pair || !pair->Valid()) return;
  if (ElevationsToValues)
    CopyElevationsToIDValues(pair->Surface[0], pair->Surface[1]);
  else
    CopyValuesToIDElevations(pair->Surface[0], pair->Surface[1]);
}

// Connects the commands and builds their menus. It must run once, after the form's own actions and
// menus exist: it looks actions up by name and inserts beside mniSMVolumes, and a second run would
// connect the handlers twice and add the menus again.
void TFrmSurface::WireSurfaceCommands() {
  const auto command = [this](QAction* Item, std::function<void()> Command) {
    connect(Item, &QAction::triggered, this, [this, Command] {
      // BeforeCommand runs ahead of the handler inside RunCommand, so commands wired here share
      // the same preparation. The inner lambda refers to the stored Command instead of copying it,
      // so RunCommand has to call it before returning.
      RunCommand([this, &Command] {
        BeforeCommand();
        Command();
      });
    });
  };
  // Actions made hidden until their commands existed: captions, then built.
  const auto built = [this, command](const char* Name, const QString& Caption, const QString& Hint,
                                     std::function<void()> Command) {
    QAction* item = Action(Name);
    item->setText(Caption);
    // An empty hint leaves the tips the action already has.
    if (!Hint.isEmpty()) item->setStatusTip(Hint), item->setToolTip(Hint);
    // The action now has a handler, so its name leaves the set of unbuilt ones.
    FUnbuilt.remove(Name);
    command(item, std::move(Command));
    return item;
  };
  built("actValueCopyElev", "Copy Elevations to Values...", "Copy Elevations to Values", [this] { actValueCopyElevExecute(); });
  built("actValueCopyValue", "Copy Values to Elevations...", "Copy Values to Elevations",
        [this] { actValueCopyValueExecute(); });
  built("actDeleteValue", "Delete Value(s)...", "Delete Value Set", [this] { actDeleteValueExecute(); });
  built("actDeleteAllValues", "Clear/Delete All Values", "Delete All Values", [this] { DeleteAllValues(); });
  built("actValueManage", "Manage Values...", "Manage Values", [this] { actValueManageExecute(); });
  built("actSetValueColour", "Set Value Colour...", "Set the elevations and colours for a value set",
        [this] { actSetValueColourExecute(); });
  built("actValueColourUse", "Use Value Colour...", "Select the value set to use for shading",
        [this] { actValueColourUseExecute(); });
  built("actUseModelElevationColour", "Use Model Elevation Colour", QString(), [this] { UseModelElevationColour(); });
  built("actAutoShading", "Auto Shading", QString(), [this] { AutoShading(); });
  built("actAreas", "Areas", QString(), [this] { actAreasExecute(); });
  built("actTINVolume", "TIN Volume", "Calculate TIN Volume", [this] { actTINVolumeExecute(); });
  built("actGridVolume", "Grid Volume", "Calculate Grid Volume", [this] { GridVolumeCommand(false); });
  built("actGridAreaVolume", "Grid Area Volume", "Calculate Grid Area Volume", [this] { GridVolumeCommand(true); });
  built("actGrid", "Generate Grid", "Generate a grid using the existing surface", [this] { actGridExecute(); });
  built("actModelMerge", "Merge Surface Models", "Merge Surfaces", [this] { actModelMergeExecute(); });
  built("actSurfaceIntersection", "Intersection", "Surface Intersection", [this] { actSurfaceIntersectionExecute(); });
  built("actDataScale", "Scale", QString(), [this] { actDataScaleExecute(); });
  built("actDataTranslate", "Translate", QString(), [this] { actDataTranslateExecute(); });
  built("actValueCopyElevID", "Copy Elevations to ID Values...", "Copy Elevations to Identified Node Values",
        [this] { ValueCopyIDCommand(true); });
  built("actValueCopyValueID", "Copy Values to ID Elevations...", "Copy Values to Identified Node Elevations",
        [this] { ValueCopyIDCommand(false); });
  built("actImperialToMetric", "Imperial to Metric", "Convert Imperial Units to Metric Units",
        [this] { ConvertUnits(true); });
  built("actMetricToImperial", "Metric to Imperial", "Convert Metric Units to Imperial Units",
        [this] { ConvertUnits(false); });

  // Commands new to the menus.
  const auto make = [this, command](const char* Name, const QString& Caption, const QString& Hint,
                                    std::function<void()> Command) {
    // Unlike built, this creates the action, so there is no entry in FUnbuilt to remove.
    QAction* item = MakeAction(Name, Caption, Hint);
    command(item, std::move(Command));
    return item;
  };
  QAction* slope = make("actSlopeAnalysis", "Slope Analysis",
                        "Calculate the surface model areas based on upper and lower bound slopes.",
                        [this] { actSlopeAnalysisExecute(); });
  QAction* boundaryString = make("actBoundaryToString", "Copy to String", QString(), [this] { BoundaryToStrings(); });
  QAction* showActive = make("actShowActiveModelBreakLines", "Show - Active Surface", "Show all break lines",
                             [this] { ShowBreakLines(false); });
  QAction* showAll = make("actShowAllBreakLines", "Show - All", "Show all break lines", [this] { ShowBreakLines(true); });
  QAction* deleteActive =
      make("actDeleteActiveModelBreakLines", "Delete - Active Surface", QString(), [this] { DeleteActiveBreakLines(); });
  QAction* deleteAll = make("actDeleteAllBreakLines", "Delete - All", "Delete all break lines", [this] { DeleteAllBreakLines(); });
  QAction* regenerate =
      make("actRegenerateModelBoundary", "Regenerate", QString(), [this] { RegenerateModelBoundary(); });
  QAction* showBoundary = make("actShowModelBoundary", "Show", QString(), [this] { ShowModelBoundary(); });
  // The surface's elevation shading copied into the current value set's.
  QAction* shadingToValue = make("mniShadingSurfaceToValue", "Copy Surface Shading to Value Shading", QString(),
                                 [this] { UseModelElevationColour(); });

  // Surface menu: shading, break lines, boundary, slopes, areas.
  QMenu* shading = new QMenu(QStringLiteral("Shading"), this);
  shading->addAction(Action("actAutoShading"));
  // The two mode items are kept in members because mniSurfaceShadingClick updates them at each
  // opening.
  mniShadingValueDepth = shading->addAction(QStringLiteral("Value Shading Mode - Depth"));
  mniShadingValueElevation = shading->addAction(QStringLiteral("Value Shading Mode - Elevation"));
  mniShadingValueElevation->setStatusTip(QStringLiteral("Toggle elevation value shading mode"));
  // Qt flips a checkable item's mark when it is clicked. The next opening sets the mark again from
  // the shading's real option.
  for (QAction* item : {mniShadingValueDepth, mniShadingValueElevation}) item->setCheckable(true);
  command(mniShadingValueDepth, [this] { SetValueShadingDepth(true); });
  command(mniShadingValueElevation, [this] { SetValueShadingDepth(false); });
  shading->addAction(Action("actValueColourUse"));
  shading->addAction(Action("actSetValueColour"));
  shading->addAction(shadingToValue);
  connect(shading, &QMenu::aboutToShow, this, [this] { mniSurfaceShadingClick(); });
  QMenu* breakLines = new QMenu(QStringLiteral("Break Lines"), this);
  for (QAction* item : {showActive, showAll, deleteActive, deleteAll}) breakLines->addAction(item);
  // Items that would find no break line to show or delete are off.
  connect(breakLines, &QMenu::aboutToShow, this, [this, showActive, showAll, deleteActive, deleteAll] {
    const auto has = [](const ISurfacePtr& Surface) {
      return Surface && Surface->GetBreakLines() && Surface->GetBreakLines()->Count() > 0;
    };
    // A task may be growing a surface's break lines (a merge copies them).
    const bool idle = !GetWorking();
    bool any = false;
    // The idle test stands first in the loop condition, so no surface is looked at while a task
    // runs.
    for (int i = 0; idle && Surfaces && i < Surfaces->Count(); ++i) any = any || has(Surfaces->GetSurface(i));
    const bool active = idle && has(GetActiveSurface());
    showActive->setEnabled(idle && active);
    deleteActive->setEnabled(idle && active);
    showAll->setEnabled(idle && any);
    deleteAll->setEnabled(idle && any);
  });
  QMenu* boundary = new QMenu(QStringLiteral("Boundary"), this);
  boundary->addAction(showBoundary);
  boundary->addAction(regenerate);
  boundary->addAction(boundaryString);
  // Everything inserted before this same action lands after the previous insertion, so the menu
  // reads Shading, Break Lines, Boundary, Slope Analysis, Areas, and then the volumes.
  QAction* before = mniSMVolumes->menuAction();
  for (QMenu* sub : {shading, breakLines, boundary}) mnuSurfaceModel->insertMenu(before, sub);
  mnuSurfaceModel->insertAction(before, slope);
  mnuSurfaceModel->insertAction(before, Action("actAreas"));
  connect(mnuSurfaceModel, &QMenu::aboutToShow, this, [this] { mnuSurfaceModelValuesClick(); });
  // SetSurfaceCommandsVisible goes through this list. A new action or submenu made above has to be
  // added here too, or it stays visible when the surface commands are hidden.
  FSurfaceCommandsVisible = {slope, boundaryString, showActive, showAll, deleteActive, deleteAll, regenerate,
                             showBoundary, shadingToValue, shading->menuAction(), breakLines->menuAction(), boundary->menuAction()};

  // The grid's pop-up "Elements".
  ElementsVisualMenu = new QMenu(QStringLiteral("Elements"), this);
  ElementsVisibleMenu = ElementsVisualMenu->addAction(QStringLiteral("Visible"));
  mnuElementBorderVisible = ElementsVisualMenu->addAction(QStringLiteral("Border Visible"));
  ElevationShadingMenu = ElementsVisualMenu->addAction(QStringLiteral("Elevation Shading"));
  ElementsContoursVisibleMenu = ElementsVisualMenu->addAction(QStringLiteral("Contours Visible"));
  // Numbers the four display items in list order: Visible 0, Border Visible 1, Elevation Shading
  // 2, Contours Visible 3. ToggleElementOption receives that number, so reordering the list
  // changes what a click toggles. The lambda copies it, so later increments do not reach it.
  int option = 0;
  for (QAction* item : {ElementsVisibleMenu, mnuElementBorderVisible, ElevationShadingMenu, ElementsContoursVisibleMenu}) {
    item->setCheckable(true);
    command(item, [this, option] { ToggleElementOption(option); });
    ++option;
  }
  ElementsColourMenu = ElementsVisualMenu->addAction(QStringLiteral("Colour"));
  command(ElementsColourMenu, [this] { ElementsColourMenuClick(); });
  ElementsVisualMenu->addSeparator();
  ElementsVisualMenu->addAction(Action("actUseModelElevationColour"));
  ElementsVisualMenu->addAction(Action("actSetValueColour"));
  ElementsVisualMenu->addAction(Action("actValueColourUse"));
  AutoShading2 = ElementsVisualMenu->addAction(QStringLiteral("Auto Shading"));
  command(AutoShading2, [this] { AutoShading(); });
  connect(ElementsVisualMenu, &QMenu::aboutToShow, this, [this] { ElementsVisualMenuClick(); });
  pmDataGrid->addMenu(ElementsVisualMenu);
}

// Shows or hides the surface menus and the actions listed by WireSurfaceCommands. Submenus are
// hidden through their menu action, which is the entry seen in the parent menu.
void TFrmSurface::SetSurfaceCommandsVisible(bool Value) {
  mnuSurfaceModel->menuAction()->setVisible(Value);
  for (QAction* item : FSurfaceCommandsVisible) item->setVisible(Value);
  // The units submenu has no member of its own, so it is found through the first object the action
  // was added to. The empty test is needed before first(), and the cast skips an object that is
  // not a menu.
  if (QAction* units = Action("actImperialToMetric"); units && !units->associatedObjects().isEmpty())
    if (auto* menu = qobject_cast<QMenu*>(units->associatedObjects().first())) menu->menuAction()->setVisible(Value);
  // The pop-up is created in WireSurfaceCommands, so the pointer is tested in case this runs
  // earlier.
  if (ElementsVisualMenu) ElementsVisualMenu->menuAction()->setVisible(Value);
}
