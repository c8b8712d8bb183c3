#pragma once

#include "VersionCheck.h"
#include "widgets/BarrierDialog.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace velmo {

class AppContext;
class UpdateDownload;

// "Update App" on the settings page: asks for a newer version and shows what it found: the latest
// version running, the update dialog for a newer one, or that the check failed.
void checkForUpdate(AppContext& ctx, QWidget* page, const QString& versionText);

// A newer version: its number in the title and its change log, then its download with a progress
// bar and the installer's start. It must be answered by its buttons.
class UpdateDialog final : public BarrierDialog {
    Q_OBJECT
public:
    struct Options {
        QString installerPath; // empty: the program's installer path
        QByteArray publisherKey; // the key installers must be signed with (base64)
        bool allowPlainHttp = false; // set for the local emulator setup
    };

    UpdateDialog(AppContext& ctx, const VersionOffer& offer, Options options, QWidget* parent);
    // The options of this build and environment.
    static Options defaultOptions();

private:
    void startDownload();
    void showProgress(double progress);
    void install();
    void updateButtons();

    AppContext& m_ctx;
    VersionOffer m_offer;
    Options m_options;
    QString m_versionText;
    UpdateDownload* m_download = nullptr;
    QLabel* m_percent = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_update = nullptr;
    QPushButton* m_install = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_installing = false;
    bool m_cancelled = false;
    bool m_started = false;
};

} // namespace velmo
