// Fuzz target of the caller's terminal strings: the first byte splits the rest
// of the input into a device name and a terminal list. The list goes through
// the terminal-list parser and the value-name translation, each item and the
// whole list through name qualification and the case-fold key (over a heap
// buffer of exactly the item's size), and a route setting on the null
// route-control session connects and disconnects them. The whole list also
// goes through the expert's unqualifying and event-name rules. Nothing may
// crash or read out of bounds; results must keep their shape.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "rocout/RouteNames.h"
#include "rocout/RouteSetting.h"
#include "rocout/session/RoCoSessionNull.h"
#include "support/status/Exception.h"
#include "vusdo/expert/TerminalNameRules.h"
#include "vusdo/expert/TerminalNames.h"
#include "vusdo/utility/TrimWhitespace.h"

namespace {

// The key of text read from a buffer of exactly its size.
std::string exactKey(std::string_view text) {
    auto bytes = std::make_unique<char[]>(text.size() + (text.empty() ? 1 : 0));
    if (!text.empty()) std::memcpy(bytes.get(), text.data(), text.size());
    return rocout::routeKey(std::string_view(bytes.get(), text.size()));
}

void checkQualified(const std::string& device, const std::string& item) {
    std::string trimmed = item;
    vusdo::trimTrailingWhitespace(trimmed);
    vusdo::trimLeadingWhitespace(trimmed);
    const std::string qualified = rocout::qualifyTerminalName(device, item);
    if (qualified.empty() != trimmed.empty()) std::abort();
    if (!qualified.empty() && qualified[0] != '/') std::abort();
    // Folding keeps the slashes where they are in an ASCII name.
    const std::string key = exactKey(qualified);
    bool ascii = true;
    for (char c : qualified) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii && (key.size() != qualified.size() || key.find('/') != qualified.find('/')))
        std::abort();
}

// Unqualifying returns the name or a shorter, non-blank, trimmed part of it;
// the event name is "/" + device + "/" + a trimmed name.
void checkExpertRules(const std::string& device, const std::string& name) {
    const auto trimmed = [](const std::string& text) {
        return text.empty() ||
               (!vusdo::isNameWhitespace(text.front()) && !vusdo::isNameWhitespace(text.back()));
    };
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t length = size == 0 ? 0 : size - 1;
    const size_t split = size == 0 ? 0 : data[0] % (length + 1);
    const char* body = reinterpret_cast<const char*>(size == 0 ? data : data + 1);
    const std::string device(body, split);
    const std::string list(body + split, length - split);

    const vusdo::TerminalSet terminals = vusdo::parseTerminalList(list);
    for (const std::string& item : terminals) {
        if (item.empty() || item.find(',') != std::string::npos || vusdo::isNoTerminal(item))
            std::abort();
        const std::string terminal = vusdo::deviceTerminalName(item);
        if (terminal.empty()) std::abort();
        checkQualified(device, item);
        checkQualified(device, terminal);
    }
    checkQualified(device, list);
    (void)exactKey(list);
    checkExpertRules(device, list);

    try {
        rocout::RoCoSessionNull session;
        rocout::RouteSetting setting(session, device);
        setting.setSource(list.substr(0, list.find(',')));
        setting.setDestinations(list);
        setting.connect();
        for (const auto& [key, name] : setting.destinations()) {
            if (key != exactKey(name) || name.empty()) std::abort();
        }
        setting.connect();
        setting.disconnect();
    } catch (const vuerr::ExceptionBase&) {
        // Every failure is a status.
    }
    return 0;
}
