// The open-sessions report.
#include "vuslid/SessionInformationJSONEncoder.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <bit>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "vuslid/SidlErrors.h"

namespace vuslid {

namespace {

const char* coexistenceName(int32_t value) {
    switch (value) {
        case 0: return "respectAutoCloseBehavior";
        case 1: return "allowSessionOverlapSameProcess";
        default: return "";
    }
}

const char* autoCloseName(int32_t value) {
    switch (value) {
        case 0: return "never";
        case 1: return "fromSameProcess";
        case 2: return "fromAnyProcess";
        default: return "";
    }
}

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

void writeSession(Writer& writer, const SessionInfoView& record) {
    writer.StartObject();
    writer.Key("resourceName");
    writer.String(record.hasParent() ? record.parentResourceName() : record.resourceName());
    if (!record.hasParent()) {
        writer.Key("channels");
        writer.StartArray();
        const uint64_t mask = record.channelMask();
        for (int bit = 0; bit < 64; ++bit)
            if (mask & (uint64_t{1} << bit)) writer.String(std::to_string(bit).c_str());
        writer.EndArray();
        writer.Key("usesAllChannels");
        writer.Bool(static_cast<uint64_t>(std::popcount(mask)) == record.channelCount());
    }
    writer.Key("coexistenceBehavior");
    writer.String(coexistenceName(record.coexistence()));
    writer.Key("autoCloseBehavior");
    writer.String(autoCloseName(record.autoClose()));
    writer.Key("tokens");
    writer.StartArray();
    for (int i = 0; i < 4; ++i) writer.Uint(record.token(i));
    writer.EndArray();
    writer.Key("priority");
    writer.Int(record.priority());
    writer.Key("processID");
    writer.Int(static_cast<int32_t>(record.owner().processId));
    writer.EndObject();
}

}  // namespace

void SessionInformationJSONEncoder::encode(const uint8_t* const* first, const uint8_t* const* last,
                                           char* buffer, uint64_t bufferSize,
                                           uint64_t& requiredSize, vuerr::Status& status) {
    if (status.isError()) return;
    rapidjson::StringBuffer text;
    Writer writer(text);
    writer.StartObject();
    writer.Key("formatVersion");
    writer.Uint(2);
    writer.Key("oldestCompatibleFormatVersion");
    writer.Uint(2);
    writer.Key("sessions");
    writer.StartArray();
    // The sessions opened under one parent session are that parent's: once.
    std::set<uint64_t> parents;
    for (const uint8_t* const* at = first; at != last; ++at) {
        const SessionInfoView record(*at);
        if (record.hasParent() && !parents.insert(record.parent() & 0xFFFFFFFF).second) continue;
        writeSession(writer, record);
    }
    writer.EndArray();
    writer.EndObject();
    const uint64_t length = text.GetSize();
    requiredSize = length + 1;
    if (bufferSize == 0) return;
    if (bufferSize < length + 1 || buffer == nullptr) {
        VUSLID_RAISE(status, kOutOfMemory);
        return;
    }
    std::memcpy(buffer, text.GetString(), length);
    buffer[length] = '\0';
}

void encodeOpenSessionsInformation(DeviceInformationRetrieverInterface& retriever,
                                   SessionInformationManager& manager, const char* name,
                                   char* buffer, uint64_t bufferSize, uint64_t& requiredSize,
                                   vuerr::Status& status) {
    requiredSize = 0;
    if (status.isError()) return;
    const DeviceInformation device = retriever.retrieve(name, status);
    if (status.isError()) return;
    ScopedLock guard(manager, status);
    if (status.isError()) return;
    std::vector<const uint8_t*> records;
    manager.getSessions(guard, device.identifier, records, status);
    if (status.isError()) return;
    uint64_t required = 0;
    SessionInformationJSONEncoder().encode(records.data(), records.data() + records.size(), buffer,
                                           bufferSize, required, status);
    requiredSize = required;
}

}  // namespace vuslid
