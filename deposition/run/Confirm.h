// Output switches of a run that the user turns on in the options and that
// may ask a Yes/No question when a run starts: the run images and the run
// video. An active switch makes a fresh time-stamped folder for the run
// under its sub-folder of the project folder.
//
// Stored block (image and video alike): Checked (1 byte), before 1.23 a
// filler byte, before 1.27 another filler byte, Confirm (1 byte), the
// sub-folder name (stored string); the video adds its 9-byte parameters.
// Nothing before 1.8.
#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

#include "core/StreamData.h"
#include "core/Video.h"

class TStream;

class TConfirm {
 public:
  virtual ~TConfirm() = default;

  // Unchecked: not valid. Checked without confirmation: valid. Otherwise the
  // question with Yes and No; valid when the user chose Yes.
  void Validate();
  // Checked and valid.
  bool Active() const { return Checked && Valid; }

  virtual QString ConfirmText() const = 0;
  virtual void DataRead(TFileVersion Version, TStream& Stream) = 0;
  virtual void DataWrite(TFileVersion Version, TStream& Stream) = 0;

  bool Checked = false;
  bool Confirm = false;
  // The outcome of the last Validate.
  bool Valid = false;
};

class TConfirmDirectory : public TConfirm {
 public:
  explicit TConfirmDirectory(QString ASubDirectory) : SubDirectory(std::move(ASubDirectory)) {}

  // Without a folder: not valid, nothing else. Otherwise Validate and, when
  // valid, Initialise with the folder.
  void Validate(const QString& ADirectory);
  // The file extension with its dot.
  virtual QString Ext() const = 0;
  // Clears the run's folder.
  virtual void Finalise() { Directory.clear(); }
  // When active and given a folder: Directory := that folder, the plain
  // sub-folder name and the time stamp of Now, joined by the platform's
  // separator (the stamp directly under the folder for an empty name), and
  // the folder made with every missing parent.
  virtual void Initialise(const QString& ADirectory) { InitialiseAt(ADirectory, QDateTime::currentDateTime()); }
  // The same at a given time (tests).
  void InitialiseAt(const QString& ADirectory, const QDateTime& Time);

  // Directory / Name + Ext.
  QString FileName(const QString& Name) const;
  // A folder is set and exists.
  bool DirectoryValid() const;
  // Nothing without a stream or before 1.8; otherwise DataRead or DataWrite.
  void StreamData(TModeRW Action, TFileVersion Version, TStream* Stream);
  void DataRead(TFileVersion Version, TStream& Stream) override;
  void DataWrite(TFileVersion Version, TStream& Stream) override;

  // "2025-08-27, 14h05m09s".
  static QString TimeStamp(const QDateTime& Time);
  // The sub-folder a name stands for: its last part that is neither empty,
  // "." nor "..", separators of either kind splitting the parts; empty when
  // there is none. A stored or typed "../.." thus never leaves the project
  // folder.
  static QString PlainFolderName(const QString& Name);

  // The run's output folder; empty outside a run.
  QString Directory;
  // The sub-folder of the project folder.
  QString SubDirectory;
};

class TConfirmImage : public TConfirmDirectory {
 public:
  TConfirmImage() : TConfirmDirectory(QStringLiteral("Images")) {}
  QString ConfirmText() const override { return QStringLiteral("Do you want to save run images?"); }
  QString Ext() const override { return QStringLiteral(".jpg"); }
};

class TConfirmVideo : public TConfirmDirectory {
 public:
  // "Videos", asked before each run; default parameters.
  TConfirmVideo();
  ~TConfirmVideo() override;

  QString ConfirmText() const override { return QStringLiteral("Do you want to generate a video?"); }
  // The writer's, empty without one.
  QString Ext() const override;
  // The block, then the video parameters.
  void DataRead(TFileVersion Version, TStream& Stream) override;
  void DataWrite(TFileVersion Version, TStream& Stream) override;
  // The folder, then a new writer over Data.
  void Initialise(const QString& ADirectory) override;
  using TConfirmDirectory::Finalise;
  // With a writer: saved as Name in the run's folder and freed. Then the
  // folder cleared.
  void Finalise(const QString& Name);
  void SetIsFinalFrame(bool Value);

  std::unique_ptr<TVideoParams> Data;
  std::unique_ptr<TVideo> Video;
};
