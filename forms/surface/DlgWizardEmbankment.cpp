// The embankment wizard: pages, crest and surface choices, and its tasks.
#include "forms/surface/DlgWizardEmbankment.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

#include "core/CancelOp.h"
#include "core/Platform.h"
#include "core/UpdateUI.h"
#include "core/ui/NumberBox.h"
#include "core/ui/QtControls.h"
#include "deposition/inputs/Embankment.h"
#include "forms/surface/FrmSurface.h"
#include "forms/surface/ui/DataVolElev.h"
#include "forms/surface/ui/DlgDataVolElev.h"
#include "forms/surface/ui/DlgVolume.h"
#include "geometry/DataNavigate.h"
#include "render/GLRenderArray.h"
#include "render/GLRenderSphere.h"
#include "surface/ArraySurface.h"
#include "surface/DTMStrings.h"
#include "surface/FillData.h"
#include "surface/LineInterpolate.h"
#include "views/View.h"
#include "waterplanes/VolElevCurve.h"

namespace {

TNumberBox* WizardBox(QWidget* Parent, int Decimals) {
  auto* box = new TNumberBox(Parent);
  box->SetDecimals(Decimals);
  // Builds the format from the digit count: 0 gives "0", 1 gives "0.0" and 2 gives "0.00".
  box->SetDisplayFormat(Decimals == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(Decimals, QLatin1Char('0')));
  return box;
}

// Copies the verification tree into tree items by recursion, one item for each child node. The
// text of Node itself is not written, so the caller has to label the top item before the call.
void AddVerifyItems(const TVerifyNode& Node, QTreeWidgetItem* Item, QStyle* Style) {
  static const QStyle::StandardPixmap icons[] = {QStyle::SP_DialogApplyButton, QStyle::SP_MessageBoxWarning,
                                                 QStyle::SP_MessageBoxCritical};
  for (const auto& child : Node.Children) {
    auto* item = new QTreeWidgetItem(Item);
    item->setText(0, child->Text);
    // ImageIndex selects from the three icons: 0 the apply button, 1 the warning, 2 the critical
    // sign. The range check keeps other values, such as a negative one, from reading outside the
    // array; those items get no icon.
    if (child->ImageIndex >= 0 && child->ImageIndex < 3) item->setIcon(0, Style->standardIcon(icons[child->ImageIndex]));
    AddVerifyItems(*child, item, Style);
  }
}

const QString ElevationHint = QStringLiteral("Leave blank if you want to use string elevations.");

}  // namespace

