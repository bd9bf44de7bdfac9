#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "codes/AuxStatusCodes.h"
#include "impexp/file/TextFileReader.h"
#include "impexp/file/TextFileWriter.h"

namespace impexp {

namespace {

constexpr const char* kWriterSource = "impexp/file/TextFileWriter";
constexpr const char* kReaderSource = "impexp/file/TextFileReader";

[[noreturn]] void raiseFileError(const vuerr::StatusCode& code, const char* source, uint32_t line,
                                 const std::string& path, const char* comment = nullptr) {
    vuerr::raise(code, source, line, [&](vuxlator::json1::OrderedDataWriter& writer) {
        if (comment != nullptr) writer.addComment(comment);
        writer.addUsageString(auxcodes::kUsageFilePath, path.c_str());
    });
}

}  // namespace

void checkFilePath(const char* path) {
    if (path == nullptr) {
        vuerr::raise(auxcodes::kInvalidArgumentValue, kReaderSource, 15,
                     [](vuxlator::json1::OrderedDataWriter& writer) {
                         writer.addUsageString(auxcodes::kUsageParameterName, "filePath");
                     });
    }
}

TextFileWriter::TextFileWriter(const char* path) {
    checkFilePath(path);
    this->path = path;
    const int descriptor = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
        stream = ::fdopen(descriptor, "wb");
        if (stream == nullptr) ::close(descriptor);
    }
    if (stream == nullptr) raiseFileError(auxcodes::kWritingFile, kWriterSource, 25, this->path);
}

void TextFileWriter::write(const void* data, size_t length) {
    const bool truncated =
        ::ftruncate(::fileno(stream), 0) == 0 && std::fseek(stream, 0, SEEK_SET) == 0;
    const size_t written = truncated ? std::fwrite(data, 1, length, stream) : 0;
    if (!truncated || written != length || std::fflush(stream) != 0) {
        raiseFileError(auxcodes::kWritingFile, kWriterSource, 44, path);
    }
}

TextFileWriter::~TextFileWriter() {
    std::fclose(stream);
}

TextFileReader::TextFileReader(const char* path) {
    checkFilePath(path);
    this->path = path;
    struct stat info {};
    if (::stat(path, &info) == 0 && S_ISREG(info.st_mode)) stream = std::fopen(path, "rbe");
    if (stream == nullptr) raiseFileError(auxcodes::kReadingFile, kReaderSource, 20, this->path);
}

std::string TextFileReader::read() {
    long size = -1;
    if (std::fseek(stream, 0, SEEK_END) == 0) size = std::ftell(stream);
    if (size < 0)
        raiseFileError(auxcodes::kReadingFile, kReaderSource, 46, path, "Failed to read file");
    std::rewind(stream);
    std::string text(static_cast<size_t>(size), '\0');
    const size_t read = std::fread(text.data(), 1, text.size(), stream);
    if (std::ferror(stream) != 0 || read < text.size()) {
        raiseFileError(auxcodes::kReadingFile, kReaderSource, 46, path, "Failed to read file");
    }
    return text;
}

TextFileReader::~TextFileReader() {
    std::fclose(stream);
}

}  // namespace impexp
