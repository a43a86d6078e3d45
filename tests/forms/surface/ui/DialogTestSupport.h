// What the surface editor's dialog tests share: a fixture with scripted
// message boxes, documents of small surfaces, typing into number boxes and
// answering a modal dialog once it is up.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/ui/NumberBox.h"
#include "surface/ArraySurface.h"
#include "tests/core/LocaleScope.h"
#include "tests/support/ScriptedPlatform.h"

namespace SurfaceFormDialogTests {

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override { Scripted().Reset(); }
  void TearDown() override {
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
  TLocaleScope Locale{QLatin1Char('.'), QLatin1Char(',')};
};

// Count surfaces; those whose bit is set in Triangulated hold a triangulated
// 10 x 10 square of four nodes (z = 0) moved 20 m east per surface.
inline std::unique_ptr<TArraySurface> Document(int Count, unsigned Triangulated = 0) {
  auto surfaces = std::make_unique<TArraySurface>();
  for (int i = 0; i < Count; ++i) {
    const ISurfacePtr surface = surfaces->Add();
    if (!(Triangulated & (1u << i))) continue;
    for (const TCoOrd& c : {TCoOrd(0, 0, 0), TCoOrd(10, 0, 0), TCoOrd(10, 10, 0), TCoOrd(0, 10, 0)})
      surface->GetNodesSurface()->AddData(TCoOrd(c.x + 20.0 * i, c.y, c.z));
    surface->Triangulate(nullptr);
  }
  return surfaces;
}

inline void Type(TNumberBox* Box, const QString& Text) {
  Box->clear();
  QTest::keyClicks(Box, Text);
}

// Runs Answer on the dialog of type T once it is the active modal widget;
// Shown tells whether it came up.
template <class T>
void WhenShown(const std::function<void(T&)>& Answer, bool* Shown = nullptr) {
  QTimer::singleShot(0, [Answer, Shown] {
    auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
    if (Shown) *Shown = dialog != nullptr;
    ASSERT_NE(dialog, nullptr);
    Answer(*dialog);
  });
}

}  // namespace SurfaceFormDialogTests
