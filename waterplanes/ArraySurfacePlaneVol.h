// The two collections of pond planes (TSurfacePlaneVol) and the pond/dam
// data file.
//
// TArraySurfacePlaneVol is the model document's pond collection. To grids
// and graph forms it is a set of data lists, the planes' curves; beside that
// set it keeps the planes themselves, index by index (plane i owns curve i).
// The planes are shared; the set never frees a curve: entries of the base's
// set are handed back, not freed, whenever they leave it, and the base's ways
// of placing a bare curve are refused. It reads and writes the pond/dam data
// file ("pnd"): the header "Vesk Pond/Dam Data File <major>.<minor>", one
// plane's record and its curve's record.
//
// TListSurfacePlaneVol holds the active ponds of one raise or sequence of a
// run: their total volume for the pond convergence, their drawing on one
// depth scale, and their record in the result file.
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "core/IContainerDataList.h"
#include "core/IUpdateUI.h"
#include "core/VeskInterfacedList.h"
#include "render/ArrayListData.h"
#include "waterplanes/SurfacePlaneVol.h"

// The pond/dam data file's verify text and extension.
inline const QString PondDamVerifyText = QStringLiteral("Vesk Pond/Dam Data File");
inline const QString PondDamExtension = QStringLiteral("pnd");

class TArraySurfacePlaneVol : public TArrayListData<TVolElevCurvePlane> {
 public:
  explicit TArraySurfacePlaneVol(std::vector<TColor> AColoursPlane);
  // Lets go of every plane; no curve is freed here.
  ~TArraySurfacePlaneVol() override;

  // --- Both arrays together

  // A new empty plane at the end; its curve is the answer. The first plane
  // of a set without an active plane becomes active.
  IListDataEdit* AddNew(int ListType) override;
  // The same, answering the plane.
  ISurfacePlaneVolPtr Add();
  // Appends Plane and its curve (nothing for nullptr); active as for AddNew.
  void Add(const ISurfacePlaneVolPtr& Plane);
  // The plane whose curve List is leaves both arrays; the active index
  // becomes the smaller of itself and the last index. Its old position, -1
  // when List is no curve of the set.
  int Remove(IListDataEdit* List) override;
  int Remove(const ISurfacePlaneVolPtr& Plane);
  void DeleteList(int Index) override;
  // Both arrays emptied, none active, the set changed.
  void RemoveAll() override;
  void FreeDataArray() override;
  // The active plane stays active as it moves (both arrays move together).
  void MoveDown() override;
  void MoveUp() override;
  int64_t GetStreamDataCount() const override;
  // Per plane: "Pond n", then its curve's clipboard text and an empty line.
  QString ClipboardStrings() override;
  bool ReadDataArray(TModeRW Action, int Count, TFileVersion Version, TStream& Stream,
                     const IUpdateUIPtr& UpdateUI) override;
  void StreamList(int Index, TModeRW Action, TFileVersion Version, TStream& Stream,
                  const IUpdateUIPtr& UpdateUI) override;

  // Refused (EVesk): they would place a curve without its plane.
  void Add(std::unique_ptr<TVolElevCurvePlane> DataList) override;
  void Insert(int Index, std::unique_ptr<TVolElevCurvePlane> DataList) override;
  std::unique_ptr<TVolElevCurvePlane> SetDataArray(int Index, std::unique_ptr<TVolElevCurvePlane> Value) override;
  std::unique_ptr<TVolElevCurvePlane> CreateList(int ListType) override;

  // --- Planes

  int PlaneCount() const { return static_cast<int>(FPlane.size()); }
  // nullptr outside 0 .. count - 1.
  ISurfacePlaneVolPtr GetPlane(int Index) const;
  ISurfacePlaneVolPtr GetActivePlane() const { return GetPlane(ActiveIndex()); }
  // A held plane becomes active; nothing for another.
  void SetActivePlane(const ISurfacePlaneVolPtr& Plane);
  int PlanePosition(const ISurfacePlaneVolPtr& Plane) const;
  void SetVisible(bool Value);
  // Every plane takes Plane's depth shading.
  void CopyShading(const ISurfacePlaneVolPtr& Plane);
  // The largest MaxPlaneDepth of the planes, from 0.
  double MaxPlaneDepth() const;
  // The smallest MinPlaneDepth, from the first plane's; 0 without planes.
  double MinPlaneDepth() const;

  // --- The pond/dam data file

