/*
 * Edits a live terrain view through eight pages added around the base dialog. The surface, string
 * and pond combos choose the object; small accessors look it up again at each use, handlers write
 * into it and redraw, and the Load methods copy its state back into the controls with signals
 * blocked. Number boxes go through BindBox and eventFilter, which decide when typed text is
 * applied or restored. Pages and buttons share the pg indices, so pages are built in index order
 * and the first page is chosen only after the unusable ones are disabled.
 */
#include "forms/surface/DlgDTMViewSettings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "core/IntervalShading.h"
#include "core/Platform.h"
#include "core/ui/ColourBox.h"
#include "core/ui/DlgIntervalEdit.h"
#include "core/ui/NumberBox.h"
#include "render/AxesArrow.h"
#include "render/DataContour.h"
#include "render/IGLUniformLighting.h"
#include "render/IGLUniformModel.h"
#include "render/IView.h"
#include "render/Legend.h"
#include "render/RenderOptions.h"
#include "render/UniformView.h"
#include "render/ValueBar.h"
#include "render/ViewEditors.h"
#include "render/ui/DlgEditPen.h"
#include "render/ui/FmeAxesArrow.h"
#include "render/ui/FmeLegendProperties.h"
#include "surface/ArraySurface.h"
#include "surface/DTMStrings.h"
#include "surface/ListElementSurface.h"
#include "views/DataViewDTM.h"
#include "waterplanes/ArraySurfacePlaneVol.h"

// Shared by successive dialogs: the destructor stores the open page and ShowFirstPage of the next
// dialog returns to it.
int TDlgDTMViewSettings::LastPage = 0;

namespace dtm_view_settings {

constexpr double Degrees = 180 / std::numbers::pi;
// The lower limit for a typed view distance. ApplyViewDistance warns about a smaller entry and
// uses this instead.
constexpr double MinViewDistance = 10;
constexpr TColor Aqua = 0xFFFF00;  // RGB (0, 255, 255)
constexpr TColor Navy = 0x800000;  // RGB (0, 0, 128)

// The range is set before a handler is connected, so a slider that starts at 1 can move up from
// its initial 0 without anything reacting.
QSlider* Bar(int Min, int Max, int Tick, QWidget* Parent) {
  auto* bar = new QSlider(Qt::Horizontal, Parent);
  bar->setRange(Min, Max);
  bar->setTickInterval(Tick);
  bar->setTickPosition(QSlider::TicksBelow);
  return bar;
}

QSpinBox* Spin(int Min, int Max, QWidget* Parent) {
  auto* box = new QSpinBox(Parent);
  box->setRange(Min, Max);
  return box;
}

TNumberBox* Number(int Decimals, QWidget* Parent) {
  auto* box = new TNumberBox(Parent);
  box->SetDecimals(Decimals);
  // Shows as many decimals as asked for: 2 gives the format "#,##0.00".
  box->SetDisplayFormat(QStringLiteral("#,##0.") + QString(Decimals, QLatin1Char('0')));
  return box;
}

QPushButton* Button(const QString& Caption, QWidget* Parent) {
  auto* button = new QPushButton(Caption, Parent);
  // Push buttons in a QDialog are auto-default, so Enter could press one of them. This leaves the
  // key to the number boxes.
  button->setAutoDefault(false);
  return button;
}

// Combo filled without running its handlers.
void Fill(QComboBox* Box, const QStringList& Items, int Index) {
  const QSignalBlocker blocker(Box);
  Box->clear();
  Box->addItems(Items);
  // Items must not be empty, since std::clamp needs its lower bound not above the upper one; the
  // callers test the count first. An index of -1, with nothing active, becomes 0.
  Box->setCurrentIndex(std::clamp(Index, 0, static_cast<int>(Items.size()) - 1));
}

void SetChecked(QCheckBox* Box, bool Value) {
  const QSignalBlocker blocker(Box);
  Box->setChecked(Value);
}

// setValue emits valueChanged, and the handlers write to the live object. Blocking it lets the
// Load methods show a rounded value without storing it.
void SetPosition(QAbstractSlider* Bar, int Value) {
  const QSignalBlocker blocker(Bar);
  Bar->setValue(Value);
}

void SetSpin(QSpinBox* Box, int Value) {
  const QSignalBlocker blocker(Box);
  Box->setValue(Value);
}

}  // namespace dtm_view_settings

using namespace dtm_view_settings;

// Builds the navigation, then the pages, then loads each from Data. Data may be null, in which
// case the pages that need it are disabled.
TDlgDTMViewSettings::TDlgDTMViewSettings(QWidget* AOwner, IView* AView, const std::vector<TGLGrid*>& AGrids,
                                         TDataViewDTM* AData)
    : TDlgViewSettings(AOwner, AView, AGrids), Data(AData) {
  FLoading = true;
  // The base's Axes page moves to its place among the pages (index 6) and
  // its button among the buttons.
  pcOptions->removeWidget(tsAxes);
  // The cast relies on the base using a QVBoxLayout for the strip. The Axes button is taken out
  // here and put back between Lighting and Legend.
  auto* navigation = static_cast<QVBoxLayout*>(NavigationStrip->layout());
  navigation->removeWidget(btnAxes);
  // One slot per page, made before NavigationAction writes into it by index. A filled list also
  // tells ShowFirstPage and ViewToControls that this dialog's part exists.
  FNavigation.assign(8, nullptr);
  actNodes = NavigationAction(QStringLiteral("Nodes"), pgNodes);
  actElements = NavigationAction(QStringLiteral("Elements"), pgElements);
  actStrings = NavigationAction(QStringLiteral("Strings"), pgStrings);
  actPonds = NavigationAction(QStringLiteral("Ponds"), pgPonds);
  actView = NavigationAction(QStringLiteral("View"), pgView);
  actLighting = NavigationAction(QStringLiteral("Lighting"), pgLighting);
  // Goes in front of the layout's last item, as the buttons from NavigationAction do, so that item
  // stays at the end.
  navigation->insertWidget(navigation->count() - 1, btnAxes);
  // The base created this action, so its slot and its link to ShowPage are set by hand.
  FNavigation[pgAxes] = actAxes;
  connect(actAxes, &QAction::triggered, this, [this] { ShowPage(pgAxes); });
  actLegend = NavigationAction(QStringLiteral("Legend"), pgLegend);

  // Each call inserts its page at its own index, so they run in page order. A page inserted later
  // at a lower index would push the ones behind it out of place.
  BuildNodesPage();
  BuildElementsPage();
  BuildStringsPage();
  BuildPondsPage();
  BuildViewPage();
  BuildLightingPage();
  // Put in after the six pages before it and ahead of Legend, so that it lands on its own index.
  pcOptions->insertWidget(pgAxes, tsAxes);
  // The axis arrows join the Axes page.
  auto* arrows = new QGroupBox(QStringLiteral("Axis Arrows"), tsAxes);
  FmeAxesArrow = new TFmeAxesArrow(arrows);
  (new QVBoxLayout(arrows))->addWidget(FmeAxesArrow);
  // Relies on the base's Axes page using a grid; the group takes row 4 across both columns.
  static_cast<QGridLayout*>(tsAxes->layout())->addWidget(arrows, 4, 0, 1, 2);
  auto arrowChanged = [this] {
    // Changes made while the frame fills its own controls are not user edits and are left out.
    if (FmeAxesArrow->GettingData) return;
    FmeAxesArrow->SetData();
    // SetData has just passed the values on, so nothing is pending in the frame any more.
    FmeAxesArrow->VisibleChanged = FmeAxesArrow->ColourChanged = false;
    Redraw();
  };
  connect(FmeAxesArrow->chkVisible, &QCheckBox::clicked, this, arrowChanged);
  connect(FmeAxesArrow->clrColour, &QComboBox::activated, this, arrowChanged);
  BuildLegendPage();

  // The base's steps again, now that this dialog's overrides answer.
  Initialise();

  // Surfaces
  const TArraySurface* surfaces = Data ? Data->Surfaces : nullptr;
  const bool hasSurfaces = surfaces && surfaces->SurfaceCount() > 0;
  if (hasSurfaces) {
    const QStringList names = surfaces->GetStrings();
    // Both combos get the same names and the same row, which SelectSurface then keeps in step.
    // They are filled before the loads, which take the surface from the node combo.
    Fill(cbxNodeSurface, names, surfaces->ActiveIndex());
    Fill(cbxElementSurface, names, surfaces->ActiveIndex());
    LoadNodes();
    LoadElements();
  } else {
    // Disabling the action also keeps ShowFirstPage from returning to this page.
    actNodes->setEnabled(false);
    actElements->setEnabled(false);
  }
  // Copying to the other surfaces makes sense only from two surfaces on.
  btnSurfaceShadingCopy->setEnabled(hasSurfaces && surfaces->SurfaceCount() > 1);
  btnSurrfaceContourCopy->setEnabled(hasSurfaces && surfaces->SurfaceCount() > 1);
  // Strings: the page follows a pick in the combo.
  TArrayDTMString* strings = Data ? Data->Strings : nullptr;
  if (strings && strings->Count() > 0)
    Fill(cbxString, strings->GetStrings(), strings->ActiveIndex());
  else
    actStrings->setEnabled(false);
  // Ponds
  TArraySurfacePlaneVol* ponds = Data ? Data->Ponds : nullptr;
  if (ponds && ponds->PlaneCount() > 0) {
    Fill(cbxPond, ponds->GetStrings(), ponds->ActiveIndex());
    btnPondCopyShading->setEnabled(ponds->PlaneCount() > 1);
    // Reads the pond chosen in cbxPond, so the combo is filled first.
    LoadPond();
  } else {
    actPonds->setEnabled(false);
    btnPondCopyShading->setEnabled(false);
  }
  // Legend and value bars show their current values.
  if (Data) {
    FmeLegend->SetLegend(Data->Legend);
    FmeElevationValueBar->SetBar(Data->ElevationValueBar);
    FmeDepthValueBar->SetBar(Data->DepthValueBar);
  }
  tsLegend->setEnabled(Data != nullptr);
  LoadView();
  LoadLighting();
  // Comes after the actions have been enabled or disabled, because the choice of page depends on
  // that.
  ShowFirstPage();
  // Clears the marks that building and loading may have left, so that what follows counts as the
  // user's change.
  PondElevChanged = false;
  DataChanged = false;
  FLoading = false;
}