// Builds the four pages and the button row, connects the handlers and only then loads surfaces and
// strings, because the loading methods write to the widgets. The embankment is shared with the
// caller and with running tasks, while the surface and string arrays are held as plain pointers.
TDlgWizardEmbankment::TDlgWizardEmbankment(TFrmSurface* AOwner, std::shared_ptr<TEmbankment> AEmbankment,
                                           TArraySurface* ASurfaceModels, TArrayDTMString* AStrings)
    : QDialog(AOwner, Qt::Dialog | Qt::WindowStaysOnTopHint), FOwner(AOwner), FEmbankment(std::move(AEmbankment)) {
  setWindowTitle(QStringLiteral("Embankment Wizard"));
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  // ActivePage and SetPage use the stack index as the page number, and Next and Previous step it
  // by one. The pages must therefore be added in the order of the pg constants; inserting one
  // means changing the constants too.
  pcData = new QStackedWidget(this);
  layout->addWidget(pcData);

  // Page 1: base surface, crests, node spacing.
  auto* page1 = new QWidget(pcData);
  page1->setObjectName("tsBaseModel_Crest");
  auto* l1 = new QVBoxLayout(page1);
  auto* base = new QGroupBox(QStringLiteral("Base Surface"), page1);
  cbbSurfaceModel = new QComboBox(base);
  cbbSurfaceModel->setToolTip(QStringLiteral("Surface model that will be used as the embankment base"));
  (new QVBoxLayout(base))->addWidget(cbbSurfaceModel);
  auto* crests = new QGroupBox(QStringLiteral("Crest Definition"), page1);
  rbDefineBothCrests = new QRadioButton(QStringLiteral("Upstream and Downstream Crests"), crests);
  rbUpstreamCrest = new QRadioButton(QStringLiteral("Upstream Crest"), crests);
  rbDownstreamCrest = new QRadioButton(QStringLiteral("Downstream Crest"), crests);
  auto* crestLayout = new QVBoxLayout(crests);
  for (QRadioButton* rb : {rbDefineBothCrests, rbUpstreamCrest, rbDownstreamCrest}) crestLayout->addWidget(rb);
  // Checked before the toggled signals are connected further down, so this does not run
  // crestChoice. The constructor calls it once by hand at the end for that reason.
  rbUpstreamCrest->setChecked(true);
  auto* spacing = new QGroupBox(QStringLiteral("Crest Node Spacing"), page1);
  auto* spacingGrid = new QGridLayout(spacing);
  rbNodeSpacing = new QRadioButton(QStringLiteral("Defined"), spacing);
  rbTotalNodeCount = new QRadioButton(QStringLiteral("Total Number of Nodes"), spacing);
  rbNodeSegmentCount = new QRadioButton(QStringLiteral("Nodes per Segment"), spacing);
  edtNodeSpacing = WizardBox(spacing, 1);
  edtTotalNodeCount = WizardBox(spacing, 0);
  edtNodeSegmentCount = WizardBox(spacing, 0);
  edtNodeSpacing->SetValue(20.0);
  edtTotalNodeCount->SetValue(100);
  edtNodeSegmentCount->SetValue(5);
  rbNodeSpacing->setChecked(true);
  int row = 0;
  for (auto [rb, box] : {std::pair{rbNodeSpacing, edtNodeSpacing}, std::pair{rbTotalNodeCount, edtTotalNodeCount},
                         std::pair{rbNodeSegmentCount, edtNodeSegmentCount}}) {
    spacingGrid->addWidget(rb, row, 0);
    spacingGrid->addWidget(box, row++, 1);
    // Box and radio button follow each other: eventFilter checks the button when its box gets the
    // focus, and the connection below focuses the box when its button is clicked. The second step
    // finds the button already checked, so the two do not chase each other.
    box->installEventFilter(this);
    connect(rb, &QRadioButton::clicked, box, [box = box] { box->setFocus(); });
    // Applied once the user is done with the box (Enter, Tab, leaving it):
    // a spacing typed as "0.5" is not refused at its "0".
    connect(box, &QLineEdit::editingFinished, this, [this, box = box] {
      // editingFinished also comes when the user merely passes through the box. The modified flag
      // limits the command to real edits, and clearing it before the command runs keeps a second
      // signal for the same edit, for instance when the focus leaves after Enter, from applying it
      // twice.
      if (!box->isModified()) return;
      box->setModified(false);
      TFrmData::RunCommand([this] { NodeSpacingChange(); });
    });
  }
  for (QWidget* w : {static_cast<QWidget*>(base), static_cast<QWidget*>(crests), static_cast<QWidget*>(spacing)})
    l1->addWidget(w);
  pcData->addWidget(page1);

  // Page 2: the crests.
  auto* page2 = new QWidget(pcData);
  page2->setObjectName("tsCrest");
  auto* l2 = new QVBoxLayout(page2);
  // Builds the group for one crest. Combo, Pick, Elev and Slope are references to the member
  // pointers, so the same lambda fills the upstream members in its first call and the downstream
  // members in its second.
  const auto crestGroup = [this, page2, l2](const QString& Title, QComboBox*& Combo, QPushButton*& Pick,
                                            TNumberBox*& Elev, TNumberBox*& Slope) {
    auto* group = new QGroupBox(Title, page2);
    auto* grid = new QGridLayout(group);
    Combo = new QComboBox(group);
    Pick = new QPushButton(QStringLiteral("Select String on DTM View"), group);
    Elev = WizardBox(group, 2);
    Elev->setToolTip(QStringLiteral("Leave blank if string elevations are to be used."));
    Slope = WizardBox(group, 2);
    grid->addWidget(new QLabel(QStringLiteral("String"), group), 0, 0);
    grid->addWidget(Combo, 0, 1);
    grid->addWidget(Pick, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Crest Elevation"), group), 1, 0);
    grid->addWidget(Elev, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Slope"), group), 2, 0);
    grid->addWidget(Slope, 2, 1);
    Elev->installEventFilter(this);
    l2->addWidget(group);
  };
  crestGroup(QStringLiteral("Upstream Crest"), cbxUpstreamString, btnUpstreamCrest, edtUpstreamElev, edtUpstreamSlope);
  crestGroup(QStringLiteral("Downstream Crest"), cbxDownstreamString, btnDownstreamCrest, edtDownstreamElev,
             edtDownstreamSlope);
  pcData->addWidget(page2);

  // Page 3: the offset crest.
  auto* page3 = new QWidget(pcData);
  page3->setObjectName("tsOffsetSide");
  auto* offset = new QGroupBox(QStringLiteral("Offset Crest"), page3);
  auto* grid3 = new QGridLayout(offset);
  rbLeft = new QRadioButton(QStringLiteral("Left"), offset);
  rbRight = new QRadioButton(QStringLiteral("Right"), offset);
  btnSelectSide = new QPushButton(QStringLiteral("Select Side on DTM View"), offset);
  edtCrestWidth = WizardBox(offset, 2);
  grid3->addWidget(new QLabel(QStringLiteral("Offset Crest Side"), offset), 0, 0);
  grid3->addWidget(rbLeft, 0, 1);
  grid3->addWidget(rbRight, 0, 2);
  grid3->addWidget(btnSelectSide, 1, 1, 1, 2);
  grid3->addWidget(new QLabel(QStringLiteral("Crest Width"), offset), 2, 0);
  grid3->addWidget(edtCrestWidth, 2, 1);
  (new QVBoxLayout(page3))->addWidget(offset);
  pcData->addWidget(page3);

  // Page 4: generation, volumes, merge.
  auto* page4 = new QWidget(pcData);
  page4->setObjectName("tsGenerate");
  auto* l4 = new QVBoxLayout(page4);
  l4->addWidget(new QLabel(QStringLiteral("Generate Embankment"), page4));
  ProgressBar = new QProgressBar(page4);
  ProgressBar->setVisible(false);
  btnModelVolume = new QPushButton(QStringLiteral("Calculate Volume"), page4);
  btnModelMerge = new QPushButton(QStringLiteral("Merge Embankment"), page4);
  btnModelMerge->setToolTip(QStringLiteral("Merge the embankment into the base model"));
  ActivityIndicator = new QProgressBar(page4);
  // An empty range makes Qt show a moving busy bar instead of a percentage, so this bar needs no
  // values; SetActivity only shows and hides it.
  ActivityIndicator->setRange(0, 0);
  ActivityIndicator->setTextVisible(false);
  ActivityIndicator->setVisible(false);
  for (QWidget* w : {static_cast<QWidget*>(ProgressBar), static_cast<QWidget*>(btnModelVolume),
                     static_cast<QWidget*>(btnModelMerge), static_cast<QWidget*>(ActivityIndicator)})
    l4->addWidget(w);
  l4->addStretch();
  pcData->addWidget(page4);

  auto* buttons = new QHBoxLayout;
  btnPrevious = new QPushButton(QStringLiteral("&Previous"), this);
  btnNext = new QPushButton(QStringLiteral("&Next"), this);
  btnNext->setDefault(true);
  btnHelp = new QPushButton(QStringLiteral("&Help"), this);
  btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  buttons->addStretch();
  for (QPushButton* b : {btnPrevious, btnNext, btnHelp, btnCancel}) buttons->addWidget(b);
  layout->addLayout(buttons);
  // The tasks report through this wrapper by plain pointer, so both it and ProgressBar must exist
  // for as long as a task that uses them runs.
  FProgressControl = std::make_unique<TQtProgressBar>(ProgressBar);

  connect(btnNext, &QPushButton::clicked, this, [this] { TFrmData::RunCommand([this] { btnNextClick(); }); });
  connect(btnPrevious, &QPushButton::clicked, this, [this] { btnPreviousClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
  // QComboBox::activated and QLineEdit::textEdited are sent for user actions only. Code that
  // changes a combo itself has to call the handler when the embankment must follow, as
  // SetSurfaceModels does.
  connect(cbbSurfaceModel, &QComboBox::activated, this, [this] { cbbSurfaceModelChange(); });
  connect(cbxUpstreamString, &QComboBox::activated, this, [this] { cbxCrestStringChange(true); });
  connect(cbxDownstreamString, &QComboBox::activated, this, [this] { cbxCrestStringChange(false); });
  connect(btnUpstreamCrest, &QPushButton::clicked, this, [this] { btnSelectCrestClick(true); });
  connect(btnDownstreamCrest, &QPushButton::clicked, this, [this] { btnSelectCrestClick(false); });
  connect(edtUpstreamElev, &QLineEdit::textEdited, this, [this] { edtCrestElevChange(true); });
  connect(edtDownstreamElev, &QLineEdit::textEdited, this, [this] { edtCrestElevChange(false); });
  connect(edtUpstreamSlope, &QLineEdit::textEdited, this, [this] { edtCrestSlopeChange(true); });
  connect(edtDownstreamSlope, &QLineEdit::textEdited, this, [this] { edtCrestSlopeChange(false); });
  connect(rbLeft, &QRadioButton::clicked, this, [this] { FOffsetSide = wsLeft; });
  connect(rbRight, &QRadioButton::clicked, this, [this] { FOffsetSide = wsRight; });
  connect(btnSelectSide, &QPushButton::clicked, this, [this] { btnSelectSideClick(); });
  connect(btnModelMerge, &QPushButton::clicked, this, [this] { TFrmData::RunCommand([this] { btnModelMergeClick(); }); });
  connect(btnModelVolume, &QPushButton::clicked, this,
          [this] { TFrmData::RunCommand([this] { btnModelVolumeClick(); }); });
  // Each pick button is off only when the other crest alone is to be defined. With both crests
  // chosen neither condition holds and both buttons stay on.
  const auto crestChoice = [this] {
    btnDownstreamCrest->setEnabled(!rbUpstreamCrest->isChecked());
    btnUpstreamCrest->setEnabled(!rbDownstreamCrest->isChecked());
  };
  for (QRadioButton* rb : {rbDefineBothCrests, rbUpstreamCrest, rbDownstreamCrest})
    connect(rb, &QRadioButton::toggled, this, crestChoice);

  // The constructor's steps.
  SetStatus(stNone);
  // The arrays go in first: GetSurfaceData looks the base up in FSurfaceModelArray and
  // LoadCrestData looks the crests up in FStrings. Run earlier, they would find no array and clear
  // the selections.
  SetSurfaceModels(ASurfaceModels);
  SetStrings(AStrings);
  FOffsetSide = wsNone;
  edtCrestWidth->SetValue(20.0);
  GetSurfaceData();
  LoadCrestData();
  SetPage(pgBaseModelCrest);
  btnPrevious->setEnabled(false);
  crestChoice();
  // The volume settings live as long as the wizard, so a later "Calculate Volume" starts from the
  // entries of the last one. At first they stand for an incremental volume in steps of 0.5.
  FData = std::make_unique<TDataVolElev>();
  FData->FVolType = vtIncremental;
  FData->ElevIncrement = 0.5;
}

TDlgWizardEmbankment::~TDlgWizardEmbankment() { HideElevationHint(); }

int TDlgWizardEmbankment::ActivePage() const { return pcData->currentIndex(); }

// The page is switched before its preparation runs, so that the focus goes to a widget of the page
// now on top.
void TDlgWizardEmbankment::SetPage(int Page) {
  pcData->setCurrentIndex(Page);
  if (Page == pgCrest) tsCrestShow();
  if (Page == pgOffsetSide) rbLeft->setFocus();
}

// FStatus does more than grey the buttons: closeEvent refuses to close while it is not stNone and
// uses it to pick the message. Whoever sets another status must come back to stNone on each way
// out, exceptions included, or the wizard stays locked.
void TDlgWizardEmbankment::SetStatus(TStatus Value) {
  FStatus = Value;
  const bool idle = Value == stNone;
  for (QPushButton* b : {btnPrevious, btnNext, btnCancel, btnModelVolume, btnModelMerge}) b->setEnabled(idle);
  btnHelp->setEnabled(false);  // no help viewer
  // The loop above has just enabled every button in its list. The first page has nothing before
  // it, so Previous is set again from the page shown.
  if (idle) btnPrevious->setEnabled(ActivePage() != pgBaseModelCrest);
}

void TDlgWizardEmbankment::SetActivity(bool On) {
  ActivityIndicator->setVisible(On);
  ProgressBar->setVisible(On);
  if (!On) ProgressBar->setValue(0);
}

// ======== Arrays and their combo boxes

void TDlgWizardEmbankment::SetSurfaceModels(TArraySurface* Value) {
  // A null array is stored, but the combo and the base model are left as they are; RefreshLists
  // clears them at the next activation.
  FSurfaceModelArray = Value;
  if (!Value) return;
  // Signals are blocked while the list is rebuilt, and the handler is called once at the end. The
  // embankment's base thus becomes the active surface of the array, or none when the active index
  // is negative.
  const QSignalBlocker block(cbbSurfaceModel);
  cbbSurfaceModel->clear();
  cbbSurfaceModel->addItems(Value->GetStrings());
  cbbSurfaceModel->setCurrentIndex(Value->ActiveIndex());
  cbbSurfaceModelChange();
}

void TDlgWizardEmbankment::FillStringCombo(QComboBox* Combo) {
  const QSignalBlocker block(Combo);
  Combo->clear();
  if (FStrings) Combo->addItems(FStrings->GetStrings());
}

// Refills both combos and puts both crests on the first string, replacing the crests the wall data
// had. With no strings the combos go to -1 and the crests to null. LoadCrestData relies on this
// having run.
void TDlgWizardEmbankment::SetStrings(TArrayDTMString* Value) {
  FStrings = Value;
  FillStringCombo(cbxUpstreamString);
  FillStringCombo(cbxDownstreamString);
  const int count = FStrings ? FStrings->Count() : 0;
  for (QComboBox* c : {cbxUpstreamString, cbxDownstreamString}) {
    const QSignalBlocker block(c);
    c->setCurrentIndex(count > 0 ? 0 : -1);
  }
  TDTMString* first = count > 0 ? FStrings->GetDataArray(0) : nullptr;
  if (FEmbankment && FEmbankment->WallData()) {
    FEmbankment->WallData()->SetUpstreamCrest(first);
    FEmbankment->WallData()->SetDownstreamCrest(first);
  }
  // Two crests need two strings, so the choice is offered from a count of 2 on. It is not set
  // again here when strings are added later.
  rbDefineBothCrests->setEnabled(count > 1);
}

// Makes the combo show the embankment's base model, the reverse of cbbSurfaceModelChange. A base
// that is no longer in the array is dropped from the embankment too, so that the wizard does not
// go on working with a surface the list does not offer.
void TDlgWizardEmbankment::GetSurfaceData() {
  const QSignalBlocker block(cbbSurfaceModel);
  const ISurfacePtr base = FEmbankment ? FEmbankment->BaseModel() : nullptr;
  const int index = base && FSurfaceModelArray ? FSurfaceModelArray->Position(base) : -1;
  if (base && index < 0) FEmbankment->SetBaseModel(nullptr);
  cbbSurfaceModel->setCurrentIndex(index);
}

// Null when there is no embankment or no wall data, so callers test the result before using it.
// The pointer belongs to the wall data and must not be kept beyond it.
TEmbankmentStringData* TDlgWizardEmbankment::CrestData(bool Upstream) const {
  TWallData* wall = FEmbankment ? FEmbankment->WallData() : nullptr;
  if (!wall) return nullptr;
  return Upstream ? wall->UpstreamData.get() : wall->DownstreamData.get();
}

// Makes the combo show the crest in the wall data. A crest that FStrings no longer holds is set to
// null first, so the data does not keep a string that has left the list; the combo then goes to
// -1.
void TDlgWizardEmbankment::SelectCrestInCombo(bool Upstream) {
  TEmbankmentStringData* data = CrestData(Upstream);
  QComboBox* combo = Upstream ? cbxUpstreamString : cbxDownstreamString;
  const QSignalBlocker block(combo);
  const int index = data && data->Crest && FStrings ? FStrings->Position(data->Crest) : -1;
  if (data && data->Crest && index < 0) data->Crest = nullptr;
  combo->setCurrentIndex(index);
}

// Fills the crest page from the wall data. Each crest has its own try block, so an error in the
// upstream data is reported and the downstream data is still loaded.
void TDlgWizardEmbankment::LoadCrestData() {
  // While this is set, the elevation and slope handlers return at once. The slope is displayed
  // without its sign, so writing the displayed value back during loading could change the data.
  FLoading = true;
  for (const bool upstream : {true, false}) {
    TEmbankmentStringData* data = CrestData(upstream);
    if (!data) continue;
    try {
      SelectCrestInCombo(upstream);
      // A missing elevation goes to the box as NAN, which is also what edtCrestElevChange stores
      // for a blank box.
      const double elevation = data->ToeData->Elevation;
      (upstream ? edtUpstreamElev : edtDownstreamElev)->SetValue(std::isfinite(elevation) ? elevation : NAN);
      (upstream ? edtUpstreamSlope : edtDownstreamSlope)->SetValue(std::fabs(data->Slope()));
    } catch (const std::exception&) {
      ShowError(upstream ? QStringLiteral("An error occurred while setting the Upstream Data. Please check data.")
                         : QStringLiteral("An error occurred while setting the Downstream Data. Please check data."));
    }
  }
  FLoading = false;
}

// Brings combos and wall data back in line with the arrays after the document may have changed: on
// each activation of the window and after a generation. Missing arrays clear both the lists and
// what the embankment took from them.
void TDlgWizardEmbankment::RefreshLists() {
  for (const bool upstream : {true, false}) {
    QComboBox* combo = upstream ? cbxUpstreamString : cbxDownstreamString;
    TEmbankmentStringData* data = CrestData(upstream);
    if (!FStrings) {
      if (data) data->Crest = nullptr;
      const QSignalBlocker block(combo);
      combo->clear();
      continue;
    }
    // The list is rebuilt only when the number of strings differs, but the selection is looked up
    // again in either case, because a crest can have moved to another index.
    if (combo->count() != FStrings->Count()) FillStringCombo(combo);
    SelectCrestInCombo(upstream);
  }
  const QSignalBlocker block(cbbSurfaceModel);
  if (!FSurfaceModelArray) {
    if (FEmbankment) FEmbankment->SetBaseModel(nullptr);
    cbbSurfaceModel->clear();
    return;
  }
  if (cbbSurfaceModel->count() != FSurfaceModelArray->Count()) {
    cbbSurfaceModel->clear();
    cbbSurfaceModel->addItems(FSurfaceModelArray->GetStrings());
  }
  GetSurfaceData();
}

// The wizard is modeless, so strings and surfaces can be added or removed in the editor while it
// is open; coming back to it is the moment to catch up. The hint is a window of its own and would
// otherwise stay on the screen when another window takes over.
void TDlgWizardEmbankment::changeEvent(QEvent* Event) {
  if (Event->type() == QEvent::ActivationChange) {
    if (isActiveWindow())
      RefreshLists();
    else
      HideElevationHint();
  }
  QDialog::changeEvent(Event);
}

// ======== Handlers

void TDlgWizardEmbankment::cbbSurfaceModelChange() {
  if (!FEmbankment || !FSurfaceModelArray) return;
  try {
    // The combo index is used directly as the array index, so the combo must list the surfaces in
    // array order. An index of -1 clears the base.
    const int index = cbbSurfaceModel->currentIndex();
    FEmbankment->SetBaseModel(index < 0 ? nullptr : FSurfaceModelArray->GetSurface(index));
    if (index >= 0 && !FEmbankment->BaseModel())
      MessageDlg(QStringLiteral("The BaseModel could not be set\n%1 Surface Model is defined.\n"
                                "Please ensure that the selected model is valid.")
                     .arg(FSurfaceModelArray->Count()),
                 mtWarning, {mbOK});
  } catch (const std::exception&) {
    // After a failure the base is cleared, so that the tasks, which test for a base first, do not
    // run on one that was only half set.
    FEmbankment->SetBaseModel(nullptr);
    ShowError(QStringLiteral("The BaseModel could not be set"));
  }
}

// Stores the chosen string as the crest of that side. As with the surfaces, the combo index is the
// array index; -1 clears the crest without a message, while an index that yields no string clears
// it and warns.
void TDlgWizardEmbankment::cbxCrestStringChange(bool Upstream) {
  TEmbankmentStringData* data = CrestData(Upstream);
  if (!data) return;
  const int index = (Upstream ? cbxUpstreamString : cbxDownstreamString)->currentIndex();
  if (index < 0) {
    data->Crest = nullptr;
    return;
  }
  data->Crest = FStrings ? FStrings->GetDataArray(index) : nullptr;
  if (!data->Crest)
    MessageDlg((Upstream ? QStringLiteral("The Upstream Crest (String) could not be set.")
                         : QStringLiteral("The Downstream Crest (String) could not be set.")) +
                   QStringLiteral("\nPlease ensure that the selected string is in the range 1 to %1")
                       .arg(FStrings ? FStrings->Count() : 0),
               mtWarning, {mbOK});
}

// Lets the user pick a crest in the surface view. The wizard stays on top of other windows, so it
// is hidden for the pick; the status meanwhile makes closeEvent refuse.
void TDlgWizardEmbankment::btnSelectCrestClick(bool Upstream) {
  TEmbankmentStringData* data = CrestData(Upstream);
  if (!FOwner || !data) return;
  SetStatus(stSelectString);
  hide();
  // The destructor shows the wizard and resets the status on every way out, also when SelectString
  // throws. It runs after the last statement of the method, so the combo is already up to date
  // when the wizard reappears.
  struct TBack {
    TDlgWizardEmbankment* Wizard;
    ~TBack() {
      Wizard->show();
      Wizard->SetStatus(stNone);
    }
  } back{this};
  // The answer replaces the old crest even when it is null; SelectCrestInCombo then clears the
  // combo as well.
  data->Crest = FOwner->SelectString(QPoint(), false, QStringLiteral("Select String on DTM..."));
  SelectCrestInCombo(Upstream);
}

// Runs at each keystroke, so the wall data follows the text as it is typed. The number is narrowed
// to float before it is stored.
void TDlgWizardEmbankment::edtCrestElevChange(bool Upstream) {
  TEmbankmentStringData* data = CrestData(Upstream);
  if (!data || FLoading) return;
  TNumberBox* box = Upstream ? edtUpstreamElev : edtDownstreamElev;
  // A blank box: the string's own elevations.
  data->ToeData->Elevation = box->text().trimmed().isEmpty() ? NAN : static_cast<float>(box->Value());
}

// A value that is not finite is skipped, and the last usable slope stays in force while the text
// is incomplete. A blank slope has no meaning of its own, unlike a blank elevation.
void TDlgWizardEmbankment::edtCrestSlopeChange(bool Upstream) {
  TEmbankmentStringData* data = CrestData(Upstream);
  if (!data || FLoading) return;
  const double value = (Upstream ? edtUpstreamSlope : edtDownstreamSlope)->Value();
  if (std::isfinite(value)) data->SetSlope(value);
}

// Matches the interpolation object to the checked spacing option and gives it the value of that
// option's box. An object of the right class is kept and only gets the value. With "Total Number
// of Nodes" checked, 100 in its box and a TSINodeSpacing in place, a TSITotalNodeCount is made,
// put in its place and given 100.
void TDlgWizardEmbankment::NodeSpacingChange() {
  if (!FEmbankment) return;
  std::unique_ptr<TLineInterpolate> made;
  TLineInterpolate* current = FEmbankment->InterpolateData.get();
  TNumberBox* box = edtNodeSpacing;
  if (rbNodeSpacing->isChecked()) {
    if (!dynamic_cast<TSINodeSpacing*>(current)) made = std::make_unique<TSINodeSpacing>();
  } else if (rbTotalNodeCount->isChecked()) {
    box = edtTotalNodeCount;
    // typeid asks for exactly this class; a dynamic_cast would also accept an object of a class
    // derived from it and keep the wrong way of spacing. A null pointer leads to a new object in
    // all three branches.
    if (!current || typeid(*current) != typeid(TSITotalNodeCount)) made = std::make_unique<TSITotalNodeCount>();
  } else {
    box = edtNodeSegmentCount;
    if (!dynamic_cast<TSISegmentCount*>(current)) made = std::make_unique<TSISegmentCount>();
  }
  if (made) {
    // This destroys the object current points to, so current must not be used from here on.
    FEmbankment->InterpolateData = std::move(made);
    // The new object tests elevations against the base like the old one.
    FEmbankment->SetBaseModel(FEmbankment->BaseModel());
  }
  const double value = box->Value();
  if (std::isfinite(value)) FEmbankment->InterpolateData->SetSpacing(value);
}

// Enables the string, elevation and pick widgets of the crests to be defined. The slope boxes are
// left alone: a crest that ValidatePage later makes by offset is put into the wall data of the
// other side, which has its own slope.
void TDlgWizardEmbankment::tsCrestShow() {
  const bool both = rbDefineBothCrests->isChecked();
  const bool up = both || rbUpstreamCrest->isChecked();
  const bool down = both || rbDownstreamCrest->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(cbxUpstreamString), static_cast<QWidget*>(edtUpstreamElev),
                     static_cast<QWidget*>(btnUpstreamCrest)})
    w->setEnabled(up);
  for (QWidget* w : {static_cast<QWidget*>(cbxDownstreamString), static_cast<QWidget*>(edtDownstreamElev),
                     static_cast<QWidget*>(btnDownstreamCrest)})
    w->setEnabled(down);
  (up ? cbxUpstreamString : cbxDownstreamString)->setFocus();
}

// The side is judged against the one crest that was defined, so this does nothing with both crests
// chosen or before a crest is set. The wizard is hidden during the pick and shown again in the
// catch block as well, or an error would leave it out of sight.
void TDlgWizardEmbankment::btnSelectSideClick() {
  TEmbankmentStringData* data = rbUpstreamCrest->isChecked()     ? CrestData(true)
                                : rbDownstreamCrest->isChecked() ? CrestData(false)
                                                                 : nullptr;
  if (!FOwner || !data || !data->Crest) return;
  hide();
  try {
    FOffsetSide = FOwner->SelectStringSide(QPoint(), data->Crest, QStringLiteral("Click to indicate side..."));
  } catch (...) {
    show();
    throw;
  }
  show();
  if (FOffsetSide == wsLeft) rbLeft->setChecked(true);
  if (FOffsetSide == wsRight) rbRight->setChecked(true);
  edtCrestWidth->setFocus();
}

// ======== Hint of the elevation boxes

void TDlgWizardEmbankment::ShowElevationHint(QWidget* Box) {
  // Removing the old label first keeps at most one hint alive, since HintWindow can hold only one.
  HideElevationHint();
  HintWindow = new QLabel(ElevationHint, this, Qt::ToolTip);
  HintWindow->setWordWrap(true);
  HintWindow->setFixedWidth(200);
  HintWindow->setAutoFillBackground(true);
  QPalette palette = HintWindow->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
  HintWindow->setPalette(palette);
  HintWindow->adjustSize();
  const QPoint topLeft = Box->mapToGlobal(QPoint(0, 0));
  // Places the hint 15 pixels above the box, which needs the height that adjustSize has just
  // worked out. With the box at y = 400 and a hint 40 high, the hint starts at 345 and ends at
  // 385.
  HintWindow->move(topLeft.x(), topLeft.y() - 15 - HintWindow->height());
  HintWindow->show();
}

// Called from focus changes, deactivation, closing and the destructor, often with no hint showing.
// Deleting null does nothing, and resetting the pointer keeps the next call from deleting the
// label twice.
void TDlgWizardEmbankment::HideElevationHint() {
  delete HintWindow;
  HintWindow = nullptr;
}

// Watches the focus of the elevation and spacing boxes. It only looks on: the result of the base
// class is returned, so the boxes still handle their own events.
bool TDlgWizardEmbankment::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == edtUpstreamElev || Watched == edtDownstreamElev) {
    if (Event->type() == QEvent::FocusIn) ShowElevationHint(static_cast<QWidget*>(Watched));
    if (Event->type() == QEvent::FocusOut) HideElevationHint();
  } else if (Event->type() == QEvent::FocusIn) {
    // Entering a node-spacing box picks its way of spacing.
    if (Watched == edtNodeSpacing) rbNodeSpacing->setChecked(true);
    if (Watched == edtTotalNodeCount) rbTotalNodeCount->setChecked(true);
    if (Watched == edtNodeSegmentCount) rbNodeSegmentCount->setChecked(true);
  }
  return QDialog::eventFilter(Watched, Event);
}