  // Reads a pond/dam data file into a new plane, which joins the set and
  // becomes active. nullptr, the set unchanged, for a file of another kind or
  // of a newer version. Only a plane read whole joins: a damaged file raises
  // its error and leaves the set as it was. A missing file raises EFileError.
  ISurfacePlaneVolPtr OpenFile(const QString& FileName, const IUpdateUIPtr& UpdateUI);
  // Writes Plane (with its curve) as a pond/dam data file of that version.
  // The data goes to a file beside FileName that replaces it only when all
  // was written; on an error the old file stays and the error is raised.
  void SaveFile(TFileVersion Version, const QString& FileName, const ISurfacePlaneVolPtr& Plane,
                const IUpdateUIPtr& UpdateUI);
  // The same on a stream at its position (header, plane, curve).
  static void WritePondDam(TFileVersion Version, const ISurfacePlaneVolPtr& Plane, TStream& Stream,
                           const IUpdateUIPtr& UpdateUI);
  // A plane read from a stream holding a pond/dam file from its start;
  // nullptr when the header is not one (or names a newer version).
  static ISurfacePlaneVolPtr ReadPondDam(const std::vector<TColor>& ColoursPlane, TStream& Stream,
                                         const IUpdateUIPtr& UpdateUI);

  const std::vector<TColor>& ColoursPlane() const { return FColoursPlane; }

 private:
  ISurfacePlaneVolPtr NewPlane() const;
  void Append(const ISurfacePlaneVolPtr& Plane);
  void RemoveAt(int Index);

  std::vector<TColor> FColoursPlane;
  std::vector<ISurfacePlaneVolPtr> FPlane;
};

class TListSurfacePlaneVol : public TIList<ISurfacePlaneVolPtr>, public IContainerDataList {
 public:
  explicit TListSurfacePlaneVol(std::vector<TColor> AColoursPlane) : ColoursPlane(std::move(AColoursPlane)) {}
  ~TListSurfacePlaneVol() override { Clear(); }

  ISurfacePlaneVolPtr Plane(int Index) const { return Items(Index); }

  // --- The container of the planes' curves

  TObjectArray ActiveUndoRedoItems() override { return {}; }
  // A new empty aqua-to-navy plane; its curve. The active index stays.
  IListDataEdit* AddNew(int ListType) override;
  // Every curve visible (hidden); True for an empty list.
  bool AllHidden() override;
  bool AllVisible() override;
  QString ClipboardStrings() override;
  int DetermineNewDataType() override { return -1; }
  bool EditCanAdd() override { return false; }
  bool EditCanDelete() override { return false; }
  // The active plane's curve; EArgumentOutOfRange outside the list.
  IListDataEdit* GetActiveDataList() override;
  int GetActiveIndex() override { return FActiveIndex; }
  int GetListCount() override { return Count(); }
  bool HasData() override { return Count() > 0; }
  bool HasVolElevCurve() { return HasData(); }
  void HideAll() override;
  int IndexOf(IListDataEdit* DataList) override;
  bool IsVisual() override { return true; }
  // The number from 1; empty past the end.
  QString ItemNoString(int ItemIndex) override;
  // Swap the active plane with its neighbour, which becomes active;
  // EArgumentOutOfRange when the active index is outside the list.
  void MoveDown() override;
  void MoveUp() override;
  // The first plane whose curve DataList is goes; the active index is kept
  // within the list; the model is marked changed. Its old position, -1.
  int Remove(IListDataEdit* DataList) override;
  void RemoveAll() override;
  void SetActiveDataList(IListDataEdit* DataList) override { FActiveIndex = IndexOf(DataList); }
  void SetActiveIndex(int Value) override { FActiveIndex = Value; }
  void SetListCount(int Value) override;
  void ShowAll() override;
  IListDataEdit* FirstList() const;
  IListDataEdit* LastList() const;

  // --- The ponds

  // NaN for an empty list; else the first plane's elevation.
  double Elevation() const;
  // Every plane at Value, shaded and its buffers refreshed.
  void SetElevationPlane(double Value);
  bool GetVisible() const;
  void SetVisible(bool Value);
  // The planes' volumes at Elevation, summed.
  double Vol(double Elevation) const;
  // The planes' MaxVolume summed: the volume of all ponds.
  double MaxVol() const;
  double MaxPlaneDepth() const;
  double MinPlaneDepth() const;
  // Every plane shaded on the common depth range of the list.
  void AutoShade();
  void InitialiseGraphics();
  // The planes whose graphics are made.
  void Render(const TGLUniforms& Uniforms);
  // From 1.20: the count (Int32), then each plane with its curve. Reading
  // appends planes made in ColoursPlane at transparency 50; older files hold
  // nothing.
  void StreamData(TModeRW Action, TFileVersion Version, TStream& Stream);

  std::vector<TColor> ColoursPlane;

 private:
  int FActiveIndex = 0;
};
