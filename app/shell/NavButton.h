#pragma once

#include <QAbstractButton>
#include <QColor>

namespace velmo {

// One entry of the side panel: icon, title (hidden while the panel is collapsed), the selected
// look in the primary colour, and an optional red dot.
class NavButton final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Dot { None, OnIcon, AfterTitle };
    struct Colors {
        QColor text, muted, hover, primary, selectedBackground, panel;
    };

    NavButton(const QString& iconName, const QString& title, Colors colors, QWidget* parent);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setCollapsed(bool collapsed);
    void setDot(Dot dot);
    Dot dot() const { return m_dot; }
    bool hasDot() const { return m_dot != Dot::None; }
    const QString& iconName() const { return m_iconName; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_iconName;
    Colors m_colors;
    bool m_selected = false;
    bool m_collapsed = false;
    bool m_hover = false;
    Dot m_dot = Dot::None;
};

} // namespace velmo
