#include "core/FileImportText.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <climits>
#include <string>

#include "core/Exceptions.h"
#include "core/IList.h"
#include "core/PercentProgress.h"
#include "core/Platform.h"
#include "core/SysUtils.h"

namespace {

constexpr char kEndOfFile = 26;  // Ctrl-Z ends old text files
constexpr int kMaxNumberLength = 64;

// A buffered reader of lines ended by CR LF, LF or CR, which knows its
// position in the file.
class TLineReader {
 public:
  explicit TLineReader(QFile& File) : FFile(File) {}

  // False at the end of the file (or at an end-of-file character).
  bool ReadLine(QByteArray& Line) {
    Line.clear();
    if (FEnded) return false;
    bool any = false;
    for (;;) {
      if (FAt == FBuffer.size() && !Fill()) return any;
      const char c = FBuffer.at(FAt++);
      ++FPosition;
      any = true;
      if (c == '\n') return true;
      if (c == '\r') {
        if (FAt < FBuffer.size() || Fill())
          if (FBuffer.at(FAt) == '\n') {
            ++FAt;
            ++FPosition;
          }
        return true;
      }
      if (c == kEndOfFile) {
        FEnded = true;
        return true;
      }
      Line.append(c);
    }
  }
  int64_t Position() const { return FPosition; }

 private:
  bool Fill() {
    FBuffer = FFile.read(64 * 1024);
    FAt = 0;
    if (FBuffer.isEmpty() && FFile.error() != QFileDevice::NoError)
      throw EReadError(QStringLiteral("The file %1 could not be read: %2").arg(FFile.fileName(), FFile.errorString()));
    return !FBuffer.isEmpty();
  }

  QFile& FFile;
  QByteArray FBuffer;
  qsizetype FAt = 0;
  int64_t FPosition = 0;
  bool FEnded = false;
};

// A number with "." as the decimal point: optional sign, digits, fraction,
// exponent.
bool ReadDotNumber(const QString& text, double& value) {
  if (text.isEmpty() || text.size() > kMaxNumberLength) return false;
  std::string ascii;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (!((u >= '0' && u <= '9') || u == '.' || u == '+' || u == '-' || u == 'e' || u == 'E')) return false;
    ascii += static_cast<char>(u);
  }
  const char* begin = ascii.c_str();
  const char* end = begin + ascii.size();
  // One sign at most: "+-6e2" is no number.
  if (*begin == '+') {
    ++begin;
    if (*begin == '-' || *begin == '+') return false;
  }
  const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
  return ec == std::errc() && ptr == end;
}

QString FailedLinesText(const std::vector<int>& lines) {
  QStringList numbers;
  for (size_t i = 0; i < lines.size() && i < 10; ++i) numbers << QString::number(lines[i]);
  if (lines.size() > 10) numbers << QStringLiteral("...");
  return numbers.join(QStringLiteral(", "));
}

}  // namespace

TFileImportText::TFileImportText(const QString& AFileName, IListEdit* ADataList, IUpdateUIPtr AUpdateUI)
    : FileName(AFileName), DataList(ADataList), UpdateUI(std::move(AUpdateUI)) {}

TFileImportText::~TFileImportText() = default;

bool TFileImportText::Import(const IUpdateUIPtr& UdpateUI) {
  QFile file(FileName);
  if (!DataList || !file.open(QIODevice::ReadOnly)) {
    ShowError(QStringLiteral("The file could not be accessed; please ensure that it is not open."));
    return false;
  }
  FFailedLines.clear();
  FFirstRefusal.clear();
  FLineNumber = 0;
  // Progress runs over the file's bytes, in coarser steps for files past the Integer range.
  const int64_t size = file.size();
  const int64_t scale = size > INT_MAX ? size / INT_MAX + 1 : 1;
  if (UdpateUI) {
    UdpateUI->UpdateStatus(QStringLiteral("Importing: ") + FileName);
    UdpateUI->InitialiseProgress(1, 0, static_cast<int>(size / scale));
  }
  try {
    TLineReader reader(file);
    QByteArray bytes;
    int index = DataList->GetCount() + 1;
    TPercentProgress progress(UdpateUI, size / scale, FCancel);
    while (reader.ReadLine(bytes)) {
      progress.CheckCancel();
      ++FLineNumber;
      FLine = FromAnsi(bytes);
      FLineFailed = false;
      if (ImportLine(index, *DataList)) ++index;
      if (FLineFailed) FFailedLines.push_back(FLineNumber);
      progress.Report(reader.Position() / scale);
    }
  } catch (...) {
    if (UdpateUI) UdpateUI->Finalise();
    throw;
  }
  if (UdpateUI) UdpateUI->Finalise();
  if (!FFailedLines.empty()) {
    QString text = QStringLiteral("%1 line(s) of %2 could not be read and were not imported: line %3.")
                       .arg(FFailedLines.size())
                       .arg(FileName, FailedLinesText(FFailedLines));
    // Why the list refused the first value it refused (naming the value).
    if (!FFirstRefusal.isEmpty()) text += QStringLiteral("\n\nLine %1: %2").arg(FFirstRefusalLine).arg(FFirstRefusal);
    MessageDlg(text, mtWarning, {mbOK});
  }
  return true;
}

void TFileImportText::LineFailed() { FLineFailed = true; }

bool TFileImportText::ImportLine(int Index, IListEdit& DataList) {
  // Fields are separated by blanks, tabs and other control characters.
  QStringList fields;
  for (qsizetype i = 0; i < FLine.size();) {
    while (i < FLine.size() && FLine.at(i).unicode() <= 32) ++i;
    const qsizetype start = i;
    while (i < FLine.size() && FLine.at(i).unicode() > 32) ++i;
    if (i > start) fields << FLine.mid(start, i - start);
  }
  if (fields.isEmpty()) return false;  // a blank line holds no record
  // The line end ends the record: missing fields stay unset. Every field
  // must read before anything is stored.
  const int count = std::min(DataList.FieldCount(), static_cast<int>(fields.size()));
  std::vector<double> values(static_cast<size_t>(count));
  for (int f = 0; f < count; ++f)
    if (!ReadDotNumber(fields.at(f), values[static_cast<size_t>(f)])) {
      LineFailed();
      return false;
    }
  return StoreRecord(Index, DataList, values);
}

bool TFileImportText::StoreRecord(int Index, IListEdit& DataList, const std::vector<double>& Values) {
  const int countBefore = DataList.GetCount();
  try {
    for (size_t f = 0; f < Values.size(); ++f)
      DataList.StringToData(Index, static_cast<int>(f), FloatToStr(Values[f]));
  } catch (const std::exception& Error) {
    if (DataList.GetCount() > countBefore) DataList.RemoveAll([countBefore](int i) { return i >= countBefore; });
    if (FFirstRefusal.isEmpty()) {
      const auto* vesk = dynamic_cast<const EVesk*>(&Error);
      FFirstRefusal = vesk ? vesk->Message() : QString::fromLocal8Bit(Error.what());
      FFirstRefusalLine = FLineNumber;
    }
    LineFailed();
    return false;
  }
  return !Values.empty();
}
