// The string commands of the "Strings" menu and the survey commands: open
// and close, drape, extend to the surface, long and cross sections, join,
// offset strings, node interpolation, toe points, surface slope, the join
// (measuring) tool and the projection and coordinate windows.
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <cmath>
#include <limits>

#include "core/Platform.h"
#include "core/SysUtils.h"
#include "core/Undo.h"
#include "core/ui/DlgValue.h"
#include "exchange/ProjectionDatabase.h"
#include "exchange/ui/FrmSetMapProjection.h"
#include "forms/surface/DlgJoin.h"
#include "forms/surface/DlgStrings.h"
#include "forms/surface/FrmSurface.h"
#include "forms/surface/FrmSurfaceWorking.h"
#include "forms/surface/FrmUTM.h"
#include "forms/surface/FrmXSection.h"
#include "render/GLRenderSphere.h"
#include "surface/ArraySurface.h"
#include "surface/CrossSection.h"
#include "surface/DTMStrings.h"
#include "surface/ListElementSurface.h"
#include "surface/Section.h"
#include "views/DlgSurface.h"
#include "views/FrmProjections.h"
#include "views/FrmSection.h"
#include "views/View.h"
#include "waterplanes/ModelDataSurface.h"

namespace surface_strings {

// The commands here take their strings from picks in the view, ask for a surface or values in
// dialogs where needed, and hand the result to a method that changes the model and refreshes its
// graphics. The GL context is made current before render data is rebuilt, added or removed. Picks
// run a nested event loop, so windows can close and state can change while a command is suspended.
// ConnectStringActions ties the commands to the form's actions and sends each through RunCommand
// and BeforeCommand.
const QString NoStrings = QStringLiteral("No strings are visible and/or defined.");
const QString SelectHint = QStringLiteral("Select String on DTM...");

// Aliasing an empty shared_ptr gives a pointer with no control block, so it never deletes Render.
// The real owner must keep the object alive for as long as the scene refers to it; RemoveString
// therefore takes a string out of the scene before deleting it.
std::shared_ptr<IRender> UnownedRender(IRender* Render) {
  return std::shared_ptr<IRender>(std::shared_ptr<IRender>(), Render);
}

// At the surface: within the larger of 1e-12 and 1e-12 of the smaller
// magnitude.
bool AtSurface(double Elevation, double SurfaceElevation) {
  // NaN on either side, such as a node for which the surface gives no elevation, counts as not at
  // the surface.
  if (std::isnan(Elevation) || std::isnan(SurfaceElevation)) return false;
  // For 250 and 300 the tolerance is 2.5e-10, from the smaller magnitude. Near zero the relative
  // part vanishes and the floor of 1e-12 takes over.
  const double tolerance = std::max(1e-12, 1e-12 * std::min(std::fabs(Elevation), std::fabs(SurfaceElevation)));
  return std::fabs(Elevation - SurfaceElevation) <= tolerance;
}

}  // namespace surface_strings

using namespace surface_strings;
using FrmSurfaceHelpers::TWorking;

bool TFrmSurface::ExecuteDialog(QDialog& Dialog) { return Dialog.exec() == QDialog::Accepted; }

// The dialog is handed a pointer to Data as well as its alignment, so callers check Data.Valid()
// after this returns, not before.
ISurfacePtr TFrmSurface::GetXSectionSurface(TXSectionData& Data) {
  return TDlgXSectionData::Surface(Data.Alignment, &Data, Surfaces);
}

// ======== Open / close

void TFrmSurface::mnuStringsClick() {
  // Runs each time the menu is about to open. The neutral caption is set first and stays unless
  // the strings page is shown and has an active string, whose state then names the item.
  QAction* closed = Action("actStringClosed");
  closed->setText(QStringLiteral("Open/Close String"));
  // Join picks two strings in the view: with none there is nothing to pick,
  // and the item would do nothing. The group's own state is its sibling's.
  Action("actStringJoin")->setEnabled(closed->isEnabled() && StringArray && StringArray->HasStrings());
  if (!StringArray || !StringArray->StringsHaveNodes(false) || !Action("actStrings")->isChecked()) return;
  if (TDTMString* active = StringArray->ActiveData())
    closed->setText(active->Closed() ? QStringLiteral("Open String") : QStringLiteral("Close String"));
}

