/*
 * Builds a labelled number box and a labelled choice of list positions. In TFmeDataIndex,
 * SetDataList fills the choices and keeps the list's pointer, DataNo turns the box's text into a
 * usable number, and Data looks the item up through DataNo. The list is not copied, so it must
 * outlive its use here.
 */
#include "core/ui/FmeValue.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include "core/ListData.h"
#include "core/Platform.h"
#include "core/SysUtils.h"
#include "core/ui/NumberBox.h"

TFmeValue::TFmeValue(QWidget* Parent) : QWidget(Parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  ValueLabel = new QLabel(this);
  edtValue = new TNumberBox(this);
  ValueLabel->setBuddy(edtValue);
  layout->addWidget(ValueLabel);
  layout->addWidget(edtValue, 1);
}

double TFmeValue::Value() const { return edtValue->Value(); }

TFmeDataIndex::TFmeDataIndex(QWidget* Parent) : QWidget(Parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  lblData = new QLabel(this);
  lblData->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lblData->setWordWrap(true);
  cbxData = new QComboBox(this);
  cbxData->setEditable(true);
  cbxData->setInsertPolicy(QComboBox::NoInsert);
  cbxData->setMinimumWidth(100);
  lblData->setBuddy(cbxData);
  layout->addWidget(lblData);
  layout->addWidget(cbxData, 1);
}

void TFmeDataIndex::SetDataList(TListData* Value) {
  FDataList = Value;
  cbxData->clear();
  cbxData->setEditText(QString());
  if (!Value) return;
  QStringList numbers;
  for (int i = 1; i <= Value->Count(); ++i) numbers << QString::number(i);
  cbxData->addItems(numbers);
  // Adding items to an empty box selects the first one, so the text is set afterwards: to 1, or to
  // blank when BaseData() is null.
  cbxData->setEditText(Value->BaseData() ? QStringLiteral("1") : QString());
}

// Parses the text because the user may type as well as choose. A number out of range is replaced
// in the box, so 12 in a list of 5 becomes 5 and the next call is silent; text that is no number
// stays and brings the message again.
int TFmeDataIndex::DataNo() {
  const int count = FDataList ? FDataList->Count() : 0;
  if (count == 0) {
    cbxData->setEditText(QString());
    return 0;
  }
  int number = 0;
  if (!TryStrToInt(cbxData->currentText(), number)) {
    MessageDlg(QStringLiteral("An invalid data number was selected."), mtError, {mbOK});
    return 0;
  }
  if (number < 0) {
    MessageDlg(QStringLiteral("A positive value is required.\r\nData No. 1 is being selected."), mtError, {mbOK});
    cbxData->setEditText(QStringLiteral("1"));
    return 1;
  }
  if (number > count) {
    MessageDlg(QStringLiteral("The selected data value exceeds the available data.\r\nData No. %1 is being selected.")
                   .arg(count),
               mtError, {mbOK});
    cbxData->setEditText(QString::number(count));
    return count;
  }
  return number;
}

TData* TFmeDataIndex::Data() {
  const int number = DataNo();
  return FDataList ? FDataList->Get(number) : nullptr;
}
