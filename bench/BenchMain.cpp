// Benchmark program entry: the settings and data folders in a temporary
// place, as the test programs have them, so that a benchmark that reads or
// writes settings (the windows do) never leaves a settings file in the
// folder the program was started from, nor reads the user's own.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cstdlib>

#include "core/SpecialFolders.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  QTemporaryDir home;
  if (!home.isValid()) return 2;
  setenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit().constData(), 1);
  setenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit().constData(), 1);
  InitialiseSpecialFolders();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
