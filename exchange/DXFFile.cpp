/*
 * Supplies the bytes behind line reading, turns raw bytes into text and works out when progress is
 * reported. Open resets everything through Close, and Fill then slides the unread bytes forward
 * and reads more whenever the reading side runs out. SetVersion and SetCodePage set the decoding
 * state that Text consults, so texts decoded before them use Windows-1252. Text picks plain ASCII,
 * UTF-8 or the code page, and SharedText caches its results by their raw bytes. TDXFProgress
 * compares the file's position with a precomputed threshold and calls Update only once that is
 * reached.
 */
#include "exchange/DXFFile.h"

#include <iconv.h>

#include <QStringDecoder>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>

#include "core/Exceptions.h"
#include "core/SysUtils.h"

namespace DXFFileText {

bool IsAscii(std::string_view Bytes) {
  for (char c : Bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

int HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  return -1;
}

// "\U+XXXX" (four hexadecimal digits) becomes the character XXXX.
QString UnicodeEscapesReplaced(const QString& Text) {
  if (!Text.contains(QLatin1String("\\U+"), Qt::CaseInsensitive)) return Text;
  QString result;
  result.reserve(Text.size());
  for (qsizetype i = 0; i < Text.size(); ++i) {
    // An escape takes seven characters, so i + 6 must still be inside the text; a shorter one at
    // the end is copied as it stands.
    if (Text.at(i) == QLatin1Char('\\') && i + 6 < Text.size() &&
        (Text.at(i + 1) == QLatin1Char('U') || Text.at(i + 1) == QLatin1Char('u')) && Text.at(i + 2) == QLatin1Char('+')) {
      int code = 0;
      bool hex = true;
      for (int k = 3; k < 7 && hex; ++k) {
        const int digit = HexDigit(Text.at(i + k));
        hex = digit >= 0;
        code = code * 16 + digit;
      }
      if (hex) {
        // The code is one UTF-16 unit, so two escapes holding a surrogate pair join into one
        // character. Skipping 6 here plus the loop's own step passes all seven characters.
        result += QChar(static_cast<char16_t>(code));
        i += 6;
        continue;
      }
    }
    result += Text.at(i);
  }
  return result;
}

// The iconv name of a DXF code page, or empty for Windows-1252 (and for
// names this system does not know, read as Windows-1252 like files without
// a code page).
std::string IconvName(std::string_view CodePage) {
  std::string name(CodePage);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto number = [&name](std::size_t From) { return name.substr(From); };
  std::string result;
  // "ANSI_1251" gives "CP1251", "DOS850" gives "CP850" and "ISO8859-2" gives "ISO-8859-2"; the
  // number starts right after the prefix.
  if (name.rfind("ANSI_", 0) == 0)
    result = "CP" + number(5);
  else if (name.rfind("DOS", 0) == 0)
    result = "CP" + number(3);
  else if (name.rfind("ISO8859-", 0) == 0 || name.rfind("ISO8859_", 0) == 0)
    result = "ISO-8859-" + number(8);
  else if (name == "MAC-ROMAN")
    result = "MACINTOSH";
  else if (name == "BIG5" || name == "GB2312" || name == "JOHAB")
    result = name;
  else if (name == "KSC5601")
    result = "EUC-KR";
  // A bare "CP" without a number, or no match at all, is caught by the length test.
  if (result == "CP1252" || result.size() <= 2) return {};
  for (char c : result)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) return {};
  return result;
}

}  // namespace DXFFileText

// Owns one iconv conversion and closes it only if it was opened; -1 is iconv's failure value.
// Naming the byte order in "UTF-16LE" keeps a byte order mark out of the output.
struct TDXFFile::TDecoder {
  iconv_t Handle = reinterpret_cast<iconv_t>(-1);
  explicit TDecoder(const std::string& Name) { Handle = iconv_open("UTF-16LE", Name.c_str()); }
  ~TDecoder() {
    if (Valid()) iconv_close(Handle);
  }
  bool Valid() const { return Handle != reinterpret_cast<iconv_t>(-1); }
};

// Defined here, where TDecoder is complete, because the unique_ptr to it cannot be destroyed where
// it is only declared.
TDXFFile::TDXFFile() = default;
TDXFFile::~TDXFFile() = default;

bool TDXFFile::Open(const QString& FileName) {
  Close();
  FFile.setFileName(FileName);
  if (!FFile.open(QIODevice::ReadOnly)) {
    FError = FFile.errorString();
    return false;
  }
  FSize = FFile.size();
  FBuffer.resize(FBufferSize);
  return true;
}

void TDXFFile::Close() {
  FFile.close();
  FBuffer.clear();
  FBuffer.shrink_to_fit();
  FBegin = FEnd = 0;
  FBufferStart = 0;
  FSize = 0;
  FLineNumber = 0;
  FAtEnd = false;
  FUTF8 = false;
  FCodePage.clear();
  FDecoder.reset();
  FShared.clear();
  FLastShared.clear();
  FLastSharedText.clear();
}

bool TDXFFile::Fill() {
  if (FAtEnd || !FFile.isOpen()) {
    FAtEnd = true;
    return false;
  }
  const std::size_t left = FEnd - FBegin;
  // FBufferStart grows by what FBegin loses, so Position() is unchanged by the move. Views into
  // the buffer no longer hold their line afterwards.
  if (FBegin > 0) {
    std::memmove(FBuffer.data(), FBuffer.data() + FBegin, left);
    FBufferStart += static_cast<int64_t>(FBegin);
    FBegin = 0;
    FEnd = left;
  }
  // A line longer than the buffer.
  if (FEnd == FBuffer.size()) FBuffer.resize(FBuffer.size() * 2);
  const qint64 count = FFile.read(FBuffer.data() + FEnd, static_cast<qint64>(FBuffer.size() - FEnd));
  if (count < 0) throw EReadError(QStringLiteral("The file could not be read: %1").arg(FFile.errorString()));
  if (count == 0) {
    FAtEnd = true;
    return false;
  }
  FEnd += static_cast<std::size_t>(count);
  return true;
}

