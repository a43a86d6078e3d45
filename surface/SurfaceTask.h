// Long surface work (refinement, grid volumes) as a task of its own on a
// thread pool, so that the UI thread stays free to paint and to ask the
// cancel question. The surfaces are marked working for the whole task
// (their edits refuse other threads); the work reports progress through a
// reporter that is safe from any thread (TUpdateUIThread) and stops at the
// program-wide cancel record. Done runs on the UI thread after the surfaces
// are released, with the exception the work raised (or none).
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class ISurface;
class TThreadPool;

using TSurfaceTaskDone = std::function<void(std::exception_ptr Error)>;

// Marks each surface working (raises EVesk, nothing started, when one is
// already), then runs Work on Pool. The caller keeps the surfaces alive (the
// task holds its own references).
void RunSurfaceTask(TThreadPool& Pool, const std::vector<std::shared_ptr<ISurface>>& Surfaces,
                    std::function<void()> Work, TSurfaceTaskDone Done);
