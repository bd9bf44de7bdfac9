/*
 * Composes error text from status codes and from the error information an engine session holds.
 * Each code becomes a status, the translator turns it into text, and a bounded buffer collects the
 * parts in the order primary, secondary, elaboration. The thread variant creates a wrapper for
 * session 0 and goes through the same composition. A call with size 0 measures the message and
 * leaves the error information in place; a call with a buffer consumes it, so measuring has to
 * come first.
 */
#include "miivi/erroraccessor/ErrorAccessor.h"

#include <vector>

#include "codes/AuxStatusCodes.h"
#include "support/vuapal/NeverDestroyed.h"

namespace miivi {

namespace {

constexpr const char* kSource = "miivi/erroraccessor/ErrorAccessor";
constexpr uint32_t kDescriptionNullLine = 42;
constexpr uint32_t kMessageNullLine = 65;
constexpr uint32_t kDescribedCodeLine = 156;
constexpr const char* kNoDescription = "Could not retrieve error description";
constexpr size_t kElaborationBufferSize = 1024;
constexpr size_t kProbeBufferSize = 4096;
constexpr ViAttr kPrimaryErrorAttribute = 1050101;
constexpr ViAttr kSecondaryErrorAttribute = 1050102;
constexpr ViAttr kElaborationAttribute = 1050103;

[[noreturn]] void raiseNullParameter(uint32_t line) {
    vuerr::raise(auxcodes::kNullParameter, kSource, line,
                 [](vuxlator::json1::OrderedDataWriter& writer) {
                     writer.addComment(auxcodes::kNullParameterComment);
                 });
}

[[noreturn]] void raiseNegativeSize(uint32_t line) {
    vuerr::raise(auxcodes::kInvalidValue, kSource, line,
                 [](vuxlator::json1::OrderedDataWriter& writer) {
                     writer.addUsageString(auxcodes::kUsageParameterName, "size");
                 });
}

// Two line feeds between parts of a message.
void separate(FixedTextBuffer& text) {
    // An empty buffer gets no separator, so a message without a primary part does not start with
    // blank lines.
    if (text.length() != 0) text.append("\n\n");
}

// Never destroyed: an error report from an exit handler still finds them.
nVUAPAL000::NeverDestroyed<MxlWrapper> processTranslator;
// Takes the translator declared above it, so these two declarations must keep their order: objects
// in one source file are initialized in order of declaration.
nVUAPAL000::NeverDestroyed<ErrorAccessor> processAccessor(*processTranslator);

}  // namespace

MxlWrapper& mxlWrapper() noexcept {
    return *processTranslator;
}

ErrorAccessorInterface& errorAccessor() noexcept {
    return *processAccessor;
}

// For code 0 the status stays as constructed and is described that way. A failed translation is
// not passed on: the fixed text takes the description's place.
void ErrorAccessor::describeCode(int32_t language, int32_t code, FixedTextBuffer& text,
                                 uint32_t flags) {
    vuerr::Status status;
    if (code != 0) {
        status.setCodeWithContext(code, vuerr::ErrorContext{kSource, kDescribedCodeLine,
                                                            vuerr::libraryComponentName(),
                                                            auxcodes::kDescribedCodeConstant});
        vuxlator::json1::beginOrderedData(vuerr::libraryTranslatorName(), status);
    }
    vuhtl::String description;
    vuerr::Status own;
    translator_.translateStatus(status, language, flags | 1, description, own);
    text.append(own.isError() ? kNoDescription : description.c_str());
    own.release();
    status.release();
}

void ErrorAccessor::getErrorDescription(int32_t language, int32_t code, char* out,
                                        uint32_t flags) {
    if (out == nullptr) raiseNullParameter(kDescriptionNullLine);
    FixedTextBuffer text(out, kDescriptionCapacity);
    describeCode(language, code, text, flags);
}

// Compares the code with the wrapper's error for each parameter position from 1 to 9; the first
// match decides.
bool ErrorAccessor::isParameterError(IviWrapperInterface& wrapper, int32_t code) {
    for (ViInt32 position = 1; position <= 9; ++position) {
        if (wrapper.paramPositionError(position, 1) == code) return true;
    }
    return false;
}

int32_t ErrorAccessor::getErrorMessage(int32_t language, IviWrapperInterface& wrapper,
                                       bool skipParameterErrors, int32_t* primaryOut,
                                       int32_t size, char* buffer, uint32_t flags) {
    if (size < 0) raiseNegativeSize(__LINE__);
    if (size != 0 && (buffer == nullptr || primaryOut == nullptr)) {
        raiseNullParameter(kMessageNullLine);
    }
    char elaboration[kElaborationBufferSize] = {};
    // Read before getErrorInfo below, which consumes the error information this text belongs to.
    // Only a negative status ends the call; warnings pass.
    ViStatus status = wrapper.getAttributeViString(nullptr, kElaborationAttribute, 0,
                                                   kElaborationBufferSize, elaboration, 1);
    if (status < 0) return status;

    ViStatus primary = 0;
    ViStatus secondary = 0;
    if (size != 0) {
        status = wrapper.getErrorInfo(&primary, &secondary, nullptr, 1);
        if (status < 0) return status;
    } else {
        // Plain attribute reads keep the error information for the later call that brings a
        // buffer.
        status = wrapper.getAttributeViInt32(nullptr, kPrimaryErrorAttribute, 0, &primary, 1);
        if (status < 0) return status;
        status = wrapper.getAttributeViInt32(nullptr, kSecondaryErrorAttribute, 0, &secondary, 1);
        if (status < 0) return status;
    }

    std::vector<char> probe;
    // The size query composes the message in scratch room, which also caps its result at 4096.
    if (size == 0) probe.assign(kProbeBufferSize, '\0');
    FixedTextBuffer text(size != 0 ? buffer : probe.data(),
                         size != 0 ? static_cast<size_t>(size) : probe.size());
    // The text buffer writes nothing until an append, so without this a session with nothing to
    // say would leave old content in buffer.
    if (size != 0) buffer[0] = '\0';
    if (primary != 0) describeCode(language, primary, text, flags);
    if (secondary != 0 && !(skipParameterErrors && isParameterError(wrapper, secondary))) {
        separate(text);
        describeCode(language, secondary, text, flags);
    }
    if (elaboration[0] != '\0') {
        separate(text);
        text.append(elaboration);
    }
    if (primaryOut != nullptr) *primaryOut = primary;
    if (size != 0) return 0;
    // Counts the terminating NUL: a 20-character primary description and a 10-character
    // elaboration give 20 + 2 + 10 + 1 = 33.
    return primary != 0 || text.length() != 0 ? static_cast<int32_t>(text.length() + 1) : 0;
}

void ErrorAccessor::getThreadErrorMessage(int32_t language, IviWrapperFactoryInterface& factory,
                                          int32_t expectedCode, int32_t size, char* buffer,
                                          uint32_t flags) {
    if (expectedCode == 0 || (size > 0 && buffer == nullptr)) return;
    const auto wrapper = factory.create(0);
    int32_t primary = 0;
    getErrorMessage(language, *wrapper, true, &primary, size, buffer, flags);
    // When an engine failure ends the call above early, primary is still 0, which differs from the
    // non-zero expectedCode, so the buffer is emptied then too.
    if (size > 0 && primary != expectedCode) buffer[0] = '\0';
}

}  // namespace miivi
