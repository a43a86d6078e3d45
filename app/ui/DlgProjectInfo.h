// "Project Information": how many surfaces, nodes, triangles, strings and
// deposition items the project holds.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class TModelDataVeskTD;

class TDlgProjectInfo : public QDialog {
 public:
  static constexpr int HelpContext = 16;

  TDlgProjectInfo(TModelDataVeskTD* AModelData, QWidget* AOwner);

  // The node and triangle counts of the surface chosen in cbxSurface; both
  // empty without one.
  void cbxSurfaceChange();
  void btnHelpClick();

  TModelDataVeskTD* ModelData;
  QComboBox* cbxSurface;
  QLabel* lblSurfaces;
  QLabel* lblNodes;
  QLabel* lblElements;
  QLabel* lblStrings;
  QLabel* lblDepositionBoundaries;
  QLabel* lblDepositionNodes;
  QLabel* lblDepositionPaths;
  QLabel* lblMaterials;
  QLabel* lblVectorSlopes;
  QLabel* lblBeachProfiles;
  QLabel* lblRaiseElevations;
  QPushButton* btnOk;
  QPushButton* btnHelp;
};
