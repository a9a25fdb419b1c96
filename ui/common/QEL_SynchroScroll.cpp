/*
 * Keeps the scroll positions of a group of scroll areas equal. TSynchro makes one
 * TWinControlSynchro per control, and Hook connects each member to its two scroll bars. A value
 * change in one member then goes through Broadcast to the Receive of every other hooked member.
 * The Armed flag is cleared while Receive moves the bars, so the forwarded change is not broadcast
 * again.
 */
#include "QEL_SynchroScroll.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace qelui {

// Members are children of the group, so they are deleted with it; index is the member's place in
// Members.
TWinControlSynchro::TWinControlSynchro(QAbstractScrollArea* control, TSynchro* owner, int index)
    : QObject(owner), Control(control), Owner(owner), Index(index) {}

void TWinControlSynchro::Hook() {
    if (hooked_ || !Control) return;
    // Every way of scrolling (bar, arrows, wheel, keyboard, programmatic) ends in a value
    // change of a bar, so watching the two bars covers the messages the group relays.
    for (QScrollBar* bar : {Control->horizontalScrollBar(), Control->verticalScrollBar()}) {
        connections_.push_back(
            connect(bar, &QScrollBar::valueChanged, this, &TWinControlSynchro::OnScrolled));
    }
    hooked_ = true;
}

void TWinControlSynchro::Unhook() {
    for (const auto& c : connections_) disconnect(c);
    connections_.clear();
    hooked_ = false;
}

void TWinControlSynchro::OnScrolled() {
    if (!Owner || !Control || !Armed) return;
    Owner->Broadcast(*this, Control->horizontalScrollBar()->value(),
                     Control->verticalScrollBar()->value());
    Armed = true;
}

// Both bars are set with Armed off, so the valueChanged signals they emit reach OnScrolled and
// stop there instead of bouncing between members.
void TWinControlSynchro::Receive(int horizontal, int vertical) {
    Armed = false;
    Control->verticalScrollBar()->setValue(vertical);
    Control->horizontalScrollBar()->setValue(horizontal);
    Control->viewport()->update();
    Armed = true;
}

TSynchro::TSynchro(const std::vector<QAbstractScrollArea*>& controls, QObject* parent)
    : QObject(parent) {
    for (QAbstractScrollArea* control : controls)
        Members.push_back(new TWinControlSynchro(control, this, static_cast<int>(Members.size())));
}

TSynchro::~TSynchro() {
    for (TWinControlSynchro* member : Members) member->Unhook();
}

void TSynchro::Hook() {
    for (TWinControlSynchro* member : Members) member->Hook();
}

// The sender is recognised by Index. Members whose control has gone (the QPointer is null) or that
// are not hooked are passed over.
void TSynchro::Broadcast(const TWinControlSynchro& sender, int horizontal, int vertical) {
    for (TWinControlSynchro* member : Members) {
        if (member->Index == sender.Index || !member->Control || !member->IsHooked()) continue;
        member->Receive(horizontal, vertical);
    }
}

}  // namespace qelui
