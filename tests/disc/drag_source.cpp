// A window that drags one file to another program, as a file manager does, for the window
// tests on the virtual X server: a press of the mouse's first button in it starts the drag
// (through the X server's drag and drop protocol, like any program's); what the target
// answers is printed as it comes ("over copy" while a target takes the file, "over none"
// while none does), and "dropped copy" or "dropped none" at the end. The window stays, to hand
// the file's name to the target that asks for it, until it is ended.
//
//     kestrel_drag_source FILE

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <cstdio>

namespace {

void say(const char* line)
{
    std::puts(line);
    std::fflush(stdout);
}

class DragSource : public QLabel {
public:
    explicit DragSource(QUrl file) : QLabel(QStringLiteral("drag")), file_(std::move(file)) {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            return;
        }
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setUrls({file_});
        drag->setMimeData(mime);
        connect(drag, &QDrag::actionChanged, this,
                [](Qt::DropAction action) { say(action == Qt::CopyAction ? "over copy" : "over none"); });
        say("dragging");
        say(drag->exec(Qt::CopyAction) == Qt::CopyAction ? "dropped copy" : "dropped none");
    }

private:
    QUrl file_;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: kestrel_drag_source FILE\n", stderr);
        return 64;
    }
    DragSource window(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    window.setWindowTitle(QStringLiteral("kestrel drag source"));
    window.resize(80, 80);
    window.show();
    return QApplication::exec();
}
