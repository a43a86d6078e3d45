// The long-section window: its sections, files and the "Copy Alignment"
// item.
#include "views/FrmSection.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QMenu>

#include "core/FileData.h"
#include "core/Platform.h"
#include "core/Stream.h"
#include "render/GLRender2D.h"
#include "views/View.h"

namespace {
// The aliasing constructor with an empty owner gives a pointer that can be dereferenced but never
// deletes. The section keeps ownership of its profile, so the graph has to drop this pointer
// before the section is freed.
std::shared_ptr<IRender> UnownedProfile(IRender* Render) { return std::shared_ptr<IRender>(std::shared_ptr<IRender>(), Render); }

// The working state, status and progress of one file operation; cleared
// also when the operation raises.
class TSectionWork {
 public:
  // Steps is capped because the progress bar counts in int: a stream of 3221225472 bytes gives
  // 2147483647 steps, where a plain cast would turn negative.
  TSectionWork(TFrmData& Form, const QString& Status, int64_t Steps) : FForm(Form) {
    FForm.SetWorking(true);
    FForm.InitialiseProgress(Status);
    FForm.InitialiseProgressBar(0, static_cast<int>(std::min<int64_t>(Steps, INT32_MAX)));
  }
  // Runs during stack unwinding too, and undoes the constructor's steps in reverse: progress
  // first, then the working state.
  ~TSectionWork() {
    FForm.FinaliseProgress();
    FForm.SetWorking(false);
  }
  TSectionWork(const TSectionWork&) = delete;
  TSectionWork& operator=(const TSectionWork&) = delete;

 private:
  TFrmData& FForm;
};
}  // namespace

// WA_DeleteOnClose makes Qt delete the window once it closes, so it must live on the heap and no
// pointer to it may be used after that.
TFrmSection::TFrmSection(QWidget* AOwner) : TFrm2DGraph(AOwner) {
  setWindowTitle(QStringLiteral("Long Section"));
  setAttribute(Qt::WA_DeleteOnClose);
}

// The graph and the base form still point into the sections here. Both are detached in the body,
// because FArraySection is destroyed as soon as the body ends. The null checks allow for a view or
// renderer that does not exist.
TFrmSection::~TFrmSection() {
  StopStatusCoOrds();
  if (GLView) GLView->MakeCurrent();
  if (RD2D) RD2D->RemoveAllData();
  SetDataArray(nullptr);
}

void TFrmSection::Construct() {
  TFrm2DGraph::Construct();
  FArraySection = std::make_unique<TArraySection>();
  SetDataArray(FArraySection.get());
  mniCopyAlignment = pmDataGrid->addAction(QStringLiteral("Copy Alignment"));
  connect(mniCopyAlignment, &QAction::triggered, this, [this] { RunCommand([this] { mniCopyAlignmentClick(); }); });
}

QString TFrmSection::GetDefaultExt() { return QStringLiteral("vskalsc"); }

// Same order as in the destructor: the GL context is made current, the graph lets go of the
// profiles, the form lets go of the list, and only then are the sections freed.
void TFrmSection::DisposeObjects() {
  if (GLView) GLView->MakeCurrent();
  if (RD2D) RD2D->RemoveAllData();
  SetDataArray(nullptr);
  FArraySection.reset();
  TFrm2DGraph::DisposeObjects();
}

QString TFrmSection::GetOpenFilter() {
  return QStringLiteral("Vesk Sections|*.vskalsc|Vesk Section|*.vsklsc|Vesk Section|*.lsc|All Files|*.*|");
}

QString TFrmSection::GetEnvironmentName() { return QStringLiteral("Vesk Long Section"); }

// A window without a section list answers True; otherwise the list itself decides.
bool TFrmSection::HasAlignment(const TListNode3DLine& Line) const { return !FArraySection || FArraySection->Aligned(Line); }

void TFrmSection::mniCopyAlignmentClick() {
  if (TSection* section = FArraySection ? FArraySection->ActiveSection() : nullptr) section->ClipboardCopy();
}

// Also attaches FArraySection to the form again, which is needed after ClearSections has detached
// it or a read has replaced it. With no sections the chooser's index is left alone.
void TFrmSection::SelectActiveSection() {
  SetDataArray(FArraySection.get());
  GetListBoxItems();
  if (FArraySection->Count() > 0) cbxList->setCurrentIndex(FArraySection->GetActiveIndex());
}

void TFrmSection::AddSection(std::unique_ptr<TSection> Section) {
  if (!Section || !FArraySection) return;
  GLView->MakeCurrent();
  // Kept because Section is empty after the move, while the profile is still needed for drawing.
  TSection* section = Section.get();
  FArraySection->Add(std::move(Section));
  // The new section is last: added to two existing ones, it becomes active at index 2.
  FArraySection->SetActiveIndex(FArraySection->Count() - 1);
  SelectActiveSection();
  RD2D->AddGraphData(UnownedProfile(section->Section()));
  if (auto* titles = dynamic_cast<IAxisLabelData*>(section->Section())) RD2D->SetAxisLabelData(titles);
  RD2D->ZoomExtents();
  Repaint();
}

