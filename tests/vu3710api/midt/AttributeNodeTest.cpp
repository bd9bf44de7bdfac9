// Attribute nodes: registration under (identifier, channel), the two sides and
// their names, the recruiters, the marking loop through the attribute's dirty
// flag, and clean-up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "midt/AttributeDesiredReaderAccessor.h"
#include "midt/DependencyAttribute.h"
#include "vu3710api/atat/ErrorJson.h"
#include "vu3710api/midt/GraphTesting.h"

namespace attribute_node_test {

namespace {

using midt::Dependency;
using midt::DependencyAttribute;
using midt_test::ProbeBuilder;
using midt_test::SessionRegistry;
using midt_test::vertexOf;
using ::testing::ElementsAre;

constexpr int32_t kVerticalRange = 1250001;

// Tests call this repeatedly on one node and compare the result by address, so recruiting has to
// hand back the same vertex each time.
Dependency& desiredSide(midt::AttributeNodeBase& node) {
    return node.recruitDesiredDependency().getDependency();
}

Dependency& coercedSide(midt::AttributeNodeBase& node) {
    return node.recruitCoercedDependency().getDependency();
}

TEST(DependencyAttribute, RegistersUnderItsKeyWithBothSidesNamed) {
    SessionRegistry registry;
    // Both nodes share one identifier and differ only in channel, and that is enough for both
    // registrations to succeed.
    DependencyAttribute<double> range(kVerticalRange, "0", registry, 10.0);
    DependencyAttribute<double> sessionWide(kVerticalRange, nullptr, registry, 2.0);

    EXPECT_EQ(&registry.find(kVerticalRange, "0"), &range.getWrapper());
    // A node built with a null channel is found under the empty string, so null and "" are the
    // same key.
    EXPECT_EQ(&registry.find(kVerticalRange, ""), &sessionWide.getWrapper());
    // The name is the identifier, then "@" and the channel if there is one, then the side: 1250001
    // with "0" gives "1250001@0::Desired", while a null channel drops the "@" part.
    EXPECT_EQ(desiredSide(range).getName(), "1250001@0::Desired");
    EXPECT_EQ(coercedSide(range).getName(), "1250001@0::Coerced");
    EXPECT_EQ(desiredSide(sessionWide).getName(), "1250001::Desired");
    EXPECT_EQ(coercedSide(sessionWide).getName(), "1250001::Coerced");

    // The coerced side has the desired side as its one prerequisite, which is how a mark on the
    // desired side reaches the coerced side.
    EXPECT_THAT(coercedSide(range).getPrerequisites(), ElementsAre(&desiredSide(range)));
    // A new attribute starts dirty and without writers, and the single initial value 10.0 serves
    // as both its desired and its coerced value.
    EXPECT_TRUE(range.getWrapper().isDirty());
    EXPECT_TRUE(range.hasNoCoercedWriterYet());
    EXPECT_TRUE(range.hasNoDesiredWriterYet());
    EXPECT_EQ(range.getWrapper().getDesired(), 10.0);
    EXPECT_EQ(range.getWrapper().getCoerced(), 10.0);
}

TEST(DependencyAttribute, ADuplicateKeyFailsAndLeavesTheFirstIntact) {
    SessionRegistry registry;
    DependencyAttribute<int> first(kVerticalRange, "0", registry, 1);
    // The second constructor runs inside the lambda, so its exception is caught there and turned
    // into a code and a list of entries.
    const auto error = atat_test::captureError(
        [&] { DependencyAttribute<int> second(kVerticalRange, "0", registry, 2); });
    // The code is compared as a signed number: 0xBFFA4001 does not fit a positive int32_t, so the
    // cast yields -1074118655.
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA4001u));
    EXPECT_THAT(error.entries, ::testing::Contains("comment The attribute id was already added to "
                                                   "the attribute registry."));
    // The failed construction must neither add an entry nor take the first one out on its way
    // back, although both use the same key.
    EXPECT_EQ(registry.size(), 1u);
    EXPECT_EQ(&registry.find(kVerticalRange, "0"), &first.getWrapper());
    // Writing through the registry shows that the key still leads to the first attribute: its
    // desired value goes from 1 to 5.
    registry.getPublicAPIAttribute<int>(kVerticalRange, "0").setValue(5);
    EXPECT_EQ(first.getWrapper().getDesired(), 5);
}

