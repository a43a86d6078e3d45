// The volume-elevation windows. TFrmVolElev ("Volume Elevation") is a flat
// graph of one volume-elevation curve (elevation against volume and areas)
// beside its grid. TFrmPondVolElev is the terrain editor's pond window over
// the document's ponds (TArraySurfacePlaneVol): the list chooser picks a
// pond, the grid and graph show its curve. It saves and opens pond/dam
// files ("pnd"), writes a pond's outline as KML, turns it into strings,
// shows or hides a pond and moves a pond's water to the level of a curve
// row.
//
// One pond window per program run (Instance()): the editor makes it on
// first use and shows it again afterwards; closing frees it. It owns
// nothing of the document: whoever deletes a pond is told first
// (OnDeletePond) so its drawing leaves the editor's view. Make windows with
// TFrmData::Create<T>().
#pragma once

#include <functional>
#include <memory>

#include "views/Frm2DGraph.h"

class ISurfacePlaneVol;
class TArraySurfacePlaneVol;
class TListElementPlane;
class TListPolyLine;
class TProjectionData;
class TFrmKMLBoundary;

class TFrmVolElev : public TFrm2DGraph {
  friend class TFrmData;

 public:
  ~TFrmVolElev() override;
  QString GetEnvironmentName() override { return QStringLiteral("Vesk Volume Elevation"); }
  QString GetCaptionTitle() override { return QStringLiteral("Volume Elevation"); }
  void InitialiseViews() override;
  // A drawable list other than the one shown replaces the graph's data, the
  // view fitted and the axis titles taken from it; then the grid's list.
  void SetDataList(IListDataEdit* Value) override;

  // Called after the window changed document data.
  std::function<void()> OnDataChanged;

 protected:
  TFrmVolElev(std::function<void()> AOnDataChanged, QWidget* AOwner);
  void Construct() override;
};

class TFrmPondVolElev : public TFrmVolElev {
  friend class TFrmData;

 public:
  using TOnDeletePond = std::function<void(const std::shared_ptr<ISurfacePlaneVol>& Pond)>;
  using TPolyLinesAction = std::function<void(const TListPolyLine& PolyLines)>;

  ~TFrmPondVolElev() override;

  // The open pond window; nullptr when none.
  static TFrmPondVolElev* Instance() { return FInstance; }

  // The pond array's active pond; nullptr when none.
  std::shared_ptr<ISurfacePlaneVol> Pond() const;
  // The active pond's triangles; nullptr without a pond.
  TListElementPlane* PondElements() const;
  TArraySurfacePlaneVol* PondArray() const { return FPondArray; }

  // "Boundary Strings" is shown only with this procedure given.
  void SetGetBoundaryStrings(TPolyLinesAction Value);
  // "Export KML" is shown only with both of these given.
  void SetProjection(TProjectionData* Value);
  void SetProjectionFileName(std::function<QString()> Value);

  // The active pond's curve in the graph.
  void SetGraphs();
  // The chooser filled again and the active pond's curve shown (after the
  // pond wizard).
  void UpdatePonds();

  QString GetDefaultExt() override { return QStringLiteral("pnd"); }
  QString GetOpenFilter() override { return QStringLiteral("Vesk Pond/Dam File|*.pnd|All Files|*.*"); }
  // The pond/dam file read into a new pond, which becomes active.
  bool FileOpen(const QString& FileName) override;
  // The active pond written as a pond/dam file.
  bool FileSave(TFileVersion Version, const QString& FileName) override;
  void DeleteDataList() override;
  void SetExportActionsEnabled() override;
  void cbxListChange() override;
  void DisposeObjects() override;

  // ======== Commands
  void actPondVisibleExecute();
  // The active row's elevation becomes the active pond's water level.
  void actPondElevationExecute();
  void actBondaryStringsExecute();
  // Asks the file and look in "KML Boundary Data", then writes the pond's
  // outline (ExportKML).
  void actExportKMLExecute();
  // The outline of the active pond as KML in FileName.
  void ExportKML(const QString& FileName);
  // The file name the KML form proposes: the pond's name and ".kml".
  QString KMLFileName() const;
  // The grid's pop-up enabling.
  void UpdatePopupItems();
  // The modal KML form, for tests to answer; exec() when unset.
  std::function<int(TFrmKMLBoundary&)> ExecuteKMLForm;

  TOnDeletePond OnDeletePond;
  QAction* actExportKML = nullptr;
  QAction* actBondaryStrings = nullptr;
  QAction* mniBoundarySeparator = nullptr;
  QAction* actPondVisible = nullptr;
  QAction* actPondElevation = nullptr;

 protected:
  TFrmPondVolElev(std::function<void()> AOnDataChanged, TOnDeletePond AOnDeletePond, TArraySurfacePlaneVol* APondArray,
                  QWidget* AOwner);
  void Construct() override;

 private:
  void UpdateExportVisibility();

  TArraySurfacePlaneVol* FPondArray;
  TProjectionData* FProjection = nullptr;
  std::function<QString()> FProjectionFileName;
  TPolyLinesAction FGetBoundaryStrings;
  static inline TFrmPondVolElev* FInstance = nullptr;
};
