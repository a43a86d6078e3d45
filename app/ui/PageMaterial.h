// "Material Beach Definition": the definition page of the active material.
// Whether cyclone deposition takes place and whether its underflow goes into
// an embankment, the dry densities of the three zones, the underflow share,
// and which beach profile of the model serves each zone of the material's
// complex profile (shown by number, the profile's position + 1). Every edit
// is one undo item; filling the page records nothing.
//
// Number boxes commit when the user finishes an entry; check boxes and
// profile boxes act on every change of their state, also by code, but not
// while the page fills them. The profile boxes take a choice from the list
// or the arrow keys only.
#pragma once

#include <QWidget>
#include <limits>

class IDepositionPageHost;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TMaterial;
class TProfileLinear;
class TNumberBox;

class TPageMaterial : public QWidget {
 public:
  TPageMaterial(IDepositionPageHost& AHost, QWidget* AParent = nullptr);

  // The host's data list when it is a material.
  TMaterial* ActiveMaterial() const;

  // --- Fill and enabling
  void FillMaterialPage();
  void UpdateCycloneControls();
  void EnableMaterialPage(bool Enabled);
  // What showing the materials does to the page: enabled for a material,
  // the sub-aqueous box as the sub-aerial profile allows, the captions.
  void MaterialsActivated();
  void ShowProfileDescriptions();
  // The three group captions named after Material's profiles (the active
  // material of the model while another kind is shown).
  void ShowProfileDescriptions(const TMaterial* Material);
  void FillCycloneProfileCombo();
  void FillSubaerialProfileCombo();
  void FillSubaqueousProfileCombo();
  void SetSubaerialComboEnabled(bool Enabled);
  // A disabled box also loses its items and text.
  void SetSubaqueousComboEnabled(bool Enabled);

  // --- Handlers and commits
  void chkCycloneClick();
  void chkCycloneEmbankmentClick();
  void CommitCycloneFlags();
  // Zone 0 cyclone, 1 sub-aerial, 2 sub-aqueous.
  void ProfileComboChange(int Zone);
  // Zone 0 cyclone, 1 sub-aerial, 2 sub-aqueous: at least 0.001 tons per
  // unit volume, the least density a material has. A value below that (a
  // negative one too), or no number, is refused with a message rather than
  // stored turned round or raised: the box shows the stored value again and
  // takes the focus.
  bool CommitDensity(int Zone);
  // 0 to 100, refused like a density otherwise.
  bool CommitUnderflow();
  static constexpr double MinDensity = 0.001, MaxDensity = std::numeric_limits<double>::infinity();
  void btnRunFillClick();

  QGroupBox* gbCyclone;
  QCheckBox* chkCyclone;
  QCheckBox* chkCycloneEmbankment;
  QLabel* lblCycloneDensity;
  TNumberBox* edtCycloneDensity;
  QLabel* lblUnderFlowPercent;
  TNumberBox* edtUnderflowPercent;
  QPushButton* btnRunFill;
  QGroupBox* gbCycloneProfile;
  QLabel* lblCycloneProfile;
  QComboBox* cbxCycloneProfile;
  QGroupBox* gbSubaerialProfile;
  QLabel* lblSubaerialProfile;
  QComboBox* cbxSubaerialProfile;
  QLabel* lblSubaerialDensity;
  TNumberBox* edtSubaerialDensity;
  QGroupBox* gbSubaqueousProfile;
  QLabel* lblSubaqueousProfile;
  QComboBox* cbxSubaqueousProfile;
  QLabel* lblSubaqueousDensity;
  TNumberBox* edtSubaqueousDensity;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QComboBox* ZoneCombo(int Zone) const;
  // Selects the item reading Text; none when no item does.
  static void SelectText(QComboBox* Combo, const QString& Text);
  // The number the model's profile array gives the zone's profile; empty
  // for none.
  QString ZoneProfileNumber(const TMaterial& Material, int Zone) const;
  // The cyclone density and underflow with their labels follow Cyclone; the
  // cyclone profile box also needs the embankment box clear (else it shows
  // no profile).
  void SetCycloneControlsEnabled(bool Cyclone);
  // The zone's box lists the numbers of the profiles Listed accepts and
  // selects the zone's profile.
  void FillZoneCombo(int Zone, bool (*Listed)(const TProfileLinear*));
  // A cyclone check box's state into Flag of the material, as one undo
  // item; the cyclone profile follows.
  void CommitCycloneCheck(TMaterial* Material, QCheckBox* Box, bool& Flag);

  IDepositionPageHost& FHost;
  // Page fills in progress: the boxes' handlers wait.
  int FFilling = 0;
  // Set while a refused entry is answered.
  int FRefusing = 0;
};
