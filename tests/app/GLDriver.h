// The software GL driver kept loaded to the end of the test program, so that
// the leak check at exit can name it. Shared by the window fixtures, which
// meet in one compiled batch.
#pragma once

#include <dlfcn.h>

inline void KeepGLDriverLoaded() {
  static const bool kept = [] {
    for (const char* name : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "swrast_dri.so"})
      if (dlopen(name, RTLD_NOW | RTLD_NODELETE)) return true;
    return false;
  }();
  (void)kept;
}
