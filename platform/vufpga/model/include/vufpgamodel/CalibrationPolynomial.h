// The calibration polynomials a board holds (c0 + c1 x + c2 x^2 + ...) and
// their inverse on an interval where they are monotonic, for the blocks whose
// behaviour a device calibration describes.
#pragma once

#include <vector>

namespace vufpgamodel {

// c[0] + c[1] x + ...; no coefficients give 0.
double evaluatePolynomial(const std::vector<double>& coefficients, double x);

// The x in [low, high] at which the polynomial, monotonic there, takes value;
// low or high when value lies beyond the polynomial's value at that end.
double solvePolynomial(const std::vector<double>& coefficients, double value, double low,
                       double high);

}  // namespace vufpgamodel
