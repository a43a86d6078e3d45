/*
 * Translates between stored type codes and profile classes: GetListType goes from object to code,
 * CreateList from code to object. Adding and reading both end in a profile made for a code, and
 * reading checks the code first. The question for the kind goes through one replaceable callback
 * shared by the whole program, so this code needs no widgets. The searches and Verify walk the
 * array in order.
 */
#include "deposition/inputs/ArrayBeachProfile.h"

#include <algorithm>
#include <utility>

#include "core/Exceptions.h"
#include "core/Platform.h"
#include "deposition/inputs/ProfileMinElev.h"
#include "geometry/DataNavigate.h"

namespace ArrayBeachProfileDialog {
// A static inside the function is built on first use, so a dialog can be installed even during
// static initialisation. It starts out empty.
TBeachProfileTypeDialog& Installed() {
  static TBeachProfileTypeDialog dialog;
  return dialog;
}
}  // namespace ArrayBeachProfileDialog

TBeachProfileTypeDialog SetBeachProfileTypeDialog(TBeachProfileTypeDialog Dialog) {
  return std::exchange(ArrayBeachProfileDialog::Installed(), std::move(Dialog));
}

// Calling an empty std::function would throw, so it is tested first; -1 then looks like a
// cancelled dialog to AddNew.
int ShowBeachProfileTypeDialog() {
  const TBeachProfileTypeDialog& dialog = ArrayBeachProfileDialog::Installed();
  return dialog ? dialog() : bplAsk;
}

// The code comes from the object's class, not from a stored field. It must mirror CreateList, or a
// profile written under one code would be read back as another class.
uint8_t TArrayBeachProfile::GetListType(const TProfileLinear* List) const {
  if (!List) {
    MessageDlg(QStringLiteral("List type not defined."), mtWarning, {mbOK}, mbOK);
    return bplGeneral;
  }
  if (dynamic_cast<const TProfileCyclone*>(List)) return bplCyclone;
  if (dynamic_cast<const TProfileDeposition*>(List)) return bplSubAerial;
  return bplGeneral;
}

// The caller takes ownership and sets the parent. An unknown code quietly gives a general profile,
// which is why ReadDataArray checks the byte itself.
std::unique_ptr<TProfileLinear> TArrayBeachProfile::CreateList(int ListType) {
  switch (ListType) {
    case bplSubAerial:
      return std::make_unique<TProfileDeposition>(FPond);
    case bplCyclone:
      return std::make_unique<TProfileCyclone>();
    default:
      return std::make_unique<TProfileLinear>();
  }
}

IListDataEdit* TArrayBeachProfile::AddNew(int ListType) {
  if (ListType == bplAsk) ListType = ShowBeachProfileTypeDialog();
  // Tested after the question, so it covers both a cancelled dialog and a negative code passed in.
  if (ListType < 0) return nullptr;
  return TArrayListData::AddNew(ListType);
}

// Appends to what the array already holds. The type byte comes before the profile's own data and
// decides which class reads them.
bool TArrayBeachProfile::ReadDataArray(TModeRW Action, int Count, TFileVersion Version, TStream& Stream,
                                       const IUpdateUIPtr& UpdateUI) {
  for (int i = 0; i < Count; ++i) {
    const auto type = Stream.ReadAs<uint8_t>();
    // The byte is unsigned, so a stored -1 arrives as 255 and is refused like 3. Profiles read
    // before the throw stay in the array.
    if (type > bplCyclone) throw EReadError(QStringLiteral("The stored beach profile type %1 is not known.").arg(type));
    std::unique_ptr<TProfileLinear> profile = CreateList(type);
    profile->SetParent(this);
    FDataArray.push_back(std::move(profile));
    // StreamList finds the profile by index, so it must be in the array already; with two profiles
    // present, the first one read is index 2.
    StreamList(static_cast<int>(FDataArray.size()) - 1, Action, Version, Stream, UpdateUI);
  }
  return true;
}

TProfileLinear* TArrayBeachProfile::FirstCycloneProfile() const {
  for (const auto& profile : FDataArray)
    if (dynamic_cast<const TProfileCyclone*>(profile.get())) return profile.get();
  return nullptr;
}

TProfileLinear* TArrayBeachProfile::FirstSubAerialProfile() const {
  for (const auto& profile : FDataArray)
    if (dynamic_cast<const TProfileDeposition*>(profile.get())) return profile.get();
  return nullptr;
}

// Chosen by what the profile is not: whatever does not derive from TProfileMinElev counts,
// whatever its type code.
TProfileLinear* TArrayBeachProfile::FirstSubAqueousProfile() const {
  for (const auto& profile : FDataArray)
    if (!dynamic_cast<const TProfileMinElev*>(profile.get())) return profile.get();
  return nullptr;
}

// An index past the end is reset for good, so with three profiles index 3 becomes 0; a negative
// index is kept as it is.
TProfileLinear* TArrayBeachProfile::ActiveData() {
  if (FDataArray.empty()) return nullptr;
  if (FActiveIndex < 0) return FDataArray.front().get();
  if (FActiveIndex >= Count()) FActiveIndex = 0;
  return FDataArray[static_cast<size_t>(FActiveIndex)].get();
}

QString TArrayBeachProfile::ProfileString(int Index) const {
  if (Index < 0 || Index >= Count()) return QString();
  return QString::number(Index + 1);
}

// Profiles the filter refuses keep their number, so if the first is skipped the tree starts at
// "Profile 2". Taking the maximum relies on worse results having higher codes.
int TArrayBeachProfile::Verify(const TVerifyProfile& VerifyProfile, TVerifyNode& TreeNodes) {
  TVerifyNode& root = TreeNodes.AddChild(QStringLiteral("Beach Profiles"));
  int result = VerifyImageValid;
  for (int i = 0; i < Count(); ++i) {
    TProfileLinear* profile = FDataArray[static_cast<size_t>(i)].get();
    if (VerifyProfile && !VerifyProfile(profile)) continue;
    TVerifyNode& child = root.AddChild(QStringLiteral("Profile ") + QString::number(i + 1));
    const int severity = profile->Verify(i, child);
    child.SetImages(severity);
    result = std::max(result, severity);
  }
  root.SetImages(result);
  return result;
}
