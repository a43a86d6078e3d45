// The projection database "MapProjections.FDB": a Firebird database whose
// table UTM lists ellipsoids by number (ID) and NAME with their major axis A
// and inverse flattening F. It is read and edited through the embedded
// engine; every read or edit opens the file, works and closes it again, so
// several programs can share it.
//
// Where it lives: the program's database folder, the common application-data
// folder followed by "Vesk/Database/". The build makes the database from an
// SQL script of published ellipsoids and ships it in "Database/" beside the
// program's folder (the build tree's "Database/" folder, or
// "share/vesk-td/Database/" of an installation); when the database folder has
// no database yet, the shipped one is copied there.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/Exceptions.h"
#include "exchange/IMapProjection.h"

// The database could not be opened or read.
class EProjectionDatabase : public EVesk {
 public:
  using EVesk::EVesk;
};

inline constexpr const char* ProjectionDatabaseName = "MapProjections.FDB";

// The database folder, created when missing.
QString ProjectionDatabaseFolder();
// The database in the database folder; the shipped copy is put there first
// when the folder has none.
QString ProjectionDatabaseFileName();
// The database the build or installation shipped, or empty when none is found.
QString ShippedProjectionDatabase();

// One row of table UTM: its number, name, semi-major axis and inverse
// flattening.
struct TProjectionRow {
  int64_t ID = 0;
  QString Name;
  double A = 0;
  double F = 0;
};

// Every row of table UTM, by number.
std::vector<TProjectionRow> ReadProjectionRows(const QString& FileName);
// Edits, each committed at once: a new row (numbered one past the highest
// number; its number is the answer), a row changed by its number (refused
// when no row has it), a row deleted by its number. A database marked
// read-only is made read-write first; one without the ID column gets it
// (its rows numbered in the order of their names). A name the table holds
// already, or one too long for it, is refused by the database.
int64_t InsertProjection(const QString& FileName, const QString& Name, double A, double F);
void UpdateProjection(const QString& FileName, const TProjectionRow& Row);
void DeleteProjection(const QString& FileName, int64_t ID);

// The names of table UTM in the order the database returns them.
QStringList ReadProjectionNames(const QString& FileName);
// The ellipsoid of the first row named exactly Name; none when no row matches.
std::optional<TProjectionParameters> FindProjection(const QString& FileName, const QString& Name);

// The ellipsoid of a projection name from the database in the database
// folder, or why there is none: "The application could not connect to the
// projection databse." when the database cannot be reached, "The application
// could not find the specified projection" when no row has the name. Shows
// nothing, so any thread may ask.
struct TProjectionLookup {
  std::optional<TProjectionParameters> Params;
  QString Error;
};
TProjectionLookup LookupProjection(const QString& ProjectionName);

// The projection lookup handed to the model's projection data: the
// ellipsoid of LookupProjection, or EProjectionDatabase with its reason (the
// command that needs the projection shows it). Never answers a made-up
// ellipsoid.
TProjectionParameters GetProjectionParams(const QString& ProjectionName);
