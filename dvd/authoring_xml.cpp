/*
 * Builds the control files for spumux and dvdauthor as XML strings, without writing to disk. Each
 * public function fills a local Xml from the pages, cues or titles it is given, in their order,
 * and returns finish(). The navigation commands come from functions declared elsewhere and are
 * placed as element text. The files have to agree with each other: dvdauthorXml refers to buttons
 * by the names that spumuxXml gave them. The writer is a stream, so attributes must directly
 * follow the start of their element, and the order of calls is the order in the file.
 */
#include "dvd/authoring_xml.h"

#include <QString>
#include <QXmlStreamWriter>

#include "dvd/navigation.h"

#include <algorithm>

namespace kestrel::dvd {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }
QString q(int value) { return QString::number(value); }

// Owns the text and the writer that appends to it. writer_ keeps a pointer to text_, so text_ must
// be declared first: it is then built before the writer and destroyed after it.
class Xml {
public:
    Xml() : writer_(&text_)
    {
        writer_.setAutoFormatting(true);
        writer_.setAutoFormattingIndent(2);
        writer_.writeStartDocument();
    }
    QXmlStreamWriter& operator*() { return writer_; }
    QXmlStreamWriter* operator->() { return &writer_; }
    // Call it once, last: writeEndDocument closes whatever elements are still open, and nothing
    // may be written afterwards.
    std::string finish()
    {
        writer_.writeEndDocument();
        return text_.toStdString();
    }

private:
    QString text_;
    QXmlStreamWriter writer_;
};

// A title set's sound and subtitle streams, with their languages. A title with no more than one
// undetermined stereo track (every placeholder) declares nothing: dvdauthor takes what its
// video holds, as it always did.
void writeStreams(QXmlStreamWriter& xml, const DiscTitle& title)
{
    // The size test comes first because front() needs a non-empty list. A title with no audio and
    // no subtitles is not plain but still declares nothing, as both loops below have nothing to
    // run over.
    const bool plain = title.audio.size() == 1 && title.audio.front().language.empty() &&
                       title.audio.front().channels == 2 && title.subtitles.empty();
    if (plain) {
        return;
    }
    for (const TitleAudio& audio : title.audio) {
        // An empty element stays open for attributes until the next element or text is written.
        xml.writeEmptyElement(QStringLiteral("audio"));
        xml.writeAttribute(QStringLiteral("format"), q(audio.format));
        xml.writeAttribute(QStringLiteral("channels"), q(audio.channels));
        if (!audio.language.empty()) {
            xml.writeAttribute(QStringLiteral("lang"), q(audio.language));
        }
    }
    for (std::size_t i = 0; i < title.subtitles.size(); ++i) {
        const TitleSubtitle& subtitle = title.subtitles[i];
        xml.writeStartElement(QStringLiteral("subpicture"));
        if (!subtitle.language.empty()) {
            xml.writeAttribute(QStringLiteral("lang"), q(subtitle.language));
        }
        // Subtitle i of a wide title takes the stream ids 2i and 2i + 1, so the third one (i = 2)
        // has widescreen stream 4 and letterbox stream 5. A title that is not wide gets no stream
        // elements here.
        if (title.wide) {
            // Two physical streams: the widescreen one and the letterbox one for 4:3 sets.
            xml.writeEmptyElement(QStringLiteral("stream"));
            xml.writeAttribute(QStringLiteral("id"), q(int(2 * i)));
            xml.writeAttribute(QStringLiteral("mode"), QStringLiteral("widescreen"));
            xml.writeEmptyElement(QStringLiteral("stream"));
            xml.writeAttribute(QStringLiteral("id"), q(int(2 * i + 1)));
            xml.writeAttribute(QStringLiteral("mode"), QStringLiteral("letterbox"));
        }
        xml.writeEndElement();   // subpicture
    }
}

}  // namespace

