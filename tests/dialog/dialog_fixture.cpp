/*
 * Builds an in-memory menu design and plays a user's choices on the settings dialog's widgets.
 * Tests pass the design to the dialog, pick list items with choose, which sends the signal a
 * user's pick would, and read lists back with itemsOf. A discard question has to be armed before
 * the action that may raise it, because its answer runs from a timer while the message box is
 * waiting.
 */
#include "tests/dialog/dialog_fixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace kestrel::testing {

MenuDesign designWithButtons(std::initializer_list<ButtonId> ids)
{
    MenuDesign d;
    for (int id = 0; id < kButtonCount; ++id) {
        const auto b = static_cast<ButtonId>(id);
        // Each id gets a label and an all -1 rectangle first; only the listed buttons receive real
        // areas below, and thumbnail areas stay at -1.
        for (ButtonRegionMap* map : {&d.buttonRegions, &d.thumbnailRegions, &d.actionRegions}) {
            map->labels[b] = buttonLabel(b);
            map->rects[b] = {-1, -1, -1, -1};
        }
        d.autoAction[b] = kNoButton;
        d.buttonFontSize[b] = 14;
        d.buttonTextAlign[b] = 1;
        d.buttonTextColor[b] = {0, 0, 0};
    }
    int column = 0;
    for (ButtonId id : ids) {
        // Columns are 120 apart and 80 wide: lefts of 40, 160, 280.
        const auto left = static_cast<std::int16_t>(40 + column * 120);
        d.buttonRegions.rects[id] = {300, left, 340, static_cast<std::int16_t>(left + 80)};
        d.actionRegions.rects[id] = {350, left, 380, static_cast<std::int16_t>(left + 80)};
        ++column;
    }
    // Links that differ by direction: up to itself, the others to the first and to the last
    // button but M.
    const ButtonId first = *ids.begin();
    ButtonId last = first;
    for (ButtonId id : ids) {
        last = id < kButtonMain ? id : last;
    }
    for (ButtonId id : ids) {
        // The last button's fourth link goes to the first, so it does not point at itself. With
        // buttons 0 and 2, both below kButtonMain, 0 gets {0, 0, 2, 2} and 2 gets {2, 0, 2, 0}.
        d.navLinks[id] = {id, first, last, id == last ? first : last};
    }
    d.autoAction[kButtonNext] = kButtonNext;
    d.autoAction[kButtonPrev] = kButtonPrev;

    d.subpictureColorCount = 4;
    for (int state = 0; state < 4; ++state) {
        for (int slot = 0; slot < 4; ++slot) {
            // State 2, slot 1 becomes (33, 101, 180).
            d.stateColors[state][slot] = {std::uint8_t(16 * state + slot), std::uint8_t(100 + slot),
                                          std::uint8_t(200 - 10 * state)};
        }
    }
    for (int row = 0; row < 3; ++row) {
        for (int slot = 0; slot < 4; ++slot) {
            // Gives 3 to 14, twelve different values.
            d.stateContrast[row][slot] = std::uint8_t((row * 4 + slot + 3) % 16);
        }
    }
    d.mainFontSize = 18;
    d.mainTextColor = {0x12, 0x34, 0x56};
    d.mainTextAlign = 2;
    return d;
}

void choose(QComboBox* combo, int item)
{
    ASSERT_NE(combo, nullptr);
    ASSERT_GE(item, 0);
    ASSERT_LT(item, combo->count());
    combo->setCurrentIndex(item);
    // setCurrentIndex does not emit activated, which Qt reserves for user choices, so it is sent
    // here, after the index has changed.
    emit combo->activated(item);
}

void choose(QComboBox* combo, const QString& text)
{
    ASSERT_NE(combo, nullptr);
    const int item = combo->findText(text);
    ASSERT_GE(item, 0) << "no item " << text.toStdString();
    choose(combo, item);
}

std::shared_ptr<DiscardQuestion> answerDiscardQuestion(QObject* context, const char* button)
{
    // Shared by the caller and the timer's lambda, so it outlives whichever ends first.
    auto question = std::make_shared<DiscardQuestion>();
    const QString name = QString::fromLatin1(button);
    // A zero timer runs once an event loop turns: the box's own, when the action asks.
    QTimer::singleShot(0, context, [question, name] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box == nullptr || !box->isVisible() || box->objectName() != QLatin1String("discardQuestion")) {
                continue;
            }
            question->asked = true;
            question->text = box->text();
            auto* answer = box->findChild<QPushButton*>(name);
            EXPECT_NE(answer, nullptr) << "no button " << name.toStdString();
            if (answer != nullptr) {
                answer->click();
            }
            // If no matching box is visible when the timer fires, `asked` stays false.
            return;
        }
    });
    return question;
}

QStringList itemsOf(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) {
        items << combo->itemText(i);
    }
    return items;
}

}  // namespace kestrel::testing
