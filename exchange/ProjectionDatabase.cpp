#include "exchange/ProjectionDatabase.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cstring>
#include <unistd.h>
#include <functional>
#include <vector>

#include "core/Platform.h"
#include "core/SpecialFolders.h"

namespace {

using namespace Firebird;

// The character-set number of UTF-8 in the engine's metadata.
constexpr unsigned CS_UTF8 = 4;

// One open database: attached in the constructor with a read-only
// transaction, detached in the destructor. Engine errors become
// EProjectionDatabase with the engine's own text.
// The embedded engine keeps lock files in one folder, by default shared by
// all users of the machine (and then owned by whoever used it first). Unless
// the environment names one, each user gets a folder of their own.
void ChooseLockFolder() {
  static const bool chosen = [] {
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = runtime.startsWith(QLatin1Char('/'))
                               ? runtime + QStringLiteral("/vesk-firebird")
                               : QDir::tempPath() + QStringLiteral("/vesk-firebird-%1").arg(::getuid());
    if (QDir().mkpath(folder)) qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
    return true;
  }();
  (void)chosen;
}

class TFirebirdConnection {
 public:
  explicit TFirebirdConnection(const QString& FileName)
      : FMaster((ChooseLockFolder(), fb_get_master_interface())),
        FStatus(FMaster->getStatus()),
        FUtil(FMaster->getUtilInterface()) {
    if (!QFileInfo(FileName).isFile())
      throw EProjectionDatabase(QStringLiteral("The projection database \"%1\" does not exist.").arg(FileName));
    Guard([&] {
      FProvider = FMaster->getDispatcher();
      IXpbBuilder* dpb = FUtil->getXpbBuilder(&FStatus, IXpbBuilder::DPB, nullptr, 0);
      try {
        // The embedded engine needs a user name but no password.
        dpb->insertString(&FStatus, isc_dpb_user_name, "SYSDBA");
        dpb->insertString(&FStatus, isc_dpb_lc_ctype, "UTF8");
        const QByteArray path = QFile::encodeName(FileName);
        FAttachment = FProvider->attachDatabase(&FStatus, path.constData(), dpb->getBufferLength(&FStatus),
                                                dpb->getBuffer(&FStatus));
      } catch (...) {
        dpb->dispose();
        throw;
      }
      dpb->dispose();
      IXpbBuilder* tpb = FUtil->getXpbBuilder(&FStatus, IXpbBuilder::TPB, nullptr, 0);
      try {
        tpb->insertTag(&FStatus, isc_tpb_read);
        tpb->insertTag(&FStatus, isc_tpb_read_committed);
        tpb->insertTag(&FStatus, isc_tpb_rec_version);
        FTransaction =
            FAttachment->startTransaction(&FStatus, tpb->getBufferLength(&FStatus), tpb->getBuffer(&FStatus));
      } catch (...) {
        tpb->dispose();
        throw;
      }
      tpb->dispose();
    });
  }

  ~TFirebirdConnection() {
    try {
      if (FTransaction) FTransaction->commit(&FStatus);
    } catch (const FbException&) {
      if (FTransaction) FTransaction->release();
    }
    FTransaction = nullptr;
    try {
      if (FAttachment) FAttachment->detach(&FStatus);
    } catch (const FbException&) {
      if (FAttachment) FAttachment->release();
    }
    FAttachment = nullptr;
    if (FProvider) FProvider->release();
    FStatus.dispose();
  }

  TFirebirdConnection(const TFirebirdConnection&) = delete;
  TFirebirdConnection& operator=(const TFirebirdConnection&) = delete;

