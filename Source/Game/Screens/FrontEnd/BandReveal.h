// The new band's reveal on the new-band screen: the picked musicians walk
// off, doors open to a swelling drum roll, three texts pop in to chants, the
// band's silhouettes and name appear under spot lights, fog and fireworks,
// and a last transition closes the screen. One timed queue on the screen's
// sequence, with the drum roll's volume ramped every frame.
#pragma once

#include <cstdint>

namespace Tunemoor {

class Login;
struct SoundVoice;

class BandReveal {
public:
    enum RevealSound : int32_t {
        kSoundDoorsOpen = 141,
        kSoundDrumRoll = 143,
        kSoundHit = 144,
        kSoundChant = 145,
        kSoundClimax = 146,
        kSoundFireworks1 = 147,
        kSoundFireworks2 = 148,
        kSoundFireworks3 = 149,
    };
    static constexpr const char* kFireworks = "starburst_back";
    static constexpr float kChantDelay = 1.8f;
    static constexpr float kFireworksClearDelay = 1.6f;

    explicit BandReveal(Login& screen) : screen_(screen) {}

    // OnOpened.
    void Reset();
    void Start();
    // The drum roll swells over 4 s and dies over 1 s.
    void Update(float dt);

    int32_t GetBurstCount() const { return burstCount_; }
    int32_t GetChantCount() const { return chantCount_; }
    int32_t GetDrumRollDirection() const { return drumRollDirection_; }
    float GetDrumRollVolume() const { return drumRollVolume_; }
    // The members shown as silhouettes (at most four; fewer when the band
    // has fewer).
    int32_t GetShownMembers() const { return shownMembers_; }
    float GetLastChantVolume() const { return lastChantVolume_; }

private:
    void OpenDoors();
    void StartDrumRoll();
    void ShowBandReveal();
    void Hit();
    void Chant();
    void ScheduleChant();
    void OnChantDue(intptr_t);
    void SpotLights();
    void FadeOutDrumRoll();
    void Climax();
    void IntroFog();
    void Firework();
    void OnClearFireworks(intptr_t);
    void CloseScreen();
    void Sound(int32_t id);

    Login& screen_;
    int32_t burstCount_ = 0;
    int32_t chantCount_ = 0;
    SoundVoice* drumRoll_ = nullptr;
    bool drumRollHeld_ = false;
    int32_t drumRollDirection_ = 0;
    float drumRollVolume_ = 0.0f;
    int32_t shownMembers_ = 0;
    float lastChantVolume_ = 0.0f;
};

}  // namespace Tunemoor
