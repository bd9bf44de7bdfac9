// Waveform and waveform-array objects of the graphical runtime stand-in,
// called through their table of virtual operations as the driver calls them.
#include <gtest/gtest.h>

#include <memory>

#include "wsrt_standin.h"

namespace {

// Tests that drive waveform and waveform-array objects through their function table, passing the
// object itself as the first argument, and then check the effect through separate WsStandIn query
// functions. The unique_ptr alias deletes the top-level object of a test even when an ASSERT
// returns early. Elements obtained from an array are plain pointers that the tests do not delete,
// so the array must outlive their use.
struct ObjectDeleter {
    void operator()(WsObject* object) const { WsStandIn_DeleteObject(object); }
};
using Object = std::unique_ptr<WsObject, ObjectDeleter>;

TEST(WsrtWaveform, DescribeGivesStorageOfTheSizeLastResized) {
    Object waveform(WsStandIn_NewWaveform(WS_TYPE_REAL));
    ASSERT_EQ(waveform->table->resize(waveform.get(), 10), 0);
    // The second resize sets the count instead of adding to it: 250 is expected below, not 260.
    ASSERT_EQ(waveform->table->resize(waveform.get(), 250), 0);
    WsWaveformHeader header{};
    ASSERT_EQ(waveform->table->describe(waveform.get(), 2, &header), 0);
    ASSERT_NE(header.samples, nullptr);
    EXPECT_EQ(header.samples, WsStandIn_Samples(waveform.get()));
    EXPECT_EQ(WsStandIn_SampleCount(waveform.get()), 250);
    static_cast<double*>(header.samples)[249] = 1.5;  // the last sample is writable
    // Same waveform and header as the successful call; the second argument alone turns the result
    // into an error, since 2 is accepted and 1 refused.
    EXPECT_EQ(waveform->table->describe(waveform.get(), 1, &header), WS_STANDIN_ARGUMENT_ERROR);
}

TEST(WsrtWaveform, HeaderLayoutMatchesTheEnvironment) {
    // Sizes and offsets are literals so that reordering a field or changing its padding fails
    // here. Table offsets are counted in pointers: release sits in slot 2, which is byte 16 with
    // 8-byte pointers.
    EXPECT_EQ(sizeof(WsWaveformHeader), 80u);
    EXPECT_EQ(offsetof(WsWaveformHeader, dt), 16u);
    EXPECT_EQ(offsetof(WsWaveformHeader, field32), 32u);
    EXPECT_EQ(offsetof(WsWaveformHeader, samples), 48u);
    EXPECT_EQ(offsetof(WsObjectTable, release), 2 * sizeof(void*));
    EXPECT_EQ(offsetof(WsObjectTable, resizeArray), 6 * sizeof(void*));
    EXPECT_EQ(offsetof(WsObjectTable, describe), 18 * sizeof(void*));
    EXPECT_EQ(offsetof(WsObjectTable, setTiming), 19 * sizeof(void*));
}

TEST(WsrtWaveform, ArrayOfComplexWaveforms) {
    Object array(WsStandIn_NewWaveformArray());
    ASSERT_EQ(array->table->resizeArray(array.get(), WS_TYPE_COMPLEX, 3, 100), 0);
    WsObject* element = nullptr;
    // Indexes start at 0, so 2 is the last of three elements and 3 is refused below.
    ASSERT_EQ(array->table->getElement(array.get(), 2, &element), 0);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(WsStandIn_SampleCount(element), 100);
    EXPECT_EQ(WsStandIn_TypeCode(element), WS_TYPE_COMPLEX);
    WsWaveformHeader header{};
    ASSERT_EQ(element->table->describe(element, 2, &header), 0);
    static_cast<double*>(header.samples)[199] = 2.0;  // 100 pairs of doubles
    EXPECT_EQ(array->table->getElement(array.get(), 3, &element), WS_STANDIN_ARGUMENT_ERROR);
    // Both counts are valid here, so the refusal comes from the type code 5.
    EXPECT_EQ(array->table->resizeArray(array.get(), 5, 1, 1), WS_STANDIN_ARGUMENT_ERROR);
}

TEST(WsrtWaveform, ReleaseAndTimingAreLogged) {
    Object array(WsStandIn_NewWaveformArray());
    ASSERT_EQ(array->table->resizeArray(array.get(), WS_TYPE_REAL, 2, 4), 0);
    WsObject* element = nullptr;
    ASSERT_EQ(array->table->getElement(array.get(), 1, &element), 0);
    WsWaveformHeader header{};
    header.t0Seconds = -1;
    // The top bit of the unsigned fraction is set, a value that a signed 64-bit field could not
    // hold; together with -1 seconds it shows a mix-up of the two fields or their signs.
    header.t0Fraction = 1ull << 63;
    header.dt = 1e-9;
    ASSERT_EQ(element->table->setTiming(element, &header), 0);
    // The element is still queried after its release, so release must leave it alive. Calls are
    // counted per object: its sibling at index 0 stays at zero.
    element->table->release(element);
    EXPECT_EQ(WsStandIn_CallCount(element, WS_ENTRY_RELEASE), 1);
    EXPECT_EQ(WsStandIn_CallCount(WsStandIn_Element(array.get(), 0), WS_ENTRY_RELEASE), 0);
    uint64_t fraction = 0;
    int64_t seconds = 0;
    double dt = 0.0;
    WsStandIn_Timing(element, &fraction, &seconds, &dt);
    EXPECT_EQ(seconds, -1);
    EXPECT_EQ(fraction, 1ull << 63);
    EXPECT_EQ(dt, 1e-9);
    WsStandInCall call{};
    // The array logged resizeArray and getElement. setTiming and release went through the element
    // and do not appear here.
    ASSERT_EQ(WsStandIn_CallLogSize(array.get()), 2);
    ASSERT_EQ(WsStandIn_CallLogEntry(array.get(), 0, &call), 1);
    EXPECT_EQ(call.entry, WS_ENTRY_RESIZE_ARRAY);
    EXPECT_EQ(call.arguments[0], WS_TYPE_REAL);
    EXPECT_EQ(call.arguments[1], 2);
    EXPECT_EQ(call.arguments[2], 4);
    // Valid entries are 0 and 1, so index 2 is one past the end and yields 0 instead of 1.
    EXPECT_EQ(WsStandIn_CallLogEntry(array.get(), 2, &call), 0);
}

TEST(WsrtWaveform, ScriptedStatusesAnswerTheNextCall) {
    Object waveform(WsStandIn_NewWaveform(WS_TYPE_REAL));
    WsStandIn_ScriptStatus(waveform.get(), WS_ENTRY_RESIZE, -1074135024);
    EXPECT_EQ(waveform->table->resize(waveform.get(), 10), -1074135024);
    EXPECT_EQ(WsStandIn_SampleCount(waveform.get()), 0);  // an error does nothing
    WsStandIn_ScriptStatus(waveform.get(), WS_ENTRY_RESIZE, 42);
    EXPECT_EQ(waveform->table->resize(waveform.get(), 10), 42);
    EXPECT_EQ(WsStandIn_SampleCount(waveform.get()), 10);  // a warning does the work
    // A scripted status serves one call, so this resize succeeds again. The call count of 3
    // includes the resize that failed.
    EXPECT_EQ(waveform->table->resize(waveform.get(), 12), 0);
    EXPECT_EQ(WsStandIn_CallCount(waveform.get(), WS_ENTRY_RESIZE), 3);
}

TEST(WsrtWaveform, ResizeMovesTheStorageAndKeepsTheSamples) {
    Object waveform(WsStandIn_NewWaveform(WS_TYPE_REAL));
    ASSERT_EQ(waveform->table->resize(waveform.get(), 2), 0);
    auto* before = static_cast<double*>(WsStandIn_Samples(waveform.get()));
    before[0] = 3.0;
    before[1] = 4.0;
    ASSERT_EQ(waveform->table->resize(waveform.get(), 3), 0);
    auto* after = static_cast<double*>(WsStandIn_Samples(waveform.get()));
    // The address must change even for growth by one sample. From here on, the old pointer must
    // not be read, so the kept values are compared with literals.
    EXPECT_NE(after, before);
    EXPECT_EQ(after[0], 3.0);
    EXPECT_EQ(after[1], 4.0);
    EXPECT_EQ(after[2], 0.0);
    ASSERT_EQ(waveform->table->resize(waveform.get(), 0), 0);
    // An empty waveform has null storage, yet resizing to zero succeeds; a negative count is an
    // error.
    EXPECT_EQ(WsStandIn_Samples(waveform.get()), nullptr);
    EXPECT_EQ(waveform->table->resize(waveform.get(), -1), WS_STANDIN_ARGUMENT_ERROR);
}

}  // namespace
