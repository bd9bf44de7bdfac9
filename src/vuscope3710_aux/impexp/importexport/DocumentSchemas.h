// The JSON schemas of the attribute configuration document: its header, the
// "attributes" array, and the whole document.
#pragma once

namespace impexp {

// The document without its "attributes" member.
extern const char* const kHeaderSchema;
// The "attributes" array alone.
extern const char* const kAttributesSchema;
// The whole document: the header schema with "attributes" added.
extern const char* const kDocumentSchema;

}  // namespace impexp
