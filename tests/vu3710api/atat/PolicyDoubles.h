// Test doubles for attribute policies: a range and a setter that log their
// calls and can be told to fail.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "atat/attributes/Setter.h"
#include "atat/ranges/Range.h"

namespace atat_test {

using CallLog = std::vector<std::string>;

template <typename T>
class LoggingRange : public atat::Range<T> {
  public:
    explicit LoggingRange(CallLog& log) : log_(log) {}
    T coerce(const T& value) override {
        // Logged before the throw, so a failing call shows in the log too.
        log_.push_back("coerce");
        if (failCoerce) throw std::runtime_error("coerce failed");
        return value;
    }
    // Leaves no log entry, so comparisons do not disturb the expected call order.
    bool equals(const T& a, const T& b) override { return a == b; }

    bool failCoerce = false;

  private:
    // Held by reference: the log must outlive the double, and one log given to a range and a
    // setter shows the order of calls across both.
    CallLog& log_;
};

template <typename T>
class LoggingSetter : public atat::Setter<T> {
  public:
    explicit LoggingSetter(CallLog& log) : log_(log) {}
    // The attribute passed in is ignored. Only preSet and postSet can be told to fail; the reset
    // hooks just log.
    void preSet(iattr::AttributeInterface<T>&) override { hook("preSet", failPreSet); }
    void preReset(iattr::AttributeInterface<T>&) override { hook("preReset", false); }
    void postSet(iattr::AttributeInterface<T>&) override { hook("postSet", failPostSet); }
    void postReset(iattr::AttributeInterface<T>&) override { hook("postReset", false); }

    bool failPreSet = false;
    bool failPostSet = false;

  private:
    void hook(const char* name, bool fail) {
        log_.push_back(name);
        if (fail) throw std::runtime_error(std::string(name) + " failed");
    }
    CallLog& log_;
};

}  // namespace atat_test
