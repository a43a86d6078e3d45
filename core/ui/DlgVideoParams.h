// "Video Parameters": the range of frames to render (one line per frame the
// caller can render) and the video parameters.
#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QPushButton;
class TFmeVideoParams;
class TVideoParamsIndex;

class TDlgVideoParams : public QDialog {
 public:
  // Keeps AParams (not owned) and shows them; both lists get every line of
  // Strings, the first selected as start and the last as end.
  TDlgVideoParams(QWidget* AOwner, const QStringList& Strings, TVideoParamsIndex* AParams);

  // Copies the chosen range and the frame's values into the parameters;
  // an end before the start is refused with a message and the dialog stays
  // open. True when the dialog may close.
  bool actOkExecute();
  void accept() override;

  QComboBox* cbxStartIndex;
  QComboBox* cbxEndIndex;
  TFmeVideoParams* FmeParams;
  QPushButton* btnOk;
  QPushButton* btnCancel;

 private:
  TVideoParamsIndex* Params;
};

// Installs the dialog as the one that asks for video parameters.
void InstallVideoParamsDialog();
