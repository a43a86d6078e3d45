// "DXF Import": the layers and entity types a DXF import takes.
#pragma once

#include <QDialog>
#include <QStringList>

#include "exchange/DXFEntities.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QListWidget;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class TDXFImportEntities;
class TListDXFEntities;

class TDlgImportDXF : public QDialog {
 public:
  // The entity list fills the layer lists; the selection is shown and, on
  // OK, set. Neither is owned.
  TDlgImportDXF(TListDXFEntities* AEntities, TDXFImportEntities* AImportEntities, QWidget* AOwner);

  void SetEntities(TListDXFEntities* Value);
  void SetImportEntities(TDXFImportEntities* Value);
  // Lists the names as layers to import, and layer "0" when it is not among
  // them; no list gives just "0".
  void SetLayers(const QStringList* Value);
  // The types the importing list accepts: the controls of the others are
  // unchecked and disabled.
  virtual void SetEntityTypes(TSetCADEntityTypes Value);
  // Shows the selection in the controls.
  virtual void GetData();
  // Stores the controls in the selection.
  virtual void SetData();

  // The captions of the two layer lists, in list order.
  QStringList ValidLayers() const;
  QStringList InvalidLayers() const;

  QAction* actLayers;
  QAction* actEntities;
  QAction* actMove;
  QAction* actOk;
  QStackedWidget* pcPages;
  QWidget* tsLayers;
  QWidget* tsEntities;
  QToolButton* btnLayers;
  QToolButton* btnEntities;
  QListWidget* lvValidLayers;
  QListWidget* lvInvalidLayers;
  QToolButton* btnMove;
  QGroupBox* gbPoints;
  QGroupBox* gbLines;
  QGroupBox* gb3DFaces;
  QCheckBox* chkPoint;
  QCheckBox* chkVertex;
  QCheckBox* chkLine;
  QCheckBox* chkPolyline;
  QCheckBox* chkLWPolyline;
  QCheckBox* chk3DFace;
  QRadioButton* rbFaceNodes;
  QRadioButton* rbFaceElements;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void EnterLayerList(QListWidget* List);
  void MoveLayers();

  TListDXFEntities* FEntities = nullptr;
  TDXFImportEntities* FImportEntities = nullptr;
  const QStringList* FLayers = nullptr;
  QListWidget* FMoveFromView = nullptr;
};

// Makes the DXF imports of node-list arrays show this dialog (the program
// calls it at start-up).
void InstallDXFImportDialog();
