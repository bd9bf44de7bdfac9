// The input archive of the calibration blobs: Boost.Serialization supplies the
// per-class bookkeeping (preambles, tracking, collections), this class the
// header and the byte encoding of every value. Integers are a size byte and a
// magnitude, floating-point values raw little-endian IEEE, strings a length
// and their bytes.
#pragma once

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/basic_archive.hpp>
#include <boost/archive/detail/common_iarchive.hpp>
#include <boost/archive/detail/register_archive.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>

#include <cstddef>
#include <cstdint>
#include <streambuf>
#include <string>
#include <type_traits>

#include "vuUmbraCalData/SerializationSingletons.h"

namespace calbs {

// A size byte whose magnitude is wider than the value being read.
class portable_binary_iarchive_exception : public boost::archive::archive_exception {
  public:
    portable_binary_iarchive_exception()
        : boost::archive::archive_exception(boost::archive::archive_exception::other_exception) {}
    const char* what() const noexcept override { return "integer cannot be represented"; }
};

class portable_binary_iarchive
    : public boost::archive::detail::common_iarchive<portable_binary_iarchive> {
    friend class boost::archive::detail::interface_iarchive<portable_binary_iarchive>;
    friend class boost::archive::detail::common_iarchive<portable_binary_iarchive>;

  public:
    // Construction flag: the archive has no signature and library version.
    static constexpr unsigned kNoHeader = 0x1;
    // Bit of the header's flag word (the flag byte shifted left by 8): the
    // magnitudes of the integers are most significant byte first.
    static constexpr unsigned kBigEndianMagnitudes = 0x4000;
    // Largest class name the archive accepts (without the terminator).
    static constexpr std::size_t kMaxClassNameLength = 127;

    // Reads the header from buffer. The buffer must hold the rest of the
    // input in its get area (a stream buffer over memory): counts and
    // lengths are bounded by what it has left.
    portable_binary_iarchive(std::streambuf& buffer, unsigned flags);

    // Primitive loads.
    void load(bool& value) { value = load_impl(1) != 0; }
    template <typename T>
    requires(std::is_integral_v<T> && sizeof(T) > 1) void load(T& value) {
        value = static_cast<T>(load_impl(sizeof(T)));
    }
    void load(char& value) { load_binary(&value, 1); }
    void load(signed char& value) { load_binary(&value, 1); }
    void load(unsigned char& value) { load_binary(&value, 1); }
    void load(float& value);
    void load(double& value);
    void load(std::string& value);

    // Reads count raw bytes; fewer left is an input-stream error.
    void load_binary(void* address, std::size_t count);

    // Decodes one integer whose magnitude may take at most width bytes.
    int64_t load_impl(int width);

    // Bytes not read yet.
    std::size_t remaining() const;

  protected:
    template <typename T>
    void load_override(T& value) {
        boost::archive::detail::common_iarchive<portable_binary_iarchive>::load_override(value);
    }
    // An object stored by value carries no class identifier.
    void load_override(boost::archive::class_id_optional_type&) {}
    void load_override(boost::archive::class_id_type& value);
    void load_override(boost::archive::class_name_type& value);
    void load_override(boost::archive::version_type& value);
    void load_override(boost::archive::object_id_type& value);
    void load_override(boost::archive::tracking_type& value);
    void load_override(boost::serialization::collection_size_type& value);
    void load_override(boost::serialization::item_version_type& value);

  private:
    void init(unsigned flags);
    // A length or count read from the archive, refused when the bytes left
    // cannot hold that many items of at least one byte each.
    std::size_t boundedLength();

    std::streambuf& buffer_;
    bool bigEndian_ = false;
};

}  // namespace calbs

BOOST_SERIALIZATION_REGISTER_ARCHIVE(calbs::portable_binary_iarchive)
