#pragma once

#include "ShellPage.h"

namespace velmo {

// Stands in for a page that is not built yet: shows the page's title and says so.
class PlaceholderPage final : public ShellPage {
    Q_OBJECT
public:
    PlaceholderPage(AppContext& ctx, int navIndex, const QString& title, QWidget* parent = nullptr);
};

} // namespace velmo
