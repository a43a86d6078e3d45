#include "tests/support/GLDriver.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

bool IsGLDriverFile(const char* File) {
  if (!File) return false;
  const char* slash = std::strrchr(File, '/');
  const char* name = slash ? slash + 1 : File;
  const size_t length = std::strlen(name);
  constexpr const char Suffix[] = "_dri.so";
  constexpr size_t SuffixLength = sizeof Suffix - 1;
  if (length > SuffixLength && std::strcmp(name + length - SuffixLength, Suffix) == 0) return true;
  return std::strncmp(name, "libgallium", 10) == 0 && std::strstr(name, ".so") != nullptr;
}

int KeepGLDriversLoaded() {
  // The names first: the loader's list is not to be changed while it is
  // walked, and dlopen takes the loader's lock.
  std::vector<std::string> drivers;
  dl_iterate_phdr(
      [](dl_phdr_info* Info, size_t, void* Data) {
        if (Info->dlpi_name && *Info->dlpi_name && IsGLDriverFile(Info->dlpi_name))
          static_cast<std::vector<std::string>*>(Data)->emplace_back(Info->dlpi_name);
        return 0;
      },
      &drivers);
  int kept = 0;
  // RTLD_NOLOAD: only what is loaded already; the reference taken here is
  // never given back, and RTLD_NODELETE keeps the file past every other
  // dlclose.
  for (const std::string& driver : drivers)
    if (dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) ++kept;
  return kept;
}
