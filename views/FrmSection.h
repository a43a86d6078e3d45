// The long-section window: a flat graph form holding any number of long
// sections (TArraySection), each drawn as its chainage-elevation profile in
// a colour of its own; the grid and the graph tools edit the active
// section's profile. It opens and saves the single-section file ("lsc",
// "vsklsc") and the section-set file ("vskalsc"); other names are text
// export and import of the active profile.
//
// Opened by the surface editor's long-section command (AddSection into a
// window whose first section runs along the same string, else a new one) and
// by the file-open commands of the surface editor and the main window, which
// hand section files to FileOpen of a new window.
#pragma once

#include <memory>

#include "surface/ArraySection.h"
#include "views/Frm2DGraph.h"

class TListNode3DLine;
class TSection;

class TFrmSection : public TFrm2DGraph {
  friend class TFrmData;

 public:
  ~TFrmSection() override;

  // "vskalsc".
  QString GetDefaultExt() override;
  // The sections go before the inherited disposal.
  void DisposeObjects() override;
  // Section sets, sections (both extensions), then all files.
  QString GetOpenFilter() override;
  // A section file: its section is added (single) or its sections replace
  // those shown (set). A section file this program cannot read (a newer or
  // damaged version) is refused; any other file, after the message "The
  // file is not a valid long section file", is imported as text into the
  // active profile.
  bool FileOpen(const QString& FileName) override;
  // By the name's extension, in any letter case: "lsc" and "vsklsc" the
  // active section, "vskalsc" all sections; else the text export. With no
  // section the file is refused and left as it was. The file is written
  // beside its place and renamed over it, so a failed write keeps the old
  // one.
  bool FileSave(TFileVersion Version, const QString& FileName) override;
  // "Vesk Long Section".
  QString GetEnvironmentName() override;
  QString GetCaptionTitle() override { return QStringLiteral("Long Section"); }

  // Appends the section (coloured by its position), makes it active and
  // current in the chooser and the grid, draws its profile (its axis titles
  // become the graph's) and zooms to the data.
  void AddSection(std::unique_ptr<TSection> Section);
  // Whether a new section cut along Line belongs here: no section yet, or
  // the first one was cut along the same string.
  bool HasAlignment(const TListNode3DLine& Line) const;
  // "Copy Alignment": the active section's string to the clipboard.
  void mniCopyAlignmentClick();

  TArraySection* ArraySection() const { return FArraySection.get(); }

  QAction* mniCopyAlignment = nullptr;

 protected:
  explicit TFrmSection(QWidget* AOwner = nullptr);
  void Construct() override;

 private:
  void ReadSection(TStream& Stream, TFileVersion Version, const QString& FileName);
  void ReadSectionArray(TStream& Stream, TFileVersion Version, const QString& FileName);
  // No active list, no sections, an empty view.
  void ClearSections();
  // The chooser refilled and the active section made current.
  void SelectActiveSection();

  std::unique_ptr<TArraySection> FArraySection;
};
