/*
 * Lets the user tick which result columns are put out. Two tables drive the layout: the
 * constructor creates the groups, then places each check box in its group and files it in an array
 * under its option number. GetOutputOptions and SetOutputOptions use that number to move the
 * choice between the boxes and the options object. The dialog loads the boxes when it opens and
 * stores them only on OK, so Cancel leaves the options as they were.
 */
#include "deposition/run/ui/FrmOutputOptionsVeskTD.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace FrmOutputOptionsVeskTDText {

// One check box: the option it stands for, its text and the title of the group that holds it.
struct TBoxText {
  TOutputOption Option;
  const char* Caption;
  const char* Group;  // nullptr: kept in the Elevation group, never shown
};

// Per group, the boxes in the dialog's column order.
constexpr TBoxText kBoxes[] = {
    {ooDate, "Date", "Time"},
    {ooFillTime, "Time to  Fill", "Time"},
    {ooMinElevation, "Min Elevation", nullptr},
    {ooMaxElevation, "Max Elevation", nullptr},
    {ooMaxDepElevation, "Max Deposition Elevation", "Elevation"},
    {ooMinBeachHeadElevation, "Min Beach Head", "Elevation"},
    {ooMaxBeachHeadElevation, "Max Beach Head", "Elevation"},
    {ooRateOfRise, "Rate of Rise", "Elevation"},
    {ooCycloneVolume, "Cyclone Volume", "Volume"},
    {ooSubAerialVolume, "Sub-Aerial Volume", "Volume"},
    {ooSubAqueousVolume, "Sub-Aqueous Volume", "Volume"},
    {ooTotalVolume, "Raise Volume", "Volume"},
    {ooCumulativeVolume, "Cumulative Volume", "Volume"},
    {ooCycloneTonnage, "Cyclone Tonnage", "Tonnage"},
    {ooSubAerialTonnage, "Sub-Aerial Tonnage", "Tonnage"},
    {ooSubAqueousTonnage, "Sub-Aqueous Tonnage", "Tonnage"},
    {ooTotalTonnage, "Raise Tonnage", "Tonnage"},
    {ooCumulativeTons, "Cumulative Tonnage", "Tonnage"},
    {ooPercentUnderflow, "Percent Underflow", "Tonnage"},
    {ooLiftArea, "Deposition Area", "Area"},
    {ooCycloneBeachHead, "Cyclone Beachhead", "Beachhead"},
    {ooSubAerialBeachHead, "Sub-Aerial Beachhead", "Beachhead"},
    {ooSubAqueousBeachHead, "Sub-Aqueous Beachhead", "Beachhead"},
    {ooCycloneBeachLength, "Cyclone Beach Length", "Beach Length"},
    {ooSubAerialBeachLength, "Sub-Aerial Beach Length", "Beach Length"},
    {ooSubAqueousBeachLength, "Sub-Aqueous Beach Length", "Beach Length"},
    {ooPondElevation, "Elevation", "Pond"},
    {ooPondPlanArea, "Plan Area", "Pond"},
    {ooPondBasinSlopeArea, "Basin Slope Area", "Pond"},
    {ooPondVolume, "Volume", "Pond"},
};

// The groups and where they stand: (row, column) of a three-column grid.
struct TGroupText {
  // Must match the group names in kBoxes letter for letter, because the constructor finds the
  // group by its title and uses the result without a null test.
  const char* Caption;
  int Row, Col;
};
constexpr TGroupText kGroups[] = {{"Time", 0, 0},   {"Elevation", 1, 0},    {"Area", 2, 0},
                                  {"Volume", 0, 1}, {"Tonnage", 1, 1},      {"Pond", 2, 1},
                                  {"Beachhead", 0, 2}, {"Beach Length", 1, 2}};

}  // namespace FrmOutputOptionsVeskTDText

