/*
 * Builds the settings dialog of a KML export on top of the map projection form, with a file page
 * and tabbed pages for boundary, contours and elements in front of the projection pages. The
 * Set...Style methods keep the caller's pointer and copy its values into the controls; nothing
 * flows back until SetData. VerifyData has to pass before that, because SetData stores what the
 * controls hold without checking it. A style that is null is skipped on the way back. The boundary
 * and element pages share one pair of copy routines through a small struct of control pointers.
 */
#include "exchange/ui/FrmKMLData.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Platform.h"
#include "core/SystemColors.h"
#include "core/ui/ColourBox.h"
#include "exchange/ui/NavigationPanel.h"

namespace {

constexpr TColor Gray = 0x808080;
// A TColor keeps red in its lowest byte, so 0x00FFFF is full red and full green without blue; read
// as RGB it would be cyan.
constexpr TColor Yellow = 0x00FFFF;

QCheckBox* CheckBox(const QString& Caption, bool Checked, QFormLayout* Form, QWidget* Parent) {
  auto* box = new QCheckBox(Caption, Parent);
  box->setChecked(Checked);
  Form->addRow(box);
  return box;
}

TColourBox* ColourBox(TColor Colour, QFormLayout* Form, QWidget* Parent) {
  auto* box = new TColourBox(Parent);
  box->SetSelected(Colour);
  Form->addRow(QStringLiteral("Colour"), box);
  return box;
}

QSlider* Transparency(QFormLayout* Form, QWidget* Parent) {
  auto* slider = new QSlider(Qt::Horizontal, Parent);
  // setValue clamps to this range: a style holding 120 would show as 100, and 100 is then what
  // gets stored.
  slider->setRange(0, 100);
  slider->setTickInterval(5);
  slider->setTickPosition(QSlider::TicksBelow);
  slider->setMinimumWidth(200);
  Form->addRow(QStringLiteral("Transparency"), slider);
  return slider;
}

QSpinBox* Width(QFormLayout* Form, QWidget* Parent) {
  auto* box = new QSpinBox(Parent);
  // Zero and negative widths can be typed, so a width of -1 does reach VerifyData, which refuses
  // it with a message and leads the user to the box.
  box->setRange(-999, 999);
  box->setValue(2);
  Form->addRow(QStringLiteral("Width"), box);
  return box;
}

QDoubleSpinBox* Interval(QFormLayout* Form, QWidget* Parent) {
  QDoubleSpinBox* box = NewNumberBox(Parent, 2);
  box->setValue(2);
  Form->addRow(QStringLiteral("Contour Interval"), box);
  return box;
}

QComboBox* ElevationMode(QFormLayout* Form, QWidget* Parent) {
  auto* box = new QComboBox(Parent);
  // The item order is fixed by ModeIndex and ModeOf: index 0 is clamped, index 1 absolute.
  // Swapping the texts would store the opposite of what the user picked.
  box->addItems({QStringLiteral("Clamped to Surface"), QStringLiteral("Model Elevations")});
  Form->addRow(QStringLiteral("Elevation Model"), box);
  return box;
}

// "Model Elevations" is absolute; every other mode shows as clamped.
int ModeIndex(TAltitudeMode Mode) { return Mode == amAbsolute ? 1 : 0; }
// Only index 1 gives amAbsolute; index 0 and an empty selection (-1) both give amClampToGround.
TAltitudeMode ModeOf(const QComboBox* Box) { return Box->currentIndex() == 1 ? amAbsolute : amClampToGround; }

// A sub-page with a form layout.
QFormLayout* SubPage(QTabWidget* Tabs, const QString& Caption) {
  // The form layout is returned rather than the page; callers get the page back through
  // parentWidget(). Sub-pages are numbered in the order of these calls, and VerifyData passes
  // those numbers to Refuse, so a new sub-page belongs at the end or the numbers there must change
  // too.
  auto* page = new QWidget(Tabs);
  auto* form = new QFormLayout(page);
  Tabs->addTab(page, Caption);
  return form;
}

// Page is a reference to the form's member: the call fills it in and returns the tab widget inside
// it, so both are set by one statement.
QTabWidget* TabbedPage(QWidget*& Page, QStackedWidget* Pages) {
  Page = new QWidget(Pages);
  auto* layout = new QVBoxLayout(Page);
  auto* tabs = new QTabWidget(Page);
  layout->addWidget(tabs);
  Pages->addWidget(Page);
  return tabs;
}

// The name with its extension replaced (or added), whichever separator the
// path uses.
QString ChangeFileExt(const QString& Name, const QString& Extension) {
  // Either index is -1 when the character is absent. In "C:\a.b\model" the last separator is at 6
  // and the last dot at 4, so the dot belongs to a folder and the extension is appended. In
  // "model.txt" the dot at 5 is beyond -1 and the old extension is cut off.
  const qsizetype folder = std::max(Name.lastIndexOf(QLatin1Char('/')), Name.lastIndexOf(QLatin1Char('\\')));
  const qsizetype dot = Name.lastIndexOf(QLatin1Char('.'));
  return (dot > folder ? Name.left(dot) : Name) + Extension;
}

// The name may be a whole path, so colons and separators pass the character test.
bool ValidFileName(const QString& Name) {
  if (Name.trimmed().isEmpty()) return false;
  for (QChar c : Name)
    if (c.unicode() < 32 || QStringLiteral("<>|\"?*").contains(c)) return false;
  // A path that ends in a separator, such as "out/", names a folder and has an empty file name, so
  // it is refused here.
  return !QFileInfo(Name).fileName().isEmpty();
}

// The controls of a polygon style: its fill and its border, each with an
// altitude-mode list where the form offers one.
struct TPolygonControls {
  // The pointers refer to widgets the form owns. BoundaryControls and ElementControls fill this
  // struct by position, so the order of the fields is part of their contract.
  QCheckBox* FillExport;
  TColourBox* FillColour;
  QSlider* FillTransparency;
  QComboBox* FillMode;
  QCheckBox* BorderExport;
  TColourBox* BorderColour;
  QSlider* BorderTransparency;
  QSpinBox* BorderWidth;
  QComboBox* BorderMode;

