#pragma once

#include <QtGlobal>

class QWidget;

namespace velmo {

class AppContext;

// The Reports page with its charts and printing, in a library of its own (libvelmo-reports.so,
// beside libvelmo-app.so), so that the program starts without loading Qt Charts and Qt Print
// Support: they load when the page first opens.
inline constexpr char kReportsModuleFile[] = "libvelmo-reports.so";
inline constexpr char kCreateReportsPageSymbol[] = "velmo_create_reports_page";

// The Reports page from the module; when the module cannot load, a page that says why.
QWidget* createReportsPage(AppContext& ctx, QWidget* parent);

} // namespace velmo

// The module's one entry: a new Reports page under `parent`.
extern "C" Q_DECL_EXPORT QWidget* velmo_create_reports_page(velmo::AppContext& ctx, QWidget* parent);
