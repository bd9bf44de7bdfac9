#include "vufpgamodel/CalibrationPolynomial.h"

namespace vufpgamodel {

double evaluatePolynomial(const std::vector<double>& coefficients, double x) {
    double value = 0.0;
    for (auto it = coefficients.rbegin(); it != coefficients.rend(); ++it) value = value * x + *it;
    return value;
}

double solvePolynomial(const std::vector<double>& coefficients, double value, double low,
                       double high) {
    const bool rising = evaluatePolynomial(coefficients, high) >= evaluatePolynomial(coefficients, low);
    // Bisection: the value lies at or above the polynomial at low, below it
    // at high (mirrored for a falling polynomial). Enough halvings to reach
    // the resolution of a double.
    for (int i = 0; i < 200 && low < high; ++i) {
        const double middle = low + (high - low) / 2;
        if (middle <= low || middle >= high) break;
        const bool below = evaluatePolynomial(coefficients, middle) < value;
        if (below == rising) {
            low = middle;
        } else {
            high = middle;
        }
    }
    const double atLow = evaluatePolynomial(coefficients, low) - value;
    const double atHigh = evaluatePolynomial(coefficients, high) - value;
    return (atLow < 0 ? -atLow : atLow) <= (atHigh < 0 ? -atHigh : atHigh) ? low : high;
}

}  // namespace vufpgamodel
