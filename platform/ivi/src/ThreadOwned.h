// A T of each calling thread, made on the thread's first use and freed when
// the thread ends. The process's end frees none: the thread that calls exit()
// keeps its T, which exit handlers calling the engine on it still use (a
// thread-local object with a destructor would be destroyed before them).
#pragma once

#include <pthread.h>

namespace ivistandin {

template <typename T>
class ThreadOwned {
  public:
    static T& get() {
        T* mine = mine_;
        return mine != nullptr ? *mine : make();
    }

  private:
    static T& make() {
        T* made = new T();
        // Without a key (none left) it is not freed when the thread ends.
        if (const Key& k = key(); k.made) pthread_setspecific(k.key, made);
        mine_ = made;
        return *made;
    }
    // Run when a thread ends (pthread_exit or a return from its function),
    // never by exit().
    static void release(void* made) noexcept {
        mine_ = nullptr;
        delete static_cast<T*>(made);
    }
    struct Key {
        pthread_key_t key{};
        bool made = false;
    };
    static const Key& key() noexcept {
        static const Key made = [] {
            Key k;
            k.made = pthread_key_create(&k.key, &release) == 0;
            return k;
        }();
        return made;
    }

    static inline constinit thread_local T* mine_ = nullptr;
};

}  // namespace ivistandin
