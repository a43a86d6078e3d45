// The projection database "MapProjections.FDB": a Firebird database whose
// table UTM lists ellipsoids by NAME with their major axis A and inverse
// flattening F. It is read through the embedded engine; every read opens the
// file, reads and closes it again, so several programs can share it.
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
#include <optional>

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

// The names of table UTM in the order the database returns them.
QStringList ReadProjectionNames(const QString& FileName);
// The ellipsoid of the first row named exactly Name; none when no row matches.
std::optional<TProjectionParameters> FindProjection(const QString& FileName, const QString& Name);

// The projection lookup handed to the model's projection data: the
// ellipsoid of a projection name from the database in the database folder.
// When no row matches it shows "The application could not find the specified
// projection"; when the database cannot be reached "The application could not
// connect to the projection databse."; either way it returns an unset record
// (major axis 0).
TProjectionParameters GetProjectionParams(const QString& ProjectionName);
