/*
 * Gathers one image file per listed size into a single QIcon for Qt to choose from.
 */
#include "ui/dialog/app_icon.h"

#include "resources/dialog_template.h"

namespace kestrel {

QIcon applicationIcon()
{
    QIcon icon;
    for (int size : applicationIconSizes()) {
        icon.addFile(QString::fromStdString(applicationIconPath(size)), QSize(size, size));
    }
    return icon;
}

}  // namespace kestrel
