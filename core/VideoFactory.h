// Makes the video writer of the program's video format.
#pragma once

#include <memory>

#include "core/Video.h"

class TVideoFactory {
 public:
  // A new writer over Data (not owned); the caller owns the writer.
  static std::unique_ptr<TVideo> GetVideo(TVideoParams* Data);
};
