/*
 * Asks what to do with an existing file and records the answer of the pressed button in
 * FSaveOption. Every button accepts the dialog, "Cancel Model Run" included, so the caller has to
 * read SaveOption rather than rely on the dialog result.
 */
#include "core/ui/DlgFileExists.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TDlgFileExists::TDlgFileExists(const QString& FileName, QWidget* Parent) : QDialog(Parent) {
  setWindowTitle(QStringLiteral("File Exists"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("The file that you selected exists"), this));
  auto* name = new QLabel(QStringLiteral("File Name: ") + QFileInfo(FileName).fileName(), this);
  name->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(name);
  layout->addSpacing(8);
  auto* buttons = new QHBoxLayout;
  layout->addLayout(buttons);
  const auto add = [&](const QString& caption, TSaveOption option) {
    auto* button = new QPushButton(caption, this);
    buttons->addWidget(button);
    // Captures option by value because the click comes long after add has returned; the option is
    // stored before accept ends the dialog.
    connect(button, &QPushButton::clicked, this, [this, option] {
      FSaveOption = option;
      accept();
    });
    return button;
  };
  add(QStringLiteral("Overwrite Existing File"), fsoOverwrite)->setDefault(true);
  add(QStringLiteral("Select New File"), fsoSelectNewFile);
  add(QStringLiteral("Don't Save"), fsoDontSave);
  add(QStringLiteral("Cancel Model Run"), fsoCancel);
  // The dialog grows with the file name so that it shows whole.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}
