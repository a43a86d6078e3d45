/*
 * Asks for the settings of a set of cross sections and shows finished sections one at a time in a
 * graph window that can save and reopen them. The dialog edits the caller's data in place and
 * writes to it only after its checks pass. The window owns the section array, while the base class
 * and the renderer hold plain pointers into it. Whoever replaces or frees the array must therefore
 * first empty the renderer and call SetDataArray(nullptr). After a change, SelectSections refills
 * the list and ShowActiveSection redraws the plot.
 */
#include "forms/surface/FrmXSection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QVBoxLayout>
#include <QApplication>

#include "core/FileVerify.h"
#include "core/Platform.h"
#include "core/Stream.h"
#include "core/ui/NumberBox.h"
#include "geometry/ListNode3DLine.h"
#include "render/GLRender2D.h"
#include "surface/CrossSection.h"
#include "surface/XSectionFile.h"
#include "views/View.h"

// ======== TDlgXSectionData

namespace xsection_dialog {

TNumberBox* OffsetBox(QWidget* Parent) {
  auto* box = new TNumberBox(Parent);
  box->SetDecimals(2);
  box->SetDisplayFormat(QStringLiteral("#,##0.00"));
  // The starting 100 remains only when the dialog gets no data; otherwise SetData replaces it.
  box->SetValue(100);
  return box;
}

}  // namespace xsection_dialog

TDlgXSectionData::TDlgXSectionData(QWidget* AOwner, TListNode3DLine* AAlignment, TXSectionData* AData,
                                   TArraySurface* Surfaces)
    : TDlgSurface(AOwner, Surfaces) {
  setWindowTitle(QStringLiteral("Cross Section Data"));
  // Relies on TDlgSurface having installed a QVBoxLayout. The fields are inserted at index 0,
  // above what the base class placed there.
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  auto* form = new QFormLayout;
  edtOffsetLeft = xsection_dialog::OffsetBox(this);
  edtOffsetRight = xsection_dialog::OffsetBox(this);
  edtSpacing = xsection_dialog::OffsetBox(this);
  edtSpacingMin = xsection_dialog::OffsetBox(this);
  form->addRow(QStringLiteral("Left Offset"), edtOffsetLeft);
  form->addRow(QStringLiteral("Right Offset"), edtOffsetRight);
  form->addRow(QStringLiteral("Spacing"), edtSpacing);
  form->addRow(QStringLiteral("Minimum Spacing"), edtSpacingMin);
  chkAddToDTM = new QCheckBox(QStringLiteral("Add Sections Strings to Surface"), this);
  chkAddVertices = new QCheckBox(QStringLiteral("Add Vertex Sections"), this);
  chkAddVertexLast = new QCheckBox(QStringLiteral("Add End Vertex Section"), this);
  for (QCheckBox* box : {chkAddToDTM, chkAddVertices, chkAddVertexLast}) {
    box->setChecked(true);
    form->addRow(box);
  }
  layout->insertLayout(0, form);
  connect(chkAddVertices, &QCheckBox::clicked, this, [this] { chkAddVerticesClick(); });
  // An alignment already in the data wins; the argument only fills an empty one. This is written
  // at once, so it remains even if the dialog is cancelled.
  if (AData) AData->Alignment = AData->Alignment ? AData->Alignment : AAlignment;
  SetData(AData);
}

// Only an open alignment has an end vertex of its own to ask for. Without data or alignment the
// answer is false.
bool TDlgXSectionData::AlignmentOpen() const { return FData && FData->Alignment && !FData->Alignment->Closed(); }

void TDlgXSectionData::SetData(TXSectionData* Value) {
  FData = Value;
  if (!FData) return;
  chkAddToDTM->setChecked(FData->AddToDTM);
  chkAddVertices->setChecked(FData->AddVertices);
  const bool open = AlignmentOpen();
  // With vertex sections on an open alignment the end box is ticked but locked. With only the end
  // section wanted it is ticked and free, and on a closed alignment it is clear and locked. It is
  // set here because setChecked does not emit clicked, so chkAddVerticesClick does not run.
  chkAddVertexLast->setChecked((FData->AddVertices || FData->AddVertexLast) && open);
  chkAddVertexLast->setEnabled(!chkAddVertices->isChecked() && open);
  edtOffsetLeft->SetValue(FData->OffsetLeft);
  edtOffsetRight->SetValue(FData->OffsetRight);
  edtSpacing->SetValue(FData->Spacing);
  edtSpacingMin->SetValue(FData->SpacingMin);
}

