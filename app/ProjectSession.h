// What the main window has open, kept in one place: the project file (held
// for this window while it is open), the result file whose raises the window
// holds and how it came to hold them, the file that Save writes, what a Save
// chosen writes, and the deposition run going. Each fact is kept once, here
// (the held result file is the name of the result-file object, File()), and
// changes only through the operations below, which the window's file, result
// and run commands call to say what they did. Every change is announced by
// Changed, which the window binds to once and shows (caption, data file,
// raise box, result commands); it keeps none of it.
//
// What it decides:
// - The project file keeps the ground that its results start from. A raise's
//   terrain is written only by a Save chosen while the data file is a result
//   file, under the name proposed for the raise shown then ("<name> (Raise
//   No N).vsk", "(Deposition Surface)"); every other save writes the ground,
//   whatever the file is called.
// - A result file belongs to the project whose run made it: it is offered
//   with a project only when its project is that project (the ground and the
//   inputs that shape a run, SameRunInputs).
// - A file this window has open is held (core/FileLock.h): by its identity
//   on this computer, whatever name leads to it, and by a lock file beside
//   it for other computers. Another window of the program is told and does
//   not open it. A lock left by a program that ended without letting go
//   does not hold; one no live program of this computer can be shown to
//   hold is the user's to take over.
// - A file changed on disk since this window read or wrote it is never
//   written over, nor read as this window's own, without asking.
// UI thread only, but for RunTaskActive.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <map>
#include <memory>
#include <utility>

#include "core/FileLock.h"
#include "core/FileMark.h"
#include "core/Vars.h"

class TFileResultVeskTD;
class TModelDataVeskTD;


class TProjectSession : public QObject {
  Q_OBJECT

 public:
  // How the window holds the deposition results it shows.
  enum TResults {
    // None, or results that no file the window names holds (a run told not
    // to store them, results whose file was let go).
    rsNone,
    // The result file was opened as the data: its project and its raises.
    rsOpened,
    // A result file's raises were read into the open project.
    rsLoaded,
    // The last run stored them in its result file.
    rsRun,
  };
  // What a change concerns (Changed).
  enum TChange : unsigned {
    // The files named: the project file, the data file (Save's target and
    // the caption's name), a flow result file shown.
    chFiles = 1,
    // The result file held, or the raises it holds: the raise box lists them
    // anew.
    chRaises = 2,
  };

  TProjectSession();
  ~TProjectSession() override;
  TProjectSession(const TProjectSession&) = delete;
  TProjectSession& operator=(const TProjectSession&) = delete;

  // --- The result-file object

  // The result file's name, options and records; never nullptr once set.
  TFileResultVeskTD* File() const { return FFile.get(); }
  // A project read brings its own (with the options it stored), which
  // takes the place of the one before; NewProject follows.
  void SetFile(std::unique_ptr<TFileResultVeskTD> Value);

  // --- What is open

  // The project file the open project was read from or last saved to;
  // empty for a new project and for one that came from a result file.
  const QString& ProjectFile() const { return FProjectFile; }
  // The result file whose raises the window holds: the result-file object's
  // file; empty when none. (A run starting names the file it will write in
  // the object first; the window holds it once the run stored its raises
  // there, or goes back to the file held before.)
  QString ResultFile() const;
  TResults Results() const { return FResults; }
  // The file Save writes without asking where, which the caption names:
  // the result file while it is the data (opened, or written by the last
  // run), else the project file.
  QString DataFile() const;
  // The result file is the data (DataFile).
  bool ResultIsData() const { return FResultIsData && !ResultFile().isEmpty(); }
  // The file the caption names: the data file, else the flow result file
  // opened last (which is no data file: Save does not write it).
  QString ShownFile() const;

  // --- Holding files

