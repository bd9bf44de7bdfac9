// The current UTC time as the text of a document's time stamp, for instance
// 2024-03-05T14:07:09.
#pragma once

#include <atomic>
#include <ctime>
#include <string>

#include <boost/noncopyable.hpp>

namespace impexp {

class UTCTimeGetterInterface {
  public:
    virtual ~UTCTimeGetterInterface() = default;
    virtual std::string getUTCTime() = 0;
};

class UTCTimeGetter : public UTCTimeGetterInterface, private boost::noncopyable {
  public:
    // Throws std::runtime_error when the system gives no calendar time.
    std::string getUTCTime() override;

    // The stamp of the calendar time t (seconds since 1970-01-01T00:00:00
    // UTC): computed by arithmetic alone (UTC needs no time zone), so that
    // no lock of the C or C++ runtime is taken on the way (a child forked
    // meanwhile would inherit it held). Years of fewer than four digits are
    // padded with zeros.
    static std::string stampOf(std::time_t t);
};

// A seam for tests: called, when set, inside the computation of every stamp
// (a test parks a thread there while another forks).
namespace utctimetesting {
void setStampHook(void (*hook)());
}  // namespace utctimetesting

}  // namespace impexp
