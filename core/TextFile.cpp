#include "core/TextFile.h"

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "core/SysUtils.h"

TTextFile::TTextFile() = default;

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
  FPending = -1;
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
  FPending = -1;
  return true;
}

bool TTextFile::FillByte(char& byte) {
  if (FPending >= 0) {
    byte = static_cast<char>(FPending);
    FPending = -1;
    return true;
  }
  return FStream && FStream->Read(&byte, 1) == 1;
}

bool TTextFile::Eof() {
  if (!FStream) return true;
  if (FPending >= 0) return false;
  char byte;
  if (FStream->Read(&byte, 1) != 1) return true;
  FPending = static_cast<unsigned char>(byte);
  return false;
}

QChar TTextFile::Peek() {
  if (Eof()) return QChar();
  const char byte = static_cast<char>(FPending);
  return FromAnsi(&byte, 1).at(0);
}

bool TTextFile::ReadLine(QString& line) {
  line.clear();
  if (Eof()) return false;
  QByteArray bytes;
  char byte;
  while (FillByte(byte)) {
    if (byte == '\n') break;
    if (byte == '\r') {
      char next;
      if (FillByte(next) && next != '\n') FPending = static_cast<unsigned char>(next);
      break;
    }
    bytes.append(byte);
  }
  line = FromAnsi(bytes);
  return true;
}

void TTextFile::Write(const QString& text) {
  if (!FStream || !FWriting) throw EWriteError(QStringLiteral("The file is not open for writing."));
  const QByteArray bytes = ToAnsi(text);
  FStream->WriteBuffer(bytes.constData(), bytes.size());
}

void TTextFile::WriteLine(const QString& line) {
  Write(line);
  FStream->WriteBuffer("\r\n", 2);
}

int64_t TTextFile::Position() {
  if (!FStream) return 0;
  return FStream->Position() - (FPending >= 0 ? 1 : 0);
}

int64_t TTextFile::Size() { return FStream ? FStream->Size() : 0; }

void TTextFile::Close() {
  if (!FStream) return;
  std::unique_ptr<TFileStream> stream = std::move(FStream);
  FPending = -1;
  if (FWriting) stream->Close();
}
