// Feeds arbitrary text to the import path: the text parser with the document
// schema, the header check against a one-device session, and the attribute
// reader over a stand-in session whose attribute types follow the id. Every
// failure must be one of the import's status codes; the session copy runs
// only after every entry was read.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <boost/make_shared.hpp>

#include "impexp/importexport/DocumentSchemas.h"
#include "impexp/importexport/FullyQualifiedAttributeValueRetargeter.h"
#include "impexp/importexport/ImportExportErrors.h"
#include "impexp/importexport/JSONAttributeContainer.h"
#include "impexp/importexport/JSONAttributeFacadeFactory.h"
#include "impexp/parser/AttributeJSONParser.h"
#include "impexp/parser/JSONDocumentParser.h"
#include "impexp/parser/JSONStringParser.h"
#include "support/status/Exception.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Attributes 1150000 to 1150099 exist session-wide (and on channel "0"), with
// the type code of the id's last two digits.
class SessionTypes : public impexp::AttributeTypeGetterInterface {
  public:
    int32_t getType(const impexp::AttributeKey& key) override {
        if (key.id < 1150000 || key.id > 1150099) {
            impexp::raiseWithAttributeId(impexp::kExportableAttributeUnknown, key.id);
        }
        if (!key.channel.empty() && key.channel != "0") {
            impexp::raiseWithAttributeIdAndChannel(impexp::kExportableChannelUnknown, key.id,
                                                   key.channel.c_str());
        }
        return key.id % 100;
    }
};

class CountingCopier : public impexp::ImportableAttributeCopierInterface {
  public:
    void copyFromContainer(impexp::AttributeFacadeFactoryInterface&,
                           impexp::JSONAttributeContainerInterface&) override {
        ++calls;
    }
    int calls = 0;
};

bool isImportCode(int32_t code) {
    switch (static_cast<uint32_t>(code)) {
        case 0xBFFA87B0u:  // channel lists of different lengths
        case 0xBFFA87B2u:  // version text
        case 0xBFFA87B3u:  // library out of date
        case 0xBFFA87B4u:  // model number
        case 0xBFFA87B6u:  // corrupted format
        case 0xBFFA87B7u:  // schema violation
        case 0xBFFA000Cu:  // unknown attribute
        case 0xBFFA0020u:  // unknown channel
            return true;
        default:
            return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const impexp::ConfigurationHeaderInfo header(
        "DavuvB", "", "", std::vector<impexp::DeviceInfo>{{"DavuvB", 14096}}, 1, 1);
    impexp::JSONDocumentParser documentParser(&header);
    documentParser.setValueRetargeter(
        1150005, std::make_shared<impexp::FullyQualifiedAttributeValueRetargeter>(false));
    documentParser.setValueRetargeter(
        1150105, std::make_shared<impexp::FullyQualifiedAttributeValueRetargeter>(true));

    SessionTypes types;
    CountingCopier copier;
    impexp::AttributeEntryList entries;
    impexp::JSONAttributeContainer container(entries);
    impexp::JSONAttributeFacadeFactory facades(container);
    try {
        const auto document = impexp::JSONStringParser(impexp::kDocumentSchema).parse(text.c_str());
        documentParser.parseHeader(document, {boost::make_shared<impexp::AttributeJSONParser>(
                                                 &types, nullptr, &copier, &facades, &container)});
        check(copier.calls == 1);
    } catch (const vuerr::ExceptionBase& error) {
        check(isImportCode(error.code()));
        check(copier.calls == 0);
    }
    return 0;
}
