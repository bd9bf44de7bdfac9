// The ADS54J40 converter's registers through the FPGA's two ADC windows: an
// ADC address (bits 12-15 the region 0-12, bits 0-11 the register) becomes
// the analog or digital page writes and the select code (space 510) its
// access needs, then one 8-bit access of the register window (space 504).
// The last select code and both pages are cached, so accesses inside one page
// cost one window access each.
//
// Regions: 0 analog general registers; 1 and 2 analog pages 0x80 and 0x0F
// (page register 17, select code 0); 3-7 the digital pages 0x68000000,
// 0x61000000, 0x61000500, 0x69000000, 0x6A000000 of channel A (select 6) and
// 8-12 the same pages of channel B (select 7). A digital page is written with
// select code 4 to digital registers 4, 3, 2 and 1 (bytes 31-24 to 7-0).
#pragma once

#include <cstdint>

#include "support/vuapal/ApalStatus.h"
#include "vuifw/RegisterAccess.h"

namespace vuifw {
class Context;
class FIFORegBus;
}  // namespace vuifw

namespace vuumbraconfig {

class ADS54J40MemoryAccessor {
  public:
    using Status = nVUAPALS100::tStatus;

    // Source and lines of the out-of-range address errors.
    static constexpr const char* kSource = "vuumbraconfig/ADS54J40/ADS54J40MemoryAccessor";
    static constexpr uint32_t kWriteRangeLine = 96;
    static constexpr uint32_t kReadRangeLine = 123;

    // Finds spaces 504 and 510 (instance 0) under context; a missing one is
    // thrown. Neither bus nor context is owned.
    ADS54J40MemoryAccessor(vuifw::FIFORegBus& bus, vuifw::Context& context);
    virtual ~ADS54J40MemoryAccessor() = default;
    ADS54J40MemoryAccessor(const ADS54J40MemoryAccessor&) = delete;
    ADS54J40MemoryAccessor& operator=(const ADS54J40MemoryAccessor&) = delete;

    // Bits 16-31 of address are ignored; regions 13-15 fail with 0xBFFA9178
    // without any bus access. Nothing is done once status holds an error.
    // A write of the analog page register (register 17 of region 0, 1 or 2)
    // updates its cache. A page write forgets the cached page before it
    // starts and caches the new one only once it is complete, so a failure
    // part-way never leaves the cache naming a page the chip does not hold.
    void write(uint32_t address, uint8_t value, Status& status);
    // The register's byte (0 on any failure before the window read).
    uint32_t read(uint32_t address, Status& status);
    // Forgets both page selections (after an ADC reset); not the select code.
    void invalidatePageCache(Status& status);
    // Digital register 5 := 1 under select code 4; the pages are not involved.
    void writeRegister5WithSelect4(Status& status);

    // The caches, for inspection.
    struct Caches {
        bool selectCodeValid;
        uint8_t selectCode;
        bool analogPageValid;
        uint8_t analogPage;
        bool digitalPageValid;
        uint32_t digitalPage;
    };
    Caches caches() const noexcept {
        return {selectCodeValid_, selectCode_, analogPageValid_,
                analogPage_,      digitalPageValid_, digitalPage_};
    }

  private:
    // Selects the region's bank, page and code; false for regions 13-15.
    bool selectRegion(unsigned region, Status& status);
    void writeSelectCode(uint8_t code, Status& status);
    void writeAnalogPage(uint8_t page, Status& status);
    void writeDigitalPage(uint32_t page, Status& status);
    void writeWindowRegister(uint16_t reg, uint8_t value, Status& status);
    uint32_t readWindowRegister(uint16_t reg, Status& status);

    bool selectCodeValid_ = false;
    uint8_t selectCode_ = 0;
    bool analogPageValid_ = false;
    uint8_t analogPage_ = 0;
    bool digitalPageValid_ = false;
    uint32_t digitalPage_ = 0;
    vuifw::FIFORegBus* bus_;
    vuifw::Context* adcWindow_;
    vuifw::Context* selectWindow_;
    vuifw::RegisterAccess registerAccess_;
    vuifw::RegisterAccess selectAccess_;
};

}  // namespace vuumbraconfig
