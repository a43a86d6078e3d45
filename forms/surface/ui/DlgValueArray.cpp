/*
 * Lets the user pick one of a surface's value sets, rename it, and pass colour or delete requests
 * to callbacks. The frame holds the surface weakly and looks up its value array anew for each
 * operation, so a surface that has gone reads as having no sets. Row 0 of the box is "None" and
 * row n stands for set n - 1. FLoading mutes the box's change handler while code fills or moves
 * it. The dialog wraps the frame, and its static GetValueIndex runs it modally and returns the
 * choice without storing it in the surface.
 */
#include "forms/surface/ui/DlgValueArray.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ValueArray.h"
#include "core/ui/DialogButtons.h"
#include "surface/ListElementSurface.h"
#include "surface/Surface.h"

TFmeValueArray::TFmeValueArray(QWidget* AOwner) : QWidget(AOwner) {
  auto* grid = new QGridLayout(this);
  lblValues = new QLabel(QStringLiteral("Value Set"), this);
  cbxValues = new QComboBox(this);
  lblDescription = new QLabel(QStringLiteral("Description"), this);
  edtDescriptor = new QLineEdit(this);
  edtDescriptor->setEnabled(false);
  grid->addWidget(lblValues, 0, 0);
  grid->addWidget(cbxValues, 0, 1);
  grid->addWidget(lblDescription, 1, 0);
  grid->addWidget(edtDescriptor, 1, 1);
  mmMain = new QMenuBar(this);
  // Keeps the bar inside the window on platforms that would move it to the system's menu bar,
  // since the dialog places it in its own layout.
  mmMain->setNativeMenuBar(false);
  mnuManage = mmMain->addMenu(QStringLiteral("Manage"));
  mnuColour = mnuManage->addAction(QStringLiteral("Set Colour"));
  mnuManage->addSeparator();
  mnuDeleteActive = mnuManage->addAction(QStringLiteral("Delete Active"));
  mnuDeleteAll = mnuManage->addAction(QStringLiteral("Delete All"));
  for (QAction* item : {mnuColour, mnuDeleteActive, mnuDeleteAll}) item->setEnabled(false);
  // currentIndexChanged also fires when code fills or moves the box, so the flag lets through just
  // the changes that come from outside Refresh and SetValueIndex.
  connect(cbxValues, &QComboBox::currentIndexChanged, this, [this] {
    if (!FLoading) cbxValuesChange();
  });
  // textEdited fires for typing but not for setText, so showing another set's descriptor does not
  // count as a rename and leaves glDataChanged alone.
  connect(edtDescriptor, &QLineEdit::textEdited, this, [this] { edtDescriptorChange(); });
  // The items are enabled afresh whenever the menu opens, because the chosen set may have changed
  // since SetValueActions ran.
  connect(mnuManage, &QMenu::aboutToShow, this, [this] { mnuManageClick(); });
  connect(mnuColour, &QAction::triggered, this, [this] { mnuColourClick(); });
  connect(mnuDeleteActive, &QAction::triggered, this, [this] { mnuDeleteActiveClick(); });
  connect(mnuDeleteAll, &QAction::triggered, this, [this] { mnuDeleteAllClick(); });
}

void TFmeValueArray::SetSurface(const std::shared_ptr<ISurface>& Value) {
  FSurface = Value;
  Refresh();
}

void TFmeValueArray::SetValueActions(const TValueActions& Value) {
  FValueActions = Value;
  mnuColour->setEnabled(static_cast<bool>(FValueActions.SetIndexColour));
  mnuDeleteActive->setEnabled(static_cast<bool>(FValueActions.DeleteIndex));
  mnuDeleteAll->setEnabled(static_cast<bool>(FValueActions.DeleteAll));
}

// The lock lasts until the return, so the raw pointer is good only while some other owner keeps
// the surface alive. Use it at once and do not store it.
TListNodeSurface* TFmeValueArray::Nodes() const {
  const std::shared_ptr<ISurface> surface = FSurface.lock();
  return surface ? surface->GetNodesSurface() : nullptr;
}

TListElementSurface* TFmeValueArray::Elements() const {
  const std::shared_ptr<ISurface> surface = FSurface.lock();
  return surface ? surface->GetElements() : nullptr;
}

TValueTypeArray* TFmeValueArray::ValueTypeArray() const {
  TListNodeSurface* nodes = Nodes();
  return nodes ? nodes->ValueArray.get() : nullptr;
}

// Row 0 ("None") gives -1 and row 3 gives 2. A box not yet filled has current index -1 and so
// gives -2, which is why callers should test for < 0 and not for -1.
int TFmeValueArray::ValueIndex() const { return cbxValues->currentIndex() - 1; }

// With three sets, 2 selects row 3 and shows that set's descriptor, while 3 or -1 falls back to
// "None" with the descriptor box cleared and disabled. The surface is not told of the choice.
void TFmeValueArray::SetValueIndex(int Value) {
  TValueTypeArray* values = ValueTypeArray();
  FLoading = true;
  if (values && Value >= 0 && Value < values->Count()) {
    cbxValues->setCurrentIndex(Value + 1);
    edtDescriptor->setEnabled(true);
    edtDescriptor->setText(values->GetDescriptor(Value));
  } else {
    cbxValues->setCurrentIndex(0);
    edtDescriptor->clear();
    edtDescriptor->setEnabled(false);
  }
  FLoading = false;
}

