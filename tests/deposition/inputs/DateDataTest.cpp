// Dated values: the limits graphs scale to, the stored record and list, and
// the vertex buffer's life in a headless GL context.
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "deposition/inputs/DateData.h"
#include "tests/deposition/inputs/InputsTestSupport.h"
#include "tests/support/EglContext.h"

namespace DateDataTest {

// Dates become x, values y, and z stays 0. Each axis takes its own extremes, so a limit need not
// be a stored point: in the out-of-order case the maximum pairs March's date with February's
// value, giving (mar, 7, 0).
TEST(DateData, LimitsSpanTheDatesAndValues) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<TDateTime, double>> Points;
    TLocationLimits Expected;
  };
  const TDateTime jan = EncodeDate(2024, 1, 1), mar = EncodeDate(2024, 3, 1), feb = EncodeDate(2024, 2, 1);
  const TCase cases[] = {
      {"empty", {}, TLocationLimits::Zero()},
      {"two points", {{jan, 100.0}, {mar, 98.5}}, TLocationLimits::Create({jan, 98.5, 0}, {mar, 100.0, 0})},
      // Neither the dates nor the values need be in order.
      {"out of order", {{mar, 5}, {jan, -2}, {feb, 7}}, TLocationLimits::Create({jan, -2, 0}, {mar, 7, 0})},
      {"one point", {{feb, 3}}, TLocationLimits::Create({feb, 3, 0}, {feb, 3, 0})},
  };
  for (const TCase& c : cases) {
    TListDate list;
    for (const auto& [date, value] : c.Points) list.Add(date, value);
    const TLocationLimits limits = list.CoOrdLimits(0);
    EXPECT_EQ(limits.Minimum, c.Expected.Minimum) << c.Name;
    EXPECT_EQ(limits.Maximum, c.Expected.Maximum) << c.Name;
  }
}

// The written bytes are compared with a layout built by hand, then read into a second list, so a
// matching mistake in writing and reading cannot pass unnoticed.
TEST(DateData, StoredListAndCopies) {
  TListDate list;
  list.SetDescription(QStringLiteral("Max"));
  list.Add(EncodeDate(2024, 1, 1), 100.0);
  list.Add(EncodeDate(2024, 3, 1), 98.5);
  const TFileVersion version = CurrentFileVersion();
  // Description, count, each point's date then value, the visible and
  // graphic-active bytes.
  const std::vector<uint8_t> expected = TBytes()
                                            .String("Max")
                                            .Add(int32_t{2})
                                            .Add(EncodeDate(2024, 1, 1))
                                            .Add(100.0)
                                            .Add(EncodeDate(2024, 3, 1))
                                            .Add(98.5)
                                            .Add(uint8_t{1})
                                            .Add(uint8_t{0})
                                            .Bytes;
  const std::vector<uint8_t> bytes = StoredBytes([&](TStream& s) { list.StreamData(rwWrite, version, s, nullptr); });
  EXPECT_EQ(bytes, expected);

  TListDate read;
  TMemoryStream stream(bytes);
  read.StreamData(rwRead, version, stream, nullptr);
  ASSERT_EQ(read.Count(), 2);
  EXPECT_EQ(read.FinalData()->Date, EncodeDate(2024, 3, 1));
  EXPECT_EQ(read.FinalData()->Data, 98.5);
  // With two points the first record's successor must be the last one, which shows that reading
  // rebuilt the links as well as the values.
  EXPECT_EQ(read.BaseData()->Next(), read.FinalData());
  EXPECT_EQ(read.FinalData()->GetCoOrd(), TCoOrd(EncodeDate(2024, 3, 1), 98.5, 0));

  TDateData copy;
  read.BaseData()->AssignTo(&copy);
  EXPECT_EQ(copy.Date, EncodeDate(2024, 1, 1));
  EXPECT_EQ(copy.Data, 100.0);
}

// Needs a current GL context. GL reports the size in bytes, so two points of three floats give 24
// / 4 = 6 values. The array binding is left at 0, not restored to what it was.
std::vector<float> BufferFloats(unsigned Buffer) {
  GLint size = 0;
  glBindBuffer(GL_ARRAY_BUFFER, Buffer);
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  std::vector<float> values(static_cast<std::size_t>(size) / sizeof(float));
  glGetBufferSubData(GL_ARRAY_BUFFER, 0, size, values.data());
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return values;
}

TEST(DateData, VertexBufferLife) {
  // Declared before the list so that it is destroyed after it: the context still exists while the
  // list is torn down.
  std::unique_ptr<TEglContext> context;
  try {
    context = std::make_unique<TEglContext>(8, 8);
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no OpenGL: " << e.what();
  }
  TListDate list;
  list.Add(45000, 10);
  // Both numbers are exact in single precision, so the floats read back can be compared for
  // equality.
  list.Add(45010.5, -2.25);
  // Without a buffer nothing is uploaded (and nothing is bound).
  list.glSetData();
  EXPECT_EQ(list.VBO, 0u);

  list.glBuffersCreate();
  ASSERT_NE(list.VBO, 0u);
  list.glSetData();
  EXPECT_EQ(BufferFloats(list.VBO), (std::vector<float>{45000, 10, 0, 45010.5f, -2.25f, 0}));

  // A second destroy must not free a buffer made since with the same name.
  list.glBuffersDestroy();
  EXPECT_EQ(list.VBO, 0u);
  GLuint other = 0;
  glGenBuffers(1, &other);
  // glGenBuffers only reserves a name; the first bind creates the object. Without it glIsBuffer
  // would return false even if the second destroy had left the name alone.
  glBindBuffer(GL_ARRAY_BUFFER, other);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  list.glBuffersDestroy();
  EXPECT_TRUE(glIsBuffer(other));
  glDeleteBuffers(1, &other);
  // GL keeps an error flag until it is read, so this one check covers the earlier calls in the
  // test too.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace DateDataTest
