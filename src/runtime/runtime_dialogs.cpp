/*
 * Registers three groups of templates and installs the function that plays dialog sounds, which
 * looks the audio manager up on each call and answers false while none exists.
 */
#include "runtime/runtime_dialogs.h"

#include "core/game_dialog_base.h"
#include "runtime/audio_manager.h"
#include "runtime/background_templates.h"
#include "runtime/effect_templates.h"
#include "runtime/main_loading_dialog_template.h"

void RuntimeDialogs::Register() {
  MainLoadingDialogTemplate::Register();
  BackgroundTemplates::Register();
  EffectTemplates::Register();
  GameDialogBase::SetSoundPlayer([](const std::string& sound, float volume) {
    AudioManager* audio = AudioManager::InstanceIfExists();
    return audio && audio->PlaySound(sound, volume);
  });
}
