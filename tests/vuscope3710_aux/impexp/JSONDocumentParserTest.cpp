/*
 * Checks how a parsed document's header is validated against the current session and what is then
 * passed on. DocumentText builds JSON text, JSONStringParser turns it into a document under the
 * document schema, and parseHeader compares versions, devices and channels with the session's
 * header info. An accepted header leads to a parseAttributes call on the entity parsers in the
 * order given, and the recording parser keeps the arguments for comparison. The refusals that look
 * at its call count find that it was not called.
 */
#include "impexp/parser/JSONDocumentParser.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <string>
#include <vector>

#include "impexp/importexport/DocumentSchemas.h"
#include "impexp/importexport/FullyQualifiedAttributeValueRetargeter.h"
#include "impexp/parser/JSONStringParser.h"
#include "impexp/parser/VersionText.h"
#include "vuscope3710_aux/AuxTesting.h"

namespace json_document_parser_test {

namespace {

using Texts = std::vector<std::string>;
using ChannelMap = std::map<std::string, std::string>;

constexpr int32_t kCorrupted = static_cast<int32_t>(0xBFFA87B6u);
constexpr int32_t kOutOfDate = static_cast<int32_t>(0xBFFA87B3u);
constexpr int32_t kModel = static_cast<int32_t>(0xBFFA87B4u);
constexpr int32_t kVersion = static_cast<int32_t>(0xBFFA87B2u);
constexpr int32_t kChannels = static_cast<int32_t>(0xBFFA87B0u);
// Has to equal the modelNumber written in DocumentText::devices, or the default document would be
// refused as belonging to another model.
constexpr int32_t kModelNumber = 14096;

// Records what the header check hands on.
class RecordingEntityParser : public impexp::ImportableConfigurationEntityParserInterface {
  public:
    void parseAttributes(const boost::shared_ptr<rapidjson::Document>& document,
                         std::map<std::string, std::string> channelMap,
                         const impexp::AttributeValueRetargeterMap& valueRetargeters,
                         std::vector<std::string>::const_iterator documentBegin,
                         std::vector<std::string>::const_iterator documentEnd,
                         std::vector<std::string>::const_iterator sessionBegin) override {
        ++calls;
        // The address alone is kept, for an identity check against the fixture's document; it does
        // not keep the document alive.
        seenDocument = document.get();
        channels = std::move(channelMap);
        // Also an address and not a copy, so it may be followed only while the map that was passed
        // in still exists.
        retargeters = &valueRetargeters;
        documentInstruments.assign(documentBegin, documentEnd);
        // No end is passed for the session list. Its length is taken from the document range, so
        // the session list must hold at least as many names as that range.
        sessionInstruments.assign(sessionBegin, sessionBegin + (documentEnd - documentBegin));
        if (order != nullptr) order->push_back(this);
    }

    int calls = 0;
    const rapidjson::Document* seenDocument = nullptr;
    ChannelMap channels;
    const impexp::AttributeValueRetargeterMap* retargeters = nullptr;
    Texts documentInstruments;
    Texts sessionInstruments;
    // Optional list shared between several recorders to show their call order; null means that the
    // order is not recorded.
    std::vector<RecordingEntityParser*>* order = nullptr;
};

// Text pieces of a document that is accepted by default. They are pasted in without escaping: the
// format versions are bare so that a test can supply numbers too big for int32_t, channels and
// version land inside quotes, and devices is a complete JSON array.
struct DocumentText {
    std::string formatVersion = "1";
    std::string oldestVersion = "1";
    std::string channels;
    std::string version = "1.0.0f1";
    std::string devices = R"([{"alias": "DavuvA", "modelNumber": 14096}])";

    std::string text() const {
        return R"({"formatVersion": )" + formatVersion + R"(, "oldestCompatibleFormatVersion": )" +
               oldestVersion +
               R"(, "timeStamp": "2026-01-02T03:04:05", "session": {"channels": ")" + channels +
               R"(", "optionString": ""}, "generatedBy": {"name": "n", "version": ")" + version +
               R"("}, "devices": )" + devices + R"(, "attributes": []})";
    }
};

