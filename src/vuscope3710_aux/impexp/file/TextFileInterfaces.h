// Whole-file byte transfers of configuration documents.
#pragma once

#include <cstddef>
#include <string>

namespace impexp {

class TextFileWriterInterface {
  public:
    // Replaces the file's content with the bytes.
    virtual void write(const void* data, size_t length) = 0;
    virtual ~TextFileWriterInterface() = default;
};

class TextFileReaderInterface {
  public:
    // The whole content of the file.
    virtual std::string read() = 0;
    virtual ~TextFileReaderInterface() = default;
};

}  // namespace impexp
