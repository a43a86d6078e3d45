// The contract of a video writer: frames are added one after the other, each
// with the time it stands for, and the whole video is saved at the end.
#pragma once

#include <QString>
#include <cstdint>

class QImage;

class IVideo {
 public:
  virtual ~IVideo() = default;
  // Appends a frame lasting Duration days (the image stays the caller's).
  virtual void AddImage(const QImage& Image, float Duration) = 0;
  // The file extension with its dot.
  virtual QString Ext() const = 0;
  // The file-dialog filter.
  virtual QString Filter() const = 0;
  // The display time in milliseconds of a frame lasting Days.
  virtual uint16_t FrameLength(float Days) const = 0;
  virtual void Save(const QString& FileName) = 0;
};
