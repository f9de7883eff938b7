/*
 * Moves pictures and text between memory and disk through Qt's file classes, and turns each
 * failure into a message. Pictures go through a temporary file that replaces the target only on
 * commit, while text is written straight into its target. savePng and saveText report a line
 * naming the path; writePng and readTextFile give the bare reason.
 */
#include "dvd/picture_io.h"

#include <QFile>
#include <QImageWriter>
#include <QSaveFile>
#include <QString>

#include "generate/output_report.h"
#include "imaging/file_spec.h"

namespace kestrel::dvd {

bool writePng(const QImage& image, const std::filesystem::path& path, std::string& error)
{
    QSaveFile file(QString::fromStdString(pathToUtf8(path)));
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString().toStdString();
        return false;
    }
    QImageWriter writer(&file, "png");
    // A low level: the pictures are flat or smooth and compress well with the least effort,
    // and higher levels cost more time than they save bytes. Qt's scale runs from 0 (none)
    // to 100.
    writer.setCompression(20);
    if (!writer.write(image)) {
        error = writer.errorString().toStdString();
        // Drops the temporary file's contents, so a picture that was there before stays as it was.
        file.cancelWriting();
        return false;
    }
    // The target changes only here; without the commit nothing would appear under its name.
    if (!file.commit()) {
        error = file.errorString().toStdString();
        return false;
    }
    return true;
}

bool savePng(const QImage& image, const std::filesystem::path& file, std::string& problem)
{
    std::string why;
    if (!writePng(image, file, why)) {
        problem = notWrittenLine(pathToUtf8(file), why);
        return false;
    }
    return true;
}

bool saveText(const std::string& text, const std::filesystem::path& file, std::string& problem)
{
    QFile out(QString::fromStdString(pathToUtf8(file)));
    // QFile buffers, so a full count from write does not prove the bytes reached the system; flush
    // brings out a late error such as a full disk. Truncation comes first, so a failure can leave
    // a partial file.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(text.data(), qint64(text.size())) != qint64(text.size()) || !out.flush()) {
        problem = notWrittenLine(pathToUtf8(file), out.errorString().toStdString());
        return false;
    }
    return true;
}

bool readTextFile(const std::filesystem::path& file, std::string& text, std::string& problem)
{
    QFile in(QString::fromStdString(pathToUtf8(file)));
    if (!in.open(QIODevice::ReadOnly)) {
        problem = in.errorString().toStdString();
        return false;
    }
    const QByteArray bytes = in.readAll();
    // readAll has no failure result of its own: it returns the bytes it got, so only error() tells
    // a cut-off read from a whole one.
    if (in.error() != QFileDevice::NoError) {
        problem = in.errorString().toStdString();
        return false;
    }
    text.assign(bytes.constData(), std::size_t(bytes.size()));
    return true;
}

}  // namespace kestrel::dvd
