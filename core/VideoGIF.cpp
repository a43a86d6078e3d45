/*
 * Turns pictures into one animated GIF in three stages. Added frames wait in a list until it holds
 * a batch; the batch is then encoded in parallel, each frame as a complete GIF stream of its own;
 * and the streams are joined in frame order in a temporary file, without their repeated headers
 * and trailers. Saving encodes what still waits, copies the temporary file to its destination and
 * adds the single trailer there, so that the temporary file can go on growing afterwards.
 */
#include "core/VideoGIF.h"

#include <gif_lib.h>

#include <QDir>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>
#include <array>
#include <cstring>

#include "core/Exceptions.h"
#include "core/Parallel.h"

namespace {

// The first frame's stream begins with the header and the logical screen
// descriptor (no global colour table); the other frames' bytes start after
// them.
constexpr size_t ScreenPartSize = 6 + 7;
constexpr uint8_t GIFTrailer = 0x3B;

// A frame reduced to at most 256 colours.
struct TIndexedFrame {
  std::vector<GifColorType> Palette;
  // One palette index per pixel, row after row without padding, so the whole picture can go to the
  // encoder in one call.
  std::vector<GifPixelType> Pixels;
};

// Drops the alpha byte, so a colour is at most 0xFFFFFF and colour + 1 cannot wrap to 0.
inline uint32_t RGBOf(QRgb Pixel) { return Pixel & 0xFFFFFFu; }

// The exact palette when the frame has at most 256 colours; False when it
// has more.
bool ExactColours(const QImage& Image, TIndexedFrame& Frame) {
  // Open addressing over the colours met so far; a slot holds colour + 1.
  constexpr size_t Slots = 1024;
  // Zero marks a free slot, which is why black, colour 0, is stored as 1. At most 256 of the 1024
  // slots are taken, so a probe ends at its colour or at a free slot.
  std::array<uint32_t, Slots> keys{};
  std::array<uint8_t, Slots> index{};
  const int width = Image.width(), height = Image.height();
  Frame.Pixels.resize(size_t(width) * height);
  // No 24-bit colour equals this value, so the first pixel goes through the table.
  uint32_t last = 0xFFFFFFFFu;
  GifPixelType lastIndex = 0;
  for (int y = 0; y < height; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(Image.constScanLine(y));
    GifPixelType* out = Frame.Pixels.data() + size_t(y) * width;
    for (int x = 0; x < width; ++x) {
      const uint32_t colour = RGBOf(line[x]);
      if (colour != last) {
        // The product wraps at 32 bits and the shift keeps its top 10 bits, a slot from 0 to 1023:
        // colour 1 gives 2654435761 >> 22 = 632.
        size_t slot = (colour * 2654435761u) >> 22;
        while (keys[slot] != 0 && keys[slot] != colour + 1) slot = (slot + 1) & (Slots - 1);
        if (keys[slot] == 0) {
          // The 257th colour ends the attempt with Palette and Pixels partly filled; MedianCut
          // clears the one and overwrites the other.
          if (Frame.Palette.size() == 256) return false;
          keys[slot] = colour + 1;
          index[slot] = static_cast<uint8_t>(Frame.Palette.size());
          Frame.Palette.push_back(GifColorType{static_cast<GifByteType>(colour >> 16),
                                               static_cast<GifByteType>(colour >> 8), static_cast<GifByteType>(colour)});
        }
        last = colour;
        lastIndex = index[slot];
      }
      out[x] = lastIndex;
    }
  }
  return true;
}

// Median cut over the colours at 5 bits a channel: the box holding the most
// pixels is split at the median of its longest side until there are 256
// boxes (or no box can be split); a box's colour is the mean of its pixels.
void MedianCut(const QImage& Image, TIndexedFrame& Frame) {
  constexpr int Bins = 1 << 15;
  struct TBin {
    uint32_t Count = 0;
    // Sums of the full 8-bit values, so that a box's mean keeps the precision the bin number
    // loses.
    uint64_t R = 0, G = 0, B = 0;
  };
  std::vector<TBin> bins(Bins);
  const int width = Image.width(), height = Image.height();
  for (int y = 0; y < height; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(Image.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      const uint32_t r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
      // Red takes the top five bits, then green, then blue: the colour 255, 128, 0 becomes 31, 16,
      // 0 and falls into bin 31 * 1024 + 16 * 32 = 32256.
      TBin& bin = bins[(r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)];
      ++bin.Count;
      bin.R += r;
      bin.G += g;
      bin.B += b;
    }
  }
  struct TBox {
    // The ends start reversed, so the first bin found sets both.
    std::array<int, 3> Min{31, 31, 31}, Max{0, 0, 0};
    uint64_t Count = 0;
  };
  auto binOf = [](int r, int g, int b) { return r << 10 | g << 5 | b; };
  // Shrinks a box to the bins it holds and counts its pixels.
  auto fit = [&](TBox& Box) {
    // Collected in a fresh box, because Box still bounds the loops.
    TBox fitted;
    for (int r = Box.Min[0]; r <= Box.Max[0]; ++r)
      for (int g = Box.Min[1]; g <= Box.Max[1]; ++g)
        for (int b = Box.Min[2]; b <= Box.Max[2]; ++b)
          if (const uint32_t n = bins[binOf(r, g, b)].Count) {
            fitted.Count += n;
            const int c[3] = {r, g, b};
            for (int k = 0; k < 3; ++k) {
              fitted.Min[k] = std::min(fitted.Min[k], c[k]);
              fitted.Max[k] = std::max(fitted.Max[k], c[k]);
            }
          }
    Box = fitted;
  };
  std::vector<TBox> boxes(1);
  boxes[0].Min = {0, 0, 0};
  boxes[0].Max = {31, 31, 31};
  fit(boxes[0]);
  while (boxes.size() < 256) {
    int best = -1;
    for (int i = 0; i < int(boxes.size()); ++i) {
      const TBox& box = boxes[i];
      // A box of a single bin cannot be split, however many pixels it holds.
      const bool splittable = box.Max[0] > box.Min[0] || box.Max[1] > box.Min[1] || box.Max[2] > box.Min[2];
      if (splittable && (best < 0 || box.Count > boxes[best].Count)) best = i;
    }
    if (best < 0) break;
    TBox box = boxes[best];
    int axis = 0;
    for (int k = 1; k < 3; ++k)
      if (box.Max[k] - box.Min[k] > box.Max[axis] - box.Min[axis]) axis = k;
    // The pixels of each slice across the longest side, to find the median.
    std::vector<uint64_t> slices(32, 0);
    for (int r = box.Min[0]; r <= box.Max[0]; ++r)
      for (int g = box.Min[1]; g <= box.Max[1]; ++g)
        for (int b = box.Min[2]; b <= box.Max[2]; ++b) {
          const int c[3] = {r, g, b};
          slices[c[axis]] += bins[binOf(r, g, b)].Count;
        }
    uint64_t below = 0;
    int cut = box.Min[axis];
    // Stops short of the last slice, which is left for the upper half. With slices of 10, 50 and
    // 40 pixels, below becomes 10 and then 60; 2 * 60 reaches the count of 100, so the cut falls
    // after the second slice.
    for (int s = box.Min[axis]; s < box.Max[axis]; ++s) {
      below += slices[s];
      cut = s;
      if (2 * below >= box.Count) break;
    }
    TBox lower = box, upper = box;
    // Neither half is empty: a fitted box has pixels in its first slice, which goes to the lower
    // half, and in its last, which goes to the upper.
    lower.Max[axis] = cut;
    upper.Min[axis] = cut + 1;
    fit(lower);
    fit(upper);
    boxes[best] = lower;
    boxes.push_back(upper);
  }
  // Maps a bin to its box. Boxes do not overlap and together hold every bin with pixels, so the
  // zeros left over are not looked up by this picture.
  std::vector<uint8_t> lut(Bins, 0);
  Frame.Palette.clear();
  for (size_t i = 0; i < boxes.size(); ++i) {
    const TBox& box = boxes[i];
    uint64_t n = 0, r = 0, g = 0, b = 0;
    for (int rr = box.Min[0]; rr <= box.Max[0]; ++rr)
      for (int gg = box.Min[1]; gg <= box.Max[1]; ++gg)
        for (int bb = box.Min[2]; bb <= box.Max[2]; ++bb) {
          const int k = binOf(rr, gg, bb);
          lut[k] = static_cast<uint8_t>(i);
          n += bins[k].Count;
          r += bins[k].R;
          g += bins[k].G;
          b += bins[k].B;
        }
    n = std::max<uint64_t>(n, 1);
    // Adding half the count rounds to the nearest value: a sum of 29 over 10 pixels gives (29 + 5)
    // / 10 = 3 rather than 2.
    Frame.Palette.push_back(GifColorType{static_cast<GifByteType>((r + n / 2) / n),
                                         static_cast<GifByteType>((g + n / 2) / n),
                                         static_cast<GifByteType>((b + n / 2) / n)});
  }
  Frame.Pixels.resize(size_t(width) * height);
  for (int y = 0; y < height; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(Image.constScanLine(y));
    GifPixelType* out = Frame.Pixels.data() + size_t(y) * width;
    for (int x = 0; x < width; ++x)
      out[x] = lut[(qRed(line[x]) >> 3) << 10 | (qGreen(line[x]) >> 3) << 5 | (qBlue(line[x]) >> 3)];
  }
}

// The output callback of giflib. UserData is the vector passed to EGifOpen, and returning Length
// reports that all the bytes were taken.
int WriteToVector(GifFileType* Gif, const GifByteType* Buffer, int Length) {
  auto* out = static_cast<std::vector<uint8_t>*>(Gif->UserData);
  out->insert(out->end(), Buffer, Buffer + Length);
  return Length;
}

// GifErrorString gives null for a number it does not know; the text in the brackets is then empty.
[[noreturn]] void GIFFailed(int Error) {
  throw EWriteError(QStringLiteral("The video frame could not be encoded (%1).").arg(QString::fromUtf8(GifErrorString(Error))));
}

// Closes the encoder on every way out.
struct TGifWriter {
  GifFileType* Gif = nullptr;
  ~TGifWriter() {
    // Still set only when an exception is leaving EncodeFrame, so the result of closing is dropped
    // in favour of that exception.
    if (Gif) EGifCloseFile(Gif, nullptr);
  }
  // Reads the error from the encoder itself, so it can be used only once EGifOpen has succeeded.
  void Check(int Result) {
    if (Result != GIF_OK) GIFFailed(Gif->Error);
  }
};

}  // namespace

