/*
 * Builds the page for one beach material as four groups of controls and carries values both ways
 * between these controls and the material the host shows. Filling goes from material to controls,
 * with undo suspended and FFilling raised so that the handlers ignore the changes. An edit comes
 * in through a Qt signal, is compared with the stored value, put on the undo stack and then
 * written to the material, after which the host is asked to run the fill again. The lists of the
 * profile boxes depend on one another: the sub-aqueous list is built from what the sub-aerial box
 * shows, so the sub-aerial box comes first.
 */
#include "app/ui/PageMaterial.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/ui/DepositionPageHost.h"
#include "app/ui/PageEditing.h"
#include "core/Platform.h"
#include "core/SysUtils.h"
#include "core/ui/NumberBox.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ComplexProfile.h"
#include "deposition/inputs/Material.h"
#include "deposition/inputs/ProfileMinElev.h"
#include "deposition/inputs/ui/UndoMaterial.h"
#include "deposition/run/ModelDataVeskTD.h"

namespace PageMaterialLayout {
// Parent owns the new box, so nothing here deletes it.
TNumberBox* NumberBox(QWidget* Parent, const QString& Hint) {
  auto* box = new TNumberBox(Parent);
  box->SetDisplayFormat(QStringLiteral(",0.000;-,0.000"));
  box->setToolTip(Hint);
  return box;
}

// The cast of a null profile gives null, so null counts as not being a cyclone profile.
bool IsCycloneProfile(const TProfileLinear* Profile) {
  return dynamic_cast<const TProfileCyclone*>(Profile) != nullptr;
}
// A plain function of its own because FillZoneCombo takes a function pointer as its filter. A null
// profile passes it.
bool IsNotCycloneProfile(const TProfileLinear* Profile) { return !IsCycloneProfile(Profile); }
}  // namespace PageMaterialLayout

