/*
 * Runs one raise with the vectors set to their manual elevations and leaves the result file ready
 * for the next run. Setting the elevations gathers notes on capped vectors in FCappedNotes;
 * filling the raise then moves them to the raise, or to UnstoredNotes when there is none. With an
 * initialised, named result file, a raise written gets its record at once, and a run that returns
 * no raise can still record the last one held.
 */
#include "deposition/run/DepositionRunManual.h"

#include <algorithm>
#include <vector>

#include "core/SysUtils.h"
#include "deposition/geometry/DepositionVector.h"
#include "deposition/geometry/RunData.h"
#include "deposition/run/FileResultVeskTD.h"
#include "deposition/run/ListDepositionSequence.h"
#include "deposition/run/RaiseFill.h"
#include "deposition/run/SurfaceDeposition.h"

namespace {

// "1", "1 and 2", "1, 2 and 3".
QString NumberList(const QList<int>& Numbers) {
  QString text;
  for (qsizetype i = 0; i < Numbers.size(); ++i) {
    // For 4, 7 and 9 the joins are a comma at i = 1 and "and" at i = 2; a single number gets
    // neither, and an empty list gives empty text.
    if (i > 0) text += i + 1 == Numbers.size() ? QStringLiteral(" and ") : QStringLiteral(", ");
    text += QString::number(Numbers[i]);
  }
  return text;
}

}  // namespace

void TDepositionRunManual::SetRaiseElevations() {
  // The vectors whose manual elevation lies above their maximum elevation,
  // by what became of them (stopped at the maximum, or there already and
  // done), the manual elevation and the maximum.
  struct TCapped {
    bool AtMaximum;
    float Manual;
    float Maximum;
    QList<int> Vectors;
  };
  std::vector<TCapped> capped;
  for (int i = 0; i < ListSequence->Count(); ++i)
    for (TDepositionVector* vector : ListSequence->Sequence(i)->Vectors) {
      if (!vector) continue;
      const float manual = vector->ManualElevation();
      vector->SetRaiseElevation(static_cast<double>(manual));
      vector->SetNodeCoOrd();
      // A manual elevation equal to the maximum cuts nothing off, so only one strictly above it
      // gets a note.
      if (!vector->Enabled() || !(manual > vector->MaxElevation())) continue;
      const bool done = vector->Status != vsActive;
      // Exact float comparison works here because the group holds unchanged copies of the vectors'
      // values. With manual 105 and maximum 100, active vectors with IDs 0 and 2 share one group,
      // listed as 1 and 3; a maximum of 102 opens another.
      const auto same = [&](const TCapped& C) {
        return C.AtMaximum == done && C.Manual == manual && C.Maximum == vector->MaxElevation();
      };
      auto group = std::find_if(capped.begin(), capped.end(), same);
      if (group == capped.end()) group = capped.insert(capped.end(), TCapped{done, manual, vector->MaxElevation(), {}});
      group->Vectors.append(vector->ID + 1);
    }
  // The notes are replaced, not added to, so none from an earlier call remain.
  FCappedNotes.clear();
  const QString level = QStringLiteral("#,##0.00");
  for (const TCapped& c : capped) {
    const bool one = c.Vectors.size() == 1;
    const QString vectors = (one ? QStringLiteral("Vector ") : QStringLiteral("Vectors ")) + NumberList(c.Vectors);
    const QString maximum = FormatFloat(level, c.Maximum), manual = FormatFloat(level, c.Manual);
    if (c.AtMaximum)
      FCappedNotes.append(
          QStringLiteral("%1 %2 at %3 maximum elevation %4 and %5 not raised to %3 manual elevation %6: %7.")
              .arg(vectors, one ? QStringLiteral("stands") : QStringLiteral("stand"),
                   one ? QStringLiteral("its") : QStringLiteral("their"), maximum,
                   one ? QStringLiteral("was") : QStringLiteral("were"), manual,
                   one ? QStringLiteral("it deposits no more") : QStringLiteral("they deposit no more")));
    else
      FCappedNotes.append(QStringLiteral("%1 %2 raised to %3 maximum elevation %4, not to %3 manual elevation %5.")
                              .arg(vectors, one ? QStringLiteral("was") : QStringLiteral("were"),
                                   one ? QStringLiteral("its") : QStringLiteral("their"), maximum, manual));
  }
}

std::unique_ptr<TRaiseFill> TDepositionRunManual::FillRaise() {
  std::unique_ptr<TRaiseFill> raise = TDepositionRun::FillRaise();
  if (FCappedNotes.isEmpty()) return raise;
  if (raise) {
    // A raise without volume hands its notes on when it is stored.
    raise->Notes = FCappedNotes + raise->Notes;
  } else {
    // Runs repeated without a raise would give the same sentence again, so each note waits only
    // once.
    for (const QString& note : FCappedNotes)
      if (!UnstoredNotes.contains(note)) UnstoredNotes.append(note);
  }
  // Emptied once handed on, or a later fill would report the same vectors twice.
  FCappedNotes.clear();
  return raise;
}

void TDepositionRunManual::WriteRaise(TRaiseFill* RaiseFill) {
  TDepositionRun::WriteRaise(RaiseFill);
  if (!FileResult->Initialised || FileResult->FileName().isEmpty()) return;
  // Each manual raise is its run's last: it has its record whatever the
  // write interval, so that the next run goes on from its terrain.
  const int values = FSurface->DepositionResults->SurfaceValueIndex;
  TListElementSurface* elements = Elements();
  // The flags must be set before AppendManualRaise, which writes the record; triangles not raised
  // at this index keep their flag as it was.
  for (int i = 0; i < elements->Count(); ++i) {
    TElementSurface* element = elements->GetElement(i);
    if (element->Raised(values)) element->SetFlagVal(4, true);
  }
  FileResult->AppendManualRaise();
}

TRaiseFill* TDepositionRunManual::RunRaise() {
  TRaiseFill* raise = TDepositionRun::RunRaise();
  // Goes on only when no raise came back, the file is open under a name, and the last raise held
  // (Index above 0) is not the one already recorded (FinalIndex). The null raise is still
  // returned, so the caller sees that nothing was laid.
  if (raise || !FileResult->Initialised || FileResult->FileName().isEmpty() || FileResult->Index <= 0 ||
      FileResult->FinalIndex == FileResult->Index)
    return raise;
  // The terrain stands as the last raise held left it.
  WriteBack();
  FlagRaisedForRecord();
  FileResult->RecordManualLastRaise();
  return raise;
}

void TDepositionRunManual::Finish() {
  Elements()->FinaliseElementStatus();
  RunData->SetRunMode(drmManual);
}
