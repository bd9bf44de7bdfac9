// Fuzz target of the terminal-name rules: the first byte splits the rest of
// the input into a device name and a terminal (or event) name. Unqualifying
// must return the terminal or a non-blank, trimmed tail of it; the qualified
// event name must be "/" + device + "/" + a trimmed name.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vusdo/expert/TerminalNameRules.h"
#include "vusdo/expert/TerminalWhitespace.h"

namespace {

bool trimmed(const std::string& text) {
    return text.empty() || (!vusdo::isTerminalWhitespace(text.front()) &&
                            !vusdo::isTerminalWhitespace(text.back()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t length = size == 0 ? 0 : size - 1;
    const size_t split = size == 0 ? 0 : data[0] % (length + 1);
    const char* body = reinterpret_cast<const char*>(size == 0 ? data : data + 1);
    const std::string device(body, split);
    const std::string name(body + split, length - split);

    const std::string unqualified = vusdo::unqualifiedTerminalName(name, device);
    if (unqualified != name) {
        if (unqualified.empty() || !trimmed(unqualified)) std::abort();
        if (name.find(unqualified) == std::string::npos) std::abort();
        if (unqualified.size() >= name.size()) std::abort();
    }

    const std::string qualified = vusdo::exportedEventTerminalName(device, name);
    const std::string prefix = "/" + device + "/";
    if (qualified.compare(0, prefix.size(), prefix) != 0) std::abort();
    if (!trimmed(qualified.substr(prefix.size()))) std::abort();
    return 0;
}