// Creates the groups and their layouts first and connects the signals last, so no handler sees a
// control that is still being set up. FHost is kept as a reference and used by the handlers, so
// the host has to outlive the page.
TPageMaterial::TPageMaterial(IDepositionPageHost& AHost, QWidget* AParent) : QWidget(AParent), FHost(AHost) {
  using PageMaterialLayout::NumberBox;
  setWindowTitle(QStringLiteral("Material Beach Definition"));
  gbCyclone = new QGroupBox(QStringLiteral("Cyclone Deposition"), this);
  chkCyclone = new QCheckBox(QStringLiteral("Active"), gbCyclone);
  chkCyclone->setToolTip(QStringLiteral("Does cyclone deposition take place using this material"));
  chkCycloneEmbankment = new QCheckBox(QStringLiteral("Material Deposited in Embankment"), gbCyclone);
  chkCycloneEmbankment->setToolTip(QStringLiteral("Cyclone material is deposited in an embankment"));
  lblCycloneDensity = new QLabel(QStringLiteral("Material Dry Density"), gbCyclone);
  edtCycloneDensity = NumberBox(gbCyclone, QStringLiteral("Cyclone material density (tons per unit volume)"));
  lblUnderFlowPercent = new QLabel(QStringLiteral("Underflow Percentage (tonnage)"), gbCyclone);
  edtUnderflowPercent =
      NumberBox(gbCyclone, QStringLiteral("Cyclone underflow as a percentage of deposition tonnage"));
  btnRunFill = new QPushButton(QStringLiteral("Run Fill"), gbCyclone);
  btnRunFill->setToolTip(QStringLiteral("Run fill Following change in percent underflow"));
  auto* cycloneLayout = new QGridLayout(gbCyclone);
  cycloneLayout->addWidget(chkCyclone, 0, 0, 1, 2);
  cycloneLayout->addWidget(chkCycloneEmbankment, 1, 0, 1, 2);
  cycloneLayout->addWidget(lblCycloneDensity, 2, 0);
  cycloneLayout->addWidget(edtCycloneDensity, 2, 1);
  cycloneLayout->addWidget(lblUnderFlowPercent, 3, 0);
  cycloneLayout->addWidget(edtUnderflowPercent, 3, 1);
  cycloneLayout->addWidget(btnRunFill, 4, 1);

  gbCycloneProfile = new QGroupBox(QStringLiteral("Cyclone Profile"), this);
  lblCycloneProfile = new QLabel(QStringLiteral("Profile Number"), gbCycloneProfile);
  cbxCycloneProfile = new QComboBox(gbCycloneProfile);
  cbxCycloneProfile->setToolTip(QStringLiteral("The cyclone profile  to be used in the complex beach definition"));
  auto* cycloneProfileLayout = new QGridLayout(gbCycloneProfile);
  cycloneProfileLayout->addWidget(lblCycloneProfile, 0, 0);
  cycloneProfileLayout->addWidget(cbxCycloneProfile, 0, 1);

  gbSubaerialProfile = new QGroupBox(QStringLiteral("Subaerial Profile"), this);
  lblSubaerialProfile = new QLabel(QStringLiteral("Profile Number"), gbSubaerialProfile);
  cbxSubaerialProfile = new QComboBox(gbSubaerialProfile);
  cbxSubaerialProfile->setToolTip(QStringLiteral("The subaerial profile to be used in the complex profile"));
  lblSubaerialDensity = new QLabel(QStringLiteral("Material Dry Density"), gbSubaerialProfile);
  edtSubaerialDensity = NumberBox(gbSubaerialProfile, QStringLiteral("The sub-aerial density in tons per unit volume"));
  auto* subaerialLayout = new QGridLayout(gbSubaerialProfile);
  subaerialLayout->addWidget(lblSubaerialProfile, 0, 0);
  subaerialLayout->addWidget(cbxSubaerialProfile, 0, 1);
  subaerialLayout->addWidget(lblSubaerialDensity, 1, 0);
  subaerialLayout->addWidget(edtSubaerialDensity, 1, 1);

  gbSubaqueousProfile = new QGroupBox(QStringLiteral("Subaqueous Profile"), this);
  lblSubaqueousProfile = new QLabel(QStringLiteral("Profile Number"), gbSubaqueousProfile);
  cbxSubaqueousProfile = new QComboBox(gbSubaqueousProfile);
  cbxSubaqueousProfile->setToolTip(QStringLiteral("The subaqueous profile to be used in the complex profile"));
  lblSubaqueousDensity = new QLabel(QStringLiteral("Material Dry Density"), gbSubaqueousProfile);
  edtSubaqueousDensity =
      NumberBox(gbSubaqueousProfile, QStringLiteral("The sub-aqueous density in tons per unit volume"));
  auto* subaqueousLayout = new QGridLayout(gbSubaqueousProfile);
  subaqueousLayout->addWidget(lblSubaqueousProfile, 0, 0);
  subaqueousLayout->addWidget(cbxSubaqueousProfile, 0, 1);
  subaqueousLayout->addWidget(lblSubaqueousDensity, 1, 0);
  subaqueousLayout->addWidget(edtSubaqueousDensity, 1, 1);

  // One column: the data panel is narrow.
  auto* layout = new QVBoxLayout(this);
  for (QWidget* group : {gbCyclone, gbCycloneProfile, gbSubaerialProfile, gbSubaqueousProfile}) layout->addWidget(group);
  // The stretch takes up the spare height, which keeps the groups together at the top.
  layout->addStretch();

  // Long captions wrap in the narrow panel.
  for (QLabel* label : {lblCycloneDensity, lblUnderFlowPercent, lblCycloneProfile, lblSubaerialProfile,
                        lblSubaerialDensity, lblSubaqueousProfile, lblSubaqueousDensity})
    label->setWordWrap(true);

  // Disabled until a material is shown.
  for (QWidget* w : {static_cast<QWidget*>(lblCycloneProfile), static_cast<QWidget*>(cbxCycloneProfile),
                     static_cast<QWidget*>(lblCycloneDensity), static_cast<QWidget*>(edtCycloneDensity)})
    w->setEnabled(false);

  // The toggled signal also comes when code or an undo item sets the box, which clicked would not
  // do. The handlers therefore compare the box with the material before they record anything.
  connect(chkCyclone, &QCheckBox::toggled, this, [this] { chkCycloneClick(); });
  connect(chkCycloneEmbankment, &QCheckBox::toggled, this, [this] { chkCycloneEmbankmentClick(); });
  // The loop number is the zone that ZoneCombo and ProfileComboChange understand, so the three
  // boxes share one handler.
  for (int zone = 0; zone < 3; ++zone) {
    QComboBox* combo = ZoneCombo(zone);
    combo->installEventFilter(this);
    // A change of index stores the choice, whoever made it.
    connect(combo, &QComboBox::currentIndexChanged, this, [this, zone] { ProfileComboChange(zone); });
    // Qt sends activated for a choice by the user, after the index has changed. The fill therefore
    // runs on the position just stored, and it does not run when a box is refilled by code.
    connect(combo, &QComboBox::activated, this, [this] { FHost.RunFillResults(); });
  }
  // Pairs each density box with its zone number; the numbers match those CommitDensity expects.
  const std::pair<TNumberBox*, int> densities[] = {
      {edtCycloneDensity, 0}, {edtSubaerialDensity, 1}, {edtSubaqueousDensity, 2}};
  for (const auto& [box, zone] : densities)
    connect(box, &QLineEdit::editingFinished, this, [this, zone = zone] {
      // The entry goes into the material before the run starts, so the run works with the new
      // density.
      CommitDensity(zone);
      FHost.RunFillResults();
    });
  connect(edtUnderflowPercent, &QLineEdit::editingFinished, this, [this] {
    CommitUnderflow();
    FHost.RunFillResults();
  });
  connect(btnRunFill, &QPushButton::clicked, this, [this] { btnRunFillClick(); });
}