// ======== Page flow and closing

void TDlgWizardEmbankment::btnNextClick() {
  // Validation comes first and is more than a check: leaving the crest or the offset page also
  // starts the generation. A refusal keeps the page.
  if (!ValidatePage()) return;
  const int page = ActivePage();
  if (page == pgGenerate) {
    done(mrOk);
    return;
  }
  // With both crests defined there is nothing to offset, so the crest page leads straight to
  // generation; with one crest it leads to the offset page. btnPreviousClick takes the same
  // shortcut backwards.
  const int next = page == pgCrest && rbDefineBothCrests->isChecked() ? pgGenerate : page + 1;
  SetPage(next);
  if (next == pgGenerate) btnNext->setText(QStringLiteral("Finish"));
  btnPrevious->setEnabled(true);
}

void TDlgWizardEmbankment::btnPreviousClick() {
  const int page = ActivePage();
  if (page != pgBaseModelCrest)
    SetPage(page == pgGenerate && rbDefineBothCrests->isChecked() ? pgCrest : page - 1);
  btnNext->setText(QStringLiteral("Next"));
  btnPrevious->setEnabled(ActivePage() != pgBaseModelCrest);
}

// Decides whether the current page may be left and does the work that leaving it calls for. For
// two crests, True means that the generation has started, not that it is finished: the surface
// arrives later through the finishing step of the task.
bool TDlgWizardEmbankment::ValidatePage() {
  const int page = ActivePage();
  if (page == pgCrest) {
    if (rbDefineBothCrests->isChecked()) return GenerateEmbankment();
    if (rbUpstreamCrest->isChecked() && !(CrestData(true) && CrestData(true)->Crest)) {
      MessageDlg(QStringLiteral("An upstream crest must be defined."), mtError, {mbOK});
      return false;
    }
    if (rbDownstreamCrest->isChecked() && !(CrestData(false) && CrestData(false)->Crest)) {
      MessageDlg(QStringLiteral("A downstream crest must be defined."), mtError, {mbOK});
      return false;
    }
    return true;
  }
  if (page == pgOffsetSide) {
    if (FOffsetSide == wsNone || FOffsetSide == wsOn) {
      MessageDlg(QStringLiteral("A valid offset side is required (to the left or to the right of the string)."),
                 mtError, {mbOK});
      return false;
    }
    const double width = edtCrestWidth->Value();
    // Written as a negated comparison so that NAN is refused together with zero and negative
    // widths; "width <= 0" would let NAN through.
    if (!(width > 0)) {
      MessageDlg(QStringLiteral("A valid offset distance is required."), mtError, {mbOK});
      edtCrestWidth->setFocus();
      return false;
    }
    // The defined crest is the source and the parallel string becomes the crest of the opposite
    // side. With the upstream crest defined, the result goes into the downstream data.
    const bool upstream = rbUpstreamCrest->isChecked();
    TEmbankmentStringData* defined = CrestData(upstream);
    TDTMString* parallel = defined && defined->Crest && FStrings
                               ? FStrings->AddParallel(*defined->Crest, FOffsetSide, width)
                               : nullptr;
    if (!parallel) {
      MessageDlg(QStringLiteral("The parallel crest string could not be generated."), mtError, {mbOK});
      return false;
    }
    if (FOwner) FOwner->GetListBoxItems();
    CrestData(!upstream)->Crest = parallel;
    // AddParallel has made the string list longer, so both combos are refilled before the crests
    // are looked up in them. Refilling loses the selection, hence the two calls that follow.
    FillStringCombo(cbxUpstreamString);
    FillStringCombo(cbxDownstreamString);
    SelectCrestInCombo(true);
    SelectCrestInCombo(false);
    GenerateEmbankment();
    return true;
  }
  return true;
}

