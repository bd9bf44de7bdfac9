// Parser of a channel list ("0,2", "3-1", "A:C") into the instance indices of
// one repeated capability, in the order of selection.
#pragma once

#include <cstdint>
#include <string_view>

#include "support/vuhtl/String.h"
#include "support/vuhtl/Vector.h"
#include "support/vuslid/RepCapInfo.h"

namespace vuslid {

class ChannelParser {
  public:
    // info is not owned and must outlive the parser.
    explicit ChannelParser(const iRepCapInfo* info) noexcept : info_(info) {}
    ChannelParser(const ChannelParser&) = delete;
    ChannelParser& operator=(const ChannelParser&) = delete;
    virtual ~ChannelParser() = default;

    // Replaces the selection by the channels of text (null: none). On an error
    // the error text holds the part of the input that caused it.
    void parse(const char* text, vuerr::Status& status);
    void parse(std::string_view text, vuerr::Status& status);

    const vuhtl::Vector<uint32_t>& indices() const noexcept { return indices_; }
    const vuhtl::String& errorText() const noexcept { return errorText_; }

  private:
    // Parses one item at position; false after raising an error.
    bool parseItem(std::string_view text, size_t& position, vuerr::Status& status);
    // Index of the name at position (which moves past it); -1 after raising.
    int32_t readName(std::string_view text, size_t& position, vuerr::Status& status);
    bool append(uint32_t index, vuerr::Status& status);
    void checkDuplicates(vuerr::Status& status);
    // Raises code with the error text set to text.
    void fail(vuerr::Status& status, int32_t code, const char* constant, std::string_view text);
    void failOutOfMemory(vuerr::Status& status);

    const iRepCapInfo* info_;
    vuhtl::Vector<uint32_t> indices_;
    vuhtl::String errorText_;
    // Kept between parses so that a parse reuses their memory: the name being
    // looked up as a C string, and the marks of the channels already selected.
    vuhtl::String name_;
    vuhtl::Vector<uint8_t> seen_;
};

}  // namespace vuslid
