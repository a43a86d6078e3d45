// What the main window has open, kept in one place: the project file (held
// for this window while it is open), the result file whose raises the window
// holds and how it came to hold them, the file that Save writes, the raise
// shown, and the deposition run going. The window's file, result and run
// commands ask it what goes where and tell it what they did; the window
// shows its state (caption, raise box, result commands) and keeps none of it.
//
// What it decides:
// - The project file keeps the ground that its results start from. A raise's
//   terrain is written only under the name that says which raise
//   ("<name> (Raise No N).vsk", "(Deposition Surface)"); every other save
//   writes the ground, whatever raise is shown.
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
// UI thread only, but for Run.TaskActive.
#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <map>
#include <memory>

#include "core/FileLock.h"
#include "core/FileMark.h"

class TFileResultVeskTD;
class TModelDataVeskTD;


class TProjectSession {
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

  TProjectSession();
  ~TProjectSession();
  TProjectSession(const TProjectSession&) = delete;
  TProjectSession& operator=(const TProjectSession&) = delete;

  // --- The result-file object

  // The result file's name, options and records; never nullptr once set.
  TFileResultVeskTD* File() const { return FFile.get(); }
  // A project read brings its own (with the options it stored), which
  // takes the place of the one before.
  void SetFile(std::unique_ptr<TFileResultVeskTD> Value);

  // --- What is open

  // The project file the open project was read from or last saved to;
  // empty for a new project and for one that came from a result file.
  const QString& ProjectFile() const { return FProjectFile; }
  // The result file whose raises the window holds; empty when none. (A run
  // starting names the file it will write in the result-file object first;
  // the window holds it once the run stored its raises there.)
  const QString& ResultFile() const { return FResultFile; }
  TResults Results() const { return FResults; }
  // The file Save writes without asking where, which the caption names:
  // the result file while it is the data (opened, or written by the last
  // run), else the project file.
  QString DataFile() const;
  // The result file is the data (DataFile).
  bool ResultIsData() const { return FResultIsData && !FResultFile.isEmpty(); }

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
  // A run starts a result file of its own (an automatic run, a run whose
  // file is written again): the file is asked for as any file is.
  void NewRunFile();
  // A run stored its raises in FileName, which is the data from now on.
  void RunStored(const QString& FileName, TLockPtr Lock);

  // --- Decisions

  // Whether a save to FileName writes the terrain as shown (the name says
  // which raise is shown: ShownText is the raise box's text, empty for the
  // terrain without a raise named) rather than the ground.
  bool WritesShownTerrain(const QString& FileName, const QString& ShownText) const;
  // The name a raise's terrain is saved under: the data file's (a result
  // file) without extension, " (Raise No <ShownText>)" or, for an empty
  // ShownText, " (Deposition Surface)", and ".vsk".
  static QString ShownTerrainName(const QString& DataFile, const QString& ShownText);
  // FileName is the project file and was changed on disk since the window
  // read or wrote it. (The result-file object marks its own file.)
  bool ChangedOnDisk(const QString& FileName) const;
  // Whether two projects shape a run alike: the deposition surface's ground
  // (each node's plan position and its elevation before the results, each
  // triangle's corners), the raise elevations (lift counts, defaults and
  // elevations; not the marks of records edited since the vectors' limits
  // were set), and the stored bytes of the materials, beach profiles, side
  // slopes, pond settings, target tonnages and the deposition lines, paths
  // and points without their vectors. Sets the nodes' data indexes.
  static bool SameRunInputs(TModelDataVeskTD& A, TModelDataVeskTD& B);
  // The inputs of SameRunInputs but the ground: the raise elevations and
  // the stored bytes of the other inputs.
  static bool SameInputsBesideTheGround(TModelDataVeskTD& A, TModelDataVeskTD& B);

  // --- The deposition run

  struct TRun {
    // The task runs (start step to end step); read from the worker too.
    std::atomic<bool> TaskActive{false};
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
    // The lock of the file it writes, until the file is held (RunStored).
    TLockPtr FileLock;
  };
  TRun Run;
  // A run starts: it gets its number.
  int StartRun(bool ChangedBefore, int RaisesBefore);
  // The run Number is still the one going.
  bool RunGoing(int Number) const { return Run.TaskActive && Run.Count == Number; }

 private:
  // The file held with Lock; the project file's mark kept when Mark.
  void Hold(const QString& FileName, TLockPtr Lock, bool Mark);
  // Lets go of the locks of files no longer open.
  void ReleaseUnused();

  std::unique_ptr<TFileResultVeskTD> FFile;
  QString FProjectFile;
  QString FResultFile;
  TResults FResults = rsNone;
  bool FResultIsData = false;
  std::map<QString, TLockPtr> FLocks;
  // Each takes the file's status as it stands when only its metadata moved.
  mutable std::map<QString, TFileMark> FMarks;
};