void TDlgWizardEmbankment::reject() {
  // Esc while a task binds the cancel question asks it instead.
  if (CancelOp.IsInitialised()) {
    CancelOp.Confirm();
    return;
  }
  // Goes through close() and not QDialog::reject(), so that closeEvent can refuse while a pick or
  // a task is running.
  close();
}

void TDlgWizardEmbankment::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(Event);
}

// The event is always ignored and the dialog hidden by hand, so closing never destroys the wizard
// here; its owner decides how long it lives.
void TDlgWizardEmbankment::closeEvent(QCloseEvent* Event) {
  Event->ignore();
  // Indexed by FStatus, so the texts must stay in the order of TStatus. The empty first entry
  // belongs to stNone, which never gets as far as the message.
  static const QString why[] = {QString(), QStringLiteral("System waiting for command: Select String."),
                                QStringLiteral("Please wait for the embankment to be generated."),
                                QStringLiteral("Merging models..."), QStringLiteral("Calculating TIN Volume...")};
  if (FStatus != stNone) {
    MessageDlg(why[FStatus], mtInformation, {mbOK});
    return;
  }
  HideElevationHint();
  // A result that was already set is kept; only a dialog closed without one counts as cancelled.
  if (result() == 0) setResult(mrCancel);
  hide();
}

