// Whether a result file holds the project that is open: the check File | Open
// makes before it offers the result file beside a project
// (TProjectSession::SameRunInputs, answered from the file's bytes).
//
// A result file repeats its whole project, a survey's ground included. The
// check reads the file's header and its project up to the end of the model
// stream, and of its raise block only the word naming the value set that
// holds the ground (the block's first word). The stored nodes and triangles
// are compared with the open project's as they are read
// (SurfaceRecordSink.h), never made; everything else of the model, small, is
// read into a document of its own and compared as SameRunInputs compares it.
// So a check costs about what reading the file's ground costs, and a file
// damaged after its project (a tail of zeros a crash left, a raise block that
// does not read) is not read further: whether its raises read is found when
// they are loaded.
#pragma once

#include <QString>
#include <optional>

class TModelDataVeskTD;
class TStream;

namespace ResultFileInputs {

// Whether the result file on Stream was computed from a project that shapes
// a run as Open does, as TProjectSession::SameRunInputs would answer for the
// project the file holds (its ground taken from the value set its raise
// block names). Aside is a fresh, cleared document that takes the file's
// model without its nodes and triangles (it is left holding them; it is
// GlobalModelData while it reads). Sets the data indexes of Open's nodes.
// Nothing (std::nullopt) when the file is no result file, is too new, was
// cut off while it was made, or its project does not read as far as the
// inputs; also when its ground could be either of two value sets and its
// raise block does not name one.
std::optional<bool> SameRunInputs(TStream& Stream, TModelDataVeskTD& Aside, TModelDataVeskTD& Open);

}  // namespace ResultFileInputs
