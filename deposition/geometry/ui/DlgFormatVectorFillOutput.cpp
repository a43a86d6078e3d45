/*
 * Shows a tick box for each common result column and applies the ticks to the caller's
 * TVectorFillOutput. One table of box and option pairs serves both directions: GetData ticks the
 * boxes from the options, SetData adds or removes options from the ticks. The options stay
 * untouched until "Ok" runs SetData, so cancelling needs no undo.
 */
#include "deposition/geometry/ui/DlgFormatVectorFillOutput.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace DlgFormatVectorFillOutputText {

// The boxes arrive without a parent; the group takes ownership here and frees them with the
// dialog. They are stacked in list order, and the stretch keeps them at the top when the group is
// taller than its content.
QGroupBox* Group(QWidget* Owner, const char* Caption, std::initializer_list<QCheckBox*> Boxes) {
  auto* group = new QGroupBox(QString::fromLatin1(Caption), Owner);
  auto* layout = new QVBoxLayout(group);
  for (QCheckBox* box : Boxes) {
    box->setParent(group);
    layout->addWidget(box);
  }
  layout->addStretch();
  return group;
}

}  // namespace DlgFormatVectorFillOutputText

TDlgFormatVectorFillOutput::TDlgFormatVectorFillOutput(QWidget* AOwner, TVectorFillOutput* AOutput)
    : QDialog(AOwner), FOutput(AOutput) {
  using DlgFormatVectorFillOutputText::Group;
  setWindowTitle(QStringLiteral("Output Options"));
  const auto box = [](const char* Caption) { return new QCheckBox(QString::fromLatin1(Caption)); };
  cbxCycloneVolume = box("Cyclone Volume");
  cbxSubAerialVolume = box("Sub-Aerial Volume");
  cbxSubAqueousVolume = box("Sub-Aqueous Volume");
  cbxVolume = box("Total Volume");
  cbxCycloneTonnage = box("Cyclone Tonnage");
  cbxSubAerialTonnage = box("Sub-Aerial Tonnage");
  cbxSubAqueousTonnage = box("Sub-Aqueous Tonnage");
  cbxTonnage = box("Total Tonnage");
  cbxPercentUnderflow = box("Percent Underflow");
  cbxFillTime = box("Fill Time");
  cbxX = box("X- Coordinate");
  cbxY = box("Y-Coordinate");
  cbxZ = box("Z-Coordinate");
  cbxElevRaise = box("Elevation Raise");
  cbxBeachHeadElevation = box("Beachhead Elevation");
  gbxVolume = Group(this, "Volume", {cbxCycloneVolume, cbxSubAerialVolume, cbxSubAqueousVolume, cbxVolume});
  gbxTonnage = Group(this, "Tonnage",
                     {cbxCycloneTonnage, cbxSubAerialTonnage, cbxSubAqueousTonnage, cbxTonnage, cbxPercentUnderflow});
  gbxTime = Group(this, "Time", {cbxFillTime});
  gbxCoOrds = Group(this, "Coodinates", {cbxX, cbxY, cbxZ});
  gbxElevation = Group(this, "Elevation", {cbxElevRaise, cbxBeachHeadElevation});

  // Filled once all boxes exist, since it copies their pointers. The order decides where newly
  // ticked columns land: ticking Fill Time and then X on an empty choice still appends X first. A
  // box missing from this table would be neither shown ticked nor stored.
  FBoxes = {{cbxX, vfooXCoOrd},
            {cbxY, vfooYCoOrd},
            {cbxZ, vfooZCoOrd},
            {cbxFillTime, vfooFillTime},
            {cbxElevRaise, vfooElevRaise},
            {cbxBeachHeadElevation, vfooBeachHeadElevation},
            {cbxCycloneVolume, vfooCycloneVolume},
            {cbxSubAerialVolume, vfooSubAerialVolume},
            {cbxSubAqueousVolume, vfooSubAqueousVolume},
            {cbxVolume, vfooVolume},
            {cbxPercentUnderflow, vfooPercentUnderflow},
            {cbxCycloneTonnage, vfooCycloneTonnage},
            {cbxSubAerialTonnage, vfooSubAerialTonnage},
            {cbxSubAqueousTonnage, vfooSubAqueousTonnage},
            {cbxTonnage, vfooTonnage}};

  btnOk = new QPushButton(QStringLiteral("Ok"), this);
  btnOk->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  // Without this, Cancel would become the default button on gaining focus, and Enter would discard
  // the choice.
  btnCancel->setAutoDefault(false);
  // The dialog closes as accepted only when SetData succeeds; with no options to write to, it
  // stays open.
  connect(btnOk, &QPushButton::clicked, this, [this] {
    if (SetData()) accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* grid = new QGridLayout;
  grid->addWidget(gbxVolume, 0, 0);
  grid->addWidget(gbxTonnage, 0, 1);
  grid->addWidget(gbxCoOrds, 1, 0);
  auto* right = new QVBoxLayout;
  right->addWidget(gbxTime);
  right->addWidget(gbxElevation);
  grid->addLayout(right, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  // Comes last because it walks FBoxes, which must be complete.
  GetData();
}

void TDlgFormatVectorFillOutput::GetData() {
  // Without options the boxes keep their present ticks.
  if (!FOutput) return;
  for (const TBox& box : FBoxes) box.Box->setChecked(FOutput->HasOption(box.Option));
}

bool TDlgFormatVectorFillOutput::SetData() {
  if (!FOutput) return false;
  // Options without a box are never touched, and ticked ones already present keep their place.
  // From Material, X, Y, unticking X and ticking Z gives Material, Y, Z.
  for (const TBox& box : FBoxes) {
    if (box.Box->isChecked())
      FOutput->AddOption(box.Option);
    else
      FOutput->RemoveOption(box.Option);
  }
  return true;
}

bool TDlgFormatVectorFillOutput::Edit(TVectorFillOutput& Output) {
  // The dialog keeps a pointer to Output, which is valid because exec returns before the caller's
  // reference can go away.
  TDlgFormatVectorFillOutput dialog(QApplication::activeWindow(), &Output);
  return dialog.exec() == QDialog::Accepted;
}

void InstallVectorFillOutputDialog() {
  SetVectorFillOutputEditor([](TVectorFillOutput& Output) { return TDlgFormatVectorFillOutput::Edit(Output); });
}