// `letterbox` switches just the rectangles: picture names and links are written the same way in
// both cases, so the caller has to pass the pictures that belong to the stream it wants.
std::string spumuxXml(const DiscPage& page, const StatePictureNames& pictures, const DesignFrame& disc,
                      bool letterbox)
{
    Xml xml;
    xml->writeComment(QStringLiteral(
        " Page %1. spumux runs in this folder and reads the pictures from it. x1 and y1 are the "
        "last column and row of each button: dvdauthor keeps them as the button's inclusive "
        "end on the disc. ")
                          .arg(page.number));
    xml->writeStartElement(QStringLiteral("subpictures"));
    xml->writeAttribute(QStringLiteral("format"), QLatin1String(standardName(disc.standard)));
    xml->writeStartElement(QStringLiteral("stream"));
    xml->writeStartElement(QStringLiteral("spu"));
    xml->writeAttribute(QStringLiteral("start"), QStringLiteral("00:00:00.00"));
    // A forced picture is displayed even when the player has subtitles off, which a menu's
    // highlights depend on.
    xml->writeAttribute(QStringLiteral("force"), QStringLiteral("yes"));
    xml->writeAttribute(QStringLiteral("image"), q(pictures.normal));
    // The names shift by one here: spumux's highlight is the look of the button the cursor is on,
    // which `pictures` holds as select, and its select is the look of a button being activated,
    // held as active.
    xml->writeAttribute(QStringLiteral("highlight"), q(pictures.select));
    xml->writeAttribute(QStringLiteral("select"), q(pictures.active));
    for (const DiscButton& button : page.buttons) {
        const Rect16& r = letterbox ? button.letterbox : button.rect;
        xml->writeEmptyElement(button.autoAction ? QStringLiteral("action") : QStringLiteral("button"));
        xml->writeAttribute(QStringLiteral("name"), q(button.name));
        xml->writeAttribute(QStringLiteral("x0"), q(r.left));
        xml->writeAttribute(QStringLiteral("y0"), q(r.top));
        xml->writeAttribute(QStringLiteral("x1"), q(r.right));
        xml->writeAttribute(QStringLiteral("y1"), q(r.bottom));
        xml->writeAttribute(QStringLiteral("up"), q(button.links[kUp]));
        xml->writeAttribute(QStringLiteral("down"), q(button.links[kDown]));
        xml->writeAttribute(QStringLiteral("left"), q(button.links[kLeft]));
        xml->writeAttribute(QStringLiteral("right"), q(button.links[kRight]));
    }
    xml->writeEndElement();   // spu
    xml->writeEndElement();   // stream
    xml->writeEndElement();   // subpictures
    return xml.finish();
}

