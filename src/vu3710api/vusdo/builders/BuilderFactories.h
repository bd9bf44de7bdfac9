// Factories with which the scope expert creates and wires its builders: each
// allocates one builder, hangs it under a root, binds its accessors to the
// recruiters given and returns it for the root to take over. A failure at any
// step leaves the graph as it was.
#pragma once

#include <cstdint>
#include <memory>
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

template <typename T, typename Callable>
std::unique_ptr<midt::UnaryActionBuilder<T>> makeUnaryActionBuilder(
    midt::Dependency& root, midt::CoercedReaderRecruiterInterface<T>& input, Callable callable) {
    const typename midt::UnaryActionBuilder<T>::Function function(callable);
    return std::make_unique<midt::UnaryActionBuilder<T>>(root, function, input);
}

// An operation of object (such as a hardware operation); the input reaches
// the operation's parameter type through a checked conversion, so a value
// that does not fit is refused with 0xBFFA0010 instead of being cut.
template <typename T, typename Object, typename Class, typename Param>
requires std::is_base_of_v<Class, Object> std::unique_ptr<midt::UnaryActionBuilder<T>>
makeUnaryActionBuilder(midt::Dependency& root, midt::CoercedReaderRecruiterInterface<T>& input,
                       Object& object, void (Class::*operation)(Param)) {
    Class* target = &object;
    return makeUnaryActionBuilder(root, input, [target, operation](T value) {
        (target->*operation)(checkedConvert<std::remove_cvref_t<Param>>(value));
    });
}

// A plain function whose parameter type differs from the input's: the same
// checked conversion. A null pointer still gives a builder that fails at its
// first resolve.
template <typename T, typename Param>
requires(!std::is_same_v<std::remove_cvref_t<Param>, T>)
    std::unique_ptr<midt::UnaryActionBuilder<T>> makeUnaryActionBuilder(
        midt::Dependency& root, midt::CoercedReaderRecruiterInterface<T>& input,
        void (*operation)(Param)) {
    using Function = typename midt::UnaryActionBuilder<T>::Function;
    if (operation == nullptr) return makeUnaryActionBuilder(root, input, Function());
    return makeUnaryActionBuilder(root, input, [operation](T value) {
        operation(checkedConvert<std::remove_cvref_t<Param>>(value));
    });
}

template <typename T1, typename T2, typename Callable>
std::unique_ptr<midt::BinaryActionBuilder<T1, T2>> makeBinaryActionBuilder(
    midt::Dependency& root, midt::CoercedReaderRecruiterInterface<T1>& firstInput,
    midt::CoercedReaderRecruiterInterface<T2>& secondInput, Callable callable) {
    const typename midt::BinaryActionBuilder<T1, T2>::Function function(callable);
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
    return makeBinaryActionBuilder(
        root, firstInput, secondInput, [target, operation](T1 first, T2 second) {
            (target->*operation)(checkedConvert<std::remove_cvref_t<Param1>>(first),
                                 checkedConvert<std::remove_cvref_t<Param2>>(second));
        });
}

// The error code is stored as given (the expert passes 0xBFFA0010).
template <typename T>
std::unique_ptr<midt::DefaultEnforcerBuilder<T>> makeDefaultEnforcerBuilder(
    midt::Dependency& root, midt::DesiredReaderAttributeRecruiterInterface<T>& attribute,
    int32_t errorCode) {
    return std::make_unique<midt::DefaultEnforcerBuilder<T>>(root, attribute, errorCode);
}

}  // namespace vusdo
