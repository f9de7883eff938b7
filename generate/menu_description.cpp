/*
 * Turns a MenuDesign into keyed text lines written through the given OutputFile, keeping no state
 * between calls. writeMenuDescription runs the public steps in file order: picture names, main
 * text settings, colour blocks, the main button's areas, then the sections of the other buttons.
 * The helpers build a line in a TextBuffer and pass it to writeLine, which ends and writes it.
 * Optional areas without extent are left out, and so are button text settings equal to the main
 * ones, so a reader has to fill those in from the main settings.
 */
#include "generate/menu_description.h"

#include "generate/image_export.h"
#include "generate/output_naming.h"
#include "generate/text_buffer.h"

namespace kestrel {

namespace {

// The newline goes into the caller's buffer, so a buffer that is used again must start its next
// line with assign, not append.
void writeLine(OutputFile& file, TextBuffer& line)
{
    line.append('\n');
    file.writeText(line.text());
}

void writeBlankLine(OutputFile& file) { file.writeText("\n"); }

void appendColor(TextBuffer& line, const RgbTriple& color)
{
    const ColorText text(color);
    line.append(' ').append(text.text());
}

void appendRect(TextBuffer& line, const Rect16& rect)
{
    const RectText text(rect);
    line.append(' ').append(text.text());
}

// State 0 has no contrast, so the contrast table begins with state 1 and is read at state - 1. For
// state 2, slot 3, the contrast comes from stateContrast[1][3] and follows the colour on the line.
void writeColorBlock(OutputFile& file, const char* key, const MenuDesign& design, int state)
{
    TextBuffer line;
    for (int slot = 0; slot < 4; ++slot) {
        line.assign(key).append(' ').append(std::int32_t{slot});
        appendColor(line, design.stateColors[state][slot]);
        if (state > 0) {
            line.append(' ').append(std::int32_t{design.stateContrast[state - 1][slot]});
        }
        writeLine(file, line);
    }
    writeBlankLine(file);
}

// Expects an id below kButtonMain whose button rectangle has area, as writeButtonSections checks;
// the highlight and bgplus lines are written without a further test.
void writeButtonSection(OutputFile& file, const MenuDesign& design, ButtonId id)
{
    TextBuffer line;
    TextBuffer name;
    TextBuffer fileName;
    TextBuffer secondFileName;
    buttonTextName(id, name);
    const Rect16& button = design.buttonRegions.rects[id];

    line.assign("highlight").append(' ').append(name.text());
    appendRect(line, button);
    writeLine(file, line);

    const Rect16& text = design.actionRegions.rects[id];
    if (rectHasArea(text)) {
        line.assign("subtext").append(' ').append(name.text());
        appendRect(line, text);
        writeLine(file, line);
        // An override is written only when it differs from the main value. With a main size of 20,
        // a button at 24 gets a subsize line and a button at 20 gets none.
        if (design.buttonFontSize[id] != design.mainFontSize) {
            line.assign("subsize").append(' ').append(name.text()).append(' ');
            line.append(std::int32_t{design.buttonFontSize[id]});
            writeLine(file, line);
        }
        if (design.buttonTextColor[id] != design.mainTextColor) {
            line.assign("subcolor").append(' ').append(name.text());
            appendColor(line, design.buttonTextColor[id]);
            writeLine(file, line);
        }
        if (design.buttonTextAlign[id] != design.mainTextAlign) {
            line.assign("suballign").append(' ').append(name.text()).append(' ');
            line.append(std::int32_t{design.buttonTextAlign[id]});
            writeLine(file, line);
        }
    }

    // The bgplus line repeats the highlight rectangle; the reader rejects a section in which the
    // two differ.
    buttonArtFileName(id, fileName);
    buttonMaskFileName(id, secondFileName);
    line.assign("bgplus").append(' ').append(name.text());
    appendRect(line, button);
    line.append(' ').append(fileName.text()).append(' ').append(secondFileName.text());
    writeLine(file, line);

    const Rect16& thumbnail = design.thumbnailRegions.rects[id];
    if (rectHasArea(thumbnail)) {
        thumbnailFileName(id, fileName);
        line.assign("thumbnail").append(' ').append(name.text());
        appendRect(line, thumbnail);
        line.append(' ').append(fileName.text());
        writeLine(file, line);
    }

    // The line names the button acted on, not the one that acts. The reader takes the owner from
    // the section lines before it, so it must stay behind another line of the same button.
    if (design.autoAction[id] != kNoButton) {
        TextBuffer target;
        buttonTextName(design.autoAction[id], target);
        line.assign("autoaction").append(' ').append(target.text());
        writeLine(file, line);
    }

    const NavLinksText links(design.navLinks[id]);
    line.assign("updownlr").append(' ').append(name.text()).append(' ').append(links.text());
    writeLine(file, line);
    writeBlankLine(file);
}

}  // namespace

void writeBackgroundLine(OutputFile& file)
{
    TextBuffer line;
    TextBuffer name;
    backgroundFileName(name);
    line.assign("bkbmp").append(' ').append(name.text());
    writeLine(file, line);
}

void writeSubpictureLine(OutputFile& file)
{
    TextBuffer line;
    TextBuffer name;
    subpictureFileName(name);
    line.assign("spbmp").append(' ').append(name.text());
    writeLine(file, line);
    writeBlankLine(file);
}

void writeMainTextSettings(OutputFile& file, const MenuDesign& design)
{
    TextBuffer line;
    line.assign("fontsize").append(' ').append(std::int32_t{design.mainFontSize});
    writeLine(file, line);
    line.assign("fontcolor");
    appendColor(line, design.mainTextColor);
    writeLine(file, line);
    line.assign("align").append(' ').append(std::int32_t{design.mainTextAlign});
    writeLine(file, line);
    writeBlankLine(file);
}

void writeColorBlocks(OutputFile& file, const MenuDesign& design)
{
    writeColorBlock(file, "orgcolor", design, 0);
    writeColorBlock(file, "normalcolor", design, 1);
    writeColorBlock(file, "selectcolor", design, 2);
    writeColorBlock(file, "actioncolor", design, 3);
}

void writeMainAreas(OutputFile& file, const MenuDesign& design)
{
    TextBuffer line;
    const Rect16& text = design.actionRegions.rects[kButtonMain];
    if (rectHasArea(text)) {
        line.assign("maintext");
        appendRect(line, text);
        writeLine(file, line);
    }
    const Rect16& button = design.buttonRegions.rects[kButtonMain];
    if (rectHasArea(button)) {
        TextBuffer fileName;
        line.assign("mainbgplus");
        appendRect(line, button);
        buttonArtFileName(kButtonMain, fileName);
        line.append(' ').append(fileName.text());
        // The artwork name has already been appended to the line, so the same buffer can take the
        // mask name.
        buttonMaskFileName(kButtonMain, fileName);
        line.append(' ').append(fileName.text());
        writeLine(file, line);
    }
}

// A button without a rectangle is left out whole, even if it has a text area, a thumbnail or
// links.
void writeButtonSections(OutputFile& file, const MenuDesign& design)
{
    for (ButtonId id = 0; id < kButtonMain; ++id) {
        if (rectHasArea(design.buttonRegions.rects[id])) {
            writeButtonSection(file, design, id);
        }
    }
}

void writeMenuDescription(OutputFile& file, const MenuDesign& design)
{
    writeBackgroundLine(file);
    writeSubpictureLine(file);
    writeMainTextSettings(file, design);
    writeColorBlocks(file, design);
    writeMainAreas(file, design);
    writeButtonSections(file, design);
}

}  // namespace kestrel
