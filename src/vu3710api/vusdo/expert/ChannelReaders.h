// Hands the same member of every channel to a channel-aggregation builder:
// one coerced reader recruiter per channel, in channel order.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "midt/RecruiterInterfaces.h"
#include "vusdo/expert/ChannelRecordList.h"
#include "vusdo/session/ChannelAttributeList.h"

namespace vusdo {

template <typename T>
using ChannelReaderList =
    std::vector<std::reference_wrapper<midt::CoercedReaderRecruiterInterface<T>>>;

namespace internal {

// The value type a member's reader recruiter reads.
template <typename Member>
struct ReadValue;
template <template <typename> class Holder, typename T>
struct ReadValue<Holder<T>> {
    using type = T;
};

template <typename List, typename Record, typename Member>
auto collectReaders(const List& list, Member Record::*member) {
    using T = typename ReadValue<Member>::type;
    ChannelReaderList<T> readers;
    readers.reserve(list.size());
    for (size_t position = 0; position < list.size(); ++position) {
        midt::CoercedReaderRecruiterInterface<T>& reader = list[position].*member;
        readers.push_back(reader);
    }
    return readers;
}

}  // namespace internal

// The given attribute of every channel record of the session's attribute set.
template <typename Member>
auto collectChannelAttributeReaders(const ChannelAttributeList& records,
                                    Member ChannelAttributes::*member) {
    return internal::collectReaders(records, member);
}

// The given node of every per-channel node group.
template <typename Group, typename Member>
auto collectChannelNodeReaders(const ChannelRecordList<Group>& groups, Member Group::*member) {
    return internal::collectReaders(groups, member);
}

}  // namespace vusdo
