/*
 * Evaluates at x the polynomial through n points by Neville's algorithm, starting from the nearest
 * point's value and adding one correction per order. polyInterpolate supplies the two working
 * arrays of n values that polyInterpolateWith overwrites.
 */
#include "PolyInterpolate.h"

#include <cmath>

#include "ScratchArray.h"

namespace measMath {

long polyInterpolateWith(const double* xa, const double* ya, long n, double x, double* y,
                         double* dy, double* c, double* d) noexcept {
    if (n <= 0) return kCountNotPositive;
    long ns = 0;
    double nearest = std::fabs(x - xa[0]);
    for (long i = 0; i < n; ++i) {
        const double distance = std::fabs(x - xa[i]);
        if (distance < nearest) {
            ns = i;
            nearest = distance;
        }
        c[i] = ya[i];
        d[i] = ya[i];
    }
    *y = ya[ns];
    --ns;
    double correction = 0.0;
    for (long m = 1; m < n; ++m) {
        for (long i = 0; i < n - m; ++i) {
            // Equal abscissae would divide by zero below. On this return *y has already been
            // written, but *dy has not.
            if (xa[i] == xa[i + m]) return kEqualAbscissae;
            const double w = c[i + 1] - d[i];
            const double den = w / (xa[i] - xa[i + m]);
            d[i] = (xa[i + m] - x) * den;
            c[i] = (xa[i] - x) * den;
        }
        // Keeps the path near the middle of the tableau. With n = 3 and point 1 nearest, ns starts
        // at 0: m = 1 tests 2 < 2 and takes d[0], then m = 2 tests 0 < 1 and takes c[0]. At ns =
        // -1 the test always holds, so d[-1] is never read.
        if (2 * (ns + 1) < n - m) {
            correction = c[ns + 1];
        } else {
            correction = d[ns];
            --ns;
        }
        *y += correction;
    }
    *dy = correction;
    return kSuccess;
}

long polyInterpolate(const double* xa, const double* ya, long n, double x, double* y,
                     double* dy) noexcept {
    if (n <= 0) return kCountNotPositive;
    ScratchArray c(n);
    if (!c.ok()) return kAllocationFailed;
    ScratchArray d(n);
    if (!d.ok()) return kAllocationFailed;
    return polyInterpolateWith(xa, ya, n, x, y, dy, c.get(), d.get());
}

}  // namespace measMath
