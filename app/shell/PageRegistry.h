#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace velmo {

class AppContext;

// Builds a page: a full-window widget that embeds the side panel with its own entry.
using PageFactory = std::function<QWidget*(AppContext& ctx, QWidget* parent)>;

// Which widget the navigator builds for each page name. The start-up assembly registers every page
// in one list.
class PageRegistry {
public:
    void registerPage(const QString& route, PageFactory factory);
    bool contains(const QString& route) const { return m_factories.contains(route); }
    QStringList routes() const;
    // A page for `route`; a plain "not found" page for a name nobody registered.
    QWidget* create(const QString& route, AppContext& ctx, QWidget* parent) const;

    // The page shown first and again after every restart: the home screen unless the owner of the
    // sign-in decides otherwise (the sign-in page while nobody is signed in).
    void setFirstRoute(std::function<QString(AppContext&)> chooser) { m_firstRoute = std::move(chooser); }
    QString firstRoute(AppContext& ctx) const;

private:
    QHash<QString, PageFactory> m_factories;
    std::function<QString(AppContext&)> m_firstRoute;
};

} // namespace velmo