void TFrmSurface::actStringClosedExecute() {
  if (!StringArray || !StringArray->ActiveData()) {
    MessageDlg(NoStrings, mtInformation, {mbOK});
    return;
  }
  // With a string in the data list the active string is toggled without a pick. The cast serves
  // only as a test of what is shown; otherwise the user picks a string below.
  if (auto* shown = dynamic_cast<TDTMString*>(DataList())) {
    Open_CloseString(StringArray->ActiveData());
    (void)shown;
    return;
  }
  if (!StringArray->StringsHaveNodes(false)) {
    MessageDlg(NoStrings, mtInformation, {mbOK});
    return;
  }
  if (TDTMString* string = SelectString(QPoint(), true, SelectHint)) Open_CloseString(string);
}

// ======== Drape and extend

void TFrmSurface::DrapeString(TDTMString* String) {
  // A null string is accepted and does nothing, so callers can pass the result of a cancelled pick
  // straight in.
  const ISurfacePtr surface = GetActiveSurface();
  if (!String || !surface) return;
  IUpdateUIPtr progress = GetUpdateUI(false, nullptr);
  try {
    surface->Drape(*String, progress);
  } catch (const std::exception&) {
    // A failure is reported but does not return: nodes may already have moved, so the graphics and
    // grid are refreshed either way.
    MessageDlg(QStringLiteral("An error occurred while draping the string to the surface."), mtError, {mbOK});
  }
  GLView->MakeCurrent();
  String->glResetData();
  Repaint();
  RefreshDataGrid();
}

void TFrmSurface::actStringDrapeExecute() {
  if (!GetActiveElements()) return;
  // The scope opens before the pick and lasts until draping has finished, so the form counts as
  // working during both.
  TWorking working(*this);
  DrapeString(SelectString(QPoint(), true, SelectHint));
}

// Moves on one end of an open string until it meets the active surface. The end is chosen by
// elimination: an end already at the surface stays, and the user is asked only when neither is.
void TFrmSurface::ExtendStringToSurface(TDTMString* String) {
  const ISurfacePtr surface = GetActiveSurface();
  TListElementSurface* elements = GetActiveElements();
  if (!String || !surface || !elements) return;
  const QString cannot = QStringLiteral("The string cannot be extended.");
  if (String->Closed()) {
    MessageDlg(QStringLiteral("Closed strings cannot be extended."), mtError, {mbOK});
    return;
  }
  if (String->Count() < 2) {
    MessageDlg(QStringLiteral("At least two nodes are required to extend the string."), mtWarning, {mbOK});
    return;
  }
  TNode3D* s = String->GetNode(0);
  TNode3D* e = String->GetNode(String->Count() - 1);
  // Ends within 1e-4 of each other are treated as the same point and refused, though the string is
  // not flagged closed.
  if (s->CoIncident(e->CoOrd, 1e-4)) {
    MessageDlg(QStringLiteral("The start and end nodes are coincident.") + QLatin1Char('\n') + cannot, mtError, {mbOK});
    return;
  }
  const bool startAt = AtSurface(s->CoOrd.z, surface->Elevation(s->CoOrd));
  const bool endAt = AtSurface(e->CoOrd.z, surface->Elevation(e->CoOrd));
  TNode3D* extend = nullptr;
  if (startAt && endAt) {
    MessageDlg(QStringLiteral("The string start and end elevations are at the surface elevation.") + QLatin1Char('\n') +
                   cannot,
               mtInformation, {mbOK});
  } else if (startAt || endAt) {
    // Exactly one end is at the surface here, so the other is the one to extend and no click is
    // needed.
    extend = startAt ? e : s;
  } else {
    const TCoOrd click = GetCoOrd(QStringLiteral("Click close the string end you want to extend..."));
    // A cancelled click ends the command: nothing is moved.
    if (!std::isnan(click.x) && !std::isnan(click.y)) {
      // Nearness is measured in plan only; the click's z may be NaN and is not used. With ends at
      // (0,0) and (100,0), a click at (30,5) gives ds about 30.4 and de about 70.2, so the start
      // is extended. A tie goes to the end node.
      const double ds = std::hypot(click.x - s->CoOrd.x, click.y - s->CoOrd.y);
      const double de = std::hypot(click.x - e->CoOrd.x, click.y - e->CoOrd.y);
      extend = de > ds ? s : e;
    }
  }
  // The graphics are rebuilt only if ExtendLine reports success; extend is still null after a
  // refusal or a cancelled click.
  if (extend && elements->ExtendLine(extend, *String)) {
    GLView->MakeCurrent();
    String->glResetData();
  }
  Repaint();
  RefreshDataGrid();
}

