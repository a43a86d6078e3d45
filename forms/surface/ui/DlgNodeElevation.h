// Node elevations and single coordinates: "Node Elevation" (how a set of
// nodes gets its elevations: a constant, an adjustment or a surface's
// elevation), the elevation range that selects nodes, and "Coordinate".
//
// The choices of the node-elevation dialog live in one process-wide record
// (NodeElevData()) for the rest of the run; nothing is written to a file.
#pragma once

#include <QDialog>
#include <optional>

#include "core/Vars.h"
#include "surface/Surface.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TArraySurface;
class TNode;
class TNumberBox;

enum TNodeElevOption : uint8_t { neoDelta, neoValue, neoSurface };
enum TNodeElevSurface : uint8_t { neosElev, neosDelta };
// What becomes of nodes that do not lie over the surface.
enum TNodeElevSurfaceDisjoint : uint8_t { neosdRetain, neosdNAN, neosdValue };

struct TNodeElev {
  TNodeElevOption Option = neoValue;
  TNodeElevSurface SurfaceOption = neosElev;
  TNodeElevSurfaceDisjoint SurfaceDisjoint = neosdRetain;
  float ElevDelta = 0;
  float ElevValue = 0;
  float ElevDisjointDefined = 0;
  // The surface taken with neoSurface; -1 before one was chosen.
  int SurfaceIndex = -1;

  // The per-node rules of a surface-elevation setting, given the surface
  // elevation under the node (NaN off the surface, which applies the
  // disjoint rule: retain, NaN, or the defined elevation set or added).
  // SetElev sets the node to Value; SetDelta adds Value to it.
  void SetElev(float Value, TNode& Node) const;
  void SetDelta(float Value, TNode& Node) const;
  // The rule SurfaceOption chooses, for ISurface::NodeListElevationOperation.
  TElevationOperation ElevationOperation() const;
};

// The record the node-elevation dialog edits for the whole run.
TNodeElev& NodeElevData();

class TDlgNodeElevation : public QDialog {
 public:
  // NodeElev and Surfaces are kept, not owned; the controls start from the
  // record.
  TDlgNodeElevation(QWidget* AOwner, TNodeElev* ANodeElev, TArraySurface* ASurfaces);

  // Shows the dialog over the record: True when it was confirmed (the
  // record then holds the choices).
  static bool Execute(QWidget* AOwner, TNodeElev& NodeElev, TArraySurface* Surfaces);

  // The controls from the record.
  void LoadData();
  // The enabled states of the boxes and the inner groups.
  void UpdateControls();
  // OK: the choices into the record. Refused (the dialog stays open) when
  // "Surface Elevation" has no surface to take, or a box that counts for
  // the choice holds no number.
  void accept() override;

  QGroupBox* grpElevationSource;
  QRadioButton* rbElevConst;
  TNumberBox* edtElevConst;
  QRadioButton* rbElevSurface;
  QComboBox* cbxSurface;
  QRadioButton* rbElevDelta;
  TNumberBox* edtElevDelta;
  QGroupBox* grpSurfaceOperation;
  QRadioButton* rbSurfaceElev;
  QRadioButton* rbSurfaceDelta;
  QGroupBox* grpDisjoint;
  QRadioButton* rbDisjointRetain;
  QRadioButton* rbDisjointNaN;
  QRadioButton* rbDisjointValue;
  TNumberBox* edtElevDisjointDefined;
  QPushButton* btnOk;
  QPushButton* btnCancel;

 private:
  // A click on a source radio button: the states, then its box or combo
  // takes the focus.
  void SourceClicked(QWidget* Control);

  TNodeElev* FNodeElev;
  TArraySurface* FSurfaces;
};

// The choice of the elevation-range dialog.
enum TNodeSelectElevRange : uint8_t { nserLess, nserBetween, nserGreater };

class TDlgNodeSelectElev : public QDialog {
 public:
  explicit TDlgNodeSelectElev(QWidget* AOwner);

  struct TResult {
    TNodeSelectElevRange Range = nserBetween;
    double MinElevation = 0;
    double MaxElevation = 0;
  };
  // Shows the dialog: the range chosen, or nothing when cancelled.
  static std::optional<TResult> Execute(QWidget* AOwner);

  // Which radio button is selected.
  TNodeSelectElevRange Range() const;
  // OK: the selected range's boxes into MinElevation and MaxElevation (a
  // box without a number is refused).
  void accept() override;

  double MinElevation = 0;
  double MaxElevation = 0;

  QRadioButton* rbElevationLess;
  TNumberBox* edtElevationLess;
  QRadioButton* rbElevationBetween;
  TNumberBox* edtElevationBetweenMin;
  QLabel* lblAnd;
  TNumberBox* edtElevationBetweenMax;
  QRadioButton* rbElevationGreater;
  TNumberBox* edtElevationGreater;
  QPushButton* btnOk;
  QPushButton* btnCancel;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
};

class TDlgCoOrd : public QDialog {
 public:
  // The start coordinate in the three boxes; the caption and the labels
  // replace the form's own.
  TDlgCoOrd(QWidget* AOwner, const TCoOrd& ACoOrd, const QString& ACaption, const QString& XLabel,
            const QString& YLabel, const QString& ZLabel);

  // Shows the dialog: the coordinate on OK, nothing when cancelled.
  static std::optional<TCoOrd> Execute(QWidget* AOwner, const TCoOrd& CoOrd, const QString& Caption,
                                       const QString& XLabel, const QString& YLabel, const QString& ZLabel);

  // OK: the boxes into CoOrd (a box without a number is refused).
  void accept() override;

  TCoOrd CoOrd;

  QLabel* XCoOrdLabel;
  QLabel* YCoOrdLabel;
  QLabel* ZCoOrdLabel;
  TNumberBox* XCoOrdEdit;
  TNumberBox* YCoOrdEdit;
  TNumberBox* ZCoOrdEdit;
  QPushButton* btnOk;
  QPushButton* btnCancel;
};
