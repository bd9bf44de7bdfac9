// Reads a whole configuration file into memory for import.
#pragma once

#include <cstdio>
#include <string>

#include <boost/noncopyable.hpp>

#include "impexp/file/TextFileInterfaces.h"

namespace impexp {

class TextFileReader : public TextFileReaderInterface, private boost::noncopyable {
  public:
    // A null path raises 0xBFFA0010 naming "filePath"; a path that is not a
    // regular file (directory, FIFO, device) or cannot be opened raises
    // 0xBFFA0003 with the path. A FIFO is never opened.
    explicit TextFileReader(const char* path);
    // A read error or short read raises 0xBFFA0003 with a comment and the path.
    std::string read() override;
    ~TextFileReader() override;

  private:
    std::string path;
    FILE* stream = nullptr;
};

// Raises 0xBFFA0010 naming "filePath" for a null path.
void checkFilePath(const char* path);

}  // namespace impexp
