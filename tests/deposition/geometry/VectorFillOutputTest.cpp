// The choice of vector fill result columns: headings, the settings keys as
// the settings files hold them (read back by Python's configparser), their
// order, and the editor hook.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QStringList>

#include "deposition/geometry/VectorFillOutput.h"
#include "tests/core/IniParser.h"
#include "tests/core/SettingsFixture.h"

namespace VectorFillOutputTest {

// Used to look the section up in the parsed file; the test that writes its own file spells the
// name out in the bytes.
const QString kSection = QStringLiteral("VectorFillOptions");

// Splits the heading line back into columns. Empty parts are kept so that an option without a
// heading would show as an empty entry. With no options the result is one empty string, not an
// empty list, which is why the emptied choice is checked on the text itself.
QStringList Headers(const TVectorFillOutput& Output) {
  return Output.ColHeaderText(QLatin1Char('|')).split(QLatin1Char('|'), Qt::KeepEmptyParts);
}

// The 23 keys in the order they are read and written.
const QStringList kKeys{
    "X",                 "Y",                  "Z",                  "Material",           "Fill Time",
    "Elevation Raise",   "Beachhead Elev",     "Embankment Index",   "Cyclone Volume",     "Sub-Aerial Volume",
    "Sub-Aqueous Volume", "Raise Volume",      "Cyclone Tonnage",    "Sub-Aerial Tonnage", "Sub-Aqueous Tonnage",
    "Raise Tonnage",     "PercentUnderflow",   "CycloneBeachHead",   "SubAerialBeachHead", "SubAqeousBeachHead",
    "CycloneBeachLength", "SubAerialBeachLength", "SubAqeousBeachLength"};

// GoogleTest does not let TEST and TEST_F share a suite name, so the headings test, which needs no
// settings folder, goes under a name of its own.
class VectorFillOutput : public SettingsFolderTest {};

}  // namespace VectorFillOutputTest

using namespace VectorFillOutputTest;

TEST(VectorFillOutputHeaders, EveryOptionHasItsHeading) {
  const std::pair<TVectorFillOutputOption, const char*> headings[] = {
      {vfooEmbankmentIndex, "Embankment Index"},
      {vfooCycloneVolume, "Cyclone Volume"},
      {vfooSubAerialVolume, "Sub-Aerial Volume"},
      {vfooSubAqueousVolume, "Sub-Aqueous Volume"},
      {vfooVolume, "Raise Volume"},
      {vfooCycloneTonnage, "Cyclone Tonnage"},
      {vfooSubAerialTonnage, "Sub-Aerial Tonnage"},
      {vfooSubAqueousTonnage, "Sub-Aqueous Tonnage"},
      {vfooTonnage, "Raise Tonnage"},
      {vfooFillTime, "Fill Time"},
      {vfooElevRaise, "Elevation Raise"},
      {vfooXCoOrd, "x"},
      {vfooYCoOrd, "y"},
      {vfooZCoOrd, "z"},
      {vfooBeachHeadElevation, "Beachhead Elev"},
      {vfooMaterial, "Material"},
      {vfooCycloneBeachHead, "Cyclone Beachhead"},
      {vfooSubAerialBeachHead, "Sub-Aerial Beachhead"},
      {vfooSubAqueousBeachHead, "Sub-Aqueous Beachhead"},
      {vfooCycloneBeachLength, "Cyclone Beach Length"},
      {vfooSubAerialBeachLength, "Sub-Aerial Beach Length"},
      {vfooSubAqueousBeachLength, "Sub-Aqueous Beach Length"},
      {vfooPercentUnderflow, "Percent Underflow"},
      {vfooPondElevation, ""},
      {vfooPondArea, ""},
      {vfooPondBasinSlopeArea, ""},
      {vfooPondVolume, ""},
  };
  for (const auto& [option, heading] : headings)
    EXPECT_EQ(TVectorFillOutput::ColHeader(option), QString::fromLatin1(heading)) << int(option);
}

// Twelve of the 23 options are on at the start. Material, embankment index, percent underflow, the
// cyclone columns and the beach heads and lengths by zone stay off until chosen.
TEST_F(VectorFillOutput, DefaultsWithoutASettingsFile) {
  TVectorFillOutput output;
  EXPECT_EQ(Headers(output), (QStringList{"x", "y", "z", "Fill Time", "Elevation Raise", "Beachhead Elev",
                                          "Sub-Aerial Volume", "Sub-Aqueous Volume", "Raise Volume",
                                          "Sub-Aerial Tonnage", "Sub-Aqueous Tonnage", "Raise Tonnage"}));
  const QString text = output.ColHeaderText(QLatin1Char(','));
  EXPECT_TRUE(text.startsWith(QStringLiteral("x,y,z,Fill Time,")));
  EXPECT_FALSE(text.endsWith(QLatin1Char(',')));
}

TEST_F(VectorFillOutput, AddAndRemoveKeepEachOptionOnceInOrder) {
  TVectorFillOutput output;
  // A new object starts with the default columns, so they are cleared to leave just what the test
  // adds.
  output.Options.clear();
  output.AddOption(vfooZCoOrd);
  output.AddOption(vfooXCoOrd);
  // Adding z again neither doubles it nor moves it behind x. Removing the tonnage, which is not in
  // the list, changes nothing.
  output.AddOption(vfooZCoOrd);
  output.RemoveOption(vfooTonnage);
  EXPECT_EQ(Headers(output), (QStringList{"z", "x"}));
  EXPECT_TRUE(output.HasOption(vfooXCoOrd));
  output.RemoveOption(vfooZCoOrd);
  EXPECT_EQ(Headers(output), (QStringList{"x"}));
  output.Options.clear();
  EXPECT_EQ(output.ColHeaderText(QLatin1Char(',')), QString());
}

