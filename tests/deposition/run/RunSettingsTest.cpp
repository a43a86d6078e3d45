// The run settings: their stored block at every gate, the image and video
// switches over a project folder (questions, time-stamped folders, file
// names), and the video they record, read back by PIL.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <cstring>

#include "core/Exceptions.h"
#include "core/Stream.h"
#include "deposition/run/SettingsTDRun.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"

namespace RunSettingsTest {

QByteArray Stored(TSettingsTDRun& Settings, TFileVersion Version) {
  TMemoryStream stream;
  Settings.Stream(rwWrite, Version, stream);
  return QByteArray(reinterpret_cast<const char*>(stream.Bytes().data()), static_cast<qsizetype>(stream.Size()));
}

QByteArray Int32(int32_t v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); }
QByteArray Double(double v) { return QByteArray(reinterpret_cast<const char*>(&v), 8); }
QByteArray Text(const char* s) { return Int32(static_cast<int32_t>(std::strlen(s))) + QByteArray(s); }

void Read(TSettingsTDRun& Settings, const QByteArray& Bytes, TFileVersion Version) {
  TMemoryStream stream;
  stream.Write(Bytes.constData(), Bytes.size());
  stream.SetPosition(0);
  Settings.Stream(rwRead, Version, stream);
  EXPECT_EQ(stream.Position(), stream.Size());
}

// A new project's settings at 1.27: ResultSummaryShow 1; the image block
// (Checked 0, Confirm 0, "Images"); the video block (Checked 0, Confirm 1,
// "Videos", then the video parameters: mode 0, 50 ms, 500 ms twice, two
// zero bytes).
TEST(RunSettings, StoredBytes) {
  TSettingsTDRun settings;
  const QByteArray expected = QByteArray("\x01", 1) + QByteArray("\x00\x00", 2) + Text("Images") +
                              QByteArray("\x00\x01", 2) + Text("Videos") +
                              QByteArray("\x00\x32\x00\xf4\x01\xf4\x01\x00\x00", 9);
  EXPECT_EQ(Stored(settings, TFileVersion::Create()), expected);
}

// The gates: the fillers before 1.27 (five zero bytes and 50.0), the image
// block from 1.8 with a filler byte before 1.23 and another before 1.27, the
// video block and ResultSummaryShow from 1.27.
TEST(RunSettings, VersionGates) {
  const QByteArray fillers = QByteArray(5, '\0') + Double(50.0);
  const QByteArray image = Text("Pictures");
  struct TRow {
    int Minor;
    QByteArray Expected;
  };
  const TRow rows[] = {
      {7, fillers},
      {8, fillers + QByteArray("\x01\x00\x00\x01", 4) + image},
      {22, fillers + QByteArray("\x01\x00\x00\x01", 4) + image},
      {23, fillers + QByteArray("\x01\x00\x01", 3) + image},
      {26, fillers + QByteArray("\x01\x00\x01", 3) + image},
      {27, QByteArray("\x00", 1) + QByteArray("\x01\x01", 2) + image + QByteArray("\x01\x00", 2) + Text("Films") +
               QByteArray("\x01\x64\x00\xe8\x03\xe8\x03\x00\x00", 9)},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Minor);
    const TFileVersion version = TFileVersion::Create(1, row.Minor);
    TSettingsTDRun settings;
    settings.ResultSummaryShow = false;
    settings.Image->Checked = true;
    settings.Image->Confirm = true;
    settings.Image->SubDirectory = QStringLiteral("Pictures");
    settings.Video->Checked = true;
    settings.Video->Confirm = false;
    settings.Video->SubDirectory = QStringLiteral("Films");
    settings.Video->Data->Mode = vmVariable;
    settings.Video->Data->Value = 100;
    settings.Video->Data->ValueFinal = 1000;
    ASSERT_EQ(Stored(settings, version), row.Expected);

    // Read into new settings: what the version holds comes back, the rest
    // keeps its defaults (ResultSummaryShow stays True before 1.27).
    TSettingsTDRun read;
    Read(read, row.Expected, version);
    EXPECT_EQ(read.ResultSummaryShow, row.Minor < 27);
    EXPECT_EQ(read.Image->Checked, row.Minor >= 8);
    EXPECT_EQ(read.Image->SubDirectory, row.Minor >= 8 ? QStringLiteral("Pictures") : QStringLiteral("Images"));
    EXPECT_EQ(read.Video->Checked, row.Minor >= 27);
    EXPECT_EQ(read.Video->Data->Value, row.Minor >= 27 ? 100 : 50);
  }
}

