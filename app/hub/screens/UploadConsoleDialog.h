#pragma once

#include "hub/ConsoleUpload.h"
#include "widgets/FormDialog.h"

class QLabel;
class QPushButton;

namespace velmo {

// "Upload Console": sends the desk's console list to the console board. The status line says what
// happened; the dialog stays open after an upload, whatever its outcome, until "Cancel". "Upload
// Console" is offered once the desk's console list was read.
class UploadConsoleDialog final : public FormDialog {
    Q_OBJECT
public:
    UploadConsoleDialog(AppContext& ctx, QWidget* parent);

    QString status() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void prepare();
    void upload();
    void setStatus(const QString& text);

    ConsoleUpload m_upload;
    ConsoleUploadPlan m_plan;
    QLabel* m_status;
    QPushButton* m_send;
    bool m_prepared = false;
};

} // namespace velmo
