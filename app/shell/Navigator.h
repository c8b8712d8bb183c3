#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QAbstractAnimation>
class QDialog;

namespace velmo {

class AppContext;
class PageRegistry;

// The stack of pages that fills the window. The bottom page (the home screen) stays alive while
// pages open above it; a new page fades in as a picture (FadeCover) or, behind the admin-PIN gate,
// grows from the middle.
// A dialog that pages open above, such as the gate, is an entry of the stack too: it hides while a
// page is above it and shows again when that page goes.
class Navigator final : public QWidget {
    Q_OBJECT
public:
    enum class Transition { None, Fade, Grow };
    static constexpr int kFadeMs = 220;
    static constexpr int kGrowMs = 320;

    Navigator(AppContext& ctx, const PageRegistry& pages, QWidget* parent = nullptr);
    ~Navigator() override;

    // Empties the stack and shows `route` alone.
    void setBottom(const QString& route);
    // Opens `route` above the current entry.
    QWidget* push(const QString& route, Transition transition = Transition::Fade);
    // Opens `route` in place of the current page.
    QWidget* replace(const QString& route, Transition transition = Transition::Fade);
    // Closes pages and dialogs until only the bottom page is left.
    void popToBottom();
    // Closes the current entry.
    void pop();
    // Opens `dialog` (modal, with open()) as an entry of the stack under `name`. The navigator owns
    // it from now on; when the dialog finishes, its entry goes.
    void pushDialog(QDialog* dialog, const QString& name);

    // The names of the entries, bottom first.
    QStringList routeNames() const;
    QString currentRoute() const;
    // The widget of entry `i` (bottom is 0), null when out of range.
    QWidget* entryWidget(int i) const;
    QWidget* currentPage() const;
    int depth() const { return int(m_entries.size()); }
    bool isAnimating() const { return m_animation != nullptr; }

signals:
    void stackChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Entry {
        QString route;
        QPointer<QWidget> widget;
        bool dialog = false;
    };

    QWidget* open(const QString& route, Transition transition, QWidget* leaving);
    void finishTransition();
    void settle();
    void discard(Entry& entry);
    void dialogFinished(QDialog* dialog);

    AppContext& m_ctx;
    const PageRegistry& m_pages;
    QList<Entry> m_entries;
    QPointer<QAbstractAnimation> m_animation;
    QPointer<QWidget> m_cover; // the picture of a page fading in
    QList<QPointer<QWidget>> m_leaving; // replaced pages, deleted once the new one is in
};

} // namespace velmo
