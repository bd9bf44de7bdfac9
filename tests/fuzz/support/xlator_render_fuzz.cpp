// Renders arbitrary contexts through the script translator and the plain-text
// formatting: the first byte chooses the language, the second the flags, the
// rest is the context text. Whatever the input, the outcome is a text or a
// status code; nothing crashes or hangs.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/vuxlator/Session.h"
#include "support/vuxlator/json1/Formatting.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// One session for the whole run: its script translator keeps its Lua state.
vuxlator::Session& session() {
    static vuxlator::Session* instance = new vuxlator::Session();
    return *instance;
}

vuxlator::Xlator* scriptXlator() {
    static vuxlator::Xlator* xlator = [] {
        vuerr::Status status;
        vuxlator::Xlator* created = session().getXlator("mxlator_vu3710API", status);
        check(created != nullptr);
        status.release();
        return created;
    }();
    return xlator;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint32_t langAde = data[0] & 0x0F;
    const uint32_t flags = data[1] & 0x0F;
    const std::string context(reinterpret_cast<const char*>(data + 2), size - 2);

    vuxlator::Xlator* xlator = scriptXlator();
    vuerr::Status status;
    char* dynamic = xlator->getDynamicDesc(xlator, context.c_str(), langAde, "json1",
                                           &vuxlator::reallocWithStatus, nullptr, &status);
    check((dynamic != nullptr) == (status.code == 0));
    vuxlator::reallocWithStatus(dynamic, 0, nullptr, nullptr);
    status.release();

    vuerr::Status error;
    error.code = -52005;
    error.resetJson(context.c_str());
    vuerr::Status renderStatus;
    vuhtl::String out;
    vuxlator::json1::translateErrStatusToRawText(session(), error, langAde, flags, out,
                                                 renderStatus);
    check(renderStatus.code <= 0);
    error.release();
    renderStatus.release();
    return 0;
}
