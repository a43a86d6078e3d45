/*
 * Ties callers to the GIF writer, the one format made here.
 */
#include "core/VideoFactory.h"

#include "core/VideoGIF.h"

std::unique_ptr<TVideo> TVideoFactory::GetVideo(TVideoParams* Data) { return std::make_unique<TVideoGIF>(Data); }
