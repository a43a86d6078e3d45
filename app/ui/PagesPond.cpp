/*
 * Builds the two pond pages, control and generation, and keeps them in step with the pond of the
 * host's model. GetPondData copies the pond into the controls with undo suspended. The handlers
 * have no flag for a fill: they compare the control with the pond and store nothing when both
 * agree, so setting a control to its stored value causes no edit. On a real change the undo item
 * is added first, if undo is recording, and the pond is written afterwards. Control by volume has
 * rules of its own, as it forces pond generation and the raise ponds on and locks their boxes.
 */
#include "app/ui/PagesPond.h"

#include <algorithm>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>

#include "app/ui/DepositionPageHost.h"
#include "core/ui/NumberBox.h"
#include "deposition/run/DepositionPond.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/ui/UndoDepositionPond.h"

namespace PagesPondLayout {
// The format is a parameter because the iteration count is a whole number while the tolerances and
// intervals have decimals.
TNumberBox* NumberBox(QWidget* Parent, const QString& Format) {
  auto* box = new TNumberBox(Parent);
  box->SetDisplayFormat(Format);
  return box;
}
}  // namespace PagesPondLayout

// This object is no widget itself. Both pages are created as children of AParent, which owns them
// and this object alike. The signals are connected at the end, after the controls have their first
// state.
TPondPages::TPondPages(IDepositionPageHost& AHost, QWidget* AParent) : QObject(AParent), FHost(AHost) {
  using PagesPondLayout::NumberBox;
  // --- Pond Control
  tsPondControl = new QWidget(AParent);
  tsPondControl->setWindowTitle(QStringLiteral("Pond Control"));
  auto* gbPondControl = new QGroupBox(QStringLiteral("Pond Control"), tsPondControl);
  rbPondFreeboard = new QRadioButton(QStringLiteral("Freeboard"), gbPondControl);
  rbPondFreeboard->setToolTip(QStringLiteral("Pool elevation controlled based on elevation"));
  rbPondElevation = new QRadioButton(QStringLiteral("Elevation"), gbPondControl);
  rbPondElevation->setToolTip(QStringLiteral("Pool elevation defined"));
  rbPondVolume = new QRadioButton(QStringLiteral("Volume"), gbPondControl);
  rbPondVolume->setToolTip(QStringLiteral("Pool elevation defined"));
  // Set before any signal is connected, so it shows a first choice without reaching
  // PondControlClick.
  rbPondFreeboard->setChecked(true);
  auto* controlLayout = new QVBoxLayout(gbPondControl);
  for (QRadioButton* rb : {rbPondFreeboard, rbPondElevation, rbPondVolume}) controlLayout->addWidget(rb);

  // Holds one data group for each kind of control and shows one at a time; ShowPondControl picks
  // it.
  pcPondControlData = new QStackedWidget(tsPondControl);
  tsPondFreeboardData = new QGroupBox(QStringLiteral("Freeboard Data"), pcPondControlData);
  tsPondElevationData = new QGroupBox(QStringLiteral("Defined Elevation Data"), pcPondControlData);
  tsPondVolumeData = new QGroupBox(QStringLiteral("Defined Volume Data"), pcPondControlData);
  edtPondFreeboard = NumberBox(tsPondFreeboardData, QStringLiteral(",0.00;-,0.00"));
  auto* freeboardLayout = new QFormLayout(tsPondFreeboardData);
  freeboardLayout->addRow(QStringLiteral("Freeboard"), edtPondFreeboard);
  edtPondVolumeIterations = NumberBox(tsPondVolumeData, QStringLiteral(",0;-,0"));
  edtPondVolumeTolerance = NumberBox(tsPondVolumeData, QStringLiteral(",0.00;-,0.00"));
  edtPondElevationTolerance = NumberBox(tsPondVolumeData, QStringLiteral(",0.00;-,0.00"));
  auto* volumeLayout = new QFormLayout(tsPondVolumeData);
  volumeLayout->setRowWrapPolicy(QFormLayout::WrapLongRows);
  volumeLayout->addRow(QStringLiteral("Maximum Iterations"), edtPondVolumeIterations);
  volumeLayout->addRow(QStringLiteral("Volume Tolerance"), edtPondVolumeTolerance);
  volumeLayout->addRow(QStringLiteral("Elevation Tolerance"), edtPondElevationTolerance);
  pcPondControlData->addWidget(tsPondFreeboardData);
  pcPondControlData->addWidget(tsPondElevationData);
  pcPondControlData->addWidget(tsPondVolumeData);

  // Radio buttons with the same parent exclude one another. A group box of their own lets these
  // three keep a choice apart from the control buttons above.
  gbPondElevationControl = new QGroupBox(QStringLiteral("Pond Elevation Control"), tsPondControl);
  rbPondMinElevation = new QRadioButton(QStringLiteral("Minimum Deposition Point Elevation"), gbPondElevationControl);
  rbPondAveElevation = new QRadioButton(QStringLiteral("Average Deposition Point Elevation"), gbPondElevationControl);
  rbPondMaxElevation = new QRadioButton(QStringLiteral("Maximum Deposition Point Elevation"), gbPondElevationControl);
  auto* elevationLayout = new QVBoxLayout(gbPondElevationControl);
  for (QRadioButton* rb : {rbPondMinElevation, rbPondAveElevation, rbPondMaxElevation}) elevationLayout->addWidget(rb);

  // One column: the data panel is narrow.
  auto* pageLayout = new QVBoxLayout(tsPondControl);
  pageLayout->addWidget(gbPondControl);
  pageLayout->addWidget(pcPondControlData);
  pageLayout->addWidget(gbPondElevationControl);
  pageLayout->addStretch();

  // --- Pond Generation
  tsPondGeneration = new QWidget(AParent);
  tsPondGeneration->setWindowTitle(QStringLiteral("Pond Generation"));
  chkGenPond = new QCheckBox(QStringLiteral("Generate Ponds"), tsPondGeneration);
  auto* gbSeq = new QGroupBox(tsPondGeneration);
  chkGenPondSeq = new QCheckBox(QStringLiteral("Generate Sequence Ponds"), gbSeq);
  chkGenPondSeqBoundary = new QCheckBox(QStringLiteral("Generate Boundary"), gbSeq);
  chkGenPondSeqVolElev = new QCheckBox(QStringLiteral("Generate Volume Elevation Curve"), gbSeq);
  lblGenPondSeqInterval = new QLabel(QStringLiteral("Elevation Increment"), gbSeq);
  edtGenPondSeqInterval = NumberBox(gbSeq, QStringLiteral(",0.000;-,0.000"));
  auto* gbRaise = new QGroupBox(tsPondGeneration);
  chkGenPondRaise = new QCheckBox(QStringLiteral("Generate Raise Ponds"), gbRaise);
  chkGenPondRaiseBoundary = new QCheckBox(QStringLiteral("Generate Boundary"), gbRaise);
  chkGenPondRaiseVolElev = new QCheckBox(QStringLiteral("Generate Volume Elevation Curve"), gbRaise);
  lblGenPondRaiseInterval = new QLabel(QStringLiteral("Elevation Increment"), gbRaise);
  edtGenPondRaiseInterval = NumberBox(gbRaise, QStringLiteral(",0.000;-,0.000"));
  // Both groups have the same four rows, so one loop lays them out: three check boxes across both
  // columns, then the label beside its number box.
  for (auto [group, active, boundary, volElev, label, edit] :
       {std::tuple{gbRaise, chkGenPondRaise, chkGenPondRaiseBoundary, chkGenPondRaiseVolElev, lblGenPondRaiseInterval,
                   edtGenPondRaiseInterval},
        std::tuple{gbSeq, chkGenPondSeq, chkGenPondSeqBoundary, chkGenPondSeqVolElev, lblGenPondSeqInterval,
                   edtGenPondSeqInterval}}) {
    auto* grid = new QGridLayout(group);
    grid->addWidget(active, 0, 0, 1, 2);
    grid->addWidget(boundary, 1, 0, 1, 2);
    grid->addWidget(volElev, 2, 0, 1, 2);
    grid->addWidget(label, 3, 0);
    grid->addWidget(edit, 3, 1);
  }
  auto* generationLayout = new QVBoxLayout(tsPondGeneration);
  generationLayout->addWidget(chkGenPond);
  generationLayout->addWidget(gbRaise);
  generationLayout->addWidget(gbSeq);
  generationLayout->addStretch();
  // The generation boxes stay disabled until ShowPondGeneration finds a pond that generates.
  EnablePondGeneration(false);

  // Ties each button to the value it stands for, so that one handler serves all three.
  const std::pair<QRadioButton*, TPondControlType> controls[] = {
      {rbPondElevation, pcElevation}, {rbPondFreeboard, pcMinFreeboard}, {rbPondVolume, pcVolume}};
  for (const auto& [button, control] : controls)
    connect(button, &QRadioButton::toggled, this, [this, control = control](bool Checked) {
      // Moving from one button to another sends toggled twice, once for the button going off and
      // once for the one going on. Acting on the second alone gives one edit for each choice.
      if (Checked) PondControlClick(control);
    });
  const std::pair<QRadioButton*, TPondElevationControl> elevations[] = {
      {rbPondMinElevation, pecMin}, {rbPondMaxElevation, pecMax}, {rbPondAveElevation, pecAve}};
  for (const auto& [button, control] : elevations)
    connect(button, &QRadioButton::toggled, this, [this, control = control](bool Checked) {
      if (Checked) PondElevationControlClick(control);
    });
  connect(edtPondFreeboard, &QLineEdit::editingFinished, this, [this] { edtPondFreeboardChange(); });
  connect(edtPondVolumeIterations, &QLineEdit::editingFinished, this, [this] { edtPondVolumeIterationsChange(); });
  connect(edtPondVolumeTolerance, &QLineEdit::editingFinished, this, [this] { edtPondVolumeToleranceChange(); });
  connect(edtPondElevationTolerance, &QLineEdit::editingFinished, this,
          [this] { edtPondElevationToleranceChange(); });
  // The flag tells the shared handler which group the interval belongs to, true for the raise
  // ponds.
  connect(edtGenPondRaiseInterval, &QLineEdit::editingFinished, this, [this] { edtGenPondIntervalChange(true); });
  connect(edtGenPondSeqInterval, &QLineEdit::editingFinished, this, [this] { edtGenPondIntervalChange(false); });
  // All seven boxes share one handler, which finds the field by comparing the pointer it is given.
  for (QCheckBox* box : {chkGenPond, chkGenPondRaise, chkGenPondRaiseBoundary, chkGenPondRaiseVolElev, chkGenPondSeq,
                         chkGenPondSeqBoundary, chkGenPondSeqVolElev})
    connect(box, &QCheckBox::toggled, this, [this, box] { GenerationClick(box); });
}

