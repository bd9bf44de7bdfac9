// A closed range of doubles, lower bound first: vertical and trigger ranges in
// volts, clock rate ranges in hertz. Value nodes hold it by value; an unwritten
// node reads [0, 0].
#pragma once

namespace vusdo {

struct Interval {
    double minimum = 0.0;
    double maximum = 0.0;

    friend bool operator==(const Interval&, const Interval&) = default;
};

}  // namespace vusdo
