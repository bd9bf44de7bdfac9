// The scope driver's enumerations that serve as attribute value types. Each is
// a 32-bit signed type read and written through the int public face.
#pragma once

#include <cstdint>

namespace vusdo {

// 0 while an acquisition is in progress; 1 when it is complete or none runs.
enum class AcquisitionStatus : int32_t { InProgress = 0, Complete = 1 };

enum class FetchRelativeTo : int32_t {
    ReadPointer = 388,
    Pretrigger = 477,
    Now = 481,
    Start = 482,
    Trigger = 483,
};

// Sample widths of the fetch strategy: 8-, 16-, 32-bit integers or scaled doubles.
enum class FetchDataType : int32_t { Int8 = 1, Int16 = 2, Int32 = 4, Scaled = 8 };

enum class FetchRecordMode : int32_t { Default = 0 };

enum class RisMethod : int32_t {
    ExactNumAverages = 1,
    MinNumAverages = 2,
    Incomplete = 3,
    LimitBinWidth = 5,
};

enum class VerticalCoupling : int32_t { AC = 0, DC = 1, Ground = 2 };

enum class ChannelTerminalConfiguration : int32_t {
    SingleEnded = 0,
    UnbalancedDifferential = 1,
    Differential = 2,
};

enum class CableSenseMode : int32_t { Disabled = 0, OnDemand = 1 };

enum class TriggerType : int32_t {
    Edge = 1,
    Width = 2,
    Runt = 3,
    Glitch = 4,
    Video = 5,
    Immediate = 6,
    Hysteresis = 1001,
    Digital = 1002,
    Window = 1003,
    Software = 1004,
};

// Either stands for both polarities (the slope of an "either" pulse polarity).
enum class TriggerSlope : int32_t { Negative = 0, Positive = 1, Either = 3 };

enum class TriggerCoupling : int32_t {
    AC = 0,
    DC = 1,
    HfReject = 3,
    LfReject = 4,
    AcPlusHfReject = 1001,
};

// Either fires on entering and on leaving the window.
enum class TriggerWindowMode : int32_t { Entering = 0, Leaving = 1, Either = 2 };

enum class TriggerModifier : int32_t { None = 1, AutoTrigger = 2 };

enum class GlitchCondition : int32_t { LessThan = 1, GreaterThan = 2 };

enum class GlitchPolarity : int32_t { Positive = 1, Negative = 2, Either = 3 };

enum class WidthCondition : int32_t { Within = 1, Outside = 2 };

enum class WidthPolarity : int32_t { Positive = 1, Negative = 2, Either = 3 };

enum class RuntPolarity : int32_t { Positive = 1, Negative = 2, Either = 3 };

enum class RuntTimeCondition : int32_t { None = 0, Within = 1, Outside = 2 };

enum class TvTriggerEvent : int32_t {
    Field1 = 1,
    Field2 = 2,
    AnyField = 3,
    AnyLine = 4,
    LineNumber = 5,
};

// Video standards; the progressive and interlaced formats are named by lines,
// scan kind and frame rate.
enum class TvTriggerSignalFormat : int32_t {
    MNtsc = 1,
    BgPal = 2,
    Secam = 3,
    MPal = 1001,
    Interlaced480At59_94 = 1010,
    Interlaced480At60 = 1011,
    Progressive480At59_94 = 1015,
    Progressive480At60 = 1016,
    Interlaced576At50 = 1020,
    Progressive576At50 = 1025,
    Progressive720At50 = 1031,
    Progressive720At59_94 = 1032,
    Progressive720At60 = 1033,
    Interlaced1080At50 = 1040,
    Interlaced1080At59_94 = 1041,
    Interlaced1080At60 = 1042,
    Progressive1080At24 = 1045,
};

enum class TvTriggerPolarity : int32_t { Positive = 1, Negative = 2 };

enum class AcquisitionType : int32_t { Normal = 0, FlexRes = 1001, Ddc = 1002 };

// Only the read-only default is defined.
enum class SampleMode : int32_t { Default = 0 };

// The calibration signals the device's verify accepts; 5 is the default.
enum class CalSignal : int32_t { Alternate = 2, Default = 5 };

// Clock source and export terminals; only value nodes hold them. Their names
// are in ClockingTerminalNames.h.
enum class ClockingTerminal : int32_t {
    NoSource = 1,
    InternalTimebase = 2,
    PxiClk = 3,
    ClkIn = 4,
    ClkOut = 5,
    PxieDstarA = 6,
    Aux0ClkIn = 7,
    Aux0ClkOut = 8,
    OnboardConfigurableRateClk = 9,
};

}  // namespace vusdo
