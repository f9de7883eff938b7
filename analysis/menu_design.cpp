#include "analysis/menu_design.h"

namespace kestrel {

ButtonLabel buttonLabel(ButtonId id)
{
    ButtonLabel label{};
    if (id < 34) {
        const int n = id + 1;
        if (n < 10) {
            label[0] = char('0' + n);
        } else {
            label[0] = char('0' + n / 10);
            label[1] = char('0' + n % 10);
        }
    } else if (id == kButtonNext) {
        label[0] = 'N';
    } else if (id == kButtonPrev) {
        label[0] = 'P';
    } else if (id == kButtonMain) {
        label[0] = 'M';
    }
    return label;
}

}  // namespace kestrel
