/*
 * Builds four deposition pages on top of the model options dialog and carries their values from
 * the document to the controls and back. GetData fills the pages and turns off what the document
 * has no data for. CanConfirm checks the numbers of the raise page, and SetData writes the pages
 * back, gathering in FStoredChange whether a value differed. The deposition lines share one set of
 * controls, so they are edited on copies, one for each line, with FLineShown as the index of the
 * copy on show.
 */
#include "app/ui/DlgTDModelSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>

#include "core/Platform.h"
#include "core/Video.h"
#include "core/ui/FmeVideoParams.h"
#include "core/ui/NumberBox.h"
#include "deposition/geometry/DepositionLine.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/run/Confirm.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SettingsTDRun.h"
#include "deposition/run/SurfaceDeposition.h"

namespace DlgTDModelSettings {

TNumberBox* ElevationBox(QWidget* Parent) {
  auto* box = new TNumberBox(Parent);
  box->SetDecimals(2);
  box->SetDisplayFormat(QStringLiteral("#,##0.00"));
  return box;
}

// Default is what the box holds until the document's value is loaded. The format shows no
// decimals, and expressions are turned off, so a count has to be typed as a plain number.
TNumberBox* CountBox(QWidget* Parent, int Default) {
  auto* box = new TNumberBox(Parent);
  box->SetDecimals(0);
  box->SetDisplayFormat(QStringLiteral("0"));
  box->AcceptExpressions = false;
  box->SetValue(Default);
  return box;
}

// The box's number, when it holds one; Old otherwise.
double NumberOr(const TNumberBox& Box, double Old) {
  const double value = Box.Value();
  // NaN is how the box reports that it holds no number. With Old at 12.5, a box without a number
  // gives 12.5, while a typed 0 counts as a number and gives 0.
  return std::isnan(value) ? Old : value;
}

// Whether Box holds a whole number from Min to Max; otherwise the user is
// told and the box takes the focus.
bool VerifyCountBox(TNumberBox& Box, const QString& Caption, int Min, int Max) {
  if (!VerifyNumberBox(Box)) return false;
  const double value = Box.Value();
  // The comparison with floor turns fractions away: for a range from 2 to 100000, 2.5 fails
  // because it floors to 2, while 2 and 100000 themselves pass. NaN equals nothing, so it would
  // end in the message too.
  if (value == std::floor(value) && value >= Min && value <= Max) return true;
  MessageDlg(QStringLiteral("%1 must be a whole number from %2 to %3.").arg(Caption).arg(Min).arg(Max), mtError,
             {mbOK});
  Box.setFocus();
  Box.selectAll();
  return false;
}

}  // namespace DlgTDModelSettings

using namespace DlgTDModelSettings;