// ======== Tasks

bool TDlgWizardEmbankment::GenerateEmbankment() {
  // Verifies the data and, if it holds, starts the generation in a task and returns True without
  // waiting for it. Otherwise the findings are shown in this dialog, which stays open beside the
  // wizard so that the user can correct the entries while reading them.
  auto* errors = new TDlgError(this);
  if (FEmbankment) {
    TVerifyNode root;
    const int severity = FEmbankment->Verify(&root);
    // Only severity 2 stops the generation. Any lower result goes ahead, and its findings are not
    // shown.
    if (severity != 2) {
      delete errors;
      SetActivity(true);
      SetStatus(stGeneratingEmbankment);
      // The task works on local copies and shared pointers, not on the wizard's members. The
      // surface crosses from the worker to the finishing step in made, and self turns null if the
      // wizard is destroyed before that step.
      const std::shared_ptr<TEmbankment> embankment = FEmbankment;
      auto made = std::make_shared<ISurfacePtr>();
      QPointer<TDlgWizardEmbankment> self(this);
      TFrmSurface* form = FOwner;
      TArraySurface* surfaces = FSurfaceModelArray;
      const std::shared_ptr<int> tasks = FTasks;
      std::vector<ISurfacePtr> busy;
      if (embankment->BaseModel()) busy.push_back(embankment->BaseModel());
      // The wizard cannot close while it generates, so its bar outlives
      // the task. It is set up here: the worker never waits for this thread.
      const IUpdateUIPtr progress = std::make_shared<TUpdateUIThread>(FProgressControl.get(), nullptr, nullptr);
      progress->Initialise(QStringLiteral("Generating Embankment..."), 0, 100);
      // Counts the running tasks. The counter is shared, so the finishing step can still decrement
      // it without the wizard; the catch block does so when the start fails.
      ++*tasks;
      try {
        form->RunSurfaceTaskWork(
            busy, TFrmSurface::EmbankmentCancelQuestion,
            // The worker builds the wall into a surface nobody else sees; a
            // cancelled generation answers none.
            [embankment, made, progress](std::atomic<bool>& Cancel) {
              *made = embankment->GenerateEmbankment(embankment->WallData(), progress, &Cancel);
            },
            // The UI thread gives it to the document and the view.
            [self, form, surfaces, made, progress, tasks] {
              --*tasks;
              progress->Finalise();
              if (*made) {
                (*made)->SetDataChanged(true);
                if (surfaces) surfaces->Add(*made);
                // The surface's graphics data is set up with OpenGL, which needs the view's
                // context to be current, so this has to come before glSetData.
                form->GLView->MakeCurrent();
                (*made)->glSetData();
                form->RDDTM->AddGraphData(*made);
                form->SetSurfaceLists();
                form->SetDataChanged(true);
                form->Repaint();
              }
              // The document has its surface by now whether or not the wizard still exists; only
              // the wizard's own state depends on self. A cancelled run leaves the earlier
              // FEmbankmentModel in place.
              if (self) {
                if (*made) self->FEmbankmentModel = *made;
                self->SetStatus(stNone);
                self->SetActivity(false);
                self->RefreshLists();
              }
            });
      } catch (...) {
        --*tasks;
        SetStatus(stNone);
        SetActivity(false);
        throw;
      }
      return true;
    }
    auto* top = new QTreeWidgetItem(errors->tvError);
    top->setText(0, QStringLiteral("Embankment:"));
    // The findings hang below one top item, which is expanded when the dialog is shown. Without an
    // embankment there is nothing to verify and the tree stays empty.
    AddVerifyItems(root, top, style());
  }
  MessageDlg(QStringLiteral("The embankment could not be generated due to data errors."), mtError, {mbOK});
  errors->show();
  errors->tvError->expandAll();
  return false;
}

