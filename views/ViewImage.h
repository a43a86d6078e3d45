// Images of a view written to files: the kind follows the file's extension
// (".bmp", ".jpg"/".jpeg", ".png", ".ico", ".wmf", ".emf", in any letter
// case). Metafiles are written here: one bitmap drawn at the origin of a
// picture of its own size.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The filter of the image save dialog.
extern const QString ViewImageFilter;
// "The requested file type is not supported".
extern const QString ImageTypeNotSupportedText;

// Writes Image to FileName by its extension. Any other extension shows the
// message above and writes nothing (False). A file that cannot be written
// raises EFileError.
bool WriteViewImage(const QString& FileName, const QImage& Image);

// A placeable Windows metafile of Image's size in pixels (96 per inch):
// the placeable header, the metafile header, the window origin and extent,
// one StretchDIB record of the image as a 24-bit bottom-up bitmap, the end
// record.
QByteArray WindowsMetafileBytes(const QImage& Image);
// An enhanced metafile of the same picture: the header, one StretchDIBits
// record, the end record.
QByteArray EnhancedMetafileBytes(const QImage& Image);
// The icon form of the image: pixels of the colour of the bottom left pixel
// become transparent.
QImage IconImage(const QImage& Image);
