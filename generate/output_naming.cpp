/*
 * Builds output names in a caller's TextBuffer and joins them to a folder as a FileSpec. Each name
 * function starts with an assign, directly or through buttonFileStem, so a buffer can be reused
 * and its old contents vanish. The FileSpec functions wrap a name function in a lambda and pass it
 * to specOf, which leaves the join to outputFileSpec, so a name is spelled in one place only.
 */
#include "generate/output_naming.h"

#include <string>

namespace kestrel {

void buttonFileStem(ButtonId id, TextBuffer& out) { out.assign(buttonNames(id).fileStem); }

void buttonTextName(ButtonId id, TextBuffer& out) { out.assign(buttonNames(id).textName); }

void groupListFileName(TextBuffer& out) { out.assign("GroupList").append(".txt"); }

// Group 3000000000 gives "GP3000000000.txt"; the buffer's own std::int32_t overload would print it
// as -1294967296.
void groupFileName(std::uint32_t group, TextBuffer& out)
{
    // Unsigned decimal: format through a wider type so that large numbers stay positive.
    const std::string digits = std::to_string(group);
    out.assign("GP").append(digits.c_str()).append(".txt");
}

void backgroundFileName(TextBuffer& out) { out.assign("DSC_").append("BG").append(".bmp"); }

void subpictureFileName(TextBuffer& out) { out.assign("DSC_").append("SP").append(".bmp"); }

void buttonArtFileName(ButtonId id, TextBuffer& out)
{
    // The stem must come first: it replaces what out held, and the suffixes are then added to it.
    buttonFileStem(id, out);
    out.append("plus").append("BG").append(".bmp");
}

void buttonMaskFileName(ButtonId id, TextBuffer& out)
{
    buttonFileStem(id, out);
    out.append("plus").append("MASK").append(".bmp");
}

void thumbnailFileName(ButtonId id, TextBuffer& out)
{
    buttonFileStem(id, out);
    out.append("thum").append("MASK").append(".bmp");
}

// The name must be relative, because operator/ drops the folder when its right side is an absolute
// path.
FileSpec outputFileSpec(const FileSpec& folder, const char* name)
{
    FileSpec result;
    std::string folderPath;
    if (!fileSpecToPath(folder, folderPath)) {
        return result;
    }
    // operator/ adds the platform's preferred separator unless the folder ends in one.
    result.path = pathFromUtf8(folderPath) / pathFromUtf8(name);
    return result;
}

namespace {
// The buffer lives only for this call, which is enough because the returned path holds its own
// copy of the characters. The template lets lambdas that capture an id or a group number share one
// signature.
template <typename Builder>
FileSpec specOf(const FileSpec& folder, Builder build)
{
    TextBuffer name;
    build(name);
    return outputFileSpec(folder, name.text());
}
}  // namespace

FileSpec groupListFileSpec(const FileSpec& folder)
{
    return specOf(folder, [](TextBuffer& n) { groupListFileName(n); });
}
FileSpec groupFileSpec(const FileSpec& folder, std::uint32_t group)
{
    return specOf(folder, [group](TextBuffer& n) { groupFileName(group, n); });
}
FileSpec backgroundFileSpec(const FileSpec& folder)
{
    return specOf(folder, [](TextBuffer& n) { backgroundFileName(n); });
}
FileSpec subpictureFileSpec(const FileSpec& folder)
{
    return specOf(folder, [](TextBuffer& n) { subpictureFileName(n); });
}
FileSpec buttonArtFileSpec(const FileSpec& folder, ButtonId id)
{
    return specOf(folder, [id](TextBuffer& n) { buttonArtFileName(id, n); });
}
FileSpec buttonMaskFileSpec(const FileSpec& folder, ButtonId id)
{
    return specOf(folder, [id](TextBuffer& n) { buttonMaskFileName(id, n); });
}
FileSpec thumbnailFileSpec(const FileSpec& folder, ButtonId id)
{
    return specOf(folder, [id](TextBuffer& n) { thumbnailFileName(id, n); });
}

}  // namespace kestrel
