/*
 * Two KML export dialogs on top of the map projection form: one for a line, and one derived from
 * it that shows a fill sheet in place of the border sheet. DoSetLineStyle keeps the caller's style
 * and fills the controls, VerifyData checks the input, and SetData writes it back, each derived
 * step running the base step first. An altitude mode that the combo has no item for is remembered
 * as the index shown in its place, so that it survives unless the user picks the other item. That
 * index and the style pointer are the state the steps share.
 */
#include "exchange/ui/FrmKMLLine.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Platform.h"
#include "core/ui/ColourBox.h"
#include "exchange/ui/NavigationPanel.h"

namespace kml_line {

constexpr TColor LineGrey = 0x808080;
constexpr TColor FillYellow = 0x00FFFF;

// Hands the page back through the reference as well as the form, because the page itself is needed
// later to select or hide its tab.
QFormLayout* Sheet(QTabWidget* Tabs, QWidget*& Page, const QString& Caption) {
  Page = new QWidget(Tabs);
  auto* form = new QFormLayout(Page);
  Tabs->addTab(Page, Caption);
  return form;
}

QSlider* TransparencyBar(QWidget* Parent) {
  auto* bar = new QSlider(Qt::Horizontal, Parent);
  bar->setRange(0, 100);
  bar->setSingleStep(1);
  bar->setTickInterval(5);
  bar->setTickPosition(QSlider::TicksBelow);
  bar->setMinimumWidth(200);
  return bar;
}

QComboBox* ModeBox(QWidget* Parent) {
  auto* box = new QComboBox(Parent);
  // ShowMode and StoreMode rely on this order: index 0 is clamped, index 1 absolute.
  box->addItems({QStringLiteral("Clamped to Surface"), QStringLiteral("Model Elevations")});
  box->setCurrentIndex(0);
  return box;
}

// A mode the combo cannot show leaves it as it is; the answer is then the
// item it shows (the mode is kept unless the user picks another), else -1.
int ShowMode(QComboBox* Box, TAltitudeMode Mode) {
  // For a third mode the combo keeps its index. If it stands at 0, the result is 0, and StoreMode
  // then takes index 0 to mean "unchanged" while index 1 still stores amAbsolute.
  if (Mode == amClampToGround) Box->setCurrentIndex(0);
  else if (Mode == amAbsolute) Box->setCurrentIndex(1);
  else return Box->currentIndex();
  // -1 switches off the test for a kept mode, so whichever item is selected gets stored.
  return -1;
}

// No selection, or the item shown over a mode the combo cannot show, leaves
// Mode as it is.
void StoreMode(const QComboBox* Box, int Kept, TAltitudeMode& Mode) {
  // Picking the other item and then returning to the kept one also counts as unchanged, because
  // only the final index is compared.
  if (Kept >= 0 && Box->currentIndex() == Kept) return;
  if (Box->currentIndex() == 0) Mode = amClampToGround;
  else if (Box->currentIndex() == 1) Mode = amAbsolute;
}

// Not empty, no wildcard and only characters a path may hold.
bool PathNameValid(const QString& Name) {
  if (Name.trimmed().isEmpty()) return false;
  for (QChar c : Name)
    if (c.unicode() < 32 || QStringLiteral("<>|\"?*").contains(c)) return false;
  // Refuses a path that ends in a separator, such as "out/", which has no file name.
  return !QFileInfo(Name).fileName().isEmpty();
}

}  // namespace kml_line

using namespace kml_line;

