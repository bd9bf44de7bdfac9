// Test rig of the acquisition engine's parts on the board model: the FPGA
// register bus of FpgaBusTest, an acquisition engine model on the board, the
// engine's register window found through the discovery table, and the status
// and fetch FIFOs opened by name as the facade opens them. The engine's waits
// run on the bus rig's test clock: each poll lets a millisecond of test time
// pass, so time-outs end without pausing (the model answers at once, and its
// acquisitions advance as the engine polls).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "vu3710api/vuifw/FpgaTestRig.h"
#include "vufpgamodel/AcquisitionModel.h"
#include "vuifw/SubsystemMap.h"
#include "vuisl/FifoFpgaHw.h"
#include "vumrecacq/CommandControl.h"
#include "vumrecacq/HWSettings.h"

namespace vumrecacq_test {

using vufpgamodel::AcquisitionModel;

class EngineModelTest : public vutest::FpgaBusTest {
  protected:
    static constexpr int32_t kStatusFifoType = 44;
    static constexpr int32_t kFetchFifoType = 38;

    // Puts the engine on the board and finds its window and FIFOs.
    void install(const AcquisitionModel::Traits& traits = AcquisitionModel::Traits{},
                 AcquisitionModel::Mode mode = AcquisitionModel::Mode::kRunning) {
        model = AcquisitionModel::install(*board, traits, mode);
        map = std::make_unique<vuifw::SubsystemMap>(bus, status);
        ASSERT_EQ(status.code, 0);
        boardContext = map->getContext(0, status)->findSubsystem(2000, 0, status);
        window = boardContext->findSubsystem(AcquisitionModel::kSubsystem, 0, status);
        ASSERT_EQ(status.code, 0);
        statusFifo = std::make_unique<vuisl::FifoFpgaHw<unsigned long>>(
            session, bitfile.findResource(model->statusFifoName().c_str(), kStatusFifoType));
        fetchFifo = std::make_unique<vuisl::FifoFpgaHw<unsigned char>>(
            session, bitfile.findResource(model->fetchFifoName().c_str(), kFetchFifoType));
        board->clearCalls();
        engine().clearRecords();
    }

    // Puts a fresh board with another engine in place of the installed one
    // (the session and the bus are opened again on it).
    void reinstall(const AcquisitionModel::Traits& traits = AcquisitionModel::Traits{},
                   AcquisitionModel::Mode mode = AcquisitionModel::Mode::kRunning) {
        board->reset();
        ASSERT_EQ(vutest::openSession(), session);
        status = nVUAPALS100::tStatus{};
        bus.reset(status);
        install(traits, mode);
    }

    // The command control on the engine's window, built as the facade builds it.
    std::unique_ptr<vumrecacq::CommandControl> makeCommandControl() {
        auto control = std::make_unique<vumrecacq::CommandControl>(*window, bus, status, 0);
        return control;
    }

    // Bounded records of pre + post samples each, in slots of slotWords words,
    // with timestampWords timestamp words per record.
    static vumrecacq::HWSettings boundedRecords(uint64_t records, uint64_t slots,
                                                uint64_t slotWords, uint64_t pre, uint64_t post,
                                                uint32_t timestampWords = 4) {
        vumrecacq::HWSettings settings;
        settings.recordSettings.recordSlots = slots;
        settings.recordSettings.recordSlotSize = slotWords;
        settings.recordSettings.numberOfRecords = records;
        settings.recordSettings.finiteSamples = true;
        settings.recordSettings.finiteRecords = true;
        settings.recordSettings.timestampWordsPerRecord = timestampWords;
        settings.sampleCounts.pretriggerSamples = pre;
        settings.sampleCounts.posttriggerSamples = post;
        settings.readGrantTime = settings.writeGrantTime = 100;
        return settings;
    }

    // Window addresses the engine's registers are read at, in order, from the
    // bus engine's records.
    std::vector<uint64_t> readOffsets() const {
        std::vector<uint64_t> offsets;
        for (const auto& access : board->bus().accesses()) {
            if (!access.isWrite) offsets.push_back(access.address - AcquisitionModel::kDefaultBase);
        }
        return offsets;
    }
    std::vector<uint64_t> writtenOffsets() const {
        std::vector<uint64_t> offsets;
        for (const auto& access : board->bus().accesses()) {
            if (access.isWrite) offsets.push_back(access.address - AcquisitionModel::kDefaultBase);
        }
        return offsets;
    }

    std::shared_ptr<AcquisitionModel> model;
    std::unique_ptr<vuifw::SubsystemMap> map;
    vuifw::Context* boardContext = nullptr;  // the engine's parent, as the facade is given it
    vuifw::Context* window = nullptr;
    std::unique_ptr<vuisl::FifoFpgaHw<unsigned long>> statusFifo;
    std::unique_ptr<vuisl::FifoFpgaHw<unsigned char>> fetchFifo;
};

}  // namespace vumrecacq_test
