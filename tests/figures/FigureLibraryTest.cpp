// The figure library registers with the program's classes.
#include "tests/figures/FigureFixture.h"

namespace lumora::test {
namespace {

using FigureLibraryTest = FigureFixture;

TEST_F(FigureLibraryTest, StartsAtNinetySixPixelsPerInch) {
  EXPECT_NEAR(GetPixelsPerMM(), 96 / 25.4, 1e-9);
}

} // namespace
} // namespace lumora::test