void TFrmSurface::actStringExtendToSurfaceExecute() { ExtendStringToSurface(SelectString(QPoint(), true, SelectHint)); }

// ======== Sections

TFrmSection* TFrmSurface::GetFrmSection(TListNode3DLine* Alignment) {
  // The forms declare no meta-object of their own: found by their class.
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (auto* form = dynamic_cast<TFrmSection*>(child); form && form->ArraySection() && form->ArraySection()->Count() > 0 && Alignment && form->HasAlignment(*Alignment))
      return form;
  // Reached when no direct child form with a non-empty section array has this alignment, so
  // repeated sections along one string gather in one window.
  TFrmSection* form = TFrmData::Create<TFrmSection>(this);
  // Qt::Window gives a form that has a parent a window of its own instead of embedding it.
  form->setWindowFlag(Qt::Window);
  return form;
}

void TFrmSurface::actStringExtractLongSectionExecute() {
  if (!StringArray || !StringArray->HasStrings()) {
    MessageDlg(NoStrings, mtInformation, {mbOK});
    return;
  }
  // Declared outside the block so that the working scope has ended before the window is shown. A
  // cancelled string or surface choice returns from inside the block, and the scope still closes.
  TFrmSection* window = nullptr;
  {
    TWorking working(*this);
    TDTMString* string = SelectString(QPoint(), true, SelectHint);
    if (!string) return;
    const ISurfacePtr surface = TDlgSurface::Surface(Surfaces);
    if (!surface) return;
    window = GetFrmSection(string);
    IUpdateUIPtr progress = GetUpdateUI(false, nullptr);
    window->AddSection(surface->ExtractLSection(string, progress));
  }
  if (window) window->show();
}

// The caller owns the returned sections. Null means there was no surface, the data was not valid
// or the extraction gave nothing.
std::unique_ptr<TXSectionArray> TFrmSurface::ExtractCrossSections(const TXSectionData& Data,
                                                                  const ISurfacePtr& Surface) {
  if (!Surface || !Data.Valid()) return nullptr;
  TWorking working(*this);
  IUpdateUIPtr progress = GetUpdateUI(false, nullptr);
  std::unique_ptr<TXSectionArray> sections = Surface->ExtractXSections(Data, progress);
  // Adding strings to the model is an extra chosen in Data; the sections are only read for it and
  // still go back to the caller.
  if (sections && Data.AddToDTM) AddCrossSectionStrings(Data.Alignment->GetDescription(), *sections);
  return sections;
}

