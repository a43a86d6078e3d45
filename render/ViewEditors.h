// What the view hosts need of the views and of the terrain editor: the
// settings bundle of a terrain view and the settings dialogs a host's Edit
// shows. The dialogs are widgets, so the widget side installs them here
// (InstallViewSettingsDialogs in render/ui); the views and the surface
// editor install their own dialogs in their place. Without one installed,
// Edit shows nothing.
#pragma once

#include <functional>
#include <vector>

class IRender;
class IView;
class TAxesArrow;
class TGLGrid;
class TLegend;
class TLegendValueBar;

// The parts of a terrain view that its settings dialog edits; the terrain
// host fills them in before the dialog opens. Not owned by the host. The
// views' TDataViewDTM (views/DataViewDTM.h) carries the rest of a terrain
// view's bundle (its data, uniforms and host) on top of these.
class TDataViewDTMParts {
 public:
  virtual ~TDataViewDTMParts() = default;

  TAxesArrow* AxesArrows = nullptr;
  TLegend* Legend = nullptr;
  TLegendValueBar* ElevationValueBar = nullptr;
  TLegendValueBar* DepthValueBar = nullptr;
};

// The modal settings dialog of a view of data lists: the view, its axes
// grids (the first is edited) and the list shown (nullptr for an empty view).
using TListViewSettingsEditor =
    std::function<void(IView* View, const std::vector<TGLGrid*>& Grids, IRender* List)>;
// The modal settings dialog of a terrain view.
using TDTMViewSettingsEditor =
    std::function<void(IView* View, const std::vector<TGLGrid*>& Grids, TDataViewDTMParts* Data)>;

// Each answers the editor it replaces, so that a caller (a test) can put it back.
TListViewSettingsEditor SetListViewSettingsEditor(TListViewSettingsEditor Editor);
TDTMViewSettingsEditor SetDTMViewSettingsEditor(TDTMViewSettingsEditor Editor);
// Show the installed dialog; nothing when none is installed.
void EditListViewSettings(IView* View, const std::vector<TGLGrid*>& Grids, IRender* List);
void EditDTMViewSettings(IView* View, const std::vector<TGLGrid*>& Grids, TDataViewDTMParts* Data);