// Runs however the dialog was closed. The child widgets are deleted later, by the QWidget
// destructor, so pcOptions still exists here.
TDlgDTMViewSettings::~TDlgDTMViewSettings() { LastPage = pcOptions->currentIndex(); }

// Makes a checkable action with its button in the strip and records it under the page's index.
// FNavigation must already have its eight slots.
QAction* TDlgDTMViewSettings::NavigationAction(const QString& Caption, int Page) {
  auto* action = new QAction(Caption, this);
  action->setCheckable(true);
  action->setProperty("category", QStringLiteral("Navigation"));
  auto* button = new QToolButton(NavigationStrip);
  button->setDefaultAction(action);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* navigation = static_cast<QVBoxLayout*>(NavigationStrip->layout());
  navigation->insertWidget(navigation->count() - 1, button);
  FNavigation[static_cast<size_t>(Page)] = action;
  // triggered is not emitted by setChecked, so the setChecked calls in ShowPage do not lead back
  // here.
  connect(action, &QAction::triggered, this, [this, Page] { ShowPage(Page); });
  return action;
}

void TDlgDTMViewSettings::ShowPage(int Page) {
  // The buttons are set in any case, even if the page is already open, so exactly the button of
  // the shown page ends up pressed.
  if (pcOptions->currentIndex() != Page) pcOptions->setCurrentIndex(Page);
  // A click on the active page's button must not leave it unpressed.
  for (size_t i = 0; i < FNavigation.size(); ++i)
    if (FNavigation[i]) FNavigation[i]->setChecked(static_cast<int>(i) == Page);
}

void TDlgDTMViewSettings::ShowFirstPage() {
  // Called by the base before the pages exist.
  if (FNavigation.empty()) return TDlgViewSettings::ShowFirstPage();
  // Returns to the remembered page if its button is enabled for this view. With surfaces gone, for
  // example, a remembered Elements page is disabled and Nodes is opened.
  for (int page : {pgAxes, pgLegend, pgNodes, pgElements, pgStrings, pgPonds, pgView, pgLighting}) {
    QAction* action = FNavigation[static_cast<size_t>(page)];
    if (page == LastPage && action->isEnabled()) return ShowPage(page);
  }
  ShowPage(pgNodes);
}

// Hands the arrows to their frame after the base's own work. The early return covers a call made
// before the frame exists.
void TDlgDTMViewSettings::ViewToControls() {
  TDlgViewSettings::ViewToControls();
  if (FNavigation.empty()) return;
  FmeAxesArrow->SetArrows(Data ? Data->AxesArrows : nullptr);
}

// Registers what the keys do in one box: Apply to take the text, Restore for Escape (may be
// empty), and whether "=" applies too. Binding the same box again replaces its entry.
void TDlgDTMViewSettings::BindBox(QWidget* Box, TBoxKeys Keys) {
  FBoxKeys[Box] = std::move(Keys);
  Box->installEventFilter(this);
}

// Handles the bound boxes and leaves other objects to the base. After Apply or Restore the
// modified mark of a line edit is cleared, so the same text is not applied again when the focus
// leaves.
bool TDlgDTMViewSettings::eventFilter(QObject* Object, QEvent* Event) {
  const auto found = FBoxKeys.find(Object);
  if (found == FBoxKeys.end()) return TDlgViewSettings::eventFilter(Object, Event);
  const TBoxKeys& keys = found->second;
  if (Event->type() == QEvent::FocusOut) {
    auto* edit = qobject_cast<QLineEdit*>(Object);
    // A line edit is applied only if its text was typed into. Other boxes, such as the lighting
    // spin boxes, have no such mark here and are applied on leaving regardless.
    if (!edit || edit->isModified()) {
      keys.Apply();
      if (edit) edit->setModified(false);
    }
  } else if (Event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(Event);
    auto* edit = qobject_cast<QLineEdit*>(Object);
    switch (key->key()) {
      case Qt::Key_Tab:
        keys.Apply();
        // Without this, the loss of focus that follows the Tab key would apply the value a second
        // time.
        if (edit) edit->setModified(false);
        return false;  // the focus moves on
      case Qt::Key_Return:
      case Qt::Key_Enter:
        keys.Apply();
        if (edit) edit->setModified(false);
        // The key is used up here, so it does not go on to the dialog's default button.
        return true;
      case Qt::Key_Equal:
        // Only the pond elevation box asks for this. For the others the key takes the normal path
        // through the base.
        if (!keys.EqualApplies) break;
        keys.Apply();
        if (edit) edit->setModified(false);
        return true;  // the key is not typed
      case Qt::Key_Escape:
        // Without a Restore the key travels on and can close the dialog, as Escape does in a
        // QDialog. With one, it only brings the old value back and the dialog stays open.
        if (!keys.Restore) return false;
        keys.Restore();
        if (edit) edit->setModified(false);
        return true;
      default:
        break;
    }
  }
  return TDlgViewSettings::eventFilter(Object, Event);
}

// Edits the pen in place and redraws when the pen dialog calls back. The dialog is modal and
// local, so the pen has to exist until exec returns; a null pen is ignored.
void TDlgDTMViewSettings::EditPen(TPen* Pen) {
  if (!Pen) return;
  TDlgEditPen dialog(this, Pen, [this] { Redraw(); });
  dialog.exec();
}

// SetView comes first, so the redraw follows the changed view values. For changes to the view or
// the vertical scale; other edits need just Redraw.
void TDlgDTMViewSettings::SetViewAndRedraw() {
  if (Data) Data->SetView();
  Redraw();
}

