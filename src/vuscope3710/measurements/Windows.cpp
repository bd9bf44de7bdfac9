#include "Windows.h"

#include <cmath>

namespace measMath {
namespace {

// One factor f(k) multiplies both w[k] and w[n-k] for k = 1 .. floor((n-1)/2);
// the angle is advanced by adding its step once per k, starting from one step.
// w[0] is handled by the caller; for even n w[n/2] stays as it is.
template <typename Factor>
void applySymmetric(double* w, long n, double step, Factor factor) {
    double angle = step;
    const long last = (n - 1) / 2;
    for (long k = 1; k <= last; ++k) {
        const double f = factor(angle, k);
        w[k] *= f;
        w[n - k] *= f;
        angle += step;
    }
}

// A window written as a0 + a1*c + a2*c*c in c = cos(2*pi*k/n).
long cosineWindow(double* w, long n, double a0, double a1, double a2, double first) {
    if (n <= 0) return kCountNotPositive;
    applySymmetric(w, n, 2.0 * kPi / static_cast<double>(n), [&](double angle, long) {
        const double c = std::cos(angle);
        return a0 + a1 * c + a2 * c * c;
    });
    w[0] *= first;
    return kSuccess;
}

}  // namespace

long hanningWindow(double* w, long n) noexcept {
    if (n <= 0) return kCountNotPositive;
    applySymmetric(w, n, kPi / static_cast<double>(n), [](double angle, long) {
        const double s = std::sin(angle);
        return s * s;
    });
    w[0] *= 0.0;
    return kSuccess;
}

long hammingWindow(double* w, long n) noexcept {
    return cosineWindow(w, n, 0.54, -0.46, 0.0, 0.08);
}

long blackmanWindow(double* w, long n) noexcept {
    // 0.42 - 0.5 cos a + 0.08 cos 2a, rewritten in c = cos a; w[0] gets the
    // value of 0.42 - 0.5 + 0.08 in double arithmetic.
    return cosineWindow(w, n, 0.33999999999999997, -0.5, 0.16, -1.3877787807814457e-17);
}

long flatTopWindow(double* w, long n) noexcept {
    // 0.2810638602 - 0.5208971735 cos a + 0.1980389663 cos 2a, rewritten in c.
    return cosineWindow(w, n, 0.08302489390000001, -0.5208971735, 0.3960779326,
                        -0.041794346999999954);
}

long triangleWindow(double* w, long n) noexcept {
    if (n <= 0) return kCountNotPositive;
    const double half = static_cast<double>(n / 2);
    applySymmetric(w, n, 0.0, [half](double, long k) { return static_cast<double>(k) / half; });
    w[0] = 0.0;
    return kSuccess;
}

}  // namespace measMath
