// Driver objects for the export tests and benchmarks: a recording one (every
// operation of the interface records its name and arguments and answers a
// scripted status) and one with the device-independent layer's own bodies.
#pragma once

#include <boost/preprocessor/cat.hpp>
#include <boost/preprocessor/punctuation/comma_if.hpp>
#include <boost/preprocessor/seq/for_each_i.hpp>
#include <boost/preprocessor/tuple/to_seq.hpp>
#include <cinttypes>
#include <cstdio>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "vuDavuvCommon/cvuDavuvBasicImpl.h"
#include "vuscope3710/vuDavuvCommon/DeviceLayerStub.h"

namespace vutest {

using vuscopecommon::cvuDavuvBase;
using vuscopecommon::iFetchDestination;
using vuscopecommon::tDavuvChannelParser;
using vuscopecommon::tP2PStreamListParser;
using vuscopecommon::ViReal32;
using vuscopecommon::WaveformInfoRecord;

// An argument as the recording shows it: numbers in decimal, texts quoted,
// other pointers as "null" or "set".
template <typename T>
std::string argumentText(T value) {
    char text[64];
    if constexpr (std::is_same_v<T, ViConstString>) {
        if (value == nullptr) return "null";
        std::string quoted(1, '"');  // appended piecewise (no GCC 12 false warning in the optimised build)
        quoted += value;
        quoted += '"';
        return quoted;
    } else if constexpr (std::is_pointer_v<T>) {
        return value == nullptr ? "null" : "set";
    } else if constexpr (std::is_floating_point_v<T>) {
        std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    } else if constexpr (std::is_signed_v<T>) {
        std::snprintf(text, sizeof text, "%" PRId64, static_cast<int64_t>(value));
    } else {
        std::snprintf(text, sizeof text, "%" PRIu64, static_cast<uint64_t>(value));
    }
    return text;
}

struct RecordedCall {
    std::string operation;
    std::vector<std::string> arguments;  // after the session
};

#define VU_RECORDING_PARAMETER(r, data, i, type) BOOST_PP_COMMA_IF(i) type BOOST_PP_CAT(a, i)
#define VU_RECORDING_ARGUMENT(r, data, i, type) , BOOST_PP_CAT(a, i)
#define VU_RECORDING_OPERATION(name, result, parameters)                                            \
    result name(BOOST_PP_SEQ_FOR_EACH_I(VU_RECORDING_PARAMETER, _, BOOST_PP_TUPLE_TO_SEQ(parameters))) \
        override {                                                                                  \
        return record(#name BOOST_PP_SEQ_FOR_EACH_I(VU_RECORDING_ARGUMENT, _,                       \
                                                    BOOST_PP_TUPLE_TO_SEQ(parameters)));            \
    }

// Every operation records (operation name, arguments after the session) and
// returns results[name] (0 when absent). actualNumWfms also gives `waveforms`
// and directDMAFetchBinary fills its records and values (record i: sample
// count i + 1, every other field i + 0.5; value i: 10 + i).
class RecordingDriver : public cvuDavuvBase {
  public:
    std::vector<RecordedCall> calls;
    std::map<std::string, ViStatus> results;
    ViInt32 waveforms = 1;

    std::vector<std::string> operations() const {
        std::vector<std::string> names;
        for (const RecordedCall& call : calls) names.push_back(call.operation);
        return names;
    }

#define VU_RECORDING_SKIP(name, result, parameters)
#define VU_RECORDING_Destructor VU_RECORDING_SKIP
#define VU_RECORDING_Operation VU_RECORDING_OPERATION
#define VU_RECORDING_NotSupported VU_RECORDING_OPERATION
#define VU_RECORDING_Silent VU_RECORDING_OPERATION
#define VU_RECORDING_ConfigList VU_RECORDING_OPERATION
#define VU_RECORDING_Overridden VU_RECORDING_OPERATION
#define VU_RECORDING_Special VU_RECORDING_OPERATION
#define VU_RECORDING_Base(kind) VU_RECORDING_##kind
#define VU_RECORDING_Basic(kind) VU_RECORDING_SKIP
#define VU_RECORDING_SDI(kind) VU_RECORDING_SKIP
#define VU_DRIVER_OPERATION(order, name, declaredIn, implementedIn, kind, result, parameters) \
    VU_RECORDING_##declaredIn(kind)(name, result, parameters)
#include "vuDavuvCommon/DriverOperations.def"
#undef VU_DRIVER_OPERATION

  private:
    template <typename... A>
    ViStatus record(const char* operation, ViSession, A... arguments) {
        calls.push_back({operation, {argumentText(arguments)...}});
        effect(operation, arguments...);
        const auto found = results.find(operation);
        return found == results.end() ? VI_SUCCESS : found->second;
    }
    template <typename... A>
    void effect(const std::string&, A...) {}
    void effect(const std::string& operation, ViConstString, ViInt32* count) {
        if (operation == "actualNumWfms" && count != nullptr) *count = waveforms;
    }
    void effect(const std::string&, ViConstString, ViReal64, ViInt32, ViInt32, void*, WaveformInfoRecord* records,
                ViInt32* values) {
        for (ViInt32 i = 0; i < waveforms; ++i) {
            const double field = i + 0.5;
            if (records != nullptr) records[i] = {field, field, field, i + 1, 0, field, field, field, field};
            if (values != nullptr) values[i] = 10 + i;
        }
    }
};

// The device-independent layer with its own bodies (refusals and the written
// ones); the operations it leaves to the device layer answer 0.
using BasicDriver = DeviceLayerStub;

}  // namespace vutest
