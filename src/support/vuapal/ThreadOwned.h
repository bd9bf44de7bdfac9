// A T of each calling thread, made on the thread's first use and freed when
// the thread ends. The process's end frees none: the thread that calls exit()
// keeps its T, which exit handlers calling a library on it still use (a
// thread-local object with a destructor would be destroyed before them).
// Every T lives in a list of the process until its thread ends, so that a
// forked child, which has none of its parent's other threads, still reaches
// theirs (it never frees them: their threads are not its own).
//
// The list's lock is held across a fork by the fork handlers of the library
// that uses the T, registered as that library loads (see holdForFork): a
// thread may make its T while it holds any other lock of the process (a
// driver's first call on a new thread, inside that driver's gate), so the
// list's lock is the innermost of all and the forking thread takes it last.
// Registering the handlers at the first use instead would put them after
// every library's (pthread_atfork runs the prepare handlers in the reverse
// order of registration): the forking thread would hold the list and then
// wait for a thread that needs it.
#pragma once

#include <pthread.h>

namespace nVUAPAL000 {

template <typename T>
class ThreadOwned {
  public:
    static T& get() {
        T* mine = mine_;
        return mine != nullptr ? *mine : make();
    }

    // The fork steps of the list's lock, for the user's library to register
    // as it loads, before its other handlers (so that they run after them in
    // the forking thread). The child finds the list whole and the lock free.
    // The key is made first: the forking thread waits for a thread that is
    // making it (a child would wait for ever at its own first use).
    static void holdForFork() noexcept {
        (void)key();
        pthread_mutex_lock(&list().mutex);
    }
    static void releaseAfterFork() noexcept { pthread_mutex_unlock(&list().mutex); }
    static void renewInChild() noexcept { pthread_mutex_unlock(&list().mutex); }
    // Makes the key that frees a thread's T when the thread ends, for the
    // user's library to call as it loads (otherwise the first use makes it,
    // where a fork could find it half-made).
    static void makeKey() noexcept { (void)key(); }
    // Registers the three steps on their own, for a library that has no
    // fork handlers of its own to put them in.
    static bool registerForkHandlers() noexcept {
        return pthread_atfork(holdForFork, releaseAfterFork, renewInChild) == 0;
    }

  private:
    struct Node {
        T value{};
        Node* previous = nullptr;
        Node* next = nullptr;
    };

    static T& make() {
        Node* made = new Node();
        link(made);
        // Without a key (none left) it is not freed when the thread ends.
        if (const Key& k = key(); k.made) pthread_setspecific(k.key, made);
        mine_ = &made->value;
        return made->value;
    }
    // Run when a thread ends (pthread_exit or a return from its function),
    // never by exit().
    static void release(void* made) noexcept {
        mine_ = nullptr;
        Node* node = static_cast<Node*>(made);
        unlink(node);
        delete node;
    }

    // The list of every thread's T. Its mutex is held across a fork, so the
    // child finds the list whole and the mutex free.
    struct List {
        pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
        Node* first = nullptr;
    };
    static List& list() noexcept {
        // Trivially destructible: usable until the process has gone.
        static constinit List made;
        return made;
    }
    static void link(Node* node) noexcept {
        List& l = list();
        pthread_mutex_lock(&l.mutex);
        node->next = l.first;
        if (l.first != nullptr) l.first->previous = node;
        l.first = node;
        pthread_mutex_unlock(&l.mutex);
    }
    static void unlink(Node* node) noexcept {
        List& l = list();
        pthread_mutex_lock(&l.mutex);
        if (node->previous != nullptr)
            node->previous->next = node->next;
        else
            l.first = node->next;
        if (node->next != nullptr) node->next->previous = node->previous;
        pthread_mutex_unlock(&l.mutex);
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

}  // namespace nVUAPAL000