void TDXFFile::SetVersion(std::string_view Version) {
  // "AC1021" (AutoCAD 2007) and later hold UTF-8.
  int number = 0;
  if (Version.size() > 2 && (Version[0] == 'A' || Version[0] == 'a') && (Version[1] == 'C' || Version[1] == 'c'))
    for (char c : Version.substr(2)) {
      // Stopping above 100000 keeps a long run of digits from overflowing: the largest value
      // reached is 1000009.
      if (c < '0' || c > '9' || number > 100000) break;
      number = number * 10 + (c - '0');
    }
  FUTF8 = number >= 1021;
  FShared.clear();
  FLastShared.clear();
}

void TDXFFile::SetCodePage(std::string_view CodePage) {
  FCodePage = DXFFileText::IconvName(CodePage);
  UpdateDecoder();
  // The cache is keyed by raw bytes, so entries decoded with the former code page would otherwise
  // still be returned.
  FShared.clear();
  FLastShared.clear();
}

void TDXFFile::UpdateDecoder() {
  FDecoder.reset();
  if (FCodePage.empty()) return;
  auto decoder = std::make_unique<TDecoder>(FCodePage);
  if (decoder->Valid())
    FDecoder = std::move(decoder);
  else
    FCodePage.clear();
}

QString TDXFFile::CodePageText(std::string_view Bytes) const {
  if (!FDecoder) return FromAnsi(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
  // Returns the conversion to its initial state, since the handle is reused and an earlier text
  // may have ended within a sequence.
  iconv(FDecoder->Handle, nullptr, nullptr, nullptr, nullptr);
  QString result(static_cast<qsizetype>(Bytes.size()), Qt::Uninitialized);
  char* in = const_cast<char*>(Bytes.data());
  std::size_t inLeft = Bytes.size();
  char* out = reinterpret_cast<char*>(result.data());
  std::size_t outLeft = Bytes.size() * 2;
  while (inLeft > 0) {
    // iconv advances both pointers past what it converted, so after an error they stand at the
    // offending byte.
    if (iconv(FDecoder->Handle, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) break;  // every code page here gives at most one character a byte
    // A byte that is not a character of the code page (or a sequence cut
    // off at the end): the replacement character, and on with the next byte.
    if (outLeft < 2) break;
    const char16_t replacement = 0xFFFD;
    std::memcpy(out, &replacement, 2);
    out += 2, outLeft -= 2;
    ++in, --inLeft;
    iconv(FDecoder->Handle, nullptr, nullptr, nullptr, nullptr);
  }
  // Five bytes holding one double-byte character and three single ones use 8 of the 10 output
  // bytes; 2 are left, and 5 - 1 gives 4 characters.
  result.truncate(static_cast<qsizetype>(Bytes.size()) - static_cast<qsizetype>(outLeft / 2));
  return result;
}

QString TDXFFile::Text(std::string_view Bytes) const {
  QString text;
  if (DXFFileText::IsAscii(Bytes)) {
    text = QString::fromLatin1(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
  } else if (FUTF8) {
    // Stateless makes a sequence cut off at the end count as an error instead of being held back
    // for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = utf8.decode(QByteArrayView(Bytes.data(), static_cast<qsizetype>(Bytes.size())));
    // Some programs write the newer versions in their code page all the same.
    if (utf8.hasError()) text = CodePageText(Bytes);
  } else {
    text = CodePageText(Bytes);
  }
  // Escapes are replaced after decoding because in some double-byte code pages the second byte of
  // a character can equal a backslash.
  return DXFFileText::UnicodeEscapesReplaced(text);
}

QString TDXFFile::SharedText(std::string_view Bytes) {
  if (Bytes == FLastShared) return FLastSharedText;
  FLastShared.assign(Bytes);
  auto found = FShared.find(FLastShared);
  if (found == FShared.end()) found = FShared.emplace(FLastShared, Text(Bytes)).first;
  FLastSharedText = found->second;
  return FLastSharedText;
}

void TDXFProgress::Update() {
  const int64_t size = FFile.Size();
  const int64_t position = FFile.Position();
  // With 1000 bytes, position 123 gives 12 percent and the next threshold 12.5 * 10 + 1 = 126,
  // where the rounding gives 13. An empty file counts as 100 percent and never reaches another
  // threshold.
  const int percent = size > 0 ? static_cast<int>(Round(100.0 * static_cast<double>(position) / size)) : 100;
  // The next change of the rounded percentage: half a percent on.
  FNext = size > 0 ? static_cast<int64_t>((percent + 0.5) * static_cast<double>(size) / 100) + 1 : INT64_MAX;
  if (percent == FPercent || !FUpdateUI) return;
  FPercent = percent;
  FUpdateUI->SetProgress(percent);
}

void TDXFProgress::Finish() {
  // Sends nothing if 100 was already reported; otherwise it covers a file whose reading stopped
  // before its last byte.
  if (FPercent == 100 || !FUpdateUI) return;
  FPercent = 100;
  FUpdateUI->SetProgress(100);
}