class JSONDocumentParserTest : public ::testing::Test {
  protected:
    void useSession(const char* channels, const std::vector<impexp::DeviceInfo>& devices) {
        // The parser is constructed from a raw pointer to the header, so a new header needs a new
        // parser; both are replaced together.
        header_ = std::make_unique<impexp::ConfigurationHeaderInfo>("DavuvB", channels, "", devices,
                                                                    1, 1);
        parser_ = std::make_unique<impexp::JSONDocumentParser>(header_.get());
    }

    void parse(const DocumentText& text) {
        // The schema check runs first, so a text must satisfy the document schema before
        // parseHeader sees it. Keeping the result in document_ lets a test compare it with the one
        // the recorder received.
        document_ = impexp::JSONStringParser(impexp::kDocumentSchema).parse(text.text().c_str());
        parser_->parseHeader(document_, {entity_});
    }

    vutest::RaisedStatus raisedBy(const DocumentText& text) {
        return auxtest::raised([&] { parse(text); });
    }

    // The session's device is DavuvB while the default document names DavuvA, so that a swapped or
    // unpaired name shows up in the recorded lists.
    std::unique_ptr<impexp::ConfigurationHeaderInfo> header_ =
        std::make_unique<impexp::ConfigurationHeaderInfo>(
            "DavuvB", "", "", std::vector<impexp::DeviceInfo>{{"DavuvB", kModelNumber}}, 1, 1);
    std::unique_ptr<impexp::JSONDocumentParser> parser_ =
        std::make_unique<impexp::JSONDocumentParser>(header_.get());
    boost::shared_ptr<rapidjson::Document> document_;
    boost::shared_ptr<RecordingEntityParser> entity_ = boost::make_shared<RecordingEntityParser>();
};

TEST_F(JSONDocumentParserTest, AcceptedHeaderPairsTheDeviceAliases) {
    parse({});
    EXPECT_EQ(entity_->calls, 1);
    EXPECT_EQ(entity_->seenDocument, document_.get());
    EXPECT_TRUE(entity_->channels.empty());
    EXPECT_EQ(entity_->documentInstruments, Texts{"DavuvA"});
    EXPECT_EQ(entity_->sessionInstruments, Texts{"DavuvB"});
}

// The format version may be newer than the session's as long as the oldest compatible version is
// not: 7 with 1 passes, 3 with 2 is out of date. For 1 with 2 the oldest exceeds the format
// itself, and this is reported as corrupted before the out-of-date check, which 2 would also fail.
TEST_F(JSONDocumentParserTest, FormatVersions) {
    const struct {
        const char* format;
        const char* oldest;
        int32_t code;
    } cases[] = {
        {"1", "2", kCorrupted},
        {"3", "2", kOutOfDate},
        {"7", "1", 0},
        {"1", "1", 0},
        {"-5", "-6", 0},
        {"4294967296", "1", kCorrupted},
        {"1", "-4294967296", kCorrupted},
    };
    // The last two rows are 2 to the power of 32 and its negative, which do not fit int32_t. They
    // must be refused and not cut down: the negative one would become 0 and pass as an oldest
    // version below 1.
    for (const auto& c : cases) {
        DocumentText text;
        text.formatVersion = c.format;
        text.oldestVersion = c.oldest;
        if (c.code == 0) {
            EXPECT_NO_THROW(parse(text)) << c.format << ", " << c.oldest;
        } else {
            EXPECT_EQ(raisedBy(text).code, c.code) << c.format << ", " << c.oldest;
        }
    }
    DocumentText newer;
    newer.formatVersion = "3";
    newer.oldestVersion = "2";
    const auto raised = raisedBy(newer);
    EXPECT_EQ(raised.errorConstant, "errors::libraryOutOfDate");
    EXPECT_EQ(raised.file, "impexp/parser/JSONDocumentParser");
    EXPECT_EQ(raised.line, 63);
    EXPECT_EQ(raised.entries,
              (Texts{"impexp_kUsageTypeAttributeConfigurationOldestCompatibleVersion=1/int32_t",
                     "impexp_kUsageTypeAttributeConfigurationExpectedVersion=2/int32_t"}));
    // The oldest version is still 2, so the document now contradicts itself and is raised from a
    // different place than the out-of-date case.
    newer.formatVersion = "1";
    EXPECT_EQ(raisedBy(newer).line, 52);
}