  // Style.Border is dereferenced without a test and must exist. The boxes clamp what they are
  // given: a width of 1200 shows as 999, and Store would write 999 back.
  void Show(const TKMLPolygonStyle& Style) const {
    FillExport->setChecked(Style.FillRender());
    FillColour->SetSelected(Style.Colour);
    FillTransparency->setValue(Style.Transparency);
    if (FillMode) FillMode->setCurrentIndex(ModeIndex(Style.AltitudeMode()));
    BorderExport->setChecked(Style.Border->GetRender());
    BorderTransparency->setValue(Style.Border->Transparency);
    BorderColour->SetSelected(Style.Border->Colour);
    BorderWidth->setValue(Style.Border->Width);
    if (BorderMode) BorderMode->setCurrentIndex(ModeIndex(Style.Border->AltitudeMode()));
  }

  // Where the mode lists are null, as for elements, the modes of the fill and the border stay as
  // the style had them.
  void Store(TKMLPolygonStyle& Style) const {
    Style.SetRender(FillExport->isChecked());
    Style.Colour = FillColour->Selected();
    Style.Transparency = FillTransparency->value();
    // The fill's mode is the polygon's and its border's ...
    if (FillMode) Style.SetAltitudeMode(ModeOf(FillMode));
    // A reference, so the assignments below change the style's own border and not a copy.
    TKMLLineStyle& border = *Style.Border;
    border.SetRender(BorderExport->isChecked());
    border.Transparency = BorderTransparency->value();
    border.Colour = BorderColour->Selected();
    border.Width = BorderWidth->value();
    // ... and the border's own comes after it.
    if (BorderMode) border.SetAltitudeMode(ModeOf(BorderMode));
  }
};

// Works only once the constructor has created the controls, because the pointers are copied at the
// call. Two pointers of the same type in the wrong order, such as the fill and border colours,
// would still compile and silently exchange the values.
TPolygonControls BoundaryControls(const TFrmKMLData& Form) {
  return {Form.chkBoundaryFillExport,   Form.clrbxBoundaryFillColour,      Form.tbBoundaryFillTransparency,
          Form.cbBoundaryFillElevationMode, Form.chkBoundaryBorderExport, Form.clrbxBoundaryBorderColour,
          Form.tbBoundaryBorderTransparency, Form.edtBoundaryBorderWidth,  Form.cbBoundaryBorderElevationMode};
}

// The element page has no elevation lists; the two nulls tell Show and Store to leave the modes
// alone.
TPolygonControls ElementControls(const TFrmKMLData& Form) {
  return {Form.chkElementFill,         Form.clrbxElementFillColour,      Form.tbElementFillTransparency,
          nullptr,                     Form.chkElementBorder,            Form.clrbxElementBorderColour,
          Form.tbElementBorderTransparency, Form.edtElementBorderWidth, nullptr};
}

}  // namespace

