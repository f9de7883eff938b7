#include "dvdcheck/disc.h"

#include <dvdnav/dvdnav.h>
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>
#include <dvdread/nav_read.h>
#include <dvdread/nav_types.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <map>
#include <memory>

#include "dvdcheck/subpicture.h"

namespace kestrel::dvdcheck {

namespace {

constexpr int kMaxMenuSectors = 8192;     // 16 MiB: enough to find a menu's buttons and subpicture
constexpr long kMaxBlocksPerStep = 20'000'000;
constexpr int kPciOffset = 0x2d;          // after the pack header, system header and PES header

// The libraries' own messages (about encryption support, device names) are not for the user
// of this program: it reports what it finds itself.
void quietRead(void*, dvd_logger_level_t, const char*, va_list) {}
void quietNav(void*, dvdnav_logger_level_t, const char*, va_list) {}
const dvd_logger_cb kQuietRead = {quietRead};
const dvdnav_logger_cb kQuietNav = {quietNav};

// libdvdread's handles, each closed once by its owner.
struct CloseReader {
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

bool isNavPack(const std::uint8_t* b)
{
    return b[0] == 0 && b[1] == 0 && b[2] == 1 && b[3] == 0xBA && b[38] == 0 && b[39] == 0 &&
           b[40] == 1 && b[41] == 0xBF && b[44] == 0x00;
}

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

void sortShades(std::vector<Shade>& shades)
{
    std::sort(shades.begin(), shades.end(), [](const Shade& a, const Shade& b) {
        return a.pixels != b.pixels ? a.pixels > b.pixels : a.rgb < b.rgb;
    });
}

// Reads one menu program chain: the buttons of its first navigation pack and its subpicture.
void readPage(dvd_file_t* vobs, const pgc_t& pgc, Page& page)
{
    pci_t pci{};
    bool havePci = false;
    SubpictureCollector collector;
    std::vector<std::uint8_t> block(DVD_VIDEO_LB_LEN);
    int read = 0;
    for (int c = 0; c < pgc.nr_of_cells && read < kMaxMenuSectors; ++c) {
        const cell_playback_t& cell = pgc.cell_playback[c];
        for (std::uint32_t sector = cell.first_sector;
             sector <= cell.last_sector && read < kMaxMenuSectors && !(havePci && collector.complete());
             ++sector, ++read) {
            if (DVDReadBlocks(vobs, int(sector), 1, block.data()) != 1) {
                page.problem = failureText(Failure::SectorUnreadable, std::to_string(sector));
                return;
            }
            if (!havePci && isNavPack(block.data())) {
                navRead_PCI(&pci, block.data() + kPciOffset);
                havePci = true;
            }
            collector.addPack(block.data(), block.size());
        }
    }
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
                const int v = sp.at(x, y);
                if (v >= 0) {
                    addShade(page.normal, palette[std::size_t(sp.colorIndex[std::size_t(v)])], sp.contrast[std::size_t(v)]);
                }
            }
        }
        sortShades(page.normal);
    }

