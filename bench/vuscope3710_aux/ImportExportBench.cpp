// Export and import of 500 user-set attributes of a stand-in session, per
// attribute, against same-run engine reads and writes of the same values; each
// case reports heap allocations per attribute. An export renders into a buffer
// of the size the program asked for before. The driver library, whose getters
// an export reads desired values through, is loaded in every program that
// exports: the stand-in of its getters is held loaded likewise, and a
// separate row times the export with nothing else holding it (each read then
// loads it from disk and unloads it).
#include <dlfcn.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "SecondsPerCall.h"
#include "impexp/importexport/AttributeFacadeFactory.h"
#include "impexp/importexport/GetDesiredAttributeHelper.h"
#include "impexp/importexport/ImporterExporter.h"
#include "ivi_standin.h"
#include "miivi/iviwrapper/IviWrapper.h"

namespace {

constexpr int kAttributes = 500;
constexpr ViAttr kFirst = 1150000;

// The driver's getters, held loaded as the driver library is by its users.
class LoadedGetters {
  public:
    LoadedGetters() : handle_(dlopen(VU_DRIVER_GETTER_STUB_PATH, RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr) std::abort();
    }
    ~LoadedGetters() { dlclose(handle_); }
    LoadedGetters(const LoadedGetters&) = delete;
    LoadedGetters& operator=(const LoadedGetters&) = delete;

  private:
    void* handle_;
};

struct Session {
    Session() {
        IviStandIn_Reset();
        Ivi_SpecificDriverNew("vuDavuv", "Simulate=1", &vi);
        for (int i = 0; i < kAttributes; ++i) {
            std::string name = "A";
            name += std::to_string(i);
            Ivi_AddAttributeViInt32(vi, kFirst + i, name.c_str(), 0, 0, nullptr, nullptr, nullptr);
            Ivi_SetAttributeViInt32(vi, "", kFirst + i, 0, i);
        }
        wrapper = std::make_unique<miivi::IviWrapper>(vi);
        facades = std::make_unique<impexp::AttributeFacadeFactory>(*wrapper, reader);
        transfers = std::make_unique<impexp::ImporterExporter>(
            &header, impexp::AttributeFacadeIterator::begin(*wrapper, *facades),
            impexp::AttributeFacadeIterator::end(*wrapper, *facades));
    }
    ~Session() {
        transfers.reset();
        facades.reset();
        wrapper.reset();
        IviStandIn_Reset();
    }
    std::string exported() {
        std::string text(static_cast<size_t>(transfers->exportBuffer(0, nullptr)), '\0');
        transfers->exportBuffer(static_cast<int32_t>(text.size()), text.data());
        return text;
    }
    // One render into text, sized by an earlier export.
    void exportInto(std::string& text) {
        if (transfers->exportBuffer(static_cast<int32_t>(text.size()), text.data()) < 0) {
            std::abort();
        }
    }
    void engineReads() {
        for (int i = 0; i < kAttributes; ++i) {
            ViInt32 value = 0;
            Ivi_GetAttributeViInt32(vi, "", kFirst + i, 0, &value);
            benchmark::DoNotOptimize(value);
        }
    }
    void engineWrites() {
        for (int i = 0; i < kAttributes; ++i) Ivi_SetAttributeViInt32(vi, "", kFirst + i, 1, i);
    }

    ViSession vi = 0;
    const impexp::ConfigurationHeaderInfo header{
        "PXI1Slot2", "", "", std::vector<impexp::DeviceInfo>{{"PXI1Slot2", 0x3710}}, 1, 1};
    impexp::GetDesiredAttributeHelper reader{VU_DRIVER_GETTER_STUB_PATH, "vuDavuv3710_"};
    std::unique_ptr<miivi::IviWrapper> wrapper;
    std::unique_ptr<impexp::AttributeFacadeFactory> facades;
    std::unique_ptr<impexp::ImporterExporter> transfers;
};

void report(benchmark::State& state, long allocationsBefore, double seconds, double baseline) {
    const double perAttribute = static_cast<double>(state.iterations()) * kAttributes;
    state.counters["allocs/attr"] =
        static_cast<double>(vubench::allocationCount() - allocationsBefore) / perAttribute;
    state.counters["ns/attr"] = seconds * 1e9 / kAttributes;
    state.counters["vs_engine"] = seconds / baseline;
}

void exportBuffer(benchmark::State& state) {
    Session session;
    std::string text = session.exported();
    const long before = vubench::allocationCount();
    for (auto _ : state) session.exportInto(text);
    report(state, before, vubench::secondsPerCall([&] { session.exportInto(text); }),
           vubench::secondsPerCall([&] { session.engineReads(); }));
}

void BM_ExportBuffer(benchmark::State& state) {
    const LoadedGetters getters;
    exportBuffer(state);
}
BENCHMARK(BM_ExportBuffer)->Unit(benchmark::kMillisecond);

// Nothing holds the getters' library: every desired-value read loads it.
void BM_ExportBufferGettersNotLoaded(benchmark::State& state) {
    exportBuffer(state);
}
BENCHMARK(BM_ExportBufferGettersNotLoaded)->Unit(benchmark::kMillisecond);

void BM_ImportBuffer(benchmark::State& state) {
    const LoadedGetters getters;
    Session session;
    const std::string text = session.exported();
    const auto import = [&] {
        session.transfers->importBuffer(static_cast<int32_t>(text.size()), text.c_str());
    };
    const long before = vubench::allocationCount();
    for (auto _ : state) import();
    report(state, before, vubench::secondsPerCall(import),
           vubench::secondsPerCall([&] { session.engineWrites(); }));
}
BENCHMARK(BM_ImportBuffer)->Unit(benchmark::kMillisecond);

}  // namespace