// The base constructor runs first and provides pcPages and pnlNavigation, which everything below
// builds on.
TFrmKMLData::TFrmKMLData(const QString& ProjectionFileName, QWidget* AOwner)
    : TFrmMapProjection(ProjectionFileName, AOwner) {
  setWindowTitle(QStringLiteral("KML Data"));
  actFileName = new QAction(QStringLiteral("File Name"), this);
  actBoundary = new QAction(QStringLiteral("Boundary"), this);
  actContour = new QAction(QStringLiteral("Contour"), this);
  actElement = new QAction(QStringLiteral("Element"), this);

  // File name.
  tsFileName = new QWidget(pcPages);
  {
    auto* layout = new QVBoxLayout(tsFileName);
    layout->addWidget(new QLabel(QStringLiteral("File Name"), tsFileName));
    // Created without a parent; addLayout hands it to the page's layout, which then owns it.
    auto* row = new QHBoxLayout;
    edtFileName = new QLineEdit(tsFileName);
    edtFileName->setMinimumWidth(320);
    btnBrowse = new QToolButton(tsFileName);
    btnBrowse->setText(QStringLiteral("..."));
    row->addWidget(edtFileName, 1);
    row->addWidget(btnBrowse);
    layout->addLayout(row);
    layout->addStretch(1);
    pcPages->addWidget(tsFileName);
    connect(btnBrowse, &QToolButton::clicked, this, &TFrmKMLData::Browse);
  }

  // Model boundary: border and fill.
  pcBoundary = TabbedPage(tsBoundary, pcPages);
  {
    // The values given to the controls from here on are only what shows before a style is set;
    // showing a style replaces them all. Without a style they are not stored anywhere.
    QFormLayout* border = SubPage(pcBoundary, QStringLiteral("Border"));
    QWidget* page = border->parentWidget();
    chkBoundaryBorderExport = CheckBox(QStringLiteral("Export Border"), false, border, page);
    clrbxBoundaryBorderColour = ColourBox(Gray, border, page);
    tbBoundaryBorderTransparency = Transparency(border, page);
    edtBoundaryBorderWidth = Width(border, page);
    cbBoundaryBorderElevationMode = ElevationMode(border, page);
    QFormLayout* fill = SubPage(pcBoundary, QStringLiteral("Fill"));
    page = fill->parentWidget();
    chkBoundaryFillExport = CheckBox(QStringLiteral("Export Fill"), true, fill, page);
    clrbxBoundaryFillColour = ColourBox(clScrollBar, fill, page);
    tbBoundaryFillTransparency = Transparency(fill, page);
    cbBoundaryFillElevationMode = ElevationMode(fill, page);
  }

  // Contours: minor and major.
  pcContour = TabbedPage(tsContourData, pcPages);
  {
    QFormLayout* minor = SubPage(pcContour, QStringLiteral("Minor Contours"));
    QWidget* page = minor->parentWidget();
    chkMinorContourExport = CheckBox(QStringLiteral("Export Minor Contours"), false, minor, page);
    clrbxMinorContourColour = ColourBox(Gray, minor, page);
    tbMinorContourTransparency = Transparency(minor, page);
    edtMinorContourWidth = Width(minor, page);
    edtMinorContourInterval = Interval(minor, page);
    cbMinorContourElevationMode = ElevationMode(minor, page);
    QFormLayout* major = SubPage(pcContour, QStringLiteral("Major Contours"));
    page = major->parentWidget();
    chkMajorContourExport = CheckBox(QStringLiteral("Export Major Contours"), false, major, page);
    clrbxMajorContourColour = ColourBox(Gray, major, page);
    tbMajorContourTransparency = Transparency(major, page);
    edtMajorContourWidth = Width(major, page);
    edtMajorContourInterval = Interval(major, page);
    cbMajorContourElevationMode = ElevationMode(major, page);
  }

  // Surface elements: border and fill.
  pcElement = TabbedPage(tsElementData, pcPages);
  {
    QFormLayout* border = SubPage(pcElement, QStringLiteral("Border"));
    QWidget* page = border->parentWidget();
    chkElementBorder = CheckBox(QStringLiteral("Export Element Boundary"), false, border, page);
    clrbxElementBorderColour = ColourBox(Gray, border, page);
    tbElementBorderTransparency = Transparency(border, page);
    edtElementBorderWidth = Width(border, page);
    QFormLayout* fill = SubPage(pcElement, QStringLiteral("Fill"));
    page = fill->parentWidget();
    chkElementFill = CheckBox(QStringLiteral("Export Element Fill"), true, fill, page);
    clrbxElementFillColour = ColourBox(Yellow, fill, page);
    tbElementFillTransparency = Transparency(fill, page);
  }

  // Their buttons come before those of the projection pages.
  btnFileName = pnlNavigation->AddAction(actFileName, pcPages, tsFileName, 0);
  // The last argument counts up with each call, which keeps the buttons in the order file name,
  // boundary, contour, element.
  pnlNavigation->AddAction(actBoundary, pcPages, tsBoundary, 1);
  pnlNavigation->AddAction(actContour, pcPages, tsContourData, 2);
  pnlNavigation->AddAction(actElement, pcPages, tsElementData, 3);

  // While the base constructor runs, a virtual call cannot reach this class's override, so the
  // form calls it here, once its own pages exist.
  HideTabSheets();
}