// Detaches the form and the graph before the sections are freed, so neither is left with a
// dangling pointer. FArraySection must exist; it stays as an empty list.
void TFrmSection::ClearSections() {
  GLView->MakeCurrent();
  SetDataArray(nullptr);
  RD2D->RemoveAllData();
  FArraySection->RemoveAll();
  GLView->SetView();
}

bool TFrmSection::FileOpen(const QString& FileName) {
  TSectionFile::TKind kind;
  TFileVersion version;
  {
    // The inner block closes the stream before the text import below opens the same file by name.
    TFileStream stream(FileName, TFileMode::fmOpenRead);
    kind = TSectionFile::Kind(stream, version);
    switch (kind) {
      case TSectionFile::skSection:
        ReadSection(stream, version, FileName);
        break;
      case TSectionFile::skArray:
        ReadSectionArray(stream, version, FileName);
        break;
      case TSectionFile::skRefused:
        // A section file of a version this program cannot read: the user was
        // told why; it is not text to import.
        return false;
      case TSectionFile::skNone:
        break;
    }
  }
  if (kind != TSectionFile::skNone) {
    SetCaptionFileName(FileName);
    return true;
  }
  MessageDlg(QStringLiteral("The file is not a valid long section file"), mtError, {mbOK});
  return TFrm2DGraph::FileOpen(FileName);
}

void TFrmSection::ReadSection(TStream& Stream, TFileVersion Version, const QString& FileName) {
  std::unique_ptr<TSection> section;
  {
    TSectionWork work(*this, QStringLiteral("Opening Section: ") + FileName, Stream.Size());
    try {
      // The section is read completely before the window is touched, so a failed read adds nothing
      // and the sections already shown remain.
      section = TSectionFile::ReadSection(Stream, Version, GetUpdateUI(false, nullptr));
    } catch (...) {
      RefreshDataGrid();
      throw;
    }
  }
  AddSection(std::move(section));
  RefreshDataGrid();
}

void TFrmSection::ReadSectionArray(TStream& Stream, TFileVersion Version, const QString& FileName) {
  TSectionWork work(*this, QStringLiteral("Opening Section: ") + FileName, Stream.Size());
  // The old sections go before the read starts, so a file that fails to read leaves an empty
  // window.
  ClearSections();
  try {
    // Assigned only when the read succeeds. If it raises, FArraySection is still the emptied list,
    // and the handler attaches that one again.
    FArraySection = TSectionFile::ReadSectionArray(Stream, Version, GetUpdateUI(false, nullptr));
  } catch (...) {
    SelectActiveSection();
    RefreshDataGrid();
    throw;
  }
  GLView->MakeCurrent();
  // Every profile is drawn, but the axis titles come from the active section alone.
  for (int k = 0; k < FArraySection->Count(); ++k) RD2D->AddGraphData(UnownedProfile(FArraySection->GetDataArray(k)->Section()));
  if (TSection* active = FArraySection->ActiveSection())
    if (auto* titles = dynamic_cast<IAxisLabelData*>(active->Section())) RD2D->SetAxisLabelData(titles);
  SelectActiveSection();
  RefreshDataGrid();
  RD2D->ZoomExtents();
  Repaint();
}

bool TFrmSection::FileSave(TFileVersion Version, const QString& FileName) {
  // Only the text after the last dot counts: "road.v2.LSC" gives "lsc" and is saved as a single
  // section.
  const QString ext = QFileInfo(FileName).suffix().toLower();
  const bool single = ext == QStringLiteral("lsc") || ext == QStringLiteral("vsklsc");
  if (!single && ext != QStringLiteral("vskalsc")) return TFrm2DGraph::FileSave(Version, FileName);
  // Checked before SaveFileReplacing is called, so a refused save never starts writing.
  TSection* active = FArraySection ? FArraySection->ActiveSection() : nullptr;
  if (!active) {
    MessageDlg(QStringLiteral("There is no long section to save."), mtError, {mbOK});
    return false;
  }
  TSectionWork work(*this, (single ? QStringLiteral("Saving Section: ") : QStringLiteral("Saving Sections: ")) + FileName,
                    active->Count());
  SaveFileReplacing(FileName, [&](const QString& TempName) {
    TFileStream stream(TempName, TFileMode::fmCreate);
    if (single)
      TSectionFile::WriteSection(stream, *active, Version, GetUpdateUI(false, nullptr));
    else
      TSectionFile::WriteSectionArray(stream, *FArraySection, Version, GetUpdateUI(false, nullptr));
    // Closed inside the callback, so the temporary file is finished before SaveFileReplacing puts
    // it in place.
    stream.Close();
  });
  return true;
}