TEST_F(VectorFillOutput, WritesEveryKeyAsTheSettingsFilesHoldThem) {
  {
    // No save is called. The block ends the object's life before the file is read, and by then
    // both changes must be in it.
    TVectorFillOutput output;
    output.AddOption(vfooPercentUnderflow);
    output.RemoveOption(vfooYCoOrd);
  }
  const QJsonObject sections = ParseIniIndependently(IniPath(DefaultIniName()));
  const QJsonObject keys = sections.value(kSection).toObject();
  // The equal count, together with the check that each expected key is present, rules out extra
  // keys in the section.
  ASSERT_EQ(keys.keys().size(), kKeys.size());
  QStringList on;
  for (const QString& key : kKeys) {
    ASSERT_TRUE(keys.contains(key)) << key.toStdString();
    if (keys.value(key).toString() == QStringLiteral("1")) on << key;
    else
      EXPECT_EQ(keys.value(key).toString(), QStringLiteral("0")) << key.toStdString();
  }
  EXPECT_EQ(on, (QStringList{"X", "Z", "Fill Time", "Elevation Raise", "Beachhead Elev", "Sub-Aerial Volume",
                             "Sub-Aqueous Volume", "Raise Volume", "Sub-Aerial Tonnage", "Sub-Aqueous Tonnage",
                             "Raise Tonnage", "PercentUnderflow"}));
  // The file holds the keys in their fixed order.
  const QString file = QString::fromLatin1(FileBytes(DefaultIniName()));
  // Each search starts at the previous key's position, so a key out of order is not found and
  // gives -1, which fails against at. The line break and equals sign around the key keep a
  // one-letter key such as X from matching inside another line.
  qsizetype at = 0;
  for (const QString& key : kKeys) {
    const qsizetype next = file.indexOf(QLatin1Char('\n') + key + QLatin1Char('='), at);
    ASSERT_GE(next, at) << key.toStdString();
    at = next;
  }
}

TEST_F(VectorFillOutput, ReadsTheChoiceInKeyOrder) {
  struct TCase {
    const char* Name;
    const char* Keys;  // the section's lines
    QStringList Headers;
  };
  // Every key, those named on, then any further lines.
  const auto section = [](const QStringList& On, const QByteArray& More) {
    QByteArray lines;
    // Writes all 23 keys, so an option not named in On is switched off by an explicit 0 and cannot
    // fall back to its default.
    for (const QString& key : kKeys) lines += key.toLatin1() + (On.contains(key) ? "=1\r\n" : "=0\r\n");
    return lines + More;
  };
  // Held in a variable because the case below keeps only a pointer to the bytes; a temporary would
  // be gone before the loop writes the file.
  const QByteArray material = section({"Material"}, "");
  // Only the keys as always spelt count.
  const QByteArray misspelt = section({"SubAqeousBeachHead", "Raise Tonnage", "X"}, "SubAqueousBeachLength=1\r\n");
  const TCase cases[] = {
      {"material only", material.constData(), {"Material"}},
      {"misspelt keys", misspelt.constData(), {"x", "Raise Tonnage", "Sub-Aqueous Beachhead"}},
      {"a section without keys", "", {"x", "y", "z", "Fill Time", "Elevation Raise", "Beachhead Elev",
                                     "Sub-Aerial Volume", "Sub-Aqueous Volume", "Raise Volume", "Sub-Aerial Tonnage",
                                     "Sub-Aqueous Tonnage", "Raise Tonnage"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The file must be there before the object is made, as nothing afterwards asks it to load. The
    // order in which On names the keys has no effect: X is named last in the second case and still
    // comes out first.
    WriteBytes(DefaultIniName(), QByteArray("[VectorFillOptions]\r\n") + c.Keys);
    TVectorFillOutput output;
    EXPECT_EQ(Headers(output), c.Headers);
  }
}

// In memory an added option goes to the end, but the file holds only on or off for each key, so
// the order of adding is lost on reading back.
TEST_F(VectorFillOutput, AColumnAddedLastReadsBackInKeyOrder) {
  {
    TVectorFillOutput output;
    output.AddOption(vfooPercentUnderflow);
    output.AddOption(vfooCycloneVolume);
    ASSERT_EQ(Headers(output).last(), QStringLiteral("Cyclone Volume"));
  }
  TVectorFillOutput next;
  const QStringList headers = Headers(next);
  EXPECT_EQ(headers.indexOf(QStringLiteral("Percent Underflow")), headers.indexOf(QStringLiteral("Raise Tonnage")) + 1);
  // Embankment Index lies between these two keys but is off, so Cyclone Volume follows Beachhead
  // Elev directly.
  EXPECT_EQ(headers.indexOf(QStringLiteral("Cyclone Volume")), headers.indexOf(QStringLiteral("Beachhead Elev")) + 1);
}

TEST_F(VectorFillOutput, EditGoesThroughTheInstalledEditor) {
  // The setter returns the editor installed before, which is put back at the end. That matters
  // because the one installed below refers to the local shown and must not outlive this test.
  const TVectorFillOutputEditor saved = SetVectorFillOutputEditor(nullptr);
  TVectorFillOutput output;
  EXPECT_FALSE(output.Edit()) << "no dialog installed";
  int shown = 0;
  SetVectorFillOutputEditor([&shown](TVectorFillOutput& Output) {
    ++shown;
    Output.AddOption(vfooMaterial);
    return true;
  });
  EXPECT_TRUE(output.Edit());
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(output.HasOption(vfooMaterial));
  SetVectorFillOutputEditor(saved);
}
