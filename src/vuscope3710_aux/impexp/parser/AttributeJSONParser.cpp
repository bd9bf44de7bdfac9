/*
 * Turns the entries of a checked document's "attributes" array into typed values in the container,
 * then copies the container to the session in one step. For each entry the channel is mapped
 * first, the session's type for the resulting key is looked up next, and ValueReader then checks
 * the JSON value against that type and stores it. Text values pass through a retargeter on the
 * way. An exception at an entry ends the run before the copy.
 */
#include "impexp/parser/AttributeJSONParser.h"

#include "impexp/parser/SchemaViolation.h"

namespace impexp {

namespace {

constexpr const char* kSource = "impexp/parser/AttributeJSONParser";
// Schema path of an entry's members; raiseWrongType() appends the member's name.
constexpr const char* kEntryRule = "#/properties/attributes/items/properties/";

// Takes the stored length, so that a NUL inside the text does not cut it.
std::string text(const rapidjson::Value& value) {
    return std::string(value.GetString(), value.GetStringLength());
}

// A member of entry index that has not the type its reading needs.
[[noreturn]] void raiseWrongType(size_t index, const char* member, uint32_t line) {
    // Names both the broken rule and the place: for index 2 and "id" they end in
    // items/properties/id and #/attributes/2/id.
    raiseSchemaViolation(kSource, line, std::string(kEntryRule) + member, "type",
                         "#/attributes/" + std::to_string(index) + "/" + member);
}

// Stores value of the entry under key with the type of typeCode; a value
// that does not fit is refused.
class ValueReader {
  public:
    ValueReader(JSONAttributeContainerInterface& container, const AttributeKey& key,
                const rapidjson::Value& value, size_t index)
        : container(container), key(key), value(value), index(index) {}

    // The session's type code decides the reading, not the JSON type found. retargetText is called
    // for text values alone.
    template <typename String>
    void store(int32_t typeCode, String&& retargetText) {
        switch (typeCode) {
            case valueTypeCode<int>():
                // IsInt() also checks the range: 3000000000 is refused here but fits the unsigned
                // case below.
                require(value.IsInt());
                container.setValue(key, value.GetInt());
                break;
            case valueTypeCode<long>():
                require(value.IsInt64());
                container.setValue(key, static_cast<long>(value.GetInt64()));
                break;
            case valueTypeCode<double>():
                // Any JSON number will do, so 3 is stored as 3.0.
                require(value.IsNumber());
                container.setValue(key, value.GetDouble());
                break;
            case valueTypeCode<std::string>():
                require(value.IsString());
                container.setValue(key, retargetText(text(value)));
                break;
            case valueTypeCode<unsigned int>():
                require(value.IsUint());
                container.setValue(key, value.GetUint());
                break;
            case valueTypeCode<unsigned short>():
                container.setValue(key, static_cast<unsigned short>(value.IsTrue() ? 1 : 0));
                break;
            default:
                break;
        }
    }

  private:
    void require(bool fits) const {
        if (!fits) raiseWrongType(index, "value", 90);
    }

    // Key and value are references, so a reader must not outlive the entry it was made for.
    JSONAttributeContainerInterface& container;
    const AttributeKey& key;
    const rapidjson::Value& value;
    size_t index;
};

}  // namespace

void AttributeJSONParser::parseAttributes(
    const boost::shared_ptr<rapidjson::Document>& document,
    std::map<std::string, std::string> channelMap,
    const AttributeValueRetargeterMap& valueRetargeters,
    std::vector<std::string>::const_iterator documentInstrumentsBegin,
    std::vector<std::string>::const_iterator documentInstrumentsEnd,
    std::vector<std::string>::const_iterator sessionInstrumentsBegin) {
    // The schema check has passed: "attributes" is an array of objects whose
    // entries hold an integer "id", a text "channel" and a "value".
    const rapidjson::Value& attributes = (*document)["attributes"];
    for (rapidjson::SizeType index = 0; index < attributes.Size(); ++index) {
        const rapidjson::Value& entry = attributes[index];
        const rapidjson::Value& id = entry["id"];
        // The schema's integer has no int32 limit: an id of 3000000000 gets this far and is
        // refused here.
        if (!id.IsInt()) raiseWrongType(index, "id", 60);
        const auto nameMember = entry.FindMember("name");
        // The name is optional; without a text member it stays empty.
        std::string name = nameMember != entry.MemberEnd() && nameMember->value.IsString()
                               ? text(nameMember->value)
                               : std::string();
        std::string channel = text(entry["channel"]);
        const auto mapped = channelMap.find(channel);
        // A channel missing from the map keeps its document name.
        if (mapped != channelMap.end()) channel = mapped->second;

        // The key carries the mapped channel, so the type lookup, the container and the retargeter
        // work with the session's name.
        const AttributeKey key{id.GetInt(), channel};
        const int32_t typeCode = typeGetter->getType(key);
        // The entry is added with its type before store() sets a value under the same key.
        container->addAttribute(key, typeCode, std::move(name));
        ValueReader(*container, key, entry["value"], index)
            .store(typeCode, [&](const std::string& value) {
                // Without document instruments there is nothing to pair, and the text is stored as
                // it stands.
                if (documentInstrumentsBegin == documentInstrumentsEnd) return value;
                return valueRetargeters.getRetargeter(static_cast<uint32_t>(key.id))
                    .retarget(documentInstrumentsBegin, documentInstrumentsEnd,
                              sessionInstrumentsBegin, key.channel, value);
            });
    }
    // Must stay after the loop: copying entry by entry would leave the session half changed when a
    // later one raises.
    copier->copyFromContainer(*facadeFactory, *container);
}

}  // namespace impexp
