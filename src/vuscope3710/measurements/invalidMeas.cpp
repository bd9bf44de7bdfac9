/*
 * Refuses use by setting or returning kNotSupported without reading a sample: getValue and
 * evaluate answer 1.0 without reaching compute, and recordRefusal leaves the status as it is.
 */
#include "invalidMeas.h"

#include "MeasStatus.h"

int32_t invalidMeas::addDependency(int32_t, baseMeas*) {
    status() = measLibStatus::kNotSupported;
    return status();
}

double invalidMeas::getValue() {
    status() = measLibStatus::kNotSupported;
    return 1.0;
}

double invalidMeas::evaluate(uint32_t, double*, uint32_t*, double*, double*) {
    status() = measLibStatus::kNotSupported;
    return 1.0;
}

int32_t invalidMeas::recordRefusal(uint32_t) {
    return measLibStatus::kNotSupported;
}

double invalidMeas::compute(const double*, uint32_t, double, double) { return 1.0; }
