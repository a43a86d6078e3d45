/*
 * Moves a flow model's settings into dialog pages and back in two passes. GetData fills the pages
 * from the model, and SetData writes them back, while CanConfirm tests the run control's value.
 * The surface box drives the value box, so a surface must be selected before its values are
 * listed. The friction frame works on a law object made here, which replaces the model's law only
 * in SetFrictionData.
 */
#include "flow/ui/DlgOptionsFD.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "flow/FVSW.h"
#include "flow/SWBoundary.h"
#include "flow/ui/FmeRunControl.h"
#include "flow/ui/FmeSWFriction.h"
#include "surface/ArraySurface.h"

namespace {

// A page holding one titled group; the group's layout is answered.
QFormLayout* GroupPage(const QString& Title, QWidget*& Page) {
  Page = new QWidget;
  auto* layout = new QVBoxLayout(Page);
  auto* group = new QGroupBox(Title, Page);
  layout->addWidget(group);
  // The stretch takes up the spare height, so the group keeps its natural size at the top of the
  // page.
  layout->addStretch(1);
  return new QFormLayout(group);
}

}  // namespace

TDlgOptionsFD::TDlgOptionsFD(QWidget* AOwner, TFileResult* AFileResult, TFVSW* AFVSW)
    : TDlgOptionsModel(AOwner, AFileResult), FVSW(AFVSW) {
  QWidget* page = nullptr;
  QFormLayout* form = GroupPage(QStringLiteral("Run Control"), page);
  FmeRunControl = new TFmeRunControl(page);
  form->addRow(FmeRunControl);
  tsRunControl = AddPage(QStringLiteral("Run Control"), page);

  form = GroupPage(QStringLiteral("Model Data"), page);
  cbxSurfaceFD = new QComboBox(page);
  cbxValues = new QComboBox(page);
  cbxUnsteady = new QComboBox(page);
  cbxUnsteady->addItems({QStringLiteral("Euler"), QStringLiteral("Runga-Kutta Second Order"),
                         QStringLiteral("Runga-Kutta Third Order")});
  // Second order stays selected when the model reports a negative scheme, since GetData then
  // leaves this box alone.
  cbxUnsteady->setCurrentIndex(1);
  cbxDefaultBoundaryType = new QComboBox(page);
  cbxDefaultBoundaryType->addItems({QStringLiteral("No Flow (No Slip)"), QStringLiteral("Free Outfall")});
  form->addRow(QStringLiteral("Surface"), cbxSurfaceFD);
  form->addRow(QStringLiteral("Value Index"), cbxValues);
  form->addRow(QStringLiteral("Time Integration"), cbxUnsteady);
  form->addRow(QStringLiteral("Default Boundary Type"), cbxDefaultBoundaryType);
  tsModelData = AddPage(QStringLiteral("Model Data"), page);

  form = GroupPage(QStringLiteral("Friction"), page);
  cbxFrictionModel = new QComboBox(page);
  cbxFrictionModel->addItems({QStringLiteral("Manning"), QStringLiteral("Bingham")});
  form->addRow(QStringLiteral("Friction Model"), cbxFrictionModel);
  fmeFriction = new TFmeSWFriction(page);
  form->addRow(fmeFriction);
  tsFriction = AddPage(QStringLiteral("Friction"), page);

  // Connected after the boxes got their first selections, so building the dialog runs no handler.
  // While FLoading is set, a selection made by code neither relists the values nor replaces the
  // friction law.
  connect(cbxSurfaceFD, &QComboBox::currentIndexChanged, this, [this] {
    if (!FLoading) cbxSurfaceFDChange();
  });
  connect(cbxFrictionModel, &QComboBox::currentIndexChanged, this, [this] {
    if (!FLoading) cbxFrictionModelChange();
  });
  for (QComboBox* box : {cbxValues, cbxUnsteady, cbxDefaultBoundaryType})
    connect(box, &QComboBox::currentIndexChanged, this, [this] { DataChange(); });
}

TArraySurface* TDlgOptionsFD::GetSurfaces() const { return FVSW ? FVSW->ModelData->Surfaces() : nullptr; }

void TDlgOptionsFD::GetData() {
  TDlgOptionsModel::GetData();
  TModelDataSWFV& model = *FVSW->ModelData;
  cbxSurfaceFD->clear();
  if (TArraySurface* surfaces = model.Surfaces()) cbxSurfaceFD->addItems(surfaces->GetStrings());
  // Must precede FillValues, which reads the current surface from this box rather than from the
  // model.
  cbxSurfaceFD->setCurrentIndex(model.SurfaceIndex());
  FillValues(model.ValueIndex());
  FmeRunControl->Initialise(FVSW->GetRunControl(), FVSW);
  const int kind = model.Sf() ? model.Sf()->FrictionModel() : 0;
  cbxFrictionModel->setCurrentIndex(kind == 1 ? 1 : 0);
  // The frame writes each edit straight into the law it holds, so it gets a new object carrying
  // the model's parameters. Handing it the model's own law would let edits through before
  // confirmation. Kinds other than 1, and a model without a law, give Manning.
  ISf2DPtr law = kind == 1 ? ISf2DPtr(std::make_shared<TSf2DBingham>()) : std::make_shared<TSf2DManning>();
  if (model.Sf()) model.Sf()->AssignTo(*law);
  SetFriction(law);
  if (model.UnsteadyModel() >= 0) cbxUnsteady->setCurrentIndex(model.UnsteadyModel());
  GetDefaultBoundaryData();
}

