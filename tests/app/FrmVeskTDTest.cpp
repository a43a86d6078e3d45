// The main window as the program builds it: the deposition document behind
// the surface editor, the modules.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>

#include "app/FrmVeskTD.h"
#include "deposition/run/ModelDataVeskTD.h"
#include "tests/support/ScriptedPlatform.h"

namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { Scripted().Reset(); }
  void TearDown() override {
    Form.reset();
    EXPECT_EQ(GlobalModelData, nullptr);
    EXPECT_TRUE(Scripted().AllAnswered());
    Scripted().Reset();
  }
  std::unique_ptr<TFrmVeskTD> Form;
};

TEST_F(MainWindowTest, BuildsOverTheProjectDocument) {
  Form.reset(TFrmData::Create<TFrmVeskTD>(QString()));
  ASSERT_NE(Form->ModelTD(), nullptr);
  EXPECT_EQ(GlobalModelData, Form->ModelTD());
  EXPECT_NE(Form->SurfaceModel(), nullptr);
  EXPECT_EQ(Form->ActiveModule(), TFrmVeskTD::ModuleDeposition);
  EXPECT_EQ(Form->cbxModule->itemText(TFrmVeskTD::ModuleDeposition), QStringLiteral("Tailings Deposition"));
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("Vesk TD"));
  EXPECT_FALSE(Form->GetDataChanged());
}

}  // namespace
