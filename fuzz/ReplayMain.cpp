// Feeds every file of the folders (or the files) named on the command line
// after the target's name to that fuzz target, in name order, the way
// libFuzzer replays a corpus. Missing folders count as empty. Used by the
// test suite's replay of the seed corpora and past crashers
// (`vesk_fuzz_replay <Stem>Fuzz <folder or file>...`).
#include "fuzz/ReplayMain.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  const TFuzzReplayTarget* target = nullptr;
  for (const TFuzzReplayTarget* t = VeskFuzzReplayTargets; argc > 1 && t->Name; ++t)
    if (std::strcmp(t->Name, argv[1]) == 0) target = t;
  if (!target) {
    std::fprintf(stderr, "usage: %s <target> <folder or file>...\ntargets:", argv[0]);
    for (const TFuzzReplayTarget* t = VeskFuzzReplayTargets; t->Name; ++t) std::fprintf(stderr, " %s", t->Name);
    std::fprintf(stderr, "\n");
    return 2;
  }
  std::vector<std::filesystem::path> files;
  for (int i = 2; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    if (std::filesystem::is_directory(path)) {
      for (const auto& entry : std::filesystem::directory_iterator(path))
        if (entry.is_regular_file() && entry.path().filename().string().front() != '.') files.push_back(entry.path());
    } else if (std::filesystem::is_regular_file(path)) {
      files.push_back(path);
    }
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::printf("%s (%zu bytes)\n", file.string().c_str(), bytes.size());
    std::fflush(stdout);
    target->TestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  std::printf("%zu inputs replayed\n", files.size());
  return 0;
}
