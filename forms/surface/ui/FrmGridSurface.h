// "Generate Node Grid": the parameters of a regular grid of nodes (spacing,
// seed, pattern, boundary, elevations, the surface the nodes go to) filled
// into a TGridDataSurface, from which the editor generates the nodes. Its
// base "Grid Data" asks the lattice alone.
//
// The entries are kept in "GenerateGrid.ini" (section "General") in the
// user's settings folder: read when the form is made, written when it goes,
// whether it closed with OK or Cancel.
#pragma once

#include <QDialog>
#include <functional>

#include "surface/Surface.h"

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TArrayDTMString;
class TArraySurface;
class TGridData;
class TGridDataSurface;
class TNumberBox;
class TVeskIniFile;

class TFrmGridData : public QDialog {
 public:
  static constexpr int HelpContext = 340;
  static constexpr double MinSpacing = 0.001;
  static constexpr double MaxSpacing = 1e30;
  // A blank spacing box stands for this.
  static constexpr double BlankSpacing = 5;

  // The controls of the lattice; the settings file is read.
  TFrmGridData(TGridData* AGridData, QWidget* AOwner);
  ~TFrmGridData() override;

  // The settings file, a bare name that the settings folder takes.
  static QString IniFileName() { return QStringLiteral("GenerateGrid.ini"); }

  // The settings file into the controls, and the controls into it (the
  // lattice's keys "Shape", "DeltaX", "DeltaY", "SeedX", "SeedY").
  virtual void ReadIniData(TVeskIniFile& IniFile);
  virtual void WriteIniData(TVeskIniFile& IniFile);
  // The controls into the grid definition: nothing here.
  virtual void SetData() {}

  // The spacing boxes' values (a blank box gives 5; NaN for text that is no
  // number).
  double DeltaX() const;
  double DeltaY() const;

  // OK: refused (the form stays open) when a spacing is no number or lies
  // outside 0.001 to 1e30, or the descendant's own check fails; otherwise
  // SetData, then the form closes.
  void accept() override;

  QGroupBox* grpGridSpacing;
  TNumberBox* edtDeltaX;
  TNumberBox* edtDeltaY;
  QGroupBox* grpGridSeed;
  TNumberBox* edtSeedX;
  TNumberBox* edtSeedY;
  QGroupBox* grpNodePattern;
  QRadioButton* rbRectangular;
  QRadioButton* rbTriangular;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  QPushButton* btnHelp;

 protected:
  // For descendants: the controls without reading the settings file, which
  // the descendant reads (FormCreate) once its own controls exist.
  TFrmGridData(TGridData* AGridData, QWidget* AOwner, bool);
  // Opens the settings file and reads it (ReadIniData); FormDestroy writes
  // it once (WriteIniData). The most derived form calls both.
  void FormCreate();
  void FormDestroy();
  // A descendant's check on OK; True lets the form close.
  virtual bool VerifyData() { return true; }

  TGridData* FGridData;
  // Where descendants add their groups, beside the lattice's.
  QGridLayout* FGroups;

 private:
  bool FWritten = false;
};

class TFrmGridSurface : public TFrmGridData {
 public:
  using TOnAddSurface = std::function<void(const ISurfacePtr& Surface)>;

  // Surfaces and Strings are the document's (not owned; either may be
  // nullptr); the settings file is read.
  TFrmGridSurface(TGridDataSurface* AGridData, TArraySurface* ASurfaces, TArrayDTMString* AStrings, QWidget* AOwner);
  // Writes the settings file.
  ~TFrmGridSurface() override;

  // Shows the form over Grid: True when it closed with OK (Grid is then
  // filled; a new destination surface was added and handed to
  // OnAddSurface).
  static bool Execute(TGridDataSurface& Grid, TArraySurface* Surfaces, TArrayDTMString* Strings,
                      const TOnAddSurface& OnAddSurface = {}, QWidget* AOwner = nullptr);

  // The lattice's keys and "GridBoundary", "NodeElevations", "Elevation",
  // "NodeAdd"; choices that the document cannot offer fall back to
  // "Defined".
  void ReadIniData(TVeskIniFile& IniFile) override;
  void WriteIniData(TVeskIniFile& IniFile) override;
  // Spacing, seed, pattern, elevations, boundary, destination, in that
  // order; "New Surface" adds the surface here.
  void SetData() override;

  // Called with each surface the form adds.
  TOnAddSurface OnAddSurface;

  QGroupBox* grpGridBoundary;
  QRadioButton* rbBoundarySurface;
  QComboBox* cbBoundaryModel;
  QRadioButton* rbBoundaryString;
  QComboBox* cbBoundaryStrings;
  QRadioButton* rbBoundaryDefined;
  QGroupBox* grpNodeElevations;
  QRadioButton* rbElevationSurface;
  QComboBox* cbxElevationModel;
  QRadioButton* rbElevationDefined;
  TNumberBox* edtElevation;
  QGroupBox* grpAddNodesTo;
  QRadioButton* rbAddActiveSurface;
  QRadioButton* rbAddNewSurface;
  QRadioButton* rbAddDefinedSurface;
  QComboBox* cbAddDefinedSurface;

 protected:
  // The surface the nodes go to must exist (an active surface, a surface
  // chosen): without one the form says so and stays open.
  bool VerifyData() override;

 private:
  // The combos and the options the document allows.
  void SetSurfaces();
  void SetStrings();
  // The surface whose number a combo shows; nullptr for none.
  ISurfacePtr ComboSurface(const QComboBox* Combo) const;

  TGridDataSurface* FGridSurface;
  TArraySurface* FSurfaces;
  TArrayDTMString* FStrings;
};
