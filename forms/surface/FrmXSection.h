// The cross-section window ("Cross Section") and its request dialog ("Cross
// Section Data"). The window shows the sections of one extraction one at a
// time as a chainage-elevation graph with the grid, and stores them as a
// cross-section file (".xsc"); the surface editor opens one over the
// sections it has just cut, or over a file. The dialog edits the request
// (offsets, spacing, vertex sections) and chooses the surface.
#pragma once

#include <memory>

#include "surface/Surface.h"
#include "surface/XSectionData.h"
#include "views/DlgSurface.h"
#include "views/Frm2DGraph.h"

class QCheckBox;
class TNumberBox;
class TXSectionArray;

class TDlgXSectionData : public TDlgSurface {
 public:
  static constexpr int HelpContext = 257;
  TDlgXSectionData(QWidget* AOwner, TListNode3DLine* AAlignment, TXSectionData* AData, TArraySurface* Surfaces);

  // Keeps the record (not owned) and shows it.
  void SetData(TXSectionData* Value);
  // Shows the dialog; the surface chosen after OK (the record then holds the
  // entries), nullptr after Cancel or without surfaces.
  static ISurfacePtr Surface(TListNode3DLine* Alignment, TXSectionData* Data, TArraySurface* Surfaces);

  // Stores the entries; an offset sum or a spacing that is not above zero
  // is refused (message, focus) and nothing after it is stored.
  void accept() override;
  void chkAddVerticesClick();

  TNumberBox* edtOffsetLeft;
  TNumberBox* edtOffsetRight;
  TNumberBox* edtSpacing;
  TNumberBox* edtSpacingMin;
  QCheckBox* chkAddToDTM;
  QCheckBox* chkAddVertices;
  QCheckBox* chkAddVertexLast;

 private:
  // An alignment is given and it is not a closed polygon.
  bool AlignmentOpen() const;
  TXSectionData* FData = nullptr;
};

class TFrmXSection : public TFrm2DGraph {
  friend class TFrmData;

 public:
  ~TFrmXSection() override;

  // "xsc".
  QString GetDefaultExt() override;
  QString GetOpenFilter() override;
  // "Vesk X-Section".
  QString GetEnvironmentName() override;
  QString GetCaptionTitle() override { return QStringLiteral("Cross Section"); }
  void DisposeObjects() override;
  // A cross-section file replaces the sections shown; any other file is
  // refused ("The file is not a valid cross section file.") and the
  // sections stay. A file cut short raises after the window shows what was
  // read.
  bool FileOpen(const QString& FileName) override;
  bool FileSave(TFileVersion Version, const QString& FileName) override;
  void SetDataList(IListDataEdit* Value) override;
  void cbxListChange() override;

  TXSectionArray* XSections() const { return FXSections.get(); }
  // The active section's profile in the graph, zoomed to it.
  void ShowActiveSection();

 protected:
  // Takes the sections (nullptr: an empty set).
  explicit TFrmXSection(std::unique_ptr<TXSectionArray> ASections = nullptr, QWidget* AOwner = nullptr);
  void Construct() override;

 private:
  // The sections as the form's data array, the list chooser filled.
  void SelectSections();
  std::unique_ptr<TXSectionArray> FXSections;
};
