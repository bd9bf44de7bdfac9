// The scope expert's test fixture: the parts an expert is built from, with
// the check that verify fails with a given code.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/status/Exception.h"
#include "vu3710api/vusdo/expert/ScopeExpertParts.h"

namespace expert_test {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class ScopeExpertTest : public ::testing::Test, protected ScopeExpertParts {
  protected:
    // Verify must fail with code; returns the error's text.
    static std::string verifyFailure(TestExpert& expert, uint32_t code) {
        try {
            expert.verify();
        } catch (const vuerr::Exception& error) {
            EXPECT_EQ(error.code(), static_cast<int32_t>(code)) << error.what();
            return error.what();
        }
        ADD_FAILURE() << "verify accepted the setting";
        return {};
    }
};

}  // namespace expert_test