// ---------------------------------------------------------------------------
// What the pages edit

int TDlgDTMViewSettings::SurfaceIndex() const {
  // Gives -1 when there are no surfaces, which Nodes and Elements turn into null. No choice counts
  // as the first surface, and an index past the end is brought back: 5 with three surfaces gives
  // 2.
  const TArraySurface* surfaces = Data ? Data->Surfaces : nullptr;
  if (!surfaces || surfaces->SurfaceCount() == 0) return -1;
  const int index = cbxNodeSurface->currentIndex();
  if (index < 0) return 0;
  return std::min(index, surfaces->SurfaceCount() - 1);
}

// The pointer is borrowed and looked up on each call, so handlers follow the combo. It is null
// without surfaces or when the surface has no nodes.
TListNodeSurface* TDlgDTMViewSettings::Nodes() const {
  const int index = SurfaceIndex();
  if (index < 0) return nullptr;
  const ISurfacePtr surface = Data->Surfaces->GetSurface(index);
  return surface ? surface->GetNodesSurface() : nullptr;
}

TListElementSurface* TDlgDTMViewSettings::Elements() const {
  const int index = SurfaceIndex();
  if (index < 0) return nullptr;
  const ISurfacePtr surface = Data->Surfaces->GetSurface(index);
  return surface ? surface->GetElements() : nullptr;
}

TRenderOptionsElement* TDlgDTMViewSettings::ElementOptions() const {
  TListElementSurface* elements = Elements();
  return elements ? elements->ElementOptions() : nullptr;
}

TRenderOptionsNode* TDlgDTMViewSettings::NodeOptions() const {
  TListNodeSurface* nodes = Nodes();
  // The cast gives null when the nodes carry another kind of paint options; callers then leave
  // colour and size alone.
  return nodes ? dynamic_cast<TRenderOptionsNode*>(nodes->PaintOptions()) : nullptr;
}

// Null if any step before it is missing. The contour data stays owned by the element options.
TDataContour* TDlgDTMViewSettings::ContourData() const {
  TRenderOptionsElement* options = ElementOptions();
  return options ? options->ContourData.get() : nullptr;
}

// Checks the combo's row against the list: an empty combo reports -1 and gives null.
TDTMString* TDlgDTMViewSettings::SelectedString() const {
  TArrayDTMString* strings = Data ? Data->Strings : nullptr;
  const int index = cbxString->currentIndex();
  if (!strings || index < 0 || index >= strings->Count()) return nullptr;
  return strings->GetDataArray(index);
}

// The shared pointer keeps the pond alive for as long as the calling handler holds it.
std::shared_ptr<ISurfacePlaneVol> TDlgDTMViewSettings::Pond() const {
  TArraySurfacePlaneVol* ponds = Data ? Data->Ponds : nullptr;
  return ponds ? ponds->GetPlane(cbxPond->currentIndex()) : nullptr;
}

// ---------------------------------------------------------------------------
// Nodes

void TDlgDTMViewSettings::BuildNodesPage() {
  tsNodes = new QWidget(pcOptions);
  pcOptions->insertWidget(pgNodes, tsNodes);
  cbxNodeSurface = new QComboBox(tsNodes);
  chkNodesVisible = new QCheckBox(QStringLiteral("Visible"), tsNodes);
  clrbxNodes = new TColourBox(tsNodes);
  clrbxNodes->SetSelected(clBlue);
  spnNodeSize = Spin(1, 100, tsNodes);
  btnCopyNodeSize = Button(QStringLiteral("Copy to All"), tsNodes);
  btnNodesShowAll = Button(QStringLiteral("Show All"), tsNodes);
  btnNodesHideAll = Button(QStringLiteral("Hide All"), tsNodes);
  auto* form = new QFormLayout(tsNodes);
  form->addRow(QStringLiteral("Surface No."), cbxNodeSurface);
  form->addRow(chkNodesVisible);
  form->addRow(QStringLiteral("Colour"), clrbxNodes);
  auto* size = new QHBoxLayout;
  size->addWidget(spnNodeSize);
  size->addWidget(btnCopyNodeSize);
  form->addRow(QStringLiteral("Node Size"), size);
  auto* all = new QHBoxLayout;
  all->addWidget(btnNodesShowAll);
  all->addWidget(btnNodesHideAll);
  form->addRow(all);

  // activated comes from the user's choice and not from setCurrentIndex, and it also fires when
  // the same row is picked again, which simply reloads the page.
  connect(cbxNodeSurface, &QComboBox::activated, this, [this](int index) { SelectSurface(index); });
  connect(chkNodesVisible, &QCheckBox::clicked, this, [this](bool on) {
    if (TListNodeSurface* nodes = Nodes()) nodes->SetVisible(on);
    Redraw();
  });
  connect(clrbxNodes, &QComboBox::activated, this, [this] {
    TRenderOptionsNode* options = NodeOptions();
    // Picking the colour already in use costs no redraw.
    if (!options || options->Pen.Color == clrbxNodes->Selected()) return;
    options->Pen.Color = clrbxNodes->Selected();
    Redraw();
  });
  // Fires while typing and for each step of the arrows, so the size changes at once, for the
  // selected surface alone.
  connect(spnNodeSize, &QSpinBox::valueChanged, this, [this](int value) {
    if (TRenderOptionsNode* options = NodeOptions()) {
      options->Size = value;
      Redraw();
    }
  });
  connect(btnCopyNodeSize, &QPushButton::clicked, this, [this] { btnCopyNodeSizeClick(); });
  connect(btnNodesShowAll, &QPushButton::clicked, this, [this] { NodesShowAll(true); });
  connect(btnNodesHideAll, &QPushButton::clicked, this, [this] { NodesShowAll(false); });
}

// Also decides whether the page can be opened. Values are copied in with signals blocked, so
// showing a surface does not write to it.
void TDlgDTMViewSettings::LoadNodes() {
  TListNodeSurface* nodes = Nodes();
  actNodes->setEnabled(nodes != nullptr);
  if (!nodes) return;
  SetChecked(chkNodesVisible, nodes->GetVisible());
  if (TRenderOptionsNode* options = NodeOptions()) {
    const QSignalBlocker colour(clrbxNodes);
    clrbxNodes->SetSelected(options->Pen.Color);
    SetSpin(spnNodeSize, options->Size);
  }
}

void TDlgDTMViewSettings::SelectSurface(int Index) {
  // Both surface combos show the same surface.
  for (QComboBox* box : {cbxNodeSurface, cbxElementSurface}) {
    const QSignalBlocker blocker(box);
    box->setCurrentIndex(Index);
  }
  // Both combos must be set by now: SurfaceIndex reads the node combo even if the choice was made
  // on the Elements page.
  LoadNodes();
  LoadElements();
}

void TDlgDTMViewSettings::btnCopyNodeSizeClick() {
  TArraySurface* surfaces = Data ? Data->Surfaces : nullptr;
  if (!surfaces) return;
  // Writes the size shown in the box into each surface that has node options, the selected one
  // included, and redraws once at the end.
  for (int i = 0; i < surfaces->SurfaceCount(); ++i) {
    TListNodeSurface* nodes = surfaces->GetNodes(i);
    if (auto* options = nodes ? dynamic_cast<TRenderOptionsNode*>(nodes->PaintOptions()) : nullptr)
      options->Size = spnNodeSize->value();
  }
  Redraw();
}

// Sets the box silently and lets the surface list do the work, so the box agrees with what is
// shown for the selected surface.
void TDlgDTMViewSettings::NodesShowAll(bool Visible) {
  SetChecked(chkNodesVisible, Visible);
  if (TArraySurface* surfaces = Data ? Data->Surfaces : nullptr) Visible ? surfaces->ShowAllNodes() : surfaces->HideAllNodes();
  Redraw();
}

// ---------------------------------------------------------------------------
// Elements

