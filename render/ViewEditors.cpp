#include "render/ViewEditors.h"

namespace {
TListViewSettingsEditor& ListViewSettingsEditor() {
  static TListViewSettingsEditor editor;
  return editor;
}

TDTMViewSettingsEditor& DTMViewSettingsEditor() {
  static TDTMViewSettingsEditor editor;
  return editor;
}
}  // namespace

void SetListViewSettingsEditor(TListViewSettingsEditor Editor) { ListViewSettingsEditor() = std::move(Editor); }

void SetDTMViewSettingsEditor(TDTMViewSettingsEditor Editor) { DTMViewSettingsEditor() = std::move(Editor); }

void EditListViewSettings(IView* View, const std::vector<TGLGrid*>& Grids, IRender* List) {
  if (ListViewSettingsEditor()) ListViewSettingsEditor()(View, Grids, List);
}

void EditDTMViewSettings(IView* View, const std::vector<TGLGrid*>& Grids, TDataViewDTMParts* Data) {
  if (DTMViewSettingsEditor()) DTMViewSettingsEditor()(View, Grids, Data);
}
