/*
 * Saves a picture to a file in the format its suffix selects. Raster formats go through Qt's image
 * writers, while the two metafile formats are assembled here byte by byte around one 24-bit
 * bitmap. Both routes end in a QSaveFile, so a failed write throws and leaves an existing file as
 * it was. Sizes and offsets inside the metafiles depend on the exact order of the fields written.
 */
#include "views/ViewImage.h"

#include <QFileInfo>
#include <QSaveFile>
#include <cstdint>

#include "core/Exceptions.h"
#include "core/Platform.h"

const QString ViewImageFilter = QStringLiteral(
    "JPEG Image|*.jpg|JPEG Image|*.jpeg|PNG Image|*.png|Bitmaps|*.bmp|Icons|*.ico|MetaFile|*.wmf");
const QString ImageTypeNotSupportedText = QStringLiteral("The requested file type is not supported");

namespace ViewImageBytes {

// Little-endian writer.
class TBytes {
 public:
  // Keeps the low 16 bits only: 0x1234 is stored as 34 12.
  void U16(uint32_t Value) {
    FData.append(static_cast<char>(Value & 0xFF));
    FData.append(static_cast<char>((Value >> 8) & 0xFF));
  }
  // Value must lie between -32768 and 32767 to survive the narrowing.
  void I16(int Value) { U16(static_cast<uint16_t>(static_cast<int16_t>(Value))); }
  void U32(uint32_t Value) {
    U16(Value & 0xFFFF);
    U16(Value >> 16);
  }
  void I32(int Value) { U32(static_cast<uint32_t>(Value)); }
  void Append(const QByteArray& Bytes) { FData.append(Bytes); }
  const QByteArray& Data() const { return FData; }
  // Overwrites 4 bytes at Offset.
  void PatchU32(int Offset, uint32_t Value) {
    // The four bytes must already have been written; this replaces them and does not extend the
    // data.
    for (int k = 0; k < 4; ++k) FData[Offset + k] = static_cast<char>((Value >> (8 * k)) & 0xFF);
  }

 private:
  QByteArray FData;
};

constexpr uint32_t SRCCOPY = 0x00CC0020;

// A 24-bit device-independent bitmap: its 40-byte header, then the rows from
// the bottom up, each pixel blue, green, red, rows padded to 4 bytes.
struct TDib {
  // Kept apart from the bits because the enhanced metafile gives a separate offset and size for
  // each.
  QByteArray Header;
  QByteArray Bits;
};

TDib MakeDib(const QImage& Source) {
  const QImage image = Source.convertToFormat(QImage::Format_RGB32);
  const int width = image.width(), height = image.height();
  // Rounds the row up to a multiple of 4: 5 pixels take 15 bytes and become 16, 4 pixels stay at
  // 12.
  const int rowBytes = (width * 3 + 3) / 4 * 4;
  TBytes header;
  header.U32(40);
  header.I32(width);
  header.I32(height);
  header.U16(1);   // planes
  header.U16(24);  // bits per pixel
  header.U32(0);   // no compression
  header.U32(static_cast<uint32_t>(rowBytes * height));
  // The field counts pixels per metre: 96 / 0.0254 is about 3780.
  header.I32(3780);  // 96 pixels per inch
  header.I32(3780);
  header.U32(0);
  header.U32(0);
  // Filling with zeros gives the padding bytes, which the loop never touches, a fixed value.
  TDib dib{header.Data(), QByteArray(rowBytes * height, '\0')};
  for (int y = 0; y < height; ++y) {
    // A positive height in the header means bottom-up rows: with height 3, the first row stored is
    // image row 2.
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(height - 1 - y));
    char* row = dib.Bits.data() + static_cast<qsizetype>(y) * rowBytes;
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<char>(qBlue(line[x]));
      row[3 * x + 1] = static_cast<char>(qGreen(line[x]));
      row[3 * x + 2] = static_cast<char>(qRed(line[x]));
    }
  }
  return dib;
}

void Save(const QString& FileName, const QByteArray& Bytes) {
  QSaveFile file(FileName);
  // The tests stop at the first failure, so commit, which puts the new file in place, runs only
  // after a complete write.
  if (!file.open(QIODevice::WriteOnly) || file.write(Bytes) != Bytes.size() || !file.commit())
    throw EFileError(QStringLiteral("The file %1 could not be written: %2").arg(FileName, file.errorString()));
}

