/*
 * Turns design findings into an array of JSON objects in the input's order, each carrying the same
 * seven keys. A button or rectangle that does not apply stays as an explicit null, so the keys are
 * there for every finding.
 */
#include "app/findings_json.h"

#include <QJsonObject>

#include "analysis/image_roles.h"

namespace kestrel {

QJsonArray findingsToJson(const std::vector<Finding>& findings)
{
    QJsonArray out;
    for (const Finding& f : findings) {
        QJsonValue button(QJsonValue::Null);
        if (f.button < kButtonCount) {
            // Only the pointer is passed on, so the label must end in a null character.
            button = QString::fromLatin1(buttonLabel(f.button).data());
        }
        QJsonValue rect(QJsonValue::Null);
        if (f.hasRect) {
            // Both edges belong to the rectangle: left 10 and right 19 cover 10 columns, not 9.
            rect = QJsonObject{{QStringLiteral("left"), f.rect.left},
                               {QStringLiteral("top"), f.rect.top},
                               {QStringLiteral("right"), f.rect.right},
                               {QStringLiteral("bottom"), f.rect.bottom},
                               {QStringLiteral("inclusive"), true}};
        }
        out.append(QJsonObject{
            {QStringLiteral("kind"), QString::fromLatin1(kindId(f.kind))},
            {QStringLiteral("severity"), QString::fromLatin1(severityName(f.severity))},
            {QStringLiteral("image"), qint64(f.image)},
            {QStringLiteral("role"), QString::fromLatin1(imageRole(f.image))},
            {QStringLiteral("button"), button},
            {QStringLiteral("rect"), rect},
            {QStringLiteral("message"), QString::fromUtf8(f.message.data(), qsizetype(f.message.size()))},
        });
    }
    return out;
}

}  // namespace kestrel