// Halves round up: 25 ms gives 30 / 10 = 3 and 24 ms gives 2. From 1 to 4 ms the division gives 0,
// which is raised to 1. The sum is taken as an int, so 65535 does not overflow.
uint16_t TVideoGIF::GIFDelay(uint16_t Milliseconds) {
  if (Milliseconds == 0) return 0;
  return static_cast<uint16_t>(std::max(1, (Milliseconds + 5) / 10));
}

std::vector<uint8_t> TVideoGIF::EncodeFrame(const QImage& Image, uint16_t DelayCentiseconds, bool First, int32_t Loops) {
  // Both colour reductions read the scan lines as QRgb values, which this format guarantees.
  const QImage rgb = Image.convertToFormat(QImage::Format_RGB32);
  TIndexedFrame frame;
  if (!ExactColours(rgb, frame)) MedianCut(rgb, frame);
  // A colour table holds a power of two entries, at least two.
  int bits = 1;
  while ((1 << bits) < int(frame.Palette.size())) ++bits;
  // The added entries are black and no pixel refers to them: 5 colours need 3 bits and get a table
  // of 8.
  frame.Palette.resize(size_t(1) << bits, GifColorType{0, 0, 0});

  std::vector<uint8_t> out;
  out.reserve(size_t(rgb.width()) * rgb.height() / 4 + 1024);
  TGifWriter writer;
  int error = 0;
  writer.Gif = EGifOpen(&out, WriteToVector, &error);
  if (!writer.Gif) GIFFailed(error);
  // Must come before the screen descriptor, because that call also writes the header with the
  // version in it.
  EGifSetGifVersion(writer.Gif, true);
  writer.Check(EGifPutScreenDesc(writer.Gif, rgb.width(), rgb.height(), bits, 0, nullptr));
  // Flush cuts exactly this many bytes off the later frames; another length here would damage the
  // joined file.
  if (out.size() != ScreenPartSize) throw EWriteError(QStringLiteral("The video frame could not be encoded."));
  if (First) {
    // The NETSCAPE2.0 looping extension: sub-block 1, loop count (UInt16).
    const uint16_t loops = static_cast<uint16_t>(std::clamp<int32_t>(Loops, 0, 65535));
    // Low byte first: 1000 loops are 0x03E8, stored as E8 and then 03.
    const GifByteType loop[3] = {1, static_cast<GifByteType>(loops & 0xFF), static_cast<GifByteType>(loops >> 8)};
    writer.Check(EGifPutExtensionLeader(writer.Gif, APPLICATION_EXT_FUNC_CODE));
    writer.Check(EGifPutExtensionBlock(writer.Gif, 11, "NETSCAPE2.0"));
    writer.Check(EGifPutExtensionBlock(writer.Gif, 3, loop));
    writer.Check(EGifPutExtensionTrailer(writer.Gif));
  }
  GraphicsControlBlock gcb;
  gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
  gcb.UserInputFlag = false;
  gcb.DelayTime = DelayCentiseconds;
  gcb.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const size_t length = EGifGCBToExtension(&gcb, extension);
  // A graphics control extension applies to the image after it, so it goes before the image
  // descriptor.
  writer.Check(EGifPutExtension(writer.Gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension));
  // Takes only a power of two as the count, hence the padding of the palette above.
  ColorMapObject* map = GifMakeMapObject(1 << bits, frame.Palette.data());
  if (!map) throw std::bad_alloc();
  // The encoder makes its own copy of the map. The result is checked after the map is freed, so
  // that a throw does not leak it.
  const int described = EGifPutImageDesc(writer.Gif, 0, 0, rgb.width(), rgb.height(), false, map);
  GifFreeMapObject(map);
  writer.Check(described);
  writer.Check(EGifPutLine(writer.Gif, frame.Pixels.data(), rgb.width() * rgb.height()));
  GifFileType* gif = writer.Gif;
  // The guard lets go first, or its destructor would close the encoder a second time if the close
  // below fails.
  writer.Gif = nullptr;
  if (EGifCloseFile(gif, &error) != GIF_OK) GIFFailed(error);
  return out;
}

