// The run settings of a project, held by the deposition surface and stored
// as the last item of the project stream: the result summary at the end of
// a run, the run images and the run video.
//
// Stored form: before 1.27 five filler bytes (0) and a filler Double
// (50.0), from 1.27 ResultSummaryShow (1 byte); from 1.8 the image block;
// from 1.27 the video block (Confirm.h).
#pragma once

#include <QString>
#include <memory>

#include "deposition/run/Confirm.h"

class TSettingsTDRun {
 public:
  TSettingsTDRun();
  virtual ~TSettingsTDRun();

  // At the start of a run, on the UI thread: RunIteration 0, then the image
  // and the video switch validated over the project folder (image question
  // first; neither is asked without a folder).
  void Initialise(const QString& ADirectory);
  // The next image's file: RunIteration, at least seven digits with leading
  // zeros, in the image folder. RunIteration is not advanced.
  QString ImageFileName() const;
  // At the end of a run: the image folder cleared, the video saved as Name
  // (the result file's name without folder and extension) and cleared.
  void Finalise(const QString& FileName);
  // The stored block. Reading at or past the end of the stream raises
  // EReadError.
  void Stream(TModeRW Action, TFileVersion Version, TStream& Stream);

  static const QString ReadError;

  std::unique_ptr<TConfirmImage> Image;
  bool ResultSummaryShow = true;
  int RunIteration = 0;
  std::unique_ptr<TConfirmVideo> Video;
};
