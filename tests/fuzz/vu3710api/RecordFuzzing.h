// Shared body of the calibration-record fuzz targets: reads one record from
// arbitrary bytes. Only the reader's documented failures may come out (archive
// exceptions for format errors, vuerr exceptions for revision checks); any
// other exception aborts. A record that loads is written again in canonical
// form, and reading that back must give the same canonical bytes.
#pragma once

#include <boost/archive/archive_exception.hpp>

#include <cstdint>
#include <cstdlib>
#include <span>

#include "support/status/Exception.h"
#include "vu3710api/vuUmbraCalData/CalBlobWriter.h"
#include "vuUmbraCalData/LoadRecordFromBlob.h"

namespace vufuzz {

template <typename Record, typename Write>
void fuzzRecord(const uint8_t* data, size_t size, Write write) {
    Record record;
    try {
        vuUmbraCalData::loadRecordFromBlob(std::span<const uint8_t>(data, size), record);
    } catch (const boost::archive::archive_exception&) {
        return;
    } catch (const vuerr::ExceptionBase&) {
        return;
    }
    const vutest::cal::Bytes canonical = write(record);
    Record again;
    vuUmbraCalData::loadRecordFromBlob(canonical, again);
    if (write(again) != canonical) std::abort();
}

}  // namespace vufuzz