// Null when the host shows no list or a list of another kind. The handlers ask again each time
// instead of keeping the pointer, so they follow the host when it changes to another material.
TMaterial* TPageMaterial::ActiveMaterial() const { return dynamic_cast<TMaterial*>(FHost.PageDataList()); }

// Any zone other than 0 and 1 gives the sub-aqueous box, so callers have to keep to 0, 1 and 2.
QComboBox* TPageMaterial::ZoneCombo(int Zone) const {
  return Zone == 0 ? cbxCycloneProfile : Zone == 1 ? cbxSubaerialProfile : cbxSubaqueousProfile;
}

bool TPageMaterial::eventFilter(QObject* Watched, QEvent* Event) {
  // The profile boxes take the arrow keys and the list only: typing would
  // pick a profile by its first digit.
  if (Event->type() == QEvent::KeyPress &&
      (Watched == cbxCycloneProfile || Watched == cbxSubaerialProfile || Watched == cbxSubaqueousProfile)) {
    // The cast is valid because the event type was tested first.
    const int key = static_cast<QKeyEvent*>(Event)->key();
    // Returning true drops the key before the box sees it. Tab and Backtab have to pass, or the
    // focus could not leave the box by keyboard. The filter sits on the boxes themselves, so keys
    // sent to an opened list do not come through here.
    if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Tab && key != Qt::Key_Backtab) return true;
  }
  return QWidget::eventFilter(Watched, Event);
}

// An index of -1 clears the selection. findText also gives -1 when nothing matches, so a number
// missing from the list leaves the box without a choice instead of keeping the old one.
void TPageMaterial::SelectText(QComboBox* Combo, const QString& Text) {
  Combo->setCurrentIndex(Text.isEmpty() ? -1 : Combo->findText(Text));
}

// Goes from the zone's stored position to the text shown in the box. Empty when the model has no
// profile array or the material no complex profile. The position may be -1, which this page stores
// for a zone without a profile.
QString TPageMaterial::ZoneProfileNumber(const TMaterial& Material, int Zone) const {
  TArrayBeachProfile* profiles = Material.ProfileArray();
  if (!profiles || !Material.ComplexBeachProfile()) return QString();
  return profiles->ProfileString(Material.ComplexBeachProfile()->GetProfileArrayPos(Zone));
}

