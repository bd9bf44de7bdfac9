/*
 * Serves the attribute rows held in one constant array, whole, by section or by identifier. The
 * lookups hand out views and pointers into that array, so nothing is copied and callers own
 * nothing. Counting helpers run inside compile-time checks, which stop the build when the data's
 * totals or section order are off. The section lookup depends on that order, since it takes a
 * single unbroken run of rows.
 */
#include "vuDavuvSDI/attributetable/IviAttributeTable.h"

#include <algorithm>
#include <iterator>

#include "vuDavuvSDI/attributetable/IviAttributeRows.h"

namespace vuscopesdi::attributetable {
namespace {

template <typename Predicate>
constexpr int countRows(Predicate predicate) {
    int n = 0;
    for (const IviAttributeRow& row : kGeneratedRows) {
        if (predicate(row)) {
            ++n;
        }
    }
    return n;
}

// Form and capability totals cover these two sections alone, 219 + 6 = 225 rows; measurement and
// bitfile rows are left out.
constexpr bool numbered(const IviAttributeRow& row) {
    return row.section == Section::Table || row.section == Section::Device;
}

constexpr int countForm(Form form) {
    return countRows([form](const IviAttributeRow& r) { return numbered(r) && r.form == form; });
}

constexpr int countCapability(Capability capability) {
    return countRows(
        [capability](const IviAttributeRow& r) { return numbered(r) && r.capability == capability; });
}

constexpr int countSection(Section section) {
    return countRows([section](const IviAttributeRow& r) { return r.section == section; });
}

// The generator refuses a table with other totals; these checks hold the
// generated data to the same figures.
static_assert(countRows(numbered) == 225);
static_assert(countSection(Section::Table) == 219 && countSection(Section::Device) == 6);
static_assert(countSection(Section::Measurement) == 32 && countSection(Section::Bitfile) == 1);
// The seven form totals add up to 225, so no numbered row can have a form outside these seven.
static_assert(countForm(Form::W) == 135 && countForm(Form::WSpecial) == 2);
static_assert(countForm(Form::R0x4) == 20 && countForm(Form::R0x10) == 19);
static_assert(countForm(Form::R0x10Special) == 6);
static_assert(countForm(Form::D) == 18 && countForm(Form::E) == 25);
static_assert(countRows([](const IviAttributeRow& r) { return numbered(r) && r.addedToEngine(); }) == 200);
static_assert(countCapability(Capability::Channel) == 32);
static_assert(countCapability(Capability::P2PStreams) == 19);

// Sections follow one another in definition order, so each is one run.
constexpr bool sectionsInOrder() {
    for (std::size_t i = 1; i < std::size(kGeneratedRows); ++i) {
        // A step down in section value is accepted in one place, from the measurement rows to the
        // device rows that follow them.
        if (kGeneratedRows[i].section < kGeneratedRows[i - 1].section &&
            !(kGeneratedRows[i - 1].section == Section::Measurement &&
              kGeneratedRows[i].section == Section::Device)) {
            return false;
        }
    }
    return true;
}
static_assert(sectionsInOrder());

}  // namespace

std::span<const IviAttributeRow> iviAttributeRows() {
    return kGeneratedRows;
}

std::span<const IviAttributeRow> iviAttributeRows(Section section) {
    const auto* begin = std::find_if(std::begin(kGeneratedRows), std::end(kGeneratedRows),
                                     [section](const IviAttributeRow& r) { return r.section == section; });
    // The search starts at the first match. A section without rows gives begin equal to the
    // array's end, hence an empty span.
    const auto* end = std::find_if(begin, std::end(kGeneratedRows),
                                   [section](const IviAttributeRow& r) { return r.section != section; });
    return {begin, end};
}

const IviAttributeRow* findIviAttributeRow(std::uint32_t id) {
    const auto* row = std::find_if(std::begin(kGeneratedRows), std::end(kGeneratedRows),
                                   [id](const IviAttributeRow& r) { return r.id == id; });
    return row == std::end(kGeneratedRows) ? nullptr : row;
}

}  // namespace vuscopesdi::attributetable