  // Runs a query with text parameters; Row sees each output row through its
  // metadata and buffer and returns False to stop.
  void Query(const char* SQL, const QStringList& Parameters,
             const std::function<bool(IMessageMetadata&, const unsigned char*)>& Row) {
    Guard([&] {
      IStatement* statement = FAttachment->prepare(&FStatus, FTransaction, 0, SQL, SQL_DIALECT_V6,
                                                   IStatement::PREPARE_PREFETCH_METADATA);
      IMessageMetadata* input = nullptr;
      IMessageMetadata* output = nullptr;
      IResultSet* cursor = nullptr;
      try {
        input = statement->getInputMetadata(&FStatus);
        output = statement->getOutputMetadata(&FStatus);
        std::vector<unsigned char> in(input->getMessageLength(&FStatus));
        bool fits = true;
        for (unsigned i = 0; i < input->getCount(&FStatus); ++i)
          fits = fits && SetText(*input, in, i, i < unsigned(Parameters.size()) ? Parameters.at(i) : QString());
        if (fits) {
          std::vector<unsigned char> out(output->getMessageLength(&FStatus));
          cursor = statement->openCursor(&FStatus, FTransaction, input, in.data(), output, 0);
          while (cursor->fetchNext(&FStatus, out.data()) == IStatus::RESULT_OK)
            if (!Row(*output, out.data())) break;
          cursor->close(&FStatus);
          cursor = nullptr;
        }
      } catch (...) {
        if (cursor) cursor->release();
        if (input) input->release();
        if (output) output->release();
        statement->release();
        throw;
      }
      input->release();
      output->release();
      statement->free(&FStatus);
    });
  }

  // Output values, read by the column's metadata.
  QString Text(IMessageMetadata& Meta, const unsigned char* Buffer, unsigned Index) {
    QString result;
    Guard([&] {
      if (IsNull(Meta, Buffer, Index)) return;
      const unsigned char* data = Buffer + Meta.getOffset(&FStatus, Index);
      const unsigned type = Meta.getType(&FStatus, Index) & ~1u;
      if (type == SQL_VARYING) {
        uint16_t length = 0;
        std::memcpy(&length, data, sizeof length);
        result = QString::fromUtf8(reinterpret_cast<const char*>(data + 2), length);
      } else if (type == SQL_TEXT) {
        result = QString::fromUtf8(reinterpret_cast<const char*>(data), Meta.getLength(&FStatus, Index));
        while (result.endsWith(QLatin1Char(' '))) result.chop(1);
      } else {
        throw EProjectionDatabase(QStringLiteral("The projection database holds a name that is not text."));
      }
    });
    return result;
  }

  std::optional<double> Number(IMessageMetadata& Meta, const unsigned char* Buffer, unsigned Index) {
    std::optional<double> result;
    Guard([&] {
      if (IsNull(Meta, Buffer, Index)) return;
      if ((Meta.getType(&FStatus, Index) & ~1u) != SQL_DOUBLE)
        throw EProjectionDatabase(QStringLiteral("The projection database holds a value that is not a number."));
      double value = 0;
      std::memcpy(&value, Buffer + Meta.getOffset(&FStatus, Index), sizeof value);
      result = value;
    });
    return result;
  }

 private:
  template <class F>
  void Guard(F&& Work) {
    try {
      Work();
    } catch (const FbException& e) {
      char text[1024];
      FUtil->formatStatus(text, sizeof text, e.getStatus());
      throw EProjectionDatabase(QString::fromLocal8Bit(text));
    }
  }

  bool IsNull(IMessageMetadata& Meta, const unsigned char* Buffer, unsigned Index) {
    if (!Meta.isNullable(&FStatus, Index)) return false;
    int16_t null = 0;
    std::memcpy(&null, Buffer + Meta.getNullOffset(&FStatus, Index), sizeof null);
    return null != 0;
  }

  // A text parameter; False when it is longer than the column can hold (and
  // so cannot match any row).
  bool SetText(IMessageMetadata& Meta, std::vector<unsigned char>& Buffer, unsigned Index, const QString& Value) {
    const unsigned type = Meta.getType(&FStatus, Index) & ~1u;
    const unsigned capacity = Meta.getLength(&FStatus, Index);
    const QByteArray bytes = Value.toUtf8();
    unsigned char* data = Buffer.data() + Meta.getOffset(&FStatus, Index);
    if (Meta.isNullable(&FStatus, Index)) {
      const int16_t notNull = 0;
      std::memcpy(Buffer.data() + Meta.getNullOffset(&FStatus, Index), &notNull, sizeof notNull);
    }
    // The column's length counts characters; a UTF-8 column reserves four
    // bytes for each.
    const unsigned characters = Meta.getCharSet(&FStatus, Index) == CS_UTF8 ? capacity / 4 : capacity;
    if (unsigned(bytes.size()) > capacity || unsigned(Value.toUcs4().size()) > characters) return false;
    if (type == SQL_VARYING) {
      const uint16_t length = static_cast<uint16_t>(bytes.size());
      std::memcpy(data, &length, sizeof length);
      std::memcpy(data + 2, bytes.constData(), bytes.size());
    } else if (type == SQL_TEXT) {
      std::memset(data, ' ', capacity);
      std::memcpy(data, bytes.constData(), bytes.size());
    } else {
      throw EProjectionDatabase(QStringLiteral("The projection database does not take a name as text."));
    }
    return true;
  }

