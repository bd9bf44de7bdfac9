// Writes an exported document to a file. The file is opened (created when
// missing) at construction but keeps its content until write replaces it, so
// a failed export never loses the user's previous file.
#pragma once

#include <cstdio>
#include <string>

#include <boost/noncopyable.hpp>

#include "impexp/file/TextFileInterfaces.h"

namespace impexp {

class TextFileWriter : public TextFileWriterInterface, private boost::noncopyable {
  public:
    // A null path raises 0xBFFA0010 naming "filePath"; a file that cannot be
    // opened for writing 0xBFFA0004 with the path.
    explicit TextFileWriter(const char* path);
    // Truncates, writes and flushes; a failure raises 0xBFFA0004 with the path.
    void write(const void* data, size_t length) override;
    ~TextFileWriter() override;

  private:
    std::string path;
    FILE* stream = nullptr;
};

}  // namespace impexp
