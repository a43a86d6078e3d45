// The font library binding, glyph fonts, the font registry and the stored
// font settings.
#include <gtest/gtest.h>

#include <QFile>
#include <atomic>
#include <barrier>
#include <functional>
#include <thread>
#include <vector>

#include "core/Exceptions.h"
#include "core/HelperVCL.h"
#include "core/Stream.h"
#include "render/FreeType.h"
#include "render/GLFont.h"
#include "render/GLFontData.h"
#include "render/GLFontManager.h"
#include "render/GLInit.h"
#include "render/GLText.h"
#include "render/IShaderManager.h"
#include "tests/render/GLTestFixture.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/support/TempDir.h"

namespace {
class FontTest : public TGLTest {
 protected:
  // The scripted dialogs are shared between tests, so answers and recorded questions are cleared
  // before each one.
  void SetUp() override {
    TGLTest::SetUp();
    Scripted().Reset();
  }
};

const QString Face = QStringLiteral("DejaVu Sans");
}  // namespace

TEST_F(FontTest, RegistryFindsFacesCaseInsensitivelyAndListsEachOnce) {
  const auto font = FontManager().GetFont(Face);
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(static_cast<TGLFont&>(*font).HasGlyphs());
  // Compares pointers: a different spelling must give the very same font object, not a second one.
  EXPECT_EQ(FontManager().GetFont(QStringLiteral("dejavu SANS")), font);
  EXPECT_EQ(FontManager().Count(), 1);
  EXPECT_EQ(FontManager().AddFont(Face), nullptr);  // already listed
  EXPECT_EQ(FontManager().GetFont(QString()), nullptr);
  EXPECT_EQ(FontManager().Count(), 1);
  // A face the desktop lacks is drawn with the face the desktop substitutes.
  EXPECT_TRUE(QFile::exists(TglFontManager::FontFileName(QStringLiteral("Tahoma"))));

  struct Case {
    const char16_t* A;
    const char16_t* B;
    bool Same;
  } cases[] = {{u"Arial", u"ARIAL", true}, {u"\u00C4rial", u"\u00E4rial", false}, {u"Arial", u"Arial ", false}};
  for (const Case& c : cases)
    EXPECT_EQ(TglFontManager::SameFontName(QString::fromUtf16(c.A), QString::fromUtf16(c.B)), c.Same);
}

TEST_F(FontTest, GlyphMetricsMeasureText) {
  const auto font = FontManager().GetFont(Face);
  ASSERT_NE(font, nullptr);
  const TCharacter a = font->GetCharacter(QLatin1Char('A')), o = font->GetCharacter(QLatin1Char('O'));
  EXPECT_NE(a.TextureID, 0u);
  EXPECT_GT(a.Size[0], 30);  // 64-pixel glyphs
  EXPECT_EQ(font->TextSize(QString()), (TPointF{0, 0}));
  // Advances are in 1/64 pixel, hence the division by 64. The height comes from the bearing of 'O'
  // even though the text is "A", so it does not vary with the letters measured.
  EXPECT_EQ(font->TextSize(QStringLiteral("A")), (TPointF{a.Advance[0] / 64.0f, float(o.Bearing[1])}));
  EXPECT_EQ(font->TextSize(QStringLiteral("AA")).X, 2 * a.Advance[0] / 64.0f);
  const TCharacter zero = font->GetCharacter(QLatin1Char('0'));
  // The digit '0' is the reference glyph for both character height and aspect ratio.
  EXPECT_EQ(font->GetCharHeight(), zero.Size[1]);
  EXPECT_FLOAT_EQ(font->AspectRatio(), float(zero.Size[0]) / float(zero.Size[1]));
  // A character the code page lacks measures and draws as the fallback glyph.
  const QChar outside(0x4E2D);
  EXPECT_EQ(font->GLAdvanceX(outside), font->GLAdvanceX(QLatin1Char('?')));
  EXPECT_EQ(font->GetCharacter(outside).TextureID, font->GetCharacter(QLatin1Char('?')).TextureID);
  // The euro sign is code 128 of the code page and has a glyph of its own.
  EXPECT_NE(font->GetCharacter(QChar(0x20AC)).TextureID, font->GetCharacter(QLatin1Char('?')).TextureID);
}