TFrmKMLLine::TFrmKMLLine(const QString& ProjectionFileName, QWidget* AOwner)
    : TFrmMapProjection(ProjectionFileName, AOwner) {
  setWindowTitle(QStringLiteral("KML Line Data"));
  actFileName = new QAction(QStringLiteral("File Name"), this);
  actLines = new QAction(QStringLiteral("Lines"), this);

  // pcPages comes from the base form, whose constructor has already run.
  tsFileName = new QWidget(pcPages);
  {
    auto* layout = new QVBoxLayout(tsFileName);
    layout->addWidget(new QLabel(QStringLiteral("File Name"), tsFileName));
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
    connect(btnBrowse, &QToolButton::clicked, this, &TFrmKMLLine::Browse);
  }

  tsLineData = new QWidget(pcPages);
  tsLineData->setWindowTitle(QStringLiteral("Line Data"));
  {
    auto* layout = new QVBoxLayout(tsLineData);
    pcLineData = new QTabWidget(tsLineData);
    layout->addWidget(pcLineData);
    pcPages->addWidget(tsLineData);
    QFormLayout* border = Sheet(pcLineData, tsBorder, QStringLiteral("Border"));
    clrbxBoundaryBorderColour = new TColourBox(tsBorder);
    clrbxBoundaryBorderColour->SetSelected(LineGrey);
    border->addRow(QStringLiteral("Colour"), clrbxBoundaryBorderColour);
    edtBoundaryBorderWidth = new QSpinBox(tsBorder);
    // The range admits zero and negative numbers; VerifyData turns those away with a message.
    edtBoundaryBorderWidth->setRange(-999, 999);
    edtBoundaryBorderWidth->setValue(2);
    border->addRow(QStringLiteral("Width"), edtBoundaryBorderWidth);
    tbBoundaryBorderTransparency = TransparencyBar(tsBorder);
    border->addRow(QStringLiteral("Transparency"), tbBoundaryBorderTransparency);
    cbBoundaryBorderElevationMode = ModeBox(tsBorder);
    border->addRow(QStringLiteral("Elevation Model"), cbBoundaryBorderElevationMode);
    chkBoundaryBorderExport = new QCheckBox(QStringLiteral("Export Line"), tsBorder);
    border->addRow(chkBoundaryBorderExport);
    // The line form has one sheet: its tab is hidden.
    pcLineData->tabBar()->hide();
  }

  // Their buttons come before those of the projection pages.
  btnFileName = pnlNavigation->AddAction(actFileName, pcPages, tsFileName, 0);
  btnLines = pnlNavigation->AddAction(actLines, pcPages, tsLineData, 1);
  // Called here because the base constructor cannot reach this override through a virtual call;
  // without it RequireProjection would not be set by this form.
  HideTabSheets();
}

void TFrmKMLLine::HideTabSheets() {
  TFrmMapProjection::HideTabSheets();
  // Comes after the base call, so that the projection is compulsory whatever the base version
  // sets.
  RequireProjection = true;
}

void TFrmKMLLine::ShowFirstPage() { actFileName->trigger(); }

QString TFrmKMLLine::FileName() const { return edtFileName->text(); }

void TFrmKMLLine::SetFileName(const QString& Value) { edtFileName->setText(Value); }

// The style is used again in SetData and must live until then. With null the controls stay as they
// are and SetData stores only the projection part.
void TFrmKMLLine::DoSetLineStyle(TKMLPolygonStyle* Value) {
  FLineStyle = Value;
  if (!Value) return;
  const TKMLLineStyle& border = *Value->Border;
  chkBoundaryBorderExport->setChecked(border.GetRender());
  tbBoundaryBorderTransparency->setValue(border.Transparency);
  clrbxBoundaryBorderColour->SetSelected(border.Colour);
  edtBoundaryBorderWidth->setValue(border.Width);
  // Has to be renewed with each style, since an index kept from an earlier one would make
  // StoreMode ignore a genuine choice.
  FBorderModeKept = ShowMode(cbBoundaryBorderElevationMode, border.AltitudeMode());
}

void TFrmKMLLine::Browse() {
  TFileDialogParams params;
  params.Filter = QStringLiteral("Google Earth File|*.kml");
  params.DefaultExt = QStringLiteral("kml");
  params.FileName = edtFileName->text();
  // OK asks about an existing file itself.
  params.OverwritePrompt = false;
  QString chosen;
  // The text changes only when the user confirms a file.
  if (Platform().SaveDialog(params, chosen)) edtFileName->setText(chosen);
}

// The question about an existing file comes last, after the projection checks of the base form, so
// the user is not asked to overwrite a file while other input is still refused.
bool TFrmKMLLine::VerifyData() {
  if (!PathNameValid(FileName())) {
    ShowError(QStringLiteral("A valid file name is required"));
    actFileName->trigger();
    edtFileName->setFocus();
    return false;
  }
  if (edtBoundaryBorderWidth->value() <= 0) {
    ShowError(QStringLiteral("The line width must be greater than zero"));
    actLines->trigger();
    pcLineData->setCurrentWidget(tsBorder);
    edtBoundaryBorderWidth->setFocus();
    return false;
  }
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
    // The preselected answer is the one that leaves the existing file alone.
    task.DefaultResult = static_cast<TModalResult>(SelectNewFileResult);
    // Anything but "Overwrite file" (also a dialog that could not show)
    // goes back to the file page.
    if (Platform().TaskDialog(task).Result != OverwriteFileResult) {
      actFileName->trigger();
      edtFileName->setFocus();
      return false;
    }
  }
  return true;
}