void TDlgDTMViewSettings::BuildElementsPage() {
  tsElements = new QWidget(pcOptions);
  pcOptions->insertWidget(pgElements, tsElements);
  cbxElementSurface = new QComboBox(tsElements);
  chkElementsVisible = new QCheckBox(QStringLiteral("Visible"), tsElements);
  chkRenderBorder = new QCheckBox(QStringLiteral("Render Border"), tsElements);
  chkRenderContours = new QCheckBox(QStringLiteral("Render Contours"), tsElements);
  chkRenderShading = new QCheckBox(QStringLiteral("Render Shading"), tsElements);
  chkRenderContoursValue = new QCheckBox(QStringLiteral("Render Base Contours"), tsElements);
  chkRenderContoursValue->setToolTip(QStringLiteral("Deposition Base Surface Contours"));
  chkRenderShadingValue = new QCheckBox(QStringLiteral("Render Base Shading"), tsElements);
  tbElementTransparency = Bar(0, 100, 5, tsElements);
  tbElementTransparency->setToolTip(QStringLiteral("Element Transparency"));
  btnBorderPen = Button(QStringLiteral("Pen..."), tsElements);
  btnMinorContourPend = Button(QStringLiteral("Pen..."), tsElements);
  btnMajorContourPen = Button(QStringLiteral("Pen..."), tsElements);
  edtMinorInterval = Number(2, tsElements);
  edtMajorInterval = Number(2, tsElements);
  btnElevationShading = Button(QStringLiteral("Shading"), tsElements);
  btnSurfaceShadingCopy = Button(QStringLiteral("Copy to ..."), tsElements);
  btnSurfaceShadingCopy->setToolTip(QStringLiteral("Copy active model shading to all other surfaces"));
  btnSurrfaceContourCopy = Button(QStringLiteral("Copy to ..."), tsElements);
  btnSurrfaceContourCopy->setToolTip(QStringLiteral("Copy active model contour settings to all other surfaces"));
  btnElementsShowAll = Button(QStringLiteral("Show All"), tsElements);
  btnElementsHideAll = Button(QStringLiteral("Hide All"), tsElements);

  auto* grid = new QGridLayout(tsElements);
  grid->addWidget(new QLabel(QStringLiteral("Surface No."), tsElements), 0, 0);
  grid->addWidget(cbxElementSurface, 0, 1, 1, 2);
  grid->addWidget(chkElementsVisible, 1, 0);
  grid->addWidget(chkRenderBorder, 2, 0);
  grid->addWidget(btnBorderPen, 2, 1);
  grid->addWidget(chkRenderContours, 3, 0);
  grid->addWidget(btnSurrfaceContourCopy, 3, 1);
  grid->addWidget(new QLabel(QStringLiteral("Minor Contours"), tsElements), 4, 0);
  grid->addWidget(edtMinorInterval, 4, 1);
  grid->addWidget(btnMinorContourPend, 4, 2);
  grid->addWidget(new QLabel(QStringLiteral("Major Contours"), tsElements), 5, 0);
  grid->addWidget(edtMajorInterval, 5, 1);
  grid->addWidget(btnMajorContourPen, 5, 2);
  grid->addWidget(chkRenderShading, 6, 0);
  grid->addWidget(btnElevationShading, 6, 1);
  grid->addWidget(btnSurfaceShadingCopy, 6, 2);
  grid->addWidget(chkRenderContoursValue, 7, 0);
  grid->addWidget(chkRenderShadingValue, 8, 0);
  grid->addWidget(new QLabel(QStringLiteral("Transparency"), tsElements), 9, 0);
  grid->addWidget(tbElementTransparency, 9, 1, 1, 2);
  grid->addWidget(btnElementsShowAll, 10, 0);
  grid->addWidget(btnElementsHideAll, 10, 1);
  grid->setRowStretch(11, 1);

  connect(cbxElementSurface, &QComboBox::activated, this, [this](int index) { SelectSurface(index); });
  connect(chkElementsVisible, &QCheckBox::clicked, this, [this](bool on) {
    if (TListElementSurface* elements = Elements()) {
      elements->SetVisible(on);
      Redraw();
    }
    DataChanged = true;
  });
  // The five boxes share one handler; SetRenderOption finds the drawing option from the box it is
  // given.
  for (QCheckBox* box : {chkRenderBorder, chkRenderContours, chkRenderShading, chkRenderContoursValue,
                         chkRenderShadingValue})
    connect(box, &QCheckBox::clicked, this, [this, box] { SetRenderOption(box); });
  connect(tbElementTransparency, &QSlider::valueChanged, this, [this](int value) {
    if (TRenderOptionsElement* options = ElementOptions()) {
      // Kept on the slider's own scale of 0 to 100, not as a fraction.
      options->Transparency = static_cast<float>(value);
      Redraw();
    }
  });
  connect(btnBorderPen, &QPushButton::clicked, this, [this] {
    // The options are looked up at the click, so the pen belongs to the surface selected then.
    if (TRenderOptionsElement* options = ElementOptions()) EditPen(&options->Pen);
  });
  connect(btnMinorContourPend, &QPushButton::clicked, this, [this] {
    if (TDataContour* contour = ContourData()) EditPen(&contour->MinorContourPen());
  });
  connect(btnMajorContourPen, &QPushButton::clicked, this, [this] {
    if (TDataContour* contour = ContourData()) EditPen(&contour->MajorContourPen());
  });
  // Escape shows the stored interval again and then runs the usual apply step, which sets that
  // same interval and rebuilds the contours.
  auto restoreInterval = [this](bool Major) {
    if (TDataContour* contour = ContourData())
      (Major ? edtMajorInterval : edtMinorInterval)->SetValue(Major ? contour->MajorInterval() : contour->MinorInterval());
    ApplyInterval(Major);
  };
  // The first function runs for Enter, Tab or leaving an edited box, the second for Escape. The
  // "=" switch is left at its default.
  BindBox(edtMinorInterval, {[this] { ApplyInterval(false); }, [restoreInterval] { restoreInterval(false); }});
  BindBox(edtMajorInterval, {[this] { ApplyInterval(true); }, [restoreInterval] { restoreInterval(true); }});
  connect(btnElevationShading, &QPushButton::clicked, this, [this] { btnElevationShadingClick(); });
  connect(btnSurfaceShadingCopy, &QPushButton::clicked, this, [this] { btnSurfaceShadingCopyClick(); });
  connect(btnSurrfaceContourCopy, &QPushButton::clicked, this, [this] { btnSurfaceContourCopyClick(); });
  connect(btnElementsShowAll, &QPushButton::clicked, this, [this] { ElementsShowAll(true); });
  connect(btnElementsHideAll, &QPushButton::clicked, this, [this] { ElementsShowAll(false); });
}

// The page is usable only if the surface has element options. ElementOptions goes through
// Elements, so elements is not null once options is known to exist.
void TDlgDTMViewSettings::LoadElements() {
  TListElementSurface* elements = Elements();
  TRenderOptionsElement* options = ElementOptions();
  actElements->setEnabled(options != nullptr);
  if (!options) return;
  SetChecked(chkElementsVisible, elements->GetVisible());
  // The pairing of boxes and options has to match the one in SetRenderOption.
  SetChecked(chkRenderBorder, options->Options.Contains(epElement));
  SetChecked(chkRenderContours, options->Options.Contains(epContour));
  SetChecked(chkRenderShading, options->Options.Contains(epFill));
  SetChecked(chkRenderContoursValue, options->Options.Contains(epContourValue));
  SetChecked(chkRenderShadingValue, options->Options.Contains(epFillValue));
  // The slider holds whole numbers: 42.6 shows as 43. Since the signals are blocked, the stored
  // 42.6 is kept.
  SetPosition(tbElementTransparency, static_cast<int>(std::lround(options->Transparency)));
  if (const TDataContour* contour = ContourData()) {
    edtMinorInterval->SetValue(contour->MinorInterval());
    edtMajorInterval->SetValue(contour->MajorInterval());
  }
}