// Turns each section of two or more nodes into a straight string from its first to its last node.
// The strings are gathered first and passed to AddStrings together, which takes them over.
void TFrmSurface::AddCrossSectionStrings(const QString& Description, const TXSectionArray& Sections) {
  std::vector<std::unique_ptr<TDTMString>> strings;
  for (int i = 0; i < Sections.XSectionCount(); ++i) {
    const TXSection* section = Sections.GetXSection(i);
    const TListNode3DLine* profile = section ? Sections.GetDataArray(i) : nullptr;
    if (!section || section->Count() < 2) continue;
    (void)profile;
    auto string = std::make_unique<TDTMString>();
    // A section of 12 nodes gives nodes 0 and 11. The count test above guarantees that the two
    // indices differ.
    for (const int k : {0, section->Count() - 1}) {
      TCoOrd p = section->GetNode(k)->CoOrd;
      // An end without an elevation is placed at 0, so no NaN reaches the string.
      if (std::isnan(p.z)) p.z = 0;
      string->AddData(p);
    }
    // A description "Road" and chainage 1250 give "Road : Cross Section Chainage: 1,250"; with an
    // empty description the prefix and its colon are dropped.
    string->SetDescription((Description.isEmpty() ? QString() : Description + QStringLiteral(" : ")) +
                           QStringLiteral("Cross Section Chainage: ") +
                           FormatFloat(QStringLiteral("#,##0"), section->Chainage));
    strings.push_back(std::move(string));
  }
  AddStrings(std::move(strings));
}

void TFrmSurface::actStringExtractCrossSectionExecute() {
  TDTMString* alignment = SelectString(QPoint(), true, SelectHint);
  if (!alignment) return;
  TXSectionData data = TXSectionData::Create(alignment);
  const ISurfacePtr surface = GetXSectionSurface(data);
  if (!surface || !data.Valid()) return;
  std::unique_ptr<TXSectionArray> sections = ExtractCrossSections(data, surface);
  if (!sections) return;
  // The sections move into the window, so the local pointer must not be used after this line.
  TFrmXSection* window = TFrmData::Create<TFrmXSection>(std::move(sections), this);
  window->setWindowFlag(Qt::Window);
  window->show();
}

// ======== Join

bool TFrmSurface::GetStringJoin(TDTMStringJoin& Join) {
  // Join is written only when both picks and the dialog succeed. Picking one string twice is not
  // refused here; JoinStrings turns down a join whose two ends are the same string.
  if (!StringArray || !StringArray->HasStrings()) return false;
  TDTMString* first = SelectString(QPoint(), false, QStringLiteral("Select 1st string to be joined..."));
  if (!first) return false;
  TDTMString* second = SelectString(QPoint(), false, QStringLiteral("Select 2nd string to be joined..."));
  if (!second) return false;
  TDlgStringJoin dialog(this, StringArray, first, second);
  if (!ExecuteDialog(dialog)) return false;
  Join = dialog.Join();
  return true;
}

// Removes a string from everything that refers to it by plain pointer (scene, undo items, data
// list) and deletes it last. Changing that order would leave those places holding a deleted
// object. String is dangling for the caller afterwards.
void TFrmSurface::RemoveString(TDTMString* String) {
  if (!String || !StringArray) return;
  const int index = StringArray->IndexOf(String);
  if (index < 0) return;
  GLView->MakeCurrent();
  RDDTM->RemoveData(String);
  // Undo items that name the string would outlive it.
  if (UndoRedo) UndoRedo->DisposeItems({dynamic_cast<TObject*>(String)});
  if (DataList() == String) SetDataList(nullptr);
  // Activates the string before the removed one: removing active index 2 activates 1, and removing
  // active index 0 gives -1, no active string.
  if (index == StringArray->ActiveIndex()) StringArray->SetActiveIndex(std::clamp(index - 1, -1, StringArray->Count() - 1));
  StringArray->DeleteList(index);
  // The list box and grid show strings only on this page, so on other pages they are left alone.
  if (Action("actStrings")->isChecked()) {
    GetListBoxItems();
    cbxList->setCurrentIndex(StringArray->ActiveIndex());
    SetDataList(StringArray->ActiveData());
    RefreshDataGrid();
  }
  Repaint();
}

