/*
 * Raises the invalid-schema status with the rule, keyword and location attached as separate usage
 * strings. Source and line come from the caller, so the error names the place that ran the
 * validation, not this helper.
 */
#include "impexp/parser/SchemaViolation.h"

#include "codes/DocumentStatusCodes.h"

namespace impexp {

void raiseSchemaViolation(const char* source, uint32_t line, const std::string& rule,
                          const std::string& keyword, const std::string& location) {
    vuerr::raise(auxcodes::kInvalidSchema, source, line,
                 [&](vuxlator::json1::OrderedDataWriter& writer) {
                     writer.addUsageString(auxcodes::kUsageSchemaRuleViolation, rule.c_str())
                         .addUsageString(auxcodes::kUsageSchemaViolationType, keyword.c_str())
                         .addUsageString(auxcodes::kUsageSchemaErrorPath, location.c_str());
                 });
}

}  // namespace impexp