// Merges the generated wall into the base surface. It needs both, so it does nothing until a
// generation has delivered a surface.
void TDlgWizardEmbankment::btnModelMergeClick() {
  if (!FEmbankment || !FEmbankment->BaseModel() || !FEmbankmentModel) return;
  SetActivity(true);
  SetStatus(stMerge);
  const ISurfacePtr base = FEmbankment->BaseModel();
  const ISurfacePtr wall = FEmbankmentModel;
  const IUpdateUIPtr progress = std::make_shared<TUpdateUIThread>(FProgressControl.get(), nullptr, nullptr);
  QPointer<TDlgWizardEmbankment> self(this);
  TFrmSurface* form = FOwner;
  const std::shared_ptr<int> tasks = FTasks;
  ++*tasks;
  try {
    // The base is changed in place. No cancel question is passed and the worker does not read its
    // cancel flag. Both surfaces are named as in use by the task, and the captured pointers keep
    // them alive until it ends.
    form->RunSurfaceTaskWork(
        {base, wall}, {},
        [base, wall, progress](std::atomic<bool>&) {
          base->Merge(mtAll, wall.get(), progress);
          base->SetDataChanged(true);
        },
        [self, form, base, progress, tasks] {
          --*tasks;
          progress->Finalise();
          form->GLView->MakeCurrent();
          base->glSetData();
          form->SetDataChanged(true);
          form->Repaint();
          form->FinaliseProgress();
          if (self) {
            self->SetStatus(stNone);
            self->SetActivity(false);
          }
        });
  } catch (...) {
    --*tasks;
    SetStatus(stNone);
    SetActivity(false);
    throw;
  }
}

