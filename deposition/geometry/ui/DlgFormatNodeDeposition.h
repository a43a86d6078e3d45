// "Data Formats" of deposition points and node lists: the decimals of x, y
// and z as the node format frame shows them, and below them the decimals of
// the angle. The decimals change only when the user presses OK.
#pragma once

#include "geometry/ui/DlgFormatNode.h"

class TNumberBox;
class TVectorDepositionNodeDataFormats;

class TFmeFormatDepositionNode : public TFmeFormatNode3D {
 public:
  explicit TFmeFormatDepositionNode(QWidget* Parent = nullptr);

  TVectorDepositionNodeDataFormats* Formats() const { return FFormats; }
  // Stores the set (not owned), hands it to the x, y and z boxes and shows
  // the angle decimals.
  void SetFormats(TVectorDepositionNodeDataFormats* Value);
  void GetData() override;
  // False without a set, when the x, y and z part refuses, or when the angle
  // box holds no number (the box then shows why and keeps the focus); a
  // negative number stores 0 decimals.
  bool SetData() override;

  QLabel* lblAngle;
  TNumberBox* edtAngle;

 private:
  TVectorDepositionNodeDataFormats* FFormats = nullptr;
};

class TDepositionNodeDataFormatDlg : public TDataFormatDlg {
 public:
  TDepositionNodeDataFormatDlg(QWidget* AOwner, TVectorDepositionNodeDataFormats* AFormats);

  void SetFormats(TVectorDepositionNodeDataFormats* AFormats);
  // Shows the dialog modally over the active window; True when the user
  // confirmed.
  static bool Edit(TVectorDepositionNodeDataFormats& Formats);

  TFmeFormatDepositionNode* DepositionNodeFormatFme;

 protected:
  void GetData() override { DepositionNodeFormatFme->GetData(); }
  bool SetData() override { return DepositionNodeFormatFme->SetData(); }
};

// Makes this dialog the one TVectorDepositionNodeDataFormats::Edit shows.
void InstallDepositionNodeFormatsDialog();
