// Turns a coercion rule written as a plain function over accessors into a
// builder: the adapter owns one accessor per function parameter (so the graph
// knows what the rule reads and writes) and its resolve calls the function
// with them, in parameter order. One template serves every arity.
#pragma once

#include <boost/function/function_base.hpp>
#include <cstddef>
#include <string>
#include <utility>

#include "midt/BuilderBase.h"

namespace vusdo {

namespace internal {

// One accessor, tagged with its position so that equal accessor types at
// different positions stay distinct bases.
template <std::size_t Index, typename Accessor>
struct AccessorSlot {
    template <typename Recruiter>
    AccessorSlot(midt::DependencyEnabledInterface& builder, Recruiter& recruiter)
        : accessor(builder, recruiter) {}

    Accessor accessor;
};

// The accessors as bases, so that they are built first to last and destroyed
// last to first.
template <typename Indices, typename... Accessors>
class AccessorList;

template <std::size_t... Index, typename... Accessors>
class AccessorList<std::index_sequence<Index...>, Accessors...>
    : private AccessorSlot<Index, Accessors>... {
  public:
    explicit AccessorList(midt::DependencyEnabledInterface& builder,
                          typename Accessors::Recruiter&... recruiters)
        : AccessorSlot<Index, Accessors>(builder, recruiters)... {}

    template <typename Function>
    void apply(Function function) {
        function(static_cast<AccessorSlot<Index, Accessors>&>(*this).accessor...);
    }
};

}  // namespace internal

template <typename... Accessors>
class BuilderAdapter : public midt::BuilderBase {
  public:
    using Function = void (*)(Accessors&...);

    // Links the builder under root, then builds the accessors in parameter
    // order on their recruiters; a failure undoes what was built.
    BuilderAdapter(midt::Dependency& root, typename Accessors::Recruiter&... recruiters,
                   Function function)
        : BuilderBase(root, displayName()), accessors(self, recruiters...), function(function) {}

    // "BuilderAdapter" followed by the arity.
    static std::string displayName() {
        return "BuilderAdapter" + std::to_string(sizeof...(Accessors));
    }

    // A missing function fails like an empty function object.
    void resolve() override {
        if (function == nullptr) throw boost::bad_function_call();
        accessors.apply(function);
    }

  private:
    internal::AccessorList<std::index_sequence_for<Accessors...>, Accessors...> accessors;
    Function function;
};

}  // namespace vusdo
