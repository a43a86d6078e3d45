/*
 * Edits a font's name, size and colour in place, calling the invalidate callback after each change
 * so that its user can rebuild what depends on the font. SetFont fills the controls under
 * FFilling, which keeps the change handlers from writing back to the font meanwhile.
 */
#include "render/ui/DlgFont.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/ui/ColourBox.h"
#include "render/IGLTextFont.h"
#include "render/InstalledFonts.h"

TDlgFont::TDlgFont(QWidget* AOwner, IRenderFont* AFont, std::function<void()> AOnInvalidateFont) : QDialog(AOwner) {
  setWindowTitle(QStringLiteral("Dialog"));
  lbxfntFont = new QListWidget(this);
  lbxfntFont->addItems(InstalledTrueTypeFonts());
  lblFontColour = new QLabel(QStringLiteral("Font Colour"), this);
  clrbxFont = new TColourBox(this);
  lblFontSize = new QLabel(QStringLiteral("Font Size"), this);
  edtSize = new QSpinBox(this);
  edtSize->setRange(MinSize, MaxSize);
  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setDefault(true);
  lblFontColour->setBuddy(clrbxFont);
  lblFontSize->setBuddy(edtSize);

  auto* grid = new QGridLayout;
  grid->addWidget(lbxfntFont, 0, 0, 1, 2);
  grid->addWidget(lblFontColour, 1, 0);
  grid->addWidget(clrbxFont, 1, 1);
  grid->addWidget(lblFontSize, 2, 0);
  grid->addWidget(edtSize, 2, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(btnOK, 0, Qt::AlignRight);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // One choice can raise both signals; the colour comparison in clrbxFontChange lets only the
  // first through.
  for (auto signal : {&QComboBox::currentIndexChanged, &QComboBox::activated})
    connect(clrbxFont, signal, this, [this] { clrbxFontChange(); });
  // Clicks, keys and leaving the list all move or confirm its current row.
  connect(lbxfntFont, &QListWidget::currentRowChanged, this, [this] { FontNameChanged(); });
  connect(lbxfntFont, &QListWidget::itemClicked, this, [this] { FontNameChanged(); });
  connect(edtSize, &QSpinBox::valueChanged, this, [this] { edtSizeChange(); });
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

  SetFont(AFont);
  OnInvalidateFont = std::move(AOnInvalidateFont);
}

// A false result does not mean the font is unchanged: edits are applied as they are made, and
// closing without OK does not undo them.
bool TDlgFont::Execute() { return exec() == QDialog::Accepted; }

void TDlgFont::SetFont(IRenderFont* Value) {
  FFont = Value;
  if (!FFont) return;
  FFilling = true;
  // The box limits the number to MinSize to MaxSize; the font keeps its own size until the user
  // changes the box.
  edtSize->setValue(FFont->GetFontSize());
  const QString name = FFont->GetFontName();
  // MatchFixedString ignores case, so "arial" finds "Arial".
  QList<QListWidgetItem*> found = lbxfntFont->findItems(name, Qt::MatchFixedString);
  if (found.isEmpty() && !name.isEmpty()) {
    int row = 0;
    // A font that is not installed gets its own row, placed before the first name not less than
    // it. This relies on a list sorted without regard to case: "Georgia" among Arial, Courier New
    // and Verdana goes to row 2.
    while (row < lbxfntFont->count() && QString::compare(lbxfntFont->item(row)->text(), name, Qt::CaseInsensitive) < 0)
      ++row;
    lbxfntFont->insertItem(row, name);
    found = {lbxfntFont->item(row)};
  }
  // An empty font name that matches no row leaves the list without a current item, which
  // FontNameChanged checks for.
  lbxfntFont->setCurrentItem(found.isEmpty() ? nullptr : found.front());
  clrbxFont->SetSelected(FFont->GetColour());
  FFilling = false;
}

void TDlgFont::DoInvalidateFont() {
  if (OnInvalidateFont) OnInvalidateFont();
}

void TDlgFont::clrbxFontChange() {
  if (FFilling || !FFont || clrbxFont->Selected() == FFont->GetColour()) return;
  FFont->SetColour(clrbxFont->Selected());
  DoInvalidateFont();
}

void TDlgFont::FontNameChanged() {
  if (FFilling || !FFont || !lbxfntFont->currentItem()) return;
  const QString name = lbxfntFont->currentItem()->text();
  if (name == FFont->GetFontName()) return;
  FFont->SetFontName(name);
  DoInvalidateFont();
}

void TDlgFont::edtSizeChange() {
  if (FFilling || !FFont) return;
  const int size = edtSize->value();
  FFont->SetFontSize(size);
  // Setting the number the box already holds emits no valueChanged, so this does not call the
  // handler again.
  edtSize->setValue(size);
  DoInvalidateFont();
}
