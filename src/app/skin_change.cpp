/*
 * Keeps a list of receivers and hands each skin change to all of them, in the order they
 * registered.
 */
#include "app/skin_change.h"

#include <algorithm>

namespace talonyx {

void SkinChangeSubject::AddSkinReceiver(SkinReceiver* receiver) {
    if (receiver && std::ranges::find(receivers_, receiver) == receivers_.end())
        receivers_.push_back(receiver);
}

void SkinChangeSubject::RemoveSkinReceiver(SkinReceiver* receiver) {
    std::erase(receivers_, receiver);
}

void SkinChangeSubject::NotifySkinChange(SkinChangedParam change) {
    // Iterating over a copy lets a receiver add or remove receivers while it is being told.
    for (SkinReceiver* receiver : std::vector(receivers_))
        receiver->OnSkinChanged(change);
}

SkinChangeSubject& SkinChanges() {
    static SkinChangeSubject subject;
    return subject;
}

} // namespace talonyx
