// Value conversions between the synchronisation library and the session's
// attributes (source texts, the timebase source, trigger-type codes), the
// converted reads and writes of bound attributes, and the comma-separated
// text form of string lists. Errors are thrown as vuerr::Exception, except
// where a function takes a status.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "atat/attributes/AttributeRegistry.h"
#include "quorinch/LockstepAttributeController.h"
#include "support/status/Status.h"

namespace vusdo::lockStep {

// "VAL_NO_SOURCE" and "VAL_IMMEDIATE" become ""; any other text is unchanged.
std::string sourceToSync(const std::string& text);
// "" becomes "VAL_NO_SOURCE"; any other text is unchanged.
std::string sourceToDevice(const std::string& text);
// "VAL_NO_SOURCE" and "" become "OnboardClock"; any other text is unchanged.
std::string timebaseSourceToSync(const std::string& text);

// Session trigger type to the library's code; an unknown type raises
// 0xBFFA0010.
int32_t deviceToSyncTriggerType(int32_t type);
// The library's code back to a session trigger type: only 2 (digital) is
// accepted, as 1002; anything else raises 0xBFFA0010.
int32_t syncToDeviceTriggerType(int32_t type);

// The converted paths of bound attributes: syncId is the identifier the
// library used, deviceId the session attribute it stands for. Each records its
// failures in status (the first error stays) and never throws.
void setConvertedInt32(const atat::AttributeRegistry& registry, const char* channel, int32_t syncId,
                       int32_t deviceId, const int32_t* value, vuerr::Status* status);
// A failed read still runs the conversion check; a failed conversion leaves
// the raw session value in *value.
void getConvertedInt32(const atat::AttributeRegistry& registry, const char* channel, int32_t syncId,
                       int32_t deviceId, int32_t* value, vuerr::Status* status);
void setConvertedString(const atat::AttributeRegistry& registry, const char* channel,
                        int32_t syncId, int32_t deviceId, const std::string& text,
                        vuerr::Status* status);
// *text keeps the value as read when the identifier has no conversion.
void getConvertedString(const atat::AttributeRegistry& registry, const char* channel,
                        int32_t syncId, int32_t deviceId, std::string* text, vuerr::Status* status);

// The items joined with ","; count 0 gives "". A null array (with items
// expected) or a null item raises -52005.
std::string joinStringList(const char* const* items, size_t count);
// Splits text at every "," (empty pieces dropped, blanks kept; one empty item
// when nothing remains) and hands the pieces to callback once, with a fresh
// status whose error, if the callback leaves one, is merged into status.
void deliverStringList(const std::string& text, void* context, quorinch::ListCallback callback,
                       vuerr::Status* status);

// Raises -52005 for a null pointer argument handed in by the library; line
// names the raising site within source.
void requireArgument(const void* pointer, const char* source, uint32_t line);
// Records that error in status instead.
void reportNullArgument(const char* source, uint32_t line, vuerr::Status* status) noexcept;

}  // namespace vusdo::lockStep