namespace {

// "00:01:02.50": spumux's hours, minutes, seconds and hundredths.
QString spuTime(std::int64_t ms)
{
    // Dividing first cuts off the last digit instead of rounding. 62,509 ms becomes 6250
    // hundredths: 6250 / 360000 = 0 hours, 6250 / 6000 = 1 minute, 62 % 60 = 2 seconds and 50
    // hundredths, so 00:01:02.50.
    const std::int64_t hundredths = ms / 10;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(hundredths / 360000, 2, 10, QLatin1Char('0'))
        .arg(hundredths / 6000 % 60, 2, 10, QLatin1Char('0'))
        .arg(hundredths / 100 % 60, 2, 10, QLatin1Char('0'))
        .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

}  // namespace

std::string subtitleSpumuxXml(const std::vector<SubtitleSpu>& spus, const DesignFrame& disc)
{
    Xml xml;
    xml->writeStartElement(QStringLiteral("subpictures"));
    xml->writeAttribute(QStringLiteral("format"), QLatin1String(standardName(disc.standard)));
    xml->writeStartElement(QStringLiteral("stream"));
    for (const SubtitleSpu& spu : spus) {
        xml->writeEmptyElement(QStringLiteral("spu"));
        xml->writeAttribute(QStringLiteral("start"), spuTime(spu.startMs));
        xml->writeAttribute(QStringLiteral("end"), spuTime(spu.endMs));
        xml->writeAttribute(QStringLiteral("image"), q(spu.image));
        xml->writeAttribute(QStringLiteral("xoffset"), q(spu.x));
        xml->writeAttribute(QStringLiteral("yoffset"), q(spu.y));
        // The attribute is left out for ordinary cues, so they show only with subtitles switched
        // on.
        if (spu.forced) {
            xml->writeAttribute(QStringLiteral("force"), QStringLiteral("yes"));
        }
    }
    xml->writeEndElement();   // stream
    xml->writeEndElement();   // subpictures
    return xml.finish();
}

std::string dvdauthorXml(const DiscPlan& plan, const std::vector<std::string>& menuFiles,
                         const std::vector<std::string>& titleFiles)
{
    Xml xml;
    xml->writeComment(QStringLiteral(
        " %1 holds the page shown, %2 the highlighted button times 1024, between the pages and "
        "the titles (dvdauthor keeps g15 for itself); %3 the title to start in another title set, "
        "%4 1 while Play All plays. Page 1 is the root menu: titles return to it, and it passes on "
        "to the page the title was started from. ")
                          .arg(QLatin1String(kPageRegister), QLatin1String(kButtonRegister),
                               QLatin1String(kTitleRegister), QLatin1String(kPlayAllRegister)));
    // dvdauthor's file gets the standard's name in lower case; the spumux files above use it
    // unchanged.
    const QString format = QString::fromLatin1(standardName(plan.frame.standard)).toLower();
    const int titlesets = plan.titlesets();
    xml->writeStartElement(QStringLiteral("dvdauthor"));
    xml->writeAttribute(QStringLiteral("format"), format);
    xml->writeStartElement(QStringLiteral("vmgm"));
    xml->writeTextElement(QStringLiteral("fpc"), q(firstPlayCommands(plan)));
    // Titles of title set 2 are started from that set's own menu, which the pages reach through
    // this one (a menu of one title set cannot jump into another); the title register names
    // the title and chapter. Those titles come back here when they end, and the pages take over.
    // It is the disc's title menu too, which leads to the pages from anywhere (as from the
    // opening film).
    if (titlesets > 1 || plan.intro() != nullptr) {
        xml->writeStartElement(QStringLiteral("menus"));
        xml->writeStartElement(QStringLiteral("pgc"));
        xml->writeAttribute(QStringLiteral("entry"), QStringLiteral("title"));
        xml->writeTextElement(QStringLiteral("pre"), q(discMenuCommands(plan)));
        xml->writeEndElement();   // pgc
        xml->writeEndElement();   // menus
    }
    xml->writeEndElement();   // vmgm

    // Writes one video element into whichever menus or titles element is open, so it must be
    // called right after that element starts and before its pgc elements.
    const auto writeVideo = [&xml, &format](bool wide) {
        xml->writeEmptyElement(QStringLiteral("video"));
        xml->writeAttribute(QStringLiteral("format"), format);
        xml->writeAttribute(QStringLiteral("aspect"), wide ? QStringLiteral("16:9") : QStringLiteral("4:3"));
        if (wide) {
            // 4:3 sets show the whole picture letterboxed: pan-scan would cut off its sides.
            xml->writeAttribute(QStringLiteral("widescreen"), QStringLiteral("nopanscan"));
        }
    };

    // Title set 1 is opened here because its menus are the pages. It stays open past the end of
    // the menus and is closed by the first round of the loop below, which opens a titleset itself
    // only from set 2 on.
    xml->writeStartElement(QStringLiteral("titleset"));
    xml->writeStartElement(QStringLiteral("menus"));
    const bool wideMenus = plan.frame.aspect == DisplayAspect::Wide16x9;
    writeVideo(wideMenus);
    if (wideMenus) {
        // The streams are declared once for all pages, so every page of a 16:9 plan needs both its
        // widescreen and its letterbox stream, in this order.
        xml->writeStartElement(QStringLiteral("subpicture"));
        xml->writeEmptyElement(QStringLiteral("stream"));
        xml->writeAttribute(QStringLiteral("id"), QStringLiteral("0"));
        xml->writeAttribute(QStringLiteral("mode"), QStringLiteral("widescreen"));
        xml->writeEmptyElement(QStringLiteral("stream"));
        xml->writeAttribute(QStringLiteral("id"), QStringLiteral("1"));
        xml->writeAttribute(QStringLiteral("mode"), QStringLiteral("letterbox"));
        xml->writeEndElement();   // subpicture
    }
    for (const DiscPage& page : plan.pages) {
        xml->writeComment(QStringLiteral(" page %1 ").arg(page.number));
        xml->writeStartElement(QStringLiteral("pgc"));
        if (page.number == 1) {
            xml->writeAttribute(QStringLiteral("entry"), QStringLiteral("root"));
        }
        xml->writeTextElement(QStringLiteral("pre"), q(pageEntryCommands(plan, page)));
        xml->writeEmptyElement(QStringLiteral("vob"));
        // Page numbers start at 1 and index menuFiles, so page 3 takes the entry at index 2. at()
        // throws std::out_of_range when the list is too short.
        xml->writeAttribute(QStringLiteral("file"), q(menuFiles.at(std::size_t(page.number - 1))));
        const std::string end = pageEndCommands(page);
        // A page without end commands stays on screen until a button is chosen. The pause
        // attribute belongs to vob, so it has to be written before the first button starts.
        if (end.empty()) {
            xml->writeAttribute(QStringLiteral("pause"), QStringLiteral("inf"));
        }
        for (std::size_t i = 0; i < page.buttons.size(); ++i) {
            xml->writeStartElement(QStringLiteral("button"));
            // The name ties these commands to the rectangle of the same name in the page's spumux
            // file.
            xml->writeAttribute(QStringLiteral("name"), q(page.buttons[i].name));
            // writeCharacters escapes &, < and >, so commands that hold such operators stay valid
            // XML.
            xml->writeCharacters(q(buttonCommands(plan, page, i)));
            xml->writeEndElement();
        }
        // These commands run after the page's video has ended and take the place of the endless
        // pause: a page has one or the other.
        if (!end.empty()) {
            xml->writeTextElement(QStringLiteral("post"), q(end));
        }
        xml->writeEndElement();   // pgc
    }
    xml->writeEndElement();   // menus

    for (int set = 1; set <= titlesets; ++set) {
        if (set > 1) {
            xml->writeStartElement(QStringLiteral("titleset"));
        }
        // The titles of a title set share their shape and streams: its first title's.
        const DiscTitle& first = *std::find_if(plan.titles.begin(), plan.titles.end(),
                                               [set](const DiscTitle& t) { return t.titleset == set; });
        const bool wide = first.wide;
        if (set > 1) {
            xml->writeStartElement(QStringLiteral("menus"));
            writeVideo(wide);
            xml->writeStartElement(QStringLiteral("pgc"));
            xml->writeAttribute(QStringLiteral("entry"), QStringLiteral("root"));
            xml->writeTextElement(QStringLiteral("pre"), q(titleSetMenuCommands(plan, set)));
            xml->writeEndElement();   // pgc
            xml->writeEndElement();   // menus
        }
        xml->writeStartElement(QStringLiteral("titles"));
        writeVideo(wide);
        writeStreams(*xml, first);
        for (const DiscTitle& title : plan.titles) {
            if (title.titleset != set) {
                continue;
            }
            xml->writeComment(title.intro ? QStringLiteral(" title %1: the opening film ").arg(title.number)
                                          : QStringLiteral(" title %1: page %2, button %3 ")
                                                .arg(title.number)
                                                .arg(title.page)
                                                .arg(q(buttonName(title.button))));
            xml->writeStartElement(QStringLiteral("pgc"));
            const std::string start = titleStartCommands(plan, title);
            if (!start.empty()) {
                xml->writeTextElement(QStringLiteral("pre"), q(start));
            }
            xml->writeEmptyElement(QStringLiteral("vob"));
            // The index is the title's number in the whole plan, not its place in this title set.
            xml->writeAttribute(QStringLiteral("file"), q(titleFiles.at(std::size_t(title.number - 1))));
            // One chapter point alone adds no attribute. With more, the empty test puts commas
            // only between the times.
            if (title.chapterMs.size() > 1) {
                std::string chapters;
                for (const std::int64_t point : title.chapterMs) {
                    chapters += (chapters.empty() ? "" : ",") + formatTime(point);
                }
                xml->writeAttribute(QStringLiteral("chapters"), q(chapters));
            }
            xml->writeTextElement(QStringLiteral("post"), q(titleEndCommands(plan, title)));
            xml->writeEndElement();   // pgc
        }
        xml->writeEndElement();   // titles
        xml->writeEndElement();   // titleset
    }
    xml->writeEndElement();   // dvdauthor
    return xml.finish();
}

}  // namespace kestrel::dvd
