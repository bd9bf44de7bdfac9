// Composes the schema of a whole configuration document: the header schema
// with the schema of each configuration entity added as a root property.
#pragma once

#include <string>

#include <rapidjson/document.h>
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

namespace impexp {

class SchemaGeneratorInterface {
  public:
    virtual ~SchemaGeneratorInterface() = default;
    virtual void addEntitySchema(const std::string& entityName, const std::string& schema,
                                 bool required) = 0;
    virtual std::string generate() = 0;
};

class JSONSchemaGenerator : public SchemaGeneratorInterface, private boost::noncopyable {
  public:
    // Starts from the header schema.
    JSONSchemaGenerator();

    // Adds entityName under the root's "properties" (and to "required").
    void addEntitySchema(const std::string& entityName, const std::string& schema,
                         bool required) override;
    // The composed schema as compact JSON text.
    std::string generate() override;

  private:
    boost::shared_ptr<rapidjson::Document> document;
};

}  // namespace impexp
