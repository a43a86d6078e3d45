// Fuzz target of the DXF reader. Besides crashes, hangs and memory errors it
// checks that
// - a file is either read or refused with the reader's own error (EVesk);
// - reading through a buffer of a few bytes gives exactly what one large
//   read gives (lines split between reads);
// - what is read is whole: layer names unique without regard to case and
//   never empty, every entity with the coordinates its kind gives, closed
//   lines ending where they start;
// - the user's number settings are left as they were (here "," as the
//   decimal separator, which a DXF file never uses).
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/Exceptions.h"
#include "core/SysUtils.h"
#include "exchange/DXFImport.h"

namespace DXFFuzzTarget {

[[noreturn]] void Fail(const char* What) {
  std::fprintf(stderr, "DXFFuzz: %s\n", What);
  std::abort();
}

const QString& InputFile() {
  static const QString name = QDir(QFile::exists(QStringLiteral("/dev/shm")) ? QStringLiteral("/dev/shm") : QDir::tempPath())
                                  .filePath(QStringLiteral("vesk-dxf-fuzz-%1.dxf").arg(getpid()));
  return name;
}

// What one import gave: the error's message, or the entities in a form that
// compares bit for bit.
struct TOutcome {
  QString Error;
  QStringList Layers;
  QStringList EntityLayers;
  std::vector<double> CoOrds;
  std::vector<std::size_t> Counts;

  bool operator==(const TOutcome& Other) const {
    return Error == Other.Error && Layers == Other.Layers && EntityLayers == Other.EntityLayers &&
           Counts == Other.Counts && CoOrds.size() == Other.CoOrds.size() &&
           (CoOrds.empty() || std::memcmp(CoOrds.data(), Other.CoOrds.data(), CoOrds.size() * sizeof(double)) == 0);
  }
};

template <class T>
void Collect(const std::vector<std::unique_ptr<T>>& List, std::size_t Points, bool Closes, TOutcome& Outcome) {
  Outcome.Counts.push_back(List.size());
  for (const std::unique_ptr<T>& entity : List) {
    const std::vector<TCoOrd> coords = entity->GetCoOrds();
    if (Points > 0 && coords.size() != Points) Fail("an entity has the wrong number of coordinates");
    if (Closes && !coords.empty() && std::memcmp(&coords.front(), &coords.back(), sizeof(TCoOrd)) != 0)
      Fail("a closed entity does not end where it starts");
    Outcome.EntityLayers << entity->GetLayer();
    Outcome.Counts.push_back(coords.size());
    for (const TCoOrd& c : coords) Outcome.CoOrds.insert(Outcome.CoOrds.end(), {c.x, c.y, c.z});
  }
}

TOutcome Read(std::size_t BufferSize) {
  TOutcome outcome;
  TDXFImport reader(InputFile());
  if (BufferSize > 0) reader.SetBufferSize(BufferSize);
  std::unique_ptr<TListDXFEntities> list;
  try {
    list = reader.Import(nullptr);
  } catch (const EVesk& e) {
    outcome.Error = e.Message();
    return outcome;
  }
  if (!list || !list->Layers) Fail("a file that exists gave no entity list");
  QSet<QString> folded;
  for (const QString& layer : *list->Layers) {
    if (layer.isEmpty()) Fail("an empty layer name");
    if (folded.contains(layer.toCaseFolded())) Fail("a layer listed twice");
    folded.insert(layer.toCaseFolded());
  }
  outcome.Layers = *list->Layers;
  Collect(list->Points, 1, false, outcome);
  Collect(list->Vertices, 1, false, outcome);
  Collect(list->Lines, 2, false, outcome);
  Collect(list->Faces, 4, true, outcome);
  Collect(list->PolyLines, 0, false, outcome);
  Collect(list->LWPolylines, 0, false, outcome);
  const auto closes = [](const TCADMutiPointLine& Line) {
    return !Line.Closed || Line.CoOrds.empty() || Line.GetCoOrds().size() == Line.CoOrds.size() + 1;
  };
  for (const auto& line : list->PolyLines)
    if (!closes(*line)) Fail("a closed polyline does not repeat its first vertex");
  for (const auto& line : list->LWPolylines)
    if (!closes(*line)) Fail("a closed lightweight polyline does not repeat its first vertex");
  if (static_cast<std::size_t>(list->Count()) != list->Points.size() + list->Vertices.size() + list->Lines.size() +
                                                     list->Faces.size() + list->PolyLines.size() +
                                                     list->LWPolylines.size())
    Fail("the count is not the sum of the lists");
  return outcome;
}

}  // namespace DXFFuzzTarget

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace DXFFuzzTarget;
  static const bool userSettings = [] {
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    FormatSettings().ThousandSeparator = QLatin1Char('.');
    std::atexit([] { QFile::remove(InputFile()); });
    return true;
  }();
  (void)userSettings;
  {
    QFile file(InputFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) Fail("the input file cannot be written");
    if (file.write(reinterpret_cast<const char*>(Data), static_cast<qint64>(Size)) != static_cast<qint64>(Size))
      Fail("the input file cannot be written");
  }
  const TOutcome whole = Read(0);
  const TOutcome small = Read(5);
  if (!(whole == small)) Fail("a small buffer reads other entities than one large read");
  if (FormatSettings().DecimalSeparator != QLatin1Char(',')) Fail("the user's decimal separator was changed");
  return 0;
}
