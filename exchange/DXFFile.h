// An ASCII DXF file opened for reading: its lines read straight from a buffer
// (no call per byte), and its texts decoded the way the file's version and
// code page say.
//
// Lines end with CR LF, LF or CR. Texts of files of AutoCAD 2007 (AC1021)
// and later are UTF-8; older files use the code page named by $DWGCODEPAGE
// (Windows-1252 when the header names none) and write characters outside it
// as "\U+XXXX", which the decoding turns back into the characters.
#pragma once

#include <QFile>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/IUpdateUI.h"

class TDXFFile {
 public:
  TDXFFile();
  ~TDXFFile();
  TDXFFile(const TDXFFile&) = delete;
  TDXFFile& operator=(const TDXFFile&) = delete;

  // False (with ErrorText() saying why) when the file cannot be opened.
  bool Open(const QString& FileName);
  // The bytes read at a time (256 KiB unless told; it grows for a longer
  // line), for the files opened afterwards.
  void SetBufferSize(std::size_t Bytes) { FBufferSize = Bytes > 0 ? Bytes : 1; }
  void Close();
  bool IsOpen() const { return FFile.isOpen(); }
  const QString& ErrorText() const { return FError; }

  // No more lines to read.
  bool Eof() {
    if (FBegin < FEnd) return false;
    return !Fill();
  }
  // The next line without its line end, trimmed of blanks and tabs; the view
  // lasts until the next read. False at the end of the file.
  bool ReadLine(std::string_view& Line) {
    for (;;) {
      const char* p = FBuffer.data() + FBegin;
      const char* end = FBuffer.data() + FEnd;
      const char* q = p;
      while (q < end && *q != '\n' && *q != '\r') ++q;
      if (q < end && !(*q == '\r' && q + 1 == end && !FAtEnd)) {
        // A CR LF pair counts as one line end; the LF may start the next fill.
        std::size_t next = static_cast<std::size_t>(q - FBuffer.data()) + 1;
        if (*q == '\r' && q + 1 < end && q[1] == '\n') ++next;
        Line = Trimmed(p, q);
        FBegin = next;
        ++FLineNumber;
        return true;
      }
      if (FAtEnd) {
        if (p == end) return false;
        Line = Trimmed(p, end);  // the last line has no line end
        FBegin = FEnd;
        ++FLineNumber;
        return true;
      }
      Fill();
    }
  }
  // The number of lines read so far (the line just read, counted from 1).
  int64_t LineNumber() const { return FLineNumber; }
  // The bytes of the file read so far, and its size (taken once when opened).
  int64_t Position() const { return FBufferStart + static_cast<int64_t>(FBegin); }
  int64_t Size() const { return FSize; }

  // The decoding of texts: by the version of the file ($ACADVER, such as
  // "AC1015") and its code page ($DWGCODEPAGE, such as "ANSI_1251").
  void SetVersion(std::string_view Version);
  void SetCodePage(std::string_view CodePage);
  // Bytes of the file as text.
  QString Text(std::string_view Bytes) const;
  // As Text, but equal texts (layer names of many entities) share one string.
  QString SharedText(std::string_view Bytes);

 private:
  // Moves what is left of the buffer to its start and reads more; False when
  // nothing more could be read.
  bool Fill();
  static std::string_view Trimmed(const char* Begin, const char* End) {
    while (Begin < End && (*Begin == ' ' || *Begin == '\t' || *Begin == '\v' || *Begin == '\f')) ++Begin;
    while (End > Begin && (End[-1] == ' ' || End[-1] == '\t' || End[-1] == '\v' || End[-1] == '\f')) --End;
    return {Begin, static_cast<std::size_t>(End - Begin)};
  }
  QString CodePageText(std::string_view Bytes) const;
  void UpdateDecoder();

  QFile FFile;
  QString FError;
  std::size_t FBufferSize = 256 * 1024;
  std::vector<char> FBuffer;
  std::size_t FBegin = 0, FEnd = 0;  // the unread bytes of the buffer
  int64_t FBufferStart = 0;          // file position of FBuffer[0]
  int64_t FSize = 0;
  int64_t FLineNumber = 0;
  bool FAtEnd = false;  // everything has been read into the buffer

  bool FUTF8 = false;
  std::string FCodePage;  // the iconv name, empty for Windows-1252
  struct TDecoder;
  std::unique_ptr<TDecoder> FDecoder;
  std::unordered_map<std::string, QString> FShared;
  std::string FLastShared;
  QString FLastSharedText;
};

// Progress of a DXF import: the share of the file read, in whole percent,
// reported when it changes (one comparison per call otherwise).
class TDXFProgress {
 public:
  TDXFProgress(TDXFFile& File, IUpdateUIPtr UpdateUI) : FFile(File), FUpdateUI(std::move(UpdateUI)) {}

  void Report() {
    if (FFile.Position() >= FNext) Update();
  }
  // 100 percent, once the whole file is read.
  void Finish();

 private:
  void Update();

  TDXFFile& FFile;
  IUpdateUIPtr FUpdateUI;
  int64_t FNext = 0;  // the position at which the shown percentage changes
  int FPercent = -1;
};
