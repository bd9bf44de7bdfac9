/*
 * Renders a configuration document from a header, a clock and a list of attributes, then compares
 * the text, checks it against the schema or reads it back. A test records typed values in a
 * source; rendering makes the source fill a container, and the attribute renderer writes the
 * container's entries as JSON. The import test sends that text through the schema parser and the
 * document parser into a second container and compares the two. The remaining tests cover the time
 * stamp and the build name and version.
 */
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <cmath>
#include <ctime>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "impexp/importexport/AttributeJSONRenderer.h"
#include "impexp/importexport/BuildVersion.h"
#include "impexp/importexport/ConfigurationBufferRenderer.h"
#include "impexp/importexport/DocumentSchemas.h"
#include "impexp/importexport/JSONAttributeContainer.h"
#include "impexp/importexport/JSONAttributeFacadeFactory.h"
#include "impexp/parser/AttributeJSONParser.h"
#include "impexp/parser/JSONDocumentParser.h"
#include "impexp/parser/JSONStringParser.h"
#include "impexp/parser/VersionText.h"
#include "vuscope3710_aux/AuxTesting.h"

namespace {

using impexp::AttributeKey;

// A constant stamp makes the whole rendered text predictable, so it can be compared character by
// character.
class FixedTime : public impexp::UTCTimeGetterInterface {
  public:
    std::string getUTCTime() override { return "2026-12-13T06:05:04"; }
};

// Fills the document's container with the values a test puts in its own.
class ValueSource : public impexp::ExportableAttributeCopierInterface {
  public:
    // Replays the recorded additions in the order of the add calls, which is also the order of the
    // attributes in the document. The facade factory is not needed, because the values go straight
    // into the container.
    void copyToContainer(impexp::AttributeFacadeFactoryInterface&,
                         impexp::JSONAttributeContainerInterface& container) override {
        for (const auto& add : adds) add(container);
    }

    // The type argument decides the type code stored with the key, so callers name it explicitly:
    // unsigned short makes a boolean, and int and long make integers of different width.
    template <typename T>
    void add(int32_t id, const std::string& channel, const std::string& name, T value) {
        // The closure runs later, during rendering, so it captures copies of the id, the names and
        // the value. The key has to be added with its type before a value can be set for it.
        adds.push_back([=](impexp::JSONAttributeContainerInterface& container) {
            container.addAttribute({id, channel}, impexp::valueTypeCode<T>(), name);
            container.setValue({id, channel}, value);
        });
    }

    std::vector<std::function<void(impexp::JSONAttributeContainerInterface&)>> adds;
};

class DocumentRenderingTest : public ::testing::Test {
  protected:
    // Makes a new renderer for each call but shares the fixture's source and container. Calling it
    // again in one test replays the source into a container that may still hold entries.
    std::string render(bool withAttributes = true) {
        impexp::ConfigurationBufferRenderer renderer(&header_, &time_);
        impexp::ConfigurationBufferRendererInterface::EntityRenderers renderers;
        if (withAttributes) {
            renderers.push_back(boost::make_shared<impexp::AttributeJSONRenderer>(
                &source_, &facades_, &container_));
        }
        return renderer.render(renderers);
    }

