#include "flow/FileResultNM.h"

#include "core/Exceptions.h"
#include "core/FileData.h"
#include "flow/NumericalMethod.h"

void TFileResultNM::WriteIndexData() {
  FSW->StreamResults(rwWrite, *DataFileStream);
  ++Index;
}

void TFileResultNM::ReadIndexData(const IUpdateUIPtr&) { FSW->StreamResults(rwRead, *DataFileStream); }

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
