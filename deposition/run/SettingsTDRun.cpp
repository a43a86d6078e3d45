/*
 * Carries the settings of a run through its start, its images and its end, and stores them in a
 * layout that depends on the file version. Initialise has to come before the first image name of a
 * run, since it resets the number the names are built from.
 */
#include "deposition/run/SettingsTDRun.h"

#include "core/Exceptions.h"
#include "core/Stream.h"

const QString TSettingsTDRun::ReadError = QStringLiteral("An error occurred while reading Vesk TD run settings");

TSettingsTDRun::TSettingsTDRun()
    : Image(std::make_unique<TConfirmImage>()), Video(std::make_unique<TConfirmVideo>()) {}

TSettingsTDRun::~TSettingsTDRun() = default;

void TSettingsTDRun::Initialise(const QString& ADirectory) {
  RunIteration = 0;
  Image->Validate(ADirectory);
  Video->Validate(ADirectory);
}

QString TSettingsTDRun::ImageFileName() const {
  // RunIteration 42 gives 0000042; the padding makes names sort in run order up to seven digits.
  return Image->FileName(QStringLiteral("%1").arg(RunIteration, 7, 10, QLatin1Char('0')));
}

void TSettingsTDRun::Finalise(const QString& FileName) {
  Image->Finalise();
  Video->Finalise(FileName);
}

void TSettingsTDRun::Stream(TModeRW Action, TFileVersion Version, TStream& Stream) {
  if (Action == rwRead && Stream.Position() >= Stream.Size()) throw EReadError(ReadError);
  if (Version < TFileVersion::Create(1, 27)) {
    if (Action == rwRead) {
      // Passes over 5 + 8 = 13 filler bytes; ResultSummaryShow keeps its present value.
      Stream.Seek(5, TSeekOrigin::soCurrent);
      (void)Stream.ReadAs<double>();
    } else {
      for (int i = 0; i < 5; ++i) Stream.WriteValue(uint8_t{0});
      Stream.WriteValue(50.0);
    }
  } else {
    StreamValue(Action, Stream, ResultSummaryShow);
  }
  Image->StreamData(Action, Version, &Stream);
  if (Version >= TFileVersion::Create(1, 27)) Video->StreamData(Action, Version, &Stream);
}
