// Reads a whole configuration file into memory for import.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include <boost/noncopyable.hpp>

#include "impexp/file/TextFileInterfaces.h"

namespace impexp {

class TextFileReader : public TextFileReaderInterface, private boost::noncopyable {
  public:
    // The largest file an import reads: a document of every attribute of a
    // session is about 30 KB, so this leaves room for any real configuration.
    static constexpr size_t kMaximumSize = size_t{16} * 1024 * 1024;

    // A null path raises 0xBFFA0010 naming "filePath". What the path names
    // is looked at (see ExaminedPath), and looked at again where the look or
    // the opening finds the file no more (ENOENT, ESTALE): 8 looks in all at
    // most, after which a file that a look found raises 0xBFFA0003 with a
    // sentence that says it was replaced or removed. A symbolic link is
    // followed as the writer follows it, and another user's link in a sticky folder that
    // everyone may write to raises 0xBFFA0003 with the writer's sentence and
    // the path. A path that is not a regular file (directory, FIFO, device)
    // is refused without being opened; the regular file looked at is opened
    // for reading (the same file, even when its name has been renamed over
    // meanwhile), from its start, and everything after goes through that
    // descriptor. A link of the process folders (/dev/stdin) leads to the
    // file it stands for, whether a name leads to it or not (see
    // ExaminedPath).
    // 0xBFFA0003 with the path and why: missing, a folder of the path that
    // cannot be looked at, or a file not openable (the system's reason); not a
    // regular file, or (where /proc is missing) another file put in its place
    // between the look and the opening (a sentence that says so).
    explicit TextFileReader(const char* path);
    // A file larger than kMaximumSize raises 0xBFFA0003 with a sentence that
    // says so, the limit as "kUsageTypeMaxValue" and the path, before anything
    // is read; a read error 0xBFFA0003 with a comment, the system's reason
    // and the path.
    std::string read() override;
    ~TextFileReader() override;

  private:
    std::string path;
    FILE* stream = nullptr;
};

// Raises 0xBFFA0010 naming "filePath" for a null path.
void checkFilePath(const char* path);

}  // namespace impexp
