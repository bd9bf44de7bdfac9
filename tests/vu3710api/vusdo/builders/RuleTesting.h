// Test bench for coercion rules: value nodes and attributes that a test
// builder binds accessors to, so that a rule can be called directly with real
// accessors and its inputs set and outputs read between calls.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "atat/ranges/ActuallyNullRange.h"
#include "midt/AttributeCoercedReaderAccessor.h"
#include "midt/AttributeCoercedWriterAccessor.h"
#include "midt/AttributeDesiredReaderAccessor.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"
#include "midt/DependencyAttribute.h"
#include "midt/IntermediateNode.h"
#include "vu3710api/midt/GraphTesting.h"
#include "vu3710api/vusdo/builders/ErrorEntries.h"

// Test output of the device's enumerations (also inside optionals).
namespace vusdo {
template <typename E>
requires std::is_enum_v<E> std::ostream& operator<<(std::ostream& out, E value) {
    return out << static_cast<int64_t>(value);
}
}  // namespace vusdo

namespace builders_test {

// A value node whose content a test sets and reads directly.
template <typename T>
class TestNode : public midt::IntermediateNode<T> {
  public:
    explicit TestNode(const std::string& name, const T& initial = T{})
        : midt::IntermediateNode<T>(name) {
        put(initial);
    }
    void put(const T& value) { this->recruitCoercedWriter().setCoerced(value); }
    T value() { return this->recruitCoercedReader().getCoerced(); }
};

// An attribute node whose desired value a test sets as the user (authorship 1)
// or internally, and whose coerced value it reads.
template <typename T>
class TestAttribute : public midt::DependencyAttribute<T> {
  public:
    TestAttribute(midt_test::SessionRegistry& registry, int32_t identifier, const T& defaultValue,
                  const char* channel = nullptr)
        : midt::DependencyAttribute<T>(identifier, channel, registry, defaultValue,
                                       standardRange()) {}
    void setByUser(const T& value) { this->getWrapper().setDesired(value); }
    void setInternally(const T& value) { this->getWrapper().setDesiredInternal(value); }
    void setCoerced(const T& value) { this->getWrapper().setCoerced(value); }
    void reset() { this->getWrapper().reset(); }
    T coerced() const { return this->getWrapper().getCoerced(); }

  private:
    // Like the session's standard attributes, doubles take NaN and infinities.
    static atat::Range<T>* standardRange() {
        if constexpr (std::is_same_v<T, double>) {
            return &vusdo::ActuallyNullRange<double>::instance;
        } else {
            return nullptr;
        }
    }
};

// Owns nodes and attributes (declared before the builder, so the builder's
// accessors unlink first) and the builder that binds the rule's accessors.
class RuleBench {
  public:
    template <typename T>
    TestNode<T>& node(const T& initial = T{}) {
        auto owned = std::make_shared<TestNode<T>>("node" + std::to_string(items.size()), initial);
        items.push_back(owned);
        return *owned;
    }
    template <typename T>
    TestAttribute<T>& attribute(int32_t identifier, const T& defaultValue,
                                const char* channel = nullptr) {
        auto owned =
            std::make_shared<TestAttribute<T>>(registry, identifier, defaultValue, channel);
        items.push_back(owned);
        return *owned;
    }

    template <typename T>
    midt::CoercedReaderAccessor<T>& cr(midt::CoercedReaderRecruiterInterface<T>& recruiter) {
        return builder->bind<midt::CoercedReaderAccessor<T>>(recruiter);
    }
    template <typename T>
    midt::CoercedWriterAccessor<T>& cw(midt::CoercedWriterRecruiterInterface<T>& recruiter) {
        return builder->bind<midt::CoercedWriterAccessor<T>>(recruiter);
    }
    template <typename T>
    midt::AttributeDesiredReaderAccessor<T>& adr(TestAttribute<T>& attribute) {
        return builder->bind<midt::AttributeDesiredReaderAccessor<T>>(attribute);
    }
    template <typename T>
    midt::AttributeCoercedReaderAccessor<T>& acr(TestAttribute<T>& attribute) {
        return builder->bind<midt::AttributeCoercedReaderAccessor<T>>(attribute);
    }
    template <typename T>
    midt::AttributeCoercedWriterAccessor<T>& acw(TestAttribute<T>& attribute) {
        return builder->bind<midt::AttributeCoercedWriterAccessor<T>>(attribute);
    }

    midt_test::SessionRegistry registry;
    midt::Dependency root{"Verify Root Node"};

  private:
    std::vector<std::shared_ptr<void>> items;

  public:
    std::unique_ptr<midt_test::ProbeBuilder> builder =
        std::make_unique<midt_test::ProbeBuilder>(root);
};

inline std::string int32Usage(const std::string& key, int32_t value) {
    return usage(key, std::to_string(value), R"("int32_t")");
}
inline std::string uint32Usage(const std::string& key, uint32_t value) {
    return usage(key, std::to_string(value), R"("uint32_t")");
}
inline std::string int64Usage(const std::string& key, int64_t value) {
    return usage(key, std::string("\"").append(std::to_string(value)).append("\""), R"("int64_t")");
}
inline std::string uint64Usage(const std::string& key, uint64_t value) {
    return usage(key, std::string("\"").append(std::to_string(value)).append("\""), R"("uint64_t")");
}
inline std::string stringUsage(const std::string& key, const std::string& text) {
    return usage(key, "\"" + text + "\"", R"("string")");
}
inline std::string enumUsage(const std::string& key, int32_t value, uint32_t id) {
    return usage(key, std::to_string(value), enumType(id));
}

inline constexpr int32_t kInvalidValue = static_cast<int32_t>(0xBFFA0010u);
inline constexpr const char* kInvalidValueConstant = "(((-2147483647L-1) + 0x3FFA0000L) + 0x10)";

}  // namespace builders_test
