/*
 * Creates six FPGA subsystem objects over one register bus and lends them out by reference.
 * Construction does not check for missing ones: a null member stays unnoticed until its getter is
 * called, which then throws kResourceNotFound. A device lacking one subsystem can thus still use
 * the others.
 */
#include "vu3710API/hardware/UmbraDavuvDefaultFpgaResources.h"

#include "support/status/Exception.h"

namespace vu3710API {

namespace {

// The type id comes from T itself, so the object's type and the id it is made with cannot drift
// apart.
template <typename T>
std::unique_ptr<T> make(vuifw::FIFORegBus& bus, vuifw::Context& board) {
    return makeDavuvSubsystem<T>(bus, board, T::kTypeId, 0);
}

// Checked on every call. The reference points into the unique_ptr's object, so it must not be used
// after the resources object is gone.
template <typename T>
T& present(const std::unique_ptr<T>& member, const vuerr::ErrorContext& context) {
    if (!member) vuerr::throwError(vuerr::kResourceNotFound, context);
    return *member;
}

#define VU_ABSENT_SUBSYSTEM VUERR_CONTEXT_CODE("nVUAPALS100_tStatus_kResourceNotFound")

}  // namespace

// Subsystems are made in the order the class declares its members; if one throws, those already
// made are destroyed.
UmbraDavuvDefaultFpgaResources::UmbraDavuvDefaultFpgaResources(uint32_t, vuifw::FIFORegBus& bus,
                                                               vuifw::Context& board)
    : datapathControl_(make<vuDavuvFPGA::DatapathControlSubsystem>(bus, board)),
      decimation_(make<vuDavuvFPGA::DecimationSubsystem>(bus, board)),
      fetchChannelSelect_(make<vuDavuvFPGA::FetchChannelSelectSubsystem>(bus, board)),
      filters_(make<vuDavuvFPGA::FiltersSubsystem>(bus, board)),
      trigger_(make<vuDavuvFPGA::TriggerSubsystem>(bus, board)),
      probeCompensation_(make<vuDavuvFPGA::ProbeCompensationSubsystem>(bus, board)) {}

// Defined here, where the subsystem types are complete, as unique_ptr needs in order to delete
// them.
UmbraDavuvDefaultFpgaResources::~UmbraDavuvDefaultFpgaResources() = default;

vuDavuvFPGA::DatapathControlSubsystem& UmbraDavuvDefaultFpgaResources::getDatapathControl() {
    return present(datapathControl_, VU_ABSENT_SUBSYSTEM);
}

vuDavuvFPGA::DecimationSubsystem& UmbraDavuvDefaultFpgaResources::getDecimation() {
    return present(decimation_, VU_ABSENT_SUBSYSTEM);
}

vuDavuvFPGA::FetchChannelSelectSubsystem& UmbraDavuvDefaultFpgaResources::getFetchChannelSelect() {
    return present(fetchChannelSelect_, VU_ABSENT_SUBSYSTEM);
}

vuDavuvFPGA::FiltersSubsystem& UmbraDavuvDefaultFpgaResources::getFilters() {
    return present(filters_, VU_ABSENT_SUBSYSTEM);
}

vuDavuvFPGA::TriggerSubsystem& UmbraDavuvDefaultFpgaResources::getTrigger() {
    return present(trigger_, VU_ABSENT_SUBSYSTEM);
}

// Like the other getters, it throws rather than returning anything a caller would have to test for
// null.
vuDavuvFPGA::ProbeCompensationSubsystem& UmbraDavuvDefaultFpgaResources::getProbeCompensation() {
    return present(probeCompensation_, VU_ABSENT_SUBSYSTEM);
}

}  // namespace vu3710API
