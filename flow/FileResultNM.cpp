#include "flow/FileResultNM.h"

#include "core/Exceptions.h"
#include "core/FileData.h"
#include "core/Stream.h"
#include "flow/NumericalMethod.h"

void TFileResultNM::WriteIndexData() {
  FSW->StreamResults(rwWrite, *DataFileStream);
  ++Index;
}

void TFileResultNM::ReadIndexData(const IUpdateUIPtr&) {
  // The payload lies between the record's head (its next position and
  // index, just read) and the next position: read from exactly those bytes,
  // it can neither run into the next record nor leave part of its own.
  TStream& stream = *DataFileStream;
  const int64_t payload = stream.Position();
  stream.SetPosition(payload - 8);
  const int64_t next = stream.ReadAs<int32_t>();
  if (next < payload)
    throw EReadError(QStringLiteral("The flow result file is damaged: the record at byte %1 ends at byte %2, inside "
                                    "its own head.")
                         .arg(payload - 8)
                         .arg(next));
  std::vector<uint8_t> bytes(static_cast<size_t>(next - payload));
  stream.SetPosition(payload);
  stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  TMemoryStream record(std::move(bytes));
  try {
    FSW->StreamResults(rwRead, record);
  } catch (const EStreamError& Error) {
    throw EReadError(QStringLiteral("The flow result file is damaged: the record at byte %1 (%2 bytes) cannot be "
                                    "read. %3")
                         .arg(payload - 8)
                         .arg(next - payload + 8)
                         .arg(Error.Message()));
  }
}

void TFileResultNM::CreateFile(TFileVerify& FileVerify, const std::function<void(TStream& Stream)>& WriteBody) {
  if (FileName().isEmpty()) throw EFileError(QStringLiteral("The flow result file has no name."));
  StreamInitialise(TFileMode::fmCreate, FileName());
  if (!DataFileStream)
    throw EFileError(QStringLiteral("The flow result file \"%1\" cannot be created.").arg(FileName()));
  try {
    InitialiseWrite(FileVerify);
    if (WriteBody) WriteBody(*DataFileStream);
    ResultOffsetWrite({DataFileStream->Position()});
  } catch (...) {
    DataFileStream.reset();
    throw;
  }
  // Index goes on: a later run of the model continues the count.
  FinalIndex = 0;
  RecordCount = 0;
  Initialised = true;
}
