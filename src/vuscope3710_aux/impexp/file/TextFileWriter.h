// Writes an exported document to a file. The document goes to a temporary
// file beside the target, which replaces the target only once it is complete
// and on disk: a failed export leaves the user's previous file as it was.
#pragma once

#include <cstdio>
#include <string>
#include <sys/types.h>

#include <boost/noncopyable.hpp>

#include "impexp/file/TextFileInterfaces.h"

namespace impexp {

class TextFileWriter : public TextFileWriterInterface, private boost::noncopyable {
  public:
    // A null path raises 0xBFFA0010 naming "filePath". A target that exists
    // but is not a regular file (FIFO, directory, device) or cannot be
    // written, a symbolic link that cannot be followed, or a folder where no
    // temporary file can be made raises 0xBFFA0004 with the path. A symbolic
    // link is followed: the file it names is replaced, the link stays.
    explicit TextFileWriter(const char* path);
    // Writes the bytes to the temporary file, flushes and syncs it, gives it
    // the target's mode and, where allowed, its owner (a new file: mode 0666
    // less the umask) and renames it over the target. A failure removes the temporary file, leaves the target
    // untouched and raises 0xBFFA0004 with the path.
    void write(const void* data, size_t length) override;
    // Removes a temporary file that was not renamed.
    ~TextFileWriter() override;

  private:
    void openTemporary();
    void discardTemporary();

    std::string path;
    FILE* stream = nullptr;
    std::string target;     // the file that is replaced: the path, links followed
    std::string temporary;  // the temporary file while it exists
    bool keepMode = false;  // the target exists: the temporary file takes its mode
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
};

}  // namespace impexp