// Asked for on every use and not kept, so the pages follow the host to another model. Null without
// a model, and the callers test for that.
TDepositionPond* TPondPages::Pond() const {
  TModelDataVeskTD* model = FHost.PageModel();
  return model ? model->DepositionPond() : nullptr;
}

// --- Fill

void TPondPages::GetPondData() {
  // Fills both pages from the pond. The controls take the pond's own values, so the handlers that
  // the changes set off find no difference and store nothing.
  TDepositionPond* pond = Pond();
  if (!pond) return;
  // Lasts until the end of the function and covers all the steps below.
  const TUndoSuspend suspend(FHost.PageUndoRedo());
  ShowPondValues();
  ShowPondControl(pond->PondControl());
  ShowPondElevationControl(pond->ElevationControl);
  ShowPondGeneration();
}

void TPondPages::ShowPondControl(TPondControlType Control) {
  // Checking the button sets off PondControlClick when the state changes. That ends without an
  // edit because the pond already holds Control by then: a fill reads it from there, and
  // PondControlClick stores it before calling this.
  if (QRadioButton* button = PondControlButton(Control)) button->setChecked(true);
  switch (Control) {
    case pcMinFreeboard:
      pcPondControlData->setCurrentWidget(tsPondFreeboardData);
      break;
    case pcElevation:
      pcPondControlData->setCurrentWidget(tsPondElevationData);
      break;
    case pcVolume:
      pcPondControlData->setCurrentWidget(tsPondVolumeData);
      break;
  }
  // With control by volume the choice among minimum, average and maximum point elevation is
  // hidden; it stays visible for freeboard and elevation.
  gbPondElevationControl->setVisible(Control != pcVolume);
}