// A version is three dotted numbers, a lowercase stage letter and a final number, without leading
// zeros. The accepted samples reach 255, 15, 15 and 16383, and one more is refused in the first,
// second, third and last number. Text after the final number is ignored, as in 1.2.3d4xyz, but its
// digits are read as a whole: 16384 is not taken as 1638 followed by a 4. The twenty-digit sample
// must not wrap into range.
TEST(VersionTextTest, Grammar) {
    for (const char* good :
         {"0.0.0a0", "255.15.15f16383", "1.2.3d4xyz", "1.0.0b10", "10.10.10f0"}) {
        EXPECT_TRUE(impexp::isValidVersionText(good)) << good;
    }
    for (const char* bad :
         {"256.0.0f0", "1.16.0f0", "1.0.16b0", "01.0.0f0", "1.0.0c1", "1.0.0F1", "1.0.0f16384",
          "1.0", "", "1.0.0f", "1.0.0f01", ".0.0f0", "1..0f0", "99999999999999999999.0.0f0"}) {
        EXPECT_FALSE(impexp::isValidVersionText(bad)) << bad;
    }
    EXPECT_FALSE(impexp::isValidVersionText(nullptr));
}

TEST_F(JSONDocumentParserTest, VersionTextIsChecked) {
    DocumentText text;
    // A string, so the schema accepts it; the refusal comes from the version grammar, and the
    // offending text is reported back.
    text.version = "1.0";
    const auto raised = raisedBy(text);
    EXPECT_EQ(raised.code, kVersion);
    EXPECT_EQ(raised.errorConstant, "errors::invalidVersionFormat");
    EXPECT_EQ(raised.line, 230);
    EXPECT_EQ(raised.entries, Texts{"impexp_kUsageTypeAttributeConfigurationVersion=1.0/string"});
    EXPECT_EQ(entity_->calls, 0);
}

TEST_F(JSONDocumentParserTest, ModelNumberOfTheOnlyDevice) {
    DocumentText other;
    // The alias equals the session's device, which does not help: with a single device the model
    // number decides, and 14097 is not 14096.
    other.devices = R"([{"alias": "DavuvB", "modelNumber": 14097}])";
    const auto raised = raisedBy(other);
    EXPECT_EQ(raised.code, kModel);
    EXPECT_EQ(raised.errorConstant, "errors::incompatibleModelNumber");
    EXPECT_EQ(raised.line, 85);
    EXPECT_TRUE(raised.entries.empty());
    EXPECT_EQ(entity_->calls, 0);

    DocumentText noAlias;
    // An alias is optional for a single device. Without one there is no document instrument to
    // pair, so the recorded range is empty.
    noAlias.devices = R"([{"modelNumber": 14096}])";
    EXPECT_NO_THROW(parse(noAlias));
    EXPECT_TRUE(entity_->documentInstruments.empty());

    DocumentText none;
    // An empty device array passes the schema but is treated as a corrupted document by the header
    // check.
    none.devices = "[]";
    EXPECT_EQ(raisedBy(none).code, kCorrupted);
}

TEST_F(JSONDocumentParserTest, TwoDevicesWithoutChannelsCompareNothing) {
    DocumentText text;
    // Neither model equals the session's 14096, yet the header is accepted. With two devices the
    // models are compared per channel pair, and here both channel lists are empty.
    text.devices = R"([{"alias": "X", "modelNumber": 1}, {"alias": "Y", "modelNumber": 2}])";
    parse(text);
    EXPECT_EQ(entity_->calls, 1);
    // One session instrument: only the first document instrument is paired.
    EXPECT_EQ(entity_->documentInstruments, Texts{"X"});
    EXPECT_EQ(entity_->sessionInstruments, Texts{"DavuvB"});
}

