// What a menu's program chain does at its end, read from chains made here: its still times and
// the first command after it that leaves it.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "dvdcheck/program_chain.h"

namespace kestrel::dvdcheck {
namespace {

using Command = std::array<std::uint8_t, 8>;

// Commands of the disc's virtual machine, eight bytes each.
constexpr Command kLinkFirstCell = {0x20, 0x07, 0, 0, 0, 0, 0, 0x01};      // jump cell 1 (LinkCN 1)
constexpr Command kLinkSecondCell = {0x20, 0x07, 0, 0, 0, 0, 0, 0x02};     // LinkCN 2
// The chains built below have no program map, so the answer for this link has to come from the
// program number alone.
constexpr Command kLinkFirstProgram = {0x20, 0x06, 0, 0, 0, 0, 0, 0x01};   // LinkPGN 1
// This is a link back to the page itself only because the test passes 3 to pageEnd as the chain's
// own number; with another number there the expected Repeats would no longer hold.
constexpr Command kLinkChain3 = {0x20, 0x04, 0, 0, 0, 0, 0x00, 0x03};      // LinkPGCN 3
// With 0x01 in the second byte, the last byte selects the kind of link instead of giving a number.
// The same 0x01 that means cell 1 after 0x07 means the top of the current cell here.
constexpr Command kLinkTopCell = {0x20, 0x01, 0, 0, 0, 0, 0, 0x01};        // LinkTopC
constexpr Command kLinkTopChain = {0x20, 0x01, 0, 0, 0, 0, 0, 0x09};       // LinkTopPGC
constexpr Command kLinkNextChain = {0x20, 0x01, 0, 0, 0, 0, 0, 0x0A};      // LinkNextPGC
constexpr Command kLinkIfG3Is1 = {0x20, 0x17, 0x00, 0x03, 0x00, 0x01, 0, 0x02};   // if (g3 == 1) LinkCN 2
constexpr Command kSetG3To0 = {0x71, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00};  // g3 = 0
constexpr Command kJumpToManager = {0x30, 0x06, 0, 0, 0x00, 0x01, 0, 0};        // JumpSS VMGM menu 1
constexpr Command kCallManager = {0x30, 0x08, 0, 0, 0x01, 0x00, 0, 0};          // CallSS VMGM menu 1

struct Case {
    const char* name;
    int chainStill;
    std::vector<int> cellStills;
    std::vector<Command> post;   // none: no command table
    // Tells a chain with no command table from one whose table has no post commands. Both leave
    // post empty and both are expected to go on.
    bool commands;
    Page::End end;
    // The longer still counts, not the sum: a chain still of 5 with a last cell still of 1 gives
    // 5, not 6. The value 255 is passed through as it is and goes with Waits.
    int stillSeconds;
};

TEST(ProgramChain, WhatAPageDoesAtItsEnd)
{
    // Order matters in the rows with two commands. A register set or a conditional link is passed
    // over, so the cell link after it gives Repeats; an unconditional jump placed first decides,
    // so the same cell link after it is not reached and the result is GoesOn.
    const Case cases[] = {
        {"a still page kept until a key", 255, {0}, {}, false, Page::End::Waits, 255},
        {"a cell kept until a key", 0, {255}, {kLinkFirstCell}, true, Page::End::Waits, 255},
        {"no commands: the chain ends", 0, {0}, {}, false, Page::End::GoesOn, 0},
        {"no post commands", 0, {0}, {}, true, Page::End::GoesOn, 0},
        {"a page with sound: back to its first cell at once", 0, {0}, {kLinkFirstCell}, true, Page::End::Repeats, 0},
        {"back to its first cell after a still of 2 s", 0, {2}, {kLinkFirstCell}, true, Page::End::Repeats, 2},
        {"after a still of the chain", 5, {0, 1}, {kLinkFirstCell}, true, Page::End::Repeats, 5},
        {"to another cell", 0, {0}, {kLinkSecondCell}, true, Page::End::GoesOn, 0},
        {"to its first program", 0, {0}, {kLinkFirstProgram}, true, Page::End::Repeats, 0},
        {"to its own chain by number", 0, {0}, {kLinkChain3}, true, Page::End::Repeats, 0},
        {"to its top cell", 0, {0}, {kLinkTopCell}, true, Page::End::Repeats, 0},
        {"to its own top", 0, {0}, {kLinkTopChain}, true, Page::End::Repeats, 0},
        {"to the next chain", 0, {0}, {kLinkNextChain}, true, Page::End::GoesOn, 0},
        {"registers set first", 0, {0}, {kSetG3To0, kLinkFirstCell}, true, Page::End::Repeats, 0},
        {"a conditional link passed over", 0, {0}, {kLinkIfG3Is1, kLinkFirstCell}, true, Page::End::Repeats, 0},
        {"a jump to the disc's first menu", 0, {0}, {kJumpToManager, kLinkFirstCell}, true, Page::End::GoesOn, 0},
        {"a call of the disc's first menu", 0, {0}, {kCallManager}, true, Page::End::GoesOn, 0},
    };
    for (const Case& c : cases) {
        // The checks below do not stop the loop, so a failure needs the row's name to be traced.
        SCOPED_TRACE(c.name);
        std::vector<cell_playback_t> cells(c.cellStills.size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            cells[i] = cell_playback_t{};
            cells[i].still_time = std::uint8_t(c.cellStills[i]);
        }
        std::vector<vm_cmd_t> post(c.post.size());
        for (std::size_t i = 0; i < post.size(); ++i) {
            for (std::size_t b = 0; b < 8; ++b) {
                post[i].bytes[b] = c.post[i][b];
            }
        }
        // The chain only points at the table, the commands and the cells. All of them are locals
        // of this round of the loop and must outlive the two calls at its end; nothing here may be
        // handed to a libdvdread function that frees it.
        pgc_command_tbl_t table{};
        table.nr_of_post = std::uint16_t(post.size());
        table.post_cmds = post.data();
        pgc_t pgc{};
        pgc.still_time = std::uint8_t(c.chainStill);
        pgc.nr_of_cells = std::uint8_t(cells.size());
        pgc.cell_playback = cells.data();
        pgc.command_tbl = c.commands ? &table : nullptr;
        // Comparing names instead of enum values makes a failure print words.
        EXPECT_EQ(endName(pageEnd(pgc, 3)), endName(c.end));
        EXPECT_EQ(stillSeconds(pgc), c.stillSeconds);
    }
}

}  // namespace
}  // namespace kestrel::dvdcheck