void TFmeValueArray::Refresh() {
  TValueTypeArray* values = ValueTypeArray();
  if (!values) return;
  FLoading = true;
  cbxValues->clear();
  cbxValues->addItem(QStringLiteral("None"));
  for (int i = 1; i <= values->Count(); ++i) cbxValues->addItem(QString::number(i));
  // The flag is a plain bool, not a counter, and SetValueIndex clears it at its end, so that call
  // has to come after the rows are complete.
  FLoading = false;
  const std::shared_ptr<ISurface> surface = FSurface.lock();
  // The selection is taken from the surface and not from the box, so a choice made here but not
  // yet stored there is lost on a refresh.
  SetValueIndex(surface ? surface->GetValueIndex() : -1);
}

void TFmeValueArray::cbxValuesChange() {
  TValueTypeArray* values = ValueTypeArray();
  if (ValueIndex() < 0 || !values) {
    edtDescriptor->clear();
    edtDescriptor->setEnabled(false);
    return;
  }
  edtDescriptor->setEnabled(true);
  edtDescriptor->setText(values->GetDescriptor(ValueIndex()));
}

void TFmeValueArray::edtDescriptorChange() {
  TValueTypeArray* values = ValueTypeArray();
  // The rows date from the last Refresh, so the index is compared with the present count in case
  // sets have gone since then.
  if (!values || ValueIndex() >= values->Count()) return;
  // A renamed set is a change of the document: the caller marks it.
  values->SetDescriptor(ValueIndex(), edtDescriptor->text());
  if (ValueIndex() >= 0) glDataChanged = true;
}

void TFmeValueArray::mnuManageClick() {
  const bool active = Nodes() && ValueIndex() >= 0;
  mnuColour->setEnabled(active && FValueActions.SetIndexColour);
  mnuDeleteActive->setEnabled(active && FValueActions.DeleteIndex);
  mnuDeleteAll->setEnabled(active && FValueActions.DeleteAll);
}

void TFmeValueArray::mnuColourClick() {
  // Calling an empty std::function throws std::bad_function_call, so the handler tests for itself
  // and does not rely on the menu item being disabled.
  if (!FValueActions.SetIndexColour) return;
  FValueActions.SetIndexColour(ValueIndex());
  // A set's colours are stored with the surface.
  if (ValueIndex() >= 0) glDataChanged = true;
}

void TFmeValueArray::mnuDeleteActiveClick() {
  if (!FValueActions.DeleteIndex) return;
  // The callback's int result is not used: Refresh rebuilds the rows and asks the surface which
  // set is current after the deletion.
  FValueActions.DeleteIndex(ValueIndex());
  Refresh();
}

void TFmeValueArray::mnuDeleteAllClick() {
  if (!FValueActions.DeleteAll) return;
  FValueActions.DeleteAll();
  Refresh();
}

TDlgValueArray::TDlgValueArray(QWidget* AOwner, const TValueActions& ValueActions, const std::shared_ptr<ISurface>& Surface)
    : QDialog(AOwner) {
  setWindowTitle(QStringLiteral("Values"));
  auto* layout = new QVBoxLayout(this);
  FmeValueArray = new TFmeValueArray(this);
  FmeValueArray->lblValues->setText(QStringLiteral("Values"));
  // The bar is a child of the frame but lies in no cell of its grid, so without a place in the
  // dialog's layout it would cover the controls at the frame's top.
  layout->setMenuBar(FmeValueArray->mmMain);
  layout->addWidget(FmeValueArray);
  const TDialogButtons buttons = CreateDialogButtons(this, QStringLiteral("OK"), QStringLiteral("Cancel"));
  btnOk = buttons.Ok;
  btnCancel = buttons.Cancel;
  btnHelp = buttons.Help;
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (QPushButton* b : {btnOk, btnCancel, btnHelp}) row->addWidget(b);
  layout->addLayout(row);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  FmeValueArray->SetValueActions(ValueActions);
  if (Surface) FmeValueArray->SetSurface(Surface);
}

bool TDlgValueArray::DataChanged() const { return FmeValueArray->glDataChanged; }
TValueTypeArray* TDlgValueArray::ValueArray() const { return FmeValueArray->ValueTypeArray(); }
int TDlgValueArray::ValueIndex() const { return FmeValueArray->ValueIndex(); }
void TDlgValueArray::SetValueIndex(int Value) { FmeValueArray->SetValueIndex(Value); }

int TDlgValueArray::GetValueIndex(const TValueActions& ValueActions, const std::shared_ptr<ISurface>& Surface) {
  if (!Surface || !Surface->GetNodesSurface() || !Surface->GetNodesSurface()->ValueArray) return -1;
  TDlgValueArray dialog(nullptr, ValueActions, Surface);
  const int result = ShowModalHook ? ShowModalHook(dialog) : dialog.exec();
  // Choosing row "2" and OK returns 1, and "None" returns -1, the same value as for a missing
  // surface. Cancel drops just the choice: renames and callback actions took effect when they were
  // made.
  return result == QDialog::Accepted ? dialog.ValueIndex() : Surface->GetValueIndex();
}
