// The animated-GIF video writer (GIF89a through giflib).
//
// Frames are encoded as they arrive, a few at a time in parallel, into a
// temporary file; only the frames not yet encoded are held in memory, so a
// video of any length takes the memory of a handful of frames. Each frame
// gets a colour table of its own: its exact colours when it has at most
// 256, else a median cut of its colours. The first frame fixes the video's
// size (later frames of another size are scaled to it) and carries the
// looping extension; every frame carries its delay, converted from the
// milliseconds of the parameters to the hundredths of a second of the file.
#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Video.h"

class QTemporaryFile;

class TVideoGIF : public TVideo {
 public:
  // Keeps Data (not owned); the loop count is taken from it now.
  explicit TVideoGIF(TVideoParams* AData);
  ~TVideoGIF() override;

  // Appends a frame; its delay is FrameLength(Duration). An empty image is
  // refused (EVesk).
  void AddImage(const QImage& Image, float Duration) override;
  QString Ext() const override { return QStringLiteral(".gif"); }
  QString Filter() const override { return QStringLiteral("GIF File|*.gif"); }
  // Writes every frame added so far to FileName (beside it first, then
  // renamed over it); nothing for an empty name. A video without frames is
  // refused (EVesk), a failed write raises EFileError and leaves an existing
  // file as it was.
  void Save(const QString& FileName) override;

  // The number of frames added.
  int Index() const { return FIndex; }
  // The loop count written into the looping extension (0: for ever).
  int32_t Loops;

  // The delay field of a frame shown for Milliseconds: hundredths of a
  // second, rounded, at least 1 for a frame shown at all.
  static uint16_t GIFDelay(uint16_t Milliseconds);
  // One frame as a GIF data stream of its own (header, screen descriptor,
  // the looping extension when First, the delay, a local colour table and
  // the image, the trailer), Image in any format. For tests and benchmarks.
  static std::vector<uint8_t> EncodeFrame(const QImage& Image, uint16_t DelayCentiseconds, bool First, int32_t Loops);

 private:
  struct TFrame {
    QImage Image;
    uint16_t Delay = 0;
    bool First = false;
  };
  // Encodes the waiting frames and appends them to the temporary file.
  void Flush();

  std::vector<TFrame> FPending;
  std::unique_ptr<QTemporaryFile> FFile;
  QSize FSize;
  int FIndex = 0;
};
