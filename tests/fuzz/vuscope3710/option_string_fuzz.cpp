// Fuzz target of the option-string and DriverSetup grammar: the input is taken
// as an option string, its DriverSetup text is parsed with a few registered
// tags and every getter runs. Only the grammar's status codes may come out,
// and the remaining option string never grows.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vuslid/DriverSetupParser.h"

namespace {

bool expected(int32_t code) {
    return code == 0 || code == static_cast<int32_t>(0xBFFA004C) || code == -52003;
}

void check(vuerr::Status& status) {
    if (!expected(status.code)) std::abort();
    status.release();
    status = vuerr::Status();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string options(reinterpret_cast<const char*>(data), size);
    vuslid::DriverSetupParser parser;
    vuerr::Status status;
    vuhtl::String language;
    vuhtl::String remaining;
    parser.parseOptionString(options.c_str(), language, &remaining, status);
    if (remaining.size() > options.size()) std::abort();
    check(status);

    vuhtl::String setup;
    parser.extractDriverSetup(options.c_str(), setup, status);
    check(status);
    for (const char* tag : {"Model", "BoardType", "Priority", "AutoCloseBehavior"})
        parser.addTag(tag, status);
    check(status);
    parser.parse(setup.c_str(), (size & 1) != 0, status);
    check(status);

    bool found = false;
    int32_t i32 = 0;
    uint64_t u64 = 0;
    bool flag = false;
    char buffer[8];
    parser.getInt32("Priority", i32, found, status);
    check(status);
    parser.getUInt64("Model", u64, found, status);
    check(status);
    parser.getBoolean("BoardType", flag, found, status);
    check(status);
    parser.getAutoCloseBehavior("AutoCloseBehavior", i32, found, status);
    check(status);
    parser.getValueString("Model", buffer, sizeof buffer, found, status);
    check(status);
    return 0;
}
