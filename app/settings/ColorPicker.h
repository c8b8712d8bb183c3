#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QGridLayout;
class QHBoxLayout;
class QLabel;

namespace velmo {

struct MaterialColor;

// Picks the theme colour from the Material Design palette: a switch between the primary and the
// accent colours, a grid of colours under "Select color" and the chosen colour's shades under
// "Select color shade". Every swatch is a button named after its shade ("Indigo 500"); arrow keys
// move between the swatches of a grid and Space or Enter chooses one.
class ColorPicker final : public QWidget {
    Q_OBJECT
public:
    enum class Palette { Primary, Accent };

    // Starts on `initial`: on its palette, colour and shade when it is one of the palette's
    // shades, otherwise on the primary colours with nothing chosen yet.
    explicit ColorPicker(const QColor& initial, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    Palette currentPalette() const { return m_palette; }
    // The name of the chosen shade ("Indigo 500"); empty while the colour is not from the palette.
    QString colorName() const;

    QList<QAbstractButton*> colorButtons() const { return m_colorButtons; }
    QList<QAbstractButton*> shadeButtons() const { return m_shadeButtons; }

    void showPalette(Palette palette);
    void chooseColor(int index);
    void chooseShade(int shade);

signals:
    void colorChanged(const QColor& color);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const QList<MaterialColor>& colors() const;
    void rebuildColors();
    void rebuildShades();
    void markChosen();

    Palette m_palette = Palette::Primary;
    int m_colorIndex = -1; // in the shown palette; -1: none chosen there
    int m_shade = -1;
    QColor m_color;
    QButtonGroup* m_tabs;
    QGridLayout* m_colorGrid;
    QHBoxLayout* m_shadeRow;
    QLabel* m_chosenName;
    QList<QAbstractButton*> m_colorButtons;
    QList<QAbstractButton*> m_shadeButtons;
};

} // namespace velmo
