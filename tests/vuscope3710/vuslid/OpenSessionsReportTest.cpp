/*
 * Checks the JSON report of the sessions open on one device. The fixture builds a SessionStack on
 * the base class's directory or table, adds records through its manager and encodes them for a
 * device name, which FixedRetriever resolves. Reports are compared as whole texts, so the order of
 * the fields counts too. The later tests cover dead owners, buffer sizes and a name that does not
 * resolve.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vuscope3710/vuslid/SessionTableTesting.h"
#include "vuslid/SessionInformationJSONEncoder.h"
#include "vuslid/SidlErrors.h"

namespace vuslid {
namespace {

using testing::kDeviceA;
using testing::kDeviceB;
using testing::OwnedStatus;
using testing::SessionStack;

// Resolves every name to device A, or fails with a code.
class FixedRetriever : public DeviceInformationRetrieverInterface {
  public:
    DeviceInformation retrieve(const char*, vuerr::Status& status) override {
        DeviceInformation information;
        // On failure the identifier is left as constructed, so a caller has to look at the status
        // before using the result.
        if (failure != 0) {
            status.setCode(failure);
            return information;
        }
        std::memcpy(information.identifier, kDeviceA, 16);
        return information;
    }
    int32_t failure = 0;
};


class OpenSessionsReport : public testing::SessionTableTest {
  protected:
    // The base class goes first because the stack is built on its base_.
    void SetUp() override {
        SessionTableTest::SetUp();
        stack_ = std::make_unique<SessionStack>(base_, status_);
        ASSERT_EQ(status_.code, 0);
    }
    void TearDown() override {
        // The stack goes before the base class takes down what it was built on.
        stack_.reset();
        SessionTableTest::TearDown();
    }

    // Adds a whole-device session, owned by this process unless an owner is given. A failed
    // assertion in here leaves this helper but not the test that called it.
    void add(uint64_t session, uint64_t parent, const char* name, const char* parentName,
             const uint8_t* device = kDeviceA, const ProcessIdentity* owner = nullptr) {
        // Held until the function returns, since both ways of adding a session take the lock as
        // proof that it is held.
        ScopedLock guard(*stack_->manager, status_);
        SessionDescription d = testing::wholeDevice(session, 1, -2);
        d.parent = parent;
        // Reported as 32-bit halves, the lower one first: 0x0000000200000001 gives 1,2 and the
        // second value gives 3,4.
        d.tokens = {0x0000000200000001ull, 0x0000000400000003ull};
        d.resourceName = name;
        d.parentResourceName = parentName;
        if (owner != nullptr)
            stack_->manager->addSession(guard, device, *owner, d, status_);
        else
            stack_->manager->addSessionForThisProcess(guard, device, d, status_);
        ASSERT_EQ(status_.code, 0);
    }

    std::string report(OwnedStatus& status, uint64_t* required = nullptr) {
        std::vector<char> buffer(8192, 'x');
        uint64_t size = 0;
        encodeOpenSessionsInformation(retriever_, *stack_->manager, "PXI1Slot2", buffer.data(),
                                      buffer.size(), size, status);
        // Passed on before the status is looked at, so that tests can check the size after a
        // failure too.
        if (required != nullptr) *required = size;
        return status.code == 0 ? std::string(buffer.data()) : std::string();
    }

    OwnedStatus status_;
    std::unique_ptr<SessionStack> stack_;
    FixedRetriever retriever_;
};

TEST_F(OpenSessionsReport, NoSessionsGiveAnEmptyList) {
    // This session is on the other device, so the list for device A stays empty.
    add(9, SessionDescription::kNoParent, "Other", nullptr, kDeviceB);
    OwnedStatus status;
    EXPECT_EQ(report(status), R"({"formatVersion":2,"oldestCompatibleFormatVersion":2,"sessions":[]})");
}

// Sessions 2 and 3 share parent 7, so one entry under the parent's name stands for both, without
// channels, and the children's own names do not appear. Session 1 has no parent and is listed
// itself with its channels.
TEST_F(OpenSessionsReport, ListsSessionsAndReportsAParentOnce) {
    add(1, SessionDescription::kNoParent, "PXI1Slot2", nullptr);
    add(2, 7, "Child \"A\"", "Parent7");
    add(3, 7, "ChildB", "Parent7");
    OwnedStatus status;
    std::string channels;
    // The 64 channels are numbered from 0 and written as quoted strings.
    for (int i = 0; i < 64; ++i) channels += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
    const std::string pid = std::to_string(static_cast<int32_t>(getpid()));
    EXPECT_EQ(report(status),
              R"({"formatVersion":2,"oldestCompatibleFormatVersion":2,"sessions":[)"
              R"({"resourceName":"PXI1Slot2","channels":[)" + channels +
                  R"(],"usesAllChannels":true,"coexistenceBehavior":"respectAutoCloseBehavior",)"
                  R"("autoCloseBehavior":"fromSameProcess","tokens":[1,2,3,4],"priority":-2,)"
                  R"("processID":)" + pid + "},"
              R"({"resourceName":"Parent7","coexistenceBehavior":"respectAutoCloseBehavior",)"
              R"("autoCloseBehavior":"fromSameProcess","tokens":[1,2,3,4],"priority":-2,)"
              R"("processID":)" + pid + "}]}");
}

TEST_F(OpenSessionsReport, RecordsOfDeadProcessesAreLeftOut) {
    // Keeps this process's id but changes its instance and start time. The id belongs to a running
    // process, so a check of the id alone would wrongly list the session.
    ProcessIdentity gone = stack_->checker.getCurrentProcessIdentity(status_);
    gone.instance += 1;  // a process that had this id before
    gone.startTicks += 1;
    add(1, SessionDescription::kNoParent, "PXI1Slot2", nullptr, kDeviceA, &gone);
    OwnedStatus status;
    EXPECT_EQ(report(status), R"({"formatVersion":2,"oldestCompatibleFormatVersion":2,"sessions":[]})");
}

TEST_F(OpenSessionsReport, SizeQueriesAndSmallBuffers) {
    add(1, SessionDescription::kNoParent, "PXI1Slot2", nullptr);
    OwnedStatus status;
    uint64_t required = 0;
    const std::string full = report(status, &required);
    ASSERT_EQ(required, full.size() + 1);  // the NUL is counted

    OwnedStatus query;
    uint64_t asked = 0;
    // A null buffer of size 0 asks for the size: the call succeeds and gives the same number as a
    // full encoding.
    encodeOpenSessionsInformation(retriever_, *stack_->manager, "PXI1Slot2", nullptr, 0, asked,
                                  query);
    EXPECT_EQ(query.code, 0);
    EXPECT_EQ(asked, required);

    // A buffer as long as the text has no room for its NUL: nothing is written.
    std::vector<char> exact(full.size(), 'x');
    OwnedStatus small;
    encodeOpenSessionsInformation(retriever_, *stack_->manager, "PXI1Slot2", exact.data(),
                                  exact.size(), asked, small);
    EXPECT_EQ(small.code, static_cast<int32_t>(0xBFFA0056));
    EXPECT_EQ(asked, required);
    EXPECT_EQ(std::string(exact.begin(), exact.end()), std::string(full.size(), 'x'));
}

TEST_F(OpenSessionsReport, AnUnresolvedNameMakesNoText) {
    retriever_.failure = kDeviceNotFound;
    OwnedStatus status;
    // Set to 99 so that the 0 below is known to come from report, whose own size starts at 0 and
    // must not be raised when the name fails to resolve.
    uint64_t required = 99;
    report(status, &required);
    EXPECT_EQ(status.code, kDeviceNotFound);
    EXPECT_EQ(required, 0u);
}

}  // namespace
}  // namespace vuslid
