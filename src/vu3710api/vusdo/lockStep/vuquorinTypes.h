// Enumerations of the synchronisation library's interface that the session
// keeps as attribute values.
#pragma once

#include <cstdint>

// Trigger edge of the synchronisation library; the session uses only 0.
enum vuquorin_Edge : int32_t { vuquorin_Edge_Default = 0 };

// Trigger kinds of the synchronisation library, named after the session
// trigger types they correspond to.
enum vuquorin_TriggerType : int32_t {
    vuquorin_TriggerType_Window = 0,
    vuquorin_TriggerType_Edge = 1,
    vuquorin_TriggerType_Digital = 2,
    vuquorin_TriggerType_Immediate = 4,
    vuquorin_TriggerType_Software = 5,
    vuquorin_TriggerType_Video = 6,
};
