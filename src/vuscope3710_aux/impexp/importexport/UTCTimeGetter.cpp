#include "impexp/importexport/UTCTimeGetter.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace impexp {

namespace {

std::atomic<void (*)()> stampHook{nullptr};

constexpr int64_t kSecondsPerDay = 86400;

// The floor of a / b, for b > 0.
constexpr int64_t floorDivide(int64_t a, int64_t b) {
    return a / b - (a % b < 0 ? 1 : 0);
}

struct CivilDate {
    int64_t year;
    unsigned month;  // 1 to 12
    unsigned day;    // 1 to 31
};

// The proleptic Gregorian date of the day that lies days after 1970-01-01.
// The calendar repeats every 400 years (146097 days); counted from
// 0000-03-01, so that the leap day ends each year of the count.
constexpr CivilDate civilFromDays(int64_t days) {
    days += 719468;  // days from 0000-03-01 to 1970-01-01
    const int64_t era = floorDivide(days, 146097);
    const int64_t dayOfEra = days - era * 146097;                                   // 0 to 146096
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;  // 0 to 399
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 to 11, from March
    const auto day = static_cast<unsigned>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const auto month = static_cast<unsigned>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

static_assert(civilFromDays(0).year == 1970 && civilFromDays(0).month == 1 &&
              civilFromDays(0).day == 1);
static_assert(civilFromDays(11016).month == 2 && civilFromDays(11016).day == 29);  // 2000

}  // namespace

std::string UTCTimeGetter::getUTCTime() {
    const std::time_t now = std::time(nullptr);
    if (now == static_cast<std::time_t>(-1)) {
        throw std::runtime_error("the system gave no calendar time");
    }
    return stampOf(now);
}

std::string UTCTimeGetter::stampOf(std::time_t t) {
    if (auto* hook = stampHook.load()) hook();
    const auto seconds = static_cast<int64_t>(t);
    const int64_t days = floorDivide(seconds, kSecondsPerDay);
    const int64_t ofDay = seconds - days * kSecondsPerDay;
    const CivilDate date = civilFromDays(days);
    // 40 bytes hold any year of a 64-bit time.
    char text[48];
    const int length = std::snprintf(
        text, sizeof text, "%04lld-%02u-%02uT%02d:%02d:%02d", static_cast<long long>(date.year),
        date.month, date.day, static_cast<int>(ofDay / 3600), static_cast<int>(ofDay / 60 % 60),
        static_cast<int>(ofDay % 60));
    return std::string(text, static_cast<size_t>(length));
}

namespace utctimetesting {

void setStampHook(void (*hook)()) {
    stampHook.store(hook);
}

}  // namespace utctimetesting

}  // namespace impexp
