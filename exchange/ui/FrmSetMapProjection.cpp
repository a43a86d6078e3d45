/*
 * Fills a dialog from a TProjectionData it does not own and writes the boxes back when the user
 * presses OK. The constructor makes both pages and their navigation buttons before HideTabSheets
 * triggers the first page. SetProjectionData then loads the boxes, and accept runs VerifyData
 * followed by SetData, so the data stays as it was until OK. The item order of the projection type
 * box matters throughout: index 0 is no projection and index 1 is UTM wherever the type is shown,
 * checked or stored.
 */
#include "exchange/ui/FrmSetMapProjection.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdlib>

#include "core/Exceptions.h"
#include "core/Platform.h"
#include "exchange/MapProjectionData.h"
#include "exchange/ProjectionDatabase.h"
#include "exchange/ui/NavigationPanel.h"

QDoubleSpinBox* NewNumberBox(QWidget* Parent, int Decimals) {
  auto* box = new QDoubleSpinBox(Parent);
  // Values are rounded to this precision, not just displayed with it: with 3 decimals, setting
  // 2.34567 gives back 2.346.
  box->setDecimals(Decimals);
  // The default range of QDoubleSpinBox is 0 to 99.99, which would clamp negative offsets and
  // large grid coordinates.
  box->setRange(-1e12, 1e12);
  box->setMinimumWidth(140);
  box->setAlignment(Qt::AlignRight);
  return box;
}

namespace {

// Hands the two buttons back through the reference parameters. Radio buttons exclude each other
// among siblings, so a group box per pair keeps direction and hemisphere independent. The first is
// checked so that a choice exists from the start: SetData asks just one button of each pair.
QGroupBox* RadioGroup(const QString& Caption, const QString& First, const QString& Second, QRadioButton*& FirstButton,
                      QRadioButton*& SecondButton, QWidget* Parent) {
  auto* group = new QGroupBox(Caption, Parent);
  auto* layout = new QVBoxLayout(group);
  FirstButton = new QRadioButton(First, group);
  SecondButton = new QRadioButton(Second, group);
  layout->addWidget(FirstButton);
  layout->addWidget(SecondButton);
  FirstButton->setChecked(true);
  return group;
}

}  // namespace

