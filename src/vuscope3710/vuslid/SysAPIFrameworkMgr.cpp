// Framework creation thread and hardware search of the system-configuration
// library.
#include "vuslid/SysAPIFrameworkMgr.h"

#include <mutex>
#include <new>

#include "support/status/Exception.h"
#include "support/vuapal/ForkOrderMutex.h"
#include "support/vuapal/RenewHeldInChild.h"
#include "support/vuapal/Thread.h"
#include "support/vuapal/ToApalStatus.h"
#include "support/vuhtl/String.h"
#include "vuDavuvCommon/ForkHandlers.h"
#include "vuDavuvCommon/PlatformCallGate.h"
#include "vuslid/SidlErrors.h"

namespace vuslid {

namespace {

constexpr uint32_t kFilterNameProperties[] = {0x101D000, 0x101F000};
constexpr uint32_t kIsDeviceProperty = 0x1024000;
constexpr uint32_t kGivesWayProperty = 0x12000000;
// How the library addresses the local system; the experts' names follow.
constexpr wchar_t kLocalSystemPrefix[] = L"//localhost/";

class FrameworkInitThread final : public nVUAPAL000::iThread {
  public:
    vuhtl::WString expertList;
    LocalStatus status;
    vusys::IFramework* framework = nullptr;
    // Set, with status and framework, when the creation has ended.
    bool finished = false;
    nVUAPAL000::tThreadController* controller = nullptr;