TEST(DependencyAttribute, AWriteMarksTheDesiredSideAndItsReaders) {
    SessionRegistry registry;
    Dependency root("Verify Root Node");
    DependencyAttribute<vusdo::TriggerType> type(1250012, nullptr, registry,
                                                 vusdo::TriggerType::Edge);
    ProbeBuilder reader(root, "Reader");
    reader.bind<midt::AttributeDesiredReaderAccessor<vusdo::TriggerType>>(type);
    // This first resolve clears the marks and the dirty flag that new objects start with. Marking
    // stops at a vertex that is already marked, so without it the checks after the write would
    // pass without proving anything.
    root.resolve();
    ASSERT_FALSE(desiredSide(type).isResolveRequired());
    ASSERT_FALSE(type.getWrapper().isDirty());

    // Enumerations are written through the int face.
    registry.getPublicAPIAttribute<int>(1250012, nullptr).setValue(1003);
    // The write sets the dirty flag and marks the desired side; from there the mark spreads to the
    // coerced side and the reader, and from the reader to the root.
    EXPECT_TRUE(type.getWrapper().isDirty());
    EXPECT_TRUE(desiredSide(type).isResolveRequired());
    EXPECT_TRUE(coercedSide(type).isResolveRequired());
    EXPECT_TRUE(reader.getDependency().isResolveRequired());
    EXPECT_TRUE(root.isResolveRequired());

    // Writing the same value again changes nothing once resolved.
    root.resolve();
    EXPECT_FALSE(type.getWrapper().isDirty());
    // The stored value is already 1003, so nothing is marked and the reader stays at two runs: one
    // from the first resolve and one after the real change.
    registry.getPublicAPIAttribute<int>(1250012, nullptr).setValue(1003);
    EXPECT_FALSE(reader.getDependency().isResolveRequired());
    EXPECT_EQ(reader.runs, 2);
}

TEST(DependencyAttribute, MarkDesiredChangedMarksOnlyADirtyAttribute) {
    SessionRegistry registry;
    Dependency root("Verify Root Node");
    DependencyAttribute<bool> enabled(1250005, "0", registry, true);
    ProbeBuilder reader(root);
    reader.bind<midt::AttributeDesiredReaderAccessor<bool>>(enabled);
    root.resolve();

    // The attribute is clean after the resolve, so the request finds no dirty flag and leaves the
    // desired side and its reader unmarked.
    enabled.markDesiredChanged();
    EXPECT_FALSE(reader.getDependency().isResolveRequired());

    // Dirty without a mark (set behind the node's back): the request marks.
    enabled.getWrapper().atat::Attribute<bool>::setDirty(true);
    // The qualified call above set only the flag, so the marks checked next can come from this
    // request alone.
    enabled.markDesiredChanged();
    EXPECT_TRUE(desiredSide(enabled).isResolveRequired());
    EXPECT_TRUE(reader.getDependency().isResolveRequired());
}