void TFrmKMLData::HideTabSheets() {
  TFrmMapProjection::HideTabSheets();
  // Set after the base call, so the flag ends up true whatever the base version does with it.
  RequireProjection = true;
}

// Triggers the action instead of switching the page directly, so the dialog opens the same way as
// by a click on the button.
void TFrmKMLData::ShowFirstPage() { actFileName->trigger(); }

QString TFrmKMLData::FileName() const { return edtFileName->text(); }

void TFrmKMLData::SetFileName(const QString& Value) {
  // Without the test an empty name would turn into ".kml", which ValidFileName accepts as a file
  // name.
  edtFileName->setText(Value.isEmpty() ? QString() : ChangeFileExt(Value, QStringLiteral(".kml")));
}

// The style has to outlive the form's use of it, since SetData writes through this pointer. Null
// detaches the style: the controls keep their contents and SetData passes over it.
void TFrmKMLData::SetBorderStyle(TKMLPolygonStyle* Value) {
  FPolygonStyle = Value;
  if (Value) BoundaryControls(*this).Show(*Value);
}

void TFrmKMLData::SetContourStyle(TKMLContoursStyle* Value) {
  FContourStyle = Value;
  if (!Value) return;
  const auto show = [](const TKMLContourStyle& Style, QCheckBox* Export, QDoubleSpinBox* IntervalBox, QSpinBox* WidthBox,
                       QSlider* TransparencyBar, TColourBox* Colour, QComboBox* Mode) {
    Export->setChecked(Style.GetRender());
    // The interval box rounds to its number of decimals, so a finer interval comes back rounded
    // after OK.
    IntervalBox->setValue(Style.ContourInterval);
    WidthBox->setValue(Style.Width);
    TransparencyBar->setValue(Style.Transparency);
    Colour->SetSelected(Style.Colour);
    Mode->setCurrentIndex(ModeIndex(Style.AltitudeMode()));
  };
  show(*Value->MinorContour, chkMinorContourExport, edtMinorContourInterval, edtMinorContourWidth,
       tbMinorContourTransparency, clrbxMinorContourColour, cbMinorContourElevationMode);
  show(*Value->MajorContour, chkMajorContourExport, edtMajorContourInterval, edtMajorContourWidth,
       tbMajorContourTransparency, clrbxMajorContourColour, cbMajorContourElevationMode);
}

void TFrmKMLData::SetElementStyle(TKMLPolygonStyle* Value) {
  FElementStyle = Value;
  if (Value) ElementControls(*this).Show(*Value);
}

void TFrmKMLData::Browse() {
  TFileDialogParams params;
  params.Filter = QStringLiteral("Google Earth File|*.kml");
  params.DefaultExt = QStringLiteral("kml");
  params.FileName = edtFileName->text();
  // The form asks about an existing file itself when it is confirmed.
  params.OverwritePrompt = false;
  QString chosen;
  // A cancelled dialog leaves the text alone. The chosen name is taken as it comes back, without
  // passing through ChangeFileExt.
  if (Platform().SaveDialog(params, chosen)) edtFileName->setText(chosen);
}

