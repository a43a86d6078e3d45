/*
 * Saves and opens project files through one body routine that serves both directions, so the order
 * of its calls is the file layout. The Initialise methods handle what stands before the body, and
 * their offset words must match in number and size. SaveProject and OpenProject run the body
 * inside the file class's write and read callbacks, relying on the shared DataFileStream and
 * FileVerifier.
 */
#include "deposition/run/FileDataVeskTD.h"

#include "core/Stream.h"
#include "deposition/geometry/RunData.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "exchange/MapProjectionData.h"

namespace {

// The position is taken before the word is written, so a word starting at byte 20 holds 20 and a
// second one after it holds 24.
void WritePosition(TStream& Stream) { Stream.WriteValue(static_cast<int32_t>(Stream.Position())); }

}  // namespace

void TFileDataVeskTD::InitialiseWrite(TFileVerify& FileVerify) {
  TFileData::InitialiseWrite(FileVerify);
  TStream& stream = Stream();
  WritePosition(stream);
  if (FileVerify.Version >= TFileVersion::Create(1, 1)) WritePosition(stream);
}

int64_t TFileDataVeskTD::InitialiseRead(TFileVerify& FileVerify) {
  const int64_t size = TFileData::InitialiseRead(FileVerify);
  TStream& stream = Stream();
  // Skips two four-byte words, or one before 1.1, matching InitialiseWrite.
  stream.Seek(FileVerify.Version >= TFileVersion::Create(1, 1) ? 8 : 4, TSeekOrigin::soCurrent);
  return size;
}

bool StreamProjectBody(TModeRW Action, TFileVerify& FileVerify, TModelDataVeskTD& Model, TFileData& ResultFile,
                       const TProjectBodyParts& Parts, int64_t ProgressRange, const IUpdateUIPtr& UpdateUI) {
  if (!DataFileStream) throw EStreamError(QStringLiteral("No data file is open."));
  TStream& stream = *DataFileStream;
  const TFileVersion version = FileVerify.Version;
  // Finalise is called on every exit, including the early false return and exceptions.
  struct TEnd {
    const IUpdateUIPtr& UpdateUI;
    ~TEnd() {
      if (UpdateUI) UpdateUI->Finalise();
    }
  } end{UpdateUI};
  // The progress range is capped to fit an int: 3,000,000,000 becomes 2,147,483,647.
  if (UpdateUI)
    UpdateUI->Initialise(Action == rwRead ? QStringLiteral("Opening Data File...") : QStringLiteral("Saving Data File..."),
                         0, static_cast<int>(std::min<int64_t>(ProgressRange, INT32_MAX)));
  ResultFile.StreamData(Action, version);
  Model.Projection->StreamData(Action, version, stream);
  if (!Model.StreamData(Action, FileVerify, stream, UpdateUI)) return false;
  // An unset part moves no bytes, so a file written with a part must be read with it too, or the
  // run mode is read from the wrong place.
  if (Parts.FlowModels) Parts.FlowModels(Action, FileVerify, stream);
  if (Parts.ViewSettings) Parts.ViewSettings(Action, version, stream);
  if (TRunData* run = Model.RunData()) run->StreamData(Action, version, &stream);
  return true;
}

void SaveProject(const QString& FileName, TModelDataVeskTD& Model, TFileData& ResultFile,
                 const TProjectBodyParts& Parts, const IUpdateUIPtr& UpdateUI, TFileVersion Version) {
  TFileDataVeskTD file;
  if (UpdateUI) UpdateUI->UpdateStatus(QStringLiteral("Saving Vesk TD Data File: ") + ExtractFileName(FileName));
  file.WriteFile(FileName, [&](TStream&) {
    // A false result becomes an exception here, because a normal return from the callback would
    // pass for a complete write.
    if (!StreamProjectBody(rwWrite, *FileVerifier, Model, ResultFile, Parts, Model.StreamDataCount(), UpdateUI))
      throw EWriteError(QStringLiteral("The project could not be written to \"%1\".").arg(FileName));
  }, Version);
}

bool OpenProject(const QString& FileName, TModelDataVeskTD& Model, TFileData& ResultFile,
                 const TProjectBodyParts& Parts, const IUpdateUIPtr& UpdateUI) {
  TFileDataVeskTD file;
  // Stays false if the callback never runs; a file that opens but whose body fails also gives
  // false.
  bool read = false;
  const bool opened = file.ReadFile(FileName, [&](TStream& Stream, TFileVersion) {
    read = StreamProjectBody(rwRead, *FileVerifier, Model, ResultFile, Parts, Stream.Size(), UpdateUI);
  });
  return opened && read;
}
