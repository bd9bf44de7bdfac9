// Feeds arbitrary channel lists, instrument lists and values to the channel
// pairing, the value retargeters and the name functions. Input lines: document
// channels, session channels, document instruments, session instruments (both
// comma-separated), then the value. Nothing may crash; the only failure is the
// channel-count mismatch.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "impexp/importexport/ChannelNames.h"
#include "impexp/importexport/FullyQualifiedAttributeValueRetargeter.h"
#include "impexp/importexport/RetargetingMaps.h"
#include "impexp/importexport/TextUtilities.h"
#include "support/status/Exception.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    std::string lines[5];
    // A line past the end of the input stays empty, so short inputs still run every step.
    for (std::string& line : lines) std::getline(input, line);
    std::string rest((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    // Puts back the newline that getline took, so a value may span lines: "v" followed by "w"
    // becomes "v\nw".
    const std::string value = lines[4] + (rest.empty() ? "" : "\n" + rest);

    // c_str() ends the list at its first NUL, and false drops empty entries, so "a,,b" gives two
    // instruments.
    std::vector<std::string> documentInstruments = splitCommaSeparated(lines[2].c_str(), false);
    std::vector<std::string> sessionInstruments = splitCommaSeparated(lines[3].c_str(), false);
    try {
        impexp::RetargetingMaps maps(lines[0].c_str(), lines[1].c_str(), documentInstruments,
                                     sessionInstruments);
        maps.replaceInstrumentLists(documentInstruments, sessionInstruments);
    } catch (const vuerr::ExceptionBase& error) {
        // Any other code aborts. After the expected mismatch the run goes on, so the retargeters
        // and name functions are still tried.
        check(static_cast<uint32_t>(error.code()) == 0xBFFA87B0u);
    }
    // retarget gets an end for the document list only, so the session list must be at least as
    // long. With three document and one session instruments, one pair is left.
    if (documentInstruments.size() > sessionInstruments.size()) {
        documentInstruments.resize(sessionInstruments.size());
    }
    for (bool channelLists : {false, true}) {
        const impexp::FullyQualifiedAttributeValueRetargeter retargeter(channelLists);
        retargeter.retarget(documentInstruments.cbegin(), documentInstruments.cend(),
                            sessionInstruments.cbegin(), "0", value);
    }
    const int kind = impexp::classifyTerminalName(value);
    check(kind >= 0 && kind <= 2);
    // The result is not used; the call only has to return.
    impexp::channelListOnOneInstrument(value);
    const bool qualified = impexp::isQualifiedChannelName(value);
    const std::string instrument = impexp::instrumentOfChannelName(value);
    const std::string channel = impexp::channelOfChannelName(value);
    // Both parts must come out of the value without overlap: "Dev1" and "0" from "Dev1/0" make 5
    // characters of 6.
    check(instrument.size() + channel.size() <= value.size());
    // Without a slash an unqualified name has no instrument part. An unqualified name with a slash
    // is left unjudged.
    if (!qualified && value.find('/') == std::string::npos) check(instrument.empty());
    return 0;
}
