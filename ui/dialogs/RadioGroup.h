#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

class QRadioButton;

// A captioned group of radio buttons, one below the other, chosen by index.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& title, const QStringList& items, QWidget* parent = nullptr);

    // The checked button's index, -1 when none is checked.
    int ItemIndex() const { return FButtons.checkedId(); }
    // An index outside the items changes nothing.
    void SetItemIndex(int index);
    QRadioButton* Button(int index) const;

private:
    QButtonGroup FButtons;
};