// On success Join.JoinFrom has been removed from the array, so only JoinTo may be used afterwards.
// On failure neither string is removed.
bool TFrmSurface::JoinStrings(const TDTMStringJoin& Join) {
  // A string joined to itself must be refused, since the removal below would delete the joined
  // result.
  if (!Join.JoinFrom || !Join.JoinTo || Join.JoinFrom == Join.JoinTo) return false;
  GLView->MakeCurrent();
  if (!Join.DoJoin()) return false;
  RemoveString(Join.JoinFrom);
  return true;
}

void TFrmSurface::actStringJoinExecute() {
  if (UndoRedo) UndoRedo->Disable();
  // Undo is switched back on by the destructor, so a cancelled pick, a refused join and an
  // exception restore it as well. It stays off during the picks and the dialog.
  struct TEnable {
    TUndoRedo* Undo;
    ~TEnable() {
      if (Undo) Undo->Enable();
    }
  } enable{UndoRedo.get()};
  TDTMStringJoin join;
  if (GetStringJoin(join)) JoinStrings(join);
}

// ======== Offset strings

void TFrmSurface::actStringParallelExecute() {
  if (!StringCheck()) return;
  bool done = false;
  // The callback refers to the local done, so the dialog must not outlive this method; it is
  // deleted at the end. QPointer turns null if the dialog is destroyed during one of the waits
  // below.
  QPointer<TDlgOffset> dialog = new TDlgOffset(this, [&done] { done = true; });
  // Closing must only hide the dialog, because its offset and its state are still used here.
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  dialog->move(GLView->mapToGlobal(QPoint(0, 0)));
  dialog->show();
  // Places the pick hints below the dialog, which sits at the view's top left corner.
  const QPoint topLeft(0, dialog->height());
  while (!done) {
    // Each round picks a string and a side and adds one offset string. The loop ends on a
    // cancelled pick, a side of wsOn or wsNone, or when the dialog sets done.
    TDTMString* string = SelectString(topLeft, true, SelectHint, [&done] { return done; });
    if (!string || done) break;
    dialog->SetBusy(true);
    const TWhichSide side = SelectStringSide(topLeft, string, QStringLiteral("Click to indicate side..."));
    if (dialog) dialog->SetBusy(false);
    if (side == wsOn || side == wsNone || !dialog) break;
    // The offset is read after both clicks, so a value edited meanwhile counts. A null result adds
    // nothing and the next round starts.
    if (TDTMString* added = StringArray->AddParallel(*string, side, dialog->Offset())) {
      SetDataChanged(true);
      GLView->MakeCurrent();
      // The new string stays with StringArray, so the scene gets a pointer that does not own it.
      RDDTM->AddGraphData(UnownedRender(added));
      Repaint();
    }
  }
  if (dialog) {
    dialog->close();
    delete dialog.data();
  }
}

// ======== Interpolate nodes and toe points

void TFrmSurface::actStringInterpolateNodesExecute() {
  if (!StringArray || !StringArray->HasStrings()) {
    MessageDlg(NoStrings, mtInformation, {mbOK});
    return;
  }
  // The count before the dialog is the index of the first surface it may add. With 3 surfaces
  // before and 4 after, AddArrayGraphData starts at index 3 and leaves the existing ones alone.
  const int surfaces = Surfaces->Count();
  // A cancelled pick does not end the command: the dialog opens with a null string and the whole
  // array.
  TDTMString* string = SelectString(QPoint(), false, SelectHint);
  {
    TDlgStringInterpolateNodes dialog(this, string, StringArray, Surfaces);
    if (ExecuteDialog(dialog)) {
      GLView->MakeCurrent();
      dialog.InterpolateNodes();
      Repaint();
    }
  }
  if (Action("actNodes")->isChecked()) SetSurfaceLists();
  GLView->MakeCurrent();
  AddArrayGraphData(surfaces, Surfaces);
  Repaint();
}

