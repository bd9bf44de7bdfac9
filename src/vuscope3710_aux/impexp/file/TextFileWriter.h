// Writes an exported document to a file. The document replaces the target in
// one step, only once it is complete and on disk (see replaceFile): a failed
// or interrupted export leaves the user's previous file as it was. A file
// that no name leads to, reached through a link of the process folders
// (/proc/self/fd/N of a removed file or a memfd), is written in place instead.
#pragma once

#include <string>

#include <boost/noncopyable.hpp>

#include "impexp/file/ExaminedPath.h"
#include "impexp/file/ReplacementFile.h"
#include "impexp/file/TextFileInterfaces.h"

namespace impexp {

class TextFileWriter : public TextFileWriterInterface, private boost::noncopyable {
  public:
    // Looks at what the path names once, without creating anything (the
    // file is written only by write, once the document is rendered) and
    // without opening it (see ExaminedPath): the folder and the file found
    // are the ones write uses. A null path raises 0xBFFA0010 naming
    // "filePath". 0xBFFA0004 with the path and a reason, a sentence that says
    // why and/or the failing system call's text: a target that is not a
    // regular file (FIFO, directory, device), a file this process may not
    // write (a read-only mount too, and a file mounted over the target named
    // as a mount point), a folder that cannot be looked at or does not
    // exist, a symbolic link that cannot be followed, a folder where this
    // process may not create a file, another user's file in a sticky folder
    // that this process may not replace, a symbolic link in a sticky folder
    // that everyone may write to whose owner is neither this process's user
    // nor the folder's owner (refused as the kernel's guard of such links
    // refuses it, whatever the system's setting), an extended attribute
    // of the file that cannot be read, and a link of the process folders that
    // leads nowhere. A symbolic link is otherwise followed: the file it names
    // is replaced, the link stays. A link of the process folders leading to a
    // regular file that no name leads to (ExaminedPath::throughLink) needs
    // only that file to be writable.
    explicit TextFileWriter(const char* path);
    // Writes the bytes to a new file in the folder found that replaces the
    // file found there: with its mode, access ACL and user.* extended
    // attributes and, where the process may set them, its owner and group (a
    // new file: mode 0666 less the umask). A name that no longer names the
    // file found (or, where none was, a name taken meanwhile) is left as it
    // is, refused with a sentence that says so. A failure leaves the target
    // untouched and no temporary file, and raises 0xBFFA0004 with the failing
    // system call's reason (the system's text) and the path; with a sentence
    // that says why as well: an owner or group the process may not give the
    // file, an attribute that cannot be carried over, and a target that is a
    // mount point. A file that no name leads to is opened anew through its
    // link for writing, truncated, written and synchronised instead: a
    // failure there raises 0xBFFA0004 with the system's reason and leaves it
    // incomplete.
    void write(const void* data, size_t length) override;

  private:
    std::string path;
    ExaminedPath examined;  // the target: the path, links followed
    ReplacedFileLooks looks;
};

}  // namespace impexp
