// Writes an exported document to a file. The document replaces the target in
// one step, only once it is complete and on disk (see replaceFile): a failed
// or interrupted export leaves the user's previous file as it was.
#pragma once

#include <string>

#include <boost/noncopyable.hpp>

#include "impexp/file/ReplacementFile.h"
#include "impexp/file/TextFileInterfaces.h"

namespace impexp {

class TextFileWriter : public TextFileWriterInterface, private boost::noncopyable {
  public:
    // Checks the path without creating anything (the file is written only by
    // write, once the document is rendered) and without opening what it
    // names. A null path raises 0xBFFA0010 naming "filePath". 0xBFFA0004 with
    // the path: a target that exists but is not a regular file (FIFO,
    // directory, device) or cannot be written, a symbolic link that cannot be
    // followed, a folder that does not exist; with a sentence that says why
    // as well: a folder where this process may not create a file, another
    // user's file in a sticky folder that this process may not replace, a
    // symbolic link in a sticky folder that everyone may write to whose owner
    // is neither this process's user nor the folder's owner (refused as the
    // kernel's guard of such links refuses it, whatever the system's
    // setting), and an extended attribute of the file that cannot be read. A
    // symbolic link is otherwise followed: the file it names is replaced, the
    // link stays.
    explicit TextFileWriter(const char* path);
    // Writes the bytes to a new file that replaces the target: with the
    // target's mode, access ACL and user.* extended attributes and, where the
    // process may set them, its owner and group (a new file: mode 0666 less
    // the umask). A failure leaves the target untouched and no temporary
    // file, and raises 0xBFFA0004 with the failing system call's reason (the
    // system's text) and the path; with a sentence that says why as well: an
    // owner or group the process may not give the file, an attribute that
    // cannot be carried over, and a target that is a mount point.
    void write(const void* data, size_t length) override;

  private:
    std::string path;
    std::string target;  // the file that is replaced: the path, links followed
    ReplacedFileLooks looks;
};

}  // namespace impexp
