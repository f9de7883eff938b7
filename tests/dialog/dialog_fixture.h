#pragma once
// Helpers of the settings dialog's tests: menu designs built in memory, and the user's
// choices in lists.

#include <initializer_list>
#include <memory>

#include <QComboBox>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include "analysis/menu_design.h"

namespace kestrel::testing {

// A design whose button layer holds exactly the given buttons, side by side; every other field
// holds a value of its own, so a control that shows the wrong field is caught.
MenuDesign designWithButtons(std::initializer_list<ButtonId> ids);

// What the user does: select the item and let the list report the choice.
void choose(QComboBox* combo, int item);
void choose(QComboBox* combo, const QString& text);

QStringList itemsOf(const QComboBox* combo);

// The question the settings dialog asks before edits are lost, answered once it shows: the
// button named `button` ("discardButton" or "keepEditingButton") of the message box named
// "discardQuestion" is pressed from the box's own event loop. Arm it just before the action
// that may ask; while `context` lives, what was asked is kept in the result.
struct DiscardQuestion {
    bool asked = false;
    QString text;
};
std::shared_ptr<DiscardQuestion> answerDiscardQuestion(QObject* context, const char* button);

// The named child; the test fails when there is none.
template <typename T> T* child(const QWidget* parent, const QString& name)
{
    T* found = parent->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << "no child named " << name.toStdString();
    return found;
}

}  // namespace kestrel::testing
