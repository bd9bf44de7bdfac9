#include "ArrayMeasurements.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "ArrayKernels.h"
#include "MeasStatus.h"
#include "RangeFlagsWatch.h"
#include "RecordScale.h"
#include "measContext.h"
#include "measLib.h"

using namespace measLibStatus;

double measDirectWriter::getValue() {
    baseMeas::getValue();
    computed = false;
    return 1.0;
}

uint32_t measDirectWriter::startResult(uint32_t m, double firstX, double increment) const {
    measArray& r = result();
    r.firstX = firstX;
    r.increment = increment;
    r.count = std::min(m, r.capacity);
    return r.data != nullptr ? r.count : 0;
}

double measElementWise::compute(const double* x, uint32_t n, double increment, double firstX) {
    const uint32_t count = startResult(n, firstX, increment);
    double* out = result().data;
    // The settings stay put while a record is taken: read them once.
    const measSettings& taken = settings();
    for (uint32_t i = 0; i < count; ++i) out[i] = op_(x[i], taken);
    return 1.0;
}

double measWindow::compute(const double* x, uint32_t n, double increment, double firstX) {
    const uint32_t count = startResult(n, firstX, increment);
    if (count == 0) return 1.0;
    double* out = result().data;
    std::copy_n(x, count, out);
    const long kernel = kernel_(out, count);
    if (kernel != 0) return fail(mapKernelStatus(kernel));
    return 1.0;
}

int32_t measDirectWriter::innerRefusal(uint32_t n) {
    // Two samples have no inner one: no value is left.
    return n < 3 ? kNoSamples : kSuccess;
}

uint32_t measDirectWriter::startInnerResult(uint32_t n, double firstX, double increment) const {
    if (const int32_t code = innerRefusal(n)) {
        startResult(0, firstX + increment, increment);
        fail(code);
        return 0;
    }
    return startResult(n - 2, firstX + increment, increment);
}

namespace {

// out[i] := (x[i + 2] − x[i]) / step for m values; false when a quotient of
// finite samples may be beyond the range (those of non-finite samples are
// the same taken in halves). The plain loop, reading and writing the record
// once (it vectorises); the overflow, division by zero and invalid flags
// (the caller's kept) tell whether any quotient left the range, at a cost
// that does not grow with the record.
bool centralDifferences(const double* x, double* out, uint32_t m, double step) {
    measMath::RangeFlagsWatch watch;
    for (uint32_t i = 0; i < m; ++i) out[i] = (x[i + 2] - x[i]) / step;
    return !watch.end();
}

}  // namespace

double measDerivative::compute(const double* x, uint32_t n, double increment, double firstX) {
    const uint32_t count = startInnerResult(n, firstX, increment);
    double* out = result().data;
    // A difference beyond the range is taken again in halves (the result
    // lies apart from the record).
    if (!centralDifferences(x, out, count, 2 * increment))
        for (uint32_t i = 0; i < count; ++i)
            if (!(std::fabs(out[i]) <= DBL_MAX)) out[i] = (0.5 * x[i + 2] - 0.5 * x[i]) / increment;
    return 1.0;
}

double measArrayIntegral::compute(const double* x, uint32_t n, double increment, double firstX) {
    const uint32_t count = startInnerResult(n, firstX, increment);
    if (status() != 0 || result().data == nullptr) return 1.0;
    double* out = result().data;
    const long plain = measMath::integrate(x + 1, count, out, increment, x[0], x[count + 1]);
    if (plain != 0) return fail(mapKernelStatus(plain));
    // A record at either end of the range is integrated again at a scale
    // near 1, in the result itself. An overflow leaves every later value
    // non-finite: from the first of them on, continuing from the plain value
    // before it, so that a value whose sum holds no sample beyond the range
    // is the plain one, bit for bit, and a later one lies within the bound
    // of a running sum of its terms. A small record leaves every value
    // small (its steps may have vanished): all of them.
    const auto large = [&](uint32_t k) { return !(std::fabs(out[k]) < measScale::kSmallResult); };
    const bool overflowed = !(std::fabs(out[count - 1]) <= DBL_MAX);
    if (!overflowed && (large(0) || large(count / 2) || large(count - 1))) return 1.0;
    const measScale::RecordScale scale =
        measScale::RecordScale::forExtremeMagnitude(measScale::largestMagnitude(x, count + 2));
    if (!scale.scales()) return 1.0;
    uint32_t from = 0;
    if (overflowed)
        while (std::fabs(out[from]) <= DBL_MAX) ++from;
    const uint32_t tail = count - from;
    double* again = out + from;
    for (uint32_t i = 0; i < tail; ++i) again[i] = scale.down(x[from + 1 + i]);
    const long kernel = measMath::integrate(again, tail, again, increment, scale.down(x[from]),
                                            scale.down(x[count + 1]));
    if (kernel != 0) return fail(mapKernelStatus(kernel));
    if (from > 0) {
        const double before = scale.down(out[from - 1]);
        for (uint32_t i = 0; i < tail; ++i) again[i] += before;
    }
    scale.scaleUp(again, tail);
    return 1.0;
}

double measImpulse::compute(const double*, uint32_t n, double, double) {
    const uint32_t count = startResult(n, 0.0, 1.0);
    double* out = result().data;
    std::fill_n(out, count, 0.0);
    if (count >= 1) out[0] = 1.0;
    context->impulseMode = true;
    return 1.0;
}

int32_t measChannelArithmetic::recordRefusal(uint32_t) {
    measLib* partner = settings().partner;
    if (partner == nullptr) return kPartnerIsSelf;
    uint32_t count = 0;
    double firstX = 0, increment = 0;
    const int32_t code = partner->computeArray(4000, 0, nullptr, &count, &firstX, &increment);
    if (code != 0) context->partnerRefused = true;
    return code;
}

double measChannelArithmetic::compute(const double* x, uint32_t n, double increment,
                                      double firstX) {
    measLib* partner = settings().partner;
    if (partner == nullptr) return fail(kPartnerIsSelf);
    std::unique_ptr<double[]> q(new (std::nothrow) double[n]);
    if (!q) return fail(kOutOfMemory);
    std::fill_n(q.get(), n, 0.0);
    uint32_t partnerCount = 0;
    double partnerFirstX = 0, partnerIncrement = 0;
    const int32_t code =
        partner->computeArray(4000, n, q.get(), &partnerCount, &partnerFirstX, &partnerIncrement);
    if (code != 0) {
        context->partnerRefused = true;
        return fail(code);
    }
    const uint32_t count = startResult(n, firstX, increment);
    double* out = result().data;
    for (uint32_t i = 0; i < count; ++i) out[i] = op_(x[i], q[i]);
    return 1.0;
}