    void run() override;
};

// Guards the instance and its controller.
using ForkOrderMutex = nVUAPAL000::ForkOrderMutex<std::recursive_mutex>;
ForkOrderMutex& managerLock() {
    static ForkOrderMutex lock;
    return lock;
}
// Guards the instance's status and framework, which the creating thread writes.
ForkOrderMutex& frameworkLock() {
    static ForkOrderMutex lock;
    return lock;
}
// Lives for the rest of the process once created.
FrameworkInitThread* instance = nullptr;
// In a forked child: what the parent's creation left that the child cannot
// use (its thread's controller; an instance whose creation had not ended),
// kept reachable.
nVUAPAL000::tThreadController* parentsController = nullptr;
FrameworkInitThread* parentsUnfinished = nullptr;

void FrameworkInitThread::run() {
    LocalStatus local;
    vusys::IFramework* created = nullptr;
    int32_t code = 0;
    {
        const vuscopecommon::PlatformCall inside;
        code = vusysInstantiateFramework3(1, 0, 2, expertList.c_str(), &created);
    }
    if (code != 0)
        VUSLID_RAISE(local, passedOn(code));
    else if (created == nullptr)
        VUSLID_RAISE(local, kSoftwareFault);
    vusys::IFramework* replaced = nullptr;
    {
        std::lock_guard hold(frameworkLock());
        status.assign(local);
        finished = true;
        if (!local.isError()) {
            replaced = framework;
            framework = created;
            framework->addRef();
        }
    }
    // Released in the gate, as every call into the library is made, and
    // outside the framework's lock, which comes after the gate in the order.
    if (replaced == nullptr && created == nullptr) return;
    const vuscopecommon::PlatformCall inside;
    if (replaced != nullptr) replaced->release();
    if (created != nullptr) created->release();
}

void startThread(FrameworkInitThread& thread, vuerr::Status& status) {
    thread.controller = new (std::nothrow) nVUAPAL000::tThreadController();
    if (thread.controller == nullptr) {
        VUSLID_RAISE(status, kSoftwareFault);
        return;
    }
    nVUAPALS100::tStatus apal = toApalStatus(thread.status);
    thread.controller->startThread(&thread, 0, "vuscope3710", apal);
    if (apal.isError()) {
        std::lock_guard hold(frameworkLock());
        fromApalStatus(apal, thread.status);
        thread.finished = true;
    }
}

// Releases a library object when the scope ends.
template <typename T>
struct Released {
    T* object = nullptr;
    ~Released() {
        if (object != nullptr) object->release();
    }
};

}  // namespace

void ensureSystemFramework(const wchar_t* expertList, vuerr::Status& status) {
    if (status.isError()) return;
    vuscopecommon::ensureDriverForkHandlers();
    std::lock_guard hold(managerLock());
    if (instance != nullptr) return;
    instance = new (std::nothrow) FrameworkInitThread();
    if (instance == nullptr) {
        VUSLID_RAISE(status, kSoftwareFault);
        return;
    }
    instance->expertList.assignCString(expertList != nullptr ? expertList : L"", status);
    if (status.isError()) {
        delete instance;
        instance = nullptr;
        return;
    }
    startThread(*instance, status);
}

vusys::IFramework* getSystemFramework(vuerr::Status& status) {
    if (status.isError()) return nullptr;
    std::lock_guard hold(managerLock());
    if (instance == nullptr) {
        VUSLID_RAISE(status, kSoftwareFault);
        return nullptr;
    }
    if (instance->controller != nullptr) {
        instance->controller->join();
        delete instance->controller;
        instance->controller = nullptr;
    }
    std::lock_guard holdFramework(frameworkLock());
    if (instance->status.isError()) status.mergeCopy(instance->status);
    return instance->framework;
}

void findHardwareResource(const wchar_t* name, vusys::IResource** resource, vuerr::Status& status) {
    if (status.isError()) return;
    if (name == nullptr || resource == nullptr) {
        VUSLID_RAISE(status, kSoftwareFault);
        return;
    }
    *resource = nullptr;
    vusys::IFramework* framework = getSystemFramework(status);
    if (framework == nullptr) {
        VUSLID_RAISE(status, kSoftwareFault);
        return;
    }
    vuhtl::WString target;
    target.assignCString(kLocalSystemPrefix, status);
    target.appendCString(instance->expertList.c_str(), status);
    if (status.isError()) return;

    Released<vusys::IFilter> filter;
    int32_t failure = framework->createFilter(&filter.object);
    if (failure >= 0 && filter.object == nullptr) failure = vuerr::kSoftwareFault;
    if (failure >= 0) {
        for (const uint32_t property : kFilterNameProperties)
            filter.object->setStringProperty(property, name);
    }
    Released<vusys::IEnumResources> enumerator;
    if (failure >= 0) {
        const int32_t found =
            framework->findHardware(target.c_str(), 2, filter.object, &enumerator.object);
        if (found == vusys::kNothingFound) return;
        if (found != 0) failure = found;
    }
    vusys::IResource* candidate = nullptr;
    if (failure >= 0 && enumerator.object != nullptr) {
        int32_t lastRead = 0;
        uint32_t qualifying = 0;
        for (;;) {
            Released<vusys::IResource> next;
            uint32_t fetched = 0;
            if (enumerator.object->next(1, &next.object, &fetched) != 0 || fetched == 0) break;
            int32_t isDevice = 0;
            lastRead = next.object->getIndexedInt32Property(kIsDeviceProperty, &isDevice);
            if (lastRead != 0 || isDevice != 1) continue;
            if (++qualifying == 1) {
                std::swap(candidate, next.object);
                continue;
            }
            if (qualifying > 2) {
                failure = vusys::kNameNotUnique;
                break;
            }
            // Of two devices with one name, the one that does not give way wins.
            int32_t givesWay = 0;
            if (candidate != nullptr) {
                lastRead = candidate->getInt32Property(kGivesWayProperty, &givesWay);
                if (lastRead < 0) break;
                if (givesWay != 0) {
                    candidate->release();
                    candidate = nullptr;
                }
            }
            lastRead = next.object->getInt32Property(kGivesWayProperty, &givesWay);
            if (lastRead < 0) break;
            if (givesWay != 0) {
                if (candidate == nullptr) {
                    failure = vusys::kNameNotUnique;
                    break;
                }
            } else if (candidate == nullptr) {
                std::swap(candidate, next.object);
            } else {
                failure = vusys::kNameNotUnique;
                break;
            }
        }
        if (failure >= 0 && lastRead < 0) failure = lastRead;
    }
    if (failure < 0) {
        VUSLID_RAISE(status, passedOn(failure));
        if (candidate != nullptr) candidate->release();
        return;
    }
    *resource = candidate;
}

void holdSystemFrameworkForFork() noexcept {
    managerLock().raw().lock();
    frameworkLock().raw().lock();
}

void releaseSystemFrameworkAfterFork() noexcept {
    frameworkLock().raw().unlock();
    managerLock().raw().unlock();
}

// The creation thread is the parent's: the child never joins it. A creation
// that had ended left the child its framework; one that had not is made
// again by the child's next lookup.
void renewSystemFrameworkInChild() noexcept {
    nVUAPAL000::renewHeldInChild(frameworkLock().raw());
    nVUAPAL000::renewHeldInChild(managerLock().raw());
    if (instance == nullptr) return;
    if (instance->controller != nullptr) {
        parentsController = instance->controller;
        instance->controller = nullptr;
    }
    if (!instance->finished) {
        parentsUnfinished = instance;
        instance = nullptr;
    }
}

}  // namespace vuslid