  IMaster* FMaster;
  ThrowStatusWrapper FStatus;
  IUtil* FUtil;
  IProvider* FProvider = nullptr;
  IAttachment* FAttachment = nullptr;
  ITransaction* FTransaction = nullptr;
};

QString ShippedCandidate(const QString& Folder) {
  const QString file = QDir::cleanPath(Folder + QLatin1Char('/') + QLatin1String(ProjectionDatabaseName));
  return QFileInfo(file).isFile() ? file : QString();
}

}  // namespace

QString ProjectionDatabaseFolder() {
  const QString folder = CommonAppDataFolder + QStringLiteral("Vesk/Database/");
  ForceDirectories(folder);
  return folder;
}

QString ShippedProjectionDatabase() {
  QStringList folders;
  if (QCoreApplication::instance()) {
    const QString programFolder = QCoreApplication::applicationDirPath();
    folders << programFolder + QStringLiteral("/../Database") << programFolder + QStringLiteral("/../share/vesk-td/Database");
  }
#ifdef VESK_BUILD_DATABASE_DIR
  folders << QStringLiteral(VESK_BUILD_DATABASE_DIR);
#endif
  for (const QString& folder : folders)
    if (const QString file = ShippedCandidate(folder); !file.isEmpty()) return file;
  return QString();
}

QString ProjectionDatabaseFileName() {
  const QString fileName = ProjectionDatabaseFolder() + QLatin1String(ProjectionDatabaseName);
  if (QFileInfo::exists(fileName)) return fileName;
  const QString shipped = ShippedProjectionDatabase();
  if (shipped.isEmpty()) return fileName;
  // Copy under a temporary name and rename, so that a program starting at
  // the same moment never opens a half-copied file.
  const QString partial = fileName + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128);
  if (QFile::copy(shipped, partial) && !QFile::rename(partial, fileName)) QFile::remove(partial);
  return fileName;
}

QStringList ReadProjectionNames(const QString& FileName) {
  TFirebirdConnection connection(FileName);
  QStringList names;
  connection.Query("SELECT NAME FROM UTM", {}, [&](IMessageMetadata& Meta, const unsigned char* Buffer) {
    names << connection.Text(Meta, Buffer, 0);
    return true;
  });
  return names;
}

std::optional<TProjectionParameters> FindProjection(const QString& FileName, const QString& Name) {
  TFirebirdConnection connection(FileName);
  std::optional<TProjectionParameters> result;
  // The name is a bound parameter, never part of the statement text.
  connection.Query("SELECT CAST(A AS DOUBLE PRECISION), CAST(F AS DOUBLE PRECISION) FROM UTM WHERE NAME = ?", {Name},
                   [&](IMessageMetadata& Meta, const unsigned char* Buffer) {
                     const std::optional<double> a = connection.Number(Meta, Buffer, 0);
                     const std::optional<double> f = connection.Number(Meta, Buffer, 1);
                     if (a && f) result = TProjectionParameters{*a, *f};
                     return false;
                   });
  return result;
}

TProjectionParameters GetProjectionParams(const QString& ProjectionName) {
  std::optional<TProjectionParameters> params;
  try {
    params = FindProjection(ProjectionDatabaseFileName(), ProjectionName);
  } catch (const EVesk&) {
    ShowError(QStringLiteral("The application could not connect to the projection databse."));
    return {};
  }
  if (!params) {
    ShowError(QStringLiteral("The application could not find the specified projection"));
    return {};
  }
  return *params;
}
