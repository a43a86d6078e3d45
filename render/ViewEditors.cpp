/*
 * Holds one replaceable callback for each kind of settings dialog and forwards edit requests to
 * it, so the callers need no link to the widgets.
 */
#include "render/ViewEditors.h"

#include <utility>

namespace {
// A local static is built at the first call, so an editor can be installed even during static
// initialisation.
TListViewSettingsEditor& ListViewSettingsEditor() {
  static TListViewSettingsEditor editor;
  return editor;
}

TDTMViewSettingsEditor& DTMViewSettingsEditor() {
  static TDTMViewSettingsEditor editor;
  return editor;
}
}  // namespace

TListViewSettingsEditor SetListViewSettingsEditor(TListViewSettingsEditor Editor) {
  return std::exchange(ListViewSettingsEditor(), std::move(Editor));
}

TDTMViewSettingsEditor SetDTMViewSettingsEditor(TDTMViewSettingsEditor Editor) {
  return std::exchange(DTMViewSettingsEditor(), std::move(Editor));
}

void EditListViewSettings(IView* View, const std::vector<TGLGrid*>& Grids, IRender* List) {
  if (ListViewSettingsEditor()) ListViewSettingsEditor()(View, Grids, List);
}

void EditDTMViewSettings(IView* View, const std::vector<TGLGrid*>& Grids, TDataViewDTMParts* Data) {
  if (DTMViewSettingsEditor()) DTMViewSettingsEditor()(View, Grids, Data);
}