void TDlgWizardEmbankment::btnModelVolumeClick() {
  TDlgVolElevData dialog(FData.get(), this);
  // ExecuteDialog, when set, answers in place of the modal loop; everything after it treats both
  // answers alike.
  const int answer = ExecuteDialog ? ExecuteDialog(dialog) : dialog.exec();
  if (answer != QDialog::Accepted) return;
  if (FData->VolType() == vtFinal) {
    RunVolumeFinal();
    return;
  }
  // The order matters: RunVolumeIncremental takes entry 0 as the wall and entry 1 as the base.
  // Both are set again for each run because either can have changed since the last one, and Valid
  // is asked only afterwards.
  FData->Surface[0] = FEmbankmentModel;
  FData->Surface[1] = FEmbankment ? FEmbankment->BaseModel() : nullptr;
  if (FData->Valid()) RunVolumeIncremental();
}

void TDlgWizardEmbankment::RunVolumeFinal() {
  if (!FEmbankment || !FEmbankment->BaseModel() || !FEmbankmentModel) return;
  SetActivity(true);
  SetStatus(stCalculatingVolume);
  const ISurfacePtr base = FEmbankment->BaseModel();
  const ISurfacePtr wall = FEmbankmentModel;
  auto elevations = std::make_shared<std::vector<double>>();
  const std::vector<double> limits = wall->ElevationLimits();
  // The final volume is taken at one elevation, the second of the wall's limits. If that is
  // missing or not finite, the list stays empty and TINVolume gets no elevation.
  if (limits.size() > 1 && std::isfinite(limits[1])) elevations->push_back(limits[1]);
  auto results = std::make_shared<std::vector<std::unique_ptr<TFillData>>>();
  const IUpdateUIPtr progress = std::make_shared<TUpdateUIThread>(FProgressControl.get(), nullptr, nullptr);
  QPointer<TDlgWizardEmbankment> self(this);
  const std::shared_ptr<int> tasks = FTasks;
  ++*tasks;
  try {
    FOwner->RunSurfaceTaskWork(
        {base, wall}, TFrmSurface::VolumeCancelQuestion,
        [base, wall, elevations, results, progress](std::atomic<bool>&) {
          *results = wall->TINVolume(*elevations, base.get(), progress);
        },
        [self, results, progress, tasks] {
          --*tasks;
          progress->Finalise();
          // The result is shown in a dialog over the wizard, so without the wizard it is dropped.
          // The counter and the progress have been settled before this test, as they must be in
          // either case.
          if (!self) return;
          self->ProgressBar->setValue(0);
          self->SetStatus(stNone);
          self->SetActivity(false);
          if (!results->empty() && results->back()) TDlgVolume::ShowVolume(*results->back(), self);
        });
  } catch (...) {
    --*tasks;
    SetStatus(stNone);
    SetActivity(false);
    throw;
  }
}

