#include "render/ui/ViewSettingsDialogs.h"

#include <QApplication>

#include <vector>

#include "render/ViewEditors.h"
#include "render/ui/DlgListViewSettings.h"
#include "render/ui/DlgViewSettings.h"

// Apart from both dialogs, so the view dialog's file does not need the list
// dialog that derives from it.
void InstallViewSettingsDialogs() {
  SetListViewSettingsEditor([](IView* View, const std::vector<TGLGrid*>& Grids, IRender* List) {
    TDlgListViewSettings dialog(QApplication::activeWindow(), View, Grids, List);
    dialog.exec();
  });
  SetDTMViewSettingsEditor([](IView* View, const std::vector<TGLGrid*>& Grids, TDataViewDTMParts*) {
    TDlgViewSettings dialog(QApplication::activeWindow(), View, Grids);
    dialog.exec();
  });
}