void TPondPages::ShowPondElevationControl(TPondElevationControl Control) {
  // A value without a button leaves the present choice alone.
  if (QRadioButton* button = PondElevationControlButton(Control)) button->setChecked(true);
}

// The number boxes have their handlers on editingFinished, which QLineEdit sends when the user
// presses Return or leaves the box, so setting values here commits nothing.
void TPondPages::ShowPondValues() {
  TDepositionPond* pond = Pond();
  if (!pond) return;
  edtPondFreeboard->SetValue(pond->MinFreeboard());
  edtPondVolumeIterations->SetValue(pond->DefinedVol->MaxIterations());
  edtPondVolumeTolerance->SetValue(pond->DefinedVol->ToleranceVol());
  edtPondElevationTolerance->SetValue(pond->DefinedVol->ToleranceElev());
}

void TPondPages::ShowPondGeneration() {
  TDepositionPond* pond = Pond();
  if (!pond) return;
  // With control by volume the ponds have to be generated, so the user may not clear the box.
  chkGenPond->setEnabled(pond->PondControl() != pcVolume);
  chkGenPond->setChecked(pond->GeneratePond());
  // Called directly as well, because setChecked sends toggled only when the state changes. If the
  // box already had the right tick, the controls below it would otherwise keep their old enabling.
  EnablePondGeneration(pond->GeneratePond());
  chkGenPondSeq->setChecked(pond->SeqPond.Active);
  chkGenPondSeqBoundary->setChecked(pond->SeqPond.Boundary);
  chkGenPondSeqVolElev->setChecked(pond->SeqPond.VolElev);
  edtGenPondSeqInterval->SetValue(pond->SeqPond.Interval);
  chkGenPondRaise->setChecked(pond->RaisePond.Active);
  chkGenPondRaiseBoundary->setChecked(pond->RaisePond.Boundary);
  chkGenPondRaiseVolElev->setChecked(pond->RaisePond.VolElev);
  edtGenPondRaiseInterval->SetValue(pond->RaisePond.Interval);
  // Has to come after EnablePondGeneration, which switches the raise box on with all the others.
  // For a volume pond that generates, everything is enabled first and this one box is then locked
  // again.
  if (pond->PondControl() == pcVolume) chkGenPondRaise->setEnabled(false);
}

