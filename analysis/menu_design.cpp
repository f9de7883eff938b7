/*
 * Copies a button's table label into a fixed-size array returned by value.
 */
#include "analysis/menu_design.h"

namespace kestrel {

ButtonLabel buttonLabel(ButtonId id)
{
    ButtonLabel label{};
    const char* text = buttonNames(id).label;
    // Stopping one short keeps the zeroed last char as terminator.
    for (std::size_t i = 0; i + 1 < label.size() && text[i] != '\0'; ++i) {
        label[i] = text[i];
    }
    return label;
}

}  // namespace kestrel
