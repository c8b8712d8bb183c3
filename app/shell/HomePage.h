#pragma once

#include "ShellPage.h"

namespace velmo {

class OnlineIndicator;

// The bottom page of the navigation stack until the home screen with its console tiles is built:
// the hub's name, today's date and the online indicator.
class HomePage final : public ShellPage {
    Q_OBJECT
public:
    explicit HomePage(AppContext& ctx, QWidget* parent = nullptr);
    OnlineIndicator* onlineIndicator() const { return m_indicator; }

private:
    OnlineIndicator* m_indicator;
};

} // namespace velmo