TVideoGIF::TVideoGIF(TVideoParams* AData) : TVideo(AData), Loops(AData->Loops) {}

TVideoGIF::~TVideoGIF() = default;

void TVideoGIF::AddImage(const QImage& Image, float Duration) {
  if (Image.isNull() || Image.width() < 1 || Image.height() < 1)
    throw EVesk(QStringLiteral("An empty picture cannot be a frame of the video."));
  ++FIndex;
  TFrame frame;
  frame.First = FIndex == 1;
  if (frame.First) FSize = Image.size();
  // A QImage shares its pixels until one side changes them, so keeping a picture of the right size
  // copies none.
  frame.Image = Image.size() == FSize ? Image : Image.scaled(FSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  frame.Delay = GIFDelay(FrameLength(Duration));
  FPending.push_back(std::move(frame));
  // With a CPUCount() of 8 every eighth frame starts the encoding; with 1 it is every second and
  // with 32 every sixteenth, which bounds the pictures held.
  if (int(FPending.size()) >= std::clamp(CPUCount(), 2, 16)) Flush();
}

void TVideoGIF::Flush() {
  if (FPending.empty()) return;
  std::vector<TFrame> frames;
  frames.swap(FPending);
  std::vector<std::vector<uint8_t>> encoded(frames.size());
  // Each task writes only the element of its own index in a vector sized beforehand. That needs no
  // lock, and the frames stay in order whichever is done first.
  ParallelFor(0, int64_t(frames.size()), [&](int64_t i) {
    encoded[i] = EncodeFrame(frames[i].Image, frames[i].Delay, frames[i].First, Loops);
  });
  // Made with the first batch, so a video without frames leaves no file. QTemporaryFile removes
  // the file when it is destroyed.
  if (!FFile) {
    FFile = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/vesk-video-XXXXXX.part"));
    if (!FFile->open())
      throw EWriteError(QStringLiteral("The video could not be written: %1").arg(FFile->errorString()));
  }
  for (size_t i = 0; i < encoded.size(); ++i) {
    const std::vector<uint8_t>& bytes = encoded[i];
    // Each frame's own header goes, but the first's, and every trailer.
    const size_t start = frames[i].First ? 0 : ScreenPartSize;
    // A later frame of 1000 bytes that ends in the trailer is written from 13 up to 999, which is
    // 986 bytes.
    const size_t end = bytes.size() - (bytes.empty() || bytes.back() != GIFTrailer ? 0 : 1);
    const qint64 count = qint64(end - start);
    if (FFile->write(reinterpret_cast<const char*>(bytes.data() + start), count) != count)
      throw EWriteError(QStringLiteral("The video could not be written: %1").arg(FFile->errorString()));
  }
}

void TVideoGIF::Save(const QString& FileName) {
  if (FileName.isEmpty()) return;
  Flush();
  if (!FFile || FIndex == 0) throw EVesk(QStringLiteral("The video has no frames to save."));
  if (!FFile->flush() || !FFile->seek(0))
    throw EFileError(QStringLiteral("The video could not be written: %1").arg(FFile->errorString()));
  QSaveFile file(FileName);
  // The reason is already a string of its own when the writing is cancelled, so cancelling cannot
  // change it.
  auto failed = [&](const QString& Reason) {
    file.cancelWriting();
    return EFileError(QStringLiteral("The video could not be written to \"%1\": %2").arg(FileName, Reason));
  };
  if (!file.open(QIODevice::WriteOnly)) throw failed(file.errorString());
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const qint64 n = FFile->read(buffer.data(), qint64(buffer.size()));
    if (n < 0) throw failed(FFile->errorString());
    if (n == 0) break;
    if (file.write(buffer.data(), n) != n) throw failed(file.errorString());
  }
  // The one trailer of the whole video. It goes to the destination alone, as more frames may still
  // be appended to the temporary file.
  const char trailer = char(GIFTrailer);
  if (file.write(&trailer, 1) != 1) throw failed(file.errorString());
  if (!file.commit()) throw failed(file.errorString());
  // Reading moved the position; back at the end, frames added after this save are appended and do
  // not overwrite.
  FFile->seek(FFile->size());
}
