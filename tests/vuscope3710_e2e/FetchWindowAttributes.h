// The fetch window of a driver session: the reference point, the offset from
// it and the records a fetch takes; a failing write fails the test (call
// through ASSERT_NO_FATAL_FAILURE).
#pragma once

#include <gtest/gtest.h>

#include "SessionErrorText.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"

inline void setFetchWindow(ViSession vi, ViInt32 relativeTo, ViInt64 offset, ViInt64 first,
                           ViInt64 records) {
    ASSERT_EQ(vuDavuv3710_SetAttributeViInt32(vi, "", VUSCOPE_ATTR_FETCH_RELATIVE_TO, relativeTo), 0)
        << errorText(vi);
    ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_OFFSET, offset), 0)
        << errorText(vi);
    ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_RECORD_NUMBER, first), 0)
        << errorText(vi);
    ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_NUM_RECORDS, records), 0)
        << errorText(vi);
}
