/*
 * Offers the stored results of a file in a drop-down and tells the owner which one to show. A
 * user's choice and a call from code both go through SetActiveIndex. Refilling or clearing the
 * list blocks its signals and does not call ViewUpdate, so the owner must ask for the view itself.
 */
#include "core/ui/FmeIndexResult.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include "core/FileResult.h"

TFmeIndexResult::TFmeIndexResult(QWidget* Parent) : QWidget(Parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FLabel = new QLabel(QStringLiteral("Index No."), this);
  FCombo = new QComboBox(this);
  FCombo->setMinimumContentsLength(6);
  FLabel->setBuddy(FCombo);
  layout->addWidget(FLabel);
  layout->addWidget(FCombo, 1);
  // Qt sends activated only for a user's choice, so setCurrentIndex cannot call back into
  // SetActiveIndex.
  connect(FCombo, &QComboBox::activated, this, [this](int index) { SetActiveIndex(index); });
  Clear();
}

void TFmeIndexResult::Clear() {
  const QSignalBlocker blocker(FCombo);
  FCombo->clear();
  FCombo->setEnabled(false);
}

void TFmeIndexResult::SetIndexStrings(TFileResult& ResultFile) {
  QStringList strings;
  ResultFile.GetResultStrings(strings);
  const QSignalBlocker blocker(FCombo);
  FCombo->clear();
  FCombo->addItems(strings);
  // Five results select index 4; none gives -1, which means no selection.
  FCombo->setCurrentIndex(static_cast<int>(strings.size()) - 1);
  FCombo->setEnabled(strings.size() > 1);
}

int TFmeIndexResult::ActiveIndex() const { return FCombo->currentIndex(); }

void TFmeIndexResult::SetActiveIndex(int Value) {
  // The view is updated before Finalise, so the interface is refreshed with the new result in
  // place.
  if (ViewUpdate) ViewUpdate(Value);
  if (FUpdateUI) FUpdateUI->Finalise();
  const QSignalBlocker blocker(FCombo);
  FCombo->setCurrentIndex(Value);
}

int TFmeIndexResult::Count() const { return FCombo->count(); }

void TFmeIndexResult::SetUpdateUI(IUpdateUIPtr Value) {
  FUpdateUI = std::move(Value);
  if (FUpdateUI) FUpdateUI->Finalise();
}
