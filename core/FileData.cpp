#include "core/FileData.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/Exceptions.h"
#include "core/FileVerify.h"
#include "core/Platform.h"

std::unique_ptr<TFileStream> DataFileStream;
std::atomic<bool> ModelDataChanged{false};

namespace {

TFileVerify gProgramVerifier;

QString SystemErrorText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// A name beside FileName that no other file has.
QString TemporaryNameBeside(const QString& FileName) {
  for (;;) {
    const QString name = QStringLiteral("%1.%2.saving")
                             .arg(FileName)
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    if (!QFileInfo::exists(name)) return name;
  }
}

// Closes and removes a temporary file that did not become the saved file.
void DropTemporary(const QString& TempName) {
  DataFileStream.reset();
  QFile::remove(TempName);
}

}  // namespace

TFileVerify* FileVerifier = &gProgramVerifier;

void SetFileVerifier(TFileVerify* Verifier) { FileVerifier = Verifier ? Verifier : &gProgramVerifier; }

QString ChangeFileExt(const QString& FileName, const QString& Ext) {
  const qsizetype slash = FileName.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = FileName.lastIndexOf(QLatin1Char('.'));
  if (dot > slash) return FileName.left(dot) + Ext;
  return FileName + Ext;
}

QString ExtractFileName(const QString& FileName) { return FileName.mid(FileName.lastIndexOf(QLatin1Char('/')) + 1); }

QString ExtractFilePath(const QString& FileName) { return FileName.left(FileName.lastIndexOf(QLatin1Char('/')) + 1); }

bool FileExists(const QString& FileName) {
  const QFileInfo info(FileName);
  return !FileName.isEmpty() && info.exists() && !info.isDir();
}

TFileStream& TFileData::Stream() {
  if (!DataFileStream) throw EStreamError(QStringLiteral("No data file is open."));
  return *DataFileStream;
}

void TFileData::ReadOptions(TFileVersion) {
  TFileStream& stream = Stream();
  stream.ReadValue(AutoWrite);
  stream.ReadValue(PromptIfFileExists);
  stream.ReadValue(AlwaysPrompt);
}

void TFileData::WriteOptions(TFileVersion) {
  TFileStream& stream = Stream();
  stream.WriteValue(AutoWrite);
  stream.WriteValue(PromptIfFileExists);
  stream.WriteValue(AlwaysPrompt);
}

int64_t TFileData::InitialiseRead(TFileVerify&) {
  TFileStream& stream = Stream();
  MovePastVerifyText(stream);
  return stream.Size();
}

void TFileData::InitialiseWrite(TFileVerify& FileVerify) {
  TFileVerify::Stream(VerifyString(), FileVerify.Version, &Stream());
}

QString TFileData::StreamStatus(TModeRW Action) const {
  if (Action == rwRead) return QStringLiteral("Opening Data File...");
  return QStringLiteral("Saving Data File...");
}

void TFileData::StreamFinalise(const QString& AFileName) {
  std::unique_ptr<TFileStream> stream = std::move(DataFileStream);
  DataFileStream.reset();
  if (stream) stream->Close();
  FFileName = AFileName;
}

std::unique_ptr<TFileStream> TFileData::GetStream(TFileMode FileMode, const QString& AFileName) const {
  if (DataFileStream) return nullptr;
  if (FileMode != TFileMode::fmCreate && !Valid(AFileName)) return nullptr;
  return std::make_unique<TFileStream>(AFileName, FileMode, BufferSize);
}

void TFileData::StreamInitialise(TFileMode Mode, const QString& AFileName) {
  std::unique_ptr<TFileStream> stream = GetStream(Mode, AFileName);
  if (stream) DataFileStream = std::move(stream);
}

void TFileData::StreamData(TModeRW Action, TFileVersion Version) {
  if (Action == rwRead)
    ReadOptions(Version);
  else if (Action == rwWrite)
    WriteOptions(Version);
}

void TFileData::MovePastVerifyText(TStream& Stream) {
  Stream.SetPosition(0);
  const int32_t length = Stream.ReadAs<int32_t>();
  CheckStoredCount(Stream, length, 1, QStringLiteral("file header character"));
  Stream.Seek(length, TSeekOrigin::soCurrent);
}

