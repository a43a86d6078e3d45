/*
 * Extends the DXF import dialog with a node spacing for lines and another for 3D face edges.
 * GetData fills the controls from the import settings, and SetData checks both spacings before it
 * stores anything. A refusal is remembered in FRefused, which accept reads to keep the dialog
 * open, so SetData has to run before accept. UpdateFaceControls keeps the face options in step
 * with the 3D-face box and its radio buttons.
 */
#include "surface/ui/DlgDXFImportNodes.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <cmath>

#include "core/Platform.h"
#include "core/ui/NumberBox.h"
#include "surface/DXFImportNodes.h"
#include "surface/ImportDXFSurface.h"

namespace {

// A check box, then the spacing label and its box on one row, below the
// group's own controls.
void AddInterpolation(QGroupBox* Group, QCheckBox*& Check, QLabel*& Label, TNumberBox*& Box) {
  Check = new QCheckBox(QStringLiteral("Interpolate Nodes"), Group);
  Label = new QLabel(QStringLiteral("Node Spacing"), Group);
  Box = new TNumberBox(Group);
  Box->SetDecimals(2);
  Box->setMinimumWidth(90);
  auto* row = new QHBoxLayout;
  row->addWidget(Label);
  row->addWidget(Box);
  row->addStretch(1);
  if (auto* layout = qobject_cast<QBoxLayout*>(Group->layout())) {
    layout->addWidget(Check);
    layout->addLayout(row);
  }
}

}  // namespace

TDlgDXFImportNodes::TDlgDXFImportNodes(TListDXFEntities* AEntities, TDXFImportNodes* AImportNodes, QWidget* AOwner)
    : TDlgImportDXF(AEntities, AImportNodes, AOwner), FImportNodes(AImportNodes) {
  setWindowTitle(QStringLiteral("Import DXF Nodes"));
  AddInterpolation(gbLines, chkLineInterpolate, lblLineInterpolate, edtLineInterpolate);
  AddInterpolation(gb3DFaces, chkFaceInterpolate, lblFaceInterpolate, edtFaceInterpolate);
  // clicked reports user clicks only, not setChecked calls, so code that sets these buttons has to
  // call UpdateFaceControls itself.
  connect(rbFaceElements, &QRadioButton::clicked, this, [this] { UpdateFaceControls(); });
  connect(rbFaceNodes, &QRadioButton::clicked, this, [this] { UpdateFaceControls(); });
  // The 3D-face box too, so that face interpolation is never left on for
  // faces that are not imported as nodes.
  connect(chk3DFace, &QCheckBox::toggled, this, [this] { UpdateFaceControls(); });
  // The interpolation controls exist only from here on, so this call is what loads their settings.
  GetData();
}

void TDlgDXFImportNodes::GetData() {
  TDlgImportDXF::GetData();
  // The base constructor asks before this dialog's controls exist.
  if (!FImportNodes || !chkFaceInterpolate) return;
  chkLineInterpolate->setChecked(FImportNodes->LineInterpolate);
  edtLineInterpolate->SetValue(FImportNodes->LineInterpolateSpacing);
  chkFaceInterpolate->setChecked(FImportNodes->FaceInterpolate);
  edtFaceInterpolate->SetValue(FImportNodes->FaceInterpolateSpacing);
  UpdateFaceControls();
}

bool TDlgDXFImportNodes::SpacingRefused(const QCheckBox* Check, TNumberBox* Box) {
  // A disabled check box counts as not in use, so a bad face spacing cannot block an import that
  // takes no nodes from faces.
  if (!Check->isChecked() || !Check->isEnabled()) return false;
  const double value = Box->Value();
  // The negated comparison refuses NaN along with zero and negatives; infinity passes it and needs
  // the second test.
  return !(value > 0) || !std::isfinite(value);
}

void TDlgDXFImportNodes::SetData() {
  FRefused = SpacingRefused(chkLineInterpolate, edtLineInterpolate) ||
             SpacingRefused(chkFaceInterpolate, edtFaceInterpolate);
  // Leaving here keeps the settings exactly as they were, the base's included.
  if (FRefused) return;
  if (FImportNodes) {
    FImportNodes->LineInterpolate = chkLineInterpolate->isChecked();
    // The spacing is stored only with its option on, so unticking the box keeps the earlier
    // spacing for next time.
    if (FImportNodes->LineInterpolate) FImportNodes->LineInterpolateSpacing = edtLineInterpolate->Value();
    // Face interpolation applies only to faces imported as nodes.
    FImportNodes->FaceInterpolate = chkFaceInterpolate->isChecked() && chkFaceInterpolate->isEnabled();
    if (FImportNodes->FaceInterpolate) FImportNodes->FaceInterpolateSpacing = edtFaceInterpolate->Value();
  }
  TDlgImportDXF::SetData();
}

void TDlgDXFImportNodes::accept() {
  if (FRefused) {
    // Tested again to find the box at fault. With 0 for lines and -5 for faces, the line box gets
    // the focus first.
    TNumberBox* box = SpacingRefused(chkLineInterpolate, edtLineInterpolate) ? edtLineInterpolate : edtFaceInterpolate;
    MessageDlg(QStringLiteral("The node spacing must be a number greater than 0."), mtError, {mbOK});
    box->setFocus();
    box->selectAll();
    return;
  }
  TDlgImportDXF::accept();
}

void TDlgDXFImportNodes::SetEntityTypes(TSetCADEntityTypes Value) {
  TDlgImportDXF::SetEntityTypes(Value);
  UpdateFaceControls();
}

void TDlgDXFImportNodes::UpdateFaceControls() {
  if (!chkFaceInterpolate) return;
  const bool faces = chk3DFace->isChecked();
  rbFaceNodes->setEnabled(faces);
  rbFaceElements->setEnabled(faces);
  const bool interpolate = faces && rbFaceNodes->isChecked();
  // Disabling leaves the tick in place, so it shows again when faces return to nodes; SetData
  // therefore checks isEnabled as well as isChecked.
  chkFaceInterpolate->setEnabled(interpolate);
  lblFaceInterpolate->setEnabled(interpolate);
  edtFaceInterpolate->setEnabled(interpolate);
}

void InstallDXFImportNodesDialog() {
  SetDXFImportNodesDialog([](TListDXFEntities* Entities, TDXFImportNodes& ImportNodes) {
    TDlgDXFImportNodes dialog(Entities, &ImportNodes, QApplication::activeWindow());
    // The dialog works on the caller's ImportNodes directly, so the result only says whether the
    // import goes ahead.
    return dialog.exec() == QDialog::Accepted;
  });
}
