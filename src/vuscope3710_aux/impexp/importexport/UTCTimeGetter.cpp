#include "impexp/importexport/UTCTimeGetter.h"

#include <ctime>
#include <stdexcept>

#include <boost/date_time/posix_time/posix_time.hpp>

namespace impexp {

std::string UTCTimeGetter::getUTCTime() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    if (gmtime_r(&now, &utc) == nullptr) {
        throw std::runtime_error("could not convert calendar time to UTC time");
    }
    return boost::posix_time::to_iso_extended_string(boost::posix_time::ptime_from_tm(utc));
}

}  // namespace impexp