TEST(DependencyAttribute, RecruitersHandOutTheAttributesViewsAndClearTheWriterFlags) {
    SessionRegistry registry;
    DependencyAttribute<std::string> source(1250013, nullptr, registry, "VAL_IMMEDIATE");
    midt::internal::AttributeWrapper<std::string>& wrapper = source.getWrapper();

    EXPECT_EQ(&source.getAttribute(), &wrapper);
    // The expected address is formed with a cast to the interface, since a base subobject need not
    // start where the whole wrapper does.
    EXPECT_EQ(&source.recruitCoercedReader(),
              static_cast<iattr::CoercedReaderAccessibleInterface<std::string>*>(&wrapper));
    EXPECT_EQ(&source.recruitDesiredReader(),
              static_cast<iattr::DesiredReaderAccessibleInterface<std::string>*>(&wrapper));
    // Recruiting readers leaves both writer flags as they were; only the writer recruiters below
    // clear them.
    EXPECT_TRUE(source.hasNoCoercedWriterYet());
    EXPECT_TRUE(source.hasNoDesiredWriterYet());

    EXPECT_EQ(&source.recruitCoercedWriter(),
              static_cast<iattr::CoercedWriterAccessibleInterface<std::string>*>(&wrapper));
    // Each flag follows its own side: the coerced writer is now taken while the desired side still
    // counts as having none.
    EXPECT_FALSE(source.hasNoCoercedWriterYet());
    EXPECT_TRUE(source.hasNoDesiredWriterYet());
    iattr::DesiredWriterAccessibleInterface<std::string>& desiredWriter =
        source.recruitDesiredWriter();
    // The desired writer converts to the desired reader interface, and both recruiters lead to the
    // same object, so a writer can also read the value it sets.
    EXPECT_EQ(static_cast<iattr::DesiredReaderAccessibleInterface<std::string>*>(&desiredWriter),
              &source.recruitDesiredReader());
    EXPECT_FALSE(source.hasNoDesiredWriterYet());
    // Recruiting a second coerced writer is accepted, and the flag stays cleared rather than
    // flipping back.
    source.recruitCoercedWriter();
    EXPECT_FALSE(source.hasNoCoercedWriterYet());
}

TEST(DependencyAttribute, DestructionLeavesTheRegistryEvenWhenAlreadyRemoved) {
    SessionRegistry registry;
    {
        DependencyAttribute<long> records(1250004, nullptr, registry, 1);
        EXPECT_EQ(registry.size(), 1u);
    }
    EXPECT_EQ(registry.size(), 0u);
    {
        DependencyAttribute<long> records(1250004, nullptr, registry, 1);
        // The entry is removed by hand while the node is alive, so the node's destructor meets a
        // registry that no longer holds it and must not fail.
        registry.remove(records.getWrapper());
    }
    EXPECT_EQ(registry.size(), 0u);
    // The key is free again.
    DependencyAttribute<long> again(1250004, nullptr, registry, 2);
    EXPECT_EQ(registry.size(), 1u);
}

TEST(AttributeWrapper, CreateRegistersOrDeletesAgain) {
    SessionRegistry registry;
    auto wrapper = midt::internal::AttributeWrapper<vuquorin_TriggerType>::create(
        8546, nullptr, true, registry, vuquorin_TriggerType{2}, nullptr, nullptr, nullptr);
    // The wrapper is created without a node around it, yet it is registered like any other, with
    // the null channel stored as "".
    EXPECT_EQ(&registry.find(8546, ""), wrapper.get());
    EXPECT_EQ(wrapper->getOwner(), nullptr);
    // Without an owner a new desired value marks nothing and does not fail.
    wrapper->setDesired(vuquorin_TriggerType{4});
    EXPECT_TRUE(wrapper->isDirty());

    // Here the channel is "" where the first call passed null. Both mean the same key, so the
    // creation fails and the registry keeps its single entry.
    EXPECT_THROW(midt::internal::AttributeWrapper<vuquorin_TriggerType>::create(
                     8546, "", true, registry, vuquorin_TriggerType{5}, nullptr, nullptr, nullptr),
                 vuerr::ExceptionBase);
    EXPECT_EQ(registry.size(), 1u);
    // The wrapper is declared after the registry and so is destroyed first; taking its entry out
    // here means the registry no longer refers to it by then.
    registry.remove(*wrapper);
}

}  // namespace

}  // namespace attribute_node_test
