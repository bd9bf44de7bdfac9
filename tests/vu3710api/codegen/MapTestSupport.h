// Helpers of the register-map tests: the error site a map records, the
// index of a register, and a run of every operation through one status.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "codegen/arm/RegisterMap.h"

namespace vutest {

// code at line of the map's source, from this library.
inline void expectMapError(const nVUAPALS100::tStatus& status, const arm::RegisterMap& map,
                           int64_t code, uint64_t line) {
    EXPECT_EQ(status.code, code);
    EXPECT_EQ(status.line, line);
    EXPECT_STREQ(status.component, "vu3710api");
    EXPECT_STREQ(status.file, map.descriptor().sourcePath);
}

// Index of the register at map address, in declaration order.
inline size_t registerIndex(const arm::RegisterMap& map, uint32_t address) {
    for (size_t i = 0; i < map.registerCount(); ++i) {
        if (map.descriptor().registers[i].address == address) return i;
    }
    ADD_FAILURE() << "no register at " << address;
    return 0;
}

// Every operation that takes a status on id (and its key), through status;
// value and count are the out arguments of get, read and describe.
inline void callEveryOperation(arm::RegisterMap& map, uint32_t id, uint64_t& value,
                               uint32_t& count, nVUAPALS100::tStatus& status) {
    map.get(id, value, status);
    map.set(id, 1, status);
    map.read(id, value, status);
    map.setAndWrite(id, 1, true, status);
    map.write(id, true, status);
    map.refresh(id, status);
    map.describe(id, count, nullptr, nullptr, status);
    map.writeAll(true, status);
    map.refreshAll(status);
}

}  // namespace vutest
