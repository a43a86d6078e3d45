/*
 * Saves and opens data files so that a failed save does not cost the user the old file.
 * TFileReplace creates a temporary file beside the target, the caller fills it, and Commit renames
 * it over the target, or copies it when the target has several hard links. TFileData builds on
 * this: WriteFile and ReadFile put the open file in the shared DataFileStream, handle the verify
 * header, run the caller's body and finish through StreamFinalise. DataFileStream holds one file
 * at a time, so a second read or write is refused until the first has ended.
 */
#include "core/FileData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Exceptions.h"
#include "core/FileVerify.h"
#include "core/Platform.h"

std::unique_ptr<TFileStream> DataFileStream;
std::atomic<bool> ModelDataChanged{false};

namespace {

TFileVerify gProgramVerifier;

// The default argument takes errno at the moment of the call, so call this straight after the
// failing system call, before anything else can change errno.
QString SystemErrorText(int Error = errno) { return QString::fromLocal8Bit(std::strerror(Error)); }

QByteArray Encoded(const QString& FileName) { return QFile::encodeName(FileName); }

// The temporary files of saves to Target: "NAME.XXXXXXXX.saving" beside it.
QRegularExpression TemporaryPattern(const QString& Target) {
  // The file name is escaped so that its dots match only dots. The pattern must stay in step with
  // the names TFileReplace makes, or leftovers are no longer found.
  return QRegularExpression(QStringLiteral("^%1\\.[0-9a-f]{8}\\.saving$")
                                .arg(QRegularExpression::escape(QFileInfo(Target).fileName())));
}

// Puts a rename into the folder's own record on disk.
void SyncFolder(const QString& Folder) {
  const int handle = ::open(Encoded(Folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The rename has already happened by now, so a folder that cannot be opened is not reported as a
  // failed save.
  if (handle < 0) return;
  if (TFileStream::SyncOnClose) ::fsync(handle);
  ::close(handle);
}

}  // namespace

// Follows the links to the real file, because a rename onto a link would replace the link itself.
// A link whose target does not exist yields that missing path, and the save then creates the file
// there.
QString ResolveFileLinks(const QString& FileName) {
  QString path = QFileInfo(FileName).absoluteFilePath();
  // As many links as the system itself follows.
  for (int step = 0; step < 40; ++step) {
    const QFileInfo info(path);
    if (!info.isSymLink()) return path;
    path = info.symLinkTarget();
  }
  throw EFileError(QStringLiteral("Cannot save \"%1\". %2").arg(FileName, SystemErrorText(ELOOP)));
}

// ---------------------------------------------------------------------------
// TFileReplace

TFileReplace::TFileReplace(const QString& AFileName) : FFileName(AFileName), FTarget(ResolveFileLinks(AFileName)) {
  const QByteArray target = Encoded(FTarget);
  struct stat info {};
  // A failing stat is no error here: the target may simply not exist yet.
  if (::stat(target.constData(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) throw EFileError(FailureText(QStringLiteral("It is a folder.")));
    // Renaming over a file needs only the folder's permission: a file the
    // user marked read-only is refused here (also for a user whom the system
    // would let write it).
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.constData(), W_OK) != 0)
      throw EFileError(FailureText(QStringLiteral("The file is read-only.")));
  }
  // What killed saves left (beside the file, or beside the link a save
  // went through before links were followed): each is older than this save
  // and never became the file, and on a full disk their room is what this
  // save may need.
  for (const QString& beside : {FTarget, QFileInfo(AFileName).absoluteFilePath()}) {
    const QDir folder = QFileInfo(beside).absoluteDir();
    // Each folder is searched for leftovers under the name the file has there, as a link and its
    // target can be named differently.
    const QRegularExpression stale = TemporaryPattern(beside);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
      if (stale.match(name).hasMatch()) QFile::remove(folder.filePath(name));
  }
  for (;;) {
    const QString name = QStringLiteral("%1.%2.saving")
                             .arg(FTarget)
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    // O_EXCL makes the test and the creation one step: a name already taken fails with EEXIST and
    // the loop draws another, while any other error ends the save. Creating the file here also
    // reports an unwritable folder before any data are produced.
    const int handle = ::open(Encoded(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle >= 0) {
      ::close(handle);
      FTempName = name;
      break;
    }
    if (errno != EEXIST) throw EFileError(FailureText(SystemErrorText()));
  }
}

TFileReplace::~TFileReplace() {
  // Every exit without a commit, exceptions included, discards the temporary file and leaves the
  // target as it was.
  if (!FCommitted && !FTempName.isEmpty()) QFile::remove(FTempName);
}

QString TFileReplace::FailureText(const QString& Reason) const {
  // Messages carry the name the caller gave, not the link target it was resolved to.
  return QStringLiteral("Cannot save \"%1\". %2").arg(FFileName, Reason);
}

void TFileReplace::Commit() {
  const QByteArray target = Encoded(FTarget);
  const QByteArray temp = Encoded(FTempName);
  struct stat info {};
  // Looked up again, since the target may have appeared, vanished or gained links while the data
  // were being written.
  const bool exists = ::stat(target.constData(), &info) == 0;
  if (exists && info.st_nlink > 1) {
    // A rename would leave the other names with the old data.
    CopyIntoTarget();
    FCommitted = true;
    QFile::remove(FTempName);
    return;
  }
  // Mode and owner are set before the rename, so the new file does not appear under its final name
  // with the temporary file's permissions.
  if (exists) {
    ::chmod(temp.constData(), info.st_mode & 07777);
    // Only a privileged user can give the file back its owner; others own
    // what they save.
    [[maybe_unused]] const int owned = ::chown(temp.constData(), info.st_uid, info.st_gid);
  }
  if (::rename(temp.constData(), target.constData()) != 0) throw EFileError(FailureText(SystemErrorText()));
  // Set as soon as the rename succeeds; a failed rename leaves it false, and the destructor
  // removes the temporary file.
  FCommitted = true;
  SyncFolder(QFileInfo(FTarget).absolutePath());
}

void SaveFileReplacing(const QString& AFileName, const std::function<void(const QString& TempName)>& Write) {
  // Write must have closed the file when it returns, because Commit then moves or copies it. If
  // Write throws, save goes out of scope uncommitted and cleans up.
  TFileReplace save(AFileName);
  try {
    Write(save.TempName());
  } catch (const EWriteError& e) {
    if (!e.SystemReason().isEmpty()) throw EFileError(save.FailureText(e.SystemReason()));
    throw;
  }
  save.Commit();
}

void TFileReplace::CopyIntoTarget() {
  // Used once the target may have been touched. Failures before that point throw directly, so the
  // temporary file is removed and the target keeps its old contents.
  const auto fail = [this](const QString& Reason) {
    // The target may hold part of the new data: the complete copy stays.
    FCommitted = true;
    QString text = FailureText(Reason);
    if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
    return EFileError(text + QStringLiteral(" The saved data are in \"%1\".").arg(FTempName));
  };
  TFileStream in(FTempName, TFileMode::fmOpenRead, TFileData::BufferSize);
  const int64_t size = in.Size();
  {
    // The room first, so that a full disk refuses before the file changes.
    const int handle = ::open(Encoded(FTarget).constData(), O_WRONLY | O_CLOEXEC);
    if (handle < 0) throw EFileError(FailureText(SystemErrorText()));
    // posix_fallocate returns its error instead of setting errno, and it rejects a length of 0, so
    // an empty file skips it.
    const int error = size > 0 ? ::posix_fallocate(handle, 0, size) : 0;
    ::close(handle);
    // EOPNOTSUPP and EINVAL are let through because a file system may be unable to reserve room;
    // the copy is then tried without it.
    if (error != 0 && error != EOPNOTSUPP && error != EINVAL) throw EFileError(FailureText(SystemErrorText(error)));
  }
  try {
    TFileStream out(FTarget, TFileMode::fmOpenReadWrite, TFileData::BufferSize);
    std::vector<uint8_t> buffer(static_cast<size_t>(TFileData::BufferSize));
    for (int64_t done = 0; done < size;) {
      const int64_t n = in.Read(buffer.data(), static_cast<int64_t>(buffer.size()));
      // Without this test a read that returns 0 would repeat forever, as done would stop growing.
      if (n <= 0) throw EReadError(QStringLiteral("The data end early."));
      out.WriteBuffer(buffer.data(), n);
      done += n;
    }
    // Removes the tail of a longer old file: with 500 bytes before and 300 now, the last 200 go.
    out.Truncate(size);
    // Closed inside the try so that an error raised on closing also keeps the temporary copy. The
    // destructor would run too late to report it this way.
    out.Close();
  } catch (const EWriteError& e) {
    throw fail(e.SystemReason().isEmpty() ? e.Message() : e.SystemReason());
  } catch (const EStreamError& e) {
    throw fail(e.Message());
  }
}

TFileVerify* FileVerifier = &gProgramVerifier;

// Null brings back the built-in verifier, so WriteFile and ReadFile can use the pointer untested.
// The pointer is not owned: a verifier set here must outlive its use.
void SetFileVerifier(TFileVerify* Verifier) { FileVerifier = Verifier ? Verifier : &gProgramVerifier; }

QString ChangeFileExt(const QString& FileName, const QString& Ext) {
  const qsizetype slash = FileName.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = FileName.lastIndexOf(QLatin1Char('.'));
  // A dot before the last slash belongs to a folder: "/a.b/data" with ".txt" becomes
  // "/a.b/data.txt", not "/a.txt".
  if (dot > slash) return FileName.left(dot) + Ext;
  return FileName + Ext;
}

// Without a slash lastIndexOf gives -1, so the whole name is returned; the path function below
// gives empty text for the same name and otherwise keeps the final slash.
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
  // The three values carry no tags, so their order and types must stay the same as in
  // WriteOptions.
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
  // Taking the stream out of the global first leaves no data file open even when Close throws.
  // FFileName then keeps its old value, as it is set last.
  std::unique_ptr<TFileStream> stream = std::move(DataFileStream);
  DataFileStream.reset();
  if (stream) stream->Close();
  FFileName = AFileName;
}

std::unique_ptr<TFileStream> TFileData::GetStream(TFileMode FileMode, const QString& AFileName) const {
  // Null has two causes, a data file already open or, except when creating, a file that does not
  // exist.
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
  // The length comes from the file, so it is checked before the seek. A length of 20 leaves the
  // position at 24, after the 4 bytes of the length itself.
  CheckStoredCount(Stream, length, 1, QStringLiteral("file header character"));
  Stream.Seek(length, TSeekOrigin::soCurrent);
}

bool TFileData::Valid(const QString& AFileName) { return FileExists(AFileName); }

bool TFileData::CanSaveWithoutPrompt(const QString& AFileName) const {
  if (AFileName.isEmpty() || AlwaysPrompt) return false;
  // The test uses the name with the default extension, the same one GetSaveFileName returns when
  // no prompt is needed.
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
  // The name of the last file read or written takes precedence over one derived from AFileName.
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
  // Checked before TFileReplace is made, so a refused save touches nothing on disk.
  if (DataFileStream)
    throw EFileError(QStringLiteral("Cannot save \"%1\": another data file is being read or written.").arg(AFileName));
  TFileReplace save(AFileName);
  DataFileStream = std::make_unique<TFileStream>(save.TempName(), TFileMode::fmCreate, BufferSize);
  try {
    // InitialiseWrite takes the version from the verifier, so it has to be set first.
    FileVerifier->Version = Version;
    InitialiseWrite(*FileVerifier);
    WriteBody(*DataFileStream);
    // Closed before Commit, so that a late write error is caught while the old file is still in
    // place.
    DataFileStream->Close();
  } catch (const EVesk&) {
    // The data's own failure says what was being written; the system's
    // reason says why it could not be.
    const QString reason = DataFileStream->WriteError();
    DataFileStream.reset();
    if (!reason.isEmpty()) throw EFileError(save.FailureText(reason));
    throw;
  } catch (...) {
    DataFileStream.reset();
    throw;
  }
  try {
    save.Commit();
  } catch (...) {
    DataFileStream.reset();
    throw;
  }
  // Reached only after the target has been replaced, so a failed save does not change FFileName.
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
        // Other verdicts raise nothing, so the caller has to check the result.
        return false;
    }
  }
  std::unique_ptr<TFileStream> stream = GetStream(TFileMode::fmOpenRead, AFileName);
  if (!stream)
    throw EFileError(QStringLiteral("Cannot open \"%1\": another data file is being read or written.").arg(AFileName));
  DataFileStream = std::move(stream);
  try {
    InitialiseRead(*FileVerifier);
    // The version passed on is the one the verifier holds after Verify, so Verify must come before
    // the body is read.
    ReadBody(*DataFileStream, FileVerifier->Version);
  } catch (...) {
    // Frees the shared stream after a failed read; otherwise every later read or write would be
    // refused.
    DataFileStream.reset();
    throw;
  }
  StreamFinalise(AFileName);
  return true;
}
