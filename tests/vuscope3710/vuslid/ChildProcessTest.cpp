// The test children's own rule: a child ends with its body, whatever the body
// does; one whose body throws never goes on with the test program's course
// (a second copy of the remaining tests, whose results mix with the parent's).
#include <gtest/gtest.h>

#include <stdexcept>

#include "vuscope3710/vuslid/SessionTableTesting.h"

namespace vuslid::testing {
namespace {

TEST(ChildProcess, EndsWithItsBodysResultOrItsOwnCodeWhenTheBodyThrows) {
    Child returns([](int) { return 7; });
    EXPECT_EQ(returns.wait(), 7);
    Child throwsError([](int) -> int { throw std::runtime_error("thrown in the child"); });
    EXPECT_EQ(throwsError.wait(), Child::kThrew);
    Child throwsOther([](int) -> int { throw 1; });
    EXPECT_EQ(throwsOther.wait(), Child::kThrew);
}

}  // namespace
}  // namespace vuslid::testing
