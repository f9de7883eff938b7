#pragma once
// A drop-down list of the settings dialog. Screen readers meet it named by what it sets (its
// accessible name) with its item as its value, on every platform: Qt's own interface for lists
// names them by their item where labels are meant to name them through a relation, and the
// dialog's lists have no label of their own (the colour grid's rows and columns name them).

#include <QComboBox>

namespace kestrel {

class ChoiceList : public QComboBox {
    Q_OBJECT
public:
    explicit ChoiceList(QWidget* parent = nullptr);
};

}  // namespace kestrel