// --- Fill and enabling

void TPageMaterial::FillMaterialPage() {
  // Two guards for the whole fill: this one keeps items off the undo stack, and the count below
  // makes the handlers return early. Both end with the scope, also on the early return.
  const TUndoSuspend suspend(FHost.PageUndoRedo());
  const TPageFilling filling(FFilling);
  TMaterial* material = ActiveMaterial();
  if (!material) {
    // Without a material the number boxes are emptied rather than set to 0, which would look like
    // a stored value.
    for (TNumberBox* box : {edtCycloneDensity, edtUnderflowPercent, edtSubaerialDensity, edtSubaqueousDensity})
      box->clear();
    chkCyclone->setChecked(false);
    chkCycloneEmbankment->setEnabled(false);
    // With the embankment ticked no cyclone profile is called for, so this is the neutral state.
    chkCycloneEmbankment->setChecked(true);
    return;
  }
  edtCycloneDensity->SetValue(material->CycloneDensity);
  edtUnderflowPercent->SetValue(material->UnderflowPercent());
  edtSubaerialDensity->SetValue(material->SubAerialDensity);
  edtSubaqueousDensity->SetValue(material->SubAqueousDensity);
  // The profile boxes are filled before the check boxes are set, since UpdateCycloneControls
  // further down may clear the cyclone selection again.
  FillCycloneProfileCombo();
  FillSubaerialProfileCombo();
  chkCyclone->setChecked(material->CycloneDeposition);
  chkCycloneEmbankment->setEnabled(chkCyclone->isChecked());
  chkCycloneEmbankment->setChecked(material->CycloneEmbankment);
  // Has to follow both check boxes, because it reads their state to decide which cyclone controls
  // are enabled.
  UpdateCycloneControls();
  // Disabling empties the box, so the fill on the next line is done only when there is a
  // sub-aqueous profile to show.
  SetSubaqueousComboEnabled(material->SubAqueousProfile() != nullptr);
  if (material->SubAqueousProfile()) FillSubaqueousProfileCombo();
  ShowProfileDescriptions();
}

void TPageMaterial::UpdateCycloneControls() { SetCycloneControlsEnabled(chkCyclone->isChecked()); }

void TPageMaterial::SetCycloneControlsEnabled(bool Cyclone) {
  for (QWidget* w : {static_cast<QWidget*>(lblCycloneDensity), static_cast<QWidget*>(edtCycloneDensity),
                     static_cast<QWidget*>(lblUnderFlowPercent), static_cast<QWidget*>(edtUnderflowPercent)})
    w->setEnabled(Cyclone);
  // A cyclone profile is needed only when cyclone material is deposited outside an embankment.
  // With cyclone on and the embankment ticked, the density and underflow stay enabled while the
  // profile box is disabled.
  const bool profile = Cyclone && !chkCycloneEmbankment->isChecked();
  lblCycloneProfile->setEnabled(profile);
  cbxCycloneProfile->setEnabled(profile);
  if (!profile) {
    const TPageFilling filling(FFilling);
    // Clears the selection but keeps the items. FillCycloneProfileCombo brings the selection back
    // once a profile is needed again.
    cbxCycloneProfile->setCurrentIndex(-1);
  }
}

void TPageMaterial::EnableMaterialPage(bool Enabled) {
  btnRunFill->setEnabled(Enabled);
  chkCyclone->setEnabled(Enabled);
  // The cyclone controls need both the page and the cyclone box. The tick can still be read while
  // the box itself is disabled, so switching the page off does not lose it.
  const bool cyclone = Enabled && chkCyclone->isChecked();
  chkCycloneEmbankment->setEnabled(cyclone);
  SetCycloneControlsEnabled(cyclone);
  SetSubaerialComboEnabled(Enabled);
  for (QWidget* w : {static_cast<QWidget*>(lblSubaerialDensity), static_cast<QWidget*>(edtSubaerialDensity),
                     static_cast<QWidget*>(lblSubaqueousDensity), static_cast<QWidget*>(edtSubaqueousDensity)})
    w->setEnabled(Enabled);
  // Follows Enabled alone. MaterialsActivated decides afterwards whether the sub-aerial profile
  // leaves room for a sub-aqueous one.
  SetSubaqueousComboEnabled(Enabled);
}

