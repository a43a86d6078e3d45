/*
 * Manages the materials of a model as one owning array and answers questions that span them, such
 * as the earliest start date or whether a profile is in use. Materials are made over the shared
 * ProfileArray and announced through OnLeaving before they are freed. A material's first
 * throughput row gives its start date, so the date code asks Active() before it touches Row(0).
 * Verify builds a tree of findings and returns the worst result, while StreamData puts the fill
 * option ahead of the materials.
 */
#include "deposition/inputs/ArrayMaterial.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/DataFormat.h"
#include "core/Exceptions.h"
#include "geometry/DataNavigate.h"

namespace ArrayMaterialText {
constexpr TFileVersion kFillOptionStored = TFileVersion::Create(1, 12);
constexpr int kMaterialDataType = 503;
constexpr int kVerifyImageWarning = 1;

QString MaterialLabel(int Index, const QString& Description) {
  // Index 0 with the description "Sand" gives "1: Sand"; without a description it gives "1".
  QString label = QString::number(Index + 1);
  if (!Description.isEmpty()) label += QStringLiteral(": ") + Description;
  return label;
}
}  // namespace ArrayMaterialText

std::unique_ptr<TMaterial> TArrayMaterial::CreateList(int ListType) {
  (void)ListType;
  return std::make_unique<TMaterial>(ProfileArray);
}

void TArrayMaterial::DeleteList(int Index) {
  // The callback must run before the base call frees the material. An index outside the array
  // yields nullptr and is not reported.
  if (OnLeaving)
    if (const TMaterial* material = GetDataArray(Index)) OnLeaving(material);
  TArrayListData<TMaterial>::DeleteList(Index);
}

void TArrayMaterial::RemoveAll() {
  // All materials are reported before the first one is freed, so a callback can still look at the
  // others.
  if (OnLeaving)
    for (int i = 0; i < Count(); ++i) OnLeaving(GetDataArray(i));
  TArrayListData<TMaterial>::RemoveAll();
}

void TArrayMaterial::SetStrings(QStringList* Strings) {
  if (!Strings) return;
  Strings->clear();
  if (Count() == 0) return;
  if (Count() >= 2)
    Strings->append(QStringLiteral("All Materials"));
  else
    Strings->append(ArrayMaterialText::MaterialLabel(0, FDataArray.front()->GetDescription()));
  // Entry 0 stands for the whole, so material i is found at entry i + 1. A single material
  // therefore shows its label twice.
  for (int i = 0; i < Count(); ++i) Strings->append(ArrayMaterialText::MaterialLabel(i, FDataArray[static_cast<size_t>(i)]->GetDescription()));
}

void TArrayMaterial::StreamData(TModeRW Action, TFileVersion Version, TStream& Stream, const IUpdateUIPtr& UpdateUI) {
  if (Action != rwRead && Action != rwWrite) return;
  if (Version >= ArrayMaterialText::kFillOptionStored) {
    if (Action == rwWrite) {
      Stream.WriteValue(FillOption);
    } else {
      const auto option = Stream.ReadAs<uint8_t>();
      // The byte is checked before the cast, and a refusal leaves FillOption and the materials as
      // they were.
      if (option > mfoParallel)
        throw EReadError(QStringLiteral("The stored material fill option %1 is not known.").arg(option));
      FillOption = static_cast<TMaterialFillOption>(option);
    }
  } else if (Action == rwRead) {
    // Older files hold no option, so it is set here; otherwise a reused object would keep the
    // option it had before the load.
    FillOption = mfoMax;
  }
  TArrayListData::StreamData(Action, Version, Stream, UpdateUI);
}

bool TArrayMaterial::CycloneBeach() const {
  return std::any_of(FDataArray.begin(), FDataArray.end(), [](const auto& material) {
    return material->Active() && material->CycloneDeposition && !material->CycloneEmbankment;
  });
}

bool TArrayMaterial::HasProfile(const TProfileLinear* Profile) const {
  return std::any_of(FDataArray.begin(), FDataArray.end(),
                     [Profile](const auto& material) { return material->HasProfile(Profile); });
}

TDateTime TArrayMaterial::StartDate() const {
  TDateTime result = std::numeric_limits<double>::quiet_NaN();
  for (const auto& material : FDataArray) {
    if (!material->Active()) continue;
    const TDateTime date = material->Row(0)->StartDate;
    // The NaN test lets the first date in, since a comparison with NaN is false and would reject
    // every date.
    if (std::isnan(result) || date < result) result = date;
  }
  return result;
}

int TArrayMaterial::Verify(const TVerifyMaterial& VerifyMaterial, TVerifyNode& TreeNodes) {
  TVerifyNode& root = TreeNodes.AddChild(QStringLiteral("Materials"));
  int result = VerifyImageValid;
  if (Count() >= 2) {
    // A material without rows starts "now": one moment for all of them, so
    // that two empty materials compare equal.
    const TDateTime now = Now();
    auto start = [now](const TMaterial& Material) { return Material.Active() ? Material.Row(0)->StartDate : now; };
    // The dates of all materials are compared with the first one's, whether or not VerifyMaterial
    // accepts them; the filter applies to the second loop.
    const TDateTime first = start(*FDataArray.front());
    for (int i = 1; i < Count(); ++i) {
      if (start(*FDataArray[static_cast<size_t>(i)]) == first) continue;
      TVerifyNode& warning = root.AddChild(
          QStringLiteral("Throughput start dates differ.") + QLatin1Char(' ') +
          QStringLiteral("Vesk TD will use this start date for all materials: ") +
          FormatDateTime(DefaultDateFormat().Format.FormatString, StartDate()));
      warning.SetImages(ArrayMaterialText::kVerifyImageWarning);
      warning.Data = std::make_shared<TDataNavigate>(-1, i, ArrayMaterialText::kMaterialDataType);
      result = ArrayMaterialText::kVerifyImageWarning;
      // One warning is enough: it points at the first material that differs, and its text already
      // holds the date used for all.
      break;
    }
  }
  for (int i = 0; i < Count(); ++i) {
    TMaterial* material = FDataArray[static_cast<size_t>(i)].get();
    // A material the filter refuses gets no node and has no effect on the result.
    if (VerifyMaterial && !VerifyMaterial(material)) continue;
    TVerifyNode& node = root.AddChild(QStringLiteral("Material ") + QString::number(i + 1));
    if (material->Verify(i, node)) {
      node.SetImages(VerifyImageValid);
    } else {
      node.SetImages(VerifyImageError);
      node.Data = std::make_shared<TDataNavigate>(-1, i, ArrayMaterialText::kMaterialDataType);
      // An error replaces an earlier warning, while a valid material leaves result alone, so the
      // root shows the worst outcome.
      result = VerifyImageError;
    }
  }
  root.SetImages(result);
  return result;
}