  // A lock on FileName for this window, or nullptr: with Why set when
  // another window of the program holds it, with Why empty when the user
  // chose not to use a file whose lock no live program can be shown to
  // hold (asked as for Use). A folder where no lock file can be made
  // (read-only) holds no lock beside the file and refuses nothing. A file
  // this window holds already, under any of its names, is its own.
  struct TLock;
  using TLockPtr = std::shared_ptr<TLock>;
  TLockPtr Claim(const QString& FileName, QString& Why, TFileUse Use = fuOpen);
  // The file under Lock's name was written: the lock holds the file now
  // there (a new file made, or put in the old one's place).
  static void Written(const TLockPtr& Lock);
  // The message of a file held by another window.
  static QString HeldText(const QString& FileName);

  // --- What the commands did

  // A new project: nothing open.
  void NewProject();
  // FileName (a project) was read: the project file, no results.
  void ProjectOpened(const QString& FileName, TLockPtr Lock);
  // A flow result file was read as the project: no project file, no
  // results; the caption names it.
  void FlowResultFileOpened(const QString& FileName);
  // FileName (a result file) was read whole: its project came from it and
  // its raises are held; it is the data.
  void ResultFileOpened(const QString& FileName, TLockPtr Lock);
  // The raises of FileName were read into the open project.
  void ResultsLoaded(const QString& FileName, TLockPtr Lock);
  // The result file is let go (Reset, Clear, a run not stored): the results
  // in the window stay but no file is named; the data is the project file.
  void LetGoOfResultFile();
  // The project was written to FileName: it is the project file and the
  // data from now on. (A raise's terrain written under its own name is no
  // save of the project: nothing changes.)
  void ProjectSaved(const QString& FileName, TLockPtr Lock);
  // The window's project and results were written whole to FileName (Save
  // Deposition Result File). Written over the result file held, the window
  // wrote it as it holds it now, with the raises it lists now.
  void ResultFileWritten(const QString& FileName);

  // --- What a Save writes

  // The name the terrain shown goes under while the data file is a result
  // file: the data file's name without extension, " (Raise No <ShownText>)"
  // or, for an empty ShownText, " (Deposition Surface)", and ".vsk"; empty
  // while the data file is no result file (a project's own name is
  // proposed then).
  QString ShownTerrainName(const QString& ShownText) const;
  // A Save or Save As chosen with ShownText in the raise box: for as long
  // as the command lasts, the file proposed for the terrain shown
  // (ShownTerrainName) gets that terrain, every other file the project.
  class TSaveChoice {
   public:
    TSaveChoice(TProjectSession& ASession, const QString& ShownTerrainFile);
    TSaveChoice(TSaveChoice&& Other) noexcept
        : FSession(std::exchange(Other.FSession, nullptr)), FBefore(std::move(Other.FBefore)) {}
    TSaveChoice(const TSaveChoice&) = delete;
    TSaveChoice& operator=(const TSaveChoice&) = delete;
    TSaveChoice& operator=(TSaveChoice&&) = delete;
    ~TSaveChoice();

   private:
    TProjectSession* FSession;
    // The choice of a command around this one.
    QString FBefore;
  };
  [[nodiscard]] TSaveChoice SaveChosen(const QString& ShownText);
  // Whether a save to FileName writes the terrain shown rather than the
  // ground: FileName is the file proposed for it by the Save command going
  // on.
  bool WritesShownTerrain(const QString& FileName) const;

  // --- Decisions

  // FileName is the project file and was changed on disk since the window
  // read or wrote it. (The result-file object marks its own file.)
  bool ChangedOnDisk(const QString& FileName) const;
  // Whether two projects shape a run alike: the deposition surface's ground
  // (each node's plan position and its elevation before the results, each
  // triangle's corners), the raise elevations (lift counts, defaults and
  // elevations; not the marks of records edited since the vectors' limits
  // were set), and the stored bytes of the materials, beach profiles, side
  // slopes, pond planes, the supernatant pond's settings (its control,
  // freeboard, elevation control, ponds made and tables; not its plane),
  // target tonnages and the deposition lines, paths and points without
  // their vectors. Sets the nodes' data indexes.
  static bool SameRunInputs(TModelDataVeskTD& A, TModelDataVeskTD& B);
  // The inputs of SameRunInputs but the ground: the raise elevations and
  // the stored bytes of the other inputs.
  static bool SameInputsBesideTheGround(TModelDataVeskTD& A, TModelDataVeskTD& B);

