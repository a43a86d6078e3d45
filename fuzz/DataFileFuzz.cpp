// A whole data file: the header, the three option bytes and a model (a list
// with its formats) read from any bytes, as the program opens a project.
// Checks: the 32 KB buffer of the program and a tiny one read the same; the
// program's ReadFile agrees; what was read, saved and read again saves the
// same bytes.
#include <cstdint>

#include "core/FileData.h"
#include "core/FileVerify.h"
#include "fuzz/FuzzModel.h"
#include "fuzz/FuzzSupport.h"

namespace {

class TFuzzProjectFile final : public TFileData {
 public:
  QString GetDefaultExt() const override { return QStringLiteral("vsk"); }
  QString GetFilter() const override { return QStringLiteral("Vesk TD Data File|*.vsk|Vesk TD Result File|*.res|"); }
  QString VerifyString() const override { return QStringLiteral("Vesk Version"); }
};

// Reads FileName through a data-file stream with the given buffer and writes
// what was read back as a current file; the outcome names a refused header.
TFuzzOutcome ReadThenSave(const QString& FileName, int64_t BufferSize) {
  return FuzzOutcome([&] {
    TFuzzProjectFile file;
    TFuzzList model;
    DataFileStream = std::make_unique<TFileStream>(FileName, TFileMode::fmOpenRead, BufferSize);
    struct TClose {
      ~TClose() { DataFileStream.reset(); }
    } close;
    if (!FileVerifier->Verify(file.VerifyString(), DataFileStream.get()))
      throw EReadError(QStringLiteral("refused: %1").arg(static_cast<int>(FileVerifier->LastResult)));
    file.InitialiseRead(*FileVerifier);
    file.StreamData(rwRead, FileVerifier->Version);
    model.StreamData(rwRead, FileVerifier->Version, *DataFileStream, nullptr);
    // Saved the way WriteFile saves, without the wait for the disk.
    const QString saved = FuzzFileName("saved.vsk");
    DataFileStream = std::make_unique<TFileStream>(saved, TFileMode::fmCreate);
    FileVerifier->Version.Initialise();
    file.InitialiseWrite(*FileVerifier);
    file.StreamData(rwWrite, CurrentFileVersion());
    model.StreamData(rwWrite, CurrentFileVersion(), *DataFileStream, nullptr);
    DataFileStream->Flush();
    DataFileStream.reset();
    return FuzzReadFile(saved);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const QString fileName = FuzzWriteFile("model.vsk", Data, Size);
  const TFuzzOutcome program = ReadThenSave(fileName, TFileData::BufferSize);
  const TFuzzOutcome tiny = ReadThenSave(fileName, 3);
  FuzzExpectSame("32 KB and tiny buffers", program, tiny);

  TFuzzProjectFile file;
  TFuzzList model;
  bool read = false;
  try {
    read = file.ReadFile(fileName, [&](TStream& Stream, TFileVersion Version) {
      file.StreamData(rwRead, Version);
      model.StreamData(rwRead, Version, Stream, nullptr);
    });
  } catch (const EVesk&) {
  }
  if (read != program.Read) FuzzFailure("ReadFile and the stream read disagree", program.Text());

  if (program.Read) {
    const QString savedName = FuzzWriteFile("again.vsk", reinterpret_cast<const uint8_t*>(program.Bytes.constData()),
                                            static_cast<size_t>(program.Bytes.size()));
    FuzzExpectSame("read, save, read again", program, ReadThenSave(savedName, TFileData::BufferSize));
  }
  return 0;
}