void SaveImage(const QString& FileName, const QImage& Image, const char* Format) {
  QSaveFile file(FileName);
  if (!file.open(QIODevice::WriteOnly) || !Image.save(&file, Format) || !file.commit())
    throw EFileError(QStringLiteral("The file %1 could not be written: %2").arg(FileName, file.errorString()));
}

}  // namespace ViewImageBytes

// The result is a 22-byte placeable header, an 18-byte metafile header and the records. The
// records are built before the metafile header, which needs their total size.
QByteArray WindowsMetafileBytes(const QImage& Image) {
  using namespace ViewImageBytes;
  const int width = Image.width(), height = Image.height();
  const TDib dib = MakeDib(Image);

  TBytes placeable;
  placeable.U32(0x9AC6CDD7);  // key
  placeable.U16(0);           // handle
  placeable.I16(0);           // bounding box: left, top, right, bottom
  placeable.I16(0);
  placeable.I16(width);
  placeable.I16(height);
  placeable.U16(96);  // units per inch
  placeable.U32(0);
  uint16_t checksum = 0;
  // The checksum is the exclusive or of the ten words written so far. The casts to uint8_t keep
  // bytes above 0x7F from being sign-extended into the high half.
  for (int k = 0; k < 10; ++k)
    checksum ^= static_cast<uint16_t>(static_cast<uint8_t>(placeable.Data()[2 * k]) |
                                      (static_cast<uint8_t>(placeable.Data()[2 * k + 1]) << 8));
  placeable.U16(checksum);

  // Records, sizes in 16-bit words.
  TBytes records;
  records.U32(5);  // SetWindowOrg: y, x
  records.U16(0x020B);
  records.I16(0);
  records.I16(0);
  records.U32(5);  // SetWindowExt: height, width
  records.U16(0x020C);
  records.I16(height);
  records.I16(width);
  // Counts 28 bytes of fields before the bitmap. A 2 x 2 picture has 40 header bytes and 16 bytes
  // of bits, so (28 + 40 + 16) / 2 = 42 words. Padded rows keep the division exact.
  const uint32_t stretchWords = static_cast<uint32_t>((6 + 4 + 2 + 8 * 2 + dib.Header.size() + dib.Bits.size()) / 2);
  records.U32(stretchWords);  // StretchDIB
  records.U16(0x0F43);
  records.U32(SRCCOPY);
  records.U16(0);  // colours are RGB values
  records.I16(height);  // source height, width, y, x
  records.I16(width);
  records.I16(0);
  records.I16(0);
  records.I16(height);  // destination height, width, y, x
  records.I16(width);
  records.I16(0);
  records.I16(0);
  records.Append(dib.Header);
  records.Append(dib.Bits);
  records.U32(3);  // end of file
  records.U16(0x0000);

  TBytes header;
  header.U16(1);  // in memory
  header.U16(9);  // header words
  header.U16(0x0300);
  // Size in words without the placeable header: for the 2 x 2 picture, 9 + 5 + 5 + 42 + 3 = 64.
  header.U32(static_cast<uint32_t>(9 + records.Data().size() / 2));
  header.U16(0);  // objects
  // The largest record's size; even a 1 x 1 picture makes the bitmap record 36 words, more than
  // the others.
  header.U32(stretchWords);
  header.U16(0);

  QByteArray bytes = placeable.Data();
  bytes.append(header.Data());
  bytes.append(records.Data());
  return bytes;
}

