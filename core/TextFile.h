// Line-oriented text files in the single-byte code page, lines ended by CR LF
// when written; reading accepts CR LF, LF or CR.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

class TFileStream;

class TTextFile {
 public:
  TTextFile();
  ~TTextFile();
  TTextFile(const TTextFile&) = delete;
  TTextFile& operator=(const TTextFile&) = delete;

  // Each returns False (and leaves the file closed) when the file cannot be
  // opened; ErrorText() then says why.
  bool OpenRead(const QString& fileName);
  bool OpenWrite(const QString& fileName);  // created or truncated

  bool IsOpen() const { return FStream != nullptr; }
  bool Eof();
  // Reads the next line without its line end; False at the end of the file.
  bool ReadLine(QString& line);
  // The same without decoding, for readers that decode by the file's own
  // code page.
  bool ReadLine(QByteArray& line);
  // The next character without consuming it, or a null QChar at the end.
  QChar Peek();
  void Write(const QString& text);
  void WriteLine(const QString& line);
  // ASCII text written as it is, without conversion.
  void WriteLine(const char* text, int length);
  // Flushes and closes; raises EWriteError when the data could not be written.
  void Close();
  // The bytes of the file read so far, and its size (both 0 when closed).
  int64_t Position();
  int64_t Size();
  const QString& FileName() const { return FFileName; }
  const QString& ErrorText() const { return FError; }

 private:
  std::unique_ptr<TFileStream> FStream;
  QString FFileName;
  QString FError;
  bool FWriting = false;
};