// Creates the controls with starting values only; nothing is read from the document here, that is
// the work of GetData. The pages are added before the navigation actions are fetched, because
// NavigationAction needs the index that AddPage returned. The connections come last, so setting
// the starting values triggers none of them.
TDlgOptionsTD::TDlgOptionsTD(QWidget* AOwner, TFileResult* AFileResult, TModelDataVeskTD* AModelData)
    : TDlgOptionsModel(AOwner, AFileResult), FModelData(AModelData) {
  // Raise elevations.
  {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(QStringLiteral("Raise Elevations"), page);
    auto* form = new QFormLayout(group);
    edtElevMinRaise = ElevationBox(group);
    edtElevMaxRaise = ElevationBox(group);
    edtCountRaiseElevation = CountBox(group, MinRaiseElevationCount);
    edtCountRaiseIncrement = CountBox(group, MinRaiseIncrement);
    form->addRow(QStringLiteral("Minimum Elevation"), edtElevMinRaise);
    form->addRow(QStringLiteral("Maximum Elevation"), edtElevMaxRaise);
    form->addRow(QStringLiteral("Number of Raise Elevations"), edtCountRaiseElevation);
    form->addRow(QStringLiteral("Default Increments Between Raise Points "), edtCountRaiseIncrement);
    layout->addWidget(group);
    layout->addStretch(1);
    tsRaiseElev = AddPage(QStringLiteral("Raise Elevations"), page);
  }
  // New deposition nodes.
  {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(QStringLiteral("New Deposition Node"), page);
    auto* grid = new QGridLayout(group);
    rbDepositionNodeElevSurface = new QRadioButton(QStringLiteral("Elevation From Surface"), group);
    rbDepositionNodeElevFixed = new QRadioButton(QStringLiteral("Known Elevation"), group);
    rbDepositionNodeElevSurface->setChecked(true);
    edtElevDepositionNode = ElevationBox(group);
    // Switched off by hand to match the starting choice: the "Known Elevation" button starts
    // unchecked, and toggled is sent only when a state changes.
    edtElevDepositionNode->setEnabled(false);
    grid->addWidget(rbDepositionNodeElevSurface, 0, 0, 1, 2);
    grid->addWidget(rbDepositionNodeElevFixed, 1, 0);
    grid->addWidget(edtElevDepositionNode, 1, 1);
    layout->addWidget(group);
    layout->addStretch(1);
    tsDepositionNodes = AddPage(QStringLiteral("Deposition Nodes"), page);
  }
  // New nodes of deposition lines.
  {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(QStringLiteral("New Deposition Line Node"), page);
    auto* grid = new QGridLayout(group);
    cbxDepositionLineNo = new QComboBox(group);
    cbxDepositionLineNo->setMinimumWidth(180);
    rbDepositionLineElevSurface = new QRadioButton(QStringLiteral("Elevation From Surface"), group);
    rbDepositionLineElevFixed = new QRadioButton(QStringLiteral("Known Elevation"), group);
    rbDepositionLineElevSurface->setChecked(true);
    edtDepositionLineElev = ElevationBox(group);
    edtDepositionLineElev->setEnabled(false);
    grid->addWidget(new QLabel(QStringLiteral("Deposition Line Number"), group), 0, 0);
    grid->addWidget(cbxDepositionLineNo, 0, 1);
    grid->addWidget(rbDepositionLineElevSurface, 1, 0, 1, 2);
    grid->addWidget(rbDepositionLineElevFixed, 2, 0);
    grid->addWidget(edtDepositionLineElev, 2, 1);
    layout->addWidget(group);
    layout->addStretch(1);
    tsDepositionLines = AddPage(QStringLiteral("Deposition Lines"), page);
  }
  // Run.
  {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(QStringLiteral("Run"), page);
    auto* grid = new QGridLayout(group);
    chkResultSummaryShow = new QCheckBox(QStringLiteral("Show Result Summary"), group);
    chkResultSummaryShow->setChecked(true);
    chkImageSave = new QCheckBox(QStringLiteral("Save Images "), group);
    chkImageConfirm = new QCheckBox(QStringLiteral("Confirm Before Saving"), group);
    chkImageConfirm->setChecked(true);
    edtImageSaveDirectory = new QLineEdit(QStringLiteral("Images"), group);
    chkVideoSave = new QCheckBox(QStringLiteral("Save Video"), group);
    chkVideoConfirm = new QCheckBox(QStringLiteral("Confirm Before Saving"), group);
    chkVideoConfirm->setChecked(true);
    edtVideoSaveDirectory = new QLineEdit(QStringLiteral("Videos"), group);
    FmeVideoParams = new TFmeVideoParams(group);
    // A folder label and its edit share a row, so the label's call leaves row as it is and the
    // edit's call steps it. The image folder's label goes to row 3, column 1, and its edit to row
    // 3, column 2.
    int row = 0;
    grid->addWidget(chkResultSummaryShow, row++, 0, 1, 3);
    grid->addWidget(chkImageSave, row++, 0, 1, 3);
    grid->addWidget(chkImageConfirm, row++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Directory Name"), group), row, 1);
    grid->addWidget(edtImageSaveDirectory, row++, 2);
    grid->addWidget(chkVideoSave, row++, 0, 1, 3);
    grid->addWidget(chkVideoConfirm, row++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Directory Name"), group), row, 1);
    grid->addWidget(edtVideoSaveDirectory, row++, 2);
    grid->addWidget(FmeVideoParams, row++, 1, 1, 2);
    // The controls that depend on a save box start in column 1, so this width is their indent
    // under it.
    grid->setColumnMinimumWidth(0, 16);
    layout->addWidget(group);
    layout->addStretch(1);
    tsRun = AddPage(QStringLiteral("Run"), page);
  }
  actNavRaiseElev = NavigationAction(tsRaiseElev);
  actNavDepositionNodes = NavigationAction(tsDepositionNodes);
  actNavDepositionLines = NavigationAction(tsDepositionLines);
  actNavRun = NavigationAction(tsRun);

  // toggled also follows changes made by code, so the box keeps step with the button while
  // loading. The change marks below hang on clicked and textEdited, which Qt sends for the user's
  // actions and not for setChecked or setText, so loading does not count as an edit.
  connect(rbDepositionNodeElevFixed, &QRadioButton::toggled, edtElevDepositionNode, &QWidget::setEnabled);
  connect(rbDepositionNodeElevSurface, &QRadioButton::clicked, this, [this] { DataChange(); });
  connect(rbDepositionNodeElevFixed, &QRadioButton::clicked, this, [this] { DataChange(); });
  connect(edtElevDepositionNode, &QLineEdit::textEdited, this, [this] { DataChange(); });
  // Unlike clicked, this signal is also sent when code clears or fills the list. During a load the
  // copies may not match the list yet, so the handler does nothing then, and GetDepositionLines
  // calls cbxDepositionLineNoChange itself at the end.
  connect(cbxDepositionLineNo, &QComboBox::currentIndexChanged, this, [this] {
    if (FLoading) return;
    DataChange();
    cbxDepositionLineNoChange();
  });
  connect(rbDepositionLineElevSurface, &QRadioButton::clicked, this, [this] { rbDepositionLineElevClick(); });
  connect(rbDepositionLineElevFixed, &QRadioButton::clicked, this, [this] { rbDepositionLineElevClick(); });
  connect(edtDepositionLineElev, &QLineEdit::textEdited, this, [this] {
    DataChange();
    // Each edit goes straight into the shown line's copy, so nothing has to be saved when another
    // line is chosen. While the text gives no number, the copy keeps its last one.
    if (TDataGenerate* copy = ShownLineCopy()) copy->FixedElevation = NumberOr(*edtDepositionLineElev, copy->FixedElevation);
  });
  connect(chkImageSave, &QCheckBox::clicked, this, [this] {
    SetRunEnabled();
    DataChange();
  });
  connect(chkVideoSave, &QCheckBox::clicked, this, [this] {
    SetRunEnabled();
    DataChange();
  });
  connect(chkVideoConfirm, &QCheckBox::clicked, this, [this] { DataChange(); });
  resize(620, 440);
}

TDlgOptionsTD::~TDlgOptionsTD() = default;

TArraySurface* TDlgOptionsTD::GetSurfaces() const { return FModelData ? FModelData->SurfaceModelArray() : nullptr; }

// The result points into the document itself, not to a copy, so writing through it changes the
// document at once. Loading, checking and storing all take null to mean that the raise page has
// nothing to work on.
TDefaultRaiseElev* TDlgOptionsTD::RaiseElev() const {
  return FModelData && FModelData->RaiseElevs ? &FModelData->RaiseElevs->DefaultData : nullptr;
}

// Looked up anew on each call, so a null at any step, be it the model, its surface or the
// surface's options, reaches the callers as null.
TSettingsTDRun* TDlgOptionsTD::RunOptions() const {
  TSurfaceDeposition* surface = FModelData ? FModelData->DepositionSurface() : nullptr;
  return surface ? surface->RunOptions() : nullptr;
}

// ======== Loading

void TDlgOptionsTD::GetData() {
  TDlgOptionsModel::GetData();
  GetRaiseElev();
  GetDepositionNodes();
  GetDepositionLines();
  GetRun();
}

void TDlgOptionsTD::GetRaiseElev() {
  const TDefaultRaiseElev* raise = RaiseElev();
  SetPageEnabled(tsRaiseElev, raise != nullptr);
  if (!raise) return;
  edtElevMinRaise->SetValue(raise->MinElevation);
  edtElevMaxRaise->SetValue(raise->MaxElevation);
  // The count is not one of the default settings: it is the number of intervals the raise table
  // has now, which is why SetRaiseElev stores it apart from the others.
  edtCountRaiseElevation->SetValue(FModelData->RaiseElevs->IntervalCount());
  edtCountRaiseIncrement->SetValue(raise->Intervals);
}

void TDlgOptionsTD::GetDepositionNodes() {
  TDataGenerate* settings = FModelData && FModelData->DepositionNodes ? FModelData->DepositionNodes->DataGenerate() : nullptr;
  SetPageEnabled(tsDepositionNodes, settings != nullptr);
  if (!settings) return;
  const bool fixed = settings->ElevationSource == esFixed;
  (fixed ? rbDepositionNodeElevFixed : rbDepositionNodeElevSurface)->setChecked(true);
  edtElevDepositionNode->SetValue(settings->FixedElevation);
  // Set directly as well, because setChecked sends no toggled signal when the button already has
  // that state.
  edtElevDepositionNode->setEnabled(fixed);
}

void TDlgOptionsTD::GetDepositionLines() {
  // Copies, list entries and shown index are reset together. The index counts into both the list
  // and the copies, so an old one could pick the wrong line's copy.
  DataGenerateDepositionLine.clear();
  cbxDepositionLineNo->clear();
  FLineShown = -1;
  TDepositionLineArray* lines = FModelData ? FModelData->DepositionLines.get() : nullptr;
  const bool any = lines && lines->Count() > 0;
  SetPageEnabled(tsDepositionLines, any);
  for (QWidget* control : std::initializer_list<QWidget*>{cbxDepositionLineNo, rbDepositionLineElevSurface,
                                                         rbDepositionLineElevFixed, edtDepositionLineElev})
    control->setEnabled(any);
  if (!any) return;
  for (int i = 0; i < lines->Count(); ++i) {
    // A copy is added even for a line without settings. This keeps the position of a copy equal to
    // that of its line and its list entry, on which ShownLineCopy and SetDepositionLines depend.
    auto copy = std::make_unique<TDataGenerate>();
    if (TDataGenerate* settings = lines->Line(i)->DataGenerate()) settings->AssignTo(*copy);
    DataGenerateDepositionLine.push_back(std::move(copy));
    cbxDepositionLineNo->addItem(lines->Line(i)->GetDescription());
  }
  // Starts on the document's active line, moved into the list if it lies outside: with three
  // lines, -1 gives 0 and 5 gives 2. The return above ensures at least one line, without which the
  // upper limit would be below the lower one, which std::clamp does not allow.
  cbxDepositionLineNo->setCurrentIndex(std::clamp(lines->ActiveIndex(), 0, lines->Count() - 1));
  // Called by hand, because the combo box sends no signal when the wanted entry is already
  // current, as the first one is after filling, and because its handler ignores signals during a
  // load.
  cbxDepositionLineNoChange();
}

void TDlgOptionsTD::GetRun() {
  if (const TSettingsTDRun* run = RunOptions()) {
    chkResultSummaryShow->setChecked(run->ResultSummaryShow);
    if (run->Image) {
      chkImageSave->setChecked(run->Image->Checked);
      chkImageConfirm->setChecked(run->Image->Confirm);
      edtImageSaveDirectory->setText(run->Image->SubDirectory);
    }
    if (run->Video) {
      chkVideoSave->setChecked(run->Video->Checked);
      chkVideoConfirm->setChecked(run->Video->Confirm);
      edtVideoSaveDirectory->setText(run->Video->SubDirectory);
      FmeVideoParams->SetParams(run->Video->Data.get());
    }
  }
  // Also needed when the document has no run settings: the controls then keep what they showed
  // before, and this call turns them off.
  SetRunEnabled();
}

// Works in two steps. Each save box is enabled when its part of the settings exists; the controls
// under it are enabled when that box is both enabled and checked. The order matters, since the
// second step reads back the state set by the first: a checked image box without image settings
// still leaves its folder edit off.
void TDlgOptionsTD::SetRunEnabled() {
  const TSettingsTDRun* run = RunOptions();
  const bool present = run != nullptr;
  chkResultSummaryShow->setEnabled(present);
  chkImageSave->setEnabled(present && run->Image);
  chkVideoSave->setEnabled(present && run->Video);
  const bool images = chkImageSave->isEnabled() && chkImageSave->isChecked();
  const bool video = chkVideoSave->isEnabled() && chkVideoSave->isChecked();
  chkImageConfirm->setEnabled(images);
  edtImageSaveDirectory->setEnabled(images);
  chkVideoConfirm->setEnabled(video);
  edtVideoSaveDirectory->setEnabled(video);
  FmeVideoParams->SetVideoEnabled(video);
  FmeVideoParams->setEnabled(video);
}

// ======== The deposition-line page

TDataGenerate* TDlgOptionsTD::ShownLineCopy() const {
  // Both ends are tested, as the combo box gives -1 when no entry is current. The copy stays the
  // property of DataGenerateDepositionLine and is freed by the next load, so callers must not keep
  // the pointer.
  return FLineShown >= 0 && FLineShown < int(DataGenerateDepositionLine.size())
             ? DataGenerateDepositionLine[size_t(FLineShown)].get()
             : nullptr;
}

// FLineShown is moved first, because ShownLineCopy goes by it. The line being left needs no
// storing here, since its copy was updated with each edit.
void TDlgOptionsTD::cbxDepositionLineNoChange() {
  FLineShown = cbxDepositionLineNo->currentIndex();
  const TDataGenerate* copy = ShownLineCopy();
  if (!copy) return;
  const bool fixed = copy->ElevationSource == esFixed;
  (fixed ? rbDepositionLineElevFixed : rbDepositionLineElevSurface)->setChecked(true);
  edtDepositionLineElev->setEnabled(fixed);
  // Holds back the box's signals until the method ends, so that filling in a stored elevation
  // cannot pass for typing, which would mark the data changed and write to the copy.
  const QSignalBlocker block(edtDepositionLineElev);
  edtDepositionLineElev->SetValue(copy->FixedElevation);
}

// Serves both radio buttons, so it reads which one is checked now and does not ask which was
// clicked.
void TDlgOptionsTD::rbDepositionLineElevClick() {
  DataChange();
  TDataGenerate* copy = ShownLineCopy();
  const bool fixed = rbDepositionLineElevFixed->isChecked();
  edtDepositionLineElev->setEnabled(fixed);
  if (!copy) return;
  copy->ElevationSource = fixed ? esFixed : esModel;
  // Only the fixed choice takes the number from the box. Going back to the surface leaves the
  // copy's elevation alone, so a line with 12.5 shows 12.5 again when it is next made fixed.
  if (fixed) copy->FixedElevation = NumberOr(*edtDepositionLineElev, copy->FixedElevation);
}

// ======== Storing

bool TDlgOptionsTD::CanConfirm() {
  if (!TDlgOptionsModel::CanConfirm()) return false;
  // Without a raise table SetRaiseElev stores nothing, so the contents of these boxes must not
  // keep the user from confirming. The checks stop at the first box that fails, so one problem is
  // reported at a time.
  if (RaiseElev()) {
    for (TNumberBox* box : {edtElevMinRaise, edtElevMaxRaise})
      if (!VerifyNumberBox(*box)) {
        ShowPage(tsRaiseElev);
        return false;
      }
    if (!VerifyCountBox(*edtCountRaiseElevation, QStringLiteral("Number of Raise Elevations"),
                        MinRaiseElevationCount, MaxRaiseElevationCount) ||
        !VerifyCountBox(*edtCountRaiseIncrement, QStringLiteral("Default Increments Between Raise Points"),
                        MinRaiseIncrement, MaxRaiseIncrement)) {
      ShowPage(tsRaiseElev);
      return false;
    }
  }
  return true;
}

void TDlgOptionsTD::SetData() {
  // The deposition pages are stored first, so that the base marks the
  // project changed for what they changed too.
  FStoredChange = false;
  SetRaiseElev();
  SetDepositionNodes();
  SetDepositionLines();
  SetRun();
  // The video frame keeps its own change mark, as its parameters do not pass through the
  // comparison in SetRun. The project's mark is only set here, never cleared, so a change noted
  // earlier stays noted.
  if (FStoredChange || FmeVideoParams->DataChanged) SetDataChanged(true);
  TDlgOptionsModel::SetData();
}

void TDlgOptionsTD::SetRaiseElev() {
  TDefaultRaiseElev* raise = RaiseElev();
  if (!raise) return;
  TListRaiseElev& raises = *FModelData->RaiseElevs;
  const double minElevation = NumberOr(*edtElevMinRaise, raise->MinElevation);
  const double maxElevation = NumberOr(*edtElevMaxRaise, raise->MaxElevation);
  // lround goes to the nearest whole number, where a plain cast would cut 6.9999 to 6. A box
  // without a number falls back to the table's present count, which then leaves the table as it
  // is.
  const int count = int(std::lround(NumberOr(*edtCountRaiseElevation, raises.IntervalCount())));
  const int increment = int(std::lround(NumberOr(*edtCountRaiseIncrement, raise->Intervals)));
  // Has to come before the assignments below, which overwrite the values it compares with.
  if (minElevation != raise->MinElevation || maxElevation != raise->MaxElevation || increment != raise->Intervals)
    FStoredChange = true;
  raise->MinElevation = minElevation;
  raise->MaxElevation = maxElevation;
  // New lift counts of a wider table take the default just stored.
  raise->Intervals = increment;
  // The table is resized only for a new count within the lower limit: with 5 intervals, 8 resizes
  // it and marks a change, 5 does nothing and 1 is ignored.
  if (count >= MinRaiseElevationCount && count != raises.IntervalCount()) {
    raises.SetIntervalCount(count);
    FStoredChange = true;
  }
}

void TDlgOptionsTD::SetDepositionNodes() {
  TDataGenerate* settings = FModelData && FModelData->DepositionNodes ? FModelData->DepositionNodes->DataGenerate() : nullptr;
  if (!settings) return;
  // The surface choice returns before the elevation box is read, so the document keeps its earlier
  // fixed elevation, whatever the disabled box shows.
  if (rbDepositionNodeElevSurface->isChecked()) {
    if (settings->ElevationSource != esModel) FStoredChange = true;
    settings->ElevationSource = esModel;
    return;
  }
  const double elevation = NumberOr(*edtElevDepositionNode, settings->FixedElevation);
  // Either difference counts. A node setting already fixed at 10 with 10 in the box is no change,
  // but the same 10 after a surface setting is one, because the source differs.
  if (settings->ElevationSource != esFixed || elevation != settings->FixedElevation) FStoredChange = true;
  settings->ElevationSource = esFixed;
  settings->FixedElevation = elevation;
}

void TDlgOptionsTD::SetDepositionLines() {
  TDepositionLineArray* lines = FModelData ? FModelData->DepositionLines.get() : nullptr;
  if (!lines) return;
  // Copies and lines are matched by position alone, so the lines must keep their order between
  // GetDepositionLines and this call. The loop ends with the shorter of the two.
  for (int i = 0; i < int(DataGenerateDepositionLine.size()) && i < lines->Count(); ++i)
    if (TDataGenerate* settings = lines->Line(i)->DataGenerate()) {
      const TDataGenerate& copy = *DataGenerateDepositionLine[size_t(i)];
      // Only these two fields are compared, because they are the only ones the page edits; the
      // rest of the copy came from the line itself.
      if (copy.ElevationSource != settings->ElevationSource || copy.FixedElevation != settings->FixedElevation)
        FStoredChange = true;
      copy.AssignTo(*settings);
    }
}

void TDlgOptionsTD::SetRun() {
  TSettingsTDRun* run = RunOptions();
  if (!run) return;
  // Compares before it writes, since afterwards the old value is gone. Field is a reference into
  // the document, and the auto parameters let check marks and folder names go through the same
  // code.
  const auto store = [this](auto& Field, auto Value) {
    if (Field != Value) FStoredChange = true;
    Field = Value;
  };
  store(run->ResultSummaryShow, chkResultSummaryShow->isChecked());
  if (run->Image) {
    store(run->Image->Checked, chkImageSave->isChecked());
    store(run->Image->Confirm, chkImageConfirm->isChecked());
    store(run->Image->SubDirectory, edtImageSaveDirectory->text());
  }
  if (run->Video) {
    store(run->Video->Checked, chkVideoSave->isChecked());
    store(run->Video->Confirm, chkVideoConfirm->isChecked());
    store(run->Video->SubDirectory, edtVideoSaveDirectory->text());
    // The frame received the parameters from GetRun through SetParams, so it is left to store its
    // own controls.
    FmeVideoParams->SetData();
  }
}