// Computes cut and fill for a series of elevations. Unlike the other tasks it leaves the wizard's
// status alone, so the wizard can be closed during the run; that is why the finishing step uses
// the form and not the wizard.
void TDlgWizardEmbankment::RunVolumeIncremental() {
  if (!FData || !FData->Valid()) return;
  // Copies: the run keeps what it needs should the wizard go meanwhile.
  const ISurfacePtr wall = FData->Surface[0];
  const ISurfacePtr base = FData->Surface[1];
  // A copy of the levels, since FData can be edited for another run while this one is working.
  auto elevations = std::make_shared<std::vector<double>>(FData->GetElevations());
  auto results = std::make_shared<std::vector<std::unique_ptr<TFillData>>>();
  const std::shared_ptr<TEmbankment> embankment = FEmbankment;
  TFrmSurface* form = FOwner;
  // The editor's own bar: it outlives the wizard.
  const IUpdateUIPtr progress = form->GetUpdateUI(true, nullptr);
  const std::shared_ptr<int> tasks = FTasks;
  ++*tasks;
  try {
    form->RunSurfaceTaskWork(
        {wall, base}, TFrmSurface::VolumeCancelQuestion,
        [wall, base, elevations, results, progress, embankment](std::atomic<bool>&) {
          *results = wall->TINVolume(*elevations, base.get(), progress);
        },
        [form, elevations, results, progress, tasks] {
          --*tasks;
          progress->Finalise();
          // A curve needs at least two points, so a run that delivered fewer results shows
          // nothing.
          if (results->size() < 2) return;
          std::vector<const TFillData*> fills;
          for (const auto& f : *results) fills.push_back(f.get());
          // Pairs each result with the level at the same index. If 12 levels were asked for and 8
          // results came back, the span covers the first 8. There must never be more results than
          // levels, or the span would reach past the end of the vector.
          const std::span<const double> levels(elevations->data(), fills.size());
          auto cut = std::make_unique<TVolElevCurve>();
          auto fill = std::make_unique<TVolElevCurve>();
          cut->AddCutData(levels, fills);
          fill->AddFillData(levels, fills);
          // The curves pass into the ownership of the form. The pointers in fills belong to
          // results and are needed only up to this point.
          form->ShowCutFill(std::move(cut), std::move(fill));
        });
  } catch (...) {
    // Only the counter has to be put back here, because this method has set neither a status nor
    // the activity bars.
    --*tasks;
    throw;
  }
}
