// One session of the IVI engine stand-in per fuzz program, made at first use,
// with the driver's language attribute (English) and the given channels.
#pragma once

#include <cstdlib>

#include "ivi.h"
#include "vuDavuvCommon/SessionLanguage.h"

#ifdef VU_IVI_STANDIN
#include "ivi_standin.h"
#endif

inline ViSession fuzzDriverSession(const char* channels) {
    static const ViSession vi = [channels] {
        ViSession made = 0;
        if (Ivi_SpecificDriverNew("vuDavuv", "", &made) != VI_SUCCESS) std::abort();
        if (channels != nullptr &&
            Ivi_BuildChannelTable(made, channels, VI_FALSE, VI_NULL) != VI_SUCCESS) {
            std::abort();
        }
#ifdef VU_IVI_STANDIN
        IviStandIn_SetAttributeViInt32(made, vuscopecommon::kLanguageAttribute, 0);
#endif
        return made;
    }();
    return vi;
}