TFrmMapProjection::TFrmMapProjection(const QString& ProjectionFileName, QWidget* AOwner) : QDialog(AOwner) {
  // The names first: a database that cannot be read leaves no dialog.
  const QStringList names = ReadProjectionNames(ProjectionFileName);

  setWindowTitle(QStringLiteral("Set Map Projection"));
  actTranslate = new QAction(QStringLiteral("Translate"), this);
  actProjection = new QAction(QStringLiteral("Projection"), this);
  pcPages = new QStackedWidget(this);
  pnlNavigation = new TNavigationPanel(this);

  // Local grid to UTM: translation and rotation.
  tsLocalGrid = new QWidget(pcPages);
  {
    auto* layout = new QVBoxLayout(tsLocalGrid);
    pcLocalGrid = new QTabWidget(tsLocalGrid);
    layout->addWidget(pcLocalGrid);

    auto* translate = new QWidget(pcLocalGrid);
    auto* form = new QFormLayout(translate);
    chkTranslate = new QCheckBox(QStringLiteral("Translate"), translate);
    edtTranslateX = NewNumberBox(translate);
    edtTranslateY = NewNumberBox(translate);
    edtTranslateZ = NewNumberBox(translate);
    form->addRow(chkTranslate);
    form->addRow(QStringLiteral("X"), edtTranslateX);
    form->addRow(QStringLiteral("Y"), edtTranslateY);
    form->addRow(QStringLiteral("Z"), edtTranslateZ);
    pcLocalGrid->addTab(translate, QStringLiteral("Translate"));

    auto* rotate = new QWidget(pcLocalGrid);
    auto* rotateForm = new QFormLayout(rotate);
    chkRotate = new QCheckBox(QStringLiteral("Rotate"), rotate);
    rgRotationDirection = RadioGroup(QStringLiteral("Direction"), QStringLiteral("Clockwise"),
                                     QStringLiteral("Anti-clockwise"), rbClockwise, rbAntiClockwise, rotate);
    edtRotation = NewNumberBox(rotate);
    edtRotationOriginX = NewNumberBox(rotate);
    edtRotationOriginY = NewNumberBox(rotate);
    rotateForm->addRow(chkRotate);
    rotateForm->addRow(rgRotationDirection);
    rotateForm->addRow(QStringLiteral("Angle"), edtRotation);
    rotateForm->addRow(QStringLiteral("X Origin"), edtRotationOriginX);
    rotateForm->addRow(QStringLiteral("Y Origin"), edtRotationOriginY);
    pcLocalGrid->addTab(rotate, QStringLiteral("Rotate"));
  }
  pcPages->addWidget(tsLocalGrid);

  // Map projection: the type, and the data of a UTM projection.
  tsMapProjection = new QWidget(pcPages);
  {
    auto* layout = new QVBoxLayout(tsMapProjection);
    auto* typeRow = new QFormLayout;
    cbxProjectionType = new QComboBox(tsMapProjection);
    typeRow->addRow(QStringLiteral("Projection Type"), cbxProjectionType);
    layout->addLayout(typeRow);
    pcProjectionData = new QStackedWidget(tsMapProjection);
    tsUTMData = new QWidget(pcProjectionData);
    auto* utm = new QFormLayout(tsUTMData);
    cbxUTMProjection = new QComboBox(tsUTMData);
    cbxUTMProjection->addItems(names);
    cbxUTMProjection->setCurrentIndex(-1);
    cbxUTMProjection->setMinimumWidth(200);
    edtZone = new QSpinBox(tsUTMData);
    // Wider than the valid 1 to 60, so an entry such as 75 is kept and reported by VerifyData
    // instead of being clamped unnoticed.
    edtZone->setRange(-999, 999);
    edtZone->setValue(1);
    rgHemisphere = RadioGroup(QStringLiteral("Hemisphere"), QStringLiteral("Northern"), QStringLiteral("Southern"),
                              rbNorthern, rbSouthern, tsUTMData);
    utm->addRow(QStringLiteral("Projection"), cbxUTMProjection);
    utm->addRow(QStringLiteral("Zone"), edtZone);
    utm->addRow(rgHemisphere);
    tsPolarData = new QWidget(pcProjectionData);
    pcProjectionData->addWidget(tsUTMData);
    pcProjectionData->addWidget(tsPolarData);
    layout->addWidget(pcProjectionData);
    layout->addStretch(1);
  }
  pcPages->addWidget(tsMapProjection);

  cbxProjectionType->addItem(QStringLiteral("None"));
  // UTM needs an ellipsoid name, so without names the box offers only None and index 1 does not
  // exist.
  if (!names.isEmpty()) cbxProjectionType->addItem(QStringLiteral("UTM"));
  cbxProjectionType->setCurrentIndex(0);
  connect(cbxProjectionType, &QComboBox::currentIndexChanged, this, [this] { ShowProjectionType(); });
  // Must be connected before HideTabSheets below: its page change runs ShowProjectionType, which
  // hides the UTM boxes while None is selected.
  connect(pcPages, &QStackedWidget::currentChanged, this, [this] { ShowProjectionType(); });

  btnTranslate = AddPage(actTranslate, tsLocalGrid);
  btnProjection = AddPage(actProjection, tsMapProjection);

  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnHelp = new QPushButton(QStringLiteral("Help"), this);
  connect(btnOk, &QPushButton::clicked, this, &TFrmMapProjection::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // No help viewer is installed: Help closes without storing, with a result
  // of its own that the caller can act on.
  connect(btnHelp, &QPushButton::clicked, this, [this] { done(HelpResult); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnHelp);
  auto* body = new QHBoxLayout;
  body->addWidget(pnlNavigation);
  body->addWidget(pcPages, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addLayout(buttons);

  // A virtual call from here could not reach a descendant, whose part is not built yet; a
  // descendant with its own HideTabSheets has to call it itself.
  TFrmMapProjection::HideTabSheets();
}

// The two pages made in the constructor are already in the stack and are not added again; a
// descendant's new page is.
QToolButton* TFrmMapProjection::AddPage(QAction* Action, QWidget* Page) {
  if (pcPages->indexOf(Page) < 0) pcPages->addWidget(Page);
  return pnlNavigation->AddAction(Action, pcPages, Page);
}

// Clears RequireProjection, so a descendant that makes a projection compulsory must set it after
// this has run.
void TFrmMapProjection::HideTabSheets() {
  // The pages have no tabs of their own: the navigation buttons select them.
  RequireProjection = false;
  ShowFirstPage();
}

// Going through the action rather than the stack keeps the pressed button and the shown page in
// step; it works once AddPage has connected the action.
void TFrmMapProjection::ShowFirstPage() { actProjection->trigger(); }

void TFrmMapProjection::ShowProjectionType() {
  const bool utm = cbxProjectionType->currentIndex() == 1;
  pcProjectionData->setVisible(utm);
  if (!utm) return;
  pcProjectionData->setCurrentWidget(tsUTMData);
  // Choosing UTM with no name selected takes the first one, so that SetData has a name to store.
  if (cbxUTMProjection->currentIndex() < 0 && cbxUTMProjection->count() > 0) cbxUTMProjection->setCurrentIndex(0);
}

void TFrmMapProjection::SetProjectionData(TProjectionData* Value) {
  // With nullptr the boxes keep their contents, and SetData later stores nothing.
  FProjectionData = Value;
  if (!Value) return;
  const int type = static_cast<int>(Value->ProjectionType);
  // The enum value serves as the item index. For a stored type of 1 when the box holds only None,
  // 1 < 1 fails and None is shown.
  cbxProjectionType->setCurrentIndex(type < cbxProjectionType->count() ? type : 0);
  // Called directly because setting an unchanged index sends no signal.
  ShowProjectionType();
  chkTranslate->setChecked(Value->Translation->Active);
  edtTranslateX->setValue(Value->Translation->x);
  edtTranslateY->setValue(Value->Translation->y);
  edtTranslateZ->setValue(Value->Translation->z);
  (Value->Rotation->Direction == adClockwise ? rbClockwise : rbAntiClockwise)->setChecked(true);
  chkRotate->setChecked(Value->Rotation->FActive);
  edtRotation->setValue(Value->Rotation->Angle);
  edtRotationOriginX->setValue(Value->Rotation->Origin.x);
  edtRotationOriginY->setValue(Value->Rotation->Origin.y);
  (Value->Zone < 0 ? rbSouthern : rbNorthern)->setChecked(true);
  // The sign of Zone carries the hemisphere: -33 shows as 33 with Southern checked.
  edtZone->setValue(std::abs(Value->Zone));
  // Runs after ShowProjectionType so that the stored name replaces the first name it may have
  // picked; a name not in the list gives -1, no selection.
  cbxUTMProjection->setCurrentIndex(cbxUTMProjection->findText(Value->ProjectionName(), Qt::MatchExactly));
}

bool TFrmMapProjection::VerifyData() {
  const int type = cbxProjectionType->currentIndex();
  // The zone counts only for UTM. Zero and negative entries fail too, since the hemisphere comes
  // from the radio buttons and not from a sign.
  if (type == 1 && (edtZone->value() < 1 || edtZone->value() > 60)) {
    ShowError(QStringLiteral("The UTM Zone must be in the range 1 to 60"));
    // The page comes forward before the focus moves, so the box to correct is visible even when OK
    // was pressed on another page.
    actProjection->trigger();
    edtZone->setFocus();
    return false;
  }
  if (type == 0 && RequireProjection) {
    ShowError(QStringLiteral("You need to define a map projection"));
    actProjection->trigger();
    cbxProjectionType->setFocus();
    return false;
  }
  return true;
}

void TFrmMapProjection::SetData() {
  if (!FProjectionData) return;
  TProjectionData& data = *FProjectionData;
  data.Translation->Active = chkTranslate->isChecked();
  data.Translation->x = edtTranslateX->value();
  data.Translation->y = edtTranslateY->value();
  // The Z box is shown with the others and is stored with them.
  data.Translation->z = edtTranslateZ->value();
  data.Rotation->Direction = rbAntiClockwise->isChecked() ? adAntiClockwise : adClockwise;
  data.Rotation->SetActive(chkRotate->isChecked());
  data.Rotation->Origin = {edtRotationOriginX->value(), edtRotationOriginY->value()};
  data.Rotation->Angle = edtRotation->value();
  data.ProjectionType = cbxProjectionType->currentIndex() == 1 ? mptUTM : mptNone;
  if (data.ProjectionType == mptNone) {
    data.SetProjectionName(QString());
  } else {
    const int zone = std::abs(edtZone->value());
    // 33 with Southern checked is stored as -33, the form SetProjectionData reads back.
    data.Zone = rbSouthern->isChecked() ? -zone : zone;
    data.SetProjectionName(cbxUTMProjection->currentText());
  }
}

// VerifyData and SetData are virtual, so the checks and storing of descendants pass through here
// too. Both early returns skip QDialog::accept, the call that closes the dialog.
void TFrmMapProjection::accept() {
  if (!VerifyData()) return;
  try {
    SetData();
  } catch (const EVesk& e) {
    // The ellipsoid could not be looked up; the exception says why.
    ShowError(e.Message());
    return;
  }
  QDialog::accept();
}