TEST(RunSettings, ReadPastTheEnd) {
  TSettingsTDRun settings;
  TMemoryStream empty;
  try {
    settings.Stream(rwRead, TFileVersion::Create(), empty);
    FAIL() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("An error occurred while reading Vesk TD run settings"));
  }
}

// Stored, typed or pasted folder names stay one plain name inside the
// project folder.
TEST(RunSettings, PlainFolderNames) {
  const struct {
    const char* Name;
    const char* Plain;
  } rows[] = {
      {"Images", "Images"}, {"../..", ""},          {"..", ""},        {"../outside", "outside"},
      {"a/b", "b"},         {"..\\..\\win", "win"}, {"/tmp/abs", "abs"}, {"./.", ""},
  };
  for (const auto& row : rows)
    EXPECT_EQ(TConfirmDirectory::PlainFolderName(QString::fromUtf8(row.Name)), QString::fromUtf8(row.Plain)) << row.Name;

  // A stored "../.." reads as no sub-folder: the stamp folder lands in the
  // project folder itself.
  TSettingsTDRun settings;
  settings.Image->SubDirectory = QStringLiteral("../..");
  TSettingsTDRun read;
  Read(read, Stored(settings, TFileVersion::Create()), TFileVersion::Create());
  EXPECT_EQ(read.Image->SubDirectory, QString());

  // A typed one is kept plain when the run's folder is made.
  TTempDir dir;
  const QString project = dir.File(QStringLiteral("a/b/project"));
  ASSERT_TRUE(QDir().mkpath(project));
  TConfirmImage image;
  image.Checked = true;
  image.SubDirectory = QStringLiteral("../../escape");
  image.Validate(project);
  ASSERT_TRUE(image.Active());
  EXPECT_TRUE(QFileInfo(image.Directory).absoluteFilePath().startsWith(QDir(project).absolutePath() + QLatin1Char('/')));
  EXPECT_TRUE(QDir(project).exists(QStringLiteral("escape")));
  EXPECT_FALSE(QDir(dir.File(QStringLiteral("a"))).exists(QStringLiteral("escape")));
}

