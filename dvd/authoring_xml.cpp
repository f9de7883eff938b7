#include "dvd/authoring_xml.h"

#include <QString>
#include <QXmlStreamWriter>

namespace kestrel::dvd {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }
QString q(int value) { return QString::number(value); }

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
    std::string finish()
    {
        writer_.writeEndDocument();
        return text_.toStdString();
    }

private:
    QString text_;
    QXmlStreamWriter writer_;
};

}  // namespace

std::string spumuxXml(const DiscPage& page, const StatePictureNames& pictures)
{
    Xml xml;
    xml->writeComment(QStringLiteral(
        " Page %1. spumux runs in this folder and reads the pictures from it. x1 and y1 are the "
        "last column and row of each button: dvdauthor keeps them as the button's inclusive "
        "end on the disc. ")
                          .arg(page.number));
    xml->writeStartElement(QStringLiteral("subpictures"));
    xml->writeAttribute(QStringLiteral("format"), QStringLiteral("NTSC"));
    xml->writeStartElement(QStringLiteral("stream"));
    xml->writeStartElement(QStringLiteral("spu"));
    xml->writeAttribute(QStringLiteral("start"), QStringLiteral("00:00:00.00"));
    xml->writeAttribute(QStringLiteral("force"), QStringLiteral("yes"));
    xml->writeAttribute(QStringLiteral("image"), q(pictures.normal));
    xml->writeAttribute(QStringLiteral("highlight"), q(pictures.select));
    xml->writeAttribute(QStringLiteral("select"), q(pictures.active));
    for (const DiscButton& button : page.buttons) {
        xml->writeEmptyElement(button.autoAction ? QStringLiteral("action") : QStringLiteral("button"));
        xml->writeAttribute(QStringLiteral("name"), q(button.name));
        xml->writeAttribute(QStringLiteral("x0"), q(button.rect.left));
        xml->writeAttribute(QStringLiteral("y0"), q(button.rect.top));
        xml->writeAttribute(QStringLiteral("x1"), q(button.rect.right));
        xml->writeAttribute(QStringLiteral("y1"), q(button.rect.bottom));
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

std::string dvdauthorXml(const DiscPlan& plan, const std::vector<std::string>& menuFiles,
                         const std::vector<std::string>& titleFiles)
{
    Xml xml;
    xml->writeComment(QStringLiteral(
        " %1 holds the page shown, %2 the highlighted button times 1024, between the pages and "
        "the titles (dvdauthor keeps g15 for itself). Page 1 is the root menu: titles return "
        "to it, and it passes on to the page the title was started from. ")
                          .arg(QLatin1String(kPageRegister), QLatin1String(kButtonRegister)));
    xml->writeStartElement(QStringLiteral("dvdauthor"));
    xml->writeAttribute(QStringLiteral("format"), QStringLiteral("ntsc"));
    xml->writeStartElement(QStringLiteral("vmgm"));
    xml->writeTextElement(QStringLiteral("fpc"),
                          QStringLiteral("%1 = 1; %2 = 1024; jump titleset 1 menu;")
                              .arg(QLatin1String(kPageRegister), QLatin1String(kButtonRegister)));
    xml->writeEndElement();   // vmgm

    const auto writeVideo = [&xml]() {
        xml->writeEmptyElement(QStringLiteral("video"));
        xml->writeAttribute(QStringLiteral("format"), QStringLiteral("ntsc"));
        xml->writeAttribute(QStringLiteral("aspect"), QStringLiteral("4:3"));
    };

    xml->writeStartElement(QStringLiteral("titleset"));
    xml->writeStartElement(QStringLiteral("menus"));
    writeVideo();
    for (const DiscPage& page : plan.pages) {
        xml->writeComment(QStringLiteral(" page %1 ").arg(page.number));
        xml->writeStartElement(QStringLiteral("pgc"));
        if (page.number == 1) {
            xml->writeAttribute(QStringLiteral("entry"), QStringLiteral("root"));
        }
        xml->writeTextElement(QStringLiteral("pre"), q(page.pre));
        xml->writeEmptyElement(QStringLiteral("vob"));
        xml->writeAttribute(QStringLiteral("file"), q(menuFiles.at(std::size_t(page.number - 1))));
        xml->writeAttribute(QStringLiteral("pause"), QStringLiteral("inf"));
        for (const DiscButton& button : page.buttons) {
            xml->writeStartElement(QStringLiteral("button"));
            xml->writeAttribute(QStringLiteral("name"), q(button.name));
            xml->writeCharacters(q(button.command));
            xml->writeEndElement();
        }
        xml->writeEndElement();   // pgc
    }
    xml->writeEndElement();   // menus

    xml->writeStartElement(QStringLiteral("titles"));
    writeVideo();
    for (const DiscTitle& title : plan.titles) {
        xml->writeComment(QStringLiteral(" title %1: page %2, button %3 ")
                              .arg(title.number)
                              .arg(title.page)
                              .arg(q(buttonName(title.button))));
        xml->writeStartElement(QStringLiteral("pgc"));
        xml->writeEmptyElement(QStringLiteral("vob"));
        xml->writeAttribute(QStringLiteral("file"), q(titleFiles.at(std::size_t(title.number - 1))));
        if (title.chapterMs.size() > 1) {
            std::string chapters;
            for (const std::int64_t point : title.chapterMs) {
                chapters += (chapters.empty() ? "" : ",") + formatTime(point);
            }
            xml->writeAttribute(QStringLiteral("chapters"), q(chapters));
        }
        xml->writeTextElement(QStringLiteral("post"), QStringLiteral("call menu entry root;"));
        xml->writeEndElement();   // pgc
    }
    xml->writeEndElement();   // titles
    xml->writeEndElement();   // titleset
    xml->writeEndElement();   // dvdauthor
    return xml.finish();
}

}  // namespace kestrel::dvd