TEST(CharacterCode, OneByteCodesFollowTheCodePage) {
  struct Case {
    char16_t Character;
    int Code;
  } cases[] = {{u'A', 65}, {u'\u00E9', 0xE9}, {u'\u20AC', 0x80}, {u'\u2122', 0x99},
               {u'\u0081', 0x81}, {u'\u4E2D', '?'}, {u'\u0100', '?'}};
  for (const Case& c : cases) {
    EXPECT_EQ(CharacterCode(QChar(c.Character)), c.Code) << int(c.Character);
    // The '?' rows cannot be turned back: code 63 decodes to '?' itself and the original character
    // is lost.
    if (c.Code != '?') {
      EXPECT_EQ(CodeCharacter(c.Code), QChar(c.Character)) << c.Code;
    }
  }
}

TEST_F(FontTest, MissingFontLibraryIsReportedOnceAndRemembered) {
  // The library has to be released first, so that the start-up below really tries to load the file
  // it is given.
  FinaliseFonts();
  // Queues the reply to the error message that the failed load will show.
  Scripted().Answer(mrOk);
  TGLFont::FTInitialise("libvesk-no-such-font-library.so.6");
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Text, QStringLiteral("Could not load font library"));
  EXPECT_EQ(Scripted().Asked()[0].Type, mtError);
  EXPECT_FALSE(TGLFont::FTInitialised());

  // Every later request finds the one empty font (no further message).
  const auto font = FontManager().GetFont(Face);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(FontManager().GetFont(Face), font);
  EXPECT_EQ(FontManager().Count(), 1);
  EXPECT_EQ(Scripted().Asked().size(), 1u);
  // An empty font reports height 1 and ratio 1, not 0, while its advances are 0.
  EXPECT_EQ(font->GetCharHeight(), 1);
  EXPECT_EQ(font->AspectRatio(), 1.0f);
  EXPECT_EQ(font->GLAdvanceX(QLatin1Char('A')), (TPointF{0, 0}));

  // Text in an empty font can still be built and rendered; it just leaves no ink.
  TTextScale scale(0.1f, 0.1f);
  TGLTextCoOrd text(&scale, font, {100, 50, 0}, QStringLiteral("Hello"));
  text.SetColour(clWhite);
  text.Render(PixelUniforms());
  EXPECT_TRUE(InkBox().Empty());
}

