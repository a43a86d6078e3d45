// A deposition result file rewritten with some of its records only, as an
// earlier version of the program left files of manual raises at a write
// interval (a record at the interval's raises only, numbered one past the
// last one in the file, and none for a last raise the interval did not
// reach). The file is read as bytes: its header, the index offset, the
// chain of records (each a next word, an index and a payload) and the raise
// block behind the last record, its start in the file's last four bytes.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace ResultFileRecords {

// The file FileName, finished with a record for every raise (record n
// holding raise n), rewritten with only the records of the raises Kept
// names, each with the index it gives, in that order: the records and the
// raise block moved up behind them, the block's last word naming its new
// start. False when the file is not laid out so or cannot be written.
inline bool KeepRecords(const QString& FileName, const std::vector<std::pair<int, int32_t>>& Kept) {
  QByteArray bytes;
  {
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    bytes = file.readAll();
  }
  const auto word = [&](int64_t At) {
    int32_t value = 0;
    if (At >= 0 && At + 4 <= bytes.size()) std::memcpy(&value, bytes.constData() + At, 4);
    return int64_t{value};
  };
  // The header text, then the embankment offset and the index offset.
  const int64_t first = word(4 + word(0) + 4);
  const int64_t block = word(bytes.size() - 4);
  std::vector<std::pair<int64_t, int64_t>> records;
  for (int64_t at = first; at < block;) {
    const int64_t next = word(at);
    if (next <= at || next > block) return false;
    records.emplace_back(at, next);
    at = next;
  }
  if (records.empty() || records.back().second != block) return false;
  QByteArray out = bytes.left(first);
  for (const auto& [raise, index] : Kept) {
    if (raise < 1 || raise > static_cast<int>(records.size())) return false;
    const auto& [start, end] = records[static_cast<std::size_t>(raise - 1)];
    QByteArray record = bytes.mid(start, end - start);
    const auto next = static_cast<int32_t>(out.size() + record.size());
    std::memcpy(record.data(), &next, 4);
    std::memcpy(record.data() + 4, &index, 4);
    out += record;
  }
  QByteArray tail = bytes.mid(block);
  const auto start = static_cast<int32_t>(out.size());
  std::memcpy(tail.data() + tail.size() - 4, &start, 4);
  out += tail;
  QFile file(FileName);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(out) == out.size();
}

}  // namespace ResultFileRecords
