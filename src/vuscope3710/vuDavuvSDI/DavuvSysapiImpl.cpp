/*
 * Finds one device through the system-configuration library, answers questions about it and runs
 * its self-test and self-calibration. The factory picks a simulated or a real accessor; the real
 * one opens a framework, filters the hardware by alias, and keeps the framework, the resource and
 * the resource's identifier. Temperatures, dates and expert names are read from the resource,
 * while the operations address the device by the identifier, which also serves to find the
 * resource again. Methods pass one status along, and a helper that starts by checking it does
 * nothing after an error. The status is converted once the platform-call gate has been left.
 */
#include "vuDavuvSDI/DavuvSysapiImpl.h"

#include <cstring>
#include <new>

#include "support/status/LibraryIdentity.h"
#include "support/vuapal/Utf8Compare.h"
#include "support/vuhtl/BackInserter.h"
#include "support/vuhtl/TextConversion.h"
#include "vuDavuvSDI/ErrorConverter.h"
#include "vuDavuvSDI/SelfCalibrationResult.h"
#include "vuDavuvSDI/SimulatedDavuvSysapi.h"
#include "vuslid/COMString.h"
#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/PlatformCallGate.h"

namespace vuscopesdi {

namespace {
using vuscopecommon::kInternalError;
using vuscopecommon::kResourceNotFound;
using vuscopecommon::kOutOfMemory;
using vuscopecommon::PlatformCall;

// The framework is opened for both experts at once. readExpertProperty compares names with strcmp,
// so the two constants below must match what the library reports letter for letter, case included.
constexpr wchar_t kExpertList[] = L"vu-tarn,vuscope3710";
constexpr const char* kTarnExpert = "vu-tarn";
constexpr const char* kDriverExpert = "vuscope3710";
constexpr uint32_t kResourceIdentifier = 0x1000000;
constexpr uint32_t kExpertCount = 0x101C000;
// This and the next three are bases of indexed properties: the value for expert j is at base + j,
// so with the driver's expert at index 1 its name is at 0x101E001 and its alias at 0x101F001. The
// count above is read without an index.
constexpr uint32_t kExpertName = 0x101E000;
constexpr uint32_t kTarnResourceName = 0x101D000;
constexpr uint32_t kExpertAlias = 0x101F000;
constexpr uint32_t kRoutingDeviceName = 0x1600A000;

// A macro, so that file and line are those of the failing check; #code stores the constant's name,
// such as kInternalError, as the context text.
#define VUSCOPESDI_RAISE(status, code) \
    (status).setCodeWithContext((code), vuerr::ErrorContext{__FILE__, __LINE__, vuerr::libraryComponentName(), #code})

// Every call into the library, the releases of its objects among them, is made
// inside the platform-call gate, entered where no lock of the driver is held:
// a fork waits until no thread is inside the library.

// Releases a library object at the end of the scope.
template <typename T>
struct Released {
    // Holds one reference, or null when the call meant to fill it gave nothing. Declare it after
    // the PlatformCall of its scope: locals are destroyed in reverse order, so the release still
    // happens inside the gate.
    T* object = nullptr;
    ~Released() {
        if (object != nullptr) object->release();
    }
};

// Appends a wide text of UTF-16 code units as UTF-8 (surrogate pairs combined).
void appendUtf16(const wchar_t* text, size_t length, vuhtl::String& out, vuerr::Status& status) {
    auto inserter = vuhtl::backInserter(out, status);
    for (size_t i = 0; i < length; ++i) {
        uint32_t unit = static_cast<uint32_t>(text[i]);
        // A high unit is combined only when a low one follows: 0xD83D, 0xDE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600, and the extra increment skips the low unit. A lone
        // surrogate, also one at the end of the text, goes to the encoder unchanged. Where wchar_t
        // has 32 bits, a code point above 0xFFFF passes through as it is.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < length) {
            const uint32_t low = static_cast<uint32_t>(text[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        vuhtl::appendUtf8CodePoint(unit, inserter);
    }
}

// A library text in UTF-8; 0xBFFF003C when the library gave none.
void libraryText(const vuslid::COMString& text, const wchar_t* raw, vuhtl::String& out,
                 vuerr::Status& status) {
    if (status.isError()) return;
    if (raw == nullptr) {
        VUSCOPESDI_RAISE(status, kOutOfMemory);
        return;
    }
    // Cleared only now, so a null text leaves the caller's old content in place. wcsnlen ends the
    // copy at a terminator or at the reported length, whichever comes first.
    out.clear();
    appendUtf16(raw, wcsnlen(raw, text.length()), out, status);
}

}  // namespace

int32_t copyName(ViSession vi, const vuhtl::String& name, vuhtl::String& out) noexcept {
    vuerr::Status status;
    out.assignString(name, status);
    return convertAndRelease(vi, status);
}

int32_t DavuvSysapiInterface::create(ViSession vi, const char* resourceName,
                                     std::unique_ptr<DavuvSysapiInterface>& holder) {
    DavuvSysapiInterface* made = nullptr;
    if (Ivi_Simulating(vi)) {
        made = new (std::nothrow) SimulatedDavuvSysapiImpl(vi, resourceName);
    } else {
        made = new (std::nothrow) DavuvSysapiImpl(vi, resourceName);
    }
    if (made == nullptr) {
        Ivi_SetErrorInfo(vi, VI_FALSE, kOutOfMemory, 0, VI_NULL);
        return kOutOfMemory;
    }
    // The new accessor is fully constructed before the old one is deleted here, so for a moment
    // both exist.
    holder.reset(made);
    const int32_t status = made->getConstructionStatus();
    // VI_FALSE keeps error information that is already recorded, such as that from the conversion
    // in the real accessor's constructor.
    if (status != 0) Ivi_SetErrorInfo(vi, VI_FALSE, status, 0, VI_NULL);
    return status;
}

DavuvSysapiImpl::DavuvSysapiImpl(ViSession vi, const char* resourceName) {
    vuerr::Status status;
    {
        const PlatformCall inside;
        // The order matters: open sets resource_, from which the tarn name is then read. A null
        // name is searched for as an empty one.
        open(resourceName != nullptr ? resourceName : "", status);
        readExpertProperty(kTarnExpert, kTarnResourceName, tarnName_, status);
        resourceName_.assignCString(resourceName != nullptr ? resourceName : "", status);
    }
    constructionStatus_ = convertAndRelease(vi, status);
}

DavuvSysapiImpl::~DavuvSysapiImpl() {
    // Either pointer can be null after a failed construction, and resource_ also after a failed
    // lookUpAgain. With neither set, the gate is not entered. The resource is released before the
    // framework that produced it.
    if (resource_ == nullptr && framework_ == nullptr) return;
    const PlatformCall inside;
    if (resource_ != nullptr) resource_->release();
    if (framework_ != nullptr) framework_->release();
}

// Sets framework_, resource_ and identifier_. An early return leaves the interface pointers
// already obtained for the destructor to release, while filter and found are released on return,
// still inside the constructor's gate.
void DavuvSysapiImpl::open(const char* resourceName, vuerr::Status& status) {
    if (status.isError()) return;
    vuhtl::WString wideName;
    vusstutf8::utf8ToUtf16(resourceName, resourceName + std::strlen(resourceName),
                           vuhtl::backInserter(wideName, status));
    if (status.isError()) return;
    if (vusysInstantiateFramework3(1, 0, 1, kExpertList, &framework_) != 0 || framework_ == nullptr) {
        VUSCOPESDI_RAISE(status, kInternalError);
        return;
    }
    Released<vusys::IFilter> filter;
    if (framework_->createFilter(&filter.object) != 0 || filter.object == nullptr ||
        filter.object->setStringProperty(kExpertAlias, wideName.c_str()) != 0) {
        VUSCOPESDI_RAISE(status, kInternalError);
        return;
    }
    Released<vusys::IEnumResources> found;
    const vusys::Result search = framework_->findHardware(L"", 2, filter.object, &found.object);
    // Tested before the general check below, so that an absent device is told apart from a failure
    // of the library.
    if (search == vusys::kNothingFound) {
        VUSCOPESDI_RAISE(status, kResourceNotFound);
        return;
    }
    uint32_t fetched = 0;
    if (search != 0 || found.object == nullptr ||
        found.object->next(1, &resource_, &fetched) != 0 || fetched != 1 || resource_ == nullptr) {
        VUSCOPESDI_RAISE(status, kInternalError);
        return;
    }
    framework_->refreshProperties(resource_, 1, &kResourceIdentifier, 0);
    vuslid::COMString identifier;
    if (resource_->getStringProperty(kResourceIdentifier, identifier.outPointer()) != 0 ||
        *identifier.outPointer() == nullptr) {
        VUSCOPESDI_RAISE(status, kInternalError);
        return;
    }
    const wchar_t* text = *identifier.outPointer();
    // selfTest, selfCalibrate and lookUpAgain later name the device by this copy, which outlives
    // the resource object.
    identifier_.assign(text, wcsnlen(text, identifier.length()), status);
    // The filter was set on the alias property without an expert index; here the alias of the
    // driver's own expert is compared, ignoring case, so DEV1 matches Dev1. The separate status
    // makes an alias that cannot be read count as no match: the caller gets kResourceNotFound, not
    // kInternalError.
    vuerr::Status aliasStatus;
    vuhtl::String alias;
    readExpertProperty(kDriverExpert, kExpertAlias, alias, aliasStatus);
    const bool sameName =
        !aliasStatus.isError() &&
        utf8_compareCaseInsensitive(alias.c_str(), alias.c_str() + alias.size(), resourceName,
                                    resourceName + std::strlen(resourceName)) == 0;
    aliasStatus.release();
    if (!sameName) {
        VUSCOPESDI_RAISE(status, kResourceNotFound);
        return;
    }
    // Asks the same enumeration for one more device. The wrapper gives this second reference back,
    // while resource_ keeps the first.
    Released<vusys::IResource> second;
    fetched = 0;
    if (found.object->next(1, &second.object, &fetched) == 0 && fetched == 1) {
        VUSCOPESDI_RAISE(status, kResourceNotFound);  // the name is not unique
    }
}

void DavuvSysapiImpl::readExpertProperty(const char* expert, uint32_t base, vuhtl::String& out,
                                         vuerr::Status& status) {
    if (status.isError()) return;
    int32_t count = 0;
    // getRoutingDeviceName comes here with a fresh status even after a failed construction, so
    // resource_ may be null.
    if (resource_ == nullptr || resource_->getInt32Property(kExpertCount, &count) != 0) {
        VUSCOPESDI_RAISE(status, kInternalError);
        return;
    }
    // The index at which the name matches selects the value. With the names vu-tarn and
    // vuscope3710, a search for the second skips index 0, matches at 1 and reads base + 1. The
    // first match ends the search; a count of 0 or no match falls through to kInternalError.
    for (int32_t j = 0; j < count; ++j) {
        vuslid::COMString name;
        if (resource_->getStringProperty(kExpertName + static_cast<uint32_t>(j), name.outPointer()) != 0) {
            VUSCOPESDI_RAISE(status, kInternalError);
            return;
        }
        vuhtl::String expertName;
        libraryText(name, *name.outPointer(), expertName, status);
        if (status.isError()) return;
        if (std::strcmp(expertName.c_str(), expert) != 0) continue;
        vuslid::COMString value;
        if (resource_->getStringProperty(base + static_cast<uint32_t>(j), value.outPointer()) != 0) {
            VUSCOPESDI_RAISE(status, kInternalError);
            return;
        }
        libraryText(value, *value.outPointer(), out, status);
        return;
    }
    VUSCOPESDI_RAISE(status, kInternalError);
}

// Needs only framework_ and identifier_, so it also works when resource_ is already null. The old
// pointer is cleared first, so that a released object is not left behind when nothing is found;
// property reads then answer kInternalError until selfCalibrate looks the resource up again with
// success.
void DavuvSysapiImpl::lookUpAgain(vuerr::Status& status) {
    if (status.isError()) return;
    if (resource_ != nullptr) resource_->release();
    resource_ = nullptr;
    if (framework_ == nullptr ||
        framework_->findResourceByIdentifier(identifier_.c_str(), &resource_) != 0 ||
        resource_ == nullptr) {
        VUSCOPESDI_RAISE(status, kInternalError);
    }
}

int32_t DavuvSysapiImpl::readTemperature(ViSession vi, uint32_t property, double* out) {
    vuerr::Status status;
    double value = 0.0;
    if (framework_ == nullptr || resource_ == nullptr) {
        VUSCOPESDI_RAISE(status, kInternalError);
    } else {
        const PlatformCall inside;
        // Refreshed before each read, so the value is not one kept from construction. The output
        // is written only on success, and a null output still yields the status of the read.
        framework_->refreshProperties(resource_, 1, &property, 0);
        if (resource_->getDoubleProperty(property, &value) != 0) {
            VUSCOPESDI_RAISE(status, kInternalError);
        } else if (out != nullptr) {
            *out = value;
        }
    }
    return convertAndRelease(vi, status);
}

int32_t DavuvSysapiImpl::readDate(ViSession vi, uint32_t property, int32_t* year, int32_t* month,
                                  int32_t* day, bool lookUpFirst) {
    vuerr::Status status;
    if (framework_ == nullptr || resource_ == nullptr) {
        VUSCOPESDI_RAISE(status, kInternalError);
    }
    {
        const PlatformCall inside;
        // The lookup replaces resource_, so it must come before the refresh, which then applies to
        // the new object. After a failed null check above it returns at once and the date is not
        // read.
        if (lookUpFirst) lookUpAgain(status);
        vusys::Date date{};
        if (!status.isError()) {
            framework_->refreshProperties(resource_, 1, &property, 0);
            if (resource_->getDateProperty(property, &date) != 0) {
                VUSCOPESDI_RAISE(status, kInternalError);
            } else {
                // Each part may be left out by passing null, and on an error none of them is
                // written.
                if (year != nullptr) *year = date.year;
                if (month != nullptr) *month = date.month;
                if (day != nullptr) *day = date.day;
            }
        }
    }
    return convertAndRelease(vi, status);
}

int32_t DavuvSysapiImpl::getSelfCalTemperature(ViSession vi, double* out) {
    return readTemperature(vi, kSelfCalibrationProperties.temperature, out);
}

int32_t DavuvSysapiImpl::getExternalCalTemperature(ViSession vi, double* out) {
    return readTemperature(vi, kExternalCalibrationProperties.temperature, out);
}

int32_t DavuvSysapiImpl::getSelfCalDate(ViSession vi, int32_t* year, int32_t* month, int32_t* day) {
    // Self-calibration rewrites the date: the resource is read afresh.
    return readDate(vi, kSelfCalibrationProperties.date, year, month, day, true);
}

int32_t DavuvSysapiImpl::getExternalCalDate(ViSession vi, int32_t* year, int32_t* month,
                                            int32_t* day) {
    // No new lookup here: the property is refreshed on the resource already held.
    return readDate(vi, kExternalCalibrationProperties.date, year, month, day, false);
}

int32_t DavuvSysapiImpl::getResourceName(ViSession vi, vuhtl::String& out) {
    return copyName(vi, resourceName_, out);
}

int32_t DavuvSysapiImpl::getTarnResourceName(ViSession vi, vuhtl::String& out) {
    return copyName(vi, tarnName_, out);
}

int32_t DavuvSysapiImpl::getRoutingDeviceName(ViSession vi, vuhtl::String& out) {
    vuerr::Status status;
    {
        const PlatformCall inside;
        // Read from the library on each call, unlike the two names above, which are copies made at
        // construction.
        readExpertProperty(kDriverExpert, kRoutingDeviceName, out, status);
    }
    return convertAndRelease(vi, status);
}

vusys::IOperations* DavuvSysapiImpl::operations(vuerr::Status& status) {
    vusys::IOperations* found = nullptr;
    if (framework_ == nullptr ||
        framework_->queryInterface(vusys::kOperationsInterfaceId, reinterpret_cast<void**>(&found)) != 0 ||
        found == nullptr) {
        VUSCOPESDI_RAISE(status, kInternalError);
        return nullptr;
    }
    return found;
}

int32_t DavuvSysapiImpl::selfTest(ViSession vi) {
    vuerr::Status status;
    {
        const PlatformCall inside;
        Released<vusys::IOperations> operations{this->operations(status)};
        // When this is null, status already holds the error and the test is not run.
        if (operations.object != nullptr) {
            vuslid::COMString result;
            if (operations.object->selfTest(identifier_.c_str(), 0, result.outPointer()) != 0) {
                VUSCOPESDI_RAISE(status, kInternalError);
            }
        }
    }
    return convertAndRelease(vi, status);
}

int32_t DavuvSysapiImpl::selfCalibrate(ViSession vi) {
    vuerr::Status status;
    {
        const PlatformCall inside;
        {
            // The inner block gives the interface and the result text back before the lookup
            // below, still inside the gate.
            Released<vusys::IOperations> operations{this->operations(status)};
            if (operations.object != nullptr) {
                vuslid::COMString result;
                if (operations.object->selfCalibrate(identifier_.c_str(), result.outPointer()) != 0) {
                    VUSCOPESDI_RAISE(status, kInternalError);
                }
                int32_t number = 0;
                const wchar_t* text = *result.outPointer();
                // The number is attached only after a failed call whose text parses to a nonzero
                // value: for -50 the main code stays kInternalError and -50 is nested in it.
                // Otherwise the failure goes out without a detail.
                if (status.isError() && text != nullptr &&
                    parseSelfCalibrationResult(text, result.length(), &number) && number != 0) {
                    // The library's own failure code, kept as the detail of ours.
                    vuerr::Status detail;
                    detail.setCodeWithLocation(
                        number, vuerr::ErrorContext{__FILE__, __LINE__, vuerr::libraryComponentName(),
                                                    nullptr});
                    appendNestedError(status, detail);
                    detail.release();
                }
            }
        }
        // Does its work only after a successful calibration, since it returns at once on an error
        // and the old resource then stays. A failed lookup makes the whole call return an error.
        lookUpAgain(status);
    }
    return convertAndRelease(vi, status);
}

}  // namespace vuscopesdi
