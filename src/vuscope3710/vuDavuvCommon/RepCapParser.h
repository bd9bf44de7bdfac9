// Parsers of repeated-capability lists ("Channel" and "P2PStreams") bound to a
// session and its device name: they keep the last list text, and the channel
// parser reports a rejected list with a two-line translated explanation.
#pragma once

#include <cstdint>
#include <memory>

#include "ivi.h"
#include "support/status/Status.h"
#include "support/vuhtl/String.h"
#include "support/vuhtl/Vector.h"
#include "vuslid/FullyQualifiedChannelParser.h"
#include "support/vuslid/RepCapInfo.h"

namespace vuscopecommon {

class tRepCapParser {
  public:
    // Takes the information object; without one, or without memory for the
    // grammar, status gets 0xBFFF003C and the parser must not be used.
    tRepCapParser(ViSession vi, vuslid::iRepCapInfo* capabilityInfo, const char* deviceName,
                  vuerr::Status& status);
    virtual ~tRepCapParser();
    tRepCapParser(const tRepCapParser&) = delete;
    tRepCapParser& operator=(const tRepCapParser&) = delete;

    // Parses list (null or empty: every instance in index order), keeps its
    // text and returns checkStatus of the grammar's status. A list of the
    // same text as the last one, which was accepted without a warning, keeps
    // that selection without a new parse: the names it resolves through are
    // those of the parser's capability information, fixed when it was built.
    virtual ViStatus parse(const char* list);
    // Names of the last parse that belong to the device, in list order.
    virtual void getNames(vuhtl::Vector<vuhtl::String>& names, vuerr::Status& status);
    // The grammar's code unchanged, without error information.
    virtual ViStatus checkStatus(vuerr::Status& status);

    // Capability indices of the last parse's entries of the device, in list order.
    void getIndices(vuhtl::Vector<uint32_t>& indices, vuerr::Status& status);
    // The same indices, held by the parser until its next parse (their memory
    // is reused from parse to parse).
    const vuhtl::Vector<uint32_t>& indices(vuerr::Status& status);
    // Number of entries of the last parse; 0 when status holds an error.
    int countNames(vuerr::Status& status);
    // The instance name of a capability index ("" for none).
    const char* nameOf(uint32_t index) const;
    // True for null, "" and white space only.
    static bool isBlankList(const char* text) noexcept;

  protected:
    ViSession session_;
    vuhtl::String deviceName_;
    std::unique_ptr<vuslid::iRepCapInfo> capabilityInfo_;
    std::unique_ptr<vuslid::FullyQualifiedChannelParser> listParser_;
    vuhtl::String lastList_;
    vuhtl::Vector<uint32_t> indices_;
    // The selection of the parser is that of lastList_, accepted without a warning.
    bool lastAccepted_ = false;
};

// The "Channel" list parser; a rejected list is recorded as the session's
// error information: message 3227 and the list, plus, for a name that is not
// a channel, message 3225 and the valid names.
class tDavuvChannelParser final : public tRepCapParser {
  public:
    // Reads the engine's channel count (its status merged into status).
    tDavuvChannelParser(ViSession vi, const char* deviceName, vuerr::Status& status);
    ViStatus checkStatus(vuerr::Status& status) override;
};

// The "P2PStreams" list parser; the grammar's status passes on bare.
class tP2PStreamListParser final : public tRepCapParser {
  public:
    tP2PStreamListParser(ViSession vi, int streamCount, const char* deviceName,
                         vuerr::Status& status);
};

}  // namespace vuscopecommon