void TFrmSurface::actStringToePointsExecute() {
  if (!StringArray || !StringArray->HasStrings()) {
    MessageDlg(NoStrings, mtInformation, {mbOK});
    return;
  }
  // Taken before anything is generated, so that only surfaces added after it are given to the
  // scene at the end.
  const int surfaces = Surfaces->Count();
  TDTMString* string = SelectString(QPoint(), false, SelectHint);
  // A cancelled string pick passes null on, which SelectStringSide answers with wsNone, so one
  // test covers both cancels.
  const TWhichSide side = SelectStringSide(QPoint(), string, QStringLiteral("Click to indicate the toe point side"));
  if (side == wsNone) return;
  {
    // GraphicActive is on only while the dialog is open and the points are generated.
    if (string) string->GraphicActive = true;
    TDlgStringToePoint dialog(this, string, StringArray, Surfaces);
    if (ExecuteDialog(dialog)) {
      // Opened after the dialog is accepted, so the working state covers the generation and not
      // the user's input.
      TWorking working(*this);
      GLView->MakeCurrent();
      dialog.GenerateToePoints(side);
      if (dialog.Surface) dialog.Surface->glResetData();
    }
    if (string) string->GraphicActive = false;
  }
  if (Action("actNodes")->isChecked()) SetSurfaceLists();
  GLView->MakeCurrent();
  AddArrayGraphData(surfaces, Surfaces);
  Repaint();
}

// ======== Surface slope

void TFrmSurface::actStringSetSurfaceSlopeExecute() {
  const ISurfacePtr active = GetActiveSurface();
  // The active surface only has to exist and have nodes here; the surface that is changed is the
  // one chosen in the dialog further down.
  if (!active || active->GetNodesSurface()->Count() == 0 || !StringArray || !StringArray->StringsHaveNodes(false)) {
    MessageDlg(QStringLiteral("A String and a surface are required."), mtInformation, {mbOK});
    return;
  }
  TDTMString* string = SelectString(QPoint(), true, SelectHint);
  if (!string) return;
  const ISurfacePtr surface = TDlgSurface::Surface(Surfaces);
  if (!surface) return;
  // The infinite bounds leave the slope unlimited, and 0 is the starting value. NaN means no value
  // was given and ends the command before anything changes.
  const double slope = TDlgValue::GetValue(QStringLiteral("Surface Slope"), QStringLiteral("Slope"), 0,
                                           -std::numeric_limits<double>::infinity(),
                                           std::numeric_limits<double>::infinity());
  if (std::isnan(slope)) return;
  // The slope is written to the nodes of the chosen surface, so it is that surface, not the
  // string, whose graphics are rebuilt.
  string->SetSurfaceSlope(slope, surface->GetNodesSurface());
  GLView->MakeCurrent();
  surface->glResetData();
  Repaint();
}

// ======== Survey

void TFrmSurface::mnuJoinClick() {
  const TCoOrd from = GetCoOrd(QStringLiteral("Select first coordinate"));
  const TCoOrd to = GetCoOrd(QStringLiteral("Select second coordinate"));
  // The dialog is not modal and outlives this method, so it receives GetCoOrd as a callback for
  // later picks. A cancelled first or second pick reaches it as NaN coordinates.
  auto* dialog = new TDlgJoin(this, {from, to}, GLView, RDDTM.get(),
                              [this](const QString& Prompt) { return GetCoOrd(Prompt); });
  dialog->SetCoOrds({from, to});
  dialog->show();
}

void TFrmSurface::mnuGetLatLongClick() {
  // Without a model the form opens with a null projection.
  auto* form = new TFrmUTMLatLong(this, FModel ? FModel->Projection.get() : nullptr);
  form->show();
}

void TFrmSurface::mnuGetSurveyCoOrdClick() {
  auto* form = new TFrmUTMCoOrd(this, FModel ? FModel->Projection.get() : nullptr);
  form->show();
}

