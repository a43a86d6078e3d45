// Run videos: frame lengths, the stored parameter block, and GIF files read
// back by Pillow and ImageMagick (frames, delays in hundredths of a second,
// the loop count, the pixels), with the frame range, cancel and save rules.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "core/CancelOp.h"
#include "core/Exceptions.h"
#include "core/Stream.h"
#include "core/VideoFactory.h"
#include "core/VideoGIF.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/RecordingUpdateUI.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"

namespace {

constexpr float Infinity = std::numeric_limits<float>::infinity();

// A frame of Width x Height: a flat colour of frame number N with a bar of
// another colour, so that frames differ and have few colours.
QImage FlatFrame(int N, int Width = 40, int Height = 30) {
  QImage image(Width, Height, QImage::Format_RGB32);
  image.fill(QColor(10 * N % 256, 200, 255 - 10 * N % 256));
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width / 4; ++x) image.setPixel(x, y, qRgb(255, 255, 0));
  return image;
}

// What Pillow reads of a GIF: frame count, each frame's duration (ms), the
// loop count (-1 without the extension) and the RGB pixels of frame 0.
struct TPilGif {
  int Frames = 0;
  std::vector<int> Durations;
  int Loop = -1;
  int Width = 0, Height = 0;
  std::vector<QRgb> FirstPixels;
};

TPilGif ReadWithPil(const QString& Python, const QString& FileName) {
  const char* script = R"(
import json, sys
from PIL import Image
im = Image.open(sys.argv[1])
out = {"frames": im.n_frames, "durations": [], "loop": im.info.get("loop", -1),
       "width": im.size[0], "height": im.size[1]}
for i in range(im.n_frames):
    im.seek(i)
    out["durations"].append(im.info.get("duration", -1))
im.seek(0)
out["pixels"] = [r << 16 | g << 8 | b for (r, g, b) in im.convert("RGB").getdata()]
print(json.dumps(out))
)";
  const TProgramResult run = RunProgram(Python, {QStringLiteral("-c"), QString::fromUtf8(script), FileName});
  EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
  const QJsonObject json = QJsonDocument::fromJson(run.Output.toUtf8()).object();
  TPilGif gif;
  gif.Frames = json["frames"].toInt();
  for (const QJsonValue& d : json["durations"].toArray()) gif.Durations.push_back(d.toInt());
  gif.Loop = json["loop"].toInt();
  gif.Width = json["width"].toInt();
  gif.Height = json["height"].toInt();
  for (const QJsonValue& p : json["pixels"].toArray()) gif.FirstPixels.push_back(QRgb(p.toInt()) | 0xFF000000u);
  return gif;
}

// ImageMagick's delays (hundredths of a second) of every frame, and its
// iteration count (how often the whole video plays, 0 for ever).
struct TMagickGif {
  std::vector<int> Delays;
  int Iterations = -1;
};

TMagickGif ReadWithIdentify(const QString& FileName) {
  TMagickGif gif;
  const TProgramResult delays = RunProgram(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%T\n"), FileName});
  EXPECT_EQ(delays.ExitCode, 0) << delays.Errors.toStdString();
  for (const QString& line : delays.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) gif.Delays.push_back(line.toInt());
  const TProgramResult verbose = RunProgram(QStringLiteral("identify"), {QStringLiteral("-verbose"), FileName + QStringLiteral("[0]")});
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Iterations: (\\d+)")).match(verbose.Output);
  if (m.hasMatch()) gif.Iterations = m.captured(1).toInt();
  return gif;
}

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override { Scripted().Reset(); }
  void TearDown() override {
    EXPECT_TRUE(Scripted().AllAnswered());
    CancelOp.Finalise();
  }
  TTempDir Dir;
};

}  // namespace

