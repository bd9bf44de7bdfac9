#include "measArrayAverage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "MeasStatus.h"
#include "NonFiniteBit.h"
#include "measContext.h"

namespace {

// a[i] += (x[i] − a[i]) / waveforms for n samples, except where the
// difference is beyond the range: such a sample keeps its value (a zero may
// turn +0, which the non-finite x[i] it faces then outweighs). Whether every
// difference was finite. The loop vectorises.
bool addPlainly(double* a, const double* x, uint32_t n, double waveforms) {
    uint64_t marks = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const double d = x[i] - a[i];
        const uint64_t mark = measMath::nonFiniteMark(d);
        marks |= mark;
        // All ones where d is finite, zero where it is not: the step then is +0.
        const uint64_t keep = (mark >> 63) - 1;
        a[i] += std::bit_cast<double>(std::bit_cast<uint64_t>(d / waveforms) & keep);
    }
    return !measMath::anyNonFinite(marks);
}

// After addPlainly: a[i] += (x[i] − a[i]) / waveforms taken in halves where
// the difference is beyond the range. A sample addPlainly moved lies between
// its former value and x[i], so its difference stays finite and it is left.
void addInHalves(double* a, const double* x, uint32_t n, double waveforms) {
    for (uint32_t i = 0; i < n; ++i)
        if (!std::isfinite(x[i] - a[i])) a[i] += (0.5 * x[i] - 0.5 * a[i]) / (0.5 * waveforms);
}

}  // namespace

uint32_t measArrayAverage::outputLength(uint32_t n) { return value != 0 ? array.count : n; }

double measArrayAverage::outputIncrement(uint32_t, double increment) {
    return value != 0 ? array.increment : increment;
}

void measArrayAverage::resetStats() {
    baseArrayMeas::resetStats();
    records_.keepOnly(context->recordKey);
    before_ = Record{};
    beforeCount_ = 0.0;
    rebuild();
    computed = false;
}

int32_t measArrayAverage::add(const double* x, uint32_t n, double firstX, double increment) {
    const double k = value;
    if (k == 0) {
        if (array.allocate(n) != 0) return measLibStatus::kOutOfMemory;  // nothing averaged
        array.count = n;
        array.firstX = firstX;
        array.increment = increment;
        std::fill_n(array.data, n, 0.0);
    }
    const uint32_t count = std::min(n, array.count);
    array.count = count;
    if (!addPlainly(array.data, x, count, k + 1)) addInHalves(array.data, x, count, k + 1);
    value = k + 1;
    return measLibStatus::kSuccess;
}

void measArrayAverage::rebuild() {
    value = 0.0;
    array.count = 0;
    if (beforeCount_ != 0) {
        const uint32_t n = static_cast<uint32_t>(before_.values.size());
        if (array.allocate(n) != 0) {
            fail(measLibStatus::kOutOfMemory);
            return;
        }
        std::copy_n(before_.values.data(), n, array.data);
        array.count = n;
        array.firstX = before_.firstX;
        array.increment = before_.increment;
        value = beforeCount_;
    }
    for (const auto& entry : records_.entries()) {
        const Record& r = entry.contribution;
        if (const int32_t code = add(r.values.data(), static_cast<uint32_t>(r.values.size()), r.firstX,
                                     r.increment)) {
            fail(code);
            return;
        }
    }
}

double measArrayAverage::compute(const double* x, uint32_t n, double increment, double firstX) {
    // As a step it takes its record while the steps run; a request of it
    // answers the average the steps hold.
    if (!context->stepsRunning && context->isStep(this)) return value;
    const measRecordKey& key = context->recordKey;
    auto* entry = records_.find(key);
    if (entry != nullptr && entry->input == context->inputGeneration) return value;
    try {
        if (entry != nullptr) {
            entry->input = context->inputGeneration;
            Record& r = entry->contribution;
            if (r.values.size() == n && std::memcmp(x, r.values.data(), sizeof(double) * n) == 0 && r.firstX == firstX &&
                r.increment == increment)
                return value;
            r.values.assign(x, x + n);
            r.firstX = firstX;
            r.increment = increment;
            rebuild();
            return value;
        }
        if (records_.otherAcquisition(key)) {
            before_.values.assign(array.data, array.data + (value != 0 ? array.count : 0));
            before_.firstX = array.firstX;
            before_.increment = array.increment;
            beforeCount_ = value;
            records_.start(key);
        }
        records_.append(key, context->inputGeneration, Record{std::vector<double>(x, x + n), firstX, increment});
    } catch (const std::bad_alloc&) {
        fail(measLibStatus::kOutOfMemory);
        return value;
    }
    if (const int32_t code = add(x, n, firstX, increment)) fail(code);
    return value;
}
