/*
 * Stores and reloads a TDataGenerate record as its source byte followed by its elevation.
 */
#include "geometry/DataNavigate.h"

#include "core/Exceptions.h"

void TDataGenerate::StreamData(TModeRW Action, TStream& Stream) {
  if (Action == rwWrite) {
    Stream.WriteValue(ElevationSource);
    Stream.WriteValue(FixedElevation);
    return;
  }
  if (Action != rwRead) return;
  const auto source = Stream.ReadAs<uint8_t>();
  if (source > esFixed)
    throw EReadError(QStringLiteral("The data is corrupt: unknown elevation source %1.").arg(source));
  // Both values are read before either field is set, so a refused source leaves the record
  // unchanged.
  const auto elevation = Stream.ReadAs<double>();
  ElevationSource = static_cast<TElevationSource>(source);
  FixedElevation = elevation;
}