// Covers the raise and sequence controls but not "Generate Ponds" itself, which could not be
// ticked again if it were disabled along with them. It knows nothing of the lock for control by
// volume, so callers apply that afterwards.
void TPondPages::EnablePondGeneration(bool Enabled) {
  for (QWidget* w : {static_cast<QWidget*>(chkGenPondRaise), static_cast<QWidget*>(chkGenPondRaiseBoundary),
                     static_cast<QWidget*>(chkGenPondRaiseVolElev), static_cast<QWidget*>(lblGenPondRaiseInterval),
                     static_cast<QWidget*>(edtGenPondRaiseInterval), static_cast<QWidget*>(chkGenPondSeq),
                     static_cast<QWidget*>(chkGenPondSeqBoundary), static_cast<QWidget*>(chkGenPondSeqVolElev),
                     static_cast<QWidget*>(lblGenPondSeqInterval), static_cast<QWidget*>(edtGenPondSeqInterval)})
    w->setEnabled(Enabled);
}

// The reverse of the table in the constructor: finds the button for a stored value, for showing it
// and for the undo items. Null for a value outside the three.
QRadioButton* TPondPages::PondControlButton(TPondControlType Control) const {
  switch (Control) {
    case pcElevation:
      return rbPondElevation;
    case pcMinFreeboard:
      return rbPondFreeboard;
    case pcVolume:
      return rbPondVolume;
  }
  return nullptr;
}

// As PondControlButton, for the three ways of taking the elevation from the deposition points.
QRadioButton* TPondPages::PondElevationControlButton(TPondElevationControl Control) const {
  switch (Control) {
    case pecMin:
      return rbPondMinElevation;
    case pecMax:
      return rbPondMaxElevation;
    case pecAve:
      return rbPondAveElevation;
  }
  return nullptr;
}

// --- Radio buttons