void TDlgDTMViewSettings::SetRenderOption(QCheckBox* Box) {
  TRenderOptionsElement* options = ElementOptions();
  if (!options) return;
  // The last branch catches whatever the tests before it did not name, so a new box needs its own
  // test here as well as its place in the list of connections.
  const TElementDrawOption bit = Box == chkRenderBorder          ? epElement
                                 : Box == chkRenderContours      ? epContour
                                 : Box == chkRenderShading       ? epFill
                                 : Box == chkRenderContoursValue ? epContourValue
                                                                 : epFillValue;
  options->Options.Set(bit, Box->isChecked());
  Redraw();
}

// An entry that is not a number leaves the interval as it was. The contours are rebuilt after the
// interval is set, because they depend on it, and the view is drawn last.
void TDlgDTMViewSettings::ApplyInterval(bool Major) {
  TDataContour* contour = ContourData();
  if (!contour) return;
  const double value = (Major ? edtMajorInterval : edtMinorInterval)->Value();
  if (std::isfinite(value)) Major ? contour->SetMajorInterval(value) : contour->SetMinorInterval(value);
  if (TListElementSurface* elements = Elements()) elements->GenerateContours();
  Redraw();
}

// Edits the surface's shading in place. The callback sends the element data again before
// redrawing, so the view shows the new colours while the interval dialog is still open.
void TDlgDTMViewSettings::btnElevationShadingClick() {
  TRenderOptionsElement* options = ElementOptions();
  TListNodeSurface* nodes = Nodes();
  if (!options || !options->IntervalData || !nodes) return;
  TDlgIntervalEdit dialog(
      this, -1, QStringLiteral("Elevation"), [nodes](int ValueIndex) { return nodes->ZRange(ValueIndex); },
      options->IntervalData.get(), [this] {
        if (TListElementSurface* elements = Elements()) elements->glSetData();
        Redraw();
      });
  dialog.exec();
}