    const int count = std::min<int>(pci.hli.hl_gi.btn_ns & 0x3F, 36);
    for (int i = 0; i < count; ++i) {
        const btni_t& b = pci.hli.btnit[i];
        Button button;
        button.number = i + 1;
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
        if (sp.valid) {
            const int set = std::clamp(button.colorSet, 1, 3) - 1;
            for (int y = button.top; y <= std::min(button.bottom, Subpicture::kHeight - 1); ++y) {
                for (int x = button.left; x <= std::min(button.right, Subpicture::kWidth - 1); ++x) {
                    const int v = sp.at(x, y);
                    if (v < 0) {
                        continue;
                    }
                    addShade(button.shades[kNormal], palette[std::size_t(sp.colorIndex[std::size_t(v)])],
                             sp.contrast[std::size_t(v)]);
                    for (int state = 0; state < 2; ++state) {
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
        if (vobs == nullptr) {
            page.problem = failureText(Failure::MenuVideoUnopened);
        } else {
            readPage(vobs.get(), *srp.pgc, page);
        }
        disc.pages.push_back(std::move(page));
    }
}

}  // namespace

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
    return "unknown failure";
}

std::array<int, 3> rgbOfYCrCb(unsigned entry)
{
    const double y = double((entry >> 16) & 0xFF) - 16.0;
    const double cr = double((entry >> 8) & 0xFF) - 128.0;
    const double cb = double(entry & 0xFF) - 128.0;
    const auto channel = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
    return {channel(1.164 * y + 1.596 * cr), channel(1.164 * y - 0.813 * cr - 0.392 * cb),
            channel(1.164 * y + 2.017 * cb)};
}

bool readDisc(const std::string& path, Disc& disc, std::string& error)
{
    disc = Disc{};
    disc.path = path;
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
        disc.titles = vmg->tt_srpt != nullptr ? vmg->tt_srpt->nr_of_srpts : 0;
        readMenus(dvd.get(), vmg.get(), 0, disc);
        titlesets = vmg->vmgi_mat->vmg_nr_of_title_sets;
    }
    for (int t = 1; t <= titlesets; ++t) {
        const Ifo vts(ifoOpen(dvd.get(), t));
        if (vts == nullptr) {
            return fail(error, Failure::NoTitlesetInformation, std::to_string(t));
        }
        readMenus(dvd.get(), vts.get(), t, disc);
    }
    return true;
}

void Player::CloseNavigator::operator()(dvdnav_t* navigator) const { dvdnav_close(navigator); }

Player::Player(const Disc& disc) : disc_(disc) {}

bool Player::open(const std::string& path, std::string& error)
{
    dvdnav_t* handle = nullptr;
    if (dvdnav_open2(&handle, nullptr, &kQuietNav, path.c_str()) != DVDNAV_STATUS_OK) {
        return fail(error, Failure::NavigatorUnopened);   // nothing is left open then
    }
    nav_.reset(handle);
    dvdnav_set_readahead_flag(handle, 0);
    dvdnav_set_PGC_positioning_flag(handle, 1);
    return true;
}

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
    return runUntilMenu(state, error);
}

bool Player::runUntilMenu(PlayerState& state, std::string& error)
{
    state = PlayerState{};
    std::vector<std::uint8_t> buffer(DVD_VIDEO_LB_LEN);
    for (long n = 0; n < kMaxBlocksPerStep; ++n) {
        int event = 0;
        int length = 0;
        if (dvdnav_get_next_block(nav_.get(), buffer.data(), &event, &length) != DVDNAV_STATUS_OK) {
            return fail(error, Failure::NavigatorError, {}, dvdnav_err_to_string(nav_.get()));
        }
        switch (event) {
        case DVDNAV_VTS_CHANGE: {
            const auto* change = reinterpret_cast<const dvdnav_vts_change_event_t*>(buffer.data());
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
                if (title > 0 && (state.titles.empty() || state.titles.back() != title)) {
                    state.titles.push_back(title);
                }
            }
            break;
        case DVDNAV_STILL_FRAME: {
            const bool menu = dvdnav_is_domain_vtsm(nav_.get()) || dvdnav_is_domain_vmgm(nav_.get());
            pci_t* pci = dvdnav_get_current_nav_pci(nav_.get());
            if (menu && pci != nullptr && (pci->hli.hl_gi.btn_ns & 0x3F) > 0) {
                int32_t title = 0;
                int32_t pgcn = 0;
                int32_t pgn = 0;
                dvdnav_current_title_program(nav_.get(), &title, &pgcn, &pgn);
                state.page = pageOf(titleset_, pgcn);
                int32_t button = 0;
                dvdnav_get_current_highlight(nav_.get(), &button);
                state.button = button;
                return true;
            }
            dvdnav_still_skip(nav_.get());
            break;
        }
        case DVDNAV_WAIT:
            dvdnav_wait_skip(nav_.get());
            break;
        case DVDNAV_STOP:
            state.stopped = true;
            return true;
        default:
            break;
        }
    }
    return fail(error, Failure::NoMenuWaits, std::to_string(kMaxBlocksPerStep));
}

bool Player::press(const std::string& key, PlayerState& state, std::string& error)
{
    pci_t* pci = dvdnav_get_current_nav_pci(nav_.get());
    dvdnav_status_t status = DVDNAV_STATUS_ERR;
    if (key == "up") {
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
        status = dvdnav_button_select(nav_.get(), pci, std::atoi(key.c_str() + 7));
    } else {
        return fail(error, Failure::UnknownKey, key);
    }
    if (status != DVDNAV_STATUS_OK) {
        return fail(error, Failure::KeyRefused, key, dvdnav_err_to_string(nav_.get()));
    }
    return runUntilMenu(state, error);
}

}  // namespace kestrel::dvdcheck
