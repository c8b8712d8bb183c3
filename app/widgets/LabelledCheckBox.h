#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

namespace velmo {

// A text followed by a checkbox bound to one choice of a dialog.
class LabelledCheckBox final : public QWidget {
    Q_OBJECT
public:
    LabelledCheckBox(const QString& objectName, const QString& text, QWidget* parent = nullptr);

    QCheckBox* checkBox() const { return m_box; }
    bool isChecked() const;
    void setChecked(bool checked);

signals:
    void toggled(bool checked);

private:
    QLabel* m_label;
    QCheckBox* m_box;
};

} // namespace velmo
