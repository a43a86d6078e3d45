// "View Settings" of the 3D terrain view: the base dialog's Axes page (with
// the axis arrows) and pages for the nodes, triangles, contours and shading
// of each surface, the strings, the ponds, the camera, the lighting and the
// legend with its two value bars. Every control writes into the view's live
// objects at once and redraws; there is no Cancel and nothing is stored in
// a settings file. A handler whose object is missing (no surface, string or
// pond) does nothing. The page shown last is opened again for the rest of
// the run.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "render/ui/DlgViewSettings.h"

class ISurfacePlaneVol;
class QComboBox;
class QSlider;
class QSpinBox;
class TDataContour;
class TDataViewDTM;
class TDTMString;
class TFmeAxesArrow;
class TFmeLegendProperties;
class TFmeValueBarProperties;
class TListElementSurface;
class TListNodeSurface;
class TNumberBox;
class TPen;
class TRenderOptionsElement;
class TRenderOptionsNode;

class TDlgDTMViewSettings : public TDlgViewSettings {
 public:
  // Page indices of pcOptions.
  enum TPage { pgNodes, pgElements, pgStrings, pgPonds, pgView, pgLighting, pgAxes, pgLegend };
  // The page active when the dialog was last closed.
  static int LastPage;

  // AData is not owned; it may be nullptr (every page but Axes is then off).
  TDlgDTMViewSettings(QWidget* AOwner, IView* AView, const std::vector<TGLGrid*>& AGrids, TDataViewDTM* AData);
  ~TDlgDTMViewSettings() override;

  // --- What the pages edit (nullptr when missing)

  // The surface of "Surface No.": 0 without a selection, the last past the
  // end; -1 without surfaces.
  int SurfaceIndex() const;
  TListNodeSurface* Nodes() const;
  TListElementSurface* Elements() const;
  TDataContour* ContourData() const;
  TRenderOptionsElement* ElementOptions() const;
  TRenderOptionsNode* NodeOptions() const;
  TDTMString* SelectedString() const;
  std::shared_ptr<ISurfacePlaneVol> Pond() const;

  // --- Virtual steps

  void ViewToControls() override;
  void ShowFirstPage() override;
  virtual void LoadElements();
  virtual void LoadNodes();
  virtual void LoadString();
  void LoadPond();
  void LoadView();
  void LoadLighting();

  // --- Handlers (a test calls them as a click would)

  void SelectSurface(int Index);
  void btnCopyNodeSizeClick();
  void NodesShowAll(bool Visible);
  void ElementsShowAll(bool Visible);
  void SetRenderOption(QCheckBox* Box);
  void ApplyInterval(bool Major);
  void btnElevationShadingClick();
  void btnSurfaceShadingCopyClick();
  void btnSurfaceContourCopyClick();
  void StringsShowAll(bool Visible);
  void btnNodeSizeCopyAllClick();
  // Applies a typed pond elevation (cut to the pond's maximum).
  void ApplyPondElevation();
  void btnPondSetShadingClick();
  void btnPondAutoShadingClick();
  void btnPondCopyShadingClick();
  void PondsShowAll(bool Visible);
  void ApplyViewTo(int Axis);
  void ApplyViewFrom(int Axis);
  void ApplyViewDistance();
  void ApplyFieldOfView();
  void ApplyScaleZ();
  void btnResetLightingClick();
  void ShowPage(int Page);

  TDataViewDTM* Data;
  bool PondElevChanged = false;

