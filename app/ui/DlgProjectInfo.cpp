/*
 * Shows the item counts of a project in two groups, surfaces and structures. The constructor
 * builds the form and fills it once from the model, so later changes to the model do not reach the
 * structure counts. The node and element counts belong to the surface selected in the combo box,
 * and cbxSurfaceChange reads them anew on each change of selection. Combo items stand in the order
 * of the surface array, so an item's index is also the surface's index.
 */
#include "app/ui/DlgProjectInfo.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/DesktopLinks.h"
#include "core/SysUtils.h"
#include "deposition/geometry/DepositionLineArray.h"
#include "deposition/geometry/DepositionNodePoint.h"
#include "deposition/geometry/DepositionPath.h"
#include "deposition/inputs/VectorSlope.h"
#include "deposition/inputs/ArrayBeachProfile.h"
#include "deposition/inputs/ArrayMaterial.h"
#include "deposition/inputs/RaiseElev.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "surface/ArraySurface.h"
#include "surface/ListElementSurface.h"
#include "surface/DTMStrings.h"

namespace {

// Groups the thousands, so 12345 gets a separator after the 12, while 0 still shows one digit.
QString Counted(int Count) { return FormatFloat(QStringLiteral("#,##0"), Count); }

}  // namespace

TDlgProjectInfo::TDlgProjectInfo(TModelDataVeskTD* AModelData, QWidget* AOwner) : QDialog(AOwner), ModelData(AModelData) {
  setWindowTitle(QStringLiteral("Project Information"));
  auto* layout = new QVBoxLayout(this);
  // Makes a right-aligned label for a number. It starts as a child of the dialog, and adding it to
  // a form layout moves it into that group box.
  const auto value = [this] {
    auto* label = new QLabel(this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(90);
    return label;
  };

  auto* surfaces = new QGroupBox(QStringLiteral("Surfaces"), this);
  auto* surfaceForm = new QFormLayout(surfaces);
  lblSurfaces = value();
  cbxSurface = new QComboBox(surfaces);
  lblNodes = value();
  lblElements = value();
  surfaceForm->addRow(QStringLiteral("Number of Surfaces"), lblSurfaces);
  surfaceForm->addRow(QStringLiteral("Surface"), cbxSurface);
  surfaceForm->addRow(QStringLiteral("Number of Nodes"), lblNodes);
  surfaceForm->addRow(QStringLiteral("Number of Elements"), lblElements);
  layout->addWidget(surfaces);

  auto* structures = new QGroupBox(QStringLiteral("Structures"), this);
  auto* structureForm = new QFormLayout(structures);
  lblStrings = value();
  lblDepositionBoundaries = value();
  lblDepositionNodes = value();
  lblDepositionPaths = value();
  lblMaterials = value();
  lblVectorSlopes = value();
  lblBeachProfiles = value();
  lblRaiseElevations = value();
  structureForm->addRow(QStringLiteral("Number of Strings"), lblStrings);
  structureForm->addRow(QStringLiteral("Number of Deposition Boundaries"), lblDepositionBoundaries);
  structureForm->addRow(QStringLiteral("Number of Deposition Nodes"), lblDepositionNodes);
  structureForm->addRow(QStringLiteral("Number of Deposition Paths"), lblDepositionPaths);
  structureForm->addRow(QStringLiteral("Number of Materials"), lblMaterials);
  structureForm->addRow(QStringLiteral("Number of Vector Slopes"), lblVectorSlopes);
  structureForm->addRow(QStringLiteral("Number of Beach Profiles"), lblBeachProfiles);
  structureForm->addRow(QStringLiteral("Number of Raise Elevations"), lblRaiseElevations);
  layout->addWidget(structures);

  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setDefault(true);
  btnHelp = new QPushButton(QStringLiteral("&Help"), this);
  btnHelp->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnHelp);
  layout->addLayout(buttons);
  connect(btnOk, &QPushButton::clicked, this, [this] { done(1); });
  connect(btnHelp, &QPushButton::clicked, this, [this] { btnHelpClick(); });

  // Without a model the labels stay blank and the list empty. The buttons are connected above this
  // return, so the dialog can still be closed.
  if (!ModelData) return;
  TArraySurfaceDeposition* surfaceArray = ModelData->SurfaceModelArray();
  // A missing surface array counts as no surfaces, which also skips the loop below.
  const int surfaceCount = surfaceArray ? surfaceArray->Count() : 0;
  for (int i = 0; i < surfaceCount; ++i) cbxSurface->addItem(surfaceArray->GetNodes(i)->GetDescription());
  if (surfaceCount > 0) cbxSurface->setCurrentIndex(0);
  lblSurfaces->setText(QString::number(surfaceCount));
  lblStrings->setText(QString::number(ModelData->StringArray() ? ModelData->StringArray()->Count() : 0));
  if (surfaceCount > 0) {
    // Called directly for the first surface, as the combo box's signal is not connected yet.
    cbxSurfaceChange();
  } else {
    lblNodes->setText(QStringLiteral("0"));
    lblElements->clear();
  }
  // Here and below the arrays are read without a null test, so a model passed in must already hold
  // them.
  lblDepositionBoundaries->setText(Counted(ModelData->DepositionLines->Count()));
  lblDepositionNodes->setText(Counted(ModelData->DepositionNodes->Count()));
  lblDepositionPaths->setText(Counted(ModelData->DepositionPaths->Count()));
  lblMaterials->setText(Counted(ModelData->Materials->Count()));
  lblVectorSlopes->setText(Counted(ModelData->SideSlopes->Count()));
  lblBeachProfiles->setText(Counted(ModelData->Profiles->Count()));
  lblRaiseElevations->setText(Counted(ModelData->RaiseElevs->Count()));
  // Connected last on purpose: adding the first item to an empty combo box already changes its
  // current index and would run the handler while the form is still being filled.
  connect(cbxSurface, &QComboBox::currentIndexChanged, this, [this](int) { cbxSurfaceChange(); });
}

// Fetches the surface array again instead of keeping it from the constructor. The combo items are
// not refreshed, so the index is checked against the array's present count before use.
void TDlgProjectInfo::cbxSurfaceChange() {
  TArraySurfaceDeposition* surfaceArray = ModelData ? ModelData->SurfaceModelArray() : nullptr;
  const int index = cbxSurface->currentIndex();
  if (!surfaceArray || index < 0 || index >= surfaceArray->Count()) {
    lblNodes->clear();
    lblElements->clear();
    return;
  }
  const ISurfacePtr surface = surfaceArray->GetSurface(index);
  lblNodes->setText(Counted(surface->GetNodesSurface()->Count()));
  lblElements->setText(Counted(surface->GetElements()->Count()));
}

void TDlgProjectInfo::btnHelpClick() { DesktopLinks::ShowHelp(HelpContext); }
