#include "imaging/overwrite.h"

#include <QFile>

namespace kestrel {

bool openToOverwrite(QFile& file)
{
    // Opened for reading too: for writing alone, the file would be emptied on opening.
    return file.open(QIODevice::ReadWrite | QIODevice::Unbuffered) ||
           file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
}

bool cutToLength(QFile& file, long long length)
{
    return file.size() <= length || file.resize(length);
}

}  // namespace kestrel