void TPondPages::PondControlClick(TPondControlType Control) {
  TDepositionPond* pond = Pond();
  if (!pond) return;
  // False during a fill, and also when ShowPondControl comes back here after the new control is
  // stored. Only a real change goes through the block.
  if (pond->PondControl() != Control) {
    TUndoRedo& undoRedo = FHost.PageUndoRedo();
    // The item gets the button of the old control and that of the new one. The old one can be
    // found only before SetPondControl runs.
    if (undoRedo.Enabled())
      undoRedo.Add(std::make_shared<TUndoDepositionPondRadioButton>(PondControlButton(pond->PondControl()),
                                                                    PondControlButton(Control), pond));
    pond->SetPondControl(Control);
    // A volume pond needs the raise ponds. The field is set before the boxes follow below, so
    // ticking the raise box finds the pond already in agreement.
    if (Control == pcVolume) pond->RaisePond.Active = true;
    pond->SetDataChanged(true);
    FHost.SetPageDataChanged();
    // Asked for after the control is stored, so the host gets the list that belongs to the new
    // control.
    FHost.SetPageDataList(pond->ActiveDataList());
    ShowPondControl(Control);
    {
      // The boxes follow the control; their own items would undo apart from
      // this one, so they record nothing.
      const TUndoSuspend suspend(undoRedo);
      if (Control == pcVolume) {
        // Ticking comes before locking. A change of this box runs GenerationClick, which enables
        // all the generation controls and would undo the lock if it came later.
        chkGenPond->setChecked(true);
        chkGenPondRaise->setChecked(true);
        chkGenPond->setEnabled(false);
        chkGenPondRaise->setEnabled(false);
      } else {
        chkGenPond->setEnabled(true);
        // Leaving control by volume frees "Generate Ponds", while the raise box is free only if
        // ponds are being generated.
        chkGenPondRaise->setEnabled(chkGenPond->isChecked());
      }
    }
  }
  // Outside the block, so the wizard gets the pond's data even when the control was already the
  // stored one, as happens in a fill.
  FHost.PassPondDataToWizard();
}

void TPondPages::PondElevationControlClick(TPondElevationControl Control) {
  TDepositionPond* pond = Pond();
  // The comparison also ends the call when ShowPondElevationControl checks the button of the
  // stored value.
  if (!pond || pond->ElevationControl == Control) return;
  TUndoRedo& undoRedo = FHost.PageUndoRedo();
  // Uses the same kind of undo item as the pond control, with the buttons of the old and the new
  // choice, and is made before the old choice is overwritten.
  if (undoRedo.Enabled())
    undoRedo.Add(std::make_shared<TUndoDepositionPondRadioButton>(PondElevationControlButton(pond->ElevationControl),
                                                                  PondElevationControlButton(Control), pond));
  pond->ElevationControl = Control;
  // The choice is stored with the project: without the mark a close would
  // not offer to save it.
  pond->SetDataChanged(true);
  FHost.SetPageDataChanged();
}

// --- Number boxes

void TPondPages::edtPondFreeboardChange() {
  // An entry that is no number reads as NaN and leaves the pond as it was. An unchanged value ends
  // here too, so merely passing through the box records nothing.
  TDepositionPond* pond = Pond();
  const double value = edtPondFreeboard->Value();
  if (!pond || std::isnan(value) || pond->MinFreeboard() == value) return;
  TUndoRedo& undoRedo = FHost.PageUndoRedo();
  // Made while the pond still has the old freeboard.
  if (undoRedo.Enabled()) undoRedo.Add(std::make_shared<TUndoDepositionPondFreeboard>(edtPondFreeboard, pond));
  pond->SetMinFreeboard(value);
  FHost.SetPageDataChanged();
  pond->SetDataChanged(true);
}

void TPondPages::edtPondVolumeIterationsChange() {
  TDepositionPond* pond = Pond();
  const double typed = edtPondVolumeIterations->Value();
  if (!pond || std::isnan(typed)) return;
  // Rounds first, so 2.6 gives 3. The limits keep the result inside the range of an int, because
  // converting a larger double is undefined: 3e9 becomes 2e9. NaN has to be sorted out before this
  // line, as no limit would catch it.
  const int value = static_cast<int>(std::clamp(std::round(typed), -2.0e9, 2.0e9));
  // Compares the rounded number, so typing 10.2 over a stored 10 is no edit.
  if (pond->DefinedVol->MaxIterations() == value) return;
  TUndoRedo& undoRedo = FHost.PageUndoRedo();
  if (undoRedo.Enabled())
    undoRedo.Add(std::make_shared<TUndoDepositionPondVolIterations>(edtPondVolumeIterations, pond));
  pond->DefinedVol->SetMaxIterations(value);
  pond->SetDataChanged(true);
}

