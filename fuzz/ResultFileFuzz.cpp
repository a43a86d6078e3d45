// A result file read from any bytes, as the result pages list and load it:
// the stored indexes, every record's payload, and the options with the write
// interval. Checks: the chain reads the same through a memory stream and a
// file stream with a tiny buffer; listing, counting and finding records
// agree; the interval read writes back and reads again unchanged. The chain
// is walked as a flow result file walks it (any index) and as a deposition
// result file does (indexes from 1, each past the one before): the second
// lists a leading part of the first, in order.
#include <QStringList>
#include <cstdint>
#include <vector>

#include "core/FileResult.h"
#include "core/FileVerify.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Each record's payload: a stored count and that many Doubles.
class TFuzzResultFile : public TFileResult {
 public:
  QString GetDefaultExt() const override { return QStringLiteral("res"); }
  QString GetFilter() const override { return QStringLiteral("Vesk TD Result File|*.res|All Files|*.*|"); }
  QString VerifyString() const override { return QStringLiteral("Vesk Result File"); }
  void InitialiseInterval() override { Interval = TInterval::Create(int32_t(1)); }
  void WriteIndexData() override {}
  void ReadIndexData(const IUpdateUIPtr&) override {
    const int32_t count = DataFileStream->ReadAs<int32_t>();
    CheckStoredCount(*DataFileStream, count, sizeof(double), QStringLiteral("result value"));
    for (int32_t i = 0; i < count; ++i) Sum += DataFileStream->ReadAs<double>();
  }
  double Sum = 0;
};

// The chain as a deposition result file walks it: each record's index from
// 1 and past the one before.
class TFuzzRaiseFile final : public TFuzzResultFile {
 public:
  TChainBounds ChainBounds(TStream& Stream) override {
    TChainBounds bounds = TFileResult::ChainBounds(Stream);
    bounds.MinIndex = 1;
    bounds.Increasing = true;
    return bounds;
  }
};

template <class TFile>
TFuzzOutcome IndexStrings(TStream& Stream) {
  return FuzzOutcome([&] {
    auto file = TFileResult::Create<TFile>();
    QStringList strings;
    file->GetIndexStrings(strings, Stream);
    return strings.join(QLatin1Char(',')).toUtf8();
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const QString fileName = FuzzWriteFile("run.res", Data, Size);
  TMemoryStream memory(std::vector<uint8_t>(Data, Data + Size));
  TFileStream tiny(fileName, TFileMode::fmOpenRead, 3);
  const TFuzzOutcome listed = IndexStrings<TFuzzResultFile>(memory);
  FuzzExpectSame("memory and small-buffer file streams", listed, IndexStrings<TFuzzResultFile>(tiny));
  const TFuzzOutcome raises = IndexStrings<TFuzzRaiseFile>(memory);
  FuzzExpectSame("memory and small-buffer file streams, deposition chain", raises, IndexStrings<TFuzzRaiseFile>(tiny));
  if (listed.Read != raises.Read) FuzzFailure("one chain read and the other refused");
  if (raises.Read && !raises.Bytes.isEmpty()) {
    const QList<QByteArray> all = listed.Bytes.split(','), kept = raises.Bytes.split(',');
    if (kept.size() > all.size()) FuzzFailure("the deposition chain lists more records");
    for (qsizetype i = 0; i < kept.size() && i < all.size(); ++i) {
      if (kept[i] != all[i]) FuzzFailure("the deposition chain is not a leading part of the chain");
      if (kept[i].toLongLong() < 1 || (i > 0 && kept[i].toLongLong() <= kept[i - 1].toLongLong()))
        FuzzFailure("the deposition chain lists an index below 1 or not past the one before");
    }
  }

  auto file = TFileResult::Create<TFuzzResultFile>();
  file->SetFileName(fileName);
  try {
    QStringList strings;
    file->GetResultStrings(strings);
    if (listed.Read && strings.join(QLatin1Char(',')).toUtf8() != listed.Bytes)
      FuzzFailure("the file's own stream lists other indexes");
    // Only a file the checker accepts is loaded; each listed record is found
    // and read, and the count of the open file agrees with the list.
    if (FileVerifier->Verify(file->VerifyString(), fileName)) {
      for (int index = 1; index <= strings.size() && index <= 64; ++index) file->IndexDataRead(index, nullptr);
      file->StreamInitialise(TFileMode::fmOpenRead, fileName);
      if (DataFileStream && file->IndexCount() != strings.size()) FuzzFailure("IndexCount differs from the list");
      DataFileStream.reset();
    }
  } catch (const EVesk&) {
    DataFileStream.reset();
  }

  try {
    file->ReadFile(fileName, [&](TStream&, TFileVersion Version) { file->StreamData(rwRead, Version); });
    TMemoryStream stored;
    file->Interval.DataWrite(CurrentFileVersion(), stored);
    stored.SetPosition(0);
    TInterval back;
    back.DataRead(CurrentFileVersion(), stored);
    TMemoryStream again;
    back.DataWrite(CurrentFileVersion(), again);
    if (again.Bytes() != stored.Bytes()) FuzzFailure("the interval reads back changed");
  } catch (const EVesk&) {
  }
  DataFileStream.reset();
  return 0;
}
