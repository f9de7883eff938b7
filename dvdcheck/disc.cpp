/*
 * Reads a DVD's structure with libdvdread into a Disc and plays it with libdvdnav to see what a
 * viewer would meet. readDisc goes through the video manager and then the title sets, and collects
 * domains, menu pages with their buttons and colours, and title chapters. Player is built on such
 * a Disc: open must come first, then start, wait and press, which drive libdvdnav through run
 * until a menu, a title, a length of time or a stop is reached. The page numbers handed out while
 * reading are what the player later uses to find a page again, so the two halves depend on the
 * order of the page list.
 */
#include "dvdcheck/disc.h"

#include <dvdnav/dvdnav.h>
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>
#include <dvdread/nav_read.h>
#include <dvdread/nav_types.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "core/media.h"
#include "dvdcheck/program_chain.h"
#include "dvdcheck/subpicture.h"
#include "subtitles/dvd_subpicture.h"

namespace kestrel::dvdcheck {

// Tells what a menu chain does once its cells have played. An endless still decides first; after
// that the first unconditional link or jump among the post commands does. Conditional ones are
// passed over because their outcome depends on registers that are not known here.
Page::End pageEnd(const pgc_t& pgc, int pgcn)
{
    if (stillSeconds(pgc) == 0xFF) {
        return Page::End::Waits;
    }
    // Without commands nothing sends the chain back to its start.
    if (pgc.command_tbl == nullptr) {
        return Page::End::GoesOn;
    }
    for (int k = 0; k < pgc.command_tbl->nr_of_post; ++k) {
        const std::uint8_t* b = pgc.command_tbl->post_cmds[k].bytes;
        // The top three bits of the first byte give the command's type, and type 1 is the link and
        // jump family. Bits 6..4 of the second byte hold the comparison, and zero there means the
        // command is carried out without a condition.
        const int type = b[0] >> 5;
        const bool conditional = (b[1] & 0x70) != 0;
        if (type != 1 || conditional) {
            continue;   // registers set and compared, or a link taken only on a condition
        }
        if ((b[0] & 0x10) != 0) {
            return Page::End::GoesOn;   // a jump or call out of the domain
        }
        const int link = b[1] & 0x0F;
        // The chain number is 15 bits wide over the last two bytes. For chain 3 the bytes 20 04 00
        // 00 00 00 00 03 give type 1, no condition, link 4 and operand 3, so the page links to
        // itself and repeats.
        const int operand = ((b[6] << 8) | b[7]) & 0x7FFF;
        const int subset = b[7] & 0x1F;
        const bool toStart = (link == 7 && b[7] == 1) ||                       // LinkCN 1
                             (link == 6 && (b[7] & 0x7F) == 1) ||              // LinkPGN 1
                             (link == 4 && operand == pgcn) ||                 // LinkPGCN itself
                             (link == 1 && (subset == 1 || subset == 5 || subset == 9));   // its top cell, program or chain
        // The first unconditional link leaves the command list, so later commands cannot change
        // the answer.
        return toStart ? Page::End::Repeats : Page::End::GoesOn;
    }
    return Page::End::GoesOn;
}

// The longest still of the chain and its cells. 0xFF, the endless still, is also the largest value
// of the byte, so a single endless cell decides the result: a chain still of 0 with cell stills of
// 5 and 255 gives 255.
int stillSeconds(const pgc_t& pgc)
{
    int longest = pgc.still_time;
    for (int c = 0; pgc.cell_playback != nullptr && c < pgc.nr_of_cells; ++c) {
        longest = std::max<int>(longest, pgc.cell_playback[c].still_time);
    }
    return longest;
}

namespace {

// Counted over all cells of a page together, so a long motion menu cannot make readPage run
// through its whole video.
constexpr int kMaxMenuSectors = 8192;     // 16 MiB: enough to find a menu's buttons and subpicture
// The bound on run's loop. A disc whose commands circle without reaching a stopping point ends in
// Failure::NoMenuWaits instead of hanging the program.
constexpr long kMaxBlocksPerStep = 20'000'000;
// 14 bytes of pack header, 24 of system header, 6 of PES header and the substream number make 45.
// isNavPack tests the same layout at bytes 38 to 44.
constexpr int kPciOffset = 0x2d;          // after the pack header, system header and PES header

// The libraries' own messages (about encryption support, device names) are not for the user
// of this program: it reports what it finds itself.
void quietRead(void*, dvd_logger_level_t, const char*, va_list) {}
void quietNav(void*, dvdnav_logger_level_t, const char*, va_list) {}
// Both callback tables have static storage, so the pointers given to the libraries stay valid for
// the whole run.
const dvd_logger_cb kQuietRead = {quietRead};
const dvdnav_logger_cb kQuietNav = {quietNav};

// libdvdread's handles, each closed once by its owner.
struct CloseReader {
    // unique_ptr does not call its deleter for a null handle, so a failed open needs no check
    // here. A reader has to outlive the information and file handles opened from it, which is why
    // it is declared before them.
    void operator()(dvd_reader_t* reader) const { DVDClose(reader); }
};
struct CloseIfo {
    void operator()(ifo_handle_t* ifo) const { ifoClose(ifo); }
};
struct CloseFile {
    void operator()(dvd_file_t* file) const { DVDCloseFile(file); }
};
using Reader = std::unique_ptr<dvd_reader_t, CloseReader>;
using Ifo = std::unique_ptr<ifo_handle_t, CloseIfo>;
using File = std::unique_ptr<dvd_file_t, CloseFile>;

// Sets `error` to the failure's words; false, for returning.
bool fail(std::string& error, Failure failure, const std::string& subject = {}, const std::string& reason = {})
{
    error = failureText(failure, subject, reason);
    return false;
}

// Bit 7 marks a chain that is the entry of a menu, and the low four bits say which menu: 0x83
// gives "root", while 0x03 gives "" because the bit is missing.
std::string entryName(int entryId)
{
    if ((entryId & 0x80) == 0) {
        return "";
    }
    switch (entryId & 0x0F) {
    case 2: return "title";
    case 3: return "root";
    case 4: return "subpicture";
    case 5: return "audio";
    case 6: return "angle";
    case 7: return "chapter";
    default: return "";
    }
}

// Looks for the pack start code, then at byte 38 for the start code of private stream 2 (00 00 01
// BF), then for substream 0, which carries the PCI. It reads up to byte 44, so the caller must
// pass a whole block.
bool isNavPack(const std::uint8_t* b)
{
    return b[0] == 0 && b[1] == 0 && b[2] == 1 && b[3] == 0xBA && b[38] == 0 && b[39] == 0 &&
           b[40] == 1 && b[41] == 0xBF && b[44] == 0x00;
}

// Adds one pixel to the tally of its colour and contrast. The same colour at another contrast is a
// separate shade, and a fully transparent area leaves the list empty.
void addShade(std::vector<Shade>& shades, const std::array<int, 3>& rgb, int contrast)
{
    if (contrast == 0) {
        return;   // not seen
    }
    for (Shade& s : shades) {
        if (s.rgb == rgb && s.contrast == contrast) {
            ++s.pixels;
            return;
        }
    }
    shades.push_back(Shade{rgb, contrast, 1});
}

// Puts the shade that covers most pixels first; equal counts are ordered by colour, so the order
// does not hang on which pixel was met first.
void sortShades(std::vector<Shade>& shades)
{
    std::sort(shades.begin(), shades.end(), [](const Shade& a, const Shade& b) {
        return a.pixels != b.pixels ? a.pixels > b.pixels : a.rgb < b.rgb;
    });
}

// Copies one button entry. The up, down, left and right links are button numbers counted from 1
// within the group, like `number`; they are not indexes.
Button buttonAt(const btni_t& b, int number)
{
    Button button;
    button.number = number;
    button.left = int(b.x_start);
    button.right = int(b.x_end);
    button.top = int(b.y_start);
    button.bottom = int(b.y_end);
    button.up = int(b.up);
    button.down = int(b.down);
    button.leftLink = int(b.left);
    button.rightLink = int(b.right);
    button.autoAction = b.auto_action_mode != 0;
    button.colorSet = int(b.btn_coln);
    return button;
}

// The groups of the highlight information: 1, 2 or 3 of them share the 36 button entries,
// 36, 18 or 12 each.
std::vector<ButtonGroup> buttonGroups(const hl_gi_t& info, const btni_t* entries)
{
    // The clamp keeps a damaged count of 0 from dividing by zero below, and it means the result
    // holds at least one group, which readPage needs when it takes the front one.
    const int groups = std::clamp(int(info.btngr_ns), 1, 3);
    const int perGroup = 36 / groups;
    // The count is shared by the groups and limited to a group's share, so that a group cannot run
    // into the entries of the next.
    const int count = std::min<int>(info.btn_ns & 0x3F, perGroup);
    const int types[3] = {int(info.btngr1_dsp_ty), int(info.btngr2_dsp_ty), int(info.btngr3_dsp_ty)};
    std::vector<ButtonGroup> out;
    for (int g = 0; g < groups; ++g) {
        ButtonGroup group;
        group.number = g + 1;
        group.displayType = types[g];
        for (int i = 0; i < count; ++i) {
            // With two groups of 18, button 3 of group 2 is entry 1 * 18 + 2 = 20. Player::press
            // works out the same index when it fetches a button's command.
            group.buttons.push_back(buttonAt(entries[g * perGroup + i], i + 1));
        }
        out.push_back(std::move(group));
    }
    return out;
}

// Bits 28..24: the stream for 4:3, 20..16 widescreen, 12..8 letterbox, 4..0 pan-scan; bit 31
// says the logical stream exists.
std::vector<SubpictureStream> subpictureStreams(const pgc_t& pgc)
{
    std::vector<SubpictureStream> out;
    for (int i = 0; i < 32; ++i) {
        const std::uint32_t control = pgc.subp_control[i];
        if ((control & 0x80000000U) == 0) {
            continue;
        }
        // The logical number is kept counted from 1. A control word of 0x80010203 in the first
        // place gives logical stream 1 with physical stream 0 for 4:3, 1 for widescreen, 2 for
        // letterbox and 3 for pan-scan.
        out.push_back(SubpictureStream{i + 1, int((control >> 24) & 0x1F), int((control >> 16) & 0x1F),
                                       int((control >> 8) & 0x1F), int(control & 0x1F)});
    }
    return out;
}

// "en" from a language code of two letters; "" for none.
std::string languageOf(std::uint16_t code)
{
    const char first = char(code >> 8);
    const char second = char(code & 0xFF);
    // Both bytes must be letters, so a code of 0 or one with stray bytes counts as no language;
    // 0x656E gives "en". The casts matter because isalpha is undefined for negative char values.
    if (!std::isalpha(static_cast<unsigned char>(first)) || !std::isalpha(static_cast<unsigned char>(second))) {
        return {};
    }
    return {first, second};
}

// A title set's sound and subtitle streams, from its titles' attributes.
void readStreams(const vtsi_mat_t& mat, Domain& titles)
{
    static const char* const kFormats[] = {"AC-3", "?", "MPEG", "MPEG", "LPCM", "?", "DTS", "?"};
    // The stream count comes from the disc, so it is held to the size of the attribute array; the
    // subtitle loop below does the same with 32.
    for (int i = 0; i < std::min<int>(mat.nr_of_vts_audio_streams, 8); ++i) {
        const audio_attr_t& a = mat.vts_audio_attr[i];
        // The channel count is stored less one, so 5 on the disc means six channels. A stream
        // whose language type is not 1 has no language code to read and gets an empty string.
        titles.audio.push_back(Domain::Audio{kFormats[a.audio_format & 7], a.channels + 1,
                                             a.sample_frequency == 0 ? 48000 : 96000,
                                             a.lang_type == 1 ? languageOf(a.lang_code) : std::string()});
    }
    for (int i = 0; i < std::min<int>(mat.nr_of_vts_subp_streams, 32); ++i) {
        const subp_attr_t& s = mat.vts_subp_attr[i];
        // An empty entry is added for a stream without a language, so the index in the list stays
        // the logical stream number.
        titles.subpictureLanguages.push_back(s.type == 1 ? languageOf(s.lang_code) : std::string());
    }
}

// Whether a domain's menus have video: a menu VOB with cells in it. A domain whose menus only
// run commands (a start sector, but no cell) has none, whatever its attributes say.
bool hasMenuVideo(const ifo_handle_t& ifo, std::uint32_t menuVobs)
{
    // last_byte is the offset of the table's last byte. The 8-byte header and one 12-byte cell
    // address need a value of at least 19; anything less means the table has no cell.
    return menuVobs != 0 && ifo.menu_c_adt != nullptr && ifo.menu_c_adt->nr_of_vobs > 0 &&
           ifo.menu_c_adt->last_byte >= C_ADT_SIZE + sizeof(cell_adr_t) - 1;
}

// Turns the coded video attributes into sizes and flags. The `video` flag is not decided here,
// since it needs the cell table; readDisc sets it for menu domains afterwards.
Domain domainOf(const video_attr_t& video, int subpictureStreams, int titleset, bool menus)
{
    Domain d;
    d.titleset = titleset;
    d.menus = menus;
    d.name = (titleset == 0 ? std::string("video manager") : "titleset " + std::to_string(titleset)) +
             (menus ? " menus" : " titles");
    d.pal = video.video_format == 1;
    const int full = d.pal ? 576 : 480;
    static constexpr int kWidths[4] = {720, 704, 352, 352};
    d.width = kWidths[video.picture_size & 3];
    // Picture size 3 is the half-height one: 352x240 for NTSC and 352x288 for PAL.
    d.height = video.picture_size == 3 ? full / 2 : full;
    // Pan-scan and letterbox are ways of showing a wide picture on a 4:3 set, so both flags stay
    // false for a 4:3 domain, whatever the permission bits say.
    d.wide = video.display_aspect_ratio == 3;
    // 0: both, 1: pan-scan only, 2: letterbox only, 3: neither
    d.panScan = d.wide && (video.permitted_df == 0 || video.permitted_df == 1);
    d.letterbox = d.wide && (video.permitted_df == 0 || video.permitted_df == 2);
    d.subpictureStreams = subpictureStreams;
    return d;
}

// Reads one menu program chain: the buttons of its first navigation pack and its subpicture.
void readPage(dvd_file_t* vobs, const pgc_t& pgc, Page& page)
{
    pci_t pci{};
    bool havePci = false;
    SubpictureCollector collector;
    std::vector<std::uint8_t> block(DVD_VIDEO_LB_LEN);
    int read = 0;
    // Goes through the cells sector by sector and stops as soon as both the navigation pack and a
    // complete subpicture are in hand, or at the sector limit. `read` runs on across cells, so the
    // limit holds for the page as a whole.
    for (int c = 0; c < pgc.nr_of_cells && read < kMaxMenuSectors; ++c) {
        const cell_playback_t& cell = pgc.cell_playback[c];
        for (std::uint32_t sector = cell.first_sector;
             sector <= cell.last_sector && read < kMaxMenuSectors && !(havePci && collector.complete());
             ++sector, ++read) {
            if (DVDReadBlocks(vobs, int(sector), 1, block.data()) != 1) {
                page.problem = failureText(Failure::SectorUnreadable, std::to_string(sector));
                return;
            }
            // The first navigation pack wins; later ones are not decoded, so the buttons are those
            // shown at the start of the page.
            if (!havePci && isNavPack(block.data())) {
                navRead_PCI(&pci, block.data() + kPciOffset);
                havePci = true;
            }
            collector.addPack(block.data(), block.size());
        }
    }
    // Without a navigation pack there are no buttons to list, so the page keeps just its problem.
    // A missing or broken subpicture below is milder: the problem is noted and the buttons are
    // still read, without shades.
    if (!havePci) {
        page.problem = failureText(Failure::NoNavigationPack);
        return;
    }
    const Subpicture sp = collector.complete() ? decodeSubpicture(collector.unit()) : Subpicture{};
    if (!sp.valid) {
        page.problem = failureText(collector.complete() ? Failure::SubpictureUndecodable : Failure::NoSubpicture);
    }
    std::array<std::array<int, 3>, 16> palette;
    for (int i = 0; i < 16; ++i) {
        palette[std::size_t(i)] = rgbOfYCrCb(pgc.palette[i]);
    }
    if (sp.valid) {
        for (int y = 0; y < Subpicture::kHeight; ++y) {
            for (int x = 0; x < Subpicture::kWidth; ++x) {
                // A pixel value is a code from 0 to 3 that picks one of the unit's four colours
                // and contrasts; a negative value means the subpicture does not cover that point.
                const int v = sp.at(x, y);
                if (v >= 0) {
                    addShade(page.normal, palette[std::size_t(sp.colorIndex[std::size_t(v)])], sp.contrast[std::size_t(v)]);
                }
            }
        }
        sortShades(page.normal);
    }

    page.groups = buttonGroups(pci.hli.hl_gi, pci.hli.btnit);
    // Buttons are copied out of the first group, so the shades are stored in page.buttons and the
    // entries in page.groups stay as buttonGroups made them.
    for (Button button : page.groups.front().buttons) {
        if (sp.valid) {
            // Colour sets are numbered from 1. The clamp keeps the row within the three of the
            // table, so a button with set 0 is measured with the first.
            const int set = std::clamp(button.colorSet, 1, 3) - 1;
            // A button's rectangle may reach beyond the frame, so its far edges are cut to the
            // last row and column that the subpicture has.
            for (int y = button.top; y <= std::min(button.bottom, Subpicture::kHeight - 1); ++y) {
                for (int x = button.left; x <= std::min(button.right, Subpicture::kWidth - 1); ++x) {
                    const int v = sp.at(x, y);
                    if (v < 0) {
                        continue;
                    }
                    addShade(button.shades[kNormal], palette[std::size_t(sp.colorIndex[std::size_t(v)])],
                             sp.contrast[std::size_t(v)]);
                    for (int state = 0; state < 2; ++state) {
                        // Rows of the colour table hold the select word, then the action word. The
                        // upper 16 bits are palette indexes and the lower 16 contrasts, four bits
                        // for each pixel code. For code 1 the word 0x005000F0 gives index 5 and
                        // contrast 15.
                        const std::uint32_t word = pci.hli.btn_colit.btn_coli[set][state];
                        const int index = int((word >> (16 + 4 * v)) & 15);
                        const int contrast = int((word >> (4 * v)) & 15);
                        addShade(button.shades[std::size_t(kSelect + state)], palette[std::size_t(index)], contrast);
                    }
                }
            }
            for (auto& shades : button.shades) {
                sortShades(shades);
            }
        }
        page.buttons.push_back(button);
    }
}

long timeMs(const dvd_time_t& time)
{
    return playbackMs(time.hour, time.minute, time.second, time.frame_u);
}

// Adds a page for each menu chain that has cells, from the first language unit. The page number is
// the position in disc.pages plus one, over all title sets, while `menu` is the chain's number in
// its own table. If the second of three chains only runs commands, chains 1 and 3 become two
// consecutive pages with menu numbers 1 and 3.
void readMenus(dvd_reader_t* dvd, const ifo_handle_t* ifo, int titleset, Disc& disc)
{
    if (ifo == nullptr || ifo->pgci_ut == nullptr || ifo->pgci_ut->nr_of_lus == 0) {
        return;
    }
    const pgcit_t* table = ifo->pgci_ut->lu[0].pgcit;
    if (table == nullptr) {
        return;
    }
    const File vobs(DVDOpenFile(dvd, titleset, DVD_READ_MENU_VOBS));
    for (int i = 0; i < table->nr_of_pgci_srp; ++i) {
        const pgci_srp_t& srp = table->pgci_srp[i];
        if (srp.pgc == nullptr || srp.pgc->nr_of_cells == 0 || srp.pgc->cell_playback == nullptr) {
            continue;   // commands only: nothing to see
        }
        Page page;
        page.number = int(disc.pages.size()) + 1;
        page.titleset = titleset;
        page.menu = i + 1;
        page.entry = entryName(srp.entry_id);
        page.streams = subpictureStreams(*srp.pgc);
        page.lengthMs = timeMs(srp.pgc->playback_time);
        page.end = pageEnd(*srp.pgc, i + 1);
        page.stillSeconds = stillSeconds(*srp.pgc);
        // A page is kept even when its video cannot be opened: its streams, length and ending come
        // from the information file, and the player must still be able to find it.
        if (vobs == nullptr) {
            page.problem = failureText(Failure::MenuVideoUnopened);
        } else {
            readPage(vobs.get(), *srp.pgc, page);
        }
        disc.pages.push_back(std::move(page));
    }
}

}  // namespace

// `subject` is the sector, title set, key or block count the message is about, and `reason` is the
// library's own text. Cases that use neither ignore them, so callers may leave them empty.
std::string failureText(Failure failure, const std::string& subject, const std::string& reason)
{
    switch (failure) {
    case Failure::NotADvd: return "it cannot be opened as a DVD";
    case Failure::NoManagerInformation: return "it has no readable VIDEO_TS.IFO";
    case Failure::NoTitlesetInformation: return "the information of titleset " + subject + " cannot be read";
    case Failure::MenuVideoUnopened: return "the menu video cannot be opened";
    case Failure::SectorUnreadable: return "sector " + subject + " of the menu video cannot be read";
    case Failure::NoNavigationPack: return "the menu video has no navigation pack";
    case Failure::SubpictureUndecodable: return "the subpicture cannot be decoded";
    case Failure::NoSubpicture: return "the menu has no subpicture";
    case Failure::NavigatorUnopened: return "libdvdnav cannot open it";
    case Failure::NavigatorError: return "libdvdnav: " + reason;
    case Failure::NoMenuWaits: return "no menu waits for the viewer after " + subject + " blocks";
    case Failure::UnknownKey: return "unknown key '" + subject + "'";
    case Failure::KeyRefused: return "libdvdnav refused '" + subject + "': " + reason;
    }
    // Reached just for a value outside the enumerators, as each case above returns.
    return "unknown failure";
}

// Converts a palette entry with Y in bits 23..16, Cr in 15..8 and Cb in 7..0 from video range to
// full-range RGB. 0x00EB8080 has Y 235: 1.164 * 219 rounds to 255 in all three channels, white; Y
// 16 gives black. Extreme chroma leaves the range, hence the clamp.
std::array<int, 3> rgbOfYCrCb(unsigned entry)
{
    const double y = double((entry >> 16) & 0xFF) - 16.0;
    const double cr = double((entry >> 8) & 0xFF) - 128.0;
    const double cb = double(entry & 0xFF) - 128.0;
    const auto channel = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
    return {channel(1.164 * y + 1.596 * cr), channel(1.164 * y - 0.813 * cr - 0.392 * cb),
            channel(1.164 * y + 2.017 * cb)};
}

// Hours, minutes, seconds and frames are in BCD, and the top two bits of `frames` give the frame
// rate. Minute 0x01, second 0x30 and frames 0xD5 mean rate 3 and 15 frames: (15 * 1001 + 15) / 30
// = 501, so 90501 ms. With another rate code the frames count as nothing.
long playbackMs(unsigned hour, unsigned minute, unsigned second, unsigned frames)
{
    const auto bcd = [](unsigned value) { return long((value >> 4) & 0xF) * 10 + long(value & 0xF); };
    const unsigned rate = (frames >> 6) & 3;
    const long count = bcd(frames & 0x3F);
    // 29.97 frames per second: a frame is 1001/30 ms; 25: 40 ms.
    const long frameMs = rate == 1 ? count * 40 : rate == 3 ? (count * 1001 + 15) / 30 : 0;
    return ((bcd(hour) * 60 + bcd(minute)) * 60 + bcd(second)) * 1000 + frameMs;
}

namespace {

// The subpicture units of a program chain's cells, counted by physical stream; false when
// the chain is longer than kMaxPictureSectors or a sector cannot be read.
bool countPictures(dvd_file_t* vobs, const pgc_t& pgc, std::vector<Title::Pictures>& pictures)
{
    // The length is added up before a block is read, so a chain that is too long is turned down
    // without the cost of reading part of it. A cell whose last sector lies before its first adds
    // nothing, where the unsigned subtraction would wrap.
    std::uint64_t sectors = 0;
    for (int c = 0; c < pgc.nr_of_cells; ++c) {
        const cell_playback_t& cell = pgc.cell_playback[c];
        sectors += cell.last_sector >= cell.first_sector ? cell.last_sector - cell.first_sector + 1 : 0;
    }
    if (vobs == nullptr || pgc.cell_playback == nullptr || sectors > kMaxPictureSectors) {
        return false;
    }
    std::array<Title::Pictures, 32> counts{};
    SubpictureUnits units([&counts](int stream, const std::vector<std::uint8_t>& unit) {
        // Each unit is decoded just to learn whether it is forced. One that cannot be decoded
        // still counts as a picture, but not as a forced one. The stream number is used as an
        // index, so it has to stay between 0 and 31.
        const subtitles::SubpictureUnit decoded =
            subtitles::decodeSubpictureUnit(unit.data(), unit.size(), Subpicture::kWidth, Subpicture::kHeight);
        ++counts[std::size_t(stream)].count;
        counts[std::size_t(stream)].forced += decoded.valid && decoded.forced ? 1 : 0;
    });
    std::vector<std::uint8_t> block(DVD_VIDEO_LB_LEN);
    for (int c = 0; c < pgc.nr_of_cells; ++c) {
        const cell_playback_t& cell = pgc.cell_playback[c];
        for (std::uint32_t sector = cell.first_sector; sector <= cell.last_sector; ++sector) {
            if (DVDReadBlocks(vobs, int(sector), 1, block.data()) != 1) {
                // Nothing has been written to `pictures` yet, so a read error leaves no partial
                // counts behind.
                return false;
            }
            units.addPack(block.data(), block.size());
        }
    }
    for (int stream = 0; stream < 32; ++stream) {
        if (counts[std::size_t(stream)].count > 0) {
            pictures.push_back(Title::Pictures{stream, counts[std::size_t(stream)].count, counts[std::size_t(stream)].forced});
        }
    }
    return true;
}

// The chapters of the disc's titles in title set `titleset`: the entries of its table of
// parts, each a program of a program chain, timed by the cells that come before it; and the
// pictures of each title's subpicture streams.
void readChapters(dvd_reader_t* dvd, const ifo_handle_t* vts, int titleset, Disc& disc)
{
    const File vobs(DVDOpenFile(dvd, titleset, DVD_READ_TITLE_VOBS));
    if (vts->vts_ptt_srpt == nullptr || vts->vts_pgcit == nullptr) {
        return;
    }
    for (Title& title : disc.titleList) {
        // inSet is the title's number within its title set, from 1, and the index into the table
        // of parts; it comes from the disc and is checked against the table first.
        if (title.titleset != titleset || title.inSet < 1 || title.inSet > vts->vts_ptt_srpt->nr_of_srpts) {
            continue;
        }
        const ttu_t& parts = vts->vts_ptt_srpt->title[title.inSet - 1];
        long before = 0;   // the length of the title's earlier program chains
        int chain = 0;
        for (int p = 0; p < parts.nr_of_ptts; ++p) {
            const int pgcn = parts.ptt[p].pgcn;
            const int pgn = parts.ptt[p].pgn;
            // A part that points outside the tables ends the title here; the chapters found before
            // it are kept.
            if (pgcn < 1 || pgcn > vts->vts_pgcit->nr_of_pgci_srp) {
                break;
            }
            const pgc_t* pgc = vts->vts_pgcit->pgci_srp[pgcn - 1].pgc;
            if (pgc == nullptr || pgn < 1 || pgn > pgc->nr_of_programs || pgc->program_map == nullptr) {
                break;
            }
            // On entering another chain, the length of the one just left is added. If chain 1
            // lasts 600000 ms and part 5 opens chain 2 at its first program, part 5 starts at
            // 600000.
            if (chain != 0 && chain != pgcn) {
                const pgc_t* previous = vts->vts_pgcit->pgci_srp[chain - 1].pgc;
                before += previous != nullptr ? timeMs(previous->playback_time) : 0;
            }
            // Streams and pictures are taken from the title's first chain. `chain` is 0 until one
            // has been accepted, so this runs once for a title, however many parts it has.
            if (chain == 0) {
                title.subpictures = subpictureStreams(*pgc);
                title.picturesRead = countPictures(vobs.get(), *pgc, title.pictures);
            }
            chain = pgcn;
            long start = before;
            const int firstCell = pgc->program_map[pgn - 1];
            // program_map gives the first cell of the program, counted from 1. If that is cell 3,
            // the lengths of cells 1 and 2 are added to the chain's own start.
            for (int c = 1; c < firstCell && c <= pgc->nr_of_cells; ++c) {
                start += timeMs(pgc->cell_playback[c - 1].playback_time);
            }
            title.chapterStartsMs.push_back(start);
            // Written again for each part, so the value of the last accepted part stays: the
            // earlier chains plus the whole of the last one.
            title.lengthMs = before + timeMs(pgc->playback_time);
        }
    }
}

}  // namespace

// Lists the media in the order of kMediumKinds. An exact fit counts as fitting, and the list is
// empty when the disc is larger than all of them.
std::vector<std::string> mediaHolding(std::uint64_t bytes)
{
    std::vector<std::string> media;
    for (const MediumKind& kind : kMediumKinds) {
        if (bytes <= kind.bytes) {
            media.emplace_back(kind.name);
        }
    }
    return media;
}

namespace {

// An image's size, or the files of VIDEO_TS and AUDIO_TS together (given the folder that holds
// them, or VIDEO_TS itself).
std::uint64_t discBytes(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code code;
    if (fs::is_regular_file(path, code)) {
        return fs::file_size(path, code);
    }
    fs::path top = path;
    if (top.filename() == "VIDEO_TS" || (top.filename().empty() && top.parent_path().filename() == "VIDEO_TS")) {
        // For "/disc/VIDEO_TS" the parent is already "/disc". With a trailing slash the normalized
        // path's parent is still "/disc/VIDEO_TS", so a second step up is needed.
        top = fs::path(path).lexically_normal().parent_path();
        if (top.filename() == "VIDEO_TS") {
            top = top.parent_path();
        }
    }
    std::uint64_t bytes = 0;
    for (const char* folder : {"VIDEO_TS", "AUDIO_TS"}) {
        // A folder that is missing or cannot be listed adds nothing, because the iterator made
        // with an error code then equals the end. Subfolders are not entered.
        for (const fs::directory_entry& entry : fs::directory_iterator(top / folder, code)) {
            if (entry.is_regular_file(code)) {
                bytes += entry.file_size(code);
            }
        }
    }
    return bytes;
}

}  // namespace

// Fills `disc` from scratch. On failure it returns false with `error` set, and `disc` may then
// hold the parts read up to that point, so callers should not use it.
bool readDisc(const std::string& path, Disc& disc, std::string& error)
{
    disc = Disc{};
    disc.path = path;
    disc.bytes = discBytes(path);
    // Declared ahead of the information handles, so it is closed after them on every way out.
    const Reader dvd(DVDOpen2(nullptr, &kQuietRead, path.c_str()));
    if (dvd == nullptr) {
        return fail(error, Failure::NotADvd);
    }
    int titlesets = 0;
    {
        const Ifo vmg(ifoOpen(dvd.get(), 0));
        if (vmg == nullptr || vmg->vmgi_mat == nullptr) {
            return fail(error, Failure::NoManagerInformation);
        }
        const int titles = vmg->tt_srpt != nullptr ? vmg->tt_srpt->nr_of_srpts : 0;
        // The title list has to be complete before the title sets are read, because readChapters
        // searches it for the titles that belong to a set.
        for (int i = 0; i < titles; ++i) {
            const title_info_t& info = vmg->tt_srpt->title[i];
            disc.titleList.push_back(Title{i + 1, info.title_set_nr, info.vts_ttn, {}, 0, {}, false, {}});
        }
        disc.domains.push_back(domainOf(vmg->vmgi_mat->vmgm_video_attr, vmg->vmgi_mat->nr_of_vmgm_subp_streams, 0, true));
        disc.domains.back().video = hasMenuVideo(*vmg, vmg->vmgi_mat->vmgm_vobs);
        readMenus(dvd.get(), vmg.get(), 0, disc);
        // Kept outside the block, since the manager's handle is closed at its end.
        titlesets = vmg->vmgi_mat->vmg_nr_of_title_sets;
    }
    for (int t = 1; t <= titlesets; ++t) {
        const Ifo vts(ifoOpen(dvd.get(), t));
        if (vts == nullptr) {
            return fail(error, Failure::NoTitlesetInformation, std::to_string(t));
        }
        if (vts->vtsi_mat != nullptr) {
            const vtsi_mat_t& mat = *vts->vtsi_mat;
            // Domains are stored with a set's menus before its titles. The calls to back() refer
            // to the domain just added, so the attribute lines must follow their own push_back
            // directly.
            disc.domains.push_back(domainOf(mat.vtsm_video_attr, mat.nr_of_vtsm_subp_streams, t, true));
            disc.domains.back().video = hasMenuVideo(*vts, mat.vtsm_vobs);
            disc.domains.push_back(domainOf(mat.vts_video_attr, mat.nr_of_vts_subp_streams, t, false));
            readStreams(mat, disc.domains.back());
        }
        readMenus(dvd.get(), vts.get(), t, disc);
        readChapters(dvd.get(), vts.get(), t, disc);
    }
    return true;
}

// Names the display modes in a button group's type bits: 1 widescreen, 2 letterbox, 4 pan-scan,
// and 0 for a 4:3 group. Type 6 gives "letterbox and pan-scan".
std::string displayTypeName(int displayType)
{
    if (displayType == 0) {
        return "4:3";
    }
    std::string out;
    const char* const names[3] = {"widescreen", "letterbox", "pan-scan"};
    for (int bit = 0; bit < 3; ++bit) {
        if ((displayType & (1 << bit)) != 0) {
            out += (out.empty() ? "" : " and ") + std::string(names[bit]);
        }
    }
    return out;
}

// The pointer leads into disc.domains, so it holds as long as that vector is not changed. Null
// means no menu domain was stored for the page's title set.
const Domain* menuDomain(const Disc& disc, const Page& page)
{
    for (const Domain& d : disc.domains) {
        if (d.menus && d.titleset == page.titleset) {
            return &d;
        }
    }
    return nullptr;
}

// Works out how a kind of set shows the page: the mode, the physical stream of the page's first
// logical subpicture, and the button group made for that mode. A 4:3 menu looks the same on any
// set, so the display matters just for a wide one.
View viewOf(const Page& page, const Domain& domain, Display display)
{
    View view;
    int bit = 0;   // the display type bit of the mode; 0 for 4:3
    const SubpictureStream stream = page.streams.empty() ? SubpictureStream{} : page.streams.front();
    if (!domain.wide) {
        view.mode = "4:3";
        view.stream = stream.fourThree;
    } else if (display != Display::FourThree) {
        view.mode = "widescreen";
        view.stream = stream.wide;
        bit = 1;
    } else if (domain.panScan && !domain.letterbox) {
        view.mode = "pan-scan";
        view.stream = stream.panScan;
        bit = 4;
    } else {
        view.mode = "letterbox";
        view.stream = stream.letterbox;
        bit = 2;
    }
    for (const ButtonGroup& group : page.groups) {
        // The first group with the mode's bit is taken. With groups of types 1 and 6, widescreen
        // finds group 1 and letterbox finds group 2, since 6 contains bit 2. If none matches,
        // view.group keeps its default.
        if (bit == 0 ? group.displayType == 0 : (group.displayType & bit) != 0) {
            view.group = group.number;
            break;
        }
    }
    return view;
}

void Player::CloseNavigator::operator()(dvdnav_t* navigator) const { dvdnav_close(navigator); }

// The disc must already have been filled by readDisc, because page lookups, views and subtitle
// languages are drawn from it.
Player::Player(const Disc& disc) : disc_(disc) {}

bool Player::open(const std::string& path, std::string& error)
{
    dvdnav_t* handle = nullptr;
    if (dvdnav_open2(&handle, nullptr, &kQuietNav, path.c_str()) != DVDNAV_STATUS_OK) {
        return fail(error, Failure::NavigatorUnopened);   // nothing is left open then
    }
    // Ownership passes to nav_ at once, so the handle is closed with the player or when another
    // one is opened.
    nav_.reset(handle);
    dvdnav_set_readahead_flag(handle, 0);
    dvdnav_set_PGC_positioning_flag(handle, 1);
    return true;
}

// Translates a title set and chain number into a page number; 0 when the chain has no page, as
// with one that only runs commands.
int Player::pageOf(int titleset, int menu) const
{
    for (const Page& page : disc_.pages) {
        if (page.titleset == titleset && page.menu == menu) {
            return page.number;
        }
    }
    return 0;
}

bool Player::start(PlayerState& state, std::string& error)
{
    state = PlayerState{};
    return run(state, error, Until::MenuOrTitle);
}

// Lets time pass from where the last step ended. `state` must be the one that step returned:
// whether a title was playing is read from it before it is cleared.
bool Player::wait(long ms, PlayerState& state, std::string& error)
{
    const bool wasPlaying = state.playing && !state.titles.empty();
    PlayerState before = std::move(state);
    state = PlayerState{};
    // The title's entry is carried over in all five lists together, since they are read by the
    // same index. It also keeps run from recording the title as newly started at its next cell.
    if (wasPlaying) {
        // The title playing goes on: it is played during the wait too.
        state.titles.push_back(before.titles.back());
        state.chapters.push_back(before.chapters.back());
        state.audioLanguages.push_back(before.audioLanguages.back());
        state.subtitleLanguages.push_back(before.subtitleLanguages.back());
        state.forcedLanguages.push_back(before.forcedLanguages.back());
    }
    if (!wasPlaying && page_ > 0 && disc_.pages[std::size_t(page_ - 1)].end == Page::End::Waits) {
        atMenu(state);   // a still page: nothing happens while the viewer waits
        return true;
    }
    return run(state, error, Until::Time, ms);
}

// Records the page and highlighted button where the player has come to rest. see comes last
// because it works from state.page and state.button.
void Player::atMenu(PlayerState& state)
{
    int32_t title = 0;
    int32_t pgcn = 0;
    int32_t pgn = 0;
    dvdnav_current_title_program(nav_.get(), &title, &pgcn, &pgn);
    state.page = pageOf(titleset_, pgcn);
    int32_t button = 0;
    dvdnav_get_current_highlight(nav_.get(), &button);
    state.button = button;
    state.playing = false;
    see(state);
}

// Feeds on libdvdnav's blocks and events until the condition in `until` is met. It returns true
// for a menu, a title, elapsed time or the disc's own stop, and false for a library error or when
// the block limit is used up. What it finds is added to `state`, which callers prepare beforehand.
bool Player::run(PlayerState& state, std::string& error, Until until, long ms)
{
    // The page and group of the last step no longer hold once playback moves; atMenu sets them
    // again through see.
    group_ = 1;
    page_ = 0;
    // Time is counted in the 90 kHz clock of the video's navigation units.
    const std::int64_t target = std::int64_t(ms) * 90;
    std::int64_t elapsed = 0;
    // The menu program chain playing and where in it, to see it start again.
    int menuTitleset = -1;
    int menuChain = 0;
    std::uint32_t menuTime = 0;
    std::uint32_t menuEnd = 0;   // where that unit of the chain's video ended
    std::vector<std::uint8_t> buffer(DVD_VIDEO_LB_LEN);
    for (long n = 0; n < kMaxBlocksPerStep; ++n) {
        int event = 0;
        int length = 0;
        if (dvdnav_get_next_block(nav_.get(), buffer.data(), &event, &length) != DVDNAV_STATUS_OK) {
            return fail(error, Failure::NavigatorError, {}, dvdnav_err_to_string(nav_.get()));
        }
        const bool menu = dvdnav_is_domain_vtsm(nav_.get()) || dvdnav_is_domain_vmgm(nav_.get());
        switch (event) {
        case DVDNAV_VTS_CHANGE: {
            // Events arrive in the same buffer as video blocks, so the cast is valid just under
            // this event's own case.
            const auto* change = reinterpret_cast<const dvdnav_vts_change_event_t*>(buffer.data());
            // Title set 0 stands for the video manager, as in readDisc, so that pageOf can match
            // the pages read from it.
            titleset_ = change->new_domain == DVD_DOMAIN_VMGM || change->new_domain == DVD_DOMAIN_FirstPlay
                            ? 0
                            : change->new_vtsN;
            break;
        }
        case DVDNAV_CELL_CHANGE:
            if (dvdnav_is_domain_vts(nav_.get())) {
                int32_t title = 0;
                int32_t part = 0;
                dvdnav_current_title_info(nav_.get(), &title, &part);
                // A title changes cells many times; comparing with the last entry records it once
                // for each run of cells, and again if another title came between.
                if (title > 0 && (state.titles.empty() || state.titles.back() != title)) {
                    // Must come before the active streams are read below, or the languages noted
                    // would be those from before the viewer's choice.
                    chooseStreams();
                    state.titles.push_back(title);
                    state.chapters.push_back(part);
                    // The active streams are physical ones; their languages are the logical streams'.
                    const int8_t audio = dvdnav_get_active_audio_stream(nav_.get());
                    const int8_t audioStream = audio < 0 ? -1 : dvdnav_get_audio_logical_stream(nav_.get(), std::uint8_t(audio));
                    state.audioLanguages.push_back(
                        audioStream < 0 ? std::string()
                                        : languageOf(dvdnav_audio_stream_to_lang(nav_.get(), std::uint8_t(audioStream))));
                    // libdvdnav's own mapping of a physical subpicture stream knows the 4:3
                    // one only: the title's program chain says which logical stream it is.
                    // With subtitles off the stream comes with bit 7 set: only its forced
                    // pictures show.
                    const int8_t spu = dvdnav_get_active_spu_stream(nav_.get());
                    // -1 means no stream and has to be ruled out first, because as a byte it is
                    // 0xFF and would also show bit 7. A value of 0x82 is stream 2 with subtitles
                    // off.
                    const bool hidden = spu != -1 && (std::uint8_t(spu) & 0x80) != 0;
                    const int physical = spu == -1 ? -1 : int(std::uint8_t(spu) & 0x1F);
                    int spuStream = -1;
                    if (physical >= 0 && title <= int(disc_.titleList.size())) {
                        for (const SubpictureStream& s : disc_.titleList[std::size_t(title - 1)].subpictures) {
                            // The stream may be the one for any display mode, so all four numbers
                            // are compared. Stream numbers in the list count from 1 and
                            // libdvdnav's from 0, hence the subtraction.
                            if (s.fourThree == physical || s.wide == physical || s.letterbox == physical ||
                                s.panScan == physical) {
                                spuStream = s.number - 1;
                                break;
                            }
                        }
                    }
                    const std::string language =
                        spuStream < 0 ? std::string()
                                      : languageOf(dvdnav_spu_stream_to_lang(nav_.get(), std::uint8_t(spuStream)));
                    // The language goes to one list and an empty string to the other, which keeps
                    // both as long as state.titles.
                    state.subtitleLanguages.push_back(hidden ? std::string() : language);
                    state.forcedLanguages.push_back(hidden ? language : std::string());
                }
                if (until == Until::MenuOrTitle && title > 0) {
                    state.playing = true;
                    return true;
                }
            }
            break;
        case DVDNAV_NAV_PACKET: {
            pci_t* pci = dvdnav_get_current_nav_pci(nav_.get());
            if (pci == nullptr) {
                break;
            }
            const std::uint32_t from = pci->pci_gi.vobu_s_ptm;
            const std::uint32_t to = pci->pci_gi.vobu_e_ptm;
            // A unit whose end does not lie after its start adds no time, which also keeps the
            // unsigned subtraction from wrapping.
            elapsed += to > from ? to - from : 0;
            const bool buttons = menu && (pci->hli.hl_gi.btn_ns & 0x3F) > 0;
            if (menu) {
                int32_t title = 0;
                int32_t pgcn = 0;
                int32_t pgn = 0;
                dvdnav_current_title_program(nav_.get(), &title, &pgcn, &pgn);
                const bool sameChain = menuTitleset == titleset_ && menuChain == pgcn;
                // On the first unit the remembered title set is -1, so nothing can match and no
                // repeat is counted before there is something to compare with.
                if (sameChain && from < menuTime) {
                    ++state.repeats;   // the same chain again from an earlier point: its start
                }
                if (until == Until::Time) {
                    // A pause in the page's own clock: a unit that starts after the last one
                    // ended, or one without buttons, where a key does nothing.
                    if (sameChain && from > menuEnd) {
                        // The clock runs at 90 ticks per millisecond: a gap of 45000 ticks adds
                        // 500 ms to the pause.
                        state.pauseMs += long((from - menuEnd) / 90);
                    }
                    if (!buttons) {
                        state.pauseMs += long((to > from ? to - from : 0) / 90);
                    }
                }
                menuTitleset = titleset_;
                menuChain = pgcn;
                menuTime = from;
                menuEnd = to;
                const int page = pageOf(titleset_, pgcn);
                // A page that plays shows its buttons as it plays: the viewer can press a key.
                const bool moving = page > 0 && disc_.pages[std::size_t(page - 1)].end != Page::End::Waits;
                // A page that waits is not reported here but at its still frame, when its video
                // has been played out. During a timed wait neither kind of page ends the run at
                // this point.
                if (buttons && moving && until != Until::Time) {
                    atMenu(state);
                    return true;
                }
            }
            // Time is checked at navigation units, so a wait can run over by up to a unit, or by a
            // still that was counted whole.
            if (until == Until::Time && elapsed >= target) {
                if (buttons) {
                    atMenu(state);
                } else {
                    state.playing = dvdnav_is_domain_vts(nav_.get()) != 0;
                }
                return true;
            }
            break;
        }
        case DVDNAV_STILL_FRAME: {
            const auto* still = reinterpret_cast<const dvdnav_still_event_t*>(buffer.data());
            pci_t* pci = dvdnav_get_current_nav_pci(nav_.get());
            const bool buttons = menu && pci != nullptr && (pci->hli.hl_gi.btn_ns & 0x3F) > 0;
            // In a timed wait a finite still is passed through and counted; otherwise it is a
            // place where the viewer can press a key, and the run ends there.
            if (buttons && (still->length == 0xFF || until != Until::Time)) {
                atMenu(state);   // waits for the viewer (an endless still: whatever time is left)
                return true;
            }
            if (until == Until::Time && still->length != 0xFF) {
                // A still is given in seconds: 5 adds 450000 ticks. An endless one without buttons
                // adds nothing, as it has no length to count.
                elapsed += std::int64_t(still->length) * 90'000;
                if (menu) {
                    state.pauseMs += long(still->length) * 1000;   // the picture stands, the sound is gone
                }
            }
            // libdvdnav reports the same still again until it is skipped, so without this call the
            // loop would not move on. DVDNAV_WAIT needs its own skip for the same reason.
            dvdnav_still_skip(nav_.get());
            break;
        }
        case DVDNAV_WAIT:
            dvdnav_wait_skip(nav_.get());
            break;
        case DVDNAV_STOP:
            // The disc ending playback by itself is a result, not a failure, so callers must look
            // at `stopped` as well as the return value.
            state.stopped = true;
            return true;
        default:
            break;
        }
    }
    return fail(error, Failure::NoMenuWaits, std::to_string(kMaxBlocksPerStep));
}

// Applies the sound and subtitle choice to the title that has just begun. Choices count from 1 and
// 0 means none was made; a register without a choice is not marked and keeps its value.
void Player::chooseStreams()
{
    if (audio_ == 0 && subtitle_ == 0) {
        return;
    }
    // What the remote's keys make a player do: SetSTN, the command that sets the sound stream
    // (SPRM 1) and the subpicture stream with its display flag (SPRM 2), each marked to be set.
    vm_cmd_t command{};
    command.bytes[0] = 0x51;
    if (audio_ > 0) {
        // Bit 7 marks the value as one to set, and the stream number is stored from 0: sound
        // stream 2 becomes 0x81. Below, subtitle stream 3 becomes 0xC2, with 0x40 as the display
        // flag.
        command.bytes[3] = std::uint8_t(0x80 | ((audio_ - 1) & 0x07));
    }
    if (subtitle_ > 0) {
        command.bytes[4] = std::uint8_t(0x80 | 0x40 | ((subtitle_ - 1) & 0x1F));
    }
    // libdvdnav runs a command only as a button's (any button number but 0).
    dvdnav_button_activate_cmd(nav_.get(), 1, &command);
}

// libdvdnav keeps the set's display preference among its system parameters but offers no call
// to set it; its active subpicture stream is the widescreen one and its key presses go
// through the first button group. So the view is chosen here, and a set whose view uses
// another group follows that group's links and commands.
void Player::see(PlayerState& state)
{
    group_ = 1;
    // Noted before the early returns, since wait looks at the page's ending even when no display
    // was chosen.
    page_ = state.page;
    if (display_ == Display::None || state.page <= 0 || state.page > int(disc_.pages.size())) {
        return;
    }
    const Page& page = disc_.pages[std::size_t(state.page - 1)];
    const Domain* domain = menuDomain(disc_, page);
    if (domain == nullptr) {
        return;
    }
    state.viewed = true;
    state.view = viewOf(page, *domain, display_);
    // groupInView reads page_ and group_, so both must be set before it is called.
    group_ = state.view.group;
    const ButtonGroup* group = groupInView();
    if (group != nullptr && state.button >= 1 && state.button <= int(group->buttons.size())) {
        // The rectangle comes from the group in view, where the same button number can lie
        // elsewhere than in the first group.
        state.rectangle = group->buttons[std::size_t(state.button - 1)];
    }
}

// Null when no page is current or the view found no group of the page. The pointer leads into the
// page list, and it can change meaning for the caller as soon as run resets the page.
const ButtonGroup* Player::groupInView() const
{
    if (page_ <= 0 || page_ > int(disc_.pages.size())) {
        return nullptr;
    }
    const Page& page = disc_.pages[std::size_t(page_ - 1)];
    return group_ >= 1 && group_ <= int(page.groups.size()) ? &page.groups[std::size_t(group_ - 1)] : nullptr;
}

// Carries out one step of the remote control and plays on to the next menu. Keys go to libdvdnav
// unless the view uses another group than the first; then moves and activation are worked out from
// that group's own links and commands.
bool Player::press(const std::string& step, PlayerState& state, std::string& error)
{
    // "activate then menu": the button, then the remote's menu key as soon as a title plays.
    const bool thenMenu = step == "activate then menu";
    const std::string key = thenMenu ? "activate" : step;
    pci_t* pci = dvdnav_get_current_nav_pci(nav_.get());
    dvdnav_status_t status = DVDNAV_STATUS_ERR;
    // Null for group 1, where libdvdnav's own key handling already uses the right buttons.
    const ButtonGroup* group = group_ > 1 ? groupInView() : nullptr;
    int32_t current = 0;
    dvdnav_get_current_highlight(nav_.get(), &current);
    const Button* from = group != nullptr && current >= 1 && current <= int(group->buttons.size())
                             ? &group->buttons[std::size_t(current - 1)]
                             : nullptr;
    const bool move = key == "up" || key == "down" || key == "left" || key == "right";
    // "select N", "menu" and "title" do not take this branch even with another group in view, and
    // neither does a highlight outside the group; they go to the calls below.
    if (pci != nullptr && from != nullptr && (move || key == "activate")) {
        // Entries of one group follow those of the one before. For group 2 of 2 the start is 1 *
        // 18, so button 3 has its command at entry 18 + 3 - 1 = 20, as in buttonGroups.
        const int groupStart = (group->number - 1) * (36 / std::clamp(int(pci->hli.hl_gi.btngr_ns), 1, 3));
        if (key == "activate") {
            vm_cmd_t command = pci->hli.btnit[groupStart + current - 1].cmd;
            status = dvdnav_button_activate_cmd(nav_.get(), current, &command);
        } else {
            const int to = key == "up" ? from->up : key == "down" ? from->down : key == "left" ? from->leftLink : from->rightLink;
            status = dvdnav_button_select(nav_.get(), pci, to);
            // The link's target is checked against the group before it is used as an index. A
            // button with auto action is carried out as soon as it is reached, with the command of
            // this group's entry.
            const bool acts = to >= 1 && to <= int(group->buttons.size()) && group->buttons[std::size_t(to - 1)].autoAction;
            if (status == DVDNAV_STATUS_OK && acts) {
                vm_cmd_t command = pci->hli.btnit[groupStart + to - 1].cmd;
                status = dvdnav_button_activate_cmd(nav_.get(), to, &command);
            }
        }
    } else if (key == "up") {
        status = dvdnav_upper_button_select(nav_.get(), pci);
    } else if (key == "down") {
        status = dvdnav_lower_button_select(nav_.get(), pci);
    } else if (key == "left") {
        status = dvdnav_left_button_select(nav_.get(), pci);
    } else if (key == "right") {
        status = dvdnav_right_button_select(nav_.get(), pci);
    } else if (key == "activate") {
        status = dvdnav_button_activate(nav_.get(), pci);
    } else if (key.rfind("select ", 0) == 0) {
        // The number starts after the seven characters of "select ". Text that is not a number
        // becomes 0 and is handed on to libdvdnav like any other.
        status = dvdnav_button_select(nav_.get(), pci, std::atoi(key.c_str() + 7));
    } else if (key == "menu" || key == "title") {
        status = dvdnav_menu_call(nav_.get(), key == "menu" ? DVD_MENU_Root : DVD_MENU_Title);
    } else {
        return fail(error, Failure::UnknownKey, key);
    }
    if (status != DVDNAV_STATUS_OK) {
        return fail(error, Failure::KeyRefused, key, dvdnav_err_to_string(nav_.get()));
    }
    // Cleared once the key was accepted, so a refused or unknown key leaves the caller's state as
    // it was.
    state = PlayerState{};
    if (thenMenu) {
        if (!run(state, error, Until::MenuOrTitle)) {
            return false;
        }
        // The button led to another menu or ended playback, so there is no title to leave and the
        // menu key is not pressed.
        if (state.stopped || state.titles.empty()) {
            return true;
        }
        if (dvdnav_menu_call(nav_.get(), DVD_MENU_Root) != DVDNAV_STATUS_OK) {
            return fail(error, Failure::KeyRefused, "menu", dvdnav_err_to_string(nav_.get()));
        }
    }
    // Until::Menu lets titles play through to the next menu. After "activate then menu" the same
    // state is continued, so the title that was left stays in its lists.
    return run(state, error, Until::Menu);
}

std::string endName(Page::End end)
{
    switch (end) {
    case Page::End::Waits:
        return "waits";
    case Page::End::Repeats:
        return "repeats";
    // Leaves the switch for the shared return, which also covers a value outside the enumerators.
    case Page::End::GoesOn:
        break;
    }
    return "goes on";
}

}  // namespace kestrel::dvdcheck