// Enables the whole page first and then narrows the sub-aqueous box. The other way round,
// EnableMaterialPage would switch that box on again.
void TPageMaterial::MaterialsActivated() {
  TMaterial* material = ActiveMaterial();
  if (!material) {
    EnableMaterialPage(false);
    return;
  }
  EnableMaterialPage(true);
  const TComplexProfile* complex =
      material->ComplexBeachProfile() ? material->ComplexBeachProfile()->ComplexProfile() : nullptr;
  // A sub-aqueous zone needs a complex profile of at least two parts whose sub-aerial part is a
  // TProfileMinElev. With a single part, or another kind of sub-aerial profile, the box is
  // disabled and emptied.
  const bool subaqueous = complex && complex->ProfileCount() >= 2 &&
                          dynamic_cast<const TProfileMinElev*>(complex->SubAerialProfile()) != nullptr;
  SetSubaqueousComboEnabled(subaqueous);
  if (subaqueous) FillSubaqueousProfileCombo();
  ShowProfileDescriptions();
}

void TPageMaterial::ShowProfileDescriptions() { ShowProfileDescriptions(ActiveMaterial()); }

// A null material leaves the captions as they are.
void TPageMaterial::ShowProfileDescriptions(const TMaterial* material) {
  if (!material) return;
  gbCycloneProfile->setTitle(material->CycloneProfileDescription());
  gbSubaerialProfile->setTitle(material->SubaerialProfileDescription());
  gbSubaqueousProfile->setTitle(material->SubaqueousProfileDescription());
}

// Rebuilds one box from the model's profile array, with Listed as the filter. Because profiles are
// left out, an item's index is not its position: if the second of three profiles is refused, the
// box holds "1" and "3", and item 1 stands for position 2. Selecting and committing therefore go
// by the text, not by the index.
void TPageMaterial::FillZoneCombo(int Zone, bool (*Listed)(const TProfileLinear*)) {
  // Clearing the box and adding the first item both change the current index. Without this count
  // the handler would take that first item for a choice and store it in the material.
  const TPageFilling filling(FFilling);
  QComboBox* combo = ZoneCombo(Zone);
  combo->clear();
  TMaterial* material = ActiveMaterial();
  // The box was cleared above, so it stays empty without a material or a profile array.
  if (!material || !material->ProfileArray()) return;
  TArrayBeachProfile* profiles = material->ProfileArray();
  for (int i = 0; i < profiles->Count(); ++i)
    if (Listed(profiles->GetDataArray(i))) combo->addItem(profiles->ProfileString(i));
  SelectText(combo, ZoneProfileNumber(*material, Zone));
}

// Does nothing while the material page is not shown, which leaves the items as they were.
void TPageMaterial::FillCycloneProfileCombo() {
  if (FHost.MaterialPageShown()) FillZoneCombo(0, &PageMaterialLayout::IsCycloneProfile);
}

void TPageMaterial::FillSubaerialProfileCombo() {
  if (!FHost.MaterialPageShown()) return;
  FillZoneCombo(1, &PageMaterialLayout::IsNotCycloneProfile);
  // The sub-aqueous list leaves out the number chosen here, so it is rebuilt whenever this box is.
  FillSubaqueousProfileCombo();
}

