/*
 * Checks the header of a schema-checked document against the session's own header, then lets the
 * entity parsers apply the content. parseHeader() drives the sequence: format versions, channel
 * and instrument maps, model numbers, the generator's version text, and last the parsers. The
 * model check needs the channel map, so the maps are built before it. Failed checks raise, which
 * keeps the parsers from running on a document that does not match.
 */
#include "impexp/parser/JSONDocumentParser.h"

#include <algorithm>

#include "codes/AuxStatusCodes.h"
#include "codes/DocumentStatusCodes.h"
#include "impexp/importexport/ChannelNames.h"
#include "impexp/importexport/RetargetingMaps.h"
#include "impexp/parser/VersionText.h"

namespace impexp {

namespace {

constexpr const char* kSource = "impexp/parser/JSONDocumentParser";

// The members below are present with these types: the schema check has passed.
std::vector<std::string> documentInstruments(const rapidjson::Value& devices) {
    std::vector<std::string> aliases;
    // A device without a text alias is skipped, so the list can be shorter than the array and its
    // positions need not match.
    for (const auto& device : devices.GetArray()) {
        const auto alias = device.FindMember("alias");
        if (alias != device.MemberEnd() && alias->value.IsString()) {
            aliases.emplace_back(alias->value.GetString(), alias->value.GetStringLength());
        }
    }
    return aliases;
}

int32_t versionNumber(const rapidjson::Value& root, const char* name) {
    const rapidjson::Value& value = root[name];
    // An integer beyond int32 passes as an integer in the schema but cannot be compared here, so
    // the document counts as corrupted.
    if (!value.IsInt()) vuerr::raise(auxcodes::kCorruptedFormat, kSource, 52);
    return value.GetInt();
}

// The text before the first '/' of a channel name, untrimmed.
std::string instrumentPart(const std::string& channel) {
    // "Dev1/0" gives "Dev1"; a bare "0" gives an empty text.
    const size_t slash = channel.find('/');
    return slash == std::string::npos ? std::string() : channel.substr(0, slash);
}

// Returns the first device whose alias matches without regard to case, or null. The pointer leads
// into the document and is valid as long as that is.
const rapidjson::Value* deviceWithAlias(const rapidjson::Value& devices,
                                        const std::string& instrument) {
    for (const auto& device : devices.GetArray()) {
        const auto alias = device.FindMember("alias");
        if (alias == device.MemberEnd() || !alias->value.IsString()) continue;
        if (equalsIgnoringCase(
                std::string(alias->value.GetString(), alias->value.GetStringLength()),
                instrument)) {
            return &device;
        }
    }
    return nullptr;
}

bool modelEquals(const rapidjson::Value& device, int32_t model) {
    const rapidjson::Value& number = device["modelNumber"];
    // A model number outside int32 equals no model.
    return number.IsInt() && number.GetInt() == model;
}

}  // namespace

void JSONDocumentParser::setValueRetargeter(
    int32_t attributeId,
    std::shared_ptr<AttributeValueRetargeterInterface<std::string>> retargeter) {
    // The parsers get this map from parseHeader(), so a retargeter has to be set before that call
    // to take effect.
    valueRetargeters.setRetargeter(attributeId, std::move(retargeter));
}

void JSONDocumentParser::checkFormatVersions(const rapidjson::Value& root) const {
    const int32_t format = versionNumber(root, "formatVersion");
    const int32_t oldest = versionNumber(root, "oldestCompatibleFormatVersion");
    // A document cannot be older than the oldest version it claims to be compatible with: format 3
    // with oldest 5 contradicts itself.
    if (format < oldest) vuerr::raise(auxcodes::kCorruptedFormat, kSource, 52);
    // What counts is the oldest version the document asks for, not its own. With format 7 and
    // oldest 5, a session at format 5 accepts the document and one at 4 refuses it.
    if (header->formatVersion < oldest) {
        vuerr::raise(auxcodes::kLibraryOutOfDate, kSource, 63,
                     [&](vuxlator::json1::OrderedDataWriter& writer) {
                         writer
                             .addInt32Usage(auxcodes::kUsageOldestCompatibleVersion,
                                            header->oldestCompatibleFormatVersion)
                             .addInt32Usage(auxcodes::kUsageExpectedVersion, oldest);
                     });
    }
}

void JSONDocumentParser::checkModelNumbers(
    const rapidjson::Value& devices, const std::map<std::string, std::string>& channelMap) const {
    // A document without devices names no model to compare.
    if (devices.Empty() || header->devices.empty()) {
        vuerr::raise(auxcodes::kCorruptedFormat, kSource, 80);
    }
    // With one device there is no need to find it by name, so channel names without an instrument
    // part work too. It is compared with the session's first device, and the channel map is not
    // used.
    if (devices.Size() == 1) {
        if (!modelEquals(devices[0], header->devices.front().modelNumber)) {
            vuerr::raise(auxcodes::kIncompatibleModelNumber, kSource, 85);
        }
        return;
    }
    // With several devices the channels decide: each mapped pair must join devices of the same
    // model, and a device that no mapped channel names is not compared.
    for (const auto& pair : channelMap) {
        const std::string& documentChannel = pair.first;
        const std::string& sessionChannel = pair.second;
        const rapidjson::Value* device = deviceWithAlias(devices, instrumentPart(documentChannel));
        // No alias in the document matches the channel's instrument, so there is no model to
        // compare and the channel is reported.
        if (device == nullptr) {
            vuerr::raise(auxcodes::kIncompatibleModelNumber, kSource, 120,
                         [&](vuxlator::json1::OrderedDataWriter& writer) {
                             writer.addUsageString(auxcodes::kUsageChannelName,
                                                   documentChannel.c_str());
                         });
        }
        const std::string sessionInstrument = instrumentPart(sessionChannel);
        const auto session = std::find_if(
            header->devices.begin(), header->devices.end(),
            [&](const DeviceInfo& d) { return equalsIgnoringCase(d.alias, sessionInstrument); });
        // A session instrument that is not among the header's devices is compared as model 0.
        const int32_t sessionModel = session != header->devices.end() ? session->modelNumber : 0;
        if (!modelEquals(*device, sessionModel)) {
            vuerr::raise(
                auxcodes::kIncompatibleModelNumber, kSource, 165,
                [&](vuxlator::json1::OrderedDataWriter& writer) {
                    // The document's channel is added first, the session's second, both under the
                    // same usage key.
                    writer.addUsageString(auxcodes::kUsageChannelName, documentChannel.c_str())
                        .addUsageString(auxcodes::kUsageChannelName, sessionChannel.c_str());
                });
        }
    }
}

// The document must have passed the schema check, since members are read here without testing that
// they exist.
void JSONDocumentParser::parseHeader(const boost::shared_ptr<rapidjson::Document>& document,
                                     const EntityParsers& entityParsers) {
    const rapidjson::Value& root = *document;
    const rapidjson::Value& devices = root["devices"];
    std::vector<std::string> documentList = documentInstruments(devices);
    std::vector<std::string> sessionList;
    for (const DeviceInfo& device : header->devices) sessionList.push_back(device.alias);

    // Versions come before the channels and models, so an incompatible format is reported as such
    // and not as a mismatch further on.
    checkFormatVersions(root);
    const rapidjson::Value& channels = root["session"]["channels"];
    const std::string documentChannels(channels.GetString(), channels.GetStringLength());
    // Pairs the document's channels and instruments with the session's; checkModelNumbers() and
    // the parsers both work from the resulting channel map.
    RetargetingMaps maps(documentChannels.c_str(), header->channels.c_str(), documentList,
                         sessionList);
    checkModelNumbers(devices, maps.channelMap());
    // Points into the document, which the caller's shared pointer keeps alive during the call.
    const char* version = root["generatedBy"]["version"].GetString();
    if (!isValidVersionText(version)) {
        vuerr::raise(auxcodes::kInvalidVersionFormat, kSource, 230,
                     [&](vuxlator::json1::OrderedDataWriter& writer) {
                         writer.addUsageString(auxcodes::kUsageConfigurationVersion, version);
                     });
    }

    // Comes before the size comparison, which has to see both lists as this call leaves them.
    maps.replaceInstrumentLists(documentList, sessionList);
    // Document instruments without a session partner are left out of the pairing.
    if (documentList.size() > sessionList.size()) documentList.resize(sessionList.size());
    // The parsers walk the document's instruments and step through sessionList alongside, so the
    // cut above matters: three document instruments against two session ones become two, and no
    // step passes the end. Both lists are local, so a parser must not keep the iterators after it
    // returns.
    for (const auto& parser : entityParsers) {
        parser->parseAttributes(document, maps.channelMap(), valueRetargeters,
                                documentList.cbegin(), documentList.cend(), sessionList.cbegin());
    }
}

}  // namespace impexp