TEST_F(FontTest, UnreadableFontFileIsReportedAndGivesAnEmptyFont) {
  TTempDir dir;
  QFile file(dir.File(QStringLiteral("broken.ttf")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("this is not a font");
  file.close();
  Scripted().Answer(mrOk);
  // Made directly and not through the registry. The file exists and opens, so the failure comes
  // from its contents.
  TGLFont font(QStringLiteral("Broken"), file.fileName());
  ASSERT_EQ(Scripted().Asked().size(), 1u);
  EXPECT_EQ(Scripted().Asked()[0].Text, QStringLiteral("FREETYPE ERROR: Failed to load font"));
  EXPECT_EQ(font.GetName(), QStringLiteral("Broken"));
  EXPECT_FALSE(font.HasGlyphs());
  EXPECT_EQ(font.GetCharHeight(), 1);
  EXPECT_EQ(font.GetCharacter(QLatin1Char('A')).TextureID, 0u);
  EXPECT_EQ(font.TextSize(QStringLiteral("AB")), (TPointF{0, 0}));
}

TEST_F(FontTest, LibraryIsReleasedByItsLastUser) {
  // Drops any use held by the registry, so that the count returned by the first load is 1.
  FinaliseFonts();
  EXPECT_EQ(LoadFreeType(FreeTypeLibraryName), 1);
  EXPECT_EQ(LoadFreeType(FreeTypeLibraryName), 2);
  EXPECT_NE(FreeType::FT_Init_FreeType, nullptr);
  UnloadFreeType();
  // One of the two users is left, so the library stays loaded and its path known. Only the second
  // unload clears the path and the entry points.
  EXPECT_EQ(FreeTypePath(), QString::fromLatin1(FreeTypeLibraryName));
  UnloadFreeType();
  EXPECT_TRUE(FreeTypePath().isEmpty());
  EXPECT_EQ(FreeType::FT_Init_FreeType, nullptr);
}

TEST_F(FontTest, FontSettingsStoreSizeAndNameByFileVersion) {
  TGLFontData data;
  data.SetFont(FontManager().GetFont(Face));
  data.SetColour(clRed);
  data.SetSize(12);
  EXPECT_FLOAT_EQ(data.FontRatio(), 1.2f);

  // Versions 1.20 and 1.22 store the size negated and add four flag bytes; from 1.23 the size is
  // stored as it is and the flags are gone.
  struct Case {
    TFileVersion Version;
    int32_t StoredSize;
    int64_t FlagBytes;
  } cases[] = {{TFileVersion::Create(1, 20), -12, 4}, {TFileVersion::Create(1, 22), -12, 4},
               {TFileVersion::Create(1, 23), 12, 0}, {TFileVersion::Create(), 12, 0}};
  for (const Case& c : cases) {
    TMemoryStream stream;
    data.StreamData(rwWrite, c.Version, stream);
    // The name is a four-byte length and one byte per character. For the 11 letters of "DejaVu
    // Sans" that is 15 bytes, so a block takes 8 + 15 + 4 = 27 bytes in the older versions and 23
    // in the newer ones.
    const int64_t nameBytes = 4 + Face.size();
    EXPECT_EQ(stream.Size(), 8 + nameBytes + c.FlagBytes) << c.Version.ToString().toStdString();
    stream.SetPosition(4);
    EXPECT_EQ(stream.ReadAs<int32_t>(), c.StoredSize);

    TGLFontData read;
    // Starts from another face, so the name check below can pass only if reading replaces the
    // font.
    read.SetFont(FontManager().GetFont(QStringLiteral("Liberation Serif")));
    stream.SetPosition(0);
    read.StreamData(rwRead, c.Version, stream);
    EXPECT_EQ(stream.BytesLeft(), 0);
    EXPECT_EQ(read.FColour, clRed);
    // The size comes back as positive 12 from every version, including those that store -12.
    EXPECT_EQ(read.FSize, 12);
    EXPECT_EQ(read.GetFontName(), Face);
  }
  EXPECT_EQ(TGLFontData().GetFontName(), QStringLiteral("Tahoma"));
}

// Users of the library on many threads at once: each one that is counted
// finds the entry points bound, and the last one out unloads the library.
TEST_F(FontTest, LibraryLoadsOnceForUsersOnManyThreads) {
  // A use left over from earlier would keep the count above zero, and the last thread out would
  // not unload the library.
  FinaliseFonts();
  constexpr int Threads = 8, Rounds = 25;
  for (int round = 0; round < Rounds; ++round) {
    // No thread unloads until all eight have loaded and checked the entry points, so a missing one
    // cannot be blamed on another thread's unload.
    std::barrier allLoaded(Threads);
    // The threads only count failures; the assertions run on the test's own thread after the join.
    std::atomic<int> unbound{0}, refused{0};
    std::vector<std::thread> users;
    for (int t = 0; t < Threads; ++t)
      users.emplace_back([&] {
        if (LoadFreeType(FreeTypeLibraryName) <= 0) refused.fetch_add(1);
        if (!FreeType::FT_Init_FreeType || !FreeType::FT_Load_Char) unbound.fetch_add(1);
        allLoaded.arrive_and_wait();
        UnloadFreeType();
      });
    // Joining must come before the end of the round, since the threads hold references to the
    // barrier and the counters.
    for (std::thread& user : users) user.join();
    ASSERT_EQ(refused.load(), 0) << "round " << round;
    ASSERT_EQ(unbound.load(), 0) << "round " << round;
    ASSERT_TRUE(FreeTypePath().isEmpty()) << "round " << round;
  }
  EXPECT_EQ(FreeType::FT_Init_FreeType, nullptr);
}

// Fonts, the font registry and the shader manager belong to the UI thread,
// which holds the GL context; another thread is refused before it touches
// anything.
TEST(GLThreadObjects, OtherThreadsAreRefused) {
  struct Case {
    const char* Name;
    std::function<void()> Use;
  } cases[] = {
      {"font registry", [] { FontManager(); }},
      {"font library start-up", [] { TGLFont::FTInitialise(); }},
      {"glyph font", [] { TGLFont font(QStringLiteral("DejaVu Sans"), QStringLiteral("/no/such/font.ttf")); }},
      {"shader manager", [] { GLInit(0); }},
  };
  for (const Case& c : cases) {
    bool refused = false;
    // The exception has to be caught inside the thread, as one that escapes a thread function ends
    // the whole program.
    std::thread other([&] {
      try {
        c.Use();
      } catch (const EVesk&) {
        refused = true;
      }
    });
    // The flag is a plain bool; it may be read only after the join, which orders the thread's
    // write before the check.
    other.join();
    EXPECT_TRUE(refused) << c.Name;
  }
  // The refused calls must leave no partial state behind: no library started and no shader manager
  // made.
  EXPECT_FALSE(TGLFont::FTInitialised());
  EXPECT_EQ(ShaderManager, nullptr);
}