// Lists the profiles that are no TProfileMinElev and are not already the sub-aerial choice. If the
// sub-aerial box shows "2" and none of three profiles is a TProfileMinElev, the list is "1" and
// "3".
void TPageMaterial::FillSubaqueousProfileCombo() {
  if (!FHost.MaterialsShown()) return;
  const TPageFilling filling(FFilling);
  cbxSubaqueousProfile->clear();
  TMaterial* material = ActiveMaterial();
  if (!material || !material->ProfileArray()) return;
  TArrayBeachProfile* profiles = material->ProfileArray();
  // Taken from the box and not from the material, so the sub-aerial box has to be up to date
  // before this runs.
  const QString subaerial = cbxSubaerialProfile->currentText();
  for (int i = 0; i < profiles->Count(); ++i) {
    const QString number = profiles->ProfileString(i);
    if (!dynamic_cast<TProfileMinElev*>(profiles->GetDataArray(i)) &&
        number.compare(subaerial, Qt::CaseInsensitive) != 0)
      cbxSubaqueousProfile->addItem(number);
  }
  const QString number = ZoneProfileNumber(*material, 2);
  // When both zones hold the same number the list has no such item, and the box shows no choice.
  // The stored position is not touched.
  SelectText(cbxSubaqueousProfile, number.compare(subaerial, Qt::CaseInsensitive) != 0 ? number : QString());
}

void TPageMaterial::SetSubaerialComboEnabled(bool Enabled) {
  lblSubaerialProfile->setEnabled(Enabled);
  cbxSubaerialProfile->setEnabled(Enabled);
}

// Enabling brings no items back; FillSubaqueousProfileCombo does that and has to be called
// afterwards.
void TPageMaterial::SetSubaqueousComboEnabled(bool Enabled) {
  lblSubaqueousProfile->setEnabled(Enabled);
  cbxSubaqueousProfile->setEnabled(Enabled);
  if (!Enabled) {
    const TPageFilling filling(FFilling);
    cbxSubaqueousProfile->clear();
  }
}

// --- Check boxes

void TPageMaterial::CommitCycloneCheck(TMaterial* Material, QCheckBox* Box, bool& Flag) {
  // The undo item is made while the material still holds the old state and the box already shows
  // the new one, so it has to come before Flag is written.
  PushPageUndo(FHost, std::make_shared<TUndoMaterialCheckBox>(Box, Material));
  Flag = Box->isChecked();
  Material->SetDataChanged(true);
  FHost.SetPageDataChanged();
  // Comes after Flag is stored, since it asks the material for the caption of the cyclone profile.
  CommitCycloneFlags();
}

void TPageMaterial::chkCycloneClick() {
  TMaterial* material = ActiveMaterial();
  if (FFilling > 0 || !material) return;
  // Done before the comparison, so the embankment box follows the tick even when the material
  // already holds that state.
  chkCycloneEmbankment->setEnabled(chkCyclone->isChecked());
  // Nothing to record when the material already agrees with the box.
  if (material->CycloneDeposition == chkCyclone->isChecked()) return;
  CommitCycloneCheck(material, chkCyclone, material->CycloneDeposition);
  {
    // The underflow the material reads follows the switch.
    const TPageFilling filling(FFilling);
    edtUnderflowPercent->SetValue(material->UnderflowPercent());
  }
  FHost.RunFillResults();
}

void TPageMaterial::chkCycloneEmbankmentClick() {
  TMaterial* material = ActiveMaterial();
  // The comparison ends the call when the box was merely brought in line with the material.
  if (FFilling > 0 || !material || material->CycloneEmbankment == chkCycloneEmbankment->isChecked()) return;
  CommitCycloneCheck(material, chkCycloneEmbankment, material->CycloneEmbankment);
  FHost.RunFillResults();
}

