// The GL driver kept loaded to the end of a test program. Mesa's window
// system code loads its driver with the display's first GL use (the shared
// context Qt makes with the application object) and unloads it when the
// display closes, with the application object, before the leak check at
// exit runs. A block the driver allocated and never freed would then be
// reported with frames of no module ("<unknown module>"), which the driver's
// lines in scripts/lsan.supp cannot match: the driver is built without frame
// pointers, so the quick unwinder sees only its frames. Whether the driver
// leaks at all depends on the processor (Mesa picks its code by the
// processor's features), so this must hold on every machine.
#pragma once

// Marks every GL driver loaded now as never to be unloaded (dlopen's
// RTLD_NODELETE on the loaded file): Mesa's "<name>_dri.so" drivers (one file
// under many names) and the libgallium library of newer Mesa. Returns how
// many it marked. The test programs' main calls it once the application
// object has loaded the driver and at the end of every case (a driver a case
// loads later), so before the display closes.
int KeepGLDriversLoaded();

// Whether File (a path or a bare file name) names such a driver.
bool IsGLDriverFile(const char* File);
