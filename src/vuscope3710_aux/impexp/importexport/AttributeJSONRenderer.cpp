/*
 * Writes the session's exported attributes as a JSON array. The copier first fills the container,
 * then render walks it by index and emits one object per entry, with writeValue choosing the JSON
 * form by the stored type code. The container is the only link between the two stages.
 */
#include "impexp/importexport/AttributeJSONRenderer.h"

#include <cmath>

#include "impexp/importexport/ImportExportErrors.h"

namespace impexp {

namespace {

// A double without a JSON form (attribute id, channel).
constexpr ImportExportError kValueWithoutJsonForm{auxcodes::kInvalidValue,
                                                  "impexp/importexport/AttributeJSONRenderer", 70};

// Wraps the container's output parameter so that each case can initialize a constant of its type.
template <typename T>
T valueOf(const JSONAttributeContainerInterface& container, const AttributeKey& key) {
    T value{};
    container.getValue(key, value);
    return value;
}

}  // namespace

void AttributeJSONRenderer::writeValue(WriterHelper& writer, const AttributeKey& key) {
    switch (container->getAttributeType(key)) {
        case valueTypeCode<int>(): {
            const int32_t value = valueOf<int>(*container, key);
            writer.writeInt32("value", &value);
            break;
        }
        case valueTypeCode<long>(): {
            const int64_t value = valueOf<long>(*container, key);
            writer.writeInt64("value", &value);
            break;
        }
        case valueTypeCode<double>(): {
            const double value = valueOf<double>(*container, key);
            // JSON has no NaN or infinity. The error is raised in the middle of the document,
            // after the entry's id, name and channel were written, so the output is then
            // incomplete.
            if (!std::isfinite(value)) {
                raiseWithAttributeIdAndChannel(kValueWithoutJsonForm, key.id, key.channel.c_str());
            }
            writer.writeDouble("value", &value);
            break;
        }
        case valueTypeCode<std::string>(): {
            const std::string value = valueOf<std::string>(*container, key);
            writer.writeString("value", &value);
            break;
        }
        case valueTypeCode<unsigned int>(): {
            const uint32_t value = valueOf<unsigned int>(*container, key);
            writer.writeUInt32("value", &value);
            break;
        }
        // The 16-bit boolean type is written as a JSON boolean, not as a number.
        case valueTypeCode<unsigned short>(): {
            const uint16_t value = valueOf<unsigned short>(*container, key);
            writer.writeBoolean("value", &value);
            break;
        }
        // An entry of another type code keeps its id, name and channel but gets no "value" member.
        default:
            break;
    }
}

void AttributeJSONRenderer::render(WriterHelper* writer) {
    copier->copyToContainer(*facadeFactory, *container);
    // Taken after the copy, since the copy adds the entries.
    const size_t count = container->size();
    writer->writeKey("attributes");
    writer->startArray();
    for (size_t index = 0; index < count; ++index) {
        const AttributeKey key = container->keyAt(index);
        writer->startObject();
        // The id is written unsigned: an id of -1 would appear as 4294967295.
        const uint32_t id = static_cast<uint32_t>(key.id);
        writer->writeUInt32("id", &id);
        const std::string name = container->getAttributeName(key);
        writer->writeString("name", &name);
        writer->writeString("channel", &key.channel);
        writeValue(*writer, key);
        writer->endObject();
    }
    writer->endArray();
}

}  // namespace impexp