  // --- The deposition run

  // The run going, or the last one. Written only through the operations
  // below.
  struct TRun {
    // Runs started in this window: an answer belongs to one run.
    int Count = 0;
    // Its start step made a run.
    bool Started = false;
    // The user asked it to stop.
    bool StopRequested = false;
    // The project had unsaved changes when it started (after the save
    // question): the result file holds them, no project file does.
    bool ChangedBefore = false;
    // It goes to no result file ("Don't save results").
    bool Unstored = false;
    // The file such a run names its video after (the one it let go of).
    QString OutputName;
    // The raises stored before it.
    int RaisesBefore = 0;
    // Why it failed; empty when it did not.
    QString Error;
    // The result file held as it started, held again when it stores
    // nothing.
    QString HeldBefore;
    // The lock of the file it writes, until the file is held (RunFinished).
    TLockPtr FileLock;
  };
  const TRun& Run() const { return FRun; }
  // The task runs (start step to end step); read from the worker too.
  bool RunTaskActive() const { return FRunTaskActive; }
  // The run Number is still the one going.
  bool RunGoing(int Number) const { return FRunTaskActive && FRun.Count == Number; }
  // A run starts: it gets its number.
  int StartRun(bool ChangedBefore, int RaisesBefore);
  // The raises it goes on from, once its start settled which stay.
  void RunGoesOnFrom(int RaisesBefore);
  // Its start step made a run (Started), or did not.
  void RunStartStepDone(bool Started);
  // It failed: the first reason is kept for its end.
  void RunFailed(const QString& Why);
  // The user asked it to stop.
  void RunStopRequested();
  // The result file it writes, decided with the user (TFileResult's
  // SetSaveOption over the data file; an automatic run writes a file of its
  // own, asked about as any existing file is). A choice cancelled leaves
  // the result file held as it was. The answer is the save option.
  TSaveOption ChooseRunFile(bool Automatic);
  // The file chosen is written, held with Lock from now on.
  void RunWritesFile(TLockPtr Lock);
  // The run goes to no result file ("Don't save results"): the file held
  // holds none of its results and is let go.
  void RunNotStored();
  // The run makes its result file anew (an automatic run, a manual one over
  // a file changed on disk, one without a deposition surface).
  void NewRunFile();
  // Its end step: when it stored its raises in the file it wrote, that file
  // is held and is the data; otherwise the file held before stays. True
  // when it stored them.
  bool RunFinished();
  // Its task has ended; the error to report (empty when none), taken.
  QString RunEnded();

 Q_SIGNALS:
  // What changed (TChange bits).
  void Changed(unsigned What);

 private:
  // The file held with Lock; the project file's mark kept when Mark.
  void Hold(const QString& FileName, TLockPtr Lock, bool Mark);
  // Lets go of the locks of files no longer open.
  void ReleaseUnused();
  // The result file FileName held as Results, the data when Data.
  void HoldResults(const QString& FileName, TResults Results, bool Data, TLockPtr Lock);

  std::unique_ptr<TFileResultVeskTD> FFile;
  QString FProjectFile;
  QString FFlowResultFile;
  TResults FResults = rsNone;
  bool FResultIsData = false;
  // The file proposed for the terrain shown by the Save command going on.
  QString FShownTerrainFile;
  std::map<QString, TLockPtr> FLocks;
  // Each takes the file's status as it stands when only its metadata moved.
  mutable std::map<QString, TFileMark> FMarks;
  TRun FRun;
  std::atomic<bool> FRunTaskActive{false};
};
