// Exception types raised by model code. Every message is user-facing text.
#pragma once

#include <QString>
#include <stdexcept>

class EVesk : public std::runtime_error {
 public:
  explicit EVesk(const QString& message)
      : std::runtime_error(message.toStdString()), FMessage(message) {}
  const QString& Message() const { return FMessage; }

 private:
  QString FMessage;
};

// Reading or writing a stream failed: truncated, corrupt or unwritable data.
class EStreamError : public EVesk {
 public:
  using EVesk::EVesk;
};

// Stored data that cannot be what it claims to be (bad counts, bad versions).
class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
  EWriteError(const QString& message, const QString& systemReason)
      : EStreamError(message), FSystemReason(systemReason) {}
  // Why the system refused the data ("No space left on device") when it
  // did; empty for other write errors.
  const QString& SystemReason() const { return FSystemReason; }

 private:
  QString FSystemReason;
};

// A file could not be opened, created or replaced.
class EFileError : public EVesk {
 public:
  using EVesk::EVesk;
};

// An index outside a list.
class EArgumentOutOfRange : public EVesk {
 public:
  using EVesk::EVesk;
};

// Text that does not hold a valid number, date or value.
class EConvertError : public EVesk {
 public:
  using EVesk::EVesk;
};

// The user stopped the work; what it had done was undone before this was
// raised. Commands show nothing for it.
class ECancelled : public EVesk {
 public:
  using EVesk::EVesk;
};