    // The last two numbers are the format version and the oldest compatible one, in that order.
    impexp::ConfigurationHeaderInfo header_{
        "DavuvA", "", "Simulate=1", std::vector<impexp::DeviceInfo>{{"DavuvA", 14096}}, 1, 1};
    FixedTime time_;
    ValueSource source_;
    // Declaration order matters here: the container is built on this list, and the facade factory
    // on the container, so each must exist before the next.
    impexp::AttributeEntryList entries_;
    impexp::JSONAttributeContainer container_{entries_};
    impexp::JSONAttributeFacadeFactory facades_{container_};
};

// Pins the exact text, including three-space indentation, member order and number forms. A change
// in any of these alters the document format.
TEST_F(DocumentRenderingTest, GoldenDocument) {
    source_.add<int>(1150001, "", "INT", -7);
    source_.add<long>(1150002, "", "BIG", -5000000000L);
    // Doubles keep a mark of their type: 1.0 is not shortened to 1, and -0.0 keeps its sign. The
    // exponent form starts between 0.000001 and 1e-7 at the small end, and 1e21 has it at the
    // large end.
    source_.add<double>(1150004, "DavuvA/0", "ONE", 1.0);
    source_.add<double>(1150004, "DavuvA/1", "HUGE", 1e21);
    source_.add<double>(1150004, "DavuvA/2", "MICRO", 0.000001);
    source_.add<double>(1150004, "DavuvA/3", "TINY", 1e-7);
    source_.add<double>(1150004, "DavuvA/4", "NEGZERO", -0.0);
    source_.add<std::string>(1150005, "", "TEXT", std::string("q\"b\\t\tc\x01/\xC3\xA9"));
    source_.add<unsigned int>(1150011, "", "SESSION", 4000000000u);
    // A boolean holding 2 is written as true, so a value other than 1 counts as set.
    source_.add<unsigned short>(1150013, "", "BOOL", static_cast<unsigned short>(2));
    // The raw string is broken off where the build's name and version go in, and again for the two
    // UTF-8 bytes, because raw strings do not process \x escapes.
    const std::string expected = std::string(R"({
   "formatVersion": 1,
   "oldestCompatibleFormatVersion": 1,
   "timeStamp": "2026-12-13T06:05:04",
   "session": {
      "resourceName": "DavuvA",
      "channels": "",
      "optionString": "Simulate=1"
   },
   "generatedBy": {
      "name": ")") + impexp::kGeneratedByName +
                                 R"(",
      "version": ")" + impexp::kGeneratedByVersion +
                                 R"("
   },
   "devices": [
      {
         "alias": "DavuvA",
         "modelNumber": 14096
      }
   ],
   "attributes": [
      {
         "id": 1150001,
         "name": "INT",
         "channel": "",
         "value": -7
      },
      {
         "id": 1150002,
         "name": "BIG",
         "channel": "",
         "value": -5000000000
      },
      {
         "id": 1150004,
         "name": "ONE",
         "channel": "DavuvA/0",
         "value": 1.0
      },
      {
         "id": 1150004,
         "name": "HUGE",
         "channel": "DavuvA/1",
         "value": 1e21
      },
      {
         "id": 1150004,
         "name": "MICRO",
         "channel": "DavuvA/2",
         "value": 0.000001
      },
      {
         "id": 1150004,
         "name": "TINY",
         "channel": "DavuvA/3",
         "value": 1e-7
      },
      {
         "id": 1150004,
         "name": "NEGZERO",
         "channel": "DavuvA/4",
         "value": -0.0
      },
      {
         "id": 1150005,
         "name": "TEXT",
         "channel": "",
         "value": "q\"b\\t\tc\u0001/)"
                                 "\xC3\xA9"
                                 R"("
      },
      {
         "id": 1150011,
         "name": "SESSION",
         "channel": "",
         "value": 4000000000
      },
      {
         "id": 1150013,
         "name": "BOOL",
         "channel": "",
         "value": true
      }
   ]
})";
    EXPECT_EQ(render(), expected);
}

// Empty lists stay on one line as []. Without entity renderers the document has no attributes
// member and ends after the devices. With one it keeps an empty attributes list, which the schema
// must accept.
TEST_F(DocumentRenderingTest, EmptyListsAndTheSchema) {
    const impexp::ConfigurationHeaderInfo noDevices("R", "", "", {}, 1, 1);
    impexp::ConfigurationBufferRenderer renderer(&noDevices, &time_);
    const std::string headerOnly = renderer.render({});
    EXPECT_NE(headerOnly.find("\"devices\": []\n}"), std::string::npos) << headerOnly;
    const std::string text = render();
    EXPECT_NE(text.find("   \"attributes\": []\n}"), std::string::npos) << text;
    EXPECT_NE(text.back(), '\n');
    EXPECT_NO_THROW(impexp::JSONStringParser(impexp::kDocumentSchema).parse(text.c_str()));
}

// NaN and the infinities have no number form in JSON, so rendering raises an error that names the
// attribute id and the channel.
TEST_F(DocumentRenderingTest, DoublesWithoutJsonFormAreRefused) {
    for (double value : {std::nan(""), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()}) {
        // The fixture lives through all three rounds. Both the recorded additions and the
        // container's entries are emptied, or the next round would add the same key again.
        source_.adds.clear();
        entries_.clear();
        source_.add<double>(1150004, "DavuvA/0", "BAD", value);
        const auto raised = auxtest::raised([&] { render(); });
        EXPECT_EQ(raised.code, static_cast<int32_t>(0xBFFA0010u));
        EXPECT_EQ(raised.entries,
                  (std::vector<std::string>{"kUsageTypeAttributeId=1150004/uint32_t",
                                            "kUsageTypeChannelName=DavuvA/0/string"}));
    }
}

