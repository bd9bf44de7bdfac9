// The input checks run before every computation of a measurement library.
#pragma once

#include <cstdint>

class measArray;
struct measSettings;

// The code of the first failing rule (7, 10, 8, 32, 41, 35, 36, 42, 43, 11,
// 9, 39, then 13 of validateMeasLimits), else 0. Integer fields compare as
// unsigned values.
int32_t validateMeasInputs(const measArray& samples, const measSettings& settings);
// The same for a record of count samples at increment (one not fetched among them).
int32_t validateMeasInputs(uint32_t count, double increment, const measSettings& settings);

// The checks of a processing step: the samples it receives (7, 10), then only
// the settings that step's computation reads, with the objects it depends on
// (the histogram step its size, the interpolation its order and factor, the
// filters their order, taps, type and transient). A step that is not one of
// the array measurements gets every check of validateMeasInputs.
int32_t validateStepInputs(uint32_t id, const measArray& samples, const measSettings& settings);
int32_t validateStepInputs(uint32_t id, uint32_t count, double increment,
                           const measSettings& settings);

// 13 when a size or order setting exceeds the limit the driver states for its
// attribute (a negative integer exceeds it), else 0.
int32_t validateMeasLimits(const measSettings& settings);