bool TFileData::Valid(const QString& AFileName) { return FileExists(AFileName); }

bool TFileData::CanSaveWithoutPrompt(const QString& AFileName) const {
  if (AFileName.isEmpty() || AlwaysPrompt) return false;
  if (PromptIfFileExists) return !FileExists(ChangeFileExt(AFileName, QLatin1Char('.') + GetDefaultExt()));
  return true;
}

QString TFileData::GetSaveFileName(TSaveOption SaveOption, const QString& AFileName) {
  const QString ext = QLatin1Char('.') + GetDefaultExt();
  // The derived name keeps its folder: the file is saved beside the data
  // file it was derived from, which is also where its existence was checked.
  if (SaveOption != fsoSelectNewFile && CanSaveWithoutPrompt(AFileName)) return ChangeFileExt(AFileName, ext);
  TFileDialogParams params;
  params.Title = QStringLiteral("Set File Name");
  params.Filter = GetFilter();
  params.DefaultExt = GetDefaultExt();
  params.OverwritePrompt = false;  // the caller decides what happens to an existing file
  if (!FFileName.isEmpty()) {
    params.FileName = ExtractFileName(FFileName);
    params.InitialDir = ExtractFilePath(FFileName);
  } else if (!ExtractFileName(AFileName).isEmpty()) {
    params.FileName = ExtractFileName(ChangeFileExt(AFileName, ext));
    params.InitialDir = ExtractFilePath(AFileName);
  }
  // Without a data file there is no name to propose: the extension alone
  // would name a hidden file.
  QString chosen;
  if (!Platform().SaveDialog(params, chosen)) return QString();
  return chosen;
}

QString TFileData::KindName() const { return GetFilter().section(QLatin1Char('|'), 0, 0); }

void TFileData::WriteFile(const QString& AFileName, const std::function<void(TStream&)>& WriteBody,
                          TFileVersion Version) {
  if (DataFileStream)
    throw EFileError(QStringLiteral("Cannot save \"%1\": another data file is being read or written.").arg(AFileName));
  const QString tempName = TemporaryNameBeside(AFileName);
  try {
    DataFileStream = std::make_unique<TFileStream>(tempName, TFileMode::fmCreate, BufferSize);
  } catch (const EFileError&) {
    throw EFileError(QStringLiteral("Cannot save \"%1\". %2").arg(AFileName, SystemErrorText()));
  }
  try {
    FileVerifier->Version = Version;
    InitialiseWrite(*FileVerifier);
    WriteBody(*DataFileStream);
    DataFileStream->Close();
    if (QFileInfo::exists(AFileName)) QFile::setPermissions(tempName, QFile::permissions(AFileName));
    if (std::rename(QFile::encodeName(tempName).constData(), QFile::encodeName(AFileName).constData()) != 0)
      throw EFileError(QStringLiteral("Cannot save \"%1\". %2").arg(AFileName, SystemErrorText()));
  } catch (...) {
    DropTemporary(tempName);
    throw;
  }
  StreamFinalise(AFileName);
}

bool TFileData::ReadFile(const QString& AFileName, const std::function<void(TStream&, TFileVersion)>& ReadBody) {
  if (!FileVerifier->Verify(VerifyString(), AFileName)) {
    switch (FileVerifier->LastResult) {
      case vrMissing:
        throw EFileError(QStringLiteral("Cannot open file \"%1\". It does not exist.").arg(AFileName));
      case vrNotOurs:
        throw EReadError(QStringLiteral("The file \"%1\" is not a %2.").arg(ExtractFileName(AFileName), KindName()));
      default:
        return false;
    }
  }
  std::unique_ptr<TFileStream> stream = GetStream(TFileMode::fmOpenRead, AFileName);
  if (!stream)
    throw EFileError(QStringLiteral("Cannot open \"%1\": another data file is being read or written.").arg(AFileName));
  DataFileStream = std::move(stream);
  try {
    InitialiseRead(*FileVerifier);
    ReadBody(*DataFileStream, FileVerifier->Version);
  } catch (...) {
    DataFileStream.reset();
    throw;
  }
  StreamFinalise(AFileName);
  return true;
}