TEST(VideoParams, FrameLengthByModeAndDuration) {
  struct TCase {
    TVideoMode Mode;
    uint16_t Value, ValueFinal;
    bool Final;
    float Days;
    uint16_t Expected;
  } cases[] = {
      {vmFixed, 50, 500, false, 50.0f, 50},          // fixed: every ordinary frame
      {vmFixed, 50, 500, true, 50.0f, 500},          // the final frame
      {vmVariable, 100, 500, false, 50.0f, 5000},    // Days x Value
      {vmVariable, 2000, 500, false, 50.0f, 65500},  // capped at 32.75 days
      {vmVariable, 100, 500, false, 0.0f, 100},      // a frame of no length: Value
      {vmVariable, 100, 500, false, 1.0e-4f, 100},   // within 1e-4 days of 0
      {vmVariable, 100, 500, false, Infinity, 500},  // infinite: the final length
      {vmFixed, 100, 500, false, -Infinity, 500},
      {vmVariable, 100, 500, false, 2.5f, 250},
      {vmVariable, 3, 500, false, 2.5f, 8},          // 7.5 rounds to even
      {vmVariable, 0, 500, false, 2.0f, 0},          // only a stored block holds 0
  };
  for (const TCase& c : cases) {
    TVideoParams params;
    params.Mode = c.Mode;
    params.Value = c.Value;
    params.ValueFinal = c.ValueFinal;
    TVideoGIF video(&params);
    video.SetIsFinalFrame(c.Final);
    EXPECT_EQ(video.FrameLength(c.Days), c.Expected) << c.Mode << " " << c.Value << " " << c.Days;
  }
}

TEST(VideoParams, GIFDelayIsMillisecondsInHundredths) {
  const std::pair<uint16_t, uint16_t> cases[] = {{0, 0}, {5, 1}, {14, 1}, {15, 2}, {50, 5}, {500, 50}, {10000, 1000}, {65500, 6550}};
  for (auto [ms, cs] : cases) EXPECT_EQ(TVideoGIF::GIFDelay(ms), cs) << ms;
}

// Order: mode, Value, ValueFinal, ValueFinal again, two zero bytes.
TEST(VideoParams, StoredBlock) {
  TVideoParams params;
  params.Mode = vmVariable;
  params.Value = 100;
  params.ValueFinal = 200;
  params.Loops = 7;
  TMemoryStream stream;
  params.DataWrite(TFileVersion(), stream);
  const QByteArray expected = QByteArray::fromHex("016400c800c8000000");
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(stream.Bytes().data()), int(stream.Size())).toHex(), expected.toHex());

  // Reading takes the second copy of the final length; loops stay.
  TMemoryStream stored({0x01, 0x64, 0x00, 0xF4, 0x01, 0xC8, 0x00, 0x00, 0x00});
  TVideoParams read;
  read.DataRead(TFileVersion(), stored);
  EXPECT_EQ(read.Mode, vmVariable);
  EXPECT_EQ(read.Value, 100);
  EXPECT_EQ(read.ValueFinal, 200);
  EXPECT_EQ(read.Loops, 0);
  EXPECT_EQ(stored.Position(), 9);

  // An unknown mode and a cut block are refused, the parameters untouched.
  for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{2, 0x64, 0, 0xF4, 1, 0xC8, 0, 0, 0}, std::vector<uint8_t>{1, 0x64}}) {
    TMemoryStream bad(bytes);
    TVideoParams untouched;
    EXPECT_THROW(untouched.DataRead(TFileVersion(), bad), EReadError) << bytes.size();
    EXPECT_EQ(untouched.Mode, vmFixed);
    EXPECT_EQ(untouched.Value, 50);
  }
}

