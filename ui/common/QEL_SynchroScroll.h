// Scroll-synchronisation groups: controls of one group always show the same scroll-bar
// positions, whichever of them the user scrolls (bar, arrow keys or mouse wheel).
#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

class QAbstractScrollArea;

namespace qelui {

class TSynchro;

// One watched control of a group.
class TWinControlSynchro : public QObject {
    Q_OBJECT
public:
    TWinControlSynchro(QAbstractScrollArea* control, TSynchro* owner, int index);

    // Starts watching the control's scroll bars; undone by Unhook or the group's destruction.
    void Hook();
    void Unhook();
    bool IsHooked() const { return hooked_; }

    QPointer<QAbstractScrollArea> Control;
    TSynchro* Owner;
    int Index;
    // While false the member does not broadcast: it is receiving a forwarded position.
    bool Armed = true;

    // Sets both bars without broadcasting back.
    void Receive(int horizontal, int vertical);

private:
    void OnScrolled();

    bool hooked_ = false;
    std::vector<QMetaObject::Connection> connections_;
};

class TSynchro : public QObject {
    Q_OBJECT
public:
    TSynchro(const std::vector<QAbstractScrollArea*>& controls, QObject* parent = nullptr);
    ~TSynchro() override;

    void Hook();
    void Broadcast(const TWinControlSynchro& sender, int horizontal, int vertical);

    std::vector<TWinControlSynchro*> Members;
};

}  // namespace qelui