// Clearing the vertex box leaves the end box ticked as it was and, on an open alignment, frees it
// for the user.
void TDlgXSectionData::chkAddVerticesClick() {
  const bool open = AlignmentOpen();
  // Vertex sections include the end vertex: the separate box only matters
  // without them.
  if (chkAddVertices->isChecked()) chkAddVertexLast->setChecked(open);
  chkAddVertexLast->setEnabled(!chkAddVertices->isChecked() && open);
}

void TDlgXSectionData::accept() {
  if (!FData) return QDialog::accept();
  const float left = static_cast<float>(edtOffsetLeft->Value());
  const float right = static_cast<float>(edtOffsetRight->Value());
  // The offsets are refused first, and then nothing after them is stored
  // (a refused request must not leave half of the new entries behind).
  if (!(left + right > 0)) {
    MessageDlg(QStringLiteral("The sum of the Left and Right Offsets must exceed zero"), mtError, {mbOK});
    edtOffsetLeft->setFocus();
    return;
  }
  const float spacing = static_cast<float>(edtSpacing->Value());
  if (!(spacing > 0)) {
    MessageDlg(QStringLiteral("The X-Section Spacing must be greater than zero"), mtWarning, {mbOK});
    edtSpacing->setFocus();
    return;
  }
  // Both checks have passed, so storing starts here; a refusal above leaves the data as it was and
  // the dialog open.
  FData->OffsetLeft = left;
  FData->OffsetRight = right;
  FData->Spacing = spacing;
  FData->SpacingMin = static_cast<float>(edtSpacingMin->Value());
  FData->AddToDTM = chkAddToDTM->isChecked();
  FData->AddVertices = chkAddVertices->isChecked();
  // Vertex sections imply the end section, so the flag is stored as true with them even when the
  // box is clear for a closed alignment.
  FData->AddVertexLast = chkAddVertexLast->isChecked() || FData->AddVertices;
  FData->Distance = 0;
  FData->Chainage = 0;
  QDialog::accept();
}

// Runs the dialog and returns the chosen surface, or null when cancelled. The other entries come
// back through Data.
ISurfacePtr TDlgXSectionData::Surface(TListNode3DLine* Alignment, TXSectionData* Data, TArraySurface* Surfaces) {
  TDlgXSectionData dialog(QApplication::activeWindow(), Alignment, Data, Surfaces);
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  return dialog.FmeSurface->GetSurface();
}

// ======== TFrmXSection

namespace xsection_form {

// Wraps a plain pointer without ownership: sharing with an empty shared_ptr means nothing is
// counted or deleted. The object must outlive its stay in the renderer.
std::shared_ptr<IRender> Unowned(IRender* Render) { return std::shared_ptr<IRender>(std::shared_ptr<IRender>(), Render); }

// Working state and progress of one file operation, ended also on failure.
class TXSectionWork {
 public:
  TXSectionWork(TFrmData& Form, const QString& Status, int64_t Steps) : FForm(Form) {
    FForm.SetWorking(true);
    FForm.InitialiseProgress(Status);
    // The bar counts in int, so larger totals are capped: 3,000,000,000 bytes become 2,147,483,647
    // steps.
    FForm.InitialiseProgressBar(0, static_cast<int>(std::min<int64_t>(Steps, INT32_MAX)));
  }
  ~TXSectionWork() {
    FForm.FinaliseProgress();
    FForm.SetWorking(false);
  }
  TXSectionWork(const TXSectionWork&) = delete;
  TXSectionWork& operator=(const TXSectionWork&) = delete;

 private:
  TFrmData& FForm;
};

}  // namespace xsection_form

// A null argument is replaced by an empty array, so FXSections is set until DisposeObjects
// releases it.
TFrmXSection::TFrmXSection(std::unique_ptr<TXSectionArray> ASections, QWidget* AOwner)
    : TFrm2DGraph(AOwner), FXSections(ASections ? std::move(ASections) : std::make_unique<TXSectionArray>()) {
  setWindowTitle(QStringLiteral("Cross Section"));
  setAttribute(Qt::WA_DeleteOnClose);
}

// The renderer and base class let go of the sections here because FXSections is destroyed right
// after this body, before the base class destructor runs. The context is made current for any GL
// objects that are freed.
TFrmXSection::~TFrmXSection() {
  StopStatusCoOrds();
  if (GLView) GLView->MakeCurrent();
  if (RD2D) RD2D->RemoveAllData();
  SetDataArray(nullptr);
}

void TFrmXSection::Construct() {
  TFrm2DGraph::Construct();
  // A section that is already active is kept; the first is chosen only when none is.
  if (FXSections->Count() > 0 && FXSections->ActiveIndex() < 0) FXSections->SetActiveIndex(0);
  SelectSections();
  ShowActiveSection();
}

