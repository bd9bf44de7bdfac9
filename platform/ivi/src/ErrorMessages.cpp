/*
 * Finds the fixed text of a status code by a linear search, and turns a parameter's position into
 * a status code. The texts are string literals, so a returned pointer stays valid for the whole
 * run and the caller must not free it. Both functions rely on the same run of eight consecutive
 * codes from IVI_ERROR_PARAMETER1.
 */
#include "ErrorMessages.h"

namespace ivistandin {
namespace {

struct Message {
    ViStatus status;
    const char* text;
};

constexpr Message kMessages[] = {
    {VI_SUCCESS, "Success."},
    {IVI_ERROR_CANNOT_RECOVER, "Unrecoverable failure."},
    {IVI_ERROR_INVALID_ATTRIBUTE, "Attribute ID not recognized."},
    {IVI_ERROR_ATTR_NOT_WRITABLE, "Attribute is read-only."},
    {IVI_ERROR_ATTR_NOT_READABLE, "Attribute is write-only."},
    {IVI_ERROR_NULL_POINTER, "Null pointer passed for a parameter that does not allow it."},
    {IVI_ERROR_INVALID_VALUE, "Invalid value for parameter or property."},
    {IVI_ERROR_FUNCTION_NOT_SUPPORTED, "Function or method not supported."},
    {IVI_ERROR_ATTRIBUTE_NOT_SUPPORTED, "Attribute or property not supported."},
    {IVI_ERROR_TYPES_DO_NOT_MATCH, "The attribute's data type does not match the function's."},
    {IVI_ERROR_UNKNOWN_CHANNEL_NAME, "Unknown channel or repeated capability name."},
    {IVI_ERROR_DUPLICATE_CHANNEL_STRING, "A channel or repeated capability name appears more than once."},
    {IVI_ERROR_ATTRIBUTE_EXISTS, "An attribute with this ID already exists."},
    {IVI_ERROR_BAD_OPTION_NAME, "Unknown option name in the option string."},
    {IVI_ERROR_BAD_OPTION_VALUE, "Invalid value for an option in the option string."},
    {IVI_ERROR_BAD_CHANNEL_NAME, "Invalid channel or repeated capability name."},
    {IVI_ERROR_OUT_OF_MEMORY, "The engine could not allocate memory."},
    {IVI_ERROR_INVALID_SESSION_HANDLE, "The session handle is not valid."},
    {IVI_ERROR_INVALID_PARAMETER, "Invalid parameter."},
};

}  // namespace

// The table is searched before the range test, so a code with a row of its own gets that row's
// text.
const char* engineMessage(ViStatus status) noexcept {
    for (const auto& message : kMessages) {
        if (message.status == status) return message.text;
    }
    if (status >= IVI_ERROR_PARAMETER1 && status < IVI_ERROR_PARAMETER1 + 8) return "Invalid parameter.";
    return nullptr;
}

ViStatus parameterPositionError(ViInt32 position) noexcept {
    // Positions count from 1: position 1 gives IVI_ERROR_PARAMETER1 itself and position 3 gives
    // that code plus 2, while 0 or 9 falls back to the general code.
    if (position >= 1 && position <= 8) return IVI_ERROR_PARAMETER1 + (position - 1);
    return IVI_ERROR_INVALID_PARAMETER;
}

}  // namespace ivistandin
