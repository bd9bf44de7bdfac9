/*
 * Both computations ignore the samples passed in and work from dependency values alone.
 */
#include "GenericMeasurements.h"

#include "MeasStatus.h"

double measExploiter::compute(const double*, uint32_t, double, double) {
    // Runs before value is read; the call's own result is dropped.
    dependency(61)->getValue();
    return value;
}

double measDifference::compute(const double*, uint32_t, double, double) {
    const double minuend = dependency(62)->getValue();
    const double subtrahend = dependency(63)->getValue();
    // Ends of 1e308 and -1e308 overflow to infinity here.
    return minuend - subtrahend;
}

double measDifference::minuend() { return dependency(62)->getValue(); }
