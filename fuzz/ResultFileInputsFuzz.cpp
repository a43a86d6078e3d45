// Whether a result file holds the project opened, found from the file's
// bytes (app/ResultFileInputs.h) as File | Open finds it, for a result file
// of any bytes and the project it holds itself, read as a project is read.
// Checks: a memory stream and a file stream with a tiny buffer answer the
// same; where the file also opens whole as a result file (its raise block
// the one its last word names), the answer is the one the two documents
// give (TProjectSession::SameRunInputs of the file opened with its results
// and the project opened); no data file is left open.
#include <QStringList>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "app/ProjectSession.h"
#include "app/ResultFileInputs.h"
#include "core/FileResult.h"
#include "core/FileVerify.h"
#include "core/SpecialFolders.h"
#include "deposition/run/FileDataVeskTD.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ListRaiseFill.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "deposition/run/SurfaceDeposition.h"
#include "fuzz/FuzzDepositionDocument.h"
#include "fuzz/FuzzSupport.h"

namespace {

TFuzzOutcome FromBytes(TStream& Stream, TModelDataVeskTD& Open) {
  return FuzzOutcome([&] {
    const auto aside = FuzzClearedDocument();
    const std::optional<bool> same = ResultFileInputs::SameRunInputs(Stream, *aside, Open);
    return QByteArray(same ? (*same ? "same" : "different") : "none");
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  FuzzOwnSettingsFolder();
  const QString fileName = FuzzWriteFile("input.res", Data, Size);
  // The project the file holds, read as the window reads a project.
  const auto open = FuzzClearedDocument();
  bool projectRead = false;
  try {
    auto file = TFileResult::Create<TFileResultVeskTD>(open.get());
    file->ReadFile(fileName, [&](TStream& Stream, TFileVersion) {
      projectRead = StreamProjectBody(rwRead, *FileVerifier, *open, *file, FuzzProjectParts(), Stream.Size(), nullptr);
    });
  } catch (const EVesk&) {
    projectRead = false;
  }
  if (DataFileStream) FuzzFailure("a data file was left open");
  FileVerifier->Version.Initialise();

  TMemoryStream memory(std::vector<uint8_t>(Data, Data + Size));
  const TFuzzOutcome fromMemory = FromBytes(memory, *open);
  TFileStream tiny(fileName, TFileMode::fmOpenRead, 3);
  FuzzExpectSame("memory and small-buffer file streams", fromMemory, FromBytes(tiny, *open));
  if (!projectRead || !fromMemory.Read || fromMemory.Bytes == "none") return 0;

  // The file opened whole as a result file: its project with the raises
  // and the value set they name.
  const auto withResults = FuzzClearedDocument();
  auto results = TFileResult::Create<TFileResultVeskTD>(withResults.get());
  bool opened = false;
  try {
    opened = results->OpenAsProject(fileName, FuzzProjectParts(), nullptr);
  } catch (const EVesk&) {
    opened = false;
  }
  FileVerifier->Version.Initialise();
  if (DataFileStream) FuzzFailure("a data file was left open");
  TSurfaceDeposition* surface = withResults->DepositionSurface();
  if (!opened || !surface || Size < 4) return 0;
  int32_t named = 0;
  std::memcpy(&named, Data + Size - 4, sizeof named);
  const TListRaiseFill::TBlockPlace& place = surface->DepositionResults->ReadPlace();
  if (!place.Found() || place.Start != named) return 0;
  const bool same = TProjectSession::SameRunInputs(*withResults, *open);
  if ((fromMemory.Bytes == "same") != same)
    FuzzFailure("the file's bytes and its documents disagree", QString::fromLatin1(fromMemory.Bytes));
  return 0;
}
