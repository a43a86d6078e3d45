// Installs the view-settings dialog of this library as the dialog that the
// view hosts' Edit shows (render/ViewEditors.h), for list views and terrain
// views alike, until the views and the surface editor install their own.
#pragma once

void InstallViewSettingsDialogs();