// Returns false in every case, so that VerifyData can report a problem and fail in one statement.
bool TFrmKMLData::Refuse(const QString& Text, QWidget* Page, QTabWidget* Tabs, int Tab, QWidget* Control) {
  ShowError(Text);
  QAction* show = Page == tsFileName      ? actFileName
                  : Page == tsBoundary    ? actBoundary
                  : Page == tsContourData ? actContour
                                          : actElement;
  // The page has to come forward before the sub-page and the focus, or the focused control would
  // sit on a page the user can't see.
  show->trigger();
  // The file page has no sub-pages: it passes null, and its Tab number is ignored.
  if (Tabs) Tabs->setCurrentIndex(Tab);
  Control->setFocus();
  return false;
}

// Stops at the first problem, so the user gets one message at a time. The styles' numbers are
// checked even when their export boxes are not ticked, because SetData stores them regardless.
bool TFrmKMLData::VerifyData() {
  const QString width = QStringLiteral("The line width must be greater than zero");
  if (!ValidFileName(FileName()))
    return Refuse(QStringLiteral("A valid file name is required"), tsFileName, nullptr, 0, edtFileName);
  if (edtBoundaryBorderWidth->value() <= 0) return Refuse(width, tsBoundary, pcBoundary, 0, edtBoundaryBorderWidth);
  if (edtMinorContourInterval->value() <= 0)
    return Refuse(width, tsContourData, pcContour, 0, edtMinorContourInterval);
  if (edtMinorContourWidth->value() < 1) return Refuse(width, tsContourData, pcContour, 0, edtMinorContourWidth);
  if (edtMajorContourInterval->value() <= 0)
    return Refuse(width, tsContourData, pcContour, 1, edtMajorContourInterval);
  if (edtMajorContourWidth->value() < 1) return Refuse(width, tsContourData, pcContour, 1, edtMajorContourWidth);
  if (edtElementBorderWidth->value() < 1) return Refuse(width, tsElementData, pcElement, 0, edtElementBorderWidth);
  // The projection pages are checked before the question about an existing file, so that question
  // comes up only when nothing else is left to correct.
  if (!TFrmMapProjection::VerifyData()) return false;
  if (QFileInfo::exists(FileName())) {
    TTaskDialogParams task;
    task.Caption = QStringLiteral("File Exists");
    task.Title = QStringLiteral("File Exists");
    task.Text = QStringLiteral("The selected KML file exists. How do you want to proceed?");
    task.Type = mtWarning;
    task.CommandLinks = true;
    task.Buttons = {
        {QStringLiteral("Overwrite file"), static_cast<TModalResult>(OverwriteFileResult),
         QStringLiteral("You will overwrite the existing file")},
        {QStringLiteral("Select new file"), static_cast<TModalResult>(SelectNewFileResult),
         QStringLiteral("You will select a new file")},
    };
    task.DefaultResult = static_cast<TModalResult>(OverwriteFileResult);
    if (Platform().TaskDialog(task).Result == SelectNewFileResult) {
      actFileName->trigger();
      edtFileName->setFocus();
      return false;
    }
  }
  return true;
}

void TFrmKMLData::SetData() {
  TFrmMapProjection::SetData();
  if (FPolygonStyle) BoundaryControls(*this).Store(*FPolygonStyle);
  if (FContourStyle) {
    // The parameters come in a different order from those of the lambda in SetContourStyle. Mixing
    // up two kinds of control does not compile, but passing a major control for a minor one does.
    const auto store = [](TKMLContourStyle& Style, QCheckBox* Export, TColourBox* Colour, QSlider* TransparencyBar,
                          QSpinBox* WidthBox, QDoubleSpinBox* IntervalBox, QComboBox* Mode) {
      Style.SetRender(Export->isChecked());
      Style.Colour = Colour->Selected();
      Style.Transparency = TransparencyBar->value();
      Style.Width = WidthBox->value();
      Style.ContourInterval = IntervalBox->value();
      Style.SetAltitudeMode(ModeOf(Mode));
    };
    store(*FContourStyle->MinorContour, chkMinorContourExport, clrbxMinorContourColour, tbMinorContourTransparency,
          edtMinorContourWidth, edtMinorContourInterval, cbMinorContourElevationMode);
    store(*FContourStyle->MajorContour, chkMajorContourExport, clrbxMajorContourColour, tbMajorContourTransparency,
          edtMajorContourWidth, edtMajorContourInterval, cbMajorContourElevationMode);
  }
  if (FElementStyle) ElementControls(*this).Store(*FElementStyle);
}
