// The placeholder answer of a library for an unregistered id or a missing
// dependency: every use sets status 6 (measurement not supported).
#pragma once

#include "baseMeas.h"

class invalidMeas : public baseMeas {
  public:
    int32_t addDependency(int32_t key, baseMeas* object) override;
    double getValue() override;
    double evaluate(uint32_t capacity, double* buffer, uint32_t* outCount, double* outFirstX,
                    double* outIncrement) override;
    int32_t recordRefusal(uint32_t n) override;
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};
