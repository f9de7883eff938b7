/*
 * Builds the texts and Finding records that the checks share. Colours are taken as 0x00RRGGBB
 * values, and the longer makeFinding adds a rectangle to what the shorter one fills in.
 */
#include "check/check_internal.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "analysis/image_roles.h"

namespace kestrel::check_detail {

std::string hexColor(std::uint32_t rgb)
{
    // Six digits and the closing zero fit because the mask drops the top byte: 0xFFDA0012 gives
    // "DA0012".
    char text[8];
    std::snprintf(text, sizeof text, "%06X", unsigned(rgb & 0xFFFFFF));
    return text;
}

std::string decimalColor(std::uint32_t rgb)
{
    return std::to_string((rgb >> 16) & 0xFF) + "," + std::to_string((rgb >> 8) & 0xFF) + "," +
           std::to_string(rgb & 0xFF);
}

int channelDistance(std::uint32_t a, std::uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        // Converted to int before subtracting, as an unsigned difference would wrap. 0x102030
        // against 0x152A2F differs by 5, 10 and 1, so the result is 10.
        const int d = std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
        worst = d > worst ? d : worst;
    }
    return worst;
}

std::string areaName(std::uint32_t image, ButtonId id)
{
    const std::string owner = buttonName(id);
    switch (image) {
    case kThumbnailAreaImage: return owner + "'s thumbnail area";
    case kTextAreaImage: return id == kButtonMain ? std::string("the main text area (M)")
                                                  : owner + "'s text area";
    default: return owner + "'s area";
    }
}

Finding makeFinding(FindingKind kind, Severity severity, std::uint32_t image, std::string message,
                    ButtonId button)
{
    Finding f;
    f.kind = kind;
    f.severity = severity;
    f.image = image;
    f.button = button;
    f.message = std::move(message);
    if (!f.message.empty()) {
        // Messages may start with a lower-case name from areaName. The cast matters because
        // toupper is undefined for negative char values.
        f.message[0] = char(std::toupper(static_cast<unsigned char>(f.message[0])));
    }
    return f;
}

Finding makeFinding(FindingKind kind, Severity severity, std::uint32_t image, std::string message,
                    ButtonId button, const Rect16& inclusive)
{
    Finding f = makeFinding(kind, severity, image, std::move(message), button);
    // A box that was never extended is still all -1 and counts as no rectangle. It is stored all
    // the same, so test hasRect before using rect.
    f.hasRect = inclusive.left != -1 || inclusive.right != -1;
    f.rect = inclusive;
    return f;
}

}  // namespace kestrel::check_detail