// Brings the cyclone zone's profile in line with the two check boxes. A profile is assigned when
// cyclone is ticked and the embankment is not; otherwise the zone is left without one.
void TPageMaterial::CommitCycloneFlags() {
  UpdateCycloneControls();
  TMaterial* material = ActiveMaterial();
  if (!material || !material->ComplexBeachProfile()) return;
  TComplexBeachProfile* complex = material->ComplexBeachProfile();
  TArrayBeachProfile* profiles = material->ProfileArray();
  if (chkCyclone->isChecked() && !chkCycloneEmbankment->isChecked() && profiles) {
    // The model may have no cyclone profile yet, so one is added to its array before the first is
    // looked up. The zone gets this first one whatever it had before.
    if (!profiles->FirstCycloneProfile()) profiles->AddCycloneProfile();
    complex->SetProfileArrayPos(0, profiles->IndexOf(profiles->FirstCycloneProfile()));
    // Lists a profile that was just added and selects it. It has to come after the position is
    // set, because the selection is read from there.
    FillCycloneProfileCombo();
  } else {
    // A position of -1 means that the zone has no profile.
    complex->SetProfileArrayPos(0, -1);
  }
  gbCycloneProfile->setTitle(material->CycloneProfileDescription());
}

// --- Profile boxes

void TPageMaterial::ProfileComboChange(int Zone) {
  TMaterial* material = ActiveMaterial();
  QComboBox* combo = ZoneCombo(Zone);
  if (FFilling > 0 || !material || !material->ComplexBeachProfile() || !material->ProfileArray()) return;
  bool ok = false;
  // The box shows the position plus one, so "3" becomes position 2. With no item selected the text
  // is empty, the conversion fails and nothing is stored.
  const int position = combo->currentText().toInt(&ok) - 1;
  if (!ok) return;
  TComplexBeachProfile* complex = material->ComplexBeachProfile();
  TArrayBeachProfile* profiles = material->ProfileArray();
  if (complex->GetProfileArrayPos(Zone) == position) return;
  // The item of the profile still stored, for the undo item to return to. findText gives -1 when
  // the zone had none in the list, and max turns that into 0. It has to be read before the new
  // position is written.
  const int index = std::max(0, combo->findText(ZoneProfileNumber(*material, Zone)));
  PushPageUndo(FHost, std::make_shared<TUndoMaterialProfileComboBox>(index, combo, material));
  complex->SetProfileArrayPos(Zone, position);
  material->SetDataChanged(true);
  if (Zone == 0) gbCycloneProfile->setTitle(material->CycloneProfileDescription());
  if (Zone == 2) gbSubaqueousProfile->setTitle(material->SubaqueousProfileDescription());
  if (Zone == 1) {
    gbSubaerialProfile->setTitle(material->SubaerialProfileDescription());
    // Looks at the profile just stored. A TProfileMinElev is followed by a sub-aqueous zone, which
    // gets the model's first sub-aqueous profile if it has none yet; one already chosen is kept.
    // Any other kind ends the beach, so that zone's profile is removed and its box emptied.
    if (dynamic_cast<TProfileMinElev*>(material->SubAerialProfile())) {
      if (!material->SubAqueousProfile()) complex->SetProfileArrayPos(2, profiles->IndexOf(profiles->FirstSubAqueousProfile()));
      SetSubaqueousComboEnabled(true);
      // Needed even if the zone kept its profile, because the number to leave out of the list has
      // changed.
      FillSubaqueousProfileCombo();
    } else {
      complex->SetProfileArrayPos(2, -1);
      SetSubaqueousComboEnabled(false);
    }
    gbSubaqueousProfile->setTitle(material->SubaqueousProfileDescription());
  }
  if (Zone != 0) FHost.SetPageDataChanged();
}

// --- Number boxes