void TDlgDTMViewSettings::btnSurfaceShadingCopyClick() {
  TArraySurface* surfaces = Data ? Data->Surfaces : nullptr;
  TRenderOptionsElement* source = ElementOptions();
  // Needs at least one other surface as a target and a shading to copy from.
  if (!surfaces || surfaces->SurfaceCount() < 2 || !source || !source->IntervalData) return;
  // "No" is the default answer, so Enter alone does not overwrite the other surfaces.
  if (MessageDlg(QStringLiteral("Are you sure that you want to copy the active model's elevation shading to all "
                                "other models?"),
                 mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes)
    return;
  for (int i = 0; i < surfaces->SurfaceCount(); ++i) {
    const ISurfacePtr surface = surfaces->GetSurface(i);
    TListElementSurface* elements = surface ? surface->GetElements() : nullptr;
    TRenderOptionsElement* options = elements ? elements->ElementOptions() : nullptr;
    if (!options) continue;
    // The source is not assigned to itself, and a target without interval data is left out. The
    // data of both nodes and elements is sent again below in either case.
    if (options != source && options->IntervalData) options->IntervalData->AssignFrom(*source->IntervalData);
    if (TListNodeSurface* nodes = surface->GetNodesSurface()) nodes->glSetData();
    elements->glSetData();
  }
  Redraw();
}

void TDlgDTMViewSettings::btnSurfaceContourCopyClick() {
  TArraySurface* surfaces = Data ? Data->Surfaces : nullptr;
  TDataContour* contour = ContourData();
  // Contours, not shading, are copied: the question says so.
  if (surfaces && contour &&
      MessageDlg(QStringLiteral("Are you sure that you want to copy the active model's contour settings to all "
                                "other models?"),
                 mtConfirmation, {mbYes, mbNo}, mbNo) == mrYes)
    surfaces->CopyContoursToAll(*contour);
  Redraw();
}

void TDlgDTMViewSettings::ElementsShowAll(bool Visible) {
  SetChecked(chkElementsVisible, Visible);
  if (TArraySurface* surfaces = Data ? Data->Surfaces : nullptr)
    Visible ? surfaces->ShowAllElements() : surfaces->HideAllElements();
  Redraw();
}

// ---------------------------------------------------------------------------
// Strings

void TDlgDTMViewSettings::BuildStringsPage() {
  tsStrings = new QWidget(pcOptions);
  pcOptions->insertWidget(pgStrings, tsStrings);
  cbxString = new QComboBox(tsStrings);
  chkStringVisible = new QCheckBox(QStringLiteral("Visible"), tsStrings);
  // A starting state only: the constructor fills cbxString without calling LoadString, which sets
  // the box when a string is picked.
  chkStringVisible->setChecked(true);
  spnStringNodeSize = Spin(1, 100, tsStrings);
  btnNodeSizeCopyAll = Button(QStringLiteral("Copy to All"), tsStrings);
  btnStringPen = Button(QStringLiteral("Pen..."), tsStrings);
  btnStringsShowAll = Button(QStringLiteral("Show All"), tsStrings);
  btnStringsHideAll = Button(QStringLiteral("Hide All"), tsStrings);
  auto* form = new QFormLayout(tsStrings);
  form->addRow(QStringLiteral("String No."), cbxString);
  form->addRow(chkStringVisible);
  auto* size = new QHBoxLayout;
  size->addWidget(spnStringNodeSize);
  size->addWidget(btnNodeSizeCopyAll);
  form->addRow(QStringLiteral("Node Size"), size);
  form->addRow(btnStringPen);
  auto* all = new QHBoxLayout;
  all->addWidget(btnStringsShowAll);
  all->addWidget(btnStringsHideAll);
  form->addRow(all);

  connect(cbxString, &QComboBox::activated, this, [this] { LoadString(); });
  connect(chkStringVisible, &QCheckBox::clicked, this, [this](bool on) {
    if (TDTMString* string = SelectedString()) {
      string->SetVisible(on);
      Redraw();
    }
  });
  // valueChanged also answers to code, which is why LoadString uses SetSpin. Otherwise showing a
  // string would set its size again and redraw.
  connect(spnStringNodeSize, &QSpinBox::valueChanged, this, [this](int value) {
    TDTMString* string = SelectedString();
    if (auto* options = string ? dynamic_cast<TRenderOptionsNode*>(string->PaintOptions()) : nullptr) {
      options->Size = value;
      Redraw();
    }
  });
  connect(btnNodeSizeCopyAll, &QPushButton::clicked, this, [this] { btnNodeSizeCopyAllClick(); });
  connect(btnStringPen, &QPushButton::clicked, this, [this] {
    TDTMString* string = SelectedString();
    if (TRenderOptions* options = string ? string->PaintOptions() : nullptr) EditPen(&options->Pen);
  });
  connect(btnStringsShowAll, &QPushButton::clicked, this, [this] { StringsShowAll(true); });
  connect(btnStringsHideAll, &QPushButton::clicked, this, [this] { StringsShowAll(false); });
}

// A string whose paint options are of another kind sets the visible box and leaves the size box
// unchanged.
void TDlgDTMViewSettings::LoadString() {
  TDTMString* string = SelectedString();
  if (!string) return;
  SetChecked(chkStringVisible, string->GetVisible());
  if (auto* options = dynamic_cast<TRenderOptionsNode*>(string->PaintOptions())) SetSpin(spnStringNodeSize, options->Size);
}

void TDlgDTMViewSettings::btnNodeSizeCopyAllClick() {
  TArrayDTMString* strings = Data ? Data->Strings : nullptr;
  if (!strings) return;
  // Gives the size in the box to each string with node options, the selected one included; strings
  // with other options are left out.
  for (int i = 0; i < strings->Count(); ++i)
    if (auto* options = dynamic_cast<TRenderOptionsNode*>(strings->GetDataArray(i)->PaintOptions()))
      options->Size = spnStringNodeSize->value();
  Redraw();
}

// There is no single call for the whole list here, so the strings are set one after another and
// the view is redrawn once.
void TDlgDTMViewSettings::StringsShowAll(bool Visible) {
  SetChecked(chkStringVisible, Visible);
  if (TArrayDTMString* strings = Data ? Data->Strings : nullptr)
    for (int i = 0; i < strings->Count(); ++i) strings->GetDataArray(i)->SetVisible(Visible);
  Redraw();
}

// ---------------------------------------------------------------------------
// Ponds

void TDlgDTMViewSettings::BuildPondsPage() {
  tsPonds = new QWidget(pcOptions);
  pcOptions->insertWidget(pgPonds, tsPonds);
  cbxPond = new QComboBox(tsPonds);
  chkPondVisible = new QCheckBox(QStringLiteral("Visible"), tsPonds);
  edtPondElevation = Number(2, tsPonds);
  tbTransparency = Bar(0, 100, 5, tsPonds);
  tbTransparency->setToolTip(QStringLiteral("Pond Transparency"));
  btnPondSetShading = Button(QStringLiteral("Set Shading"), tsPonds);
  btnPondAutoShading = Button(QStringLiteral("Auto Shading"), tsPonds);
  btnPondCopyShading = Button(QStringLiteral("Copy Shading"), tsPonds);
  btnPondCopyShading->setToolTip(QStringLiteral("Copy the active pond shading to all other ponds"));
  btnShowAll = Button(QStringLiteral("Show All"), tsPonds);
  btnHideAll = Button(QStringLiteral("Hide All"), tsPonds);
  auto* form = new QFormLayout(tsPonds);
  form->addRow(QStringLiteral("Pond No."), cbxPond);
  form->addRow(chkPondVisible);
  form->addRow(QStringLiteral("Elevation"), edtPondElevation);
  form->addRow(QStringLiteral("Transparency"), tbTransparency);
  auto* shading = new QHBoxLayout;
  shading->addWidget(btnPondSetShading);
  shading->addWidget(btnPondAutoShading);
  shading->addWidget(btnPondCopyShading);
  form->addRow(shading);
  auto* all = new QHBoxLayout;
  all->addWidget(btnShowAll);
  all->addWidget(btnHideAll);
  form->addRow(all);

  connect(cbxPond, &QComboBox::activated, this, [this] { LoadPond(); });
  connect(chkPondVisible, &QCheckBox::clicked, this, [this](bool on) {
    if (const auto pond = Pond()) {
      pond->SetVisible(on);
      Redraw();
    }
  });
  connect(tbTransparency, &QSlider::valueChanged, this, [this](int value) {
    if (const auto pond = Pond()) {
      pond->SetTransparency(static_cast<float>(value));
      Redraw();
    }
  });
  // textEdited is emitted for typing but not when code sets the text, so the mark means that the
  // user has entered something not yet applied.
  connect(edtPondElevation, &QLineEdit::textEdited, this, [this] { PondElevChanged = true; });
  // The three parts are Apply, Restore and the "=" switch. Restore puts back the pond's level,
  // clears the mark so that leaving the box applies nothing, and redraws.
  BindBox(edtPondElevation, {[this] { ApplyPondElevation(); },
                             [this] {
                               if (const auto pond = Pond()) {
                                 edtPondElevation->SetValue(pond->GetElevationPlane());
                                 PondElevChanged = false;
                                 pond->glSetData();
                                 Redraw();
                               }
                             },
                             true});
  connect(btnPondSetShading, &QPushButton::clicked, this, [this] { btnPondSetShadingClick(); });
  connect(btnPondAutoShading, &QPushButton::clicked, this, [this] { btnPondAutoShadingClick(); });
  connect(btnPondCopyShading, &QPushButton::clicked, this, [this] { btnPondCopyShadingClick(); });
  connect(btnShowAll, &QPushButton::clicked, this, [this] { PondsShowAll(true); });
  connect(btnHideAll, &QPushButton::clicked, this, [this] { PondsShowAll(false); });
}

void TDlgDTMViewSettings::LoadPond() {
  const auto pond = Pond();
  if (!pond) return;
  SetChecked(chkPondVisible, pond->GetVisible());
  edtPondElevation->SetValue(pond->GetElevationPlane());
  // A mark left over from the pond shown before must not carry over to this one.
  PondElevChanged = false;
  SetPosition(tbTransparency, static_cast<int>(std::lround(pond->GetTransparency())));
}

void TDlgDTMViewSettings::ApplyPondElevation() {
  const auto pond = Pond();
  // Without a new entry nothing is sent or redrawn, however often the box is left or Enter is
  // pressed.
  if (!pond || !PondElevChanged) return;
  double elevation = edtPondElevation->Value();
  if (!std::isfinite(elevation)) {
    // Not a number: the pond keeps its level.
    edtPondElevation->SetValue(pond->GetElevationPlane());
    PondElevChanged = false;
    return;
  }
  // An entry above the pond's limit is lowered to it and the box shows the result: with a limit of
  // 12.5, typing 14 gives 12.50.
  if (elevation > pond->GetElevationPlaneMax()) {
    elevation = pond->GetElevationPlaneMax();
    edtPondElevation->SetValue(elevation);
  }
  // The level is set before the pond's data is sent, and both come before the redraw.
  pond->SetElevationPlane(elevation);
  pond->glSetData();
  Redraw();
  PondElevChanged = false;
}

// The local shared pointer keeps the pond in existence while the modal dialog works with the raw
// node and element pointers taken from it. If one of the pieces is missing, nothing opens.
void TDlgDTMViewSettings::btnPondSetShadingClick() {
  const auto pond = Pond();
  TListNode3D* nodes = pond ? pond->GetPlaneNodes() : nullptr;
  TListElementSurface* elements = pond ? pond->GetPlaneElements() : nullptr;
  if (!nodes || !elements) return;
  TIntervalShading* shading = nodes->GetIntervalData(-1);
  if (!shading) return;
  TDlgIntervalEdit dialog(
      this, 0, QStringLiteral("Depth"), [nodes](int ValueIndex) { return nodes->ZRange(ValueIndex); }, shading,
      [this, elements] {
        elements->glSetData();
        Redraw();
      });
  dialog.exec();
}

void TDlgDTMViewSettings::btnPondAutoShadingClick() {
  const auto pond = Pond();
  TListNode3D* nodes = pond ? pond->GetPlaneNodes() : nullptr;
  TListElementSurface* elements = pond ? pond->GetPlaneElements() : nullptr;
  if (!nodes || !elements) return;
  TIntervalShading* shading = nodes->GetIntervalData(-1);
  const std::vector<float> range = nodes->ZRange(0);
  // The two colours need both ends of the range. With fewer than two values the shading stays as
  // it is.
  if (!shading || range.size() < 2) return;
  // Pairs the two ends of the depth range with the two colours: a range of 0 to 2.4 puts Aqua at 0
  // and Navy at 2.4.
  shading->SetShading({range[0], range[1]}, {Aqua, Navy});
  elements->glSetData();
  Redraw();
}

// The selected pond is the source. Nothing is copied when no pond can be found.
void TDlgDTMViewSettings::btnPondCopyShadingClick() {
  TArraySurfacePlaneVol* ponds = Data ? Data->Ponds : nullptr;
  if (const auto pond = Pond(); ponds && pond) ponds->CopyShading(pond);
}

void TDlgDTMViewSettings::PondsShowAll(bool Visible) {
  // Every pond, not just the selected one, and the view shows it at once.
  SetChecked(chkPondVisible, Visible);
  if (TArraySurfacePlaneVol* ponds = Data ? Data->Ponds : nullptr) ponds->SetVisible(Visible);
  Redraw();
}

// ---------------------------------------------------------------------------
// View

void TDlgDTMViewSettings::BuildViewPage() {
  tsView = new QWidget(pcOptions);
  pcOptions->insertWidget(pgView, tsView);
  auto* grid = new QGridLayout(tsView);
  const char* axes[] = {"X", "Y", "Z"};
  grid->addWidget(new QLabel(QStringLiteral("View To"), tsView), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("View From (3D View)"), tsView), 0, 2);
  for (int i = 0; i < 3; ++i) {
    edtViewTo[i] = Number(3, tsView);
    edtViewFrom[i] = Number(3, tsView);
    grid->addWidget(new QLabel(QString::fromLatin1(axes[i]), tsView), i + 1, 0);
    grid->addWidget(edtViewTo[i], i + 1, 1);
    grid->addWidget(edtViewFrom[i], i + 1, 2);
    // i is captured by value, so each box keeps its own axis after the loop. Escape reloads the
    // whole page from the view, not just this box.
    BindBox(edtViewTo[i], {[this, i] { ApplyViewTo(i); }, [this] { LoadView(); }});
    BindBox(edtViewFrom[i], {[this, i] { ApplyViewFrom(i); }, [this] { LoadView(); }});
  }
  edtViewScaleZ = Number(1, tsView);
  edtViewDistance = Number(1, tsView);
  edtViewFoV = Number(1, tsView);
  tbViewFoV = Bar(1, 180, 10, tsView);
  grid->addWidget(new QLabel(QStringLiteral("Vertical Exaggeration"), tsView), 4, 0);
  grid->addWidget(edtViewScaleZ, 4, 1);
  grid->addWidget(new QLabel(QStringLiteral("View Distance"), tsView), 5, 0);
  grid->addWidget(edtViewDistance, 5, 1);
  grid->addWidget(new QLabel(QStringLiteral("Field of View"), tsView), 6, 0);
  grid->addWidget(edtViewFoV, 6, 1);
  grid->addWidget(tbViewFoV, 6, 2);
  grid->setRowStretch(7, 1);
  // No Restore for these two boxes, so Escape passes through to the dialog.
  BindBox(edtViewScaleZ, {[this] { ApplyScaleZ(); }, nullptr});
  BindBox(edtViewDistance, {[this] { ApplyViewDistance(); }, nullptr});
  BindBox(edtViewFoV, {[this] {
                         const double degrees = edtViewFoV->Value();
                         // The slider is moved silently to the nearest whole degree, while the
                         // typed value is applied in full: 45.6 puts the slider at 46 and sets
                         // 45.6 degrees.
                         if (std::isfinite(degrees)) SetPosition(tbViewFoV, static_cast<int>(std::lround(degrees)));
                         ApplyFieldOfView();
                       },
                       [this] { LoadView(); }});
  connect(tbViewFoV, &QSlider::valueChanged, this, [this](int position) {
    const double degrees = edtViewFoV->Value();
    // If the box already rounds to this position it keeps its decimals. Otherwise the slider wins
    // and its whole number is written into the box.
    if (std::isfinite(degrees) && std::lround(degrees) == position) return;
    edtViewFoV->SetValue(position);
    ApplyFieldOfView();
  });
}