TEST_F(VideoTest, GeneratedVideoReadsBackWithItsDelaysAndLoops) {
  const QString python = PythonWith("PIL");
  if (python.isEmpty()) GTEST_SKIP() << "python3-pil is not installed";
  SKIP_WITHOUT_PROGRAM("identify");
  struct TCase {
    int32_t Loops;
    TVideoMode Mode;
    uint16_t Value, ValueFinal;
    TStartEndIndex Range;
    std::vector<int> DelaysCs;
  } cases[] = {
      {0, vmFixed, 50, 500, {0, 2}, {5, 5, 50}},             // the defaults: 50 ms frames, 500 ms at the end
      {3, vmFixed, 120, 2000, {2, 5}, {12, 12, 12, 200}},
      {0, vmVariable, 100, 500, {0, 1}, {500, 50}},         // 50 days x 100 ms
      {1, vmFixed, 50, 500, {4, 4}, {50}},                  // one frame: also the final one
  };
  for (const TCase& c : cases) {
    TVideoParams params;
    params.Loops = c.Loops;
    params.Mode = c.Mode;
    params.Value = c.Value;
    params.ValueFinal = c.ValueFinal;
    std::unique_ptr<TVideo> video = TVideoFactory::GetVideo(&params);
    auto ui = std::make_shared<TRecordingUpdateUI>();
    std::vector<int> rendered;
    video->Generate(c.Range, [&](int i) { rendered.push_back(i); return FlatFrame(i); }, ui);
    const QString file = Dir.File(QStringLiteral("run %1.gif").arg(c.Loops));
    video->Save(file);

    const int frames = c.Range.EndIndex - c.Range.StartIndex + 1;
    ASSERT_EQ(int(rendered.size()), frames);
    EXPECT_EQ(rendered.front(), c.Range.StartIndex);
    EXPECT_EQ(ui->Initialised, QStringList{QStringLiteral("Generating Video...")});
    EXPECT_EQ(ui->Progress.back(), 100);
    EXPECT_EQ(ui->Finalised, 1);
    EXPECT_FALSE(CancelOp.IsInitialised());

    const TPilGif pil = ReadWithPil(python, file);
    EXPECT_EQ(pil.Frames, frames);
    std::vector<int> ms;
    for (int cs : c.DelaysCs) ms.push_back(cs * 10);
    EXPECT_EQ(pil.Durations, ms);
    EXPECT_EQ(pil.Loop, c.Loops);
    EXPECT_EQ(pil.Width, 40);
    EXPECT_EQ(pil.Height, 30);
    // Few colours: the first frame's pixels exactly.
    const QImage first = FlatFrame(c.Range.StartIndex);
    ASSERT_EQ(int(pil.FirstPixels.size()), 40 * 30);
    int wrong = 0;
    for (int i = 0; i < 40 * 30; ++i) wrong += pil.FirstPixels[i] != first.pixel(i % 40, i / 40);
    EXPECT_EQ(wrong, 0);

    const TMagickGif magick = ReadWithIdentify(file);
    EXPECT_EQ(magick.Delays, c.DelaysCs);
    // ImageMagick counts plays: the stored loop count plus the first play.
    EXPECT_EQ(magick.Iterations, c.Loops == 0 ? 0 : c.Loops + 1);

    // One looping extension, on the first frame only.
    const QByteArray bytes = ReadFileBytes(file);
    EXPECT_EQ(bytes.count("NETSCAPE2.0"), 1);
    EXPECT_TRUE(bytes.startsWith("GIF89a"));
    EXPECT_EQ(bytes.back(), ';');
  }
}

TEST_F(VideoTest, ManyColoursAndOtherSizes) {
  const QString python = PythonWith("PIL");
  if (python.isEmpty()) GTEST_SKIP() << "python3-pil is not installed";
  // A smooth field of 64 x 64 x 4 colours (more than a table holds) after a
  // frame of another size, which is scaled to the first frame's.
  QImage field(64, 48, QImage::Format_RGB32);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) field.setPixel(x, y, qRgb(x * 4, y * 5, (x + y) * 2));
  TVideoParams params;
  TVideoGIF video(&params);
  video.AddImage(field, 0);
  video.AddImage(FlatFrame(1, 20, 10), 0);
  EXPECT_THROW(video.AddImage(QImage(), 0), EVesk);
  EXPECT_EQ(video.Index(), 2);
  const QString file = Dir.File(QStringLiteral("field.gif"));
  video.Save(file);
  const TPilGif pil = ReadWithPil(python, file);
  EXPECT_EQ(pil.Frames, 2);
  EXPECT_EQ(pil.Width, 64);
  EXPECT_EQ(pil.Height, 48);
  ASSERT_EQ(int(pil.FirstPixels.size()), 64 * 48);
  double error = 0;
  for (int i = 0; i < 64 * 48; ++i) {
    const QRgb a = pil.FirstPixels[i], b = field.pixel(i % 64, i / 64);
    error += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
  }
  // 256 colours for 12288: within a few levels of each channel on average.
  EXPECT_LT(error / (64 * 48 * 3), 4.0);
}

