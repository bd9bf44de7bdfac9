// Writes a sequence of members driven by the input into a growing status
// buffer, then checks that the readers accept the whole text and find every
// root member that was written once.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "support/status/Status.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Hands out the input from the front. Past the end each byte reads 0, so a step begun on the last
// bytes still gets complete operands.
class Input {
  public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return offset_ >= size_; }
    uint8_t byte() { return empty() ? 0 : data_[offset_++]; }
    // A text of up to 31 arbitrary bytes (it ends early at a zero byte).
    std::string text() {
        const size_t length = byte() % 32;
        std::string out;
        for (size_t i = 0; i < length && !empty(); ++i) out += static_cast<char>(byte());
        // Going through c_str() cuts the text at its first zero byte, so the names and values
        // remembered for the final comparison equal what the writers see as C strings.
        return out.c_str();
    }
    template <typename T>
    T value() {
        T out{};
        uint8_t bytes[sizeof(T)] = {};
        // Any bit pattern can result, so doubles include NaN and the infinities.
        for (auto& b : bytes) b = byte();
        std::memcpy(&out, bytes, sizeof(T));
        return out;
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t offset_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input input(data, size);
    vuerr::Status status;
    char* cursor = status.appendCursor(2);
    check(cursor != nullptr);
    const jsonz_GrowHandler grow = status.growHandler();

    // Used as a stack: its top tells whether the next value needs a name (object) or none (array),
    // and which close call fits. Empty means the cursor is in the root object.
    std::vector<char> open;  // kinds of the containers the cursor is in
    std::map<std::string, int> rootNames;
    std::map<std::string, std::string> rootStrings;
    const bool atOpener = input.byte() & 1;
    if (atOpener) cursor = status.json;  // members then go in front of each other

    // Each add returns the cursor for the next step, and a null one ends the loop and fails the
    // check after it. Containers still open when the input runs out are not closed here, yet the
    // whole text must parse, so each add has to leave the document complete.
    for (int steps = 0; !input.empty() && cursor && steps < 2000; ++steps) {
        const uint8_t op = input.byte() % 9;
        const bool inArray = !open.empty() && open.back() == '[';
        std::string name = inArray ? std::string() : input.text();
        const char* namePtr = inArray ? nullptr : name.c_str();
        // At most 64 containers are open below the root. A skipped step has already used its
        // operation byte and any name, so the loop still advances.
        if (op <= 1 && open.size() >= 64) continue;
        // Without this, the close case would read the top of an empty stack.
        if (op == 2 && open.empty()) continue;
        // Counted after the skips, so only members really written at the root are expected later.
        if (open.empty() && op != 2) ++rootNames[name];
        switch (op) {
            case 0:
                cursor = jsonz_addObject(cursor, namePtr, grow);
                open.push_back('{');
                break;
            case 1:
                cursor = jsonz_addArray(cursor, namePtr, grow);
                open.push_back('[');
                break;
            case 2:
                cursor = open.back() == '{' ? jsonz_closeObject(cursor) : jsonz_closeArray(cursor);
                open.pop_back();
                break;
            case 3: {
                const std::string value = input.text();
                // A repeated name overwrites the earlier value, which does no harm because only
                // names written once are compared.
                if (open.empty()) rootStrings[name] = value;
                cursor = jsonz_addString(cursor, namePtr, value.c_str(), grow);
                break;
            }
            case 4:
                cursor = jsonz_addInt(cursor, namePtr, input.value<int32_t>(), grow);
                break;
            case 5:
                cursor = jsonz_addBool(cursor, namePtr, input.byte() & 1, grow);
                break;
            case 6:
                cursor = jsonz_addDouble(cursor, namePtr, grow, input.value<double>());
                break;
            case 7:
                cursor = jsonz_addUInt64(cursor, namePtr, input.value<uint64_t>(), grow);
                break;
            default: {
                const char* raw = "[1,{\"r\":null}]";
                cursor = jsonz_addRaw(cursor, namePtr, &raw, grow);
                break;
            }
        }
    }
    check(cursor != nullptr);

    // Read only now, because growing the buffer may have moved it.
    const char* json = status.json;
    const size_t length = std::strlen(json);
    // Room is needed for the text, its NUL and the marker J in the last byte: a text of 10 needs a
    // capacity of at least 12. A writer running over the end would destroy the marker.
    check(length + 2 <= status.capacity && json[status.capacity - 1] == 'J');
    jsonz_ValueInfo info;
    // The parser must stop exactly at the NUL, so nothing may be left over behind the root object.
    check(jsonz_parse(json, &info) == json + length);
    check(info.kind == jsonz_kindObject);
    check(jsonz_endOfContainer(status.json) == status.json + length - 1);
    for (const auto& [name, count] : rootNames) {
        // With duplicates, which value the lookup returns depends on the insertion order, so these
        // names are skipped.
        if (count != 1) continue;
        const char* value = jsonz_findMember(json, name.c_str());
        check(value != nullptr);
        auto written = rootStrings.find(name);
        // Members that are not strings only have to be found.
        if (written == rootStrings.end()) continue;
        size_t bodyLength = 0;
        const char* body = jsonz_getString(value, nullptr, &bodyLength, nullptr);
        check(body != nullptr);
        std::vector<char> plain(bodyLength + 1);
        check(jsonz_unescapeString(body, bodyLength, plain.data()) != nullptr);
        // Escaping and unescaping must cancel out for arbitrary bytes, control characters and
        // invalid UTF-8 included.
        check(written->second == plain.data());
    }
    status.release();
    return 0;
}
