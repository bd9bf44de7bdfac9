// The blocks of the sample path in the board model: the ADC behind spaces 504
// and 510, the digital correction (550), the interleaving offset correction
// (514) and the equalization filter (513), attached where the discovery table
// places them.
#pragma once

#include <memory>

#include "vufpgamodel/AdcModel.h"
#include "vufpgamodel/DigitalCorrectionModel.h"
#include "vufpgamodel/EqualizationModel.h"
#include "vufpgamodel/InterleavingCorrectionModel.h"

namespace vufpgamodel {

class BusEngine;
class CpldModel;

struct SamplePathModels {
    // Fresh blocks at the bases of their spaces on bus (cpld routes the ADC's
    // serial link and outlives the models).
    static SamplePathModels attach(BusEngine& bus, const CpldModel& cpld);

    std::shared_ptr<AdcModel> adc;
    std::shared_ptr<DigitalCorrectionModel> digitalCorrection;
    std::shared_ptr<InterleavingCorrectionModel> interleavingCorrection;
    std::shared_ptr<EqualizationModel> equalization;
};

}  // namespace vufpgamodel
