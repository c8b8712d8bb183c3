/*
 * Shows one palette at a time as a grid of round swatches with a row of shades below, and reports
 * each choice through colorChanged. m_palette, m_colorIndex and m_shade say what is marked, and
 * both indexes count within the shown palette; m_color is the choice itself and outlives a change
 * of palette. A swatch's toggled signal leads to chooseColor or chooseShade, which update those
 * fields and then call markChosen to bring the buttons in line. Rebuilding replaces the buttons
 * with unchecked ones, so markChosen has to follow it.
 */
#include "ColorPicker.h"

#include "MaterialPalette.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace velmo {
namespace {

constexpr int kColumns = 10;
constexpr int kSwatchSize = 34;

// A round swatch of one colour; a ring marks the chosen one, a dashed ring the keyboard focus.
class SwatchButton final : public QAbstractButton {
public:
    SwatchButton(const QColor& color, const QString& label, QWidget* parent) : QAbstractButton(parent), m_color(color)
    {
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setToolTip(label);
        setAccessibleName(label);
        setFixedSize(kSwatchSize, kSwatchSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF area = QRectF(rect()).adjusted(4, 4, -4, -4);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(area);
        // Dark marks on light colours, light marks on dark ones.
        const QColor mark = m_color.lightnessF() > 0.6 ? QColor(0, 0, 0, 200) : QColor(255, 255, 255, 230);
        if (isChecked()) {
            p.setPen(QPen(mark, 2.5));
            p.setBrush(Qt::NoBrush);
            // At 34 pixels the disc is 26 wide and centred on 17,17, so s is 5.2 and the tick runs
            // from about 9.7,17 down to 15.4,22.7 and up to 24.8,11.8, inside the disc.
            const QPointF c = area.center();
            const qreal s = area.width() / 5;
            p.drawPolyline(
                QPolygonF({c + QPointF(-1.4 * s, 0), c + QPointF(-0.3 * s, 1.1 * s), c + QPointF(1.5 * s, -1.0 * s)}));
        }
        if (hasFocus()) {
            p.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // QAbstractButton leaves Enter unhandled, and in a dialog it would travel up and could
        // press the default button instead of choosing this swatch.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

private:
    QColor m_color;
};

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// Compares 8-bit red, green, blue and alpha. QColor's own == also compares the colour model, so
// the same colour given as HSV would not match.
bool sameColor(const QColor& a, const QColor& b)
{
    return a.rgba() == b.rgba();
}

} // namespace

ColorPicker::ColorPicker(const QColor& initial, QWidget* parent)
    : QWidget(parent), m_color(initial), m_tabs(new QButtonGroup(this)), m_colorGrid(new QGridLayout),
      m_shadeRow(new QHBoxLayout), m_chosenName(new QLabel(this))
{
    setObjectName(QStringLiteral("colorPicker"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(0);
    const std::pair<const char*, QString> tabTexts[]
        = {{"primaryTab", QStringLiteral("Primary")}, {"accentTab", QStringLiteral("Accent")}};
    for (int i = 0; i < 2; ++i) {
        auto* tab = new QPushButton(tabTexts[i].second, this);
        tab->setObjectName(QString::fromLatin1(tabTexts[i].first));
        tab->setCheckable(true);
        m_tabs->addButton(tab, i);
        tabs->addWidget(tab);
    }
    tabs->addStretch(1);
    // The tabs' and swatches' state, however it changed (a click, a key, assistive technology's
    // toggle); the picker's own marking is silent.
    connect(m_tabs, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // One switch toggles two tabs, the old one off and the new one on; only the second is
        // acted on.
        if (checked)
            showPalette(id == 0 ? Palette::Primary : Palette::Accent);
    });

    auto* colorHeading = heading(QStringLiteral("Select color"), this);
    colorHeading->setObjectName(QStringLiteral("colorHeading"));
    auto* shadeHeading = heading(QStringLiteral("Select color shade"), this);
    shadeHeading->setObjectName(QStringLiteral("shadeHeading"));
    m_chosenName->setObjectName(QStringLiteral("chosenColorName"));
    m_chosenName->setTextFormat(Qt::PlainText);
    m_colorGrid->setSpacing(2);
    m_shadeRow->setSpacing(2);

    column->addLayout(tabs);
    column->addSpacing(8);
    column->addWidget(colorHeading);
    column->addLayout(m_colorGrid);
    column->addSpacing(8);
    column->addWidget(shadeHeading);
    column->addLayout(m_shadeRow);
    column->addWidget(m_chosenName);

    // Start where the initial colour is found, the primary colours first.
    for (const Palette palette : {Palette::Primary, Palette::Accent}) {
        const QList<MaterialColor>& list = palette == Palette::Primary ? materialPrimaries() : materialAccents();
        // The first match ends both loops, since the index is then no longer -1. With no match the
        // defaults stay: the primary palette and -1 for both indexes.
        for (int i = 0; i < list.size() && m_colorIndex < 0; ++i)
            for (int s = 0; s < list[i].shades.size(); ++s)
                if (sameColor(list[i].shades[s], initial)) {
                    m_palette = palette;
                    m_colorIndex = i;
                    m_shade = s;
                    break;
                }
        if (m_colorIndex >= 0)
            break;
    }
    {
        const QSignalBlocker quiet(m_tabs);
        m_tabs->button(m_palette == Palette::Primary ? 0 : 1)->setChecked(true);
    }
    rebuildColors();
    rebuildShades();
    markChosen();
}

const QList<MaterialColor>& ColorPicker::colors() const
{
    return m_palette == Palette::Primary ? materialPrimaries() : materialAccents();
}

QString ColorPicker::colorName() const
{
    if (m_colorIndex < 0 || m_shade < 0)
        return {};
    return colors().at(m_colorIndex).shadeLabel(m_shade);
}

void ColorPicker::showPalette(Palette palette)
{
    {
        const QSignalBlocker quiet(m_tabs);
        m_tabs->button(palette == Palette::Primary ? 0 : 1)->setChecked(true);
    }
    if (palette == m_palette)
        return;
    // Changed before the search, because colors() reads it; the old indexes refer to the other
    // list and are dropped. No colorChanged follows, as m_color stays the same.
    m_palette = palette;
    // The chosen colour stays chosen; it is marked again only if this palette holds it.
    m_colorIndex = -1;
    m_shade = -1;
    for (int i = 0; i < colors().size() && m_colorIndex < 0; ++i)
        for (int s = 0; s < colors()[i].shades.size(); ++s)
            if (sameColor(colors()[i].shades[s], m_color)) {
                m_colorIndex = i;
                m_shade = s;
                break;
            }
    rebuildColors();
    rebuildShades();
    markChosen();
}

// Lands on the colour's main shade: with Indigo 700 chosen, pressing the Indigo swatch again goes
// back to Indigo 500 and keeps the row of shades. The grid is not rebuilt here, since the call can
// come from one of its swatches, which must not be deleted while it is emitting.
void ColorPicker::chooseColor(int index)
{
    if (index < 0 || index >= colors().size())
        return;
    const bool other = index != m_colorIndex;
    m_colorIndex = index;
    m_shade = colors()[index].mainShade;
    m_color = colors()[index].main();
    if (other)
        rebuildShades();
    markChosen();
    emit colorChanged(m_color);
}

void ColorPicker::chooseShade(int shade)
{
    // With no colour chosen in the shown palette there is no row of shades, so the call is
    // ignored.
    if (m_colorIndex < 0 || shade < 0 || shade >= colors()[m_colorIndex].shades.size())
        return;
    m_shade = shade;
    m_color = colors()[m_colorIndex].shades[shade];
    markChosen();
    emit colorChanged(m_color);
}

void ColorPicker::rebuildColors()
{
    qDeleteAll(m_colorButtons);
    m_colorButtons.clear();
    for (int i = 0; i < colors().size(); ++i) {
        const MaterialColor& c = colors()[i];
        auto* button = new SwatchButton(c.main(), c.shadeLabel(c.mainShade), this);
        button->setObjectName(QStringLiteral("colorSwatch"));
        button->installEventFilter(this);
        // toggled fires in both directions, so pressing the chosen swatch, which unchecks it,
        // still ends in chooseColor, and markChosen checks it again. The captured i stays right
        // because a change of palette rebuilds the grid.
        connect(button, &QAbstractButton::toggled, this, [this, i] { chooseColor(i); });
        m_colorGrid->addWidget(button, i / kColumns, i % kColumns);
        m_colorButtons << button;
    }
}

void ColorPicker::rebuildShades()
{
    qDeleteAll(m_shadeButtons);
    m_shadeButtons.clear();
    // Deleting the swatches also takes their items out of the layout; what is left is the stretch,
    // which would otherwise pile up with each rebuild.
    while (QLayoutItem* item = m_shadeRow->takeAt(0))
        delete item;
    if (m_colorIndex >= 0) {
        const MaterialColor& c = colors()[m_colorIndex];
        for (int s = 0; s < c.shades.size(); ++s) {
            auto* button = new SwatchButton(c.shades[s], c.shadeLabel(s), this);
            button->setObjectName(QStringLiteral("shadeSwatch"));
            button->installEventFilter(this);
            connect(button, &QAbstractButton::toggled, this, [this, s] { chooseShade(s); });
            m_shadeRow->addWidget(button);
            m_shadeButtons << button;
        }
    }
    m_shadeRow->addStretch(1);
}

void ColorPicker::markChosen()
{
    for (int i = 0; i < m_colorButtons.size(); ++i) {
        // setChecked emits toggled on a change; unblocked, unmarking the old swatch would call
        // chooseColor for it and overwrite the choice just made.
        const QSignalBlocker quiet(m_colorButtons[i]);
        m_colorButtons[i]->setChecked(i == m_colorIndex);
    }
    for (int s = 0; s < m_shadeButtons.size(); ++s) {
        const QSignalBlocker quiet(m_shadeButtons[s]);
        m_shadeButtons[s]->setChecked(s == m_shade);
    }
    const QString name = colorName();
    m_chosenName->setText(name);
}

// Sees a swatch's keys before the button does and only moves the focus; Space and Enter pass
// through to the button, which does the choosing.
bool ColorPicker::eventFilter(QObject* watched, QEvent* event)
{
    // Arrow keys walk the grid of colours (ten to a row) or the row of shades.
    if (event->type() == QEvent::KeyPress) {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        const bool inColors = m_colorButtons.contains(button);
        const QList<QAbstractButton*>& list = inColors ? m_colorButtons : m_shadeButtons;
        const int at = list.indexOf(button);
        if (at >= 0) {
            // A step up or down in the row of shades is the whole row's length, so it falls
            // outside and the focus stays. In a grid of 19, Down goes from 3 to 13, but from 13 it
            // would reach 23, which is outside; Left from 10 goes to 9, the end of the row above.
            const int columns = inColors ? kColumns : int(list.size());
            int to = -1;
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Left:
                to = at - 1;
                break;
            case Qt::Key_Right:
                to = at + 1;
                break;
            case Qt::Key_Up:
                to = at - columns;
                break;
            case Qt::Key_Down:
                to = at + columns;
                break;
            default:
                return QWidget::eventFilter(watched, event);
            }
            if (to >= 0 && to < list.size())
                list[to]->setFocus(Qt::TabFocusReason);
            // Taken even when the focus does not move, so the button's own arrow handling does not
            // send it elsewhere.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmo
