#include "impexp/importexport/GetDesiredAttributeHelper.h"

#include <vector>

#include "impexp/importexport/DriverGetter.h"
#include "impexp/importexport/IviTypesWithoutString.h"

namespace impexp {

namespace {
constexpr const char* kTextReadSource = "impexp/importexport/GetDesiredAttributeHelper";
constexpr uint32_t kTextReadLine = 78;
constexpr const char* kGetterStem = "GetAttributeWithOptions";
}  // namespace

template <typename T>
void GetDesiredAttributeHelper::readNumeric(const char* typeName, uint32_t line,
                                            miivi::IviWrapperInterface& wrapper,
                                            const char* channel, ViAttr attributeId, T* value) {
    const ViSession vi = wrapper.getSession();
    const DriverGetter getter(libraryName_, functionPrefix_ + kGetterStem + typeName);
    readDesiredNumeric(getter, wrapper, vi, channel, attributeId, value, line);
}

void GetDesiredAttributeHelper::getAttributeViInt32(miivi::IviWrapperInterface& wrapper,
                                                    const char* channel, ViAttr attributeId,
                                                    ViInt32* value) {
    readNumeric("ViInt32", kInt32ReadLine, wrapper, channel, attributeId, value);
}

void GetDesiredAttributeHelper::getAttributeViInt64(miivi::IviWrapperInterface& wrapper,
                                                    const char* channel, ViAttr attributeId,
                                                    ViInt64* value) {
    readNumeric("ViInt64", kInt64ReadLine, wrapper, channel, attributeId, value);
}

void GetDesiredAttributeHelper::getAttributeViReal64(miivi::IviWrapperInterface& wrapper,
                                                     const char* channel, ViAttr attributeId,
                                                     ViReal64* value) {
    readNumeric("ViReal64", kReal64ReadLine, wrapper, channel, attributeId, value);
}

void GetDesiredAttributeHelper::getAttributeViAddr(miivi::IviWrapperInterface& wrapper,
                                                   const char* channel, ViAttr attributeId,
                                                   ViAddr* value) {
    readNumeric("ViAddr", kAddrReadLine, wrapper, channel, attributeId, value);
}

void GetDesiredAttributeHelper::getAttributeViSession(miivi::IviWrapperInterface& wrapper,
                                                      const char* channel, ViAttr attributeId,
                                                      ViSession* value) {
    readNumeric("ViSession", kSessionReadLine, wrapper, channel, attributeId, value);
}

void GetDesiredAttributeHelper::getAttributeViBoolean(miivi::IviWrapperInterface& wrapper,
                                                      const char* channel, ViAttr attributeId,
                                                      ViBoolean* value) {
    readNumeric("ViBoolean", kBooleanReadLine, wrapper, channel, attributeId, value);
}

void GetDesiredAttributeHelper::getAttributeViString(miivi::IviWrapperInterface& wrapper,
                                                     const char* channel, ViAttr attributeId,
                                                     std::string& value) {
    using Getter = ViStatus (*)(ViSession, ViConstString, ViAttr, ViInt32, ViInt32, ViChar*);
    const ViSession vi = wrapper.getSession();
    const DriverGetter getter(libraryName_, functionPrefix_ + kGetterStem + "ViString");
    const auto read = getter.as<Getter>();
    const ViStatus size = read(vi, channel, attributeId, 1, 0, nullptr);
    if (size < 0) checkGetterResult(wrapper, size, kTextReadSource, kTextReadLine);
    if (size <= 0) {
        value.clear();
        return;
    }
    std::vector<ViChar> buffer(static_cast<size_t>(size) + 1, '\0');
    const ViStatus status = read(vi, channel, attributeId, 1, size, buffer.data());
    checkGetterResult(wrapper, status, kTextReadSource, kTextReadLine);
    value.assign(buffer.data());
}

}  // namespace impexp
