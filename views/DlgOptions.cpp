/*
 * Builds a settings dialog in layers, each class adding a page to a stack and a button to the
 * strip beside it. Data moves in two passes: GetData fills the controls from the document, and
 * SetData writes them back when "Ok" is confirmed, each level calling its base first. FLoading
 * mutes change reports during the first pass, so FDataChanged reflects edits made afterwards.
 * Per-surface settings live in SurfaceGen meanwhile, and the controls show the entry at
 * IndexSurface. FormCreate must follow construction, because it relies on the overridden GetData.
 */
#include "views/DlgOptions.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/FileData.h"
#include "core/FileResult.h"
#include "core/IntervalShading.h"
#include "core/ui/ColourBox.h"
#include "core/ui/NumberBox.h"
#include "surface/ArraySurface.h"

TDlgOptions::TDlgOptions(QWidget* AOwner) : QDialog(AOwner) {
  setWindowTitle(QStringLiteral("Settings"));
  auto* layout = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  svNavigation = new QWidget(this);
  FNavigationLayout = new QVBoxLayout(svNavigation);
  FNavigationLayout->setContentsMargins(0, 0, 0, 0);
  // The stretch goes in before any button; AddPage inserts above it, so the buttons stay packed at
  // the top.
  FNavigationLayout->addStretch(1);
  body->addWidget(svNavigation);
  pcOptions = new QStackedWidget(this);
  body->addWidget(pcOptions, 1);
  layout->addLayout(body, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  actConfirm = new QAction(QStringLiteral("Ok"), this);
  btnOk = new QPushButton(actConfirm->text(), this);
  btnOk->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  connect(btnOk, &QPushButton::clicked, actConfirm, &QAction::trigger);
  // The button only triggers the action, so triggering actConfirm by other means runs the same
  // steps. The order matters: a refusal by CanConfirm stores nothing and leaves the dialog open,
  // and the pages are stored before the dialog closes.
  connect(actConfirm, &QAction::triggered, this, [this] {
    if (!CanConfirm()) return;
    SetData();
    accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Runs outside the constructor because a virtual call made there would not reach a descendant's
// GetData. The page is chosen last, since GetData may have disabled some.
void TDlgOptions::FormCreate() {
  FLoading = true;
  GetData();
  FLoading = false;
  ShowPage(FirstEnabledPage());
}

int TDlgOptions::FirstEnabledPage() const {
  // isEnabledTo looks at the page and its parents below the dialog, so a dialog that is itself
  // disabled does not make all its pages count as disabled.
  for (int i = 0; i < pcOptions->count(); ++i)
    if (pcOptions->widget(i)->isEnabledTo(const_cast<TDlgOptions*>(this))) return i;
  return 0;
}

void TDlgOptions::SetData() {
  if (FDataChanged) ModelDataChanged = true;
}

void TDlgOptions::DataChange() {
  if (!FLoading) FDataChanged = true;
}

// The stack's index serves as the page number everywhere: for the button's position, the slot in
// FNavigation and the value caught by the handler. These agree as long as pages are appended here
// and not removed or inserted elsewhere. The stack takes ownership of Page.
int TDlgOptions::AddPage(const QString& Caption, QWidget* Page) {
  const int index = pcOptions->addWidget(Page);
  auto* action = new QAction(Caption, this);
  action->setCheckable(true);
  auto* button = new QToolButton(svNavigation);
  button->setDefaultAction(action);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  button->setMinimumWidth(120);
  FNavigationLayout->insertWidget(index, button);
  FNavigation.push_back(action);
  FNavigationButtons.push_back(button);
  connect(action, &QAction::triggered, this, [this, index] { ShowPage(index); });
  return index;
}

// An index out of range is ignored, which also covers a dialog without pages, where
// FirstEnabledPage answers 0. Setting the checks again is needed even for the current page:
// clicking its button has just unchecked the action. setChecked does not emit triggered, so this
// does not call itself.
void TDlgOptions::ShowPage(int Index) {
  if (Index < 0 || Index >= pcOptions->count()) return;
  pcOptions->setCurrentIndex(Index);
  for (size_t i = 0; i < FNavigation.size(); ++i) FNavigation[i]->setChecked(int(i) == Index);
}

int TDlgOptions::PageIndex() const { return pcOptions->currentIndex(); }

// Index is not checked here; it must be one that AddPage returned.
void TDlgOptions::SetPageEnabled(int Index, bool Enabled) {
  pcOptions->widget(Index)->setEnabled(Enabled);
  FNavigation[size_t(Index)]->setEnabled(Enabled);
}

// --- Surface page

TDlgOptionsSurface::TDlgOptionsSurface(QWidget* AOwner) : TDlgOptions(AOwner) {
  // Made without a parent; AddPage hands it to the stack, which then owns it. The two radio
  // buttons exclude each other because they share the parent newNode.
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* newNode = new QGroupBox(QStringLiteral("New Node"), page);
  auto* nodeLayout = new QGridLayout(newNode);
  lblSurface = new QLabel(QStringLiteral("Surface Number"), newNode);
  cbxSurface = new QComboBox(newNode);
  cbxSurface->setMinimumWidth(180);
  rbNodeElevSurface = new QRadioButton(QStringLiteral("Elevation from Surface"), newNode);
  rbNodeElevFixed = new QRadioButton(QStringLiteral("Known Elevation"), newNode);
  rbNodeElevSurface->setChecked(true);
  edtNodeElevation = new TNumberBox(newNode);
  edtNodeElevation->setAlignment(Qt::AlignRight);
  edtNodeElevation->SetDisplayFormat(QStringLiteral("#,##0.00"));
  nodeLayout->addWidget(lblSurface, 0, 0);
  nodeLayout->addWidget(cbxSurface, 0, 1);
  nodeLayout->addWidget(rbNodeElevSurface, 1, 0, 1, 2);
  nodeLayout->addWidget(rbNodeElevFixed, 2, 0);
  nodeLayout->addWidget(edtNodeElevation, 2, 1);
  layout->addWidget(newNode);
  auto colourGroup = [page, layout](const QString& Title, TColourBox*& Low, TColourBox*& High) {
    auto* group = new QGroupBox(Title, page);
    auto* form = new QFormLayout(group);
    Low = new TColourBox(group);
    High = new TColourBox(group);
    form->addRow(QStringLiteral("Low Colour"), Low);
    form->addRow(QStringLiteral("High Colour"), High);
    layout->addWidget(group);
  };
  colourGroup(QStringLiteral("Default Surface Shading"), cbLowColShading, cbHighColShading);
  colourGroup(QStringLiteral("Default Value Shading"), cbLowColValShading, cbHighColValShading);
  layout->addStretch(1);
  tsSurface = AddPage(QStringLiteral("Surface"), page);

  // This signal also fires when code fills or clears the list, so the handler is held back during
  // loading; otherwise it would store half-filled controls into SurfaceGen.
  connect(cbxSurface, &QComboBox::currentIndexChanged, this, [this] {
    if (!FLoading) cbxSurfaceChange();
  });
  // clicked and textEdited come from the user alone, so showing another surface's settings does
  // not report a change through them.
  connect(rbNodeElevSurface, &QRadioButton::clicked, this, [this] { DataChange(); });
  connect(rbNodeElevFixed, &QRadioButton::clicked, this, [this] { DataChange(); });
  connect(edtNodeElevation, &QLineEdit::textEdited, this, [this] { DataChange(); });
  for (TColourBox* box : {cbLowColShading, cbHighColShading, cbLowColValShading, cbHighColValShading})
    connect(box, &QComboBox::currentIndexChanged, this, [this] { DataChange(); });
  // The box follows the choice of source.
  connect(rbNodeElevFixed, &QRadioButton::toggled, edtNodeElevation, &QWidget::setEnabled);
}

void TDlgOptionsSurface::GetData() {
  TDlgOptions::GetData();
  TArraySurface* surfaces = Surfaces();
  SurfaceGen.clear();
  cbxSurface->clear();
  if (surfaces && surfaces->SurfaceCount() > 0) {
    for (int i = 0; i < surfaces->SurfaceCount(); ++i) {
      // An entry is added even when the surface has no nodes or settings, so that position i in
      // SurfaceGen stays surface i. Such an entry keeps its default values.
      auto generate = std::make_unique<TDataGenerate>();
      if (TListNodeSurface* nodes = surfaces->GetNodes(i))
        if (TDataGenerate* settings = nodes->DataGenerate()) settings->AssignTo(*generate);
      SurfaceGen.push_back(std::move(generate));
    }
    cbxSurface->addItems(surfaces->GetStrings());
    // The clamp needs at least one surface, which the branch ensures. With three surfaces, an
    // active index of -1 becomes 0 and one of 5 becomes 2.
    ActiveSurfaceIndex = std::clamp(surfaces->ActiveIndex(), 0, surfaces->SurfaceCount() - 1);
    cbxSurface->setCurrentIndex(ActiveSurfaceIndex);
    IndexSurface = cbxSurface->currentIndex();
    ShowNodeGeneration();
  } else {
    ActiveSurfaceIndex = -1;
    IndexSurface = -1;
    cbxSurface->setEnabled(false);
    rbNodeElevSurface->setEnabled(false);
    rbNodeElevFixed->setEnabled(false);
    edtNodeElevation->setEnabled(false);
  }
  // The shading colours do not depend on a surface, so they are filled in both cases. Element 0 is
  // the low colour and element 1 the high one.
  cbLowColShading->SetSelected(DefaultShadingColours()[0]);
  cbHighColShading->SetSelected(DefaultShadingColours()[1]);
  cbLowColValShading->SetSelected(DefaultValShadingColours()[0]);
  cbHighColValShading->SetSelected(DefaultValShadingColours()[1]);
}

void TDlgOptionsSurface::ShowNodeGeneration() {
  const bool present = IndexSurface >= 0 && IndexSurface < int(SurfaceGen.size());
  rbNodeElevSurface->setEnabled(present);
  rbNodeElevFixed->setEnabled(present);
  if (!present) {
    edtNodeElevation->SetValue(0);
    edtNodeElevation->setEnabled(false);
    return;
  }
  const TDataGenerate& settings = *SurfaceGen[size_t(IndexSurface)];
  const bool fixed = settings.ElevationSource == esFixed;
  (fixed ? rbNodeElevFixed : rbNodeElevSurface)->setChecked(true);
  edtNodeElevation->SetValue(settings.FixedElevation);
  // Set directly as well, because toggled fires only when the radio button changes: moving between
  // two surfaces with the same source would not trigger it.
  edtNodeElevation->setEnabled(fixed);
}

void TDlgOptionsSurface::StoreNodeGeneration() {
  // With no surface IndexSurface is -1, and there is no copy to write to.
  if (IndexSurface < 0 || IndexSurface >= int(SurfaceGen.size())) return;
  TDataGenerate& settings = *SurfaceGen[size_t(IndexSurface)];
  settings.ElevationSource = rbNodeElevSurface->isChecked() ? esModel : esFixed;
  // Text that is no number keeps the elevation held so far.
  const double value = edtNodeElevation->Value();
  // A NaN is the one value that differs from itself, so it alone fails this test.
  if (value == value) settings.FixedElevation = value;
}

// Storing must come before IndexSurface moves. Going from surface 0 to 2, the controls still show
// surface 0; with the index changed first, its settings would overwrite those of surface 2.
void TDlgOptionsSurface::cbxSurfaceChange() {
  DataChange();
  StoreNodeGeneration();
  IndexSurface = cbxSurface->currentIndex();
  ShowNodeGeneration();
}

void TDlgOptionsSurface::SetData() {
  TDlgOptions::SetData();
  // Edits to the surface on show exist only in the controls until now, so they join the copies
  // before these are written to the document.
  StoreNodeGeneration();
  if (TArraySurface* surfaces = Surfaces())
    for (int i = 0; i < int(SurfaceGen.size()) && i < surfaces->SurfaceCount(); ++i)
      if (TListNodeSurface* nodes = surfaces->GetNodes(i))
        if (TDataGenerate* settings = nodes->DataGenerate()) SurfaceGen[size_t(i)]->AssignTo(*settings);
  DefaultShadingColours() = {cbLowColShading->Selected(), cbHighColShading->Selected()};
  DefaultValShadingColours() = {cbLowColValShading->Selected(), cbHighColValShading->Selected()};
}

// --- Result file page

TDlgOptionsModel::TDlgOptionsModel(QWidget* AOwner, TFileResult* AFileResult)
    : TDlgOptionsSurface(AOwner), FFileResult(AFileResult) {
  lblSurface->setText(QStringLiteral("Surface"));
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  auto* group = new QGroupBox(QStringLiteral("Result File"), page);
  auto* groupLayout = new QGridLayout(group);
  chkAutoWrite = new QCheckBox(QStringLiteral("Auto Write File"), group);
  chkAlwaysPrompt = new QCheckBox(QStringLiteral("Always Prompt for File Name"), group);
  chkPromptIfFileExists = new QCheckBox(QStringLiteral("Prompt for File Name if File Exists"), group);
  lblWriteInterval = new QLabel(QStringLiteral("Write Interval"), group);
  edtIntervalWrite = new QDoubleSpinBox(group);
  edtIntervalWrite->setRange(1, 100);
  edtIntervalWrite->setDecimals(0);
  edtIntervalWrite->setAlignment(Qt::AlignRight);
  lblWriteInterval->setBuddy(edtIntervalWrite);
  groupLayout->addWidget(chkAutoWrite, 0, 0, 1, 2);
  groupLayout->addWidget(chkAlwaysPrompt, 1, 0, 1, 2);
  groupLayout->addWidget(chkPromptIfFileExists, 2, 0, 1, 2);
  groupLayout->addWidget(lblWriteInterval, 3, 0);
  groupLayout->addWidget(edtIntervalWrite, 3, 1);
  layout->addWidget(group);
  layout->addStretch(1);
  // The base constructor has already added the surface page as 0, so this one gets index 1.
  tsResultFile = AddPage(QStringLiteral("Result File"), page);

  connect(chkAutoWrite, &QCheckBox::clicked, this, [this](bool Checked) {
    edtIntervalWrite->setEnabled(Checked);
    DataChange();
  });
  connect(chkAlwaysPrompt, &QCheckBox::clicked, this, [this] { DataChange(); });
  connect(chkPromptIfFileExists, &QCheckBox::clicked, this, [this] { DataChange(); });
  connect(edtIntervalWrite, &QDoubleSpinBox::valueChanged, this, [this] { DataChange(); });
}

void TDlgOptionsModel::GetData() {
  TDlgOptionsSurface::GetData();
  // Without a result file the page stays unfilled and disabled, and SetData leaves at the same
  // test.
  if (!FFileResult) {
    SetPageEnabled(tsResultFile, false);
    return;
  }
  SetPageEnabled(tsResultFile, true);
  chkAutoWrite->setChecked(FFileResult->AutoWrite);
  chkAlwaysPrompt->setChecked(FFileResult->AlwaysPrompt);
  chkPromptIfFileExists->setChecked(FFileResult->PromptIfFileExists);
  const TInterval& interval = FFileResult->Interval;
  switch (interval.IntervalType) {
    case TInterval::Iterations:
      lblWriteInterval->setText(QStringLiteral("Write Interval"));
      // Decimals are set before the value, because the box rounds to the decimals in force: a time
      // of 2.25 set with none would become 2.
      edtIntervalWrite->setDecimals(0);
      edtIntervalWrite->setValue(interval.IterationWriteInterval);
      break;
    case TInterval::Time:
      lblWriteInterval->setText(QStringLiteral("Time Interval"));
      edtIntervalWrite->setDecimals(2);
      edtIntervalWrite->setValue(interval.TimeWriteInterval);
      break;
    default:
      lblWriteInterval->setEnabled(false);
      edtIntervalWrite->setEnabled(false);
      // Returns early so that the lines after the switch do not enable the interval again.
      return;
  }
  lblWriteInterval->setEnabled(true);
  // setChecked does not emit clicked, so the handler that ties this box to "Auto Write File" has
  // not run and its effect is applied here.
  edtIntervalWrite->setEnabled(chkAutoWrite->isChecked());
}

void TDlgOptionsModel::SetData() {
  TDlgOptionsSurface::SetData();
  if (!FFileResult) return;
  FFileResult->AutoWrite = chkAutoWrite->isChecked();
  FFileResult->AlwaysPrompt = chkAlwaysPrompt->isChecked();
  FFileResult->PromptIfFileExists = chkPromptIfFileExists->isChecked();
  TInterval& interval = FFileResult->Interval;
  // The box serves two fields, and the interval's type picks the one that is written. The other
  // keeps its value, and for any further type neither is touched.
  if (interval.IntervalType == TInterval::Iterations)
    interval.IterationWriteInterval = int32_t(std::lround(edtIntervalWrite->value()));
  else if (interval.IntervalType == TInterval::Time)
    interval.TimeWriteInterval = float(edtIntervalWrite->value());
}
