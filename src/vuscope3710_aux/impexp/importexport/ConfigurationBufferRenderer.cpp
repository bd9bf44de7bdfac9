/*
 * Produces the JSON text of a configuration document in a single forward pass over one in-memory
 * buffer. The header members are written first, from the borrowed header information and the time
 * getter; the entity renderers then add their members through the same helper while the root
 * object is still open. Because the output is streamed, the order of calls is the order in the
 * document, and each start call needs its matching end.
 */
#include "impexp/importexport/ConfigurationBufferRenderer.h"

#include "impexp/importexport/BuildVersion.h"

namespace impexp {

namespace {

constexpr size_t kInitialCapacity = 256;
constexpr unsigned kIndentation = 3;

}  // namespace

std::string ConfigurationBufferRenderer::render(const EntityRenderers& renderers) {
    rapidjson::StringBuffer buffer(nullptr, kInitialCapacity);
    DocumentWriter writer(buffer);
    writer.SetIndent(' ', kIndentation);
    WriterHelper helper(&writer);

    helper.startObject();
    helper.writeInt32("formatVersion", &header->formatVersion);
    helper.writeInt32("oldestCompatibleFormatVersion", &header->oldestCompatibleFormatVersion);
    const std::string timeStamp = timeGetter->getUTCTime();
    helper.writeString("timeStamp", &timeStamp);

    helper.writeKey("session");
    helper.startObject();
    helper.writeString("resourceName", &header->resourceName);
    helper.writeString("channels", &header->channels);
    helper.writeString("optionString", &header->optionString);
    helper.endObject();

    helper.writeKey("generatedBy");
    helper.startObject();
    const std::string name = kGeneratedByName;
    const std::string version = kGeneratedByVersion;
    helper.writeString("name", &name);
    helper.writeString("version", &version);
    helper.endObject();

    helper.writeKey("devices");
    helper.startArray();
    for (const DeviceInfo& device : header->devices) {
        helper.startObject();
        helper.writeString("alias", &device.alias);
        helper.writeInt32("modelNumber", &device.modelNumber);
        helper.endObject();
    }
    helper.endArray();

    // These must run before the root's endObject, since each renderer writes a member of that
    // object.
    for (const auto& renderer : renderers) renderer->render(&helper);
    helper.endObject();
    // The text is copied out by length, as the buffer ends with this call.
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace impexp