TEST_F(VideoTest, CancelKeepsTheFramesSoFar) {
  const QString python = PythonWith("PIL");
  if (python.isEmpty()) GTEST_SKIP() << "python3-pil is not installed";
  TVideoParams params;
  TVideoGIF video(&params);
  auto ui = std::make_shared<TRecordingUpdateUI>();
  int rendered = 0;
  // The user presses Escape while the first frame is drawn and answers Yes.
  Scripted().Answer(mrYes);
  video.Generate({0, 9}, [&](int i) {
    ++rendered;
    if (i == 0) {
      EXPECT_EQ(CancelOp.CancelText(), QStringLiteral("Do you want to CancelVideo video generation?"));
      CancelOp.Confirm();
    }
    return FlatFrame(i);
  }, ui);
  EXPECT_EQ(rendered, 1);
  EXPECT_EQ(ui->Finalised, 1);
  EXPECT_FALSE(CancelOp.IsInitialised());
  const QString file = Dir.File(QStringLiteral("cancelled.gif"));
  video.Save(file);
  const TPilGif pil = ReadWithPil(python, file);
  EXPECT_EQ(pil.Frames, 1);
  EXPECT_EQ(pil.Durations, std::vector<int>{50});  // not the final frame
}

TEST_F(VideoTest, SaveAndRangeRules) {
  TVideoParams params;
  TVideoGIF video(&params);
  // An empty range renders nothing; an empty name writes nothing.
  int rendered = 0;
  video.Generate({3, 2}, [&](int) { ++rendered; return FlatFrame(0); }, nullptr);
  EXPECT_EQ(rendered, 0);
  const QString file = Dir.File(QStringLiteral("empty.gif"));
  EXPECT_THROW(video.Save(file), EVesk);
  EXPECT_FALSE(QFile::exists(file));
  video.AddImage(FlatFrame(0), 0);
  video.Save(QString());
  EXPECT_TRUE(QDir(Dir.Path()).entryList(QDir::Files).isEmpty());
  // A frame that cannot be drawn ends the generation with an error; the
  // cancel record and the progress are released.
  auto ui = std::make_shared<TRecordingUpdateUI>();
  EXPECT_THROW(video.Generate({0, 3}, [](int) { return QImage(); }, ui), EVesk);
  EXPECT_EQ(ui->Finalised, 1);
  EXPECT_FALSE(CancelOp.IsInitialised());
  // A folder that does not exist: the error names the file.
  try {
    video.Save(Dir.File(QStringLiteral("no such folder/v.gif")));
    ADD_FAILURE() << "saved into a missing folder";
  } catch (const EFileError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("v.gif")));
  }
  // The file name: the writer's filter, no overwrite question; cancel is
  // empty.
  Scripted().AnswerSave(Dir.File(QStringLiteral("chosen.gif")));
  EXPECT_EQ(video.GetFileName(), Dir.File(QStringLiteral("chosen.gif")));
  Scripted().AnswerSave(QString());
  EXPECT_EQ(video.GetFileName(), QString());
}

TEST_F(VideoTest, ParametersAskedThroughTheInstalledDialog) {
  // Without a dialog nothing is asked and nothing is made.
  SetVideoParamsDialog(nullptr);
  EXPECT_EQ(TVideo::GetVideoParams({QStringLiteral("1")}), nullptr);
  QStringList seen;
  SetVideoParamsDialog([&](const QStringList& Strings, TVideoParamsIndex& Params) {
    seen = Strings;
    EXPECT_EQ(Params.Value, 50);  // the defaults are offered
    Params.Index = {1, 2};
    return true;
  });
  const std::unique_ptr<TVideoParamsIndex> params = TVideo::GetVideoParams({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
  ASSERT_NE(params, nullptr);
  EXPECT_EQ(params->Index.StartIndex, 1);
  EXPECT_EQ(params->Index.EndIndex, 2);
  EXPECT_EQ(seen.size(), 3);
  SetVideoParamsDialog([](const QStringList&, TVideoParamsIndex&) { return false; });
  EXPECT_EQ(TVideo::GetVideoParams({QStringLiteral("a")}), nullptr);
  SetVideoParamsDialog(nullptr);
}