void TDlgOptionsFD::FillValues(int ValueIndex) {
  // Relisting would otherwise fire currentIndexChanged and count as a change of the value by the
  // user.
  const QSignalBlocker block(cbxValues);
  cbxValues->clear();
  TArraySurface* surfaces = GetSurfaces();
  const int surface = cbxSurfaceFD->currentIndex();
  TListNodeSurface* nodes =
      surfaces && surface >= 0 && surface < surfaces->SurfaceCount() ? surfaces->GetNodes(surface) : nullptr;
  // A disabled, empty box stands for a surface without values; ChosenValueIndex reads it as
  // NoValue.
  if (!nodes || !nodes->HasValues()) {
    cbxValues->setEnabled(false);
    return;
  }
  cbxValues->setEnabled(true);
  cbxValues->addItem(QStringLiteral("None"));
  for (int i = 0; i < nodes->ValueCount(); ++i) cbxValues->addItem(nodes->ValueArray->GetDescriptor(i));
  // Entry 0 is "None", so value i sits at entry i + 1. With 3 values, index 1 selects entry 2, an
  // index of 5 is held to the last value at entry 3, and -100 selects "None".
  cbxValues->setCurrentIndex(ValueIndex < 0 ? 0 : std::min(ValueIndex, nodes->ValueCount() - 1) + 1);
}

// Reverses the shift made by FillValues: entry 3 answers value 2, while "None", no selection and a
// disabled box all answer NoValue.
int TDlgOptionsFD::ChosenValueIndex() const {
  const int chosen = cbxValues->isEnabled() ? cbxValues->currentIndex() : -1;
  return chosen <= 0 ? TModelDataSW::NoValue : chosen - 1;
}

void TDlgOptionsFD::cbxSurfaceFDChange() {
  DataChange();
  // The value the new surface suggests, as the model would take it.
  TArraySurface* surfaces = GetSurfaces();
  const int surface = cbxSurfaceFD->currentIndex();
  // The value chosen for the previous surface is dropped, because its index need not mean the same
  // on the new one.
  FillValues(surfaces && surface >= 0 && surface < surfaces->SurfaceCount()
                 ? TModelDataSW::SuggestedValueIndex(surfaces->GetSurface(surface))
                 : TModelDataSW::NoValue);
}

ISf2DPtr TDlgOptionsFD::Friction() const { return fmeFriction->Friction(); }

void TDlgOptionsFD::SetFriction(const ISf2DPtr& Value) { fmeFriction->SetFriction(Value); }

void TDlgOptionsFD::cbxFrictionModelChange() {
  DataChange();
  ISf2DPtr law = cbxFrictionModel->currentIndex() == 1 ? ISf2DPtr(std::make_shared<TSf2DBingham>())
                                                       : std::make_shared<TSf2DManning>();
  // Parameters come from the law on display, not the model's, so edits made before the switch are
  // offered to the new law.
  if (const ISf2DPtr shown = Friction()) shown->AssignTo(*law);
  SetFriction(law);
}

void TDlgOptionsFD::GetDefaultBoundaryData() {
  const int type = FVSW->ModelData->UElement.Edges.BoundaryDefaultType();
  // A default type other than these two leaves the box's selection as it is.
  if (type == swbNoFlow)
    cbxDefaultBoundaryType->setCurrentIndex(0);
  else if (type == swbOutfall)
    cbxDefaultBoundaryType->setCurrentIndex(1);
}

void TDlgOptionsFD::SetDefaultBoudnaryData() {
  FVSW->ModelData->UElement.Edges.SetBoundaryDefaultType(cbxDefaultBoundaryType->currentIndex() == 1 ? swbOutfall
                                                                                                      : swbNoFlow);
}

void TDlgOptionsFD::SetFrictionData() {
  // Takes in the boxes' current contents before the law is handed to the model.
  fmeFriction->SetData();
  FVSW->ModelData->SetSf(Friction());
}

bool TDlgOptionsFD::CanConfirm() {
  if (FmeRunControl->VerifyData()) return true;
  // Brings the page with the refused value to the front, as the user may have pressed Ok on
  // another page.
  ShowPage(tsRunControl);
  return false;
}

void TDlgOptionsFD::SetData() {
  TDlgOptionsModel::SetData();
  TModelDataSWFV& model = *FVSW->ModelData;
  const int value = ChosenValueIndex();
  // Set before the value is compared, so that the test below sees the value index the model holds
  // once the surface is in place.
  model.SetSurfaceIndex(cbxSurfaceFD->currentIndex());
  // The value unchanged keeps the depths the nodes were given since.
  if (value != model.ValueIndex()) model.SetValueIndex(value);
  // The value has to be in the control before the model receives it. The control may be a new
  // object if its type was changed.
  FmeRunControl->SetDataValues();
  FVSW->SetRunControl(FmeRunControl->RunControl());
  SetFrictionData();
  model.SetUnsteadyModel(cbxUnsteady->currentIndex());
  SetDefaultBoudnaryData();
}