TEST(UTCTimeGetterTest, SecondsWithoutFractionOrZone) {
    const std::string now = impexp::UTCTimeGetter().getUTCTime();
    // The match covers the whole text, so a fraction of a second or a trailing zone letter would
    // fail.
    EXPECT_TRUE(std::regex_match(now, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)"))) << now;
}

// The stamp of a calendar time is the C library's UTC time of it: the epoch,
// a leap day of a century year, the last second of 2099 and of 9999, the day
// after February of 2100 (a century year without a leap day), and the second
// before the epoch.
TEST(UTCTimeGetterTest, StampsAreTheCLibrarysUTCTimes) {
    // For example, 951782400 is 11016 days after the epoch and gives 2000-02-29T00:00:00, while -1
    // gives 1969-12-31T23:59:59.
    for (const std::time_t t :
         {std::time_t{0}, std::time_t{951782400}, std::time_t{4102444799},
          std::time_t{253402300799}, std::time_t{4107542400}, std::time_t{-1}}) {
        SCOPED_TRACE(static_cast<long long>(t));
        std::tm utc{};
        ASSERT_NE(gmtime_r(&t, &utc), nullptr);
        char expected[64] = "";
        ASSERT_GT(std::strftime(expected, sizeof expected, "%Y-%m-%dT%H:%M:%S", &utc), 0u);
        EXPECT_EQ(impexp::UTCTimeGetter::stampOf(t), expected);
    }
}

TEST(BuildVersionTest, GeneratedByNamesThisLibrary) {
    EXPECT_TRUE(impexp::isValidVersionText(impexp::kGeneratedByVersion));
    // A reverse search limited to position 0 can match just at the start, so this is a prefix
    // test.
    EXPECT_EQ(std::string(impexp::kGeneratedByName).rfind("libvuscope3710_aux.so.", 0), 0u);
}

// The importing session's types are those of the exported container.
class ContainerTypes : public impexp::AttributeTypeGetterInterface {
  public:
    explicit ContainerTypes(impexp::JSONAttributeContainerInterface& container)
        : container(container) {}
    int32_t getType(const AttributeKey& key) override { return container.getAttributeType(key); }
    impexp::JSONAttributeContainerInterface& container;
};

// Ends the import once the container is filled: nothing is passed on to a session, and the test
// inspects the container itself.
class NoCopy : public impexp::ImportableAttributeCopierInterface {
  public:
    void copyFromContainer(impexp::AttributeFacadeFactoryInterface&,
                           impexp::JSONAttributeContainerInterface&) override {}
};

// The values are chosen to show loss: 1L << 40 does not fit in 32 bits, and 0.1 has no exact
// binary form, so its text must carry enough digits to give the same double.
TEST_F(DocumentRenderingTest, RoundTripKeepsKeysTypesAndValues) {
    source_.add<int>(1150001, "", "INT", 3);
    source_.add<long>(1150002, "", "BIG", 1L << 40);
    source_.add<double>(1150004, "DavuvA/0", "REAL", 0.1);
    source_.add<std::string>(1150005, "", "TEXT", std::string("a\tb\xC3\xA9"));
    source_.add<unsigned int>(1150011, "", "SESSION", 4000000000u);
    source_.add<unsigned short>(1150013, "", "BOOL", static_cast<unsigned short>(1));
    const std::string text = render();

    impexp::AttributeEntryList readEntries;
    impexp::JSONAttributeContainer read(readEntries);
    impexp::JSONAttributeFacadeFactory readFacades(read);
    // A document entry holds id, name, channel and value but no type code, so the reading side
    // takes the types from the container that was exported.
    ContainerTypes types(container_);
    NoCopy copier;
    impexp::JSONDocumentParser documentParser(&header_);
    documentParser.parseHeader(
        impexp::JSONStringParser(impexp::kDocumentSchema).parse(text.c_str()),
        {boost::make_shared<impexp::AttributeJSONParser>(&types, nullptr, &copier, &readFacades,
                                                         &read)});
    // Stops the test on a size mismatch, since the loop below uses the same index in both
    // containers.
    ASSERT_EQ(read.size(), container_.size());
    for (size_t i = 0; i < read.size(); ++i) {
        const AttributeKey key = container_.keyAt(i);
        EXPECT_EQ(read.keyAt(i), key);
        EXPECT_EQ(read.getAttributeType(key), container_.getAttributeType(key));
        EXPECT_EQ(read.getAttributeName(key), container_.getAttributeName(key));
    }
    // The sample just carries the type, which selects the getValue overload. It has to match the
    // type the key was added with.
    auto same = [&](auto sample, const AttributeKey& key) {
        decltype(sample) a{}, b{};
        container_.getValue(key, a);
        read.getValue(key, b);
        EXPECT_EQ(a, b) << key.id;
    };
    same(int{}, {1150001, ""});
    same(long{}, {1150002, ""});
    same(double{}, {1150004, "DavuvA/0"});
    same(std::string{}, {1150005, ""});
    same((unsigned int){}, {1150011, ""});
    same((unsigned short){}, {1150013, ""});
}

}  // namespace
