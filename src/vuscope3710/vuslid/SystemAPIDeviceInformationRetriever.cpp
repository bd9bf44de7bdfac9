// Device lookup through the system-configuration library.
#include "vuslid/SystemAPIDeviceInformationRetriever.h"

#include <cstdio>
#include <cstring>

#include "support/vuhtl/TextConversion.h"
#include "vuDavuvCommon/PlatformCallGate.h"
#include "vuslid/COMString.h"
#include "vuslid/SidlErrors.h"
#include "vuslid/SysAPIFrameworkMgr.h"

namespace vuslid {

namespace {

constexpr int32_t kPropertyMissing = vusys::kPropertyMissing;

void toWide(const char* text, vuhtl::WString& out, vuerr::Status& status) {
    const char* begin = text != nullptr ? text : "";
    vusstutf8::utf8ToUtf16(begin, begin + std::strlen(begin), vuhtl::backInserter(out, status));
}

// Sets a failed read's code; true when the read succeeded.
bool readOk(int32_t code, vuerr::Status& status) {
    if (code == 0) return true;
    VUSLID_RAISE(status, passedOn(code));
    return false;
}

void readIdentifier(vusys::IResource& resource, uint8_t (&identifier)[16], vuerr::Status& status) {
    if (status.isError()) return;
    uint8_t read[16] = {};
    if (resource.getIdentifierProperty(0x1022000, read) == 0) {
        for (const uint8_t byte : read)
            if (byte != 0) {
                std::memcpy(identifier, read, 16);
                return;
            }
    }
    // No identifier of its own: one made of the resource's location.
    uint32_t hasLocation = 0;
    if (!readOk(resource.getUInt32Property(0x1002000, &hasLocation), status)) return;
    if (hasLocation != 1) {
        VUSLID_RAISE(status, kSoftwareFault);
        return;
    }
    uint32_t parts[3] = {};
    const uint32_t properties[3] = {0x1018000, 0x1019000, 0x101A000};
    for (int i = 0; i < 3; ++i)
        if (!readOk(resource.getUInt32Property(properties[i], &parts[i]), status)) return;
    uint8_t made[16] = {};
    std::memcpy(made, &parts[0], 4);
    std::memcpy(made + 4, &parts[1], 4);
    for (int i = 0; i < 4; ++i) made[10 + i] = static_cast<uint8_t>(parts[2] >> (8 * i));
    std::memcpy(identifier, made, 16);
}

int32_t readProductCode(vusys::IResource& resource, vuerr::Status& status) {
    if (status.isError()) return 0;
    uint32_t code = 0;
    int32_t read = resource.getUInt32Property(0x103E000, &code);
    if (read == kPropertyMissing) read = resource.getUInt32Property(0x1005000, &code);
    return readOk(read, status) ? static_cast<int32_t>(code) : 0;
}

uint8_t readIsSimulated(vusys::IResource& resource, vuerr::Status& status) {
    if (status.isError()) return 0;
    int32_t simulated = 0;
    return readOk(resource.getInt32Property(0x1009000, &simulated), status) && simulated == 1;
}

uint32_t readSerialNumber(vusys::IResource& resource, vuerr::Status& status) {
    if (status.isError()) return 0;
    COMString text;
    if (!readOk(resource.getStringProperty(0x1007000, text.outPointer()), status)) return 0;
    if (text.length() == 0) return 0;
    uint32_t serial = 0;
    text.toHexUInt32(serial, status);
    return status.isError() ? 0 : serial;
}

}  // namespace

DeviceInformation SystemAPIDeviceInformationRetriever::retrieve(const char* name,
                                                                vuerr::Status& status) {
    DeviceInformation information;
    if (status.isError()) return information;
    // The lookup is part of an open: no fork finds a thread inside it.
    const vuscopecommon::PlatformCall inside;
    vusys::IResource* resource = findDevice(name, status);
    if (status.isError() || resource == nullptr) {
        if (resource != nullptr) resource->release();
        return information;
    }
    readIdentifier(*resource, information.identifier, status);
    information.productCode = readProductCode(*resource, status);
    information.isSimulated = readIsSimulated(*resource, status);
    information.serialNumber = readSerialNumber(*resource, status);
    resource->release();
    return information;
}

vusys::IResource* SystemAPIDeviceInformationRetriever::findDevice(const char* name,
                                                                  vuerr::Status& status) {
    vuhtl::WString experts;
    vuhtl::WString wideName;
    toWide(expertList_, experts, status);
    toWide(name, wideName, status);
    ensureSystemFramework(experts.c_str(), status);
    vusys::IResource* resource = nullptr;
    findHardwareResource(wideName.c_str(), &resource, status);
    if (resource != nullptr && status.code != vusys::kNameNotUnique) return resource;
    if (resource != nullptr) resource->release();
    // Whatever failed, the caller learns that the name found no one device;
    // the original code survives in the comment.
    char comment[49];
    std::snprintf(comment, sizeof comment, "Original error: %d", status.code);
    resetStatus(status);
    VUSLID_RAISE(status, (SidlCode{errorCodeIfAliasNotFound_, "errorCodeIfAliasNotFound"}),
                 SidlEntry::comment(comment));
    return nullptr;
}

namespace {

// Made as the library loads (a child forked while another thread made it at
// a first open would wait for ever at its own) and never destroyed: an open
// from an exit handler still finds it.
SystemAPIDeviceInformationRetriever& retrieverMadeAtLoad = *new SystemAPIDeviceInformationRetriever(
    "corvex,vuscope4485,vuscope3710,vuscope2297", kDeviceNotFound);

}  // namespace

SystemAPIDeviceInformationRetriever& deviceInformationRetriever() noexcept {
    return retrieverMadeAtLoad;
}

}  // namespace vuslid
