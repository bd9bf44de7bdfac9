// The driver object's operation table as data (rows of DriverOperations.def),
// the macros that turn a row into a declaration, and the build-time checks of
// the table's shape: which layer declares and which implements each slot.
#pragma once

#include <cstddef>

#include "entrypoints/FetchDestination.h"
#include "ivi.h"

namespace vuscopecommon {

using ViReal32 = float;
class tDavuvChannelParser;
class tP2PStreamListParser;
class iAPIAttribute;

enum class DriverLayer { Base, Basic, SDI };
enum class DriverOperationKind { Destructor, Operation, NotSupported, Silent, ConfigList, Overridden, Special };

struct DriverOperationRow {
    int order;
    const char* name;
    DriverLayer declaredIn;
    DriverLayer implementedIn;
    DriverOperationKind kind;
};

inline constexpr DriverOperationRow kDriverOperations[] = {
#define VU_DRIVER_OPERATION(order, name, declaredIn, implementedIn, kind, result, parameters) \
    {order, #name, DriverLayer::declaredIn, DriverLayer::implementedIn, DriverOperationKind::kind},
#include "vuDavuvCommon/DriverOperations.def"
#undef VU_DRIVER_OPERATION
};

namespace driver_table {

template <typename Predicate>
constexpr int countRows(Predicate predicate) {
    int n = 0;
    for (const DriverOperationRow& row : kDriverOperations) n += predicate(row) ? 1 : 0;
    return n;
}
constexpr bool ordersAreSlots() {
    for (size_t i = 0; i < std::size(kDriverOperations); ++i) {
        if (kDriverOperations[i].order != static_cast<int>(i)) return false;
    }
    return true;
}
// Rows declared by layer occupy exactly orders [first, first + count).
constexpr bool declaredContiguously(DriverLayer layer, int first, int count) {
    for (const DriverOperationRow& row : kDriverOperations) {
        const bool inside = row.order >= first && row.order < first + count;
        if ((row.declaredIn == layer) != inside) return false;
    }
    return true;
}
// Left for the device layer: implemented there and not given a body by cvuDavuvBasicImpl.
constexpr bool leftPure(const DriverOperationRow& row) {
    return row.implementedIn == DriverLayer::SDI && row.declaredIn != DriverLayer::SDI &&
           (row.kind == DriverOperationKind::Operation || row.kind == DriverOperationKind::Special);
}
constexpr bool overriddenByDevice(const DriverOperationRow& row) {
    return row.implementedIn == DriverLayer::SDI &&
           (row.kind == DriverOperationKind::Overridden || row.kind == DriverOperationKind::Destructor);
}

}  // namespace driver_table

inline constexpr int kDriverOperationCount = static_cast<int>(std::size(kDriverOperations));
static_assert(kDriverOperationCount == 232);
static_assert(driver_table::ordersAreSlots(), "rows are listed in slot order");
static_assert(driver_table::declaredContiguously(DriverLayer::Base, 0, 215));
static_assert(driver_table::declaredContiguously(DriverLayer::Basic, 215, 16));
static_assert(driver_table::declaredContiguously(DriverLayer::SDI, 231, 1));
static_assert(driver_table::countRows([](const DriverOperationRow& r) {
                  return r.kind == DriverOperationKind::Destructor;
              }) == 2 &&
              kDriverOperations[0].kind == DriverOperationKind::Destructor &&
              kDriverOperations[1].kind == DriverOperationKind::Destructor);
static_assert(driver_table::countRows(driver_table::leftPure) == 24);
static_assert(driver_table::countRows(driver_table::overriddenByDevice) == 10);
static_assert(driver_table::countRows([](const DriverOperationRow& r) {
                  return r.implementedIn == DriverLayer::SDI;
              }) == 35);
static_assert(driver_table::countRows([](const DriverOperationRow& r) {
                  return r.kind != DriverOperationKind::Operation &&
                         r.kind != DriverOperationKind::Special &&
                         r.kind != DriverOperationKind::Destructor &&
                         r.implementedIn == DriverLayer::SDI && r.kind != DriverOperationKind::Overridden;
              }) == 0,
              "the device layer replaces only operations or refusals of the base");

}  // namespace vuscopecommon

// Names the session, the first parameter of every operation that has a body in
// cvuDavuvBasicImpl: VU_DRIVER_NAMED (ViSession, ViInt32) is (ViSession vi, ViInt32).
#define VU_DRIVER_NAMED(first, ...) (first vi __VA_OPT__(, ) __VA_ARGS__)
