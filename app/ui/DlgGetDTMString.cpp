/*
 * Lets the user pick one string, or none, from a drop-down list and answers the choice as a
 * pointer. Item 0 is "N/A" and string i sits at item i + 1; DTMString and SetDTMString convert
 * between the two and must keep to the same shift. SelectString wraps building, running and
 * reading the dialog in one call.
 */
#include "app/ui/DlgGetDTMString.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/DesktopLinks.h"
#include "surface/DTMStrings.h"

namespace {

// Swallows the keys of the list so that typing cannot change the choice.
class TNoKeys : public QObject {
 public:
  using QObject::QObject;
  // ShortcutOverride is sent ahead of a key press, so it is stopped together with the press and
  // release.
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::KeyPress || Event->type() == QEvent::KeyRelease ||
        Event->type() == QEvent::ShortcutOverride)
      return true;
    return QObject::eventFilter(Watched, Event);
  }
};

}  // namespace

TDlgGetDTMString::TDlgGetDTMString(QWidget* AOwner, TDTMString* Current, TArrayDTMString* AStrings)
    : QDialog(AOwner), Strings(AStrings) {
  setWindowTitle(QStringLiteral("Select String"));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("String"), this));
  StringsComboBox = new QComboBox(this);
  StringsComboBox->setObjectName(QStringLiteral("StringsComboBox"));
  StringsComboBox->setToolTip(QStringLiteral("Select string from list"));
  StringsComboBox->setMinimumContentsLength(24);
  // The filter is a child of the combo box and is deleted with it.
  StringsComboBox->installEventFilter(new TNoKeys(StringsComboBox));
  row->addWidget(StringsComboBox, 1);
  btnClear = new QPushButton(QStringLiteral("Clear String"), this);
  btnClear->setToolTip(QStringLiteral("Clear string selection"));
  btnClear->setAutoDefault(false);
  row->addWidget(btnClear);
  layout->addLayout(row);

  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setAutoDefault(false);
  btnHelp = new QPushButton(QStringLiteral("&Help"), this);
  btnHelp->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnHelp);
  layout->addLayout(buttons);
  connect(btnOk, &QPushButton::clicked, this, [this] { done(1); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
  connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });
  connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
  // The activated signal comes from a user's choice and not from setCurrentIndex, so SetDTMString
  // does not set it off again.
  connect(StringsComboBox, &QComboBox::activated, this, [this] { SetDTMString(DTMString()); });

  if (Strings) {
    StringsComboBox->addItem(NoStringText);
    for (int i = 0; i < Strings->Count(); ++i) StringsComboBox->addItem(Strings->GetDataArray(i)->GetDescription());
  }
  SetDTMString(Current);
}

TDTMString* TDlgGetDTMString::SelectString(TDTMString* Current, TArrayDTMString* Strings) {
  TDlgGetDTMString dialog(QApplication::activeWindow(), Current, Strings);
  // Cancel ends with 2 and the close box with 0, so just the 1 of OK takes the new choice.
  return dialog.exec() == 1 ? dialog.DTMString() : Current;
}

TDTMString* TDlgGetDTMString::DTMString() const {
  const int index = StringsComboBox->currentIndex();
  // With 3 strings the items 1 to 3 give strings 0 to 2; -1 (nothing selected) and 0 ("N/A") give
  // nullptr.
  if (!Strings || index < 1 || index > Strings->Count()) return nullptr;
  return Strings->GetDataArray(index - 1);
}

void TDlgGetDTMString::SetDTMString(TDTMString* Value) {
  int position = -1;
  if (Strings && Value)
    for (int i = 0; i < Strings->Count(); ++i)
      if (Strings->GetDataArray(i) == Value) position = i;
  // An unmatched Value leaves position at -1, which becomes item 0, "N/A". An empty list has no
  // such item and gets -1, no selection.
  StringsComboBox->setCurrentIndex(StringsComboBox->count() > 0 ? position + 1 : -1);
}

void TDlgGetDTMString::btnClearClick() { SetDTMString(nullptr); }

void TDlgGetDTMString::btnHelpClick() { DesktopLinks::ShowHelp(HelpContext); }
