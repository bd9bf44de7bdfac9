/*
 * Forwards typed values to a borrowed JSON writer, which holds all the state. Order is up to the
 * caller: inside an object the scalar operations write their own key, whereas arrays and nested
 * objects need writeKey() first, and each start needs its matching end. The writer's results are
 * not looked at, so a call out of order is not reported here.
 */
#include "impexp/importexport/WriterHelper.h"

namespace impexp {

// Brackets the elements and leaves the JSON type to write; an empty vector gives []. The
// definition can stay in this source file because the private template is used by the array
// operations below and nowhere else.
template <typename T, typename Write>
void WriterHelper::writeArray(const std::vector<T>& values, Write&& write) {
    writer->StartArray();
    for (const T& value : values) write(value);
    writer->EndArray();
}

void WriterHelper::writeInt32(const char* key, const int32_t* value) {
    writer->Key(key);
    // value is read unchecked here and in the other scalar operations, so it must not be null.
    writer->Int(*value);
}

void WriterHelper::writeInt64(const char* key, const int64_t* value) {
    writer->Key(key);
    writer->Int64(*value);
}

void WriterHelper::writeUInt32(const char* key, const uint32_t* value) {
    writer->Key(key);
    writer->Uint(*value);
}

void WriterHelper::writeDouble(const char* key, const double* value) {
    writer->Key(key);
    writer->Double(*value);
}

void WriterHelper::writeString(const char* key, const std::string* value) {
    writer->Key(key);
    writer->String(value->c_str());
}

void WriterHelper::writeBoolean(const char* key, const uint16_t* value) {
    writer->Key(key);
    writer->Bool(*value != 0);
}

void WriterHelper::writeInt32Array(const std::vector<int32_t>& values) {
    writeArray(values, [this](int32_t value) { writer->Int(value); });
}

void WriterHelper::writeInt64Array(const std::vector<int64_t>& values) {
    writeArray(values, [this](int64_t value) { writer->Int64(value); });
}

void WriterHelper::writeUInt32Array(const std::vector<uint32_t>& values) {
    writeArray(values, [this](uint32_t value) { writer->Uint(value); });
}

// The elements must be finite, as for writeDouble().
void WriterHelper::writeDoubleArray(const std::vector<double>& values) {
    writeArray(values, [this](double value) { writer->Double(value); });
}

void WriterHelper::writeStringArray(const std::vector<std::string>& values) {
    // c_str() ends an element at its first NUL, as in writeString().
    writeArray(values, [this](const std::string& value) { writer->String(value.c_str()); });
}

void WriterHelper::writeBooleanArray(const std::vector<uint16_t>& values) {
    writeArray(values, [this](uint16_t value) { writer->Bool(value != 0); });
}

void WriterHelper::writeKey(const char* key) {
    writer->Key(key);
}

void WriterHelper::startObject() {
    writer->StartObject();
}

void WriterHelper::endObject() {
    writer->EndObject();
}

void WriterHelper::startArray() {
    writer->StartArray();
}

void WriterHelper::endArray() {
    writer->EndArray();
}

}  // namespace impexp
