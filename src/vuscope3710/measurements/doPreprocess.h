// The runner of a library's processing steps (id 500): each step's result
// replaces the samples, under the settings the step was added with.
#pragma once

#include "baseMeas.h"

class doPreprocess : public baseMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};
