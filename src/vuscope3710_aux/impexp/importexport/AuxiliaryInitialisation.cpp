/*
 * Builds the import/export state of a driver session and registers it. Language, resource name,
 * options and product code are read through a new engine wrapper, which then passes to the session
 * object together with a desired-value reader. Once that object is registered, it is looked up
 * again by its handle to receive the value retargeters. The driver library name is process-wide
 * state that can be replaced before a session is initialized.
 */
#include "impexp/importexport/AuxiliaryInitialisation.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include "impexp/importexport/FullyQualifiedAttributeValueRetargeter.h"
#include "impexp/importexport/ImportExportSession.h"
#include "miivi/iviwrapper/TypedAttributeAccess.h"
#include "support/vumxl/Languages.h"
#include "vusstutf8/MbsToUtf8.h"

namespace impexp_auxTemplate {

namespace {

constexpr ViAttr kLanguage = 1199999;
constexpr ViAttr kResourceDescriptor = 1050304;
constexpr ViAttr kSimulate = 1050005;
constexpr ViAttr kRangeCheck = 1050002;
constexpr ViAttr kCache = 1050004;
constexpr ViAttr kDriverSetup = 1050007;
constexpr ViAttr kProductCode = 1100105;
constexpr size_t kResourceBufferSize = 256;

constexpr const char* kDefaultDriverLibrary = VU_DRIVER_SONAME;
constexpr const char* kGetterPrefix = "vuDavuv3710_";

// The attributes whose values name terminals (the first 17) or channel lists
// (the last 2), in the order they are registered.
constexpr size_t kTerminalNameAttributes = 17;
// The position decides the retargeter: indexes 0 to 16 are terminal names, 17 and 18 channel
// lists. A terminal attribute added here must go before the last two, with kTerminalNameAttributes
// raised to match.
constexpr std::array<int32_t, 19> kRetargetedAttributes{
    1150053, 1150095, 1150094, 1150087, 1150002, 1150003, 1150007, 1150101, 1150099, 1150109,
    1150098, 1150097, 1150091, 1150112, 1150111, 1150110, 1150129, 1250013, 1150310};

// Holds only the pointer, so a replacement string must stay alive as long as it may be read.
std::atomic<const char*> driverLibrary{kDefaultDriverLibrary};

// Reads with an empty channel, as a session-wide attribute; the result is 0 if the engine leaves
// the output untouched.
ViInt32 readInt32(miivi::IviWrapperInterface* wrapper, ViAttr id) {
    ViInt32 value = 0;
    wrapper->getAttributeViInt32("", id, 0, &value, 0);
    return value;
}

ViBoolean readBoolean(miivi::IviWrapperInterface* wrapper, ViAttr id) {
    ViBoolean value = 0;
    wrapper->getAttributeViBoolean("", id, 0, &value, 0);
    return value;
}

}  // namespace

int32_t readSessionLanguage(miivi::IviWrapperInterface* wrapper) {
    return static_cast<int32_t>(
        vumxl::normalizeLanguage(static_cast<uint32_t>(readInt32(wrapper, kLanguage))));
}

std::string readResourceName(miivi::IviWrapperInterface* wrapper) {
    std::array<ViChar, kResourceBufferSize> descriptor{};
    wrapper->getAttributeViString("", kResourceDescriptor, 0, kResourceBufferSize,
                                  descriptor.data(), 0);
    // Guarantees termination before the conversion reads the buffer as a C string.
    descriptor.back() = '\0';
    std::string name;
    const int32_t converted = vusstutf8::mbsToUtf8(descriptor.data(), false, &name);
    // Only negative codes are errors; zero and positive ones let the converted name through.
    if (converted < 0) {
        vuerr::raise(vuerr::StatusCode{converted, "err"}, "vusstutf8/mbsToUtf8", 77);
    }
    return name;
}

std::string buildOptionString(miivi::IviWrapperInterface* wrapper) {
    const ViBoolean simulate = readBoolean(wrapper, kSimulate);
    const ViBoolean rangeCheck = readBoolean(wrapper, kRangeCheck);
    const ViBoolean cache = readBoolean(wrapper, kCache);
    std::string driverSetup;
    miivi::getAttributeViString(*wrapper, "", kDriverSetup, 0, driverSetup);
    // The booleans are written as numbers and the setup text is appended unchanged at the end.
    // With simulate 1, range check 1, cache 0 and setup "X" the result is
    // "Simulate=1,RangeCheck=1,Cache=0,DriverSetup=X".
    return "Simulate=" + std::to_string(simulate) + ",RangeCheck=" + std::to_string(rangeCheck) +
           ",Cache=" + std::to_string(cache) + ",DriverSetup=" + driverSetup;
}

int32_t readProductCode(miivi::IviWrapperInterface* wrapper) {
    return readInt32(wrapper, kProductCode);
}

// The session must already be registered under vi, because it is fetched by that handle.
void registerValueRetargeters(ViSession vi) {
    const auto session = getImportExportSession(vi);
    impexp::ImporterExporterInterface* importerExporter = session->getImporterExporter();
    // Two retargeters are enough for all 19 attributes; the map entries share ownership of them.
    const auto terminalNames =
        std::make_shared<impexp::FullyQualifiedAttributeValueRetargeter>(false);
    const auto channelLists =
        std::make_shared<impexp::FullyQualifiedAttributeValueRetargeter>(true);
    for (size_t i = 0; i < kRetargetedAttributes.size(); ++i) {
        importerExporter->setValueRetargeter(
            kRetargetedAttributes[i], i < kTerminalNameAttributes ? terminalNames : channelLists);
    }
}

void initializeSession(miivi::IviWrapperFactoryInterface& factory, ViSession vi) {
    auto wrapper = factory.create(vi);
    auto reader =
        std::make_unique<impexp::GetDesiredAttributeHelper>(driverLibraryName(), kGetterPrefix);
    // All reads happen before the wrapper is moved into the session below, which leaves the local
    // pointer empty. If one of them raises, no session has been registered.
    const int32_t language = readSessionLanguage(wrapper.get());
    const std::string resourceName = readResourceName(wrapper.get());
    const std::string optionString = buildOptionString(wrapper.get());
    const int32_t productCode = readProductCode(wrapper.get());
    const std::vector<impexp::DeviceInfo> devices{{resourceName, productCode}};
    auto session = std::make_shared<ImportExportSession>(std::move(wrapper), std::move(reader),
                                                         language, resourceName.c_str(), "",
                                                         optionString.c_str(), devices);
    // Must come before the retargeters are registered, since that step finds the session through
    // vi.
    addImportExportSession(std::move(session));
    registerValueRetargeters(vi);
}

const char* driverLibraryName() noexcept {
    return driverLibrary.load();
}

const char* replaceDriverLibraryName(const char* name) noexcept {
    // Swaps in one atomic step and returns the previous name, so a caller can put it back later;
    // null restores the default.
    return driverLibrary.exchange(name != nullptr ? name : kDefaultDriverLibrary);
}

}  // namespace impexp_auxTemplate