TEST(RunSettings, FoldersAndNames) {
  TTempDir dir;
  Scripted().Reset();
  const QDateTime time(QDate(2025, 8, 27), QTime(14, 5, 9));
  EXPECT_EQ(TConfirmDirectory::TimeStamp(time), QStringLiteral("2025-08-27, 14h05m09s"));

  // A project never saved: no question, nothing active.
  TSettingsTDRun settings;
  settings.Image->Checked = true;
  settings.Image->Confirm = true;
  settings.Video->Checked = true;
  settings.Initialise(QString());
  EXPECT_TRUE(Scripted().Asked().empty());
  EXPECT_FALSE(settings.Image->Active());
  EXPECT_FALSE(settings.Video->Active());

  // Images without confirmation: Images / stamp under the project folder,
  // names of at least seven digits.
  TConfirmImage image;
  image.Checked = true;
  image.TConfirm::Validate();
  image.InitialiseAt(dir.Path(), time);
  EXPECT_EQ(image.Directory, QDir(dir.Path()).filePath(QStringLiteral("Images/2025-08-27, 14h05m09s")));
  EXPECT_TRUE(image.DirectoryValid());
  settings.Image->Confirm = false;
  settings.Video->Checked = false;
  settings.Initialise(dir.Path());
  EXPECT_TRUE(Scripted().Asked().empty());
  ASSERT_TRUE(settings.Image->Active());
  EXPECT_EQ(QFileInfo(settings.ImageFileName()).fileName(), QStringLiteral("0000000.jpg"));
  settings.RunIteration = 12;
  EXPECT_EQ(QFileInfo(settings.ImageFileName()).fileName(), QStringLiteral("0000012.jpg"));
  settings.RunIteration = 12345678;
  EXPECT_EQ(QFileInfo(settings.ImageFileName()).fileName(), QStringLiteral("12345678.jpg"));
  settings.Finalise(QStringLiteral("run"));
  EXPECT_TRUE(settings.Image->Directory.isEmpty());

  // An empty sub-folder: the stamp folder directly in the project folder.
  image.SubDirectory.clear();
  image.InitialiseAt(dir.Path(), time);
  EXPECT_EQ(image.Directory, QDir(dir.Path()).filePath(QStringLiteral("2025-08-27, 14h05m09s")));

  // No to the video question: inactive, Finalise writes nothing.
  TSettingsTDRun video;
  video.Video->Checked = true;
  Scripted().Answer(mrNo);
  video.Initialise(dir.Path());
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Text, QStringLiteral("Do you want to generate a video?"));
  EXPECT_FALSE(video.Video->Active());
  EXPECT_EQ(video.Video->Video, nullptr);
  video.Finalise(QStringLiteral("run"));
  EXPECT_FALSE(QDir(dir.Path()).exists(QStringLiteral("Videos")));
  Scripted().Reset();
}

// Yes to both questions (image first): a GIF of the frames named after the
// result file in the video's stamp folder; PIL reads its frames and delays.
TEST(RunSettings, VideoRecorded) {
  TTempDir dir;
  Scripted().Reset();
  TSettingsTDRun settings;
  settings.Image->Checked = true;
  settings.Image->Confirm = true;
  settings.Video->Checked = true;
  settings.Video->Data->Value = 200;
  settings.Video->Data->ValueFinal = 1000;
  Scripted().Answer(mrYes);
  Scripted().Answer(mrYes);
  settings.Initialise(dir.Path());
  const auto asked = Scripted().Asked();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].Text, QStringLiteral("Do you want to save run images?"));
  EXPECT_EQ(asked[1].Text, QStringLiteral("Do you want to generate a video?"));
  ASSERT_TRUE(settings.Video->Active());
  ASSERT_NE(settings.Video->Video, nullptr);
  EXPECT_EQ(settings.Video->Ext(), QStringLiteral(".gif"));
  for (int i = 0; i < 3; ++i) {
    QImage frame(40, 30, QImage::Format_RGB32);
    frame.fill(QColor(80 * i, 100, 200 - 50 * i));
    if (i == 2) settings.Video->SetIsFinalFrame(true);
    settings.Video->Video->AddImage(frame, 0);
  }
  const QString file = settings.Video->FileName(QStringLiteral("result"));
  settings.Finalise(QStringLiteral("result"));
  EXPECT_EQ(settings.Video->Video, nullptr);
  EXPECT_TRUE(settings.Video->Directory.isEmpty());
  ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
  EXPECT_EQ(QFileInfo(file).dir().dirName().left(11), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd,")));
  Scripted().Reset();

  const QString python = PythonWith("PIL");
  if (python.isEmpty()) GTEST_SKIP() << "python3-pil is not installed";
  const TProgramResult result = RunProgram(
      python, {QStringLiteral("-c"),
               QStringLiteral("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nd = []\n"
                              "for i in range(im.n_frames):\n    im.seek(i)\n    d.append(str(im.info['duration']))\n"
                              "print(im.n_frames, ' '.join(d))\n"),
               file});
  ASSERT_EQ(result.ExitCode, 0) << result.Errors.toStdString();
  EXPECT_EQ(result.Output.trimmed(), QStringLiteral("3 200 200 1000"));
}

}  // namespace RunSettingsTest