namespace PageMaterialLayout {

// Whether Box holds a number from Min to Max (no bound above when Max is
// infinite). Otherwise the user is told
// what was refused, the box shows Stored again and takes the focus: a typed
// value is stored as typed or not at all.
bool AcceptTyped(TNumberBox& Box, const QString& Caption, double Min, double Max, double Stored) {
  // Value gives NaN when the text is no number. A comparison with NaN is false, so such an entry
  // fails the range test below without a test of its own. Both limits are included.
  const double typed = Box.Value();
  if (typed >= Min && typed <= Max) return true;
  // Kept for the message, since the next line replaces the text in the box.
  const QString text = Box.text().trimmed();
  Box.SetValue(Stored);
  // Picks the message by the cause. With a least value of 0.001 and no upper bound, an entry of
  // 0.0005 is told "at least 0.001"; with 0 to 100, an entry of 150 is told the whole range.
  if (std::isnan(typed))
    MessageDlg(text.isEmpty() ? QStringLiteral("%1 requires a number.").arg(Caption)
                              : QStringLiteral("'%1' is not a valid number.").arg(text),
               mtError, {mbOK});
  else if (std::isinf(Max))
    MessageDlg(QStringLiteral("%1 must be at least %2; %3 was not taken.").arg(Caption, QString::number(Min), text),
               mtError, {mbOK});
  else
    MessageDlg(QStringLiteral("%1 must be from %2 to %3; %4 was not taken.")
                   .arg(Caption, QString::number(Min), QString::number(Max), text),
               mtError, {mbOK});
  // After the message closes, so the focus ends in the box with the text selected, ready to be
  // typed over.
  Box.setFocus(Qt::OtherFocusReason);
  Box.selectAll();
  return false;
}

}  // namespace PageMaterialLayout

// True when a new density was stored, false when the entry was refused, unchanged or had no
// material to go to.
bool TPageMaterial::CommitDensity(int Zone) {
  TMaterial* material = ActiveMaterial();
  TNumberBox* box = Zone == 0 ? edtCycloneDensity : Zone == 1 ? edtSubaerialDensity : edtSubaqueousDensity;
  if (!material || FRefusing) return false;
  // A reference into the material, so the assignment further down writes the field itself. It may
  // be bound only after the null test above.
  double& stored = Zone == 0 ? material->CycloneDensity : Zone == 1 ? material->SubAerialDensity : material->SubAqueousDensity;
  // Indexed by Zone, so here a zone outside 0 to 2 would read past the array.
  static const QString captions[] = {QStringLiteral("The cyclone density"), QStringLiteral("The sub-aerial density"),
                                     QStringLiteral("The sub-aqueous density")};
  {
    // The message box takes the focus from the box: no second commit then.
    const TPageFilling refusing(FRefusing);
    if (!PageMaterialLayout::AcceptTyped(*box, captions[Zone], MinDensity, MaxDensity, stored)) return false;
  }
  const double value = box->Value();
  // Leaving the box without changing its number also ends an entry. It must not add an undo item
  // or mark the data as changed.
  if (PageValuesEqual(stored, value)) return false;
  if (Zone == 0)
    PushPageUndo(FHost, std::make_shared<TUndoMaterialCycloneDensity>(box, material));
  else if (Zone == 1)
    PushPageUndo(FHost, std::make_shared<TUndoMaterialSubAerialDensity>(box, material));
  else
    PushPageUndo(FHost, std::make_shared<TUndoMaterialSubAqueousDensity>(box, material));
  stored = value;
  material->SetDataChanged(true);
  FHost.SetPageDataChanged();
  return true;
}

bool TPageMaterial::CommitUnderflow() {
  TMaterial* material = ActiveMaterial();
  if (!material || FRefusing) return false;
  {
    const TPageFilling refusing(FRefusing);
    // 0 and 100 are accepted themselves, while 100.5 is refused and the box goes back to the
    // material's share.
    if (!PageMaterialLayout::AcceptTyped(*edtUnderflowPercent, QStringLiteral("The underflow percentage"), 0, 100,
                                         material->UnderflowPercent()))
      return false;
  }
  const double value = edtUnderflowPercent->Value();
  if (PageValuesEqual(material->UnderflowPercent(), value)) return false;
  // Before the setter, so the material still holds the old share while the item is made.
  PushPageUndo(FHost, std::make_shared<TUndoMaterialPercentUnderflow>(edtUnderflowPercent, material));
  material->SetUnderflowPercent(value);
  FHost.SetPageDataChanged();
  return true;
}

// Reads no box: the run works with what the commits have already stored in the material.
void TPageMaterial::btnRunFillClick() { FHost.RunFillResults(); }