void TPondPages::edtPondVolumeToleranceChange() {
  TDepositionPond* pond = Pond();
  const double value = edtPondVolumeTolerance->Value();
  // Same rule as for the freeboard: no number or no change means no undo item and no write.
  if (!pond || std::isnan(value) || pond->DefinedVol->ToleranceVol() == value) return;
  TUndoRedo& undoRedo = FHost.PageUndoRedo();
  if (undoRedo.Enabled())
    undoRedo.Add(std::make_shared<TUndoDepositionPondVolTolerance>(edtPondVolumeTolerance, pond));
  pond->DefinedVol->SetToleranceVol(value);
  pond->SetDataChanged(true);
}

void TPondPages::edtPondElevationToleranceChange() {
  TDepositionPond* pond = Pond();
  const double value = edtPondElevationTolerance->Value();
  // Tested before the undo item is made, so an entry without effect leaves no empty step on the
  // stack.
  if (!pond || std::isnan(value) || pond->DefinedVol->ToleranceElev() == value) return;
  TUndoRedo& undoRedo = FHost.PageUndoRedo();
  if (undoRedo.Enabled())
    undoRedo.Add(std::make_shared<TUndoDepositionPondElevTolerance>(edtPondElevationTolerance, pond));
  pond->DefinedVol->SetToleranceElev(value);
  pond->SetDataChanged(true);
}

// Serves both interval boxes, with Raise choosing the box and the pond's group together.
void TPondPages::edtGenPondIntervalChange(bool Raise) {
  TDepositionPond* pond = Pond();
  TNumberBox* box = Raise ? edtGenPondRaiseInterval : edtGenPondSeqInterval;
  double value = box->Value();
  if (!pond || std::isnan(value)) return;
  // The increment has no sign, so -0.5 becomes 0.5 and the box shows it that way. This comes
  // before the comparison: with 0.5 already stored, the text is put right but nothing is recorded.
  value = std::fabs(value);
  box->SetValue(value);
  // A reference into the pond, so the assignment below changes the pond's own group.
  TPondGenData& group = Raise ? pond->RaisePond : pond->SeqPond;
  if (group.Interval == value) return;
  TUndoRedo& undoRedo = FHost.PageUndoRedo();
  // Raise goes along so that the item knows which of the two groups it belongs to.
  if (undoRedo.Enabled()) undoRedo.Add(std::make_shared<TUndoDepositionPondSeqInterval>(box, pond, Raise));
  group.Interval = value;
  pond->SetDataChanged(true);
}

// --- Check boxes

void TPondPages::GenerationClick(QCheckBox* Box) {
  TDepositionPond* pond = Pond();
  if (!pond) return;
  const bool checked = Box->isChecked();
  // Before the comparison, so the controls below follow the tick even when the pond already holds
  // it.
  if (Box == chkGenPond) EnablePondGeneration(checked);
  // Stays null for "Generate Ponds" alone, which has no plain field here and goes through
  // GeneratePond and SetGeneratePond.
  bool* field = nullptr;
  if (Box == chkGenPondRaise) field = &pond->RaisePond.Active;
  if (Box == chkGenPondRaiseBoundary) field = &pond->RaisePond.Boundary;
  if (Box == chkGenPondRaiseVolElev) field = &pond->RaisePond.VolElev;
  if (Box == chkGenPondSeq) field = &pond->SeqPond.Active;
  if (Box == chkGenPondSeqBoundary) field = &pond->SeqPond.Boundary;
  if (Box == chkGenPondSeqVolElev) field = &pond->SeqPond.VolElev;
  const bool stored = field ? *field : pond->GeneratePond();
  // A box set to what the pond already holds ends here, which is what keeps a fill from storing
  // anything.
  if (stored == checked) return;
  TUndoRedo& undoRedo = FHost.PageUndoRedo();
  // Before either way of writing below, while the pond still has the old state.
  if (undoRedo.Enabled()) undoRedo.Add(std::make_shared<TUndoPondCheckBox>(Box, pond));
  if (field) {
    *field = checked;
  } else {
    pond->SetGeneratePond(checked);
    // The raise ponds follow "Generate Ponds".
    const QSignalBlocker blocker(chkGenPondRaise);
    // Shows the raise state the pond has after the setter ran. With the signals blocked the box
    // changes its tick without starting this handler a second time.
    chkGenPondRaise->setChecked(pond->RaisePond.Active);
  }
  if (Box == chkGenPond || Box == chkGenPondRaiseVolElev)
    pond->SetDataChanged(true);
  else
    FHost.SetPageDataChanged();
}
