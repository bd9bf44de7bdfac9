// Every status code that the auxiliary library raises, defined once with the
// error-constant text its error contexts carry.
#pragma once

#include <string>

#include "support/status/StatusCode.h"

namespace auxcodes {

using vuerr::StatusCode;

inline constexpr StatusCode kInternalSoftwareError{static_cast<int32_t>(0xBFFA0000u),
                                                   "Errors::internalSoftwareError"};
inline constexpr StatusCode kAttributeNotFound{static_cast<int32_t>(0xBFFA000Cu),
                                               "(((-2147483647L-1) + 0x3FFA0000L) + 0x0C)"};
inline constexpr StatusCode kUnknownChannelName{static_cast<int32_t>(0xBFFA0020u),
                                                "(((-2147483647L-1) + 0x3FFA0000L) + 0x20)"};
inline constexpr StatusCode kInvalidChannelForAttribute{
    static_cast<int32_t>(0xBFFA0046u), "(((-2147483647L-1) + 0x3FFA0000L) + 0x46)"};
inline constexpr StatusCode kOutOfRange{static_cast<int32_t>(0xBFFA916Eu),
                                        "vumxl::kErrorOutOfRange"};
inline constexpr StatusCode kSoftwareFault{static_cast<int32_t>(0xBFFA9178u),
                                           "vumxl::kErrorSoftwareFault"};
inline constexpr StatusCode kInvalidValue{static_cast<int32_t>(0xBFFA0010u),
                                          "(((-2147483647L-1) + 0x3FFA0000L) + 0x10)"};
// An argument of a transfer is out of range or missing (parameter name).
inline constexpr StatusCode kInvalidArgumentValue{static_cast<int32_t>(0xBFFA0010u),
                                                  "ivierrors::ERR_INVALID_VALUE"};
// The caller's buffer cannot hold the document (given size, needed size).
inline constexpr StatusCode kBufferTooSmall{static_cast<int32_t>(0xBFFA87B5u),
                                            "errors::bufferTooSmall"};
// A configuration file cannot be read or written (file path).
inline constexpr StatusCode kReadingFile{static_cast<int32_t>(0xBFFA0003u),
                                         "ivierrors::ERR_READING_FILE"};
inline constexpr StatusCode kWritingFile{static_cast<int32_t>(0xBFFA0004u),
                                         "ivierrors::ERR_WRITING_FILE"};
inline constexpr StatusCode kOutOfMemory{static_cast<int32_t>(0xBFFA0056u),
                                         "Errors::outOfMemoryError"};
inline constexpr StatusCode kNullParameter{static_cast<int32_t>(0xBFFA0058u),
                                           "(((-2147483647L-1) + 0x3FFA0000L) + 0x58)"};
inline constexpr StatusCode kInvalidSessionHandle{static_cast<int32_t>(0xBFFA1190u),
                                                  "ivierrors::ERR_INVALID_SESSION_HANDLE"};
// An export called from a fork handler while the library is held for the
// fork: refused at its entry (AuxiliaryExports_capi.cpp).
inline constexpr StatusCode kCalledFromForkHandler{
    static_cast<int32_t>(0xBFFA403Bu), "((((-2147483647L-1) + 0x3FFA0000L) + 0x4000) + 59L)"};

// Constant text of an engine status raised by the IVI engine wrapper, and of a
// code that the error accessor describes.
inline constexpr const char* kEngineErrorConstant = "error";
inline constexpr const char* kDescribedCodeConstant = "errorCode";

// Usage kinds of elaborations.
inline constexpr const char* kUsageAttributeId = "kUsageTypeAttributeId";
inline constexpr const char* kUsageChannelName = "kUsageTypeChannelName";
inline constexpr const char* kUsageParameterName = "kUsageTypeParameterName";
inline constexpr const char* kUsageFilePath = "kUsageTypeFilePath";
inline constexpr const char* kUsageInvalidValue = "kUsageTypeInvalidValue";
inline constexpr const char* kUsageMinValue = "kUsageTypeMinValue";
inline constexpr const char* kUsageMaxValue = "kUsageTypeMaxValue";

// Sentences that say why a configuration file was refused (elaborations: the
// translator shows a key it has no term for as it stands).
inline constexpr const char* kFolderNotWritable =
    "The folder does not allow this process to create a file: an export writes the new "
    "document to a file beside the old one and renames it over the old one.";
inline constexpr const char* kStickyFolderOfAnotherUser =
    "The file belongs to another user and its folder has the sticky bit: only that user, "
    "the folder's owner or a privileged process may replace it.";
inline constexpr const char* kOwnerNotKept =
    "The file has an owner or group that this process may not give the new file: the file "
    "is left as it was rather than taken over.";
inline constexpr const char* kLinkOfAnotherUser =
    "The path is a symbolic link of another user in a folder that everyone may write to and "
    "that has the sticky bit: such a link is followed only when it belongs to this process's "
    "user or to the folder's owner.";
inline constexpr const char* kNotRegularFile =
    "The path names a folder, FIFO, socket or device rather than a regular file: only a "
    "regular file is replaced.";
inline constexpr const char* kNotRegularFileRead =
    "The path names a folder, FIFO, socket or device rather than a regular file: only a "
    "regular file is read.";
inline constexpr const char* kFileChangedBeforeRead =
    "The file looked at could not be opened: another process or thread replaced or removed it "
    "before it was opened, at each look. Import again.";
inline constexpr const char* kFileChangedMeanwhile =
    "Another process or thread replaced, removed or created the file while the export ran: the "
    "name no longer names the file examined, and the export leaves what the path names as it "
    "was rather than replace a file it did not examine.";
inline constexpr const char* kMountPointNotReplaced =
    "Something is mounted over the file (a bind mount, as containers hand in single files): "
    "a file that is a mount point cannot be replaced.";
inline constexpr const char* kDefaultAclNotRemoved =
    "The new file cannot be given up the ACL that the folder's default ACL gave it, while the "
    "file it replaces has none: the file is left as it was.";
// what: "access ACL", "extended attribute user.<name>" or "extended attributes".
inline std::string attributeNotKept(const std::string& what) {
    return "The file's " + what +
           " cannot be given to the new file: the file is left as it was rather than replaced "
           "without it.";
}
inline constexpr const char* kFileTooLarge =
    "The file is larger than a configuration file may be (Maximum Value, in bytes).";

// Comment of the null-argument errors.
inline constexpr const char* kNullParameterComment = "Null parameter received.";

}  // namespace auxcodes