// Works from the perspective view; without one, the page and its button are disabled. It also
// serves as the way back when an entry is not a number.
void TDlgDTMViewSettings::LoadView() {
  const bool ready = Data && Data->UniformViewPerspective;
  tsView->setEnabled(ready);
  actView->setEnabled(ready);
  if (!ready) return;
  const TGLUniformViewPerspective& perspective = *Data->UniformViewPerspective;
  const TCoOrd to = perspective.GetViewTo(), from = perspective.GetViewFrom();
  const double toValues[] = {to.x, to.y, to.z}, fromValues[] = {from.x, from.y, from.z};
  for (int i = 0; i < 3; ++i) {
    edtViewTo[i]->SetValue(toValues[i]);
    edtViewFrom[i]->SetValue(fromValues[i]);
  }
  // The vertical scale comes from the model, which may be missing although the view is there; the
  // box then keeps its content.
  if (Data->UniformModel) edtViewScaleZ->SetValue(Data->UniformModel->GetScaleZ());
  edtViewDistance->SetValue(perspective.GetDistance());
  // The view holds the angle in radians: about 1.0472 shows as 60 degrees.
  const double degrees = perspective.GetFoV() * Degrees;
  edtViewFoV->SetValue(degrees);
  SetPosition(tbViewFoV, static_cast<int>(std::lround(degrees)));
}

namespace dtm_view_settings {

// Works on its own copy of the point and returns it; an axis other than 0 or 1 means Z. For
// example (1, 2, 3) with axis 1 and value 9 gives (1, 9, 3).
TCoOrd Replaced(TCoOrd Point, int Axis, double Value) {
  (Axis == 0 ? Point.x : Axis == 1 ? Point.y : Point.z) = Value;
  return Point;
}

}  // namespace dtm_view_settings

void TDlgDTMViewSettings::ApplyViewTo(int Axis) {
  if (!Data || !Data->UniformViewPerspective) return;
  const double value = edtViewTo[Axis]->Value();
  // Brings back the current values of the page instead of applying an entry that is not a number.
  if (!std::isfinite(value)) return LoadView();
  TGLUniformViewPerspective& perspective = *Data->UniformViewPerspective;
  const TCoOrd to = Replaced(perspective.GetViewTo(), Axis, value);
  // Read before the target moves, because the distance may be different afterwards. The plan
  // view's eye is placed with this earlier value.
  const double distance = perspective.GetDistance();
  perspective.SetViewTo(to);
  if (TGLUniformViewPlan* plan = Data->UniformViewPlan.get()) {
    plan->SetViewTo(to);
    // The plan view looks straight down, so its eye sits above the target at the old distance: a
    // target of (100, 200, 50) and a distance of 400 give (100, 200, 450).
    plan->SetViewFrom(TCoOrd(to.x, to.y, to.z + distance));
  }
  edtViewDistance->SetValue(perspective.GetDistance());
  SetViewAndRedraw();
}

void TDlgDTMViewSettings::ApplyViewFrom(int Axis) {
  if (!Data || !Data->UniformViewPerspective) return;
  const double value = edtViewFrom[Axis]->Value();
  if (!std::isfinite(value)) return LoadView();
  TGLUniformViewPerspective& perspective = *Data->UniformViewPerspective;
  // Moves the eye along one axis and keeps the target. The distance that results is then passed to
  // the plan view and shown in its box.
  perspective.SetViewFrom(Replaced(perspective.GetViewFrom(), Axis, value));
  if (TGLUniformViewPlan* plan = Data->UniformViewPlan.get()) plan->SetDistance(perspective.GetDistance());
  edtViewDistance->SetValue(perspective.GetDistance());
  SetViewAndRedraw();
}

void TDlgDTMViewSettings::ApplyViewDistance() {
  if (!Data || !Data->UniformViewPerspective) return;
  double distance = edtViewDistance->Value();
  if (!std::isfinite(distance)) return LoadView();
  // A smaller entry is raised after the warning and the method goes on: 4 becomes 10, in the box
  // and in both views.
  if (distance < MinViewDistance) {
    MessageDlg(QStringLiteral("The view distance cannot be less than ") + QString::number(MinViewDistance), mtWarning,
               {mbOK}, mbOK);
    distance = MinViewDistance;
    edtViewDistance->SetValue(distance);
  }
  if (TGLUniformViewPlan* plan = Data->UniformViewPlan.get()) plan->SetDistance(distance);
  Data->UniformViewPerspective->SetDistance(distance);
  // The eye and the field of view follow the distance.
  const TCoOrd from = Data->UniformViewPerspective->GetViewFrom();
  const double fromValues[] = {from.x, from.y, from.z};
  for (int i = 0; i < 3; ++i) edtViewFrom[i]->SetValue(fromValues[i]);
  const double degrees = Data->UniformViewPerspective->GetFoV() * Degrees;
  edtViewFoV->SetValue(degrees);
  SetPosition(tbViewFoV, static_cast<int>(std::lround(degrees)));
  SetViewAndRedraw();
}

void TDlgDTMViewSettings::ApplyFieldOfView() {
  if (!Data || !Data->UniformViewPerspective) return;
  const double degrees = edtViewFoV->Value();
  if (!std::isfinite(degrees)) return LoadView();
  // Both views get the same angle, in radians: 60 degrees become about 1.0472.
  const auto radians = static_cast<float>(degrees / Degrees);
  Data->UniformViewPerspective->SetFoV(radians);
  if (TGLUniformViewPlan* plan = Data->UniformViewPlan.get()) plan->SetFoV(radians);
  SetViewAndRedraw();
}

