#pragma once

#include "play/PlayRequests.h"
#include "widgets/BarrierDialog.h"

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace velmo {

class LabelledCheckBox;
class NamePicker;
class PlayScreens;
class SelectionHolder;
class TimeField;

// Sells play time: the time bought (or the end time), the extras, the customer and a free console;
// "Add" starts the play record. Opened by the home screen's add button.
class StartPlayDialog final : public BarrierDialog {
    Q_OBJECT
public:
    StartPlayDialog(PlayScreens& services, QWidget* parent);

    TimeMode mode() const { return m_mode; }
    TimeField* timeField() const { return m_time; }
    bool extrasShown() const { return m_showExtras; }
    bool customerShown() const { return m_showCustomer; }
    bool localCustomers() const { return m_local; }
    // Set once the dialog has read what it offers, after its first frame.
    bool isReady() const { return m_ready; }

    // The request "Add" would send now.
    StartPlayRequest request() const;
    // What the picked time sells now ("Sells 2 h 15 min"), as shown under the time field.
    QLabel* soldLabel() const { return m_sold; }

signals:
    void ready();
    // After "Add" started a play record.
    void started(qint64 recordId);

private:
    void readOffers();
    void changeTimerMode();
    void setCustomerKind(bool local);
    void rebuildCustomerPicker();
    void add();
    void start(const StartPlayRequest& request);
    void showSold();

    PlayScreens& m_services;
    TimeMode m_mode;
    bool m_local;
    bool m_showExtras = true;
    bool m_showCustomer = true;
    bool m_ready = false;
    SelectionHolder* m_console;
    SelectionHolder* m_customer;
    SelectionHolder* m_uid;
    SelectionHolder* m_photo;
    TimeField* m_time;
    QLabel* m_sold;
    LabelledCheckBox* m_multiplayer;
    LabelledCheckBox* m_microphone;
    QWidget* m_customerRow;
    QHBoxLayout* m_customerLayout;
    QButtonGroup* m_kind;
    NamePicker* m_customerPicker = nullptr;
};

} // namespace velmo