QString TFrmXSection::GetDefaultExt() { return QStringLiteral("xsc"); }

QString TFrmXSection::GetOpenFilter() { return QStringLiteral("Vesk Cross Section File|*.xsc|All Files|*.*|"); }

QString TFrmXSection::GetEnvironmentName() { return QStringLiteral("Vesk X-Section"); }

void TFrmXSection::DisposeObjects() {
  if (GLView) GLView->MakeCurrent();
  if (RD2D) RD2D->RemoveAllData();
  SetDataArray(nullptr);
  // Freed only after the renderer and base class have dropped their pointers. From here FXSections
  // is null, which is why other methods test it.
  FXSections.reset();
  TFrm2DGraph::DisposeObjects();
}

void TFrmXSection::SelectSections() {
  if (!FXSections) return;
  if (FXSections->Count() == 0) {
    SetDataArray(nullptr);
    SetDataList(nullptr);
    return;
  }
  SetDataArray(FXSections.get());
  // The list must be filled before its index is set, because a combo box cannot select an entry it
  // does not have.
  GetListBoxItems();
  cbxList->setCurrentIndex(FXSections->ActiveIndex());
}

// Clears the plot and draws the active section alone, so without one the plot is left empty.
void TFrmXSection::ShowActiveSection() {
  if (!RD2D || !GLView) return;
  GLView->MakeCurrent();
  RD2D->RemoveAllData();
  TSectionLine* profile =
      FXSections && FXSections->ActiveIndex() >= 0 ? FXSections->GetDataArray(FXSections->ActiveIndex()) : nullptr;
  if (profile) {
    RD2D->AddGraphData(xsection_form::Unowned(profile));
    // Only a profile that offers axis labels sets them.
    if (auto* titles = dynamic_cast<IAxisLabelData*>(profile)) RD2D->SetAxisLabelData(titles);
    RD2D->ZoomExtents();
  }
  Repaint();
}

void TFrmXSection::SetDataList(IListDataEdit* Value) {
  TFrm2DGraph::SetDataList(Value);
  ShowActiveSection();
}

void TFrmXSection::cbxListChange() {
  // The base class handles the change first, since the redraw takes whichever section is active at
  // that moment.
  TFrm2DGraph::cbxListChange();
  ShowActiveSection();
}

bool TFrmXSection::FileSave(TFileVersion Version, const QString& FileName) {
  // Tested before the stream is opened, so without sections no file is created.
  if (!FXSections) return false;
  TFileStream stream(FileName, TFileMode::fmCreate);
  xsection_form::TXSectionWork work(*this, QStringLiteral("Saving Cross Section File: ") + FileName,
                                    FXSections->DataCount());
  TXSectionFile::Write(stream, *FXSections, Version, GetUpdateUI(false, nullptr));
  return true;
}

bool TFrmXSection::FileOpen(const QString& FileName) {
  TFileStream stream(FileName, TFileMode::fmOpenRead);
  TFileVersion version;
  // Checked before anything is cleared, so an invalid file leaves the present sections on show.
  if (!TXSectionFile::Verify(stream, version)) {
    MessageDlg(QStringLiteral("The file is not a valid cross section file."), mtError, {mbOK});
    return false;
  }
  // The window is brought to a consistent state whether or not the read
  // completes; a damaged file then raises to the caller.
  struct TShowRead {
    TFrmXSection& Form;
    ~TShowRead() {
      if (Form.GLView) Form.GLView->MakeCurrent();
      if (Form.RD2D) Form.RD2D->RemoveAllData();
      // The first section becomes active, or -1 when nothing was read.
      Form.FXSections->SetActiveIndex(Form.FXSections->Count() > 0 ? 0 : -1);
      Form.SelectSections();
      Form.RefreshDataGrid();
      Form.ShowActiveSection();
    }
  };
  xsection_form::TXSectionWork work(*this, QStringLiteral("Opening Cross Section File: ") + FileName, stream.Size());
  if (GLView) GLView->MakeCurrent();
  if (RD2D) RD2D->RemoveAllData();
  // The old array is destroyed by the assignment below, so the renderer and base class must have
  // let go of it by now.
  SetDataArray(nullptr);
  FXSections = std::make_unique<TXSectionArray>();
  // Created after the new array is in place and before reading, so sections read before a failure
  // are shown too. It ends before the progress does.
  TShowRead show{*this};
  TXSectionFile::Read(stream, version, *FXSections, GetUpdateUI(false, nullptr));
  // Reached only after a complete read, so a damaged file does not change the caption.
  SetCaptionFileName(FileName);
  return true;
}
