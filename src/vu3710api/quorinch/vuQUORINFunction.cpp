/*
 * Provides the plain functions that the library calls to reach a session's C++ objects, gathered
 * in one constant table per interface. Each function casts its context back to the interface,
 * passes the caller's status on as a vuerr::Status and calls the matching method. The checks on
 * status and context come first and are shared through enter and enterVoid, while the group hook
 * repeats them itself. That hook also works in the other direction: it wraps the library's own
 * tables in temporary adaptors, so that the hook object sees ordinary attribute controllers.
 */
#include "quorinch/vuQUORINFunction.h"

#include <new>

#include <boost/shared_ptr.hpp>

#include "quorinch/LockstepAdjustment.h"
#include "quorinch/LockstepController.h"
#include "quorinch/LockstepDriverClient.h"
#include "quorinch/LockstepHooks.h"
#include "quorinch/LockstepTimestampAdjuster.h"
#include "quorinch/QUORINFunctionsToLockstepAttributeControllerAdaptor.h"
#include "support/status/LibraryIdentity.h"

namespace quorinch {

namespace {

constexpr const char* kSource = "quorinch/vuQUORINFunction";
// Names the adaptor as the source of an unusable table, although makeAdaptor does the check here.
constexpr const char* kAdaptorSource =
    "quorinch/QUORINFunctionsToLockstepAttributeControllerAdaptor";
// Lines at which the entries report a null context: the entries that return
// their operation's own result, and all others.
constexpr uint32_t kResultEntryLine = 64;
constexpr uint32_t kEntryLine = 41;

// Status::from gives access to the caller's own record, so the code and its location are visible
// to the library when the entry returns.
void recordAt(vuStatus& status, int32_t code, const char* source, uint32_t line) noexcept {
    vuerr::Status::from(status).setCodeWithLocation(
        code, vuerr::ErrorContext{source, line, vuerr::libraryComponentName(), nullptr});
}

// The common rule of every entry: nothing once the status is missing or holds
// an error, -52005 for a null context, else call(object, status).
template <typename Interface, uint32_t Line = kEntryLine, typename Result = void, typename Call>
Result enter(void* context, vuStatus* status, Call&& call, Result fallback = Result()) {
    // The status is tested before the context: without one there is nowhere to report, and an
    // earlier error must not be overwritten. The fallback is false, 0 or 0.0 unless the caller
    // gives another.
    if (status == nullptr || status->code < 0) return fallback;
    if (context == nullptr) {
        recordAt(*status, vuerr::kInvalidParameter, kSource, Line);
        return fallback;
    }
    // The cast is only valid if Interface is the very type from which the pointer was made into a
    // void* when the record was filled.
    return call(*static_cast<Interface*>(context), &vuerr::Status::from(*status));
}

// The form for operations without a result. The fallback parameter of enter has the result type,
// which cannot be void, so the same checks are written out again here.
template <typename Interface, typename Call>
void enterVoid(void* context, vuStatus* status, Call&& call) {
    if (status == nullptr || status->code < 0) return;
    if (context == nullptr) {
        recordAt(*status, vuerr::kInvalidParameter, kSource, kEntryLine);
        return;
    }
    call(*static_cast<Interface*>(context), &vuerr::Status::from(*status));
}

// A getter entry: the operation writes into a local preset to T().
template <typename T, typename Operation>
T getEntry(void* context, const char* channel, int32_t id, vuStatus* status, Operation operation) {
    return enter<LockstepAttributeController, kEntryLine, T>(
        context, status, [&](LockstepAttributeController& object, vuerr::Status* s) {
            // If the operation fails without writing, the library receives false or zero and not
            // an undefined value.
            T value{};
            (object.*operation)(channel, id, &value, s);
            return value;
        });
}

// The method is a template argument, so each instance is a plain function whose address fits
// straight into a table. T must equal the table's value type exactly, or the address will not
// convert.
template <typename T, auto Operation>
void setEntry(void* context, const char* channel, int32_t id, T value, vuStatus* status) {
    enterVoid<LockstepAttributeController>(
        context, status, [&](LockstepAttributeController& object, vuerr::Status* s) {
            (object.*Operation)(channel, id, value, s);
        });
}

using Controller = LockstepAttributeController;

// Declared ahead because the group hook table takes its address before the definition, which needs
// the adaptor helpers further down.
uint32_t groupEntry(void* context, void* primaryContext,
                    const LockstepAttributeControllerFunctions* primaryFunctions, uint32_t count,
                    void* const* contexts,
                    const LockstepAttributeControllerFunctions* const* functions, uint32_t a,
                    uint32_t b, uint64_t c, uint32_t d, uint64_t e, vuStatus* status);

}  // namespace

// The entries are matched to the struct by position. hasAttribute and getAttributeBool have the
// same signature, so swapping those two would compile and answer the wrong question. The lambdas
// outside capture nothing, which is what lets them convert to plain function pointers.
const LockstepAttributeControllerFunctions kAttributeControllerFunctions{
    [](void* context, const char* channel, int32_t id, vuStatus* status) {
        // getEntry takes the method as an ordinary argument, so it needs this lambda around it to
        // become a table function.
        return getEntry<bool>(context, channel, id, status, &Controller::hasAttribute);
    },
    &setEntry<bool, &Controller::setAttributeBool>,
    &setEntry<double, &Controller::setAttributeDouble>,
    &setEntry<int32_t, &Controller::setAttributeInt32>,
    &setEntry<uint32_t, &Controller::setAttributeUInt32>,
    &setEntry<uint64_t, &Controller::setAttributeUInt64>,
    &setEntry<const char*, &Controller::setAttributeString>,
    [](void* context, const char* channel, int32_t id, const char* const* items, size_t count,
       vuStatus* status) {
        // A list brings two values, items and count, so the single-value setEntry does not fit.
        enterVoid<Controller>(context, status, [&](Controller& object, vuerr::Status* s) {
            object.setAttributeStringList(channel, id, items, count, s);
        });
    },
    [](void* context, const char* channel, int32_t id, vuStatus* status) {
        return getEntry<bool>(context, channel, id, status, &Controller::getAttributeBool);
    },
    [](void* context, const char* channel, int32_t id, vuStatus* status) {
        return getEntry<double>(context, channel, id, status, &Controller::getAttributeDouble);
    },
    [](void* context, const char* channel, int32_t id, vuStatus* status) {
        return getEntry<int32_t>(context, channel, id, status, &Controller::getAttributeInt32);
    },
    [](void* context, const char* channel, int32_t id, vuStatus* status) {
        return getEntry<uint32_t>(context, channel, id, status, &Controller::getAttributeUInt32);
    },
    [](void* context, const char* channel, int32_t id, vuStatus* status) {
        return getEntry<uint64_t>(context, channel, id, status, &Controller::getAttributeUInt64);
    },
    [](void* context, const char* channel, int32_t id, void* userContext, TextCallback callback,
       vuStatus* status) {
        // The callback and its userContext are handed to the object unopened. If the checks fail,
        // the callback does not run and the status is the only answer.
        enterVoid<Controller>(context, status, [&](Controller& object, vuerr::Status* s) {
            object.getAttributeString(channel, id, userContext, callback, s);
        });
    },
    [](void* context, const char* channel, int32_t id, void* userContext, ListCallback callback,
       vuStatus* status) {
        enterVoid<Controller>(context, status, [&](Controller& object, vuerr::Status* s) {
            object.getAttributeStringList(channel, id, userContext, callback, s);
        });
    },
};

// initiate and commit share a signature, so their order here is all that tells them apart.
const LockstepControllerFunctions kControllerFunctions{
    [](void* context, vuStatus* status) {
        enterVoid<LockstepController>(
            context, status,
            [](LockstepController& object, vuerr::Status* s) { object.initiate(s); });
    },
    [](void* context, vuStatus* status) {
        enterVoid<LockstepController>(
            context, status,
            [](LockstepController& object, vuerr::Status* s) { object.commit(s); });
    },
    [](void* context, vuStatus* status) {
        // False also comes back when the call was refused, so the library must read the status to
        // tell a failure from an acquisition still running.
        return enter<LockstepController, kResultEntryLine, bool>(
            context, status,
            [](LockstepController& object, vuerr::Status* s) { return object.isDone(s); });
    },
};

namespace {

// Serves the driver operations that take one word. The word is passed on unchanged.
template <auto Operation>
void driverEntry(void* context, uint32_t word, vuStatus* status) {
    enterVoid<LockstepDriverClient>(
        context, status,
        [&](LockstepDriverClient& object, vuerr::Status* s) { (object.*Operation)(word, s); });
}

}  // namespace

// The first four entries have identical signatures, so a wrong order would compile and, for
// example, send a sync pulse where the converter should be disabled.
const LockstepDriverClientFunctions kDriverClientFunctions{
    &driverEntry<&LockstepDriverClient::startTdcMeasurement>,
    &driverEntry<&LockstepDriverClient::disableTdc>,
    &driverEntry<&LockstepDriverClient::sendSyncPulse>,
    &driverEntry<&LockstepDriverClient::reservedRequest>,
    [](void* context, uint64_t a, uint64_t b, uint64_t c, vuStatus* status) {
        return enter<LockstepDriverClient, kResultEntryLine, double>(
            context, status, [&](LockstepDriverClient& object, vuerr::Status* s) {
                // The interface takes one more word after the status than the table carries; it is
                // filled with 0.
                return object.readTdcMeasurement(a, b, c, s, 0);
            });
    },
};

const LockstepAdjustmentFunctions kAdjustmentFunctions{
    [](void* context, uint32_t word, int32_t amount, vuStatus* status) {
        enterVoid<LockstepAdjustment>(context, status,
                                      [&](LockstepAdjustment& object, vuerr::Status* s) {
                                          // This method takes the status last, while the other
                                          // adjustment methods take it first.
                                          object.adjustLockstepCoarse(word, amount, s);
                                      });
    },
    [](void* context, double a, double b, vuStatus* status) {
        enterVoid<LockstepAdjustment>(context, status,
                                      [&](LockstepAdjustment& object, vuerr::Status* s) {
                                          // Both values are doubles, so exchanging a and b would
                                          // go unnoticed by the compiler.
                                          object.reservedAdjustment(s, a, b);
                                      });
    },
    [](void* context, double value, double unused, vuStatus* status) {
        enterVoid<LockstepAdjustment>(context, status,
                                      [&](LockstepAdjustment& object, vuerr::Status* s) {
                                          // The second value is passed on too, since the interface
                                          // method has a parameter for it.
                                          object.adjustSampleClockTimebase(s, value, unused);
                                      });
    },
    [](void* context, double value, vuStatus* status) {
        enterVoid<LockstepAdjustment>(context, status,
                                      [&](LockstepAdjustment& object, vuerr::Status* s) {
                                          object.adjustSampleClockTimebaseCoarse(s, value);
                                      });
    },
};

const LockstepTimestampAdjusterFunctions kTimestampAdjusterFunctions{
    [](void* context, uint32_t record, uint64_t* numerator, uint64_t* denominator,
       vuStatus* status) {
        // False without an error means that the pair is not ready yet; false with a negative
        // status means that the call failed or was refused.
        return enter<LockstepTimestampAdjuster, kResultEntryLine, bool>(
            context, status, [&](LockstepTimestampAdjuster& object, vuerr::Status* s) {
                return object.getTimestampAdjustment(record, numerator, denominator, s);
            });
    },
};

const LockstepSessionHookFunctions kSessionHookFunctions{
    [](void* context, vuStatus* status) {
        // The hook gets nothing but the status, so that is its only way to report back.
        enterVoid<LockstepSessionHook>(
            context, status,
            [](LockstepSessionHook& object, vuerr::Status* s) { object.invoke(s); });
    },
};

const LockstepGroupHookFunctions kGroupHookFunctions{&groupEntry};

namespace {

using Adaptor = QUORINFunctionsToLockstepAttributeControllerAdaptor;

// One adaptor under shared ownership, or empty with the reason in the
// status: an unusable table is -52003, a failed allocation -52000 at line.
boost::shared_ptr<Adaptor> makeAdaptor(void* context,
                                       const LockstepAttributeControllerFunctions* functions,
                                       uint32_t allocationLine, vuStatus& status) noexcept {
    // Has to come before the adaptor is built, as the adaptor calls through the table without
    // checks. A null table ends here as well, with -52003.
    if (!Adaptor::isUsable(functions)) {
        recordAt(status, vuerr::kSoftwareFault, kAdaptorSource, 30);
        return {};
    }
    // The function is noexcept, so a throwing new would end the program; the nothrow form gives a
    // null that can be reported.
    Adaptor* adaptor = new (std::nothrow) Adaptor(context, functions);
    if (adaptor == nullptr) {
        recordAt(status, vuerr::kMemoryFull, kSource, allocationLine);
        return {};
    }
    // The shared_ptr allocates its reference count and can throw, even though the adaptor already
    // exists.
    try {
        return boost::shared_ptr<Adaptor>(adaptor);
    } catch (const std::bad_alloc&) {
        // The shared_ptr constructor deletes the adaptor when it throws.
        recordAt(status, vuerr::kMemoryFull, kSource, allocationLine);
        return {};
    }
}

// Wraps the primary controller and count others in adaptors, calls the hook once and returns its
// answer. If any step fails, the hook is not called, the result is 0 and the reason is in the
// status. Since the hook may itself return 0, only the status tells the two cases apart.
uint32_t groupEntry(void* context, void* primaryContext,
                    const LockstepAttributeControllerFunctions* primaryFunctions, uint32_t count,
                    void* const* contexts,
                    const LockstepAttributeControllerFunctions* const* functions, uint32_t a,
                    uint32_t b, uint64_t c, uint32_t d, uint64_t e, vuStatus* status) {
    if (status == nullptr || status->code < 0) return 0;
    if (context == nullptr) {
        recordAt(*status, vuerr::kInvalidParameter, kSource, kEntryLine);
        return 0;
    }
    // Null arrays are accepted when count is 0, because the loop then never reads them; the hook
    // is called with the primary alone.
    if (count > 0 && (contexts == nullptr || functions == nullptr)) {
        recordAt(*status, vuerr::kSoftwareFault, kSource, 286);
        return 0;
    }
    // Handles and the plain pointers the hook receives; both release their
    // adaptors on every return.
    boost::shared_ptr<Adaptor>* handles = new (std::nothrow) boost::shared_ptr<Adaptor>[count];
    // An array of length 0 still gives a non-null pointer, so null here means that memory ran out.
    if (handles == nullptr) {
        recordAt(*status, vuerr::kMemoryFull, kSource, 293);
        return 0;
    }
    // Owns both arrays from here on, so each return below frees them. It starts with a null
    // pointers member, which delete[] accepts if the second allocation fails.
    struct Release {
        boost::shared_ptr<Adaptor>* handles;
        LockstepAttributeController** pointers;
        ~Release() {
            delete[] pointers;
            delete[] handles;
        }
    } release{handles, nullptr};
    // The hook expects an array of interface pointers, which the array of handles cannot serve as.
    // The elements have no value until the loop sets them, so the hook must not be reached before
    // it ends.
    release.pointers = new (std::nothrow) LockstepAttributeController*[count];
    if (release.pointers == nullptr) {
        recordAt(*status, vuerr::kMemoryFull, kSource, 300);
        return 0;
    }
    // Built before the others, so an unusable primary table stops the work early. Being declared
    // after release, it is destroyed before the arrays are.
    const boost::shared_ptr<Adaptor> primary =
        makeAdaptor(primaryContext, primaryFunctions, 311, *status);
    if (status->code < 0 || !primary) return 0;
    for (uint32_t i = 0; i < count; ++i) {
        // Element i of both arrays belongs together: contexts[i] is the first argument for the
        // functions in functions[i].
        handles[i] = makeAdaptor(contexts[i], functions[i], 324, *status);
        // With count 4 and a bad table at index 2, the adaptors 0 and 1 are freed along with the
        // primary, and the hook sees none of them.
        if (status->code < 0 || !handles[i]) return 0;
        // A borrowed pointer: the handle stays the owner, so the hook must neither delete it nor
        // keep it after returning.
        release.pointers[i] = handles[i].get();
    }
    auto& hook = *static_cast<LockstepGroupHook*>(context);
    // The return value is taken before the locals are destroyed, so the adaptors live through the
    // whole hook call. The hook writes its errors straight into the library's status.
    return hook.invoke(primary.get(), count, release.pointers, a, b, c, d, e,
                       &vuerr::Status::from(*status));
}

}  // namespace

}  // namespace quorinch
