// The Boost.Serialization singletons of the calibration archive (the
// serializer of each record class, and the type information of each class
// the records hold) are built when the library loads and never destroyed, as
// the rest of what a call can reach: a record loaded while the process ends
// (by a session opened from an exit handler, or by a thread still running)
// finds them intact. Boost's own singletons are destroyed at exit. Included
// by the archive's header, before any of them is instantiated.
#pragma once

#include <boost/archive/detail/iserializer.hpp>
#include <boost/serialization/extended_type_info_typeid.hpp>
#include <boost/serialization/singleton.hpp>

#include "support/vuapal/NeverDestroyed.h"

namespace calbs {

class portable_binary_iarchive;

// Stands in for Boost's wrapper of a singleton instance: holds the instance
// and is never destroyed.
template <typename T>
class NeverDestroyedSingleton {
  public:
    static bool is_destroyed() { return false; }
    operator T&() { return *instance_; }

  private:
    nVUAPAL000::NeverDestroyed<T> instance_;
};

}  // namespace calbs

namespace boost::serialization::detail {

template <typename T>
class singleton_wrapper<archive::detail::iserializer<calbs::portable_binary_iarchive, T>>
    : public calbs::NeverDestroyedSingleton<
          archive::detail::iserializer<calbs::portable_binary_iarchive, T>> {};

template <typename T>
class singleton_wrapper<extended_type_info_typeid<T>>
    : public calbs::NeverDestroyedSingleton<extended_type_info_typeid<T>> {};

}  // namespace boost::serialization::detail
