// A project data file or a deposition result file read from any bytes, as
// the main window opens them: the header decides the kind; a result file is
// opened as a project, its records listed and each one shown. Checks: a file
// that opened saves, opens again and saves the same bytes; a refused or
// damaged file raises only the program's own errors and leaves no data file
// open.
#include <QStringList>
#include <cstdint>
#include <memory>

#include "core/FileResult.h"
#include "core/FileVerify.h"
#include "core/SpecialFolders.h"
#include "deposition/run/FileDataVeskTD.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "fuzz/FuzzDepositionDocument.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FuzzOwnSettingsFolder();
  const QString fileName = FuzzWriteFile("input.bin", Data, Size);
  auto doc = FuzzClearedDocument();
  auto results = TFileResult::Create<TFileResultVeskTD>(doc.get());
  bool opened = false;
  try {
    if (FileVerifier->Verify(QStringLiteral("Vesk Version"), fileName)) {
      opened = OpenProject(fileName, *doc, *results, FuzzProjectParts(), nullptr);
    } else if (FileVerifier->Verify(QStringLiteral("Vesk Result File"), fileName)) {
      opened = results->OpenAsProject(fileName, FuzzProjectParts(), nullptr);
      results->SetFileName(fileName);
      QStringList strings;
      results->GetResultStrings(strings);
      for (int index = 1; index < strings.size() && index <= 16; ++index) results->IndexDataRead(index, nullptr);
    }
  } catch (const EVesk&) {
    opened = false;
  }
  if (DataFileStream) FuzzFailure("a data file was left open");
  FileVerifier->Version.Initialise();
  if (!opened) return 0;

  const QString first = FuzzFileName("first.vsk");
  const QString second = FuzzFileName("second.vsk");
  SaveProject(first, *doc, *results, FuzzProjectParts(), nullptr);
  auto again = FuzzClearedDocument();
  auto againResults = TFileResult::Create<TFileResultVeskTD>(again.get());
  if (!OpenProject(first, *again, *againResults, FuzzProjectParts(), nullptr)) FuzzFailure("a saved project does not open");
  SaveProject(second, *again, *againResults, FuzzProjectParts(), nullptr);
  if (FuzzReadFile(first) != FuzzReadFile(second)) FuzzFailure("a project opened and saved again changed");
  return 0;
}
