// Cost of putting a typical coercion error into words: the full entry point
// (a new translation session, hence a new script translator, per call) and the
// rendering with a session whose translators already exist.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/status/Exception.h"
#include "support/vumxl/Translate.h"
#include "support/vusysq/SystemLocations.h"
#include "support/vuxlator/Session.h"
#include "support/vuxlator/json1/Formatting.h"

namespace {

// A shared-files folder with a description of the code, as installed.
class BenchShareTree {
  public:
    BenchShareTree() {
        namespace fs = std::filesystem;
        // mkdtemp overwrites the six X characters in place, so the pattern must be a writable
        // string; after the call it holds the path of the new folder.
        std::string pattern = (fs::temp_directory_path() / "vu-bench-XXXXXX").string();
        root_ = mkdtemp(pattern.data()) != nullptr ? pattern : fs::temp_directory_path().string();
        const fs::path errors = fs::path(root_) / "share/mierrors/vuDavuv/English";
        fs::create_directories(errors);
        // The stream is a temporary, closed at the end of the statement, so the whole text is on
        // disk before the lookup is pointed at this tree.
        std::ofstream(errors / "vuDavuv.err")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vudocument>\n"
               "<vuerror code=\"0xBFFA0010\">\n"
               "The value is not valid for this attribute or parameter.\n"
               "</vuerror>\n</vudocument>\n";
        shareDirFile_ = root_ + "/share.dir";
        std::ofstream(shareDirFile_) << root_ << "/share\n";
        // The path is passed as a bare pointer. The string behind it is a member, so the pointer
        // stays valid until the destructor resets the setting.
        vusysq::SystemLocations::setShareDirFileForTesting(shareDirFile_.c_str());
    }
    ~BenchShareTree() {
        // Reset before the tree is removed, so the setting never names a deleted file.
        vusysq::SystemLocations::setShareDirFileForTesting(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

  private:
    std::string root_;
    std::string shareDirFile_;
};

// Invalid value 0xBFFA0010 for an attribute, with the usual elaborations.
struct CoercionError : vuerr::Status {
    CoercionError() {
        // The code does not fit a positive int32_t: 0xBFFA0010 becomes -1074135024. It must match
        // the code attribute in the file BenchShareTree writes, or that text does not belong to
        // this error.
        setCodeWithContext(static_cast<int32_t>(0xBFFA0010u),
                           VUERR_CONTEXT_CODE("errorInvalidValue"));
        auto writer = vuxlator::json1::beginOrderedData("mxlator_vu3710API", *this);
        writer.addAttributeUsage(1150001, "0");
        // The three numbers agree with an out-of-range error: -5 lies below the minimum of 1, with
        // 100000 as the maximum.
        writer.addUsageDouble("kUsageTypeInvalidValue", -5.0);
        writer.addUsageDouble("kUsageTypeMinValue", 1.0);
        writer.addUsageDouble("kUsageTypeMaxValue", 100000.0);
    }
    ~CoercionError() { release(); }
};

// Both benchmarks pass the same flags, so their times differ by the session handling and not by
// the text asked for.
constexpr uint32_t kFlags = 0x4000000B;  // static, dynamic, nested

void BM_TranslateStatusToText(benchmark::State& state) {
    BenchShareTree share;
    CoercionError error;
    for (auto _ : state) {
        // Status and output are new in each iteration, so neither an earlier error nor earlier
        // text carries over.
        vuerr::Status status;
        vuhtl::String out;
        vumxl::translateStatusToText(error, 0, kFlags, out, status);
        benchmark::DoNotOptimize(out.c_str());
        if (status.isError()) state.SkipWithError("translation failed");
        status.release();
    }
}
BENCHMARK(BM_TranslateStatusToText)->Unit(benchmark::kMicrosecond);

void BM_RenderWithWarmSession(benchmark::State& state) {
    BenchShareTree share;
    CoercionError error;
    // Built once outside the loop: its construction is not timed, and what it has loaded serves
    // the later iterations.
    vuxlator::Session session;
    for (auto _ : state) {
        vuerr::Status status;
        vuhtl::String out;
        vuxlator::json1::translateErrStatusToRawText(session, error, 0, kFlags, out, status);
        benchmark::DoNotOptimize(out.c_str());
        if (status.isError()) state.SkipWithError("translation failed");
        status.release();
    }
}
BENCHMARK(BM_RenderWithWarmSession)->Unit(benchmark::kMicrosecond);

}  // namespace
