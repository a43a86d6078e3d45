/*
 * Decides at the start of a run whether images or a video are wanted, and prepares the folder they
 * go to. Validate settles the Valid flag, perhaps by asking the user, and only then calls the
 * virtual Initialise, which makes the folder and, for a video, the writer. File names are built
 * from that folder until Finalise clears it. The settings are stored in a version-dependent layout
 * that reading and writing must keep in step.
 */
#include "deposition/run/Confirm.h"

#include <QDir>
#include <QStringList>

#include "core/Platform.h"
#include "core/Stream.h"
#include "core/VideoFactory.h"

// --- TConfirm ------------------------------------------------------------------------

void TConfirm::Validate() {
  // The question appears only when the switch is both checked and set to confirm; any answer but
  // Yes leaves it invalid.
  if (!Checked)
    Valid = false;
  else if (!Confirm)
    Valid = true;
  else
    Valid = MessageDlg(ConfirmText(), mtConfirmation, {mbYes, mbNo}, mbYes) == mrYes;
}

// --- TConfirmDirectory ------------------------------------------------------------------

void TConfirmDirectory::Validate(const QString& ADirectory) {
  // Returning here also spares the user a question about output that has nowhere to go.
  if (ADirectory.isEmpty()) {
    Valid = false;
    return;
  }
  TConfirm::Validate();
  if (Valid) Initialise(ADirectory);
}

QString TConfirmDirectory::TimeStamp(const QDateTime& Time) {
  // The quoted h, m and s are literal letters. They replace colons, which Windows does not allow
  // in file names, and the order from year to second makes names sort by time.
  return Time.toString(QStringLiteral("yyyy-MM-dd, hh'h'mm'm'ss's'"));
}

QString TConfirmDirectory::PlainFolderName(const QString& Name) {
  QString plain;
  QString part;
  for (const QString& p : QString(Name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'))) {
    part = p.trimmed();
    // Each usable part overwrites the one before, so the last wins: "../Runs\Day 1 " gives "Day
    // 1", while "../.." gives an empty name.
    if (!part.isEmpty() && part != QLatin1String(".") && part != QLatin1String("..")) plain = part;
  }
  return plain;
}

void TConfirmDirectory::InitialiseAt(const QString& ADirectory, const QDateTime& Time) {
  // Active needs the outcome of Validate, so calling this before it leaves Directory as it was.
  if (ADirectory.isEmpty() || !Active()) return;
  QDir folder(ADirectory);
  // SubDirectory is a public member that can be set without cleaning, so the name is reduced again
  // before it becomes part of a path.
  const QString sub = PlainFolderName(SubDirectory);
  const QString stamp = TimeStamp(Time);
  Directory = QDir::toNativeSeparators(sub.isEmpty() ? folder.filePath(stamp) : folder.filePath(sub + QLatin1Char('/') + stamp));
  // Whether the folder could be made shows when the first file is saved.
  (void)QDir().mkpath(Directory);
}

QString TConfirmDirectory::FileName(const QString& Name) const {
  return QDir::toNativeSeparators(QDir(Directory).filePath(Name + Ext()));
}

bool TConfirmDirectory::DirectoryValid() const { return !Directory.isEmpty() && QDir(Directory).exists(); }

void TConfirmDirectory::StreamData(TModeRW Action, TFileVersion Version, TStream* Stream) {
  if (!Stream || Version < TFileVersion::Create(1, 8)) return;
  if (Action == rwRead)
    DataRead(Version, *Stream);
  else if (Action == rwWrite)
    DataWrite(Version, *Stream);
}

void TConfirmDirectory::DataRead(TFileVersion Version, TStream& Stream) {
  // Everything is read into locals first, so a read that throws leaves the switch with its old
  // settings.
  bool checked = Stream.ReadAs<bool>();
  // Version 1.20 has both filler bytes, 1.25 only the second and 1.27 neither. Skipping one too
  // few or too many would shift every later field.
  if (Version < TFileVersion::Create(1, 23)) (void)Stream.ReadAs<uint8_t>();
  if (Version < TFileVersion::Create(1, 27)) (void)Stream.ReadAs<uint8_t>();
  bool confirm = Stream.ReadAs<bool>();
  QString sub;
  ReadStreamString(Version, sub, Stream);
  Checked = checked;
  Confirm = confirm;
  SubDirectory = PlainFolderName(sub);
}

void TConfirmDirectory::DataWrite(TFileVersion Version, TStream& Stream) {
  Stream.WriteValue(Checked);
  // The zeros hold the places that DataRead skips for the same versions.
  if (Version < TFileVersion::Create(1, 23)) Stream.WriteValue(uint8_t{0});
  if (Version < TFileVersion::Create(1, 27)) Stream.WriteValue(uint8_t{0});
  Stream.WriteValue(Confirm);
  WriteStreamString(Version, SubDirectory, Stream);
}

// --- TConfirmVideo ------------------------------------------------------------------------

TConfirmVideo::TConfirmVideo() : TConfirmDirectory(QStringLiteral("Videos")), Data(std::make_unique<TVideoParams>()) {
  Confirm = true;
}

TConfirmVideo::~TConfirmVideo() = default;

QString TConfirmVideo::Ext() const { return Video ? Video->Ext() : QString(); }

void TConfirmVideo::DataRead(TFileVersion Version, TStream& Stream) {
  TConfirmDirectory::DataRead(Version, Stream);
  Data->DataRead(Version, Stream);
}

void TConfirmVideo::DataWrite(TFileVersion Version, TStream& Stream) {
  TConfirmDirectory::DataWrite(Version, Stream);
  Data->DataWrite(Version, Stream);
}

void TConfirmVideo::Initialise(const QString& ADirectory) {
  TConfirmDirectory::Initialise(ADirectory);
  // The writer gets a raw pointer to Data. Video is declared after Data and so is destroyed first;
  // keep that order.
  Video = TVideoFactory::GetVideo(Data.get());
}

void TConfirmVideo::Finalise(const QString& Name) {
  if (Video) {
    // The name has to be built before the move: Ext asks Video for the extension and answers an
    // empty string once Video is null.
    const QString file = FileName(Name);
    // The writer goes also when the save fails.
    std::unique_ptr<TVideo> video = std::move(Video);
    try {
      // An empty name discards the video without saving it.
      if (!Name.isEmpty()) video->Save(file);
    } catch (...) {
      // The folder is cleared before the error goes on, so Directory is empty after a failed save
      // too.
      TConfirmDirectory::Finalise();
      throw;
    }
  }
  TConfirmDirectory::Finalise();
}

void TConfirmVideo::SetIsFinalFrame(bool Value) {
  if (Video) Video->SetIsFinalFrame(Value);
}
