/*
 * Turns a failed waveform measurement into IVI error information on the session and hands back the
 * status for the caller to return. A library status is mapped to a message number, the text of
 * that message is looked up, and details such as a failed step are appended before the whole is
 * recorded. The two report functions overwrite what was recorded earlier, while recordBare leaves
 * it in place and adds no text.
 */
#include "vuDavuvCommon/MeasurementErrors.h"

#include <string>

#include "support/vuhtl/String.h"
#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/Elaborations.h"

namespace vuscopecommon {

namespace {

// Measurement library status -> message of its text.
struct LibraryMessage {
    int32_t status;
    int message;
};
// Found by linear search, so order is free. The two columns do not run in parallel (status 6 gives
// 3008, 7 gives 3006), so each status needs its own pair.
constexpr LibraryMessage kLibraryMessages[] = {
    {0, 3000},  {1, 3001},  {2, 3002},  {3, 3003},  {4, 3004},  {5, 3005},  {6, 3008},
    {7, 3006},  {8, 3007},  {9, 3009},  {10, 3010}, {11, 3011}, {12, 3012}, {13, 3038},
    {15, 3013}, {16, 3014}, {20, 3016}, {21, 3017}, {26, 3018}, {30, 3019}, {31, 3020},
    {32, 3021}, {33, 3022}, {34, 3023}, {35, 3024}, {36, 3025}, {37, 3026}, {39, 3027},
    {40, 3028}, {41, 3029}, {42, 3030}, {43, 3031}, {44, 3032}, {45, 3033}, {46, 3034},
    {47, 3035}, {48, 3036}, {49, 3015}, {14, 3039}};
constexpr int kOtherLibraryStatusMessage = 3037;
// The failure came from a processing step, which runs with its saved
// settings: "<3040> <number> <3041, 3042 or 3043>".
constexpr int kFailedStepMessage = 3040;
constexpr int kOwnStepMessage = 3041;
constexpr int kOtherChannelStepMessage = 3042;
constexpr int kOtherChannelSettingMessage = 3043;
// "<3068> <the other channel's name>".
constexpr int kOtherChannelNotEnabledMessage = 3068;

}  // namespace

int measurementErrorMessage(int32_t libraryStatus) noexcept {
    for (const LibraryMessage& entry : kLibraryMessages)
        if (entry.status == libraryStatus) return entry.message;
    // A status without an entry, such as 17, ends here.
    return kOtherLibraryStatusMessage;
}

ViStatus reportMeasurementFailure(ViSession vi, int32_t libraryStatus, uint32_t failedStep,
                                  uint32_t partnerFailedStep, bool partnerSettings) noexcept {
    vuhtl::String text;
    vumxlDavuvElaborations::getElaborationString(vi, measurementErrorMessage(libraryStatus), text);
    if (failedStep != 0) {
        // The number right after the words that introduce it: the text is
        // cut at 255 characters where it is read through GetErrorInfo.
        vuhtl::String step;
        vuhtl::String explanation;
        vumxlDavuvElaborations::getElaborationString(vi, kFailedStepMessage, step);
        // A failed partner step wins over partnerSettings, and it also changes the number shown.
        // With failedStep 2 and partnerFailedStep 3 the line carries 3 and message 3042; with
        // partnerSettings alone it carries 2 and message 3043.
        const int explained = partnerFailedStep != 0 ? kOtherChannelStepMessage
                              : partnerSettings      ? kOtherChannelSettingMessage
                                                     : kOwnStepMessage;
        vumxlDavuvElaborations::getElaborationString(vi, explained, explanation);
        const std::string number =
            std::to_string(partnerFailedStep != 0 ? partnerFailedStep : failedStep);
        // The outcome of the appends is not examined, so it changes neither the recorded status
        // nor the returned one.
        vuerr::Status appending;
        text.pushBack('\n', appending).appendCString(step.c_str(), appending);
        text.pushBack(' ', appending).appendCString(number.c_str(), appending);
        text.pushBack(' ', appending).appendCString(explanation.c_str(), appending);
        appending.release();
    }
    Ivi_SetErrorInfo(vi, VI_TRUE, kMeasurementFailed, 0, text.c_str());
    return kMeasurementFailed;
}

ViStatus reportOtherChannelNotEnabled(ViSession vi, const char* otherChannel) noexcept {
    vuhtl::String text;
    vumxlDavuvElaborations::getElaborationString(vi, kOtherChannelNotEnabledMessage, text);
    vuerr::Status appending;
    text.pushBack(' ', appending).appendCString(otherChannel, appending);
    appending.release();
    Ivi_SetErrorInfo(vi, VI_TRUE, kChannelNotEnabled, 0, text.c_str());
    return kChannelNotEnabled;
}

ViStatus recordBare(ViSession vi, ViStatus status) noexcept {
    // Zero touches nothing, so a call's result can be passed straight through.
    if (status != 0) Ivi_SetErrorInfo(vi, VI_FALSE, status, 0, VI_NULL);
    return status;
}

}  // namespace vuscopecommon