void TFrmKMLLine::SetData() {
  TFrmMapProjection::SetData();
  if (!FLineStyle) return;
  TKMLLineStyle& border = *FLineStyle->Border;
  border.SetRender(chkBoundaryBorderExport->isChecked());
  border.Transparency = tbBoundaryBorderTransparency->value();
  border.Colour = clrbxBoundaryBorderColour->Selected();
  border.Width = edtBoundaryBorderWidth->value();
  // Starts from the style's present mode, because StoreMode may leave it untouched; in that case
  // the call below writes back the same mode.
  TAltitudeMode mode = border.AltitudeMode();
  StoreMode(cbBoundaryBorderElevationMode, FBorderModeKept, mode);
  border.SetAltitudeMode(mode);
}

// ======== TFrmKMLBoundary

TFrmKMLBoundary::TFrmKMLBoundary(const QString& ProjectionFileName, QWidget* AOwner)
    : TFrmKMLLine(ProjectionFileName, AOwner) {
  // The line form is complete by now, so its title and page title are simply replaced.
  setWindowTitle(QStringLiteral("KML Boundary Data"));
  tsLineData->setWindowTitle(QStringLiteral("Boundary Data"));
  tsFill = new QWidget(pcLineData);
  auto* fill = new QFormLayout(tsFill);
  clrbxBoundaryFillColour = new TColourBox(tsFill);
  clrbxBoundaryFillColour->SetSelected(FillYellow);
  fill->addRow(QStringLiteral("Colour"), clrbxBoundaryFillColour);
  tbBoundaryFillTransparency = TransparencyBar(tsFill);
  fill->addRow(QStringLiteral("Transparency"), tbBoundaryFillTransparency);
  cbBoundaryFillElevationMode = ModeBox(tsFill);
  fill->addRow(QStringLiteral("Elevation Model"), cbBoundaryFillElevationMode);
  chkBoundaryFillExport = new QCheckBox(QStringLiteral("Export Fill"), tsFill);
  chkBoundaryFillExport->setChecked(true);
  fill->addRow(chkBoundaryFillExport);
  // "Fill" in front with its tab shown; the border sheet keeps what the
  // style gave it and cannot be reached.
  pcLineData->insertTab(0, tsFill, QStringLiteral("Fill"));
  // The insertion at 0 has moved the border sheet from index 0 to 1, hence the lookup. Hiding the
  // tab does not delete the page: its controls still take the style's values and SetData still
  // reads them.
  pcLineData->setTabVisible(pcLineData->indexOf(tsBorder), false);
  pcLineData->tabBar()->show();
  // Inserting a tab does not by itself select it, so the fill sheet is made current explicitly.
  pcLineData->setCurrentWidget(tsFill);
}

void TFrmKMLBoundary::DoSetLineStyle(TKMLPolygonStyle* Value) {
  TFrmKMLLine::DoSetLineStyle(Value);
  // The base version returns early on null only for itself, so the test is needed again before
  // Value is used.
  if (!Value) return;
  chkBoundaryFillExport->setChecked(Value->FillRender());
  clrbxBoundaryFillColour->SetSelected(Value->Colour);
  tbBoundaryFillTransparency->setValue(Value->Transparency);
  // The fill has its own kept index, separate from the border's, as each combo may stand in for a
  // different mode.
  FFillModeKept = ShowMode(cbBoundaryFillElevationMode, Value->AltitudeMode());
}

void TFrmKMLBoundary::SetData() {
  // Runs first and stores the border, including its mode; what follows must not change that mode
  // again.
  TFrmKMLLine::SetData();
  if (!FLineStyle) return;
  FLineStyle->SetRender(chkBoundaryFillExport->isChecked());
  FLineStyle->Colour = clrbxBoundaryFillColour->Selected();
  FLineStyle->Transparency = tbBoundaryFillTransparency->value();
  TAltitudeMode mode = FLineStyle->AltitudeMode();
  // The mode is then set through the qualified TKMLFillStyle version, which bypasses any override
  // in the polygon style. A plain call, as in the KML data form, would carry the fill's mode over
  // to the border: with a clamped border and "Model Elevations" for the fill, both would end up
  // absolute.
  StoreMode(cbBoundaryFillElevationMode, FFillModeKept, mode);
  // The fill's own mode: the border keeps the one its combo gave it.
  FLineStyle->TKMLFillStyle::SetAltitudeMode(mode);
}
