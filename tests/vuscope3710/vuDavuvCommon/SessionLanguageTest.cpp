/*
 * Checks that the language index is read from an attribute of the session, and that an index out
 * of range, an absent attribute or an unknown session all give 0.
 */
#include "vuDavuvCommon/SessionLanguage.h"

#include <gtest/gtest.h>

#ifdef VU_IVI_STANDIN
#include "ivi_standin.h"
#endif

namespace {

TEST(SessionLanguage, ReadsTheHiddenLanguageAttribute) {
#ifndef VU_IVI_STANDIN
    GTEST_SKIP() << "needs the IVI engine stand-in";
#else
    IviStandIn_Reset();
    IviStandIn_SetAttributeViInt32(7, vuscopecommon::kLanguageAttribute, 3);
    IviStandIn_SetAttributeViInt32(8, vuscopecommon::kLanguageAttribute, 9);
    // Session 9 exists but holds a different attribute, so its value 2 must not be taken for the
    // language.
    IviStandIn_SetAttributeViInt32(9, 1150001, 2);
    EXPECT_EQ(vuscopecommon::getSessionLanguage(7), 3u);
    EXPECT_EQ(vuscopecommon::getSessionLanguage(8), 0u);   // unknown index: English
    EXPECT_EQ(vuscopecommon::getSessionLanguage(9), 0u);   // no language attribute
    EXPECT_EQ(vuscopecommon::getSessionLanguage(42), 0u);  // no such session
    IviStandIn_Reset();
#endif
}

}  // namespace
