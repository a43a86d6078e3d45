/*
 * Builds the frame that the data type dialogs share: one page with its two selection buttons, and
 * the row of dialog buttons below. A descendant's constructor runs after this one and puts its
 * check boxes on the finished page. They need no registration, because the select and clear
 * methods search the page at each click.
 */
#include "views/DlgGetDataTypes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/ui/DialogButtons.h"

TDlgGetDataTypes::TDlgGetDataTypes(QWidget* AOwner) : QDialog(AOwner) {
  setWindowTitle(QStringLiteral("Data Types"));
  auto* layout = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  // There is a single page with an empty title, so its tab would be of no use.
  PageControl->tabBar()->hide();
  DataTypesTabSheet = new QWidget(PageControl);
  auto* sheet = new QGridLayout(DataTypesTabSheet);
  btnSelectAll = new QPushButton(QStringLiteral("Select All"), DataTypesTabSheet);
  btnClearAll = new QPushButton(QStringLiteral("Clear All"), DataTypesTabSheet);
  // Descendants add their check boxes in column 0 from row 0 on.
  sheet->addWidget(btnSelectAll, 0, 1);
  sheet->addWidget(btnClearAll, 1, 1);
  // Row 16 takes the spare height, which keeps the rows above it packed at the top.
  sheet->setRowStretch(16, 1);
  PageControl->addTab(DataTypesTabSheet, QString());
  layout->addWidget(PageControl);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  // No help viewer comes with the program: Help shows but offers nothing.
  const TDialogButtons dialogButtons = CreateDialogButtons(this, QStringLiteral("OK"), QStringLiteral("Cancel"));
  OkButton = dialogButtons.Ok;
  CancelButton = dialogButtons.Cancel;
  HelpButton = dialogButtons.Help;
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  buttons->addWidget(HelpButton);
  layout->addLayout(buttons);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnSelectAll, &QPushButton::clicked, this, [this] { btnSelectAllClick(); });
  connect(btnClearAll, &QPushButton::clicked, this, [this] { btnClearAllClick(); });
}

void TDlgGetDataTypes::btnSelectAllClick() {
  // Only boxes whose parent is the page itself are found; one inside a group box on the page would
  // keep its state.
  for (QCheckBox* box : DataTypesTabSheet->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly)) box->setChecked(true);
}

void TDlgGetDataTypes::btnClearAllClick() {
  for (QCheckBox* box : DataTypesTabSheet->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly)) box->setChecked(false);
}
