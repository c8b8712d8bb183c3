#pragma once

#include "VersionCheck.h"
#include "widgets/BarrierDialog.h"

namespace velmo {

class AppContext;

// "Update App" on the settings page: asks for a newer version and shows what it found: the latest
// version running, the update dialog for a newer one, or that the check failed.
void checkForUpdate(AppContext& ctx, QWidget* page, const QString& versionText);

// A newer version: its number in the title and its change log. It must be answered by its buttons.
class UpdateDialog final : public BarrierDialog {
    Q_OBJECT
public:
    UpdateDialog(const VersionOffer& offer, QWidget* parent);
};

} // namespace velmo
