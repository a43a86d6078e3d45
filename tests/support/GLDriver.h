// The software GL driver kept loaded to the end of the test program, so that
// the leak check at exit can name it. One definition for every window and
// view fixture, which meet in shared compiled batches.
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