  // Navigation
  QAction* actNodes;
  QAction* actElements;
  QAction* actStrings;
  QAction* actPonds;
  QAction* actView;
  QAction* actLighting;
  QAction* actLegend;
  // Nodes
  QWidget* tsNodes;
  QComboBox* cbxNodeSurface;
  QCheckBox* chkNodesVisible;
  TColourBox* clrbxNodes;
  QSpinBox* spnNodeSize;
  QPushButton* btnCopyNodeSize;
  QPushButton* btnNodesShowAll;
  QPushButton* btnNodesHideAll;
  // Elements
  QWidget* tsElements;
  QComboBox* cbxElementSurface;
  QCheckBox* chkElementsVisible;
  QCheckBox* chkRenderBorder;
  QCheckBox* chkRenderContours;
  QCheckBox* chkRenderShading;
  QCheckBox* chkRenderContoursValue;
  QCheckBox* chkRenderShadingValue;
  QSlider* tbElementTransparency;
  QPushButton* btnBorderPen;
  QPushButton* btnMinorContourPend;
  QPushButton* btnMajorContourPen;
  TNumberBox* edtMinorInterval;
  TNumberBox* edtMajorInterval;
  QPushButton* btnElevationShading;
  QPushButton* btnSurfaceShadingCopy;
  QPushButton* btnSurrfaceContourCopy;
  QPushButton* btnElementsShowAll;
  QPushButton* btnElementsHideAll;
  // Strings
  QWidget* tsStrings;
  QComboBox* cbxString;
  QCheckBox* chkStringVisible;
  QSpinBox* spnStringNodeSize;
  QPushButton* btnNodeSizeCopyAll;
  QPushButton* btnStringPen;
  QPushButton* btnStringsShowAll;
  QPushButton* btnStringsHideAll;
  // Ponds
  QWidget* tsPonds;
  QComboBox* cbxPond;
  QCheckBox* chkPondVisible;
  TNumberBox* edtPondElevation;
  QSlider* tbTransparency;
  QPushButton* btnPondSetShading;
  QPushButton* btnPondAutoShading;
  QPushButton* btnPondCopyShading;
  QPushButton* btnShowAll;
  QPushButton* btnHideAll;
  // View
  QWidget* tsView;
  TNumberBox* edtViewTo[3];
  TNumberBox* edtViewFrom[3];
  TNumberBox* edtViewScaleZ;
  TNumberBox* edtViewDistance;
  TNumberBox* edtViewFoV;
  QSlider* tbViewFoV;
  // Lighting
  QWidget* tsLighting;
  QSpinBox* edtHorizontalAngle;
  QSpinBox* edtVerticalAngle;
  QSpinBox* edtDiffuseIntensity;
  QSpinBox* edtAmbientIntensity;
  QSlider* tbHorizontalAngle;
  QSlider* tbVerticalAngle;
  QSlider* tbDiffuseIntensity;
  QSlider* tbAmbientIntensity;
  QPushButton* btnResetLighting;
  // Axes and legend
  TFmeAxesArrow* FmeAxesArrow;
  QWidget* tsLegend;
  TFmeLegendProperties* FmeLegend;
  TFmeValueBarProperties* FmeElevationValueBar;
  TFmeValueBarProperties* FmeDepthValueBar;

 protected:
  bool eventFilter(QObject* Object, QEvent* Event) override;

 private:
  // What Tab, Enter, Esc and leaving do in one of the dialog's number
  // boxes: Apply (Tab, Enter, leaving after an edit; "=" too when
  // EqualApplies) and Restore (Esc, when set; otherwise Esc goes to the
  // dialog).
  struct TBoxKeys {
    std::function<void()> Apply;
    std::function<void()> Restore;
    bool EqualApplies = false;
  };
  void BindBox(QWidget* Box, TBoxKeys Keys);
  void BuildNodesPage();
  void BuildElementsPage();
  void BuildStringsPage();
  void BuildPondsPage();
  void BuildViewPage();
  void BuildLightingPage();
  void BuildLegendPage();
  QAction* NavigationAction(const QString& Caption, int Page);
  void EditPen(TPen* Pen);
  void LightingBoxChanged(QSpinBox* Box);
  void Redraw() { InvalidateView(); }
  void SetViewAndRedraw();

  std::map<QObject*, TBoxKeys> FBoxKeys;
  std::vector<QAction*> FNavigation;  // by page index
  bool FLoading = false;
};

// Installs this dialog as the one the terrain view's Edit shows.
void InstallDTMViewSettingsDialog();
