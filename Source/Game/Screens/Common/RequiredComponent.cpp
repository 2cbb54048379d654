/*
 * Resolves component paths and passes each result through Report, which hands it back unchanged,
 * null included, and warns the first time a path fails. The four lookups share one set of failed
 * paths, so a path missed through two of them still warns once.
 */
#include "Source/Game/Screens/Common/RequiredComponent.h"

#include <set>
#include <string>

#include "engine/core/Warning.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentText.h"
#include "engine/ui/components/ComponentVisual.h"

namespace Tunemoor {

namespace {

std::set<std::string>& Reported() {
    static std::set<std::string> reported;
    return reported;
}

template <typename T>
T* Report(T* found, const std::string& path) {
    // A found component ends the test early, so only failed paths are stored. A path missed on 60
    // frames prints one warning and counts as 1, even if it resolves later.
    if (found == nullptr && Reported().insert(path).second)
        Gantry::WarningPrint("Screen component %s is missing; its step is skipped\n", path.c_str());
    return found;
}

}  // namespace

Gantry::Component* RequireComponent(ComponentPath& path) {
    return Report(path.Resolve(), path.GetPath());
}

Gantry::ComponentVisual* RequireVisual(ComponentPath& path) {
    return Report(path.ResolveVisual(), path.GetPath());
}

Gantry::ComponentText* RequireText(ComponentPath& path) {
    return Report(path.ResolveText(), path.GetPath());
}

Gantry::Component* RequireComponent(const std::string& path) {
    return Report(Gantry::UIManager::GetInstance().FindComponent(path.c_str()), path);
}

size_t CountMissingComponentPaths() {
    return Reported().size();
}

void ResetMissingComponentPathsForTests() {
    Reported().clear();
}

}  // namespace Tunemoor
