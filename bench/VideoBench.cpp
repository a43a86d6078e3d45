// Run videos: frames of a 1280 x 1024 view (a hill-shaded terrain with
// contour lines and a flat background, more colours than a GIF table holds) written
// as an animated GIF. The pair: 100 frames by our writer beside a minimal
// hand loop on giflib alone (its own colour quantiser, frames encoded one
// after the other into one file). The second benchmark writes the 1,000
// frames of a long run and reports the process's peak memory.
#include <benchmark/benchmark.h>

#include <gif_lib.h>
#include <sys/resource.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <chrono>
#include <cmath>
#include <vector>

#include "bench/BenchPairs.h"
#include "core/VideoGIF.h"

namespace {

// Frame Phase: the terrain's shading and contours move with it.
QImage VideoBenchFrame(int Phase) {
  QImage image(1280, 1024, QImage::Format_RGB32);
  image.fill(qRgb(255, 251, 240));
  for (int y = 100; y < 924; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 140; x < 1140; ++x) {
      const double z = 40 * std::sin((x + 7 * Phase) * 0.006) + 30 * std::cos((y - 3 * Phase) * 0.008) + 0.02 * x;
      const double contour = std::fmod(z + 100, 10.0);
      if (contour < 0.4) {
        line[x] = qRgb(60, 60, 60);
      } else {
        // Elevation colour times a hill shade: far more than 256 colours.
        const double t = std::clamp((z + 70) / 160, 0.0, 1.0);
        const double shade = 0.65 + 0.35 * std::cos((x - 2 * y + 5 * Phase) * 0.004);
        line[x] = qRgb(int(shade * (40 + 200 * t)), int(shade * (120 + 90 * (1 - t))), int(shade * (60 + 40 * t)));
      }
    }
  }
  return image;
}

double VideoBenchSeconds(const std::function<void()>& Work) {
  const auto start = std::chrono::steady_clock::now();
  Work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// giflib alone: each frame quantised by giflib and encoded in turn.
void VideoBenchHandLoop(const std::vector<QImage>& Frames, int Count, const QString& FileName) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(QFile::encodeName(FileName).constData(), false, &error);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, 1280, 1024, 8, 0, nullptr);
  const int pixels = 1280 * 1024;
  std::vector<GifByteType> r(pixels), g(pixels), b(pixels), out(pixels);
  std::vector<GifColorType> colours(256);
  for (int f = 0; f < Count; ++f) {
    const QImage& image = Frames[size_t(f) % Frames.size()];
    for (int i = 0; i < pixels; ++i) {
      const QRgb p = reinterpret_cast<const QRgb*>(image.constBits())[i];
      r[i] = GifByteType(qRed(p)), g[i] = GifByteType(qGreen(p)), b[i] = GifByteType(qBlue(p));
    }
    int size = 256;
    GifQuantizeBuffer(1280, 1024, &size, r.data(), g.data(), b.data(), out.data(), colours.data());
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 5, NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    EGifGCBToExtension(&gcb, extension);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    EGifPutImageDesc(gif, 0, 0, 1280, 1024, false, map);
    GifFreeMapObject(map);
    EGifPutLine(gif, out.data(), pixels);
  }
  EGifCloseFile(gif, &error);
}

long PeakMemoryMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

}  // namespace

static void BM_VideoBesideGiflibLoop(benchmark::State& state) {
  std::vector<QImage> frames;
  for (int phase = 0; phase < 8; ++phase) frames.push_back(VideoBenchFrame(phase));
  const QString ours = QDir::temp().filePath(QStringLiteral("vesk-bench-ours.gif"));
  const QString peer = QDir::temp().filePath(QStringLiteral("vesk-bench-peer.gif"));
  const int count = int(state.range(0));
  double oursTotal = 0, peerTotal = 0;
  for (auto _ : state) {
    oursTotal += VideoBenchSeconds([&] {
      TVideoParams params;
      TVideoGIF video(&params);
      for (int f = 0; f < count; ++f) video.AddImage(frames[size_t(f) % frames.size()], 0);
      video.Save(ours);
    });
    peerTotal += VideoBenchSeconds([&] { VideoBenchHandLoop(frames, count, peer); });
  }
  state.counters["MB_ours"] = double(QFile(ours).size()) / 1e6;
  state.counters["MB_peer"] = double(QFile(peer).size()) / 1e6;
  QFile::remove(ours);
  QFile::remove(peer);
  BenchPairs::Record("GIF video, " + std::to_string(count) + " frames 1280x1024", oursTotal, peerTotal, state);
}
BENCHMARK(BM_VideoBesideGiflibLoop)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_VideoLongRun(benchmark::State& state) {
  std::vector<QImage> frames;
  for (int phase = 0; phase < 8; ++phase) frames.push_back(VideoBenchFrame(phase));
  const QString file = QDir::temp().filePath(QStringLiteral("vesk-bench-long.gif"));
  const long before = PeakMemoryMB();
  for (auto _ : state) {
    TVideoParams params;
    TVideoGIF video(&params);
    for (int f = 0; f < int(state.range(0)); ++f) video.AddImage(frames[size_t(f) % frames.size()], 0);
    video.Save(file);
  }
  state.counters["file_MB"] = double(QFile(file).size()) / 1e6;
  state.counters["peak_MB_before"] = double(before);
  state.counters["peak_MB"] = double(PeakMemoryMB());
  QFile::remove(file);
}
BENCHMARK(BM_VideoLongRun)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