TEST_F(JSONDocumentParserTest, TwoDevicesCompareTheModelsOfEachChannelPair) {
    useSession("DavuvB/0", {{"DavuvB", kModelNumber}});
    DocumentText text;
    text.channels = "davuva/0";
    // The channel davuva/0 finds the second device although the case of the alias differs. The
    // first device has no alias and is passed over, so its model 1 does no harm.
    text.devices = R"([{"modelNumber": 1}, {"alias": "DAVUVA", "modelNumber": 14096}])";
    parse(text);
    EXPECT_EQ(entity_->channels, (ChannelMap{{"davuva/0", "DavuvB/0"}}));
    // The names come from the channel text and not from the alias, hence davuva and not DAVUVA.
    // The instrument name is followed by its Engine0 name, at the same position in both lists.
    EXPECT_EQ(entity_->documentInstruments, (Texts{"davuva", "davuva/Engine0"}));
    EXPECT_EQ(entity_->sessionInstruments, (Texts{"DavuvB", "DavuvB/Engine0"}));

    // Both models would match, but no alias fits davuva. The lookup itself fails, and just the
    // document's channel is reported.
    text.devices = R"([{"modelNumber": 14096}, {"alias": "DavuvC", "modelNumber": 14096}])";
    auto raised = raisedBy(text);
    EXPECT_EQ(raised.code, kModel);
    EXPECT_EQ(raised.line, 120);
    EXPECT_EQ(raised.entries, Texts{"kUsageTypeChannelName=davuva/0/string"});

    // Now the alias is found but its model 1 differs from 14096, so both channels of the pair are
    // reported.
    text.devices = R"([{"alias": "DavuvA", "modelNumber": 1}, {"alias": "X", "modelNumber": 2}])";
    raised = raisedBy(text);
    EXPECT_EQ(raised.code, kModel);
    EXPECT_EQ(raised.line, 165);
    EXPECT_EQ(raised.entries, (Texts{"kUsageTypeChannelName=davuva/0/string",
                                     "kUsageTypeChannelName=DavuvB/0/string"}));
}

TEST_F(JSONDocumentParserTest, ChannelCountMismatchEndsTheImport) {
    useSession("DavuvB/0", {{"DavuvB", kModelNumber}});
    DocumentText text;
    // Two document channels face one session channel. The default device would match, so the count
    // is what gets refused, with both lists given in the status.
    text.channels = "DavuvA/0,DavuvA/1";
    const auto raised = raisedBy(text);
    EXPECT_EQ(raised.code, kChannels);
    EXPECT_EQ(raised.entries,
              (Texts{"impexp_kUsageTypeAttributeConfigurationSessionChannels=DavuvB/0/string",
                     "impexp_kUsageTypeExpectedSessionChannels=DavuvA/0,DavuvA/1/string"}));
    EXPECT_EQ(entity_->calls, 0);
}

TEST_F(JSONDocumentParserTest, EntityParsersRunInOrderWithTheRegisteredRetargeters) {
    auto terminals = std::make_shared<impexp::FullyQualifiedAttributeValueRetargeter>(false);
    parser_->setValueRetargeter(1150098, terminals);
    // A second registration for the same attribute id does not replace the first, as the address
    // comparison at the end shows.
    parser_->setValueRetargeter(
        1150098, std::make_shared<impexp::FullyQualifiedAttributeValueRetargeter>(true));
    std::vector<RecordingEntityParser*> order;
    auto second = boost::make_shared<RecordingEntityParser>();
    entity_->order = &order;
    second->order = &order;
    // Parsed here by hand because the fixture's parse() passes on one entity parser and this test
    // needs two.
    document_ =
        impexp::JSONStringParser(impexp::kDocumentSchema).parse(DocumentText{}.text().c_str());
    parser_->parseHeader(document_, {entity_, second});
    EXPECT_EQ(order, (std::vector<RecordingEntityParser*>{entity_.get(), second.get()}));
    ASSERT_NE(second->retargeters, nullptr);
    EXPECT_EQ(&second->retargeters->getRetargeter(1150098), terminals.get());
}

}  // namespace

}  // namespace json_document_parser_test
