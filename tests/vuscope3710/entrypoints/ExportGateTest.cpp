// Every export that takes a session passes the driver's fork gate once for
// its whole call, hand-written bodies and generated ones alike: entered once
// (its platform calls inside pass again by the thread's count; a wait outside
// and the way back are no new entry), left when it returns. Called on a handle that names no session, and the generated ones
// on a session holding a recording driver object.
#include <cstring>
#include <type_traits>

#include "entrypoints/ExportCalls.h"
#include "support/vuapal/ForkGate.h"
#include "vuDavuvCommon/PlatformCallGate.h"
#include "vuscope3710/entrypoints/ExportTesting.h"

namespace vutest {
namespace exportgate {
namespace {

// Pointers null, numbers 1.
struct Filler {
    template <typename T>
    T make(int) const {
        if constexpr (std::is_pointer_v<T>) {
            return nullptr;
        } else {
            return static_cast<T>(1);
        }
    }
};

int entries = 0;
bool insideAtEntry = false;

class ExportGateTest : public ExportSessionTest {
  protected:
    void SetUp() override {
        ExportSessionTest::SetUp();
        vuscopecommon::setPlatformCallEntryHook([] {
            ++entries;
            insideAtEntry = nVUAPAL000::ForkGate::inside();
        });
    }
    void TearDown() override {
        vuscopecommon::setPlatformCallEntryHook(nullptr);
        install(vi_, nullptr);
        ExportSessionTest::TearDown();
    }
};

TEST_F(ExportGateTest, EveryExportEntersTheGateOnceAndLeavesItAsItReturns) {
    RecordingDriver driver;
    install(vi_, &driver);
    const ViSession unknown = 0x7FFF1234;
    int rows = 0;
    for (const auto& row : vuexports::kExportCalls<Filler>) {
        // The stub's acquisition never completes.
        if (std::strcmp(row.name, "WaitForAcquisitionToFinish") == 0) continue;
        for (const ViSession vi : {vi_, unknown}) {
            if (vi == vi_ && row.body != vuexports::Body::Gate) continue;
            SCOPED_TRACE(testing::Message() << row.name << (vi == unknown ? " (no session)" : ""));
            ++rows;
            entries = 0;
            insideAtEntry = false;
            Filler filler;
            row.call(vi, filler);
            EXPECT_EQ(entries, 1);
            EXPECT_TRUE(insideAtEntry);
            EXPECT_FALSE(nVUAPAL000::ForkGate::inside());
            Ivi_ClearErrorInfo(vi);
        }
    }
    EXPECT_GT(rows, 0);
}

}  // namespace
}  // namespace exportgate
}  // namespace vutest