TFmeOutputOptionsVeskTD::TFmeOutputOptionsVeskTD(QWidget* Parent) : QWidget(Parent) {
  using namespace FrmOutputOptionsVeskTDText;
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  // All groups come first, since the loop over the boxes looks them up through Group.
  for (const TGroupText& g : kGroups) {
    auto* group = new QGroupBox(QString::fromLatin1(g.Caption), this);
    group->setLayout(new QVBoxLayout);
    grid->addWidget(group, g.Row, g.Col);
    FGroups.push_back(group);
  }
  for (const TBoxText& b : kBoxes) {
    QGroupBox* group = Group(QString::fromLatin1(b.Group ? b.Group : "Elevation"));
    auto* box = new QCheckBox(QString::fromLatin1(b.Caption), group);
    group->layout()->addWidget(box);
    if (!b.Group) {
      box->setToolTip(b.Option == ooMinElevation ? QStringLiteral("Minimum Deposition Point Elevation")
                                                 : QStringLiteral("Maximum Deposition Point Elevation"));
      // Hidden but still in FBoxes, so a stored choice of this option survives opening the dialog
      // and pressing OK. Set All and Clear All change it as well.
      box->setVisible(false);
    }
    // The option's value is the index. The loops over FBoxes use each entry without a null test,
    // so a new option needs its own row in kBoxes.
    FBoxes[b.Option] = box;
  }
  // Added after the last box of each group, so spare height collects at the bottom and the boxes
  // stay together at the top when a neighbour in the same grid row is taller.
  for (QGroupBox* group : FGroups) static_cast<QVBoxLayout*>(group->layout())->addStretch();

  mnuSetAll = new QAction(QStringLiteral("Set All"), this);
  mnuClearAll = new QAction(QStringLiteral("Clear All"), this);
  connect(mnuSetAll, &QAction::triggered, this, [this] { mnuSetAllClick(); });
  connect(mnuClearAll, &QAction::triggered, this, [this] { mnuClearAllClick(); });
  // With this policy Qt builds the context menu from the actions added to the widget, so no menu
  // object is needed.
  setContextMenuPolicy(Qt::ActionsContextMenu);
  addAction(mnuSetAll);
  addAction(mnuClearAll);
}

QGroupBox* TFmeOutputOptionsVeskTD::Group(const QString& Caption) const {
  for (QGroupBox* group : FGroups)
    if (group->title() == Caption) return group;
  return nullptr;
}

void TFmeOutputOptionsVeskTD::GetOutputOptions(const TDepositionOutputOptions& OutputOptions) {
  // Cleared first, because the loop below only ticks and would otherwise leave ticks from an
  // earlier load. Its test against ooNone keeps the index within the boxes.
  for (QCheckBox* box : FBoxes) box->setChecked(false);
  for (TOutputOption option : OutputOptions.Options)
    if (option < ooNone) FBoxes[option]->setChecked(true);
}

// Gathers the ticks into a set under the same numbers as FBoxes and offers it to StoreChoice. When
// that returns false, the boxes for the date and the rate of rise are ticked; other boxes are left
// alone.
void TFmeOutputOptionsVeskTD::SetOutputOptions(TDepositionOutputOptions& OutputOptions) {
  TOutputOptionSet checked;
  for (int i = 0; i < OutputOptionCount; ++i) checked.set(static_cast<size_t>(i), FBoxes[i]->isChecked());
  if (!OutputOptions.StoreChoice(checked)) {
    FBoxes[ooDate]->setChecked(true);
    FBoxes[ooRateOfRise]->setChecked(true);
  }
}

// Changes the boxes only; the options object follows when SetOutputOptions runs.
void TFmeOutputOptionsVeskTD::mnuSetAllClick() {
  for (QCheckBox* box : FBoxes) box->setChecked(true);
}

void TFmeOutputOptionsVeskTD::mnuClearAllClick() {
  for (QCheckBox* box : FBoxes) box->setChecked(false);
}

TFrmOutputOptionsVeskTD::TFrmOutputOptionsVeskTD(TDepositionOutputOptions* AOutputOptions, QWidget* AOwner)
    : QDialog(AOwner), FOutputOptions(AOutputOptions) {
  setWindowTitle(QStringLiteral("Ouput Options"));
  FmeOutputOptions = new TFmeOutputOptionsVeskTD(this);
  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  // Keeps OK the default button even while Cancel has the focus, so Enter still means OK.
  CancelButton->setAutoDefault(false);
  // The choice is stored before accept, so it is already in the options object when exec returns
  // to the caller.
  connect(OKButton, &QPushButton::clicked, this, [this] {
    OKButtonClick();
    accept();
  });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKButton);
  buttons->addWidget(CancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FmeOutputOptions);
  layout->addLayout(buttons);
  if (FOutputOptions) FmeOutputOptions->GetOutputOptions(*FOutputOptions);
}

void TFrmOutputOptionsVeskTD::OKButtonClick() {
  if (FOutputOptions) FmeOutputOptions->SetOutputOptions(*FOutputOptions);
}

// Registers the dialog as the editor of output options. The editor returns true only after OK,
// which tells the caller whether the choice was confirmed.
void InstallOutputOptionsDialog() {
  SetDepositionOutputOptionsEditor([](TDepositionOutputOptions& Options) {
    TFrmOutputOptionsVeskTD dialog(&Options, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
  });
}
