// The coordinate format dialogs of node lists: a frame of decimals boxes
// for x and y (and z), and the "Data Formats" dialogs that hold it. The
// decimals change only when the user presses OK.
#pragma once

#include <QWidget>

#include "core/ui/DlgFormatData.h"

class QLabel;
class QSpinBox;
class T2DNodeDataFormats;
class T3DNodeDataFormats;

class TFmeFormatNode2D : public QWidget {
 public:
  explicit TFmeFormatNode2D(QWidget* Parent = nullptr);

  // Stores the set (not owned) and shows it.
  void SetDataFormats(T2DNodeDataFormats* Value);
  // Shows the decimals of the set in the boxes.
  virtual void GetData();
  // Stores the boxes as the decimals; False without a set.
  virtual bool SetData();

  QLabel* lblXCoOrd;
  QLabel* lblYCoOrd;
  QSpinBox* edtXCoOrd;
  QSpinBox* edtYCoOrd;

 protected:
  // A right-aligned box of whole decimals.
  QSpinBox* NewBox();

  T2DNodeDataFormats* FDataFormats = nullptr;
};

class TFmeFormatNode3D : public TFmeFormatNode2D {
 public:
  explicit TFmeFormatNode3D(QWidget* Parent = nullptr);

  void SetFormats(T3DNodeDataFormats* Value);
  void GetData() override;
  bool SetData() override;

  QLabel* lblZCoOrd;
  QSpinBox* edtZCoOrd;

 private:
  T3DNodeDataFormats* FFormats = nullptr;
};

class TDlgFormatNode2D : public TDataFormatDlg {
 public:
  TDlgFormatNode2D(QWidget* AOwner, T2DNodeDataFormats* AFormats);
  void SetFormats(T2DNodeDataFormats* AFormats);

  TFmeFormatNode2D* FmeFormatNode2D;

 protected:
  void GetData() override { FmeFormatNode2D->GetData(); }
  bool SetData() override { return FmeFormatNode2D->SetData(); }

 private:
  T2DNodeDataFormats* FDataFormats = nullptr;
};

class TDlgFormatNode3D : public TDataFormatDlg {
 public:
  TDlgFormatNode3D(QWidget* AOwner, T3DNodeDataFormats* AFormats);
  void SetFormats(T3DNodeDataFormats* AFormats);

  TFmeFormatNode3D* FmeFormatNode3D;

 protected:
  void GetData() override { FmeFormatNode3D->GetData(); }
  bool SetData() override { return FmeFormatNode3D->SetData(); }

 private:
  T3DNodeDataFormats* FDataFormats = nullptr;
};

// Lets the node format sets' Edit show these dialogs modally over the
// active window; called once by the program at start-up.
void InstallNodeFormatDialogs();
