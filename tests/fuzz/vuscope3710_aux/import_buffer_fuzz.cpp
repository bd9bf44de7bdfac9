// Drives the whole buffer import of an importer/exporter over a stand-in IVI
// session: the first byte picks the size handed over (-1, 0, the exact length,
// one byte less, or one more with the NUL), the rest is the text, NULs and all.
// Every failure must be one of the import's status codes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "impexp/importexport/AttributeFacadeFactory.h"
#include "impexp/importexport/GetDesiredAttributeHelper.h"
#include "impexp/importexport/ImporterExporter.h"
#include "ivi.h"
#include "miivi/iviwrapper/IviWrapper.h"
#include "support/status/Exception.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

bool isImportCode(int32_t code) {
    switch (static_cast<uint32_t>(code)) {
        case 0xBFFA0010u:  // size or buffer, or a value the session refuses
        case 0xBFFA87B0u:  // channel lists of different lengths
        case 0xBFFA87B2u:  // version text
        case 0xBFFA87B3u:  // library out of date
        case 0xBFFA87B4u:  // model number
        case 0xBFFA87B6u:  // corrupted format
        case 0xBFFA87B7u:  // schema violation
        case 0xBFFA000Cu:  // unknown attribute
        case 0xBFFA0020u:  // unknown channel
            return true;
        default:
            return false;
    }
}

// One stand-in session with an attribute of four value types, for every input.
struct Engine {
    Engine() {
        Ivi_SpecificDriverNew("vuDavuv", "Simulate=1", &vi);
        Ivi_AddAttributeViInt32(vi, 1150001, "INT", 0, 0, nullptr, nullptr, nullptr);
        Ivi_AddAttributeViReal64(vi, 1150004, "REAL", 0.0, 0, nullptr, nullptr, nullptr, 0);
        Ivi_AddAttributeViString(vi, 1150005, "TEXT", "", 0, nullptr, nullptr);
        Ivi_AddAttributeViBoolean(vi, 1150013, "FLAG", VI_FALSE, 0, nullptr, nullptr);
        wrapper = std::make_unique<miivi::IviWrapper>(vi);
        facades = std::make_unique<impexp::AttributeFacadeFactory>(*wrapper, reader);
        transfers = std::make_unique<impexp::ImporterExporter>(
            &header, impexp::AttributeFacadeIterator::begin(*wrapper, *facades),
            impexp::AttributeFacadeIterator::end(*wrapper, *facades));
    }
    ViSession vi = 0;
    const impexp::ConfigurationHeaderInfo header{
        "DavuvB", "", "", std::vector<impexp::DeviceInfo>{{"DavuvB", 14096}}, 1, 1};
    impexp::GetDesiredAttributeHelper reader{"libvuscope3710.so", "vuDavuv3710_"};
    std::unique_ptr<miivi::IviWrapper> wrapper;
    std::unique_ptr<impexp::AttributeFacadeFactory> facades;
    std::unique_ptr<impexp::ImporterExporter> transfers;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Engine engine;
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const int32_t length = static_cast<int32_t>(text.size());
    const int32_t sizes[] = {-1, 0, length, length > 0 ? length - 1 : 0, length + 1};
    const int32_t given = sizes[data[0] % 5];
    try {
        engine.transfers->importBuffer(given, text.c_str());
        check(given >= 0);
    } catch (const vuerr::ExceptionBase& error) {
        check(isImportCode(error.code()));
        if (given < 0) check(static_cast<uint32_t>(error.code()) == 0xBFFA0010u);
    }
    return 0;
}
