/*
 * Reads or writes one text file at a time through an owned stream, whose presence marks the file
 * as open. Opening closes the previous file first, then turns a failed open into a stored message
 * and False. QString text is converted to or from the single-byte code page on the way, while the
 * byte overloads pass it through as it is.
 */
#include "core/TextFile.h"

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "core/SysUtils.h"

TTextFile::TTextFile() = default;

// Closing a written file may raise, and an exception leaving a destructor ends the program, so it
// is swallowed here. Call Close beforehand to learn of a write failure.
TTextFile::~TTextFile() {
  try {
    Close();
  } catch (...) {
  }
}

bool TTextFile::OpenRead(const QString& fileName) {
  Close();
  FFileName = fileName;
  try {
    FStream = std::make_unique<TFileStream>(fileName, TFileMode::fmOpenRead);
  } catch (const EVesk& e) {
    FError = e.Message();
    return false;
  }
  FWriting = false;
  return true;
}

bool TTextFile::OpenWrite(const QString& fileName) {
  Close();
  FFileName = fileName;
  try {
    FStream = std::make_unique<TFileStream>(fileName, TFileMode::fmCreate);
  } catch (const EVesk& e) {
    FError = e.Message();
    return false;
  }
  FWriting = true;
  return true;
}

bool TTextFile::Eof() { return !FStream || FStream->PeekByte() < 0; }

QChar TTextFile::Peek() {
  const int byte = FStream ? FStream->PeekByte() : -1;
  if (byte < 0) return QChar();
  const char c = static_cast<char>(byte);
  return FromAnsi(&c, 1).at(0);
}

bool TTextFile::ReadLine(QByteArray& line) {
  line.clear();
  return FStream && FStream->ReadLine(line);
}

bool TTextFile::ReadLine(QString& line) {
  QByteArray bytes;
  const bool read = ReadLine(bytes);
  line = FromAnsi(bytes);
  return read;
}

void TTextFile::Write(const QString& text) {
  if (!FStream || !FWriting) throw EWriteError(QStringLiteral("The file is not open for writing."));
  const QByteArray bytes = ToAnsi(text);
  FStream->WriteBuffer(bytes.constData(), bytes.size());
}

void TTextFile::WriteLine(const QString& line) {
  Write(line);
  // Write has already raised if no stream is open for writing, so FStream is set here.
  FStream->WriteBuffer("\r\n", 2);
}

void TTextFile::WriteLine(const char* text, int length) {
  if (!FStream || !FWriting) throw EWriteError(QStringLiteral("The file is not open for writing."));
  FStream->WriteBuffer(text, length);
  FStream->WriteBuffer("\r\n", 2);
}

int64_t TTextFile::Position() { return FStream ? FStream->Position() : 0; }

int64_t TTextFile::Size() { return FStream ? FStream->Size() : 0; }

void TTextFile::Close() {
  if (!FStream) return;
  // Moved to a local first, so the file counts as closed and the stream is freed even when its
  // Close raises.
  std::unique_ptr<TFileStream> stream = std::move(FStream);
  if (FWriting) stream->Close();
}