QByteArray EnhancedMetafileBytes(const QImage& Image) {
  using namespace ViewImageBytes;
  const int width = Image.width(), height = Image.height();
  const TDib dib = MakeDib(Image);
  // Hundredths of a millimetre and millimetres at 96 pixels per inch.
  const int frameX = (width * 2540 + 48) / 96, frameY = (height * 2540 + 48) / 96;

  TBytes emf;
  // The bytes of all header fields up to the micrometre sizes; adding a field changes this and may
  // move the file size patched at offset 48.
  constexpr int headerSize = 108;
  emf.U32(1);  // EMR_HEADER
  emf.U32(headerSize);
  emf.I32(0);  // bounds, inclusive
  emf.I32(0);
  emf.I32(width - 1);
  emf.I32(height - 1);
  emf.I32(0);  // frame
  emf.I32(0);
  // The frame is inclusive too: 96 pixels give 2540 hundredths of a millimetre, so the last one is
  // 2539.
  emf.I32(frameX - 1);
  emf.I32(frameY - 1);
  emf.U32(0x464D4520);  // " EMF"
  emf.U32(0x00010000);
  emf.U32(0);  // file size, set below
  emf.U32(3);  // records
  emf.U16(1);  // handles (the reserved one)
  emf.U16(0);
  emf.U32(0);  // description
  emf.U32(0);
  emf.U32(0);  // palette entries
  emf.I32(width);  // reference device in pixels and millimetres
  emf.I32(height);
  emf.I32((frameX + 50) / 100);
  emf.I32((frameY + 50) / 100);
  emf.U32(0);  // no pixel format
  emf.U32(0);
  emf.U32(0);  // not OpenGL
  emf.I32(frameX * 10);  // micrometres
  emf.I32(frameY * 10);

  // Bytes of this record before the bitmap, its type and size included. The bitmap header
  // therefore starts at 80 and the bits at 120, counted from the start of the record.
  constexpr int fixed = 80;
  emf.U32(81);  // EMR_STRETCHDIBITS
  emf.U32(static_cast<uint32_t>(fixed + dib.Header.size() + dib.Bits.size()));
  emf.I32(0);  // bounds
  emf.I32(0);
  emf.I32(width - 1);
  emf.I32(height - 1);
  emf.I32(0);  // destination x, y
  emf.I32(0);
  emf.I32(0);  // source x, y, width, height
  emf.I32(0);
  emf.I32(width);
  emf.I32(height);
  emf.U32(fixed);  // bitmap header: offset, size
  emf.U32(static_cast<uint32_t>(dib.Header.size()));
  emf.U32(static_cast<uint32_t>(fixed + dib.Header.size()));  // bits: offset, size
  emf.U32(static_cast<uint32_t>(dib.Bits.size()));
  emf.U32(0);  // colours are RGB values
  emf.U32(SRCCOPY);
  emf.I32(width);  // destination width, height
  emf.I32(height);
  emf.Append(dib.Header);
  emf.Append(dib.Bits);

  emf.U32(14);  // EMR_EOF
  emf.U32(20);
  emf.U32(0);
  emf.U32(16);
  // One hundredth of a millimetre is 10 micrometres.
  emf.U32(20);
  // The total is known only now: 108 + 136 + 20 = 264 bytes for a 2 x 2 picture.
  emf.PatchU32(48, static_cast<uint32_t>(emf.Data().size()));
  return emf.Data();
}

// Makes the background transparent by taking the bottom left pixel's colour as the key. Pixels of
// that colour inside the drawing become transparent as well.
QImage IconImage(const QImage& Image) {
  QImage icon = Image.convertToFormat(QImage::Format_ARGB32);
  // An empty image has no corner pixel to read.
  if (icon.isNull() || icon.width() == 0 || icon.height() == 0) return icon;
  // Alpha is forced to opaque here and in the comparison, so only red, green and blue decide a
  // match.
  const QRgb transparent = icon.pixel(0, icon.height() - 1) | 0xFF000000u;
  for (int y = 0; y < icon.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(icon.scanLine(y));
    for (int x = 0; x < icon.width(); ++x)
      if ((line[x] | 0xFF000000u) == transparent) line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), 0);
  }
  return icon;
}

// Returns true once the file is written and false for an unsupported suffix; a failed write throws
// EFileError instead.
bool WriteViewImage(const QString& FileName, const QImage& Image) {
  using namespace ViewImageBytes;
  const QString ext = QFileInfo(FileName).suffix().toLower();
  if (ext == QLatin1String("bmp")) {
    SaveImage(FileName, Image.convertToFormat(QImage::Format_RGB32), "BMP");
  } else if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) {
    SaveImage(FileName, Image.convertToFormat(QImage::Format_RGB32), "JPG");
  } else if (ext == QLatin1String("ico")) {
    SaveImage(FileName, IconImage(Image), "ICO");
  } else if (ext == QLatin1String("wmf")) {
    Save(FileName, WindowsMetafileBytes(Image));
  } else if (ext == QLatin1String("emf")) {
    Save(FileName, EnhancedMetafileBytes(Image));
  } else if (ext == QLatin1String("png")) {
    // PNG can store alpha, and the view clears its background with alpha 0; the conversion makes
    // each pixel opaque.
    SaveImage(FileName, Image.convertToFormat(QImage::Format_RGB32), "PNG");
  } else {
    MessageDlg(ImageTypeNotSupportedText, mtError, {mbOK});
    return false;
  }
  return true;
}
