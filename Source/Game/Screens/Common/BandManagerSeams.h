// What the band manager asks of the two screens it opens over itself: the
// store (whether it keeps the band manager shown below it) and the training
// screen (taking the musician to train). A child that does not implement
// them counts as a store that hides its parent and a training screen that
// refuses the musician.
#pragma once

namespace Tunemoor {

class MusicianHandle;

class IKeepParentScreen {
public:
    virtual ~IKeepParentScreen() = default;
    // True while the screen opens over a parent that stays shown (the store
    // announcing an unlock over the band manager).
    virtual bool KeepsParentShown() const = 0;
};

class ITrainingLaunch {
public:
    virtual ~ITrainingLaunch() = default;
    // True when the training screen takes the musician and may be pushed.
    virtual bool SetMusician(MusicianHandle* musician) = 0;
    virtual void SetOpenedFromHub(bool fromHub) = 0;
};

// The studio as the fire confirmation sees it.
class IFiringStudio {
public:
    virtual ~IFiringStudio() = default;
    // The musician's figure stays a moment after the firing and fades out.
    virtual void FadeOutFiredMusician(MusicianHandle* musician) = 0;
};

}  // namespace Tunemoor