void TDlgDTMViewSettings::ApplyScaleZ() {
  if (!Data || !Data->UniformModel) return;
  const double scale = edtViewScaleZ->Value();
  if (!std::isfinite(scale)) return LoadView();
  // Belongs to the model and not to a view, so neither the eye nor the distance is touched here.
  Data->UniformModel->SetScaleZ(static_cast<float>(scale));
  SetViewAndRedraw();
}

// ---------------------------------------------------------------------------
// Lighting

void TDlgDTMViewSettings::BuildLightingPage() {
  tsLighting = new QWidget(pcOptions);
  pcOptions->insertWidget(pgLighting, tsLighting);
  auto* grid = new QGridLayout(tsLighting);
  // One row of the page. Box and Bar point at the dialog's member pointers, so the loop below can
  // create the controls and store them in place.
  struct TRow {
    const char* Caption;
    int Max, Tick;
    QSpinBox** Box;
    QSlider** Bar;
  };
  const TRow rows[] = {{"Horizontal Angle", 360, 10, &edtHorizontalAngle, &tbHorizontalAngle},
                       {"Vertical Angle", 90, 5, &edtVerticalAngle, &tbVerticalAngle},
                       {"Diffuse Intensity", 100, 5, &edtDiffuseIntensity, &tbDiffuseIntensity},
                       {"Ambient Intensity", 100, 5, &edtAmbientIntensity, &tbAmbientIntensity}};
  int r = 0;
  for (const TRow& row : rows) {
    QSpinBox* box = *row.Box = Spin(0, row.Max, tsLighting);
    QSlider* bar = *row.Bar = Bar(0, row.Max, row.Tick, tsLighting);
    grid->addWidget(new QLabel(QString::fromLatin1(row.Caption), tsLighting), r, 0);
    grid->addWidget(box, r, 1);
    grid->addWidget(bar, r, 2);
    ++r;
    // The box is in charge: the slider passes its value to the box, and the box's handler sets the
    // lighting. That handler moves the slider silently, so the two do not call each other in a
    // circle.
    connect(box, &QSpinBox::valueChanged, this, [this, box] { LightingBoxChanged(box); });
    connect(bar, &QSlider::valueChanged, box, &QSpinBox::setValue);
    // Adds Enter, Tab and leaving the box as ways to apply, while Escape shows the lighting's own
    // values again.
    BindBox(box, {[this, box] { LightingBoxChanged(box); }, [this] { LoadLighting(); }});
  }
  btnResetLighting = Button(QStringLiteral("Reset"), tsLighting);
  // r has counted the rows, so the button lands in row 4 below the four of them and row 5 takes
  // the free space.
  grid->addWidget(btnResetLighting, r, 2, Qt::AlignRight);
  grid->setRowStretch(r + 1, 1);
  connect(btnResetLighting, &QPushButton::clicked, this, [this] { btnResetLightingClick(); });
}

// Converts radians to degrees and fractions to percent, for example 0.0873 to 5 and 0.6 to 60.
// Without lighting, the page and its button are disabled.
void TDlgDTMViewSettings::LoadLighting() {
  IGLUniformLighting* lighting = Data ? Data->Lighting.get() : nullptr;
  tsLighting->setEnabled(lighting != nullptr);
  actLighting->setEnabled(lighting != nullptr);
  if (!lighting) return;
  const int values[] = {static_cast<int>(std::lround(lighting->GetHorizontalAngle() * Degrees)),
                        static_cast<int>(std::lround(lighting->GetVerticalAngle() * Degrees)),
                        static_cast<int>(std::lround(lighting->GetDiffuseIntensity() * 100)),
                        static_cast<int>(std::lround(lighting->GetAmbientIntensity() * 100))};
  // The three lists must keep the same order, as they are read by a common index.
  QSpinBox* boxes[] = {edtHorizontalAngle, edtVerticalAngle, edtDiffuseIntensity, edtAmbientIntensity};
  QSlider* bars[] = {tbHorizontalAngle, tbVerticalAngle, tbDiffuseIntensity, tbAmbientIntensity};
  for (int i = 0; i < 4; ++i) {
    // Set silently: the rounded figures are for display and must not replace the exact values in
    // the lighting.
    SetSpin(boxes[i], values[i]);
    SetPosition(bars[i], values[i]);
  }
}

// Finds the value by comparing the box; the last branch stands for ambient intensity. The slider
// is brought along first, then the converted value is set: 45 degrees as about 0.7854 radians, 60
// percent as 0.6.
void TDlgDTMViewSettings::LightingBoxChanged(QSpinBox* Box) {
  IGLUniformLighting* lighting = Data ? Data->Lighting.get() : nullptr;
  if (!lighting) return;
  const int value = Box->value();
  if (Box == edtHorizontalAngle) {
    SetPosition(tbHorizontalAngle, value);
    lighting->SetHorizontalAngle(value / Degrees);
  } else if (Box == edtVerticalAngle) {
    SetPosition(tbVerticalAngle, value);
    lighting->SetVerticalAngle(value / Degrees);
  } else if (Box == edtDiffuseIntensity) {
    SetPosition(tbDiffuseIntensity, value);
    lighting->SetDiffuseIntensity(static_cast<float>(value / 100.0));
  } else {
    SetPosition(tbAmbientIntensity, value);
    lighting->SetAmbientIntensity(static_cast<float>(value / 100.0));
  }
  Redraw();
}

void TDlgDTMViewSettings::btnResetLightingClick() {
  IGLUniformLighting* lighting = Data ? Data->Lighting.get() : nullptr;
  if (!lighting) return;
  lighting->Initialise();
  // The controls are read back from the lighting, so this dialog needs no copy of the starting
  // values.
  LoadLighting();
  Redraw();
}

// ---------------------------------------------------------------------------
// Legend

void TDlgDTMViewSettings::BuildLegendPage() {
  // The frames are created empty; the constructor hands them the legend and the bars later, if
  // there is Data.
  tsLegend = new QWidget(pcOptions);
  pcOptions->insertWidget(pgLegend, tsLegend);
  auto* layout = new QVBoxLayout(tsLegend);
  auto* legend = new QGroupBox(QStringLiteral("Legend"), tsLegend);
  FmeLegend = new TFmeLegendProperties(legend);
  (new QVBoxLayout(legend))->addWidget(FmeLegend);
  auto* elevation = new QGroupBox(QStringLiteral("Elevation Value Bar"), tsLegend);
  FmeElevationValueBar = new TFmeValueBarProperties(elevation);
  (new QVBoxLayout(elevation))->addWidget(FmeElevationValueBar);
  auto* depth = new QGroupBox(QStringLiteral("Depth Value Bar"), tsLegend);
  FmeDepthValueBar = new TFmeValueBarProperties(depth);
  (new QVBoxLayout(depth))->addWidget(FmeDepthValueBar);
  layout->addWidget(legend);
  layout->addWidget(elevation);
  layout->addWidget(depth);
  layout->addStretch(1);
  // The three frames share one callback, which only redraws. It refers to this dialog, whose child
  // widgets the frames are.
  FmeLegend->OnChange = FmeElevationValueBar->OnChange = FmeDepthValueBar->OnChange = [this] { Redraw(); };
}

// ---------------------------------------------------------------------------

void InstallDTMViewSettingsDialog() {
  // Registers a function that runs this dialog modally over the active window. If the parts are
  // not a TDataViewDTM, the cast gives null and the dialog opens with the pages that need data
  // disabled. The dialog is local, so its destructor stores the page as soon as exec returns.
  SetDTMViewSettingsEditor([](IView* View, const std::vector<TGLGrid*>& Grids, TDataViewDTMParts* Parts) {
    TDlgDTMViewSettings dialog(QApplication::activeWindow(), View, Grids, dynamic_cast<TDataViewDTM*>(Parts));
    dialog.exec();
  });
}
