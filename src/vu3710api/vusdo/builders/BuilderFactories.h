// Factories with which the scope expert creates and wires its builders: each
// allocates one builder, hangs it under a root, binds its accessors to the
// recruiters given and returns it for the root to take over. A failure at any
// step leaves the graph as it was.
#pragma once

#include <cstdint>
#include <cstddef>
#include <memory>
#include <tuple>
#include <type_traits>

#include "midt/BinaryActionBuilder.h"
#include "midt/BinaryFunctionBuilder.h"
#include "midt/UnaryActionBuilder.h"
#include "midt/UnaryFunctionBuilder.h"
#include "midt/builders/DefaultEnforcer.h"
#include "vusdo/builders/BuilderAdapter.h"
#include "vusdo/builders/CheckedConversion.h"

namespace vusdo {

// A coercion function over N accessors, with one recruiter per accessor in
// the function's parameter order.
template <typename... Accessors>
std::unique_ptr<BuilderAdapter<Accessors...>> makeBuilderAdapter(
    midt::Dependency& root, void (*function)(Accessors&...),
    typename Accessors::Recruiter&... recruiters) {
    return std::make_unique<BuilderAdapter<Accessors...>>(root, recruiters..., function);
}

// Any callable from In to Out; a null function pointer gives a builder that
// fails at its first resolve.
template <typename In, typename Out, typename Callable>
std::unique_ptr<midt::UnaryFunctionBuilder<In, Out>> makeUnaryFunctionBuilder(
    midt::Dependency& root, Callable callable, midt::CoercedReaderRecruiterInterface<In>& input,
    midt::CoercedWriterRecruiterInterface<Out>& output) {
    const typename midt::UnaryFunctionBuilder<In, Out>::Function function(callable);
    return std::make_unique<midt::UnaryFunctionBuilder<In, Out>>(root, function, input, output);
}

template <typename In1, typename In2, typename Out, typename Callable>
std::unique_ptr<midt::BinaryFunctionBuilder<In1, In2, Out>> makeBinaryFunctionBuilder(
    midt::Dependency& root, Callable callable,
    midt::CoercedReaderRecruiterInterface<In1>& firstInput,
    midt::CoercedReaderRecruiterInterface<In2>& secondInput,
    midt::CoercedWriterRecruiterInterface<Out>& output) {
    const typename midt::BinaryFunctionBuilder<In1, In2, Out>::Function function(callable);
    return std::make_unique<midt::BinaryFunctionBuilder<In1, In2, Out>>(root, function, firstInput,
                                                                        secondInput, output);
}

// Parameter types of a callable whose call operator is not overloaded or a
// template (a function pointer, a lambda, a Boost or standard function object);
// std::false_type when they cannot be told (a bind expression, a generic lambda).
namespace detail {

template <typename... Params>
struct CallableParameters : std::true_type {
    template <std::size_t I>
    using At = std::remove_cvref_t<std::tuple_element_t<I, std::tuple<Params...>>>;
};

template <typename Signature>
struct MemberCallParameters : std::false_type {};
template <typename C, typename R, typename... A>
struct MemberCallParameters<R (C::*)(A...)> : CallableParameters<A...> {};
template <typename C, typename R, typename... A>
struct MemberCallParameters<R (C::*)(A...) const> : CallableParameters<A...> {};
template <typename C, typename R, typename... A>
struct MemberCallParameters<R (C::*)(A...) noexcept> : CallableParameters<A...> {};
template <typename C, typename R, typename... A>
struct MemberCallParameters<R (C::*)(A...) const noexcept> : CallableParameters<A...> {};

template <typename Callable>
struct ParametersOf : std::false_type {};
template <typename R, typename... A>
struct ParametersOf<R (*)(A...)> : CallableParameters<A...> {};
template <typename R, typename... A>
struct ParametersOf<R (*)(A...) noexcept> : CallableParameters<A...> {};
template <typename Callable>
requires requires { &Callable::operator(); }
struct ParametersOf<Callable> : MemberCallParameters<decltype(&Callable::operator())> {};

}  // namespace detail

// Stands for "the callable's own parameter type" in the action factories.
struct DeducedParameter {};

namespace detail {

// The parameter type an action's I-th input is converted to: the one named by
// the caller, else the callable's own. A callable whose parameter types cannot
// be told must have them named, so that no value is narrowed unchecked inside it.
template <typename Named, typename Callable, std::size_t I>
auto actionParameter() {
    if constexpr (!std::is_same_v<Named, DeducedParameter>) {
        return std::type_identity<std::remove_cvref_t<Named>>{};
    } else {
        static_assert(ParametersOf<Callable>::value,
                      "the operation's parameter types cannot be told from this callable "
                      "(a bind expression or a generic lambda): name them as the factory's "
                      "template arguments after the input types");
        return std::type_identity<typename ParametersOf<Callable>::template At<I>>{};
    }
}

template <typename Named, typename Callable, std::size_t I>
using ActionParameter = typename decltype(actionParameter<Named, Callable, I>())::type;

// A null function pointer gives an empty function object (the builder then
// fails at its first resolve).
template <typename Callable>
bool isNullFunction(const Callable& callable) {
    if constexpr (std::is_pointer_v<Callable>) {
        return callable == nullptr;
    } else {
        return false;
    }
}

}  // namespace detail

// Any callable of the input; the input reaches the callable's parameter type
// through the checked conversion, so a value that does not fit a narrower
// parameter is refused with 0xBFFA0010 instead of being cut. A callable whose
// parameter type cannot be told (a Boost bind of a hardware operation) has it
// named: makeUnaryActionBuilder<T, uint16_t>(root, input, bound).
template <typename T, typename Param = DeducedParameter, typename Callable>
std::unique_ptr<midt::UnaryActionBuilder<T>> makeUnaryActionBuilder(
    midt::Dependency& root, midt::CoercedReaderRecruiterInterface<T>& input, Callable callable) {
    using Function = typename midt::UnaryActionBuilder<T>::Function;
    using P = detail::ActionParameter<Param, Callable, 0>;
    Function function;
    if (detail::isNullFunction(callable)) {
    } else if constexpr (std::is_same_v<P, T>) {
        function = callable;
    } else {
        function = [callable](T value) mutable { callable(checkedConvert<P>(value)); };
    }
    return std::make_unique<midt::UnaryActionBuilder<T>>(root, function, input);
}

// An operation of object (such as a hardware operation), with the same checked
// conversion to the operation's parameter type.
template <typename T, typename Object, typename Class, typename Param>
requires std::is_base_of_v<Class, Object> std::unique_ptr<midt::UnaryActionBuilder<T>>
makeUnaryActionBuilder(midt::Dependency& root, midt::CoercedReaderRecruiterInterface<T>& input,
                       Object& object, void (Class::*operation)(Param)) {
    Class* target = &object;
    return makeUnaryActionBuilder<T, Param>(
        root, input, [target, operation](Param value) { (target->*operation)(value); });
}

// Any callable of both inputs, each converted as the unary factory does; a
// bound operation has its parameter types named:
// makeBinaryActionBuilder<T1, T2, P1, P2>(root, first, second, bound).
template <typename T1, typename T2, typename Param1 = DeducedParameter,
          typename Param2 = DeducedParameter, typename Callable>
std::unique_ptr<midt::BinaryActionBuilder<T1, T2>> makeBinaryActionBuilder(
    midt::Dependency& root, midt::CoercedReaderRecruiterInterface<T1>& firstInput,
    midt::CoercedReaderRecruiterInterface<T2>& secondInput, Callable callable) {
    using Function = typename midt::BinaryActionBuilder<T1, T2>::Function;
    using P1 = detail::ActionParameter<Param1, Callable, 0>;
    using P2 = detail::ActionParameter<Param2, Callable, 1>;
    Function function;
    if (detail::isNullFunction(callable)) {
    } else if constexpr (std::is_same_v<P1, T1> && std::is_same_v<P2, T2>) {
        function = callable;
    } else {
        function = [callable](T1 first, T2 second) mutable {
            callable(checkedConvert<P1>(first), checkedConvert<P2>(second));
        };
    }
    return std::make_unique<midt::BinaryActionBuilder<T1, T2>>(root, function, firstInput,
                                                               secondInput);
}

template <typename T1, typename T2, typename Object, typename Class, typename Param1,
          typename Param2>
requires std::is_base_of_v<Class, Object> std::unique_ptr<midt::BinaryActionBuilder<T1, T2>>
makeBinaryActionBuilder(midt::Dependency& root,
                        midt::CoercedReaderRecruiterInterface<T1>& firstInput,
                        midt::CoercedReaderRecruiterInterface<T2>& secondInput, Object& object,
                        void (Class::*operation)(Param1, Param2)) {
    Class* target = &object;
    return makeBinaryActionBuilder<T1, T2, Param1, Param2>(
        root, firstInput, secondInput,
        [target, operation](Param1 first, Param2 second) { (target->*operation)(first, second); });
}

// The error code is stored as given (the expert passes 0xBFFA0010).
template <typename T>
std::unique_ptr<midt::DefaultEnforcerBuilder<T>> makeDefaultEnforcerBuilder(
    midt::Dependency& root, midt::DesiredReaderAttributeRecruiterInterface<T>& attribute,
    int32_t errorCode) {
    return std::make_unique<midt::DefaultEnforcerBuilder<T>>(root, attribute, errorCode);
}

}  // namespace vusdo
