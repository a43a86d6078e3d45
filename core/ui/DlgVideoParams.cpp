/*
 * Lets the user choose a start and an end line and edit the video parameters held by the caller.
 * The constructor fills both lists and passes the parameters to the frame; accept runs
 * actOkExecute, which copies everything back and checks the range. The parameters must outlive the
 * dialog.
 */
#include "core/ui/DlgVideoParams.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Platform.h"
#include "core/Video.h"
#include "core/ui/DialogButtons.h"
#include "core/ui/FmeVideoParams.h"

TDlgVideoParams::TDlgVideoParams(QWidget* AOwner, const QStringList& Strings, TVideoParamsIndex* AParams)
    : QDialog(AOwner), Params(AParams) {
  setWindowTitle(QStringLiteral("Video Parameters"));
  auto* layout = new QVBoxLayout(this);
  auto* range = new QFormLayout;
  cbxStartIndex = new QComboBox(this);
  cbxEndIndex = new QComboBox(this);
  range->addRow(QStringLiteral("Start Index"), cbxStartIndex);
  range->addRow(QStringLiteral("End Index"), cbxEndIndex);
  layout->addLayout(range);
  FmeParams = new TFmeVideoParams(this);
  layout->addWidget(FmeParams);
  AddOkCancelRow(this, layout, QStringLiteral("Ok"), btnOk, btnCancel);

  FmeParams->SetParams(Params);
  cbxStartIndex->addItems(Strings);
  cbxEndIndex->addItems(Strings);
  // Without lines both lists have nothing selected, index -1; with 10 lines the range starts as 0
  // to 9.
  cbxStartIndex->setCurrentIndex(Strings.isEmpty() ? -1 : 0);
  cbxEndIndex->setCurrentIndex(int(Strings.size()) - 1);
}

bool TDlgVideoParams::actOkExecute() {
  Params->Index.StartIndex = cbxStartIndex->currentIndex();
  Params->Index.EndIndex = cbxEndIndex->currentIndex();
  FmeParams->SetData();
  // Equal indexes pass, so 4 to 4 is a range of one line, while 4 to 3 is refused.
  if (Params->Index.EndIndex < Params->Index.StartIndex) {
    MessageDlg(QStringLiteral("The End Index must be greater than the Start Index"), mtError, {mbOK});
    return false;
  }
  return true;
}

void TDlgVideoParams::accept() {
  if (actOkExecute()) QDialog::accept();
}

void InstallVideoParamsDialog() {
  SetVideoParamsDialog([](const QStringList& Strings, TVideoParamsIndex& Params) {
    // The caller's Params object is edited directly; the Boolean result tells whether the user
    // accepted.
    TDlgVideoParams dialog(QApplication::activeWindow(), Strings, &Params);
    return dialog.exec() == QDialog::Accepted;
  });
}
