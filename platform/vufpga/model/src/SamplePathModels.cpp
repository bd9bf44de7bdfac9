/*
 * Builds the sample-path models and attaches their register blocks to the bus at the bases the
 * discovery table gives.
 */
#include "vufpgamodel/SamplePathModels.h"

#include <cstdint>

#include "vufpgamodel/BusEngine.h"
#include "vufpgamodel/CpldModel.h"
#include "vufpgamodel/DiscoveryTable.h"

namespace vufpgamodel {

namespace {

void attachAt(BusEngine& bus, uint64_t space, uint64_t size, std::shared_ptr<iBlock> block) {
    // A block whose space has no entry is left off the bus without an error, though attach() still
    // returns its model.
    if (const SubsystemEntry* entry = bus.discovery().table().find(space, 0)) {
        bus.attach(static_cast<uint8_t>(DiscoveryTable::kBoardTarget), entry->base, size,
                   std::move(block));
    }
}

}  // namespace

SamplePathModels SamplePathModels::attach(BusEngine& bus, const CpldModel& cpld) {
    SamplePathModels models;
    models.adc = std::make_shared<AdcModel>(&cpld);
    models.digitalCorrection = std::make_shared<DigitalCorrectionModel>();
    models.interleavingCorrection = std::make_shared<InterleavingCorrectionModel>();
    models.equalization = std::make_shared<EqualizationModel>();
    attachAt(bus, 504, AdcModel::kWindowRegisters, models.adc);
    // The ADC model appears on the bus twice: its window registers under 504 and a single select
    // register under 510.
    attachAt(bus, 510, 1, models.adc->selectRegister());
    attachAt(bus, 550, DigitalCorrectionModel::kRegisters, models.digitalCorrection);
    attachAt(bus, 514, InterleavingCorrectionModel::kRegisters, models.interleavingCorrection);
    attachAt(bus, 513, EqualizationModel::kRegisters, models.equalization);
    return models;
}

}  // namespace vufpgamodel
