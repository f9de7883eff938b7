/*
 * Turns the language tag of a film's stream into a two-letter code by a linear search of one
 * constant table. dvdLanguage lowers the case of the part before the region and looks it up under
 * its two-letter form and its three-letter forms; knownLanguage accepts the two-letter form only,
 * exactly as stored. The table is never changed, so neither function depends on an earlier call. A
 * code without a row gives an empty string or false, not an error.
 */
#include "dvd/languages.h"

#include <cctype>

namespace kestrel::dvd {

namespace {

// One row of the table, pointing at string literals, so nothing has to be freed. The codes are
// lower case, which the lookups rely on because they compare exactly. An empty string, not a null
// pointer, marks a missing bibliographic code, since dvdLanguage reads its first character without
// a null check.
struct Language {
    const char* two;           // ISO 639-1
    const char* three;         // ISO 639-2/T
    const char* bibliographic; // ISO 639-2/B where it differs, else ""
};

// Every two-letter code, with its three-letter ones.
const Language kLanguages[] = {
    {"aa", "aar", ""},    {"ab", "abk", ""},    {"ae", "ave", ""},    {"af", "afr", ""},    {"ak", "aka", ""},
    {"am", "amh", ""},    {"an", "arg", ""},    {"ar", "ara", ""},    {"as", "asm", ""},    {"av", "ava", ""},
    {"ay", "aym", ""},    {"az", "aze", ""},    {"ba", "bak", ""},    {"be", "bel", ""},    {"bg", "bul", ""},
    {"bh", "bih", ""},    {"bi", "bis", ""},    {"bm", "bam", ""},    {"bn", "ben", ""},    {"bo", "bod", "tib"},
    {"br", "bre", ""},    {"bs", "bos", ""},    {"ca", "cat", ""},    {"ce", "che", ""},    {"ch", "cha", ""},
    {"co", "cos", ""},    {"cr", "cre", ""},    {"cs", "ces", "cze"}, {"cu", "chu", ""},    {"cv", "chv", ""},
    {"cy", "cym", "wel"}, {"da", "dan", ""},    {"de", "deu", "ger"}, {"dv", "div", ""},    {"dz", "dzo", ""},
    {"ee", "ewe", ""},    {"el", "ell", "gre"}, {"en", "eng", ""},    {"eo", "epo", ""},    {"es", "spa", ""},
    {"et", "est", ""},    {"eu", "eus", "baq"}, {"fa", "fas", "per"}, {"ff", "ful", ""},    {"fi", "fin", ""},
    {"fj", "fij", ""},    {"fo", "fao", ""},    {"fr", "fra", "fre"}, {"fy", "fry", ""},    {"ga", "gle", ""},
    {"gd", "gla", ""},    {"gl", "glg", ""},    {"gn", "grn", ""},    {"gu", "guj", ""},    {"gv", "glv", ""},
    {"ha", "hau", ""},    {"he", "heb", ""},    {"hi", "hin", ""},    {"ho", "hmo", ""},    {"hr", "hrv", ""},
    {"ht", "hat", ""},    {"hu", "hun", ""},    {"hy", "hye", "arm"}, {"hz", "her", ""},    {"ia", "ina", ""},
    {"id", "ind", ""},    {"ie", "ile", ""},    {"ig", "ibo", ""},    {"ii", "iii", ""},    {"ik", "ipk", ""},
    {"io", "ido", ""},    {"is", "isl", "ice"}, {"it", "ita", ""},    {"iu", "iku", ""},    {"ja", "jpn", ""},
    {"jv", "jav", ""},    {"ka", "kat", "geo"}, {"kg", "kon", ""},    {"ki", "kik", ""},    {"kj", "kua", ""},
    {"kk", "kaz", ""},    {"kl", "kal", ""},    {"km", "khm", ""},    {"kn", "kan", ""},    {"ko", "kor", ""},
    {"kr", "kau", ""},    {"ks", "kas", ""},    {"ku", "kur", ""},    {"kv", "kom", ""},    {"kw", "cor", ""},
    {"ky", "kir", ""},    {"la", "lat", ""},    {"lb", "ltz", ""},    {"lg", "lug", ""},    {"li", "lim", ""},
    {"ln", "lin", ""},    {"lo", "lao", ""},    {"lt", "lit", ""},    {"lu", "lub", ""},    {"lv", "lav", ""},
    {"mg", "mlg", ""},    {"mh", "mah", ""},    {"mi", "mri", "mao"}, {"mk", "mkd", "mac"}, {"ml", "mal", ""},
    {"mn", "mon", ""},    {"mr", "mar", ""},    {"ms", "msa", "may"}, {"mt", "mlt", ""},    {"my", "mya", "bur"},
    {"na", "nau", ""},    {"nb", "nob", ""},    {"nd", "nde", ""},    {"ne", "nep", ""},    {"ng", "ndo", ""},
    {"nl", "nld", "dut"}, {"nn", "nno", ""},    {"no", "nor", ""},    {"nr", "nbl", ""},    {"nv", "nav", ""},
    {"ny", "nya", ""},    {"oc", "oci", ""},    {"oj", "oji", ""},    {"om", "orm", ""},    {"or", "ori", ""},
    {"os", "oss", ""},    {"pa", "pan", ""},    {"pi", "pli", ""},    {"pl", "pol", ""},    {"ps", "pus", ""},
    {"pt", "por", ""},    {"qu", "que", ""},    {"rm", "roh", ""},    {"rn", "run", ""},    {"ro", "ron", "rum"},
    {"ru", "rus", ""},    {"rw", "kin", ""},    {"sa", "san", ""},    {"sc", "srd", ""},    {"sd", "snd", ""},
    {"se", "sme", ""},    {"sg", "sag", ""},    {"si", "sin", ""},    {"sk", "slk", "slo"}, {"sl", "slv", ""},
    {"sm", "smo", ""},    {"sn", "sna", ""},    {"so", "som", ""},    {"sq", "sqi", "alb"}, {"sr", "srp", ""},
    {"ss", "ssw", ""},    {"st", "sot", ""},    {"su", "sun", ""},    {"sv", "swe", ""},    {"sw", "swa", ""},
    {"ta", "tam", ""},    {"te", "tel", ""},    {"tg", "tgk", ""},    {"th", "tha", ""},    {"ti", "tir", ""},
    {"tk", "tuk", ""},    {"tl", "tgl", ""},    {"tn", "tsn", ""},    {"to", "ton", ""},    {"tr", "tur", ""},
    {"ts", "tso", ""},    {"tt", "tat", ""},    {"tw", "twi", ""},    {"ty", "tah", ""},    {"ug", "uig", ""},
    {"uk", "ukr", ""},    {"ur", "urd", ""},    {"uz", "uzb", ""},    {"ve", "ven", ""},    {"vi", "vie", ""},
    {"vo", "vol", ""},    {"wa", "wln", ""},    {"wo", "wol", ""},    {"xh", "xho", ""},    {"yi", "yid", ""},
    {"yo", "yor", ""},    {"za", "zha", ""},    {"zh", "zho", "chi"}, {"zu", "zul", ""},
};

}  // namespace

// Matches the whole code, so "ger", "deu" and "de" all give "de". For "ENG-us" the loop collects
// "eng", the row {"en", "eng", ""} matches and the result is "en"; "und" has three letters but no
// row, so it gives "".
std::string dvdLanguage(std::string_view tag)
{
    // "en-US", "pt_BR": the language before the region.
    std::string code;
    // Stops at the first separator, so later subtags are ignored: "zh-Hant-TW" gives "zh". A tag
    // that starts with a separator leaves the code empty.
    for (const char c : tag) {
        if (c == '-' || c == '_') {
            break;
        }
        // The cast matters: tolower is undefined for a negative char, which a non-ASCII byte can
        // be.
        code += char(std::tolower(static_cast<unsigned char>(c)));
    }
    // Drops an empty tag, and full names such as "english", before the search.
    if (code.size() != 2 && code.size() != 3) {
        return {};
    }
    for (const Language& language : kLanguages) {
        // The first character is tested so that a row without a bibliographic code takes no part
        // in the third comparison.
        if (code == language.two || code == language.three ||
            (*language.bibliographic != '\0' && code == language.bibliographic)) {
            return language.two;
        }
    }
    return {};
}

// Does no case folding or trimming, unlike dvdLanguage: "en" is true, while "EN", "eng" and
// "en-US" are false. A string returned by dvdLanguage passes unless it is empty.
bool knownLanguage(std::string_view code)
{
    if (code.size() != 2) {
        return false;
    }
    for (const Language& language : kLanguages) {
        if (code == language.two) {
            return true;
        }
    }
    return false;
}

}  // namespace kestrel::dvd
