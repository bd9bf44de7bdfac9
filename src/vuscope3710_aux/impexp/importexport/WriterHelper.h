// Typed member writer of a configuration document over a pretty JSON writer:
// each operation writes a key and its value, an array, or a bracket.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <boost/noncopyable.hpp>

namespace impexp {

using DocumentWriter = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

class WriterHelper : private boost::noncopyable {
  public:
    explicit WriterHelper(DocumentWriter* writer) : writer(writer) {}
    virtual ~WriterHelper() = default;

    virtual void writeInt32(const char* key, const int32_t* value);
    virtual void writeInt64(const char* key, const int64_t* value);
    virtual void writeUInt32(const char* key, const uint32_t* value);
    // A NaN or infinite value has no JSON form: callers check it first.
    virtual void writeDouble(const char* key, const double* value);
    // The text up to its first NUL.
    virtual void writeString(const char* key, const std::string* value);
    // true for any nonzero value.
    virtual void writeBoolean(const char* key, const uint16_t* value);
    virtual void writeInt32Array(const std::vector<int32_t>& values);
    virtual void writeInt64Array(const std::vector<int64_t>& values);
    virtual void writeUInt32Array(const std::vector<uint32_t>& values);
    virtual void writeDoubleArray(const std::vector<double>& values);
    virtual void writeStringArray(const std::vector<std::string>& values);
    virtual void writeBooleanArray(const std::vector<uint16_t>& values);
    virtual void writeKey(const char* key);
    virtual void startObject();
    virtual void endObject();
    virtual void startArray();
    virtual void endArray();

  private:
    template <typename T, typename Write>
    void writeArray(const std::vector<T>& values, Write&& write);

    DocumentWriter* writer;
};

}  // namespace impexp