void TFrmSurface::actSetMapProjectionExecute() {
  if (!FModel) return;
  try {
    // Built inside the try so that an EVesk from loading the database or from the dialog ends in a
    // message. The form works on the model's own projection, and acceptance marks the data as
    // changed.
    TFrmMapProjection form(ProjectionDatabaseFileName(), this);
    form.setWindowTitle(QStringLiteral("Set Map Projection"));
    form.SetProjectionData(FModel->Projection.get());
    if (ExecuteDialog(form)) SetDataChanged(true);
  } catch (const EVesk& E) {
    MessageDlg(E.Message(), mtError, {mbOK});
  }
}

// Works on the projection database rather than the model, so it needs no model and does not mark
// the data as changed.
void TFrmSurface::mnuMapProjectionsClick() {
  try {
    TFrmProjections form(this, ProjectionDatabaseFileName());
    ExecuteDialog(form);
  } catch (const EVesk& E) {
    MessageDlg(E.Message(), mtError, {mbOK});
  }
}

// ======== Actions

void TFrmSurface::ConnectStringActions() {
  struct TItem {
    const char* Name;
    const char* Caption;
    const char* Hint;
    void (TFrmSurface::*Command)();
  };
  // One row per command, with Name as the key for finding the action. An empty hint leaves the
  // action's status tip and tool tip as they are.
  const TItem items[] = {
      {"actStringExtractLongSection", "Longitudinal Section", "Extract Longitudinal Section",
       &TFrmSurface::actStringExtractLongSectionExecute},
      {"actStringExtractCrossSection", "Cross Section", "Extract Cross Section",
       &TFrmSurface::actStringExtractCrossSectionExecute},
      {"actStringClosed", "Open/Close", "Open/Close String", &TFrmSurface::actStringClosedExecute},
      {"actStringJoin", "Join", "Join Two Strings", &TFrmSurface::actStringJoinExecute},
      {"actStringDrape", "Drape", "Drape String to Surface", &TFrmSurface::actStringDrapeExecute},
      {"actStringExtendToSurface", "Extend to Surface", "Extend String to Surface",
       &TFrmSurface::actStringExtendToSurfaceExecute},
      {"actStringParallel", "Offset/Parallel", "Generate Offset String", &TFrmSurface::actStringParallelExecute},
      {"actStringInterpolateNodes", "Interpolate Nodes", "Interpolate Nodes Along String",
       &TFrmSurface::actStringInterpolateNodesExecute},
      {"actStringToePoints", "Toe Points", "Generate Toe Points from String", &TFrmSurface::actStringToePointsExecute},
      {"actStringSetSurfaceSlope", "Set Surface Slope", "Set Surface Slope",
       &TFrmSurface::actStringSetSurfaceSlopeExecute},
      {"mnuJoin", "Join", "", &TFrmSurface::mnuJoinClick},
      {"mnuGetLatLong", "Get Latitude/Longitude", "", &TFrmSurface::mnuGetLatLongClick},
      {"mnuGetSurveyCoOrd", "Get UTM Coordinates", "", &TFrmSurface::mnuGetSurveyCoOrdClick},
      {"actSetMapProjection", "Set Map Projection", "", &TFrmSurface::actSetMapProjectionExecute},
      {"mnuProjections", "Map Projections", "", &TFrmSurface::mnuMapProjectionsClick},
  };
  for (const TItem& item : items) {
    QAction* action = Action(QLatin1String(item.Name));
    // A name without an action is skipped, so a form lacking one of these items still connects the
    // rest.
    if (!action) continue;
    action->setText(QLatin1String(item.Caption));
    if (*item.Hint) action->setStatusTip(QLatin1String(item.Hint)), action->setToolTip(QLatin1String(item.Hint));
    // Copied out because the table is local and gone by the time the action is triggered; the
    // lambda keeps its own copy of the member pointer.
    const auto command = item.Command;
    connect(action, &QAction::triggered, this, [this, command] {
      RunCommand([this, command] {
        BeforeCommand();
        (this->*command)();
      });
    });
  }
  if (mnuStrings) connect(mnuStrings, &QMenu::aboutToShow, this, [this] { mnuStringsClick(); });
}
