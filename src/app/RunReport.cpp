/*
 * Gathers what a client run did and turns it into the text summary printed at its end. Figures
 * reach the RunReport by three ways: OnLog cuts marked lines out of the log, RunMonitor polls the
 * managers in LateUpdate and traces voices and blits in a render hook, and FinishReport reads the
 * totals that still stand when the run is over. Values that may vanish with their objects are
 * therefore polled per frame, the rest once. Summary formats the fields without changing them, so
 * it has to come after FinishReport. Empty strings, zeros and negative counts mostly mean "nothing
 * to tell" and leave their line out.
 */
#include "app/RunReport.h"
#include "skills/ClientSkillActionManager.h"
#include "skills/SkillActionPlayer.h"
#include "skills/SkillRangeManager.h"
#include "skills/SkillWarningManager.h"
#include "skills/UIDamageLabelMgr.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <utility>

#include "animation/AnimationController.h"
#include "animation/AnimationControllerMonster.h"
#include "app/PackageUpdate.h"
#include "core/CorePorts.h"
#include "core/LuaClient.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/java/JavaEnvironment.h"
#include "engine/sdk/VoiceSdk.h"
#include "engine/sys/DateTime.h"
#include "engine/core/Time.h"
#include "hud/HeadName.h"
#include "hud/HeadNameManager.h"
#include "hud/VerticalMsgManager.h"
#include "resource/RoleResManager.h"
#include "presentation/CameraManager.h"
#include "presentation/EffectManager.h"
#include "presentation/FireBall.h"
#include "presentation/ImageEffectController.h"
#include "presentation/ItemFlyEffectManager.h"
#include "presentation/CameraShake.h"
#include "engine/audio/AudioClip.h"
#include "presentation/PathMesh.h"
#include "presentation/SystemSetting.h"
#include "scene/SceneManager.h"
#include "engine/core/Prefs.h"
#include "roles/CMultiplayerHorse.h"
#include "roles/PetObject.h"
#include "roles/RoleObject.h"
#include "roles/RoleObjectPool.h"
#include "roles/RolesPending.h"
#include "scene/ScenePending.h"
#include "net/NetWorkManager.h"
#include "platform/GameSleep.h"
#include "platform/MurMexManager.h"
#include "platform/UIShare.h"
#include "resource/GrayFix.h"
#include "scene/AreaMapManager.h"
#include "scene/SceneManager.h"
#include "scene/SceneParticle.h"
#include "ui/UIManager.h"
#include "ui/UIPanelBase.h"
#include "startup/GameEnter.h"
#include "startup/LoadingPanel.h"
#include "toolkit/UILabel.h"
#include "roles/BuffConfig.h"
#include "walkmap/AutoMoveRole.h"
#include "control/MainPlayerController.h"
#include "control/MonsterController.h"
#include "control/PlayerController.h"
#include "walkmap/MainPlayerFindPathController.h"
#include "startup/MiniClientDownLoader.h"
#include "startup/UICSRoleMicroPanel.h"
#include "toolkit/UIProgressBar.h"
#include "toolkit/UITexture.h"
#include "ui/UIPanelConfig.h"
#include "presentation/CGPlayer.h"
#include "engine/audio/AudioSource.h"
#include "presentation/SoundManager.h"
#include "ui/UITools.h"
#include "ui/UiPorts.h"
#include "gameplay/TaskActionManager.h"
#include "presentation/CutScenePlayController.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "toolkit/UIDrawCall.h"
#include "toolkit/UIPanel.h"
#include "toolkit/UIWidget.h"
#include "widgets/effects/UIEffectBinder.h"
#include "engine/gui/GuiRecord.h"
#include "engine/render/RenderLog.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"

namespace {

// These markers have to match the logged text character for character; a change on one side makes
// the summary line disappear without an error. The markers without "[sample] " are kept as part of
// the report, so their wording is also what the summary prints.
constexpr std::string_view kGroundReport = "ground at y = ";
constexpr std::string_view kWalkMapReport = "walk map: map ";
constexpr std::string_view kQuestReport = "quest area: ";
constexpr std::string_view kBattleReport = "battle: targets selected ";
constexpr std::string_view kHitTestReport = "hit tests: area skills ";
constexpr std::string_view kSelectionReport = "selection: taps on roles ";
constexpr std::string_view kVehicleReport = "vehicle: driven ";
constexpr std::string_view kPathRecorderReport = "path recorder: ";
constexpr std::string_view kStarChestReport = "star chest: traced ";
constexpr std::string_view kMovieReport = "movie 1: ";
constexpr std::string_view kInputReport = "input: touches ";
constexpr std::string_view kFishingReport = "fishing: states ";
constexpr std::string_view kCameraPathReport = "camera-path mover: ";
// The beginnings of the sample world's server-clock lines, in the order the summary shows them.
constexpr std::string_view kServerClockReports[] = {"server clock: duration ", "server clock: server-local date ",
                                                    "server clock: chat line "};
// Short enough to turn up inside other lines, so OnLog also asks for a line that starts with
// "[sample] " and keeps the first match instead of the last.
constexpr std::string_view kRolesReport = "roles: ";
// The beginnings of the sample world's scene lines, in the order the summary shows them.
constexpr std::string_view kSceneReports[] = {"scene: map ", "scene: roles ", "scene: burst ", "scene: walks: ",
                                              "scene: moves: ", "scene: replay roles: "};
// Searched anywhere in the message and kept together with what follows it, up to the line's end.
constexpr std::string_view kNoteReport = "the note reads back: ";
// The sample scripts' line once the game server took the login.
constexpr std::string_view kLoginReport = "[sample] logged in: ";
constexpr std::string_view kPatchNote = "[sample] patch note: ";
constexpr std::string_view kRedPointReport = "red point at (";
constexpr std::string_view kScrollReport = "[sample] scroll: ";
constexpr std::string_view kDragDropReport = "[sample] drag-drop: ";
constexpr std::string_view kTooltipReport = "[sample] tooltip: ";
constexpr std::string_view kControlsReport = "[sample] clicks: ";
constexpr std::string_view kRichTextReport = "[sample] rich text: ";
constexpr std::string_view kClipEventReport = "[sample] clip event: ";
constexpr std::string_view kTableReport = "[sample] table: ";
// Reaches into the text that is kept: OnLog cuts after "combat: ", so the stored report still
// begins with "damages ".
constexpr std::string_view kCombatReport = "[sample] combat: damages ";
constexpr std::string_view kNewMailReport = "[sample] new mail: ";
constexpr std::string_view kPreviewReport = "[sample] preview: ";
constexpr std::string_view kMiniMapReport = "[sample] mini-map: ";
constexpr std::string_view kCarouselReport = "[sample] carousel: ";
constexpr std::string_view kStatusPanelReport = "[sample] status panel: ";
// Has to equal the panel's name in the UI table, since Summary looks it up among the opened panels
// to decide whether to print the blur line.
constexpr std::string_view kAimPanel = "UIFirstPerson";

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// An empty list gives "none", so callers can append the result without a check of their own; {"A",
// "B"} gives "A, B".
std::string Joined(const std::vector<std::string>& names) {
  if (names.empty()) return "none";
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// Small counts in words ("over two ticks"), larger ones in figures.
std::string CountWord(std::size_t n) {
  // The index is the number spelled, so the order matters and no word may be left out. The list
  // ends at ten: 10 gives "ten", 11 falls through to "11".
  static const char* const kWords[] = {"no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};
  return n < std::size(kWords) ? kWords[n] : std::to_string(n);
}

// The singular is for exactly 1; 0 takes the plural, as in "0 roles".
std::string Plural(long n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// With 5 roles started as {3, 2} and one path taken back this gives "role loads: 5 roles, started
// 3 + 2 over two ticks, 1 path kept in cache". The sum of the ticks is not checked against
// rolesStarted.
std::string RoleLoads(const RunReport& r) {
  std::string starts;
  for (int n : r.roleStartsPerTick) starts += (starts.empty() ? "" : " + ") + std::to_string(n);
  const std::size_t ticks = r.roleStartsPerTick.size();
  return "role loads: " + Plural(r.rolesStarted, "role", "roles") + ", started " + starts + " over " + CountWord(ticks) +
         (ticks == 1 ? " tick" : " ticks") + ", " + Plural(r.rolePathsTakenBack, "path", "paths") + " kept in cache";
}

// The format has to consume exactly one double, because that is what is passed whatever the string
// says. A result longer than 47 characters is cut by snprintf, not written past the buffer.
std::string Figure(const char* format, double value) {
  char text[48];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The sample line from `marker` to the end of its line, when `message` holds one.
void TakeSampleReport(engine::LogType type, std::string_view message, std::string_view marker, std::string& report) {
  // The length is the distance from the marker to the next line break. Without a break, find
  // returns npos, the difference stays huge and substr clamps it to the rest of the message, so
  // single-line messages need no case of their own. A later match replaces an earlier one, and a
  // message without the marker leaves the report as it was.
  if (std::size_t at = message.find(marker); type == engine::LogType::Log && at != std::string_view::npos)
    report = std::string(message.substr(at, message.find('\n', at) - at));
}

// Reads "once" for 1 and "0 times" or "3 times" otherwise.
std::string TimesText(std::int32_t n) { return n == 1 ? "once" : std::to_string(n) + " times"; }

}  // namespace

// Called once a frame with the row running now, so it records changes and not frames: 1, 1, 5, 5,
// 1 is kept as 1, 5, 1. A row of 0 or below is skipped without ending the current one, so 1, 0, 1
// stays a single 1.
void RunReport::NoteMainPlayerAnimationRow(int row) {
  if (row > 0 && (mainPlayerAnimationRows.empty() || mainPlayerAnimationRows.back() != row))
    mainPlayerAnimationRows.push_back(row);
}

// Tests a message against the markers one after another with no early exit, so one message may
// fill several fields. The reports are taken from plain Log messages; warnings change nothing, and
// the remaining types are counted as errors at the end. Most fields hold the latest match, so a
// script that logs its line repeatedly is told by its last state.
void RunReport::OnLog(engine::LogType type, std::string_view message) {
  TakeSampleReport(type, message, kGroundReport, groundReport);
  TakeSampleReport(type, message, kRedPointReport, redPointReport);
  TakeSampleReport(type, message, kWalkMapReport, walkMapReport);
  TakeSampleReport(type, message, kQuestReport, questReport);
  TakeSampleReport(type, message, kBattleReport, battleReport);
  TakeSampleReport(type, message, kHitTestReport, hitTestReport);
  TakeSampleReport(type, message, kSelectionReport, selectionReport);
  TakeSampleReport(type, message, kVehicleReport, vehicleReport);
  TakeSampleReport(type, message, kPathRecorderReport, pathRecorderReport);
  TakeSampleReport(type, message, kStarChestReport, starChestReport);
  TakeSampleReport(type, message, kMovieReport, movieReport);
  TakeSampleReport(type, message, kInputReport, inputReport);
  TakeSampleReport(type, message, kFishingReport, fishingReport);
  TakeSampleReport(type, message, kCameraPathReport, cameraPathReport);
  // The same index serves the field and the marker array, so sceneReports may not be longer than
  // kSceneReports, and the order of the markers is the order in the summary. The server-clock loop
  // below depends on its own pair in the same way.
  if (type == engine::LogType::Log)
    for (std::size_t k = 0; k < sceneReports.size(); ++k)
      if (std::size_t at = message.find(kSceneReports[k]); at != std::string_view::npos)
        sceneReports[k] = std::string(message.substr(at, message.find('\n', at) - at));
  if (type == engine::LogType::Log)
    for (std::size_t k = 0; k < serverClockReports.size(); ++k)
      if (std::size_t at = message.find(kServerClockReports[k]); at != std::string_view::npos)
        serverClockReports[k] = std::string(message.substr(at, message.find('\n', at) - at));
  // The first match stays: once rolesReport is filled, later lines with the same marker are
  // ignored, unlike in the neighbouring reports.
  if (std::size_t at = message.find(kRolesReport); type == engine::LogType::Log && StartsWith(message, "[sample] ") &&
                                                   at != std::string_view::npos && rolesReport.empty())
    rolesReport = std::string(message.substr(at, message.find('\n', at) - at));
  // Kept with the marker, since Summary prints the text as it stands behind its own prefix.
  if (std::size_t at = message.find(kNoteReport); type == engine::LogType::Log && at != std::string_view::npos)
    noteReport = std::string(message.substr(at, message.find('\n', at) - at));
  // The search uses the long marker, but the cut starts right after "[sample] combat: ". From
  // "[sample] combat: damages 4 to OnBattleDamage, riders seated 2, off 1" the text from "damages
  // 4" on is stored, which is the form Summary splits at ", riders".
  if (std::size_t at = message.find(kCombatReport); type == engine::LogType::Log && at != std::string_view::npos) {
    const std::size_t from = at + std::string_view("[sample] combat: ").size();
    combatReport = std::string(message.substr(from, message.find('\n', from) - from));
  }
  // Here the whole marker is dropped and the remaining call text is collected once per distinct
  // text, in the order first heard. A looping clip that fires the same event many times thus adds
  // a single entry.
  if (std::size_t at = message.find(kClipEventReport); type == engine::LogType::Log && at != std::string_view::npos) {
    const std::size_t from = at + kClipEventReport.size();
    std::string call(message.substr(from, message.find('\n', from) - from));
    if (std::find(clipEventCalls.begin(), clipEventCalls.end(), call) == clipEventCalls.end())
      clipEventCalls.push_back(std::move(call));
  }
  // The marker's size is taken off twice, once from the start and once from the length, so the
  // text ends at the line break. With no break the length is still far beyond the message and
  // substr clamps it.
  if (std::size_t at = message.find(kLoginReport); type == engine::LogType::Log && at != std::string_view::npos)
    loginReport = std::string(message.substr(at + kLoginReport.size(), message.find('\n', at) - at - kLoginReport.size()));
  if (std::size_t at = message.find(kScrollReport); type == engine::LogType::Log && at != std::string_view::npos) {
    const std::size_t from = at + std::string_view("[sample] ").size();
    scrollReport = std::string(message.substr(from, message.find('\n', from) - from));
  }
  // The reports that are cut in the same way share this table: "[sample] " goes and the label
  // stays, so "[sample] tooltip: shown" is stored as "tooltip: shown". A further report of this
  // form needs its pair here, its field and its line in Summary.
  for (auto [prefix, line] : {std::pair{kDragDropReport, &dragDropReport}, std::pair{kTooltipReport, &tooltipReport},
                              std::pair{kTableReport, &tableReport}, std::pair{kControlsReport, &controlsReport},
                              std::pair{kNewMailReport, &newMailReport}, std::pair{kPreviewReport, &previewReport},
                              std::pair{kRichTextReport, &richTextReport},
                              std::pair{kMiniMapReport, &miniMapReport}, std::pair{kCarouselReport, &carouselReport},
                              std::pair{kStatusPanelReport, &statusPanelReport}}) {
    if (std::size_t at = message.find(prefix); type == engine::LogType::Log && at != std::string_view::npos) {
      const std::size_t from = at + std::string_view("[sample] ").size();
      *line = std::string(message.substr(from, message.find('\n', from) - from));
    }
  }
  if (std::size_t at = message.find(kPatchNote); type == engine::LogType::Log && at != std::string_view::npos) {
    const std::size_t from = at + kPatchNote.size();
    patchNote = std::string(message.substr(from, message.find('\n', from) - from));
  }
  // Past this point there are just the error kinds, so a new report for plain log lines has to be
  // placed above it.
  if (type == engine::LogType::Warning || type == engine::LogType::Log) return;
  // The Lua host reports a failing entry chunk as "Main.lua: ..." and a failing entry as "Main: ...".
  if (StartsWith(message, "Main.lua: ") || StartsWith(message, "Main: ")) mainFailed = true;
  // The count covers every error, while the list keeps the first line of the first kKeptErrors
  // ones. Summary prints the difference as "... and N more", so the two must not be tied together.
  ++errorCount;
  if (errors.size() < kKeptErrors) errors.emplace_back(message.substr(0, message.find('\n')));
}

// Called with every panel that stands open in a frame, so it drops names it already has. The list
// is in the order first seen; opening a panel a second time leaves no trace.
void RunReport::NotePanel(std::string_view name) {
  if (std::find(panelsOpened.begin(), panelsOpened.end(), name) == panelsOpened.end())
    panelsOpened.emplace_back(name);
}

// Compares the voices playing now with those remembered from the last call, by id. Remembered
// voices that are gone are measured and dropped first; then unknown ids are taken up and counted
// as played. It has to be called once a frame: a voice that starts and ends between two calls is
// not counted, and ends are noticed one call late.
void RunReport::NoteVoices(const std::vector<engine::AudioVoiceInfo>& voices, double now, double frameTime) {
  std::erase_if(liveSounds, [&](const LiveSound& s) {
    const bool heard = std::any_of(voices.begin(), voices.end(), [&](const auto& v) { return v.id == s.id; });
    // A voice's length is taken at the call that first misses it. With frames of 0.1 s, a voice
    // first traced at 1.0 is dated 0.9; last heard at 1.4 and missed at 1.5, it counts 0.6 s.
    if (!heard) longestSound = std::max(longestSound, now - s.since);
    return !heard;
  });
  for (const engine::AudioVoiceInfo& v : voices) {
    // Known ids are skipped, so a voice adds to soundsPlayed once however many frames it lasts.
    if (std::any_of(liveSounds.begin(), liveSounds.end(), [&](const LiveSound& s) { return s.id == v.id; })) continue;
    // The voice is dated to the start of the frame it appeared in, as it was already playing when
    // the trace ran.
    liveSounds.push_back({v.id, now - frameTime});
    ++soundsPlayed;
    // A voice without a clip gets an empty name and counts as a sound of neither kind. The match
    // is case-sensitive, and "relax" is tried first, so a clip whose name holds both words counts
    // as a relax voice.
    const std::string_view clip = v.clip ? std::string_view(v.clip->name()) : std::string_view();
    if (clip.find("relax") != std::string_view::npos) ++relaxVoices;
    else if (clip.find("step") != std::string_view::npos) ++stepVoices;
  }
}

// Voices still playing when the run ends were not measured by NoteVoices, so they are closed here
// with the same formula; without this a music track that outlasts the run would not show in the
// longest time. Clearing the list makes a second call harmless to the figure. The time must come
// from the clock NoteVoices was given.
void RunReport::EndSounds(double now) {
  for (const LiveSound& s : liveSounds) longestSound = std::max(longestSound, now - s.since);
  liveSounds.clear();
}

// Fed once a frame with the updater's current state, it rebuilds the history of a patch from
// changes between calls. The finished counter has to be sampled at least once per package, since
// the size passed in belongs to one package: counts 0, 1, 2 with sizes 500 and 300 give 2 packages
// and 800 bytes.
void RunReport::NotePatchRun(const std::string& target, const std::string& reached, int finished,
                             std::int64_t packageSize) {
  // A target names an offered patch. The starting version is latched on the first such call and
  // left alone afterwards, because the version reached moves on while packages are applied.
  if (!target.empty()) {
    // The version reached in the frame before it began (this frame's when there was none).
    if (!patch.offered) patch.from = patch.reached.empty() ? reached : patch.reached;
    patch.offered = true;
    patch.target = target;
  }
  // Only the finished package's size is still current once its count has gone up.
  if (patch.offered && finished > patch.seenFinished) {
    // Adds the growth since the last call, not the counter itself, which may already have stood
    // above zero.
    patch.packages += finished - patch.seenFinished;
    patch.bytes += packageSize;
  }
  // Stored even when no patch is offered, so packages finished before the offer are not counted,
  // and a counter that falls back to 0 starts a new count: 2, 0, 1 adds one package for the last
  // step.
  patch.seenFinished = finished;
  // Has to be the last step: the code above reads patch.reached as the version of the previous
  // call when it latches the starting version.
  patch.reached = reached;
}

// Returns true in the one call that first sees the failure and false from then on, so a caller can
// act on it once. The flag and the reason are copied because the summary is built from the report
// and not from GameEnter. FinishReport calls it again to catch a failure of the last moments and
// ignores the result.
bool RunReport::NoteStartupFailure() {
  if (startupFailed) return false;
  const GameEnter* enter = GameEnter::Instance.get();
  if (!enter || !enter->startupFailed) return false;
  startupFailed = true;
  startupFailReason = enter->startupFailReason;
  return true;
}

bool RunReport::incomplete() const {
  using Why = engine::RunEnd::Why;
  // Tells a run that was cut short from one that went wrong: a frame or time bound ended it, no
  // error was reported, neither the start-up nor Main failed, and an offered patch had been
  // applied. A run that quit or stalled without being ok falls through to "failed" in Summary.
  return !ok() && errorCount == 0 && !startupFailed && !mainFailed && (!patch.offered || patchApplied()) &&
         (end.why == Why::FrameBound || end.why == Why::TimeBound);
}

std::string RunReport::EndReason() const {
  using Why = engine::RunEnd::Why;
  std::string why;
  // Stalled returns at once because its sentence already names the work waited for. The other
  // reasons leave the switch and may get that list appended, as in "the bound of 600 frames was
  // reached while waiting for a, b".
  switch (end.why) {
    case Why::Quit:
      why = startupFailed ? "the start-up failed" : "the game quit";
      break;
    case Why::FrameBound:
      why = "the bound of " + std::to_string(frameBound) + " frames was reached";
      break;
    case Why::TimeBound:
      why = "the bound of " + Figure("%g", secondsBound) + " s was reached";
      break;
    case Why::Stalled:
      return "outside work did not complete within the wait for it: " + Joined(end.waitingFor);
  }
  if (!end.waitingFor.empty()) why += " while waiting for " + Joined(end.waitingFor);
  return why;
}

// Builds the text top to bottom in a fixed order, each line behind "mmoclient: " and ended by a
// line break. It reads the report alone and asks no manager, so it also works when the game's
// objects are gone. Sections whose figures were not filled are left out, which is why a missing
// line means "did not happen" and a printed zero means "was looked at".
std::string RunReport::Summary() const {
  std::string s;
  // The first six characters of the seconds are kept, which cuts and does not round: 12.345678 is
  // shown as 12.345.
  s += "mmoclient: frames run: " + std::to_string(frames) + " (" + std::to_string(gameSeconds).substr(0, 6) +
       " s of game time)\n";
  // A fixed-clock run is set by its frame step, start time and seed, so the three stand together
  // on one line; a real-time run has the seed alone to tell.
  if (fixedClock) {
    const engine::DateTime start = engine::DateTime::FromUnixMilliseconds(startTimeMs);
    s += "mmoclient: clock: fixed, " + Figure("%g", frameTime) + " s a frame from " +
         start.ToString("yyyy-MM-dd HH:mm:ss") + " UTC; seed " + std::to_string(seed) + "\n";
  } else {
    s += "mmoclient: clock: real time; seed " + std::to_string(seed) + "\n";
  }
  s += "mmoclient: panels opened: " + Joined(panelsOpened) + "\n";
  // "not reached" is tested first, so an entry chunk that failed before Main was called reads as
  // not reached, with its error further down in the list of errors.
  s += std::string("mmoclient: lua Main: ") + (!mainRan ? "not reached" : mainFailed ? "ran with errors" : "ran") + "\n";
  if (startupFailed)
    s += "mmoclient: start-up: failed: " + (startupFailReason.empty() ? std::string("no reason given") : startupFailReason) + "\n";
  else
    s += std::string("mmoclient: start-up: ") + (startupComplete ? "complete (GameMain runs)" : "not complete") + "\n";
  s += "mmoclient: sounds: " + std::to_string(soundsPlayed) + " played, longest " + Figure("%.2f", longestSound) +
       " s\n";
  if (relaxVoices > 0 || stepVoices > 0)
    s += "mmoclient: role voices: relax " + std::to_string(relaxVoices) + ", footsteps " + std::to_string(stepVoices) + "\n";
  // With an offered patch the line reads like "patch: 1.0 → 1.2, 2 packages, 800 bytes, reloaded".
  // If it was not applied, the version reached is told instead, and whether the scripts were
  // reloaded nevertheless. Without an offer just the version of the resources is given.
  if (patch.offered) {
    const std::string figures = std::to_string(patch.packages) + (patch.packages == 1 ? " package, " : " packages, ") +
                                std::to_string(patch.bytes) + " bytes";
    s += "mmoclient: patch: " + patch.from + " \u2192 " + patch.target + ", " + figures +
         (patchApplied() ? ", reloaded"
                         : ", not applied (resources at " + patch.reached + (patch.reloaded ? ", reloaded)" : ")")) +
         "\n";
  } else {
    s += "mmoclient: patch: none offered, resources at " + (patch.reached.empty() ? std::string("unknown") : patch.reached) +
         "\n";
  }
  if (!patchNote.empty()) s += "mmoclient: patch note: " + patchNote + "\n";
  // A downloader that ran is told by its figures. Only if none ran does the listed flag matter,
  // and it then separates an earlier install from packages that were listed but not started.
  if (mini.ran)
    s += "mmoclient: mini client: " + std::to_string(mini.packages) + (mini.packages == 1 ? " package, " : " packages, ") +
         std::to_string(mini.bytes) + " bytes, " + (mini.done ? "installed, restart asked" : "not installed") + "\n";
  else if (mini.listed)
    s += std::string("mmoclient: mini client: ") + (mini.installedBefore ? "installed before" : "listed, not started") +
         "\n";
  // The panel's line rests on the last frame in which the panel was loaded. The wait panel has
  // three states: not opened, open, or opened and closed.
  if (mini.panel.shown) {
    const RunReport::MiniClient::Panel& p = mini.panel;
    char slider[16];
    std::snprintf(slider, sizeof slider, "%.2f", p.slider);
    s += "mmoclient: mini client panel: \"" + p.progress + "\", slider " + slider + ", unpack wait panel " +
         (!p.waitOpened ? "not opened" : p.waitClosed ? "opened and closed" : "open") + ", showcase " +
         std::to_string(p.professions) + " professions, profession " + std::to_string(p.selected) + " shows " +
         (p.picture.empty() ? std::string("no picture") : p.picture) + "\n";
  }
  if (!groundReport.empty()) s += "mmoclient: " + groundReport + "\n";
  if (!walkMapReport.empty()) s += "mmoclient: " + walkMapReport + "\n";
  if (!cameraPathReport.empty()) s += "mmoclient: " + cameraPathReport + "\n";
  // Empty entries are skipped one by one, so a script that logged the second line without the
  // first still has it shown.
  for (const std::string& r : serverClockReports)
    if (!r.empty()) s += "mmoclient: " + r + "\n";
  if (!rolesReport.empty()) s += "mmoclient: " + rolesReport + "\n";
  for (const std::string& r : sceneReports)
    if (!r.empty()) s += "mmoclient: " + r + "\n";
  // The width stands for "a picture was there"; the number of requests alone does not bring the
  // line up.
  if (headPictureWidth > 0)
    s += "mmoclient: head picture " + std::to_string(headPictureWidth) + " \u00d7 " + std::to_string(headPictureHeight) +
         ", " + std::to_string(headPictureFetches) + (headPictureFetches == 1 ? " request" : " requests") + "\n";
  if (!noteReport.empty()) s += "mmoclient: " + noteReport + "\n";
  for (const std::string& line : overlayLines) s += "mmoclient: overlay: " + line + "\n";
  // Tied to the updater having been asked for. The stored version is printed even if it is empty,
  // as "none", because a finished update is expected to leave one.
  if (packagesAsked) {
    s += std::string("mmoclient: resource packages: ") + (packagesDone ? "done" : "not finished") + "\n";
    for (const std::string& p : packageStates) s += "mmoclient:   " + p + "\n";
    s += "mmoclient:   stored FixVersion: " + (storedFixVersion.empty() ? std::string("none") : storedFixVersion) + "\n";
  }
  if (rolesStarted > 0) s += "mmoclient: " + RoleLoads(*this) + "\n";
  if (!loadingVersionLabel.empty()) s += "mmoclient: loading screen version label: \"" + loadingVersionLabel + "\"\n";
  if (!verticalMsgLabels.empty()) s += "mmoclient: VerticalMsg labels: " + Joined(verticalMsgLabels) + "\n";
  // Zero rows is a result worth printing, so a negative value marks that no table was read. The
  // head-display line below uses the same convention.
  if (buffRows >= 0) s += "mmoclient: buffs: " + std::to_string(buffRows) + " rows\n";
  if (headDisplaysRegistered >= 0)
    s += "mmoclient: head displays: " + std::to_string(headDisplaysRegistered) + " registered, " +
         std::to_string(headDisplaysVisible) + " visible, " + std::to_string(headDisplaysBuilt) + " built, at most " +
         std::to_string(headDisplayMostRebuilds) + " rebuilds a frame\n";
  s += headTexts.Lines();
  s += bubbles.Lines();
  s += hudPopups.Lines();
  if (!mainPlayerState.empty())
    s += "mmoclient: main player: load state " + mainPlayerState + ", " +
         Plural(mainPlayerParts, "part", "parts") + " bound, " +
         Plural(mainPlayerTicks, "visibility tick", "visibility ticks") + " run\n";
  // Gives the sequence of animation rows, for instance "1 5 1", not a set, so repeated rows are to
  // be expected.
  if (!mainPlayerAnimationRows.empty()) {
    std::string rows;
    for (int row : mainPlayerAnimationRows) rows += (rows.empty() ? "" : " ") + std::to_string(row);
    s += "mmoclient: animation: main player states " + rows + "\n";
  }
  // One of the two halves is enough for the line; the empty half reads "none".
  if (!monsterRelax.empty() || !clipEventCalls.empty()) {
    std::string calls;
    for (const std::string& c : clipEventCalls) calls += (calls.empty() ? "" : " ") + c;
    s += "mmoclient: monsters: " + Joined(monsterRelax) + ", events " + (calls.empty() ? "none" : calls) + "\n";
  }
  if (!combatReport.empty()) {
    // The scripts' line: "damages <n> to OnBattleDamage, riders seated <s>, off <o>".
    const std::size_t riders = combatReport.find(", riders");
    // The scripts' figures are woven into the client's own: the part before ", riders" goes after
    // the hits and the rest behind the buffs. "damages 4 to OnBattleDamage, riders seated 2, off
    // 1" is split into "damages 4 to OnBattleDamage" and ", riders seated 2, off 1". Without ",
    // riders", riders is npos, so the first substr takes the whole text and the second is skipped,
    // since substr at npos would throw.
    s += "mmoclient: combat: skills played " + std::to_string(combat.skills) + ", hits shown " +
         std::to_string(combat.hits) + ", " + combatReport.substr(0, riders) + ", buffs begun " +
         std::to_string(combat.buffsBegun) + " ended " + std::to_string(combat.buffsEnded) +
         (riders == std::string::npos ? std::string() : combatReport.substr(riders)) + "\n";
  }
  if (!skillActions.playedByTiming.empty()) {
    std::string played;
    // Pairs of timing number and count: 3 plays at timing 1 and 5 at timing 2 read "1:3 2:5".
    for (const auto& [timing, count] : skillActions.playedByTiming)
      played += (played.empty() ? "" : " ") + std::to_string(timing) + ":" + std::to_string(count);
    s += "mmoclient: skill actions: played " + played + " by timing, events started " +
         std::to_string(skillActions.eventsStarted) + " ended " + std::to_string(skillActions.eventsEnded) +
         ", damage shown " + std::to_string(skillActions.damageShown) + ", sounds started " +
         std::to_string(skillActions.soundsStarted) + " refused " + std::to_string(skillActions.soundsRefused) + "\n";
  }
  if (skillEffects.requested > 0 || skillEffects.warnings > 0) {
    const SkillEffects& e = skillEffects;
    s += "mmoclient: skill effects: requested " + std::to_string(e.requested) + ", shown " + std::to_string(e.shown) +
         ", returned " + std::to_string(e.returned) + ", live at end " + std::to_string(e.liveAtEnd) +
         "; projectiles " + std::to_string(e.projectiles) + " hits " + std::to_string(e.hits) + "; warnings " +
         std::to_string(e.warnings) + "\n";
  }
  // A pet in use or a used seat brings the line up. The pet half reads "resting" for a follow
  // count of 0, also when the line is there because of the seats.
  if (mounts.anyPet || mounts.seated > 0 || mounts.off > 0) {
    s += "mmoclient: pet: " + std::string(mounts.followed > 0 ? "followed" : "resting") + ", jumped " +
         std::to_string(mounts.jumped) + "; mount: seated " + std::to_string(mounts.seated) + ", off " +
         std::to_string(mounts.off) + "\n";
  }
  if (autoMove.legs > 0) {
    s += "mmoclient: auto-move: legs " + std::to_string(autoMove.legs) + ", points " + std::to_string(autoMove.points) +
         ", arrived " + (autoMove.arrived ? "true" : "false") + "\n";
  }
  if (motion.any) {
    // The format fixes the field types: %ld needs long counters and %.2f or %.3f floating-point
    // values, so a changed type in the struct has to be changed here too. A text over 319
    // characters would be cut and lose its line break, so the buffer has to grow with the format.
    char text[320];
    std::snprintf(text, sizeof text,
                  "mmoclient: main player motion: moved %.2f, reports walk %ld fly %ld fall %ld landed %ld force %ld, "
                  "jumps %ld, stops %ld; last reported at (%.3f, %.3f, %.3f)\n",
                  motion.moved, motion.walk, motion.fly, motion.fall, motion.landed, motion.force, motion.jumps,
                  motion.stops, motion.x, motion.y, motion.z);
    s += text;
  }
  // Printed when at least one replay controller was in use at the end, even if it dispatched no
  // records. The types behind the format are bound as in the motion line above.
  if (replay.players + replay.monsters > 0) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "mmoclient: replay: players %ld monsters %ld, records dispatched %ld, late flushes %ld, chain hops %ld, "
                  "largest lag %.2f\n",
                  replay.players, replay.monsters, replay.dispatched, replay.lateFlushes, replay.chainHops,
                  replay.largestLag);
    s += text;
  }
  // The address is filled by NoteConnection once an attempt was made, so a run that stayed offline
  // shows none of the lines of this block, not even "not logged in".
  if (!connection.address.empty()) {
    const Connection& c = connection;
    s += "mmoclient: connection: " + c.address + ", " + std::to_string(c.attempts) + " attempts, " +
         std::to_string(c.connects) + " made, state " + c.state + "\n";
    s += "mmoclient: login: " + (loginReport.empty() ? std::string("not logged in") : loginReport) + "\n";
    s += "mmoclient: heartbeats: " + std::to_string(c.heartBeatsSent) + " sent, " +
         std::to_string(c.heartBeatsAnswered) + " answered, NetDelay " + Figure("%.3f", c.netDelay) + " s\n";
    s += "mmoclient: server clock offset: " +
         (c.clockSet ? Figure("%+.3f", c.clockOffset) + " s from the device clock" : std::string("not set")) + "\n";
    s += "mmoclient: messages: " + (c.messages.empty() ? std::string("none") : c.messages) + "\n";
    // The first connection is not a reconnect: 3 connects give 2 reconnects. The max keeps a run
    // whose attempts all failed at 0 instead of -1.
    s += "mmoclient: disconnects: " + std::to_string(c.disconnects) + ", reconnects: " +
         std::to_string(std::max(0, c.connects - 1)) + "\n";
  }
  if (!redPointReport.empty()) s += "mmoclient: " + redPointReport + "\n";
  if (!questReport.empty()) s += "mmoclient: " + questReport + "\n";
  if (!battleReport.empty()) s += "mmoclient: " + battleReport + "\n";
  if (!hitTestReport.empty()) s += "mmoclient: " + hitTestReport + "\n";
  if (weaponStagesShown > 0)
    s += "mmoclient: weapon stages: shown " + std::to_string(weaponStagesShown) + ", bullet effects " +
         std::to_string(weaponBulletEffects) + "\n";
  if (!selectionReport.empty()) s += "mmoclient: " + selectionReport + "\n";
  if (!vehicleReport.empty()) s += "mmoclient: " + vehicleReport + "\n";
  if (!areaMapReport.empty()) s += "mmoclient: " + areaMapReport + "\n";
  if (!pathRecorderReport.empty()) s += "mmoclient: " + pathRecorderReport + "\n";
  if (!starChestReport.empty()) s += "mmoclient: " + starChestReport + "\n";
  // The movie and the task action share one line. Either may be there alone; a task action without
  // a movie gives "movie: none; task action ...". An id of 0 stands for no task action.
  if (!movieReport.empty() || taskActions.id != 0) {
    std::string line = movieReport.empty() ? std::string("movie: none") : movieReport;
    if (taskActions.id != 0)
      line += "; task action " + std::to_string(taskActions.id) + ": " + Plural(taskActions.started, "action", "actions") +
              (taskActions.locked ? ", locked" : ", unlocked");
    s += "mmoclient: " + line + "\n";
  }
  if (!cutsceneReport.empty()) s += "mmoclient: " + cutsceneReport + "\n";
  if (!inputReport.empty()) s += "mmoclient: " + inputReport + "\n";
  if (!fishingReport.empty()) s += "mmoclient: " + fishingReport + "\n";
  if (skillRanges > 0 || groundWarnings > 0 || roleRings > 0)
    s += "mmoclient: skill ranges: " + std::to_string(skillRanges) + " added; warnings: " + std::to_string(groundWarnings) +
         " on the ground, " + std::to_string(roleRings) + " around roles\n";
  // Also printed with no label at all when ranges were added, since the ranges' entered, left and
  // removed counts are told here and not on the line above.
  if (labelsSingle + labelsDouble > 0 || skillRanges > 0)
    s += "mmoclient: damage labels: shown " + std::to_string(labelsSingle + labelsDouble) + " (single " +
         std::to_string(labelsSingle) + ", double " + std::to_string(labelsDouble) + "), ranges entered " +
         std::to_string(rangesEntered) + " left " + std::to_string(rangesLeft) + " removed " +
         std::to_string(rangesRemoved) + ", monsters dead " + std::to_string(monstersDead) + "\n";
  if (!scrollReport.empty()) s += "mmoclient: " + scrollReport + "\n";
  if (!dragDropReport.empty()) s += "mmoclient: " + dragDropReport + "\n";
  if (!tooltipReport.empty()) s += "mmoclient: " + tooltipReport + "\n";
  if (!controlsReport.empty()) s += "mmoclient: " + controlsReport + "\n";
  if (!richTextReport.empty()) s += "mmoclient: " + richTextReport + "\n";
  if (!tableReport.empty()) s += "mmoclient: " + tableReport + "\n";
  if (!uiEffectReport.empty()) s += "mmoclient: " + uiEffectReport + "\n";
  if (!newMailReport.empty()) s += "mmoclient: " + newMailReport + "\n";
  if (!previewReport.empty()) s += "mmoclient: " + previewReport + "\n";
  if (!miniMapReport.empty()) s += "mmoclient: " + miniMapReport + "\n";
  if (!carouselReport.empty()) s += "mmoclient: " + carouselReport + "\n";
  if (!statusPanelReport.empty()) s += "mmoclient: " + statusPanelReport + "\n";
  // Without this flag the block's figures were not filled, NoteSettings having returned early. A
  // level of 0 or below reads "none".
  if (settings.applied) {
    s += "mmoclient: settings: first-run level " + (settings.level > 0 ? std::to_string(settings.level) : std::string("none")) +
         ", resolution " + std::to_string(settings.width) + " \u00d7 " + std::to_string(settings.height) + ", effect cap " +
         std::to_string(settings.effectCap) + ", fps " + std::to_string(settings.fps) + "; path mesh " +
         Plural(settings.pathArrows, "arrow", "arrows") + "\n";
  }
  // Depends on the panel's name being noted while it was open. Equal counts are joined, as in
  // "begun and ended once"; 2 against 1 reads "begun 2 times, ended once", which shows a blur that
  // was still on.
  if (std::find(panelsOpened.begin(), panelsOpened.end(), kAimPanel) != panelsOpened.end()) {
    s += "mmoclient: UIFirstPerson: opened, blur " +
         (aimBlurBegun == aimBlurEnded ? "begun and ended " + TimesText(aimBlurBegun)
                                       : "begun " + TimesText(aimBlurBegun) + ", ended " + TimesText(aimBlurEnded)) +
         "\n";
  }
  if (imageEffects.hooks > 0)
    s += "mmoclient: image effects: hooks " + std::to_string(imageEffects.hooks) + " frames, blits " +
         std::to_string(imageEffects.blits) + ", temporaries " +
         (imageEffects.unbalancedHooks == 0 ? std::string("balanced")
                                            : "not given back in " + std::to_string(imageEffects.unbalancedHooks) + " hooks") +
         ", quest blur drawn " + Figure("%.1f", imageEffects.questBlurSeconds) + " s\n";
  // The effect pool alone is enough for this line, so the icon details are added only when icons
  // flew. The start times are relative to the first icon, which therefore reads 0.00.
  if (effects.icons > 0 || effects.pool) {
    std::string starts;
    for (float t : effects.iconStarts) starts += (starts.empty() ? "" : ", ") + Figure("%.2f", t);
    s += "mmoclient: item fly: " + std::to_string(effects.icons) + " icons";
    if (effects.icons > 0)
      s += ", started " + starts + " s, " + std::to_string(effects.arrived) + " arrived, last at " +
           Figure("%.2f", effects.lastArrival) + " s";
    // The four counters come in the order NoteEffects stored them; the text gives them no names,
    // so that order is all that tells them apart.
    s += "; effects: lent " + std::to_string(effects.lent) + ", reused " + std::to_string(effects.reused) +
         ", released " + std::to_string(effects.released) + ", peak effectCount " +
         std::to_string(effects.peakEffectCount) + ", counters at the end " + std::to_string(effects.counters[0]) +
         " " + std::to_string(effects.counters[1]) + " " + std::to_string(effects.counters[2]) + " " +
         std::to_string(effects.counters[3]) + "\n";
  }
  if (camera.exists)
    s += "mmoclient: camera: following " + std::to_string(camera.following) + ", yaw " + Figure("%.2f", camera.yaw) +
         ", pitch " + Figure("%.2f", camera.pitch) + ", distance " + Figure("%.2f", camera.distance) + ", pulled in " +
         std::to_string(camera.pulledIn) + " frames, shakes " + std::to_string(camera.shakes) + "\n";
  if (sound.exists)
    s += "mmoclient: music: " + (sound.music.empty() ? std::string("none") : sound.music) + " state " + sound.state +
         " volume " + Figure("%.2f", sound.volume) + "; one-shots " + std::to_string(sound.oneShots) +
         "; skill sounds started " + std::to_string(sound.skillStarted) + " refused " +
         std::to_string(sound.skillRefused) + "; videos: " + (sound.videos.empty() ? std::string("none") : Joined(sound.videos)) +
         "\n";
  // Printed even at 0, so a run without errors says so. With 12 errors of which 10 were kept, ten
  // first lines follow and then "... and 2 more".
  s += "mmoclient: errors reported: " + std::to_string(errorCount) + "\n";
  for (const std::string& e : errors) s += "mmoclient:   " + e + "\n";
  if (errorCount > errors.size()) s += "mmoclient:   ... and " + std::to_string(errorCount - errors.size()) + " more\n";
  // Same scheme as the errors: the full count, the kept texts, then the number left out.
  s += "mmoclient: java calls: " + std::to_string(javaCallCount) + "\n";
  for (const std::string& c : javaCalls) s += "mmoclient:   " + c + "\n";
  if (javaCallCount > javaCalls.size())
    s += "mmoclient:   ... and " + std::to_string(javaCallCount - javaCalls.size()) + " more\n";
  s += std::string("mmoclient: voice: ") + (voiceInitialised ? "initialised" : "not initialised") + "\n";
  if (!javaCallsByMember.empty()) {
    s += "mmoclient: java calls by class and member:\n";
    for (const std::string& m : javaCallsByMember) s += "mmoclient:   " + m + "\n";
  }
  s += "mmoclient: java object messages delivered: " + std::to_string(javaMessagesDelivered) + "\n";
  s += "mmoclient: idle dimming: " +
       (dims == 0 ? std::string("never dimmed")
                  : "dimmed " + TimesText(dims) + " (brightness " + Figure("%g", dimmedFrom) + " to " +
                        Figure("%g", dimmedTo) + "), woken " + TimesText(wakes)) +
       "\n";
  s += "mmoclient: shared pictures: " + Joined(sharedPictures) + "\n";
  if (!voiceChat.empty()) s += "mmoclient: voice chat: " + voiceChat + "\n";
  s += "mmoclient: clip events: " + std::to_string(clipEvents) + " in " + Figure("%.1f", clipEventSeconds) + " s\n";
  s += "mmoclient: post hooks: " + std::to_string(postHookBlits) + " blits, " +
       (temporariesOut == 0 ? std::string("temporaries balanced")
                            : std::to_string(temporariesOut) + " temporaries out") + "\n";
  // A screenshot that was asked for but has no bytes is told as not written, so the line is
  // missing only when none was asked for.
  if (screenshotAsked)
    s += screenshotBytes == 0 ? std::string("mmoclient: screenshot: not written\n")
                              : "mmoclient: screenshot: " + std::to_string(screenshotWidth) + " \u00d7 " +
                                    std::to_string(screenshotHeight) + " PNG, " + std::to_string(screenshotBytes) +
                                    " bytes, " + std::to_string(screenshotDraws) + " draws painted\n";
  s += "mmoclient: run ended: " + EndReason() + "\n";
  // The one line that measures the machine rather than the run.
  if (end.machineSeconds > 0) {
    // 600 frames and 20 s of game time done in 2 s of machine time give 300 frames per second and
    // 10.0 s a second. The check for a positive time also guards both divisions.
    s += "mmoclient: speed: " + Figure("%.0f", static_cast<double>(end.frames) / end.machineSeconds) +
         " frames per second of real time (" + Figure("%.1f", gameSeconds / end.machineSeconds) +
         " s of game time a second)\n";
  }
  // The success test comes first, so incomplete() decides only between the two ways of not
  // succeeding.
  s += std::string("mmoclient: result: ") +
       (ok() ? "ok" : incomplete() ? "incomplete (a bound came before the start-up completed)" : "failed") + "\n";
  return s;
}

// The level is a threshold: Info prints everything, Warning drops plain log messages, Error drops
// warnings too. Error kinds fall into the default and are printed at every level.
bool ShouldPrint(ClientLogLevel level, engine::LogType type) {
  switch (type) {
    case engine::LogType::Log:
      return level == ClientLogLevel::Info;
    case engine::LogType::Warning:
      return level != ClientLogLevel::Error;
    default:
      return true;
  }
}

// Runs before the report can be relied on, since BuildFirstScene sets it after adding the
// component. That is why the hook looks the pointer up at each call instead of capturing it. The
// report is owned by the caller and has to outlive the monitor.
void RunMonitor::Awake() {
  engine::Object::DontDestroyOnLoad(gameObject());
  // The voices are traced in the render step, after the frame's mixer step.
  engine::Engine& e = engine::Engine::Require();
  // The hook is not removed here, so it holds a Ref and not a bare pointer, and it does nothing
  // once that Ref yields null.
  e.hooks.render.push_back([self = engine::Ref<RunMonitor>(this)] {
    RunMonitor* m = self.get();
    const engine::TimeState& t = engine::Engine::Require().time;
    if (!m || !m->report) return;
    // The unscaled clock keeps sound lengths right while the game's time is slowed or paused.
    // FinishReport closes the remaining sounds with the same clock.
    m->report->NoteVoices(engine::Audio::Voices(), t.unscaledTime, t.unscaledDeltaTime);
    // After the cameras' step: the blits of this frame's post-processing hooks.
    for (const engine::PostHookRecord& hook : engine::CurrentRenderLog().postHooks)
      m->report->postHookBlits += hook.blitCount;
  });
}

namespace {

// Polls the list of panels, so a panel that opens and closes again between two polls is not seen.
// Entries whose panel is gone or has no table row are passed over, as the name comes from that
// row.
void NoteOpenPanels(RunReport& report) {
  UIManager* ui = UIManager::Instance.get();
  if (!ui) return;
  for (const UIManager::PanelEntry& e : ui->AllPanel) {
    const UIPanelBase* panel = e.panel.get();
    if (panel && panel->Tab) report.NotePanel(panel->Tab->Name);
  }
}

// The sample list's title effect: its materials' queue, the queues of the draw call it is bound
// behind and of the draw call after it, and its clip.
void NoteUiEffect(RunReport& report) {
  UIManager* ui = UIManager::Instance.get();
  UIPanelBase* panel = ui ? ui->GetPanel("SampleList") : nullptr;
  UIEffectBinder* binder = panel ? panel->gameObject()->GetComponentInChildren<UIEffectBinder>(true) : nullptr;
  const toolkit::UIWidget* widget = binder ? binder->CurParentWidget.get() : nullptr;
  const toolkit::UIPanel* owner = binder ? binder->parentPanel.get() : nullptr;
  // Needs the whole chain from the sample panel to a widget that already has a draw call. If a
  // link is missing the report stays as it was, and an empty one leaves its line out of the
  // summary.
  if (!widget || !owner || binder->comList.empty() || !widget->drawCall()) return;
  engine::Renderer* renderer = binder->comList.front().get();
  engine::Material* material = renderer && renderer->materialCount() > 0 ? renderer->materialAt(0) : nullptr;
  const auto& calls = owner->drawCalls();
  auto at = std::find_if(calls.begin(), calls.end(), [&](const auto& dc) { return dc.get() == widget->drawCall(); });
  // The draw call after the widget's is needed as the upper figure, so an effect bound behind the
  // last draw call gives no line.
  if (!material || at == calls.end() || at + 1 == calls.end()) return;
  const engine::Vector4 c = binder->Clip;
  // Two of the four components are enough to recognise an open clip: x at or below -kUnbounded and
  // y at or above kUnbounded. It is then told as "none" instead of as very large numbers.
  const bool unbounded = c.x <= -UIEffectBinder::kUnbounded && c.y >= UIEffectBinder::kUnbounded;
  const std::string clip = unbounded ? "none"
                                     : "(" + Figure("%.2f", c.x) + ", " + Figure("%.2f", c.y) + ", " +
                                           Figure("%.2f", c.z) + ", " + Figure("%.2f", c.w) + ")";
  // Gives a line like "ui effect: queue 3003 between 3002 and 3004, clip none", in which the first
  // number should be read against the other two. The figures are taken at the end of the run.
  report.uiEffectReport = "ui effect: queue " + std::to_string(material->renderQueue()) + " between " +
                          std::to_string((*at)->renderQueue) + " and " + std::to_string((*(at + 1))->renderQueue) +
                          ", clip " + clip;
}

void NoteVerticalMsgLabels(RunReport& report) {
  UIManager* ui = UIManager::Instance.get();
  UIPanelBase* panel = ui ? ui->GetPanel("VerticalMsg") : nullptr;
  if (!panel) return;
  // The list is built anew, so a repeated call does not double the labels. It is cleared after the
  // panel was found; without the panel an earlier list stays.
  report.verticalMsgLabels.clear();
  // The toasts' labels are the toasts line's.
  const VerticalMsgManager* toasts = panel->gameObject()->GetComponentInChildren<VerticalMsgManager>(true);
  // A label may be held by the manager in three places: go_msg, the entries of li_label, and
  // labelPool. All three are compared by object, since a toast label left out here would turn up
  // among the panel's own labels. With no toast manager nothing counts as a toast.
  const auto isToast = [toasts](const engine::GameObject* go) {
    if (!toasts) return false;
    if (toasts->go_msg == go) return true;
    for (const VerticalMsgManager::showlabel& l : toasts->li_label)
      if (l.go == go) return true;
    return std::any_of(toasts->labelPool.begin(), toasts->labelPool.end(), [go](const auto& r) { return r == go; });
  };
  for (const toolkit::UILabel* label : panel->gameObject()->GetComponentsInChildren<toolkit::UILabel>(true))
    if (!isToast(label->gameObject()))
      report.verticalMsgLabels.push_back(label->gameObject()->name() + " \"" + label->text() + "\"");
}

void NoteLoadingVersion(RunReport& report) {
  const LoadingPanel* loading = LoadingPanel::Instance.value().get();
  const toolkit::UILabel* label = loading ? loading->versionLabel.get() : nullptr;
  // Only a non-empty text is taken, so the last version shown survives after the loading panel is
  // gone or its label has been emptied.
  if (label && !label->text().empty()) report.loadingVersionLabel = label->text();
}

// The switch has no default, which lets a compiler warn when a state is added; a value outside the
// listed ones gives "?".
const char* StateName(SocketState s) {
  switch (s) {
    case SocketState::None: return "None";
    case SocketState::Connectting: return "Connectting";
    case SocketState::Connected: return "Connected";
  }
  return "?";
}

void NoteConnection(RunReport& report) {
  auto* slot = engine::Services::Current().Find<std::shared_ptr<NetWorkManager>>();
  const NetWorkManager* net = slot ? slot->get() : nullptr;
  // Without an attempt the address stays empty, and Summary takes that as "no connection to tell
  // about".
  if (!net || net->attempts() == 0) return;
  RunReport::Connection& c = report.connection;
  c.address = net->Ip + ":" + std::to_string(net->Port);
  c.state = StateName(net->CurState());
  c.attempts = net->attempts();
  c.connects = net->connects();
  c.disconnects = net->disconnects();
  c.heartBeatsSent = net->heartBeatsSent();
  c.heartBeatsAnswered = net->heartBeatsAnswered();
  c.netDelay = net->NetDelay;
  const double server = net->SeverTime();
  // The server's time is in seconds since 1970, so a real one is far above a million; a smaller
  // value is taken as a clock that was not set. The offset is still computed below, but Summary
  // prints it only with this flag.
  c.clockSet = server > 1e6;
  // Ticks are 100 ns long, ten million to the second, so this is the device's time in seconds
  // since 1970, in the same unit as the server's.
  const double device =
      static_cast<double>(engine::DateTime::UtcNow().Ticks() - engine::DateTime::UnixEpochTicks) / 1e7;
  // Positive when the server is ahead: 1735689602.5 against 1735689600 gives +2.500.
  c.clockOffset = server - device;
  // Copied into an ordered map so that the ids come out ascending and two summaries can be
  // compared, whatever order the tallies are kept in.
  std::map<int32_t, NetWorkManager::Tally> byId(net->tallies().begin(), net->tallies().end());
  c.messages.clear();
  for (const auto& [id, t] : byId) {
    if (!c.messages.empty()) c.messages += "; ";
    c.messages += "id " + std::to_string(id) + ": " + std::to_string(t.handled) + " handled";
    // Zero counts are left out, so a plain entry reads "id 7: 3 handled" and the extra words point
    // to something unusual.
    if (t.unregistered) c.messages += ", " + std::to_string(t.unregistered) + " unregistered";
    if (t.errors) c.messages += ", " + std::to_string(t.errors) + " errors";
  }
}

// The downloader goes with the objects when the game quits at its restart dialog: it is read
// after every frame.
void NoteMiniClient(RunReport& report) {
  const MiniClientDownLoader* d = MiniClientDownLoader::Instance.get();
  // Returning without touching the report keeps the figures of the last frame in which the
  // downloader existed.
  if (!d) return;
  report.mini.ran = true;
  report.mini.packages = static_cast<int>(d->PackageList.size());
  report.mini.bytes = d->AllSize;
  report.mini.done = d->State == DownLoadState::Done;
}

// The mini client's panel, read after every frame while it exists.
void NoteMiniClientPanel(RunReport& report) {
  const UICSRoleMicroPanel* panel = UICSRoleMicroPanel::Instance.get();
  // Until LoadOver is set the panel's parts are not read, and after it is gone the last values
  // stay.
  if (!panel || !panel->LoadOver) return;
  RunReport::MiniClient::Panel& p = report.mini.panel;
  p.shown = true;
  if (const toolkit::UILabel* line = panel->downloadSpeedLabel.get()) p.progress = line->text();
  if (const toolkit::UIProgressBar* slider = panel->downloadSlider.get()) p.slider = slider->value();
  const UIManager* ui = UIManager::Instance.get();
  // The wait panel is taken as opened from the download-finished flag, and as closed when that
  // flag is set but the panel manager no longer has it open. Without the first half, a panel that
  // was not opened yet would read as closed.
  p.waitOpened = panel->downloadFinishFlag;
  p.waitClosed = p.waitOpened && ui && !ui->IsPanelOpen(UICSRoleMicroPanel::kWaitPanel);
  p.professions = 0;
  // Adds 1 for each item that has a table row, so professions without one are not counted. The sum
  // starts from 0 each frame because this runs repeatedly.
  for (const auto& [profession, item] : panel->itemDic) p.professions += item->tab != nullptr;
  p.selected = MicroRoleItem::SelectedIndex();
  // Cleared first, so that a selection without an item, a picture or a texture does not keep the
  // name of the one chosen before.
  p.picture.clear();
  auto it = panel->itemDic.find(p.selected);
  if (it != panel->itemDic.end())
    if (const toolkit::UITexture* pic = it->second->rolePic.get())
      if (const engine::Texture* t = pic->mainTexture()) p.picture = t->name();
}

// The pooled role that is the main player, when there is one.
void NoteHeadDisplays(RunReport& report) {
  const HeadNameManager* manager = HeadNameManager::Instance.get();
  if (!manager) return;
  // Counts the entries of the map, including those whose display is gone; the loop below skips
  // such entries, so visible and built may both stay below this number.
  report.headDisplaysRegistered = static_cast<long>(manager->allHeadName.size());
  // Reset before the loop adds to them. Without a manager the function has returned by now and the
  // three counts keep their earlier values.
  report.headDisplaysVisible = report.headDisplaysBuilt = 0;
  for (const auto& [id, ref] : manager->allHeadName) {
    const HeadName* display = ref.get();
    if (!display) continue;
    report.headDisplaysVisible += display->IsHeadNameVisible() ? 1 : 0;
    report.headDisplaysBuilt += display->BuildCount > 0 ? 1 : 0;
  }
  report.headDisplayMostRebuilds = manager->MostRebuildsInAFrame;
}

void NoteMainPlayer(RunReport& report) {
  const RoleObjectPool* pool = RoleObjectPool::Instance.get();
  if (!pool) return;
  // Entries stay in the pool after a role is released, so inUse is checked before the role is
  // looked at. The search ends at the first main player.
  for (const RoleObjectPool::Entry& e : pool->RolePool) {
    const auto* ro = e.inUse ? dynamic_cast<const RoleObject*>(e.role.get()) : nullptr;
    if (!ro || !ro->IsMainPlayer) continue;
    // Indexed by the value of IsLoading, so the names have to follow that enum's order and cover
    // its values; a state added there needs its name here.
    static constexpr const char* kStates[] = {"None", "Create", "Tab", "Body", "Models", "FinishAnim", "Finish"};
    report.mainPlayerState = kStates[static_cast<int>(ro->IsLoading)];
    report.mainPlayerParts = static_cast<long>(ro->AllSkinMeshRender.size() + ro->AllMeshRender.size());
    report.mainPlayerTicks = static_cast<long>(ro->VisibilityTicks());
    return;
  }
}

// The monsters and NPCs in a pose with relax clips, and the relax clips their controllers played.
void NoteMonsterRelax(RunReport& report) {
  report.monsterRelax.clear();
  const RoleObjectPool* pool = RoleObjectPool::Instance.get();
  if (!pool) return;
  for (const RoleObjectPool::Entry& e : pool->RolePool) {
    const auto* ro = e.inUse ? dynamic_cast<const RoleObject*>(e.role.get()) : nullptr;
    const auto* controller = ro ? dynamic_cast<const AnimationControllerMonster*>(ro->AnimationController.get()) : nullptr;
    // Only roles put into a numbered pose count, and numbers start at 1. A role of table id 1001
    // whose controller played three clips gives "1001 relax 3".
    if (!controller || ro->MonsterAnimStateId < 1) continue;
    report.monsterRelax.push_back(std::to_string(ro->GetTabId()) + " relax " +
                                  std::to_string(controller->RelaxClipsPlayed()));
  }
}

// What the roles' skill-action players were asked to play, by timing.
void NoteCombat(RunReport& report) {
  // Set back to zero first, since the loop adds up. The counts sit in the players of the roles, so
  // only roles in use when this runs are included, while NoteSkillActions reads counters kept for
  // the run.
  report.combat = {};
  const RoleObjectPool* pool = RoleObjectPool::Instance.get();
  if (!pool) return;
  // `SkillActionEventTime`: cast, use and delay (own and on a target), hit, buff begin and end.
  constexpr int32_t kSkillTimings[] = {1, 2, 8, 9, 11, 12};
  // Hits and buffs have fields of their own and are therefore left out of the timings summed as
  // skills; adding one there would count its plays twice.
  constexpr int32_t kHit = 4, kBuffBegin = 6, kBuffEnd = 7;
  for (const RoleObjectPool::Entry& e : pool->RolePool) {
    const auto* ro = e.inUse ? dynamic_cast<const RoleObject*>(e.role.get()) : nullptr;
    if (!ro || !ro->ActionPlayer) continue;
    for (int32_t timing : kSkillTimings) report.combat.skills += ro->ActionPlayer->PlayedCount(timing);
    report.combat.hits += ro->ActionPlayer->PlayedCount(kHit);
    report.combat.buffsBegun += ro->ActionPlayer->PlayedCount(kBuffBegin);
    report.combat.buffsEnded += ro->ActionPlayer->PlayedCount(kBuffEnd);
  }
}

// What the run's skill actions played, started, ended, showed and sounded.
void NoteSkillActions(RunReport& report) {
  // Reset because playedByTiming is appended to; a second call would otherwise repeat its pairs.
  report.skillActions = {};
  const SkillActionStats& stats = SkillActionStats::Current();
  // Timings without a play are dropped, which keeps the line short and leaves the list empty when
  // nothing was played, so that Summary omits it.
  for (int timing = 0; timing < kSkillActionTimingCount; ++timing)
    if (const int64_t n = stats.played[static_cast<std::size_t>(timing)]) report.skillActions.playedByTiming.emplace_back(timing, n);
  report.skillActions.eventsStarted = stats.eventsStarted;
  report.skillActions.eventsEnded = stats.eventsEnded;
  report.skillActions.damageShown = stats.damageShown;
  report.skillActions.soundsStarted = stats.soundsStarted;
  report.skillActions.soundsRefused = stats.soundsRefused;
}

// The effect instances the skill events asked for and gave back, the projectiles' flights and the
// ground warnings shown.
void NoteSkillEffects(RunReport& report) {
  RunReport::SkillEffects& e = report.skillEffects;
  const SkillActionStats& stats = SkillActionStats::Current();
  const FireBall::Flights& flights = FireBall::Record.value();
  e.requested = static_cast<long>(stats.effectsRequested);
  e.shown = static_cast<long>(stats.effectsShown);
  // Effects come back by two ways, from the skill events and from the projectiles' flights, and
  // neither counter includes the other's. Both are needed to set the figure against the number
  // requested.
  e.returned = static_cast<long>(stats.effectsReturned + flights.returned);
  const EffectManager* pool = EffectManager::Instance.get();
  // This is the effect pool's own count, so it may include effects that skill events did not ask
  // for.
  e.liveAtEnd = pool ? pool->effectCount : 0;
  e.projectiles = static_cast<long>(stats.fireBallsLaunched);
  e.hits = static_cast<long>(flights.hits);
  e.warnings = static_cast<long>(SkillWarningManager::Record.value().shown);
}

// The guard pets in use and the seats of the multi-seat mounts.
void NoteMounts(RunReport& report) {
  report.mounts = {};
  const RoleObjectPool* pool = RoleObjectPool::Instance.get();
  if (!pool) return;
  // Pets have a pool of their own; a pet in use that has not moved still sets anyPet, so the line
  // is printed and reads "resting".
  for (const RoleObjectPool::Entry& e : pool->PetPool) {
    const auto* pet = e.inUse ? dynamic_cast<const PetObject*>(e.role.get()) : nullptr;
    if (!pet) continue;
    report.mounts.anyPet = true;
    report.mounts.followed += pet->FollowCount;
    report.mounts.jumped += pet->JumpCount;
  }
  for (const RoleObjectPool::Entry& e : pool->RolePool) {
    const auto* ro = e.inUse ? dynamic_cast<const RoleObject*>(e.role.get()) : nullptr;
    // Only roles with a seat component add to the counts; the others give null and are skipped.
    const CMultiplayerHorse* seat = ro ? ro->MultiplayerHorseComponent() : nullptr;
    if (!seat) continue;
    report.mounts.seated += seat->SeatedCount;
    report.mounts.off += seat->OffCount;
  }
}

// The skill ranges and damage labels, the warnings the warning manager made, and the monsters
// lying dead in the map.
void NoteSkillShapes(RunReport& report) {
  // The range, label, warning and weapon counters are read before the role pool is asked for, so
  // they are reported even if there is no pool. Only the count of dead monsters depends on it.
  const SkillRangeStats& ranges = SkillRangeStats::Current();
  report.skillRanges = static_cast<long>(ranges.added);
  report.rangesEntered = static_cast<long>(ranges.entered);
  report.rangesLeft = static_cast<long>(ranges.left);
  report.rangesRemoved = static_cast<long>(ranges.removed);
  report.labelsSingle = static_cast<long>(UIDamageLabelStats::Current().single);
  report.labelsDouble = static_cast<long>(UIDamageLabelStats::Current().doubled);
  const SkillWarningManager::Activity& warnings = SkillWarningManager::Record.value();
  report.groundWarnings = static_cast<long>(warnings.ground);
  report.roleRings = static_cast<long>(warnings.roleRings);
  report.weaponStagesShown = static_cast<long>(ClientSkillActionManager::Record.value().stages);
  report.weaponBulletEffects = static_cast<long>(ClientSkillActionManager::Record.value().bulletEffects);
  report.monstersDead = 0;
  const RoleObjectPool* pool = RoleObjectPool::Instance.get();
  if (!pool) return;
  for (const RoleObjectPool::Entry& e : pool->RolePool) {
    const auto* ro = e.inUse ? dynamic_cast<const RoleObject*>(e.role.get()) : nullptr;
    // Counts bodies still lying there: a dead monster that has begun to disappear is left out, so
    // the number can be lower than the monsters killed.
    if (ro && ro->NpcType == ConstDefine::NpcType::Monster && ro->Dead && !ro->Disappear) ++report.monstersDead;
  }
}

// The main player's auto-move, and whether the main player stands at the end of its last path.
void NoteAutoMove(RunReport& report) {
  report.autoMove = {};
  const MainPlayerFindPathController* paths = MainPlayerFindPathController::Instance.get();
  if (!paths) return;
  report.autoMove.legs = paths->LegsStarted;
  report.autoMove.points = paths->LastPathPoints;
  const AutoMoveRole* role = paths->Role();
  // Without a path there is no end point to compare with, and back() on an empty path would be
  // undefined, so arrived stays false.
  if (!role || !paths->wayPath || paths->wayPath->empty()) return;
  // RoleComponent is not a const method, hence the cast; the position is only read.
  const engine::Vector3 at = const_cast<AutoMoveRole*>(role)->RoleComponent().transform()->position();
  // The larger of the route's radius and the role's body radius counts, so a big role is not asked
  // to stand closer to the point than its body allows.
  const float reach = std::max(MainPlayerFindPathController::Route().findPathRadius, role->BodyRadius());
  // Measured on the ground plane, x and z, with the height ignored. A player at (10, 5, 20) and an
  // end point (10.3, 20.4) are 0.5 apart, so a reach of 0.6 counts as arrived.
  report.autoMove.arrived = (engine::Vector2(at.x, at.z) - paths->wayPath->back()).magnitude() <= reach;
}

// The main-player controllers' moves and reports over the run, and where they reported the
// player last.
void NoteMotion(RunReport& report) {
  report.motion = {};
  // The counts are read only while an engine is current; the reset above has then already left the
  // report empty, and Summary skips the line.
  if (!engine::Engine::Current()) return;
  const MainPlayerController::Counts& c = MainPlayerController::RunCounts();
  if (!c.any) return;
  const engine::Vector3 at = c.lastReported;
  // Filled by position, so the values have to stand in the order of the struct's fields. Most of
  // them are counters, and a swapped pair would compile and print wrong figures.
  report.motion = {true, c.moved, c.walk, c.fly, c.fall, c.landed, c.force, c.jumps, c.stops, at.x, at.y, at.z};
}

// What the replay controllers of the roles in the map did.
void NoteReplay(RunReport& report) {
  report.replay = {};
  const RoleObjectPool* pool = RoleObjectPool::Instance.get();
  if (!pool) return;
  // Shared by both controller kinds. The counts are added up, but the lag is the largest of them,
  // since a sum of lags over many roles would say nothing about the worst one.
  auto add = [&report](const replay::Counts& c) {
    report.replay.dispatched += c.RecordsDispatched;
    report.replay.lateFlushes += c.LateFlushes;
    report.replay.chainHops += c.ChainHops;
    report.replay.largestLag = std::max(report.replay.largestLag, c.LargestLag);
  };
  for (const RoleObjectPool::Entry& e : pool->RolePool) {
    const auto* ro = e.inUse ? dynamic_cast<const RoleObject*>(e.role.get()) : nullptr;
    if (!ro) continue;
    // A role is counted once, as a player if it has that controller, else as a monster; a role
    // with neither is left out.
    if (const auto* c = dynamic_cast<const PlayerController*>(ro->PlayerController.get())) {
      ++report.replay.players;
      add(c->counts);
    } else if (const auto* m = dynamic_cast<const MonsterController*>(ro->MonsterController.get())) {
      ++report.replay.monsters;
      add(m->counts);
    }
  }
}

// The row the main player's animation controller runs now, when it has one.
void NoteMainPlayerAnimation(RunReport& report) {
  const RoleObjectPool* pool = RoleObjectPool::Instance.get();
  if (!pool) return;
  for (const RoleObjectPool::Entry& e : pool->RolePool) {
    const auto* ro = e.inUse ? dynamic_cast<const RoleObject*>(e.role.get()) : nullptr;
    if (!ro || !ro->IsMainPlayer) continue;
    if (const auto* controller = dynamic_cast<const AnimationController*>(ro->AnimationController.get()))
      if (const AnimationController::AnimationStateBase* state = controller->CurrentState())
        report.NoteMainPlayerAnimationRow(state->RowId());
    return;
  }
}

void NotePatch(RunReport& report) {
  const std::shared_ptr<GrayFix>& run = GrayFix::Instance();
  // Called each frame and once more at the end, so that a package finished after the last
  // LateUpdate is still counted.
  report.NotePatchRun(run->TargetVersion, CorePorts::GameVersions().FixVersion(), run->FinishFixCount,
                      run->AllDownLoadSize);
}

// The sound manager and the videos the start-up played.
void NoteSounds(RunReport& report) {
  const SoundManager& sound = *SoundManager::Instance();
  // Without its audio source the manager has nothing to read a volume from; exists stays unset and
  // the whole music line is left out, the videos with it.
  if (!sound.mAudioSrc) return;
  report.sound.exists = true;
  report.sound.music = sound.curMusicName;
  // The position in this list is the value of the play state, so the two have to be kept in step.
  static constexpr const char* kStates[] = {"EPS_None", "EPS_Playing", "EPS_FadeOut", "EPS_FadeIn"};
  report.sound.state = kStates[static_cast<int>(sound.mPlayState)];
  report.sound.volume = sound.mAudioSrc->volume;
  report.sound.oneShots = sound.soundList.size();
  report.sound.skillStarted = sound.mSoundTimerIndex;
  report.sound.skillRefused = sound.RefusedTimers;
  report.sound.videos = CGPlayer::Played.value();
}

// The follow camera of the last map, if one was built.
void NoteCamera(RunReport& report) {
  const CameraManager* cam = CameraManager::Instance.get();
  if (!cam) return;
  report.camera.exists = true;
  const RoleObject* target = cam->GetLookTarget();
  // A camera without a target reports 0, which the summary prints as "following 0".
  report.camera.following = target ? target->UserId : 0;
  // The angles are named by the axis they turn about: the turn about Y is the yaw, the one about X
  // the pitch.
  report.camera.yaw = cam->CameraAngleY;
  report.camera.pitch = cam->CameraAngleX;
  report.camera.distance = CameraManager::Shared.value().CameraDistance;
  report.camera.pulledIn = cam->PulledInFrames;
  report.camera.shakes = CameraShake::Accepted.value();
}

// The item icons flown and the effect pool.
void NoteEffects(RunReport& report) {
  RunReport::Effects& e = report.effects;
  const ItemFlyEffectManager::Flights& flights = ItemFlyEffectManager::Record.value();
  e.icons = flights.added;
  e.arrived = flights.arrived;
  // Times are given from the first icon's start. Starts at 12.0, 12.1 and 12.2 with the last
  // arrival at 13.5 become 0, 0.1 and 0.2 with 1.5. With no icon flown the base is 0, so front()
  // is not called on an empty list.
  const float first = flights.starts.empty() ? 0 : flights.starts.front();
  e.iconStarts.clear();
  for (float start : flights.starts) e.iconStarts.push_back(start - first);
  e.lastArrival = flights.lastArrival - first;
  const EffectManager::Activity& activity = EffectManager::Record.value();
  e.lent = activity.lent;
  e.reused = activity.reused;
  e.released = activity.released;
  e.peakEffectCount = activity.peakEffectCount;
  if (const EffectManager* pool = EffectManager::Instance.get()) {
    e.pool = true;
    // Summary prints these four by index, so their order here is the order in the text.
    e.counters = {pool->effectCount, pool->grabEffectCount, pool->effectBloomCount, pool->roleEffectCount};
  }
}

// The most arrows the scene manager's path mesh showed.
void NotePathMesh(RunReport& report) {
  const SceneManager* scene = SceneManager::Instance.get();
  const auto* path = scene ? dynamic_cast<const PathMesh*>(scene->mPathMesh.get()) : nullptr;
  // The mesh may be rebuilt or emptied while the player walks, so the maximum over the frames is
  // kept rather than the last count. This writes into settings before NoteSettings runs, which for
  // that reason sets its fields one by one and does not reset the struct.
  if (path) report.settings.pathArrows = std::max(report.settings.pathArrows, path->ArrowCount());
}

// The settings as the run ends.
void NoteSettings(RunReport& report) {
  RunReport::Settings& s = report.settings;
  // A negative frame number means the settings were not initialised, and the rest is then left
  // unread.
  s.applied = SystemSetting::S().frameWhenAfterInit >= 0;
  if (!s.applied) return;
  s.level = engine::Prefs::GetInt("RecommendType", 0);
  s.width = engine::Screen::width();
  s.height = engine::Screen::height();
  s.effectCap = SystemSetting::GetCurEffectCount();
  s.fps = engine::Application::targetFrameRate();
}

}  // namespace

// Polls what may be gone or changed by the end of the run: open panels, the loading screen, the
// mini client, the animation row, bubbles and pop-ups. What can still be read at the end is left
// to FinishReport.
void RunMonitor::LateUpdate() {
  if (!report) return;
  NotePathMesh(*report);
  NoteOpenPanels(*report);
  NoteLoadingVersion(*report);
  NotePatch(*report);
  NoteMiniClient(*report);
  NoteMiniClientPanel(*report);
  NoteMainPlayerAnimation(*report);
  report->headTexts.NoteFrame();
  report->bubbles.NoteFrame();
  report->hudPopups.NoteFrame();
  // NoteStartupFailure stands first on purpose: it records the failure even in a run without a
  // bound, where the flag then keeps the game going. As it returns true once, Quit is asked for
  // once.
  if (report->NoteStartupFailure() && endRunOnStartupFailure) engine::Application::Quit();
}

namespace {

// The areas the main player crossed, the music they asked for, the server's doors and gears and
// the particle systems the scene culling switched off.
void NoteAreaMap(RunReport& report) {
  if (!engine::Engine::Current()) return;
  const std::shared_ptr<AreaMapManager> areas = AreaMapManager::Instance();
  const SceneManager* sm = SceneManager::Instance.get();
  // Without a scene manager both counts are 0, so the line then depends on the area changes alone.
  const int32_t doors = sm ? sm->DoorChanges : 0, gears = sm ? sm->GearChanges : 0;
  if (areas->ChangeLog.empty() && doors == 0 && gears == 0) return;
  std::string changes;
  // Moves from area 0 to 3 and on to 5 read "0 -> 3, 3 -> 5".
  for (const auto& [from, to] : areas->ChangeLog)
    changes += (changes.empty() ? "" : ", ") + std::to_string(from) + " -> " + std::to_string(to);
  report.areaMapReport = "area map: changes " + (changes.empty() ? std::string("none") : changes) + "; music started " +
                         std::to_string(areas->MusicStarted) + (areas->PlaySceneMusic ? " (the map plays its own)" : "") +
                         "; doors changed " + std::to_string(doors) + ", gears changed " + std::to_string(gears) +
                         "; particle systems stopped " + std::to_string(SceneParticle::StoppedInRun());
}

// The first cutscene's states, play time, reconnection and callback; empty without one.
std::string CutsceneLine() {
  const std::vector<CutScenePlayController::Record>& records = CutScenePlayController::Records.value();
  if (records.empty()) return {};
  // Only the first record is told; later cutscenes of the run do not appear. A negative play time
  // means it has not been played yet, so 0 is a valid time.
  const CutScenePlayController::Record& r = records.front();
  std::string states;
  for (CutScenePlayController::State st : r.states)
    states += std::string(states.empty() ? "" : " ") + CutScenePlayController::StateName(st);
  return "cutscene: states " + states + ", played " + (r.played < 0 ? std::string("not yet") : Figure("%.1f", r.played) + " s") +
         ", reconnected " + (r.reconnected ? "yes" : "no") + ", callback " + (r.calledBack ? "yes" : "no");
}

}  // namespace

// Reads the closing state of the run into the report. It has to run after the last frame, while
// the managers still exist, and before Summary. Parts that were also polled per frame are read
// once more to catch the final frame. Sections that need the engine check for it, so a missing
// engine leaves their fields at what they were.
void FinishReport(RunReport& report) {
  NotePackages(report);
  if (const engine::Texture2D* head = UiPorts::HeadPicture().Texture2d()) {
    report.headPictureWidth = head->width();
    report.headPictureHeight = head->height();
  }
  report.headPictureFetches = UITools::SelfPictureFetches();
  // Cleared before collecting, so the lines are those of the GUI commands held now. A command
  // counts when its text starts with one of the labels below, which have to match what the
  // overlays write.
  report.overlayLines.clear();
  if (engine::Engine* e = engine::Engine::Current())
    for (const engine::GuiCommand& c : e->gui().commands())
      for (const char* overlay : {"FPS : ", "ScenePS : ", "Send : ", "Revc : ", "25帧百分比：", "18帧百分比："})
        if (c.text.starts_with(overlay)) report.overlayLines.push_back(c.text);
  NoteOpenPanels(report);  // the panels of the last frame too
  NoteLoadingVersion(report);
  NoteVerticalMsgLabels(report);
  NoteUiEffect(report);
  NotePatch(report);
  report.NoteStartupFailure();
  // Needs the unscaled time, the clock by which NoteVoices dated the sounds.
  if (engine::Engine* e = engine::Engine::Current()) report.EndSounds(e->time.unscaledTime);
  report.frames = engine::Time::frameCount();
  report.gameSeconds = engine::Time::timeAsDouble();
  NoteMiniClient(report);
  NoteMiniClientPanel(report);
  const LuaClient* host = LuaClient::Instance.get();
  // Counted by the calls of Main, which says that it was entered and not that it succeeded;
  // mainFailed tells that.
  report.mainRan = host && host->mainCalls() > 0;
  // The reload after a patch builds the scripts again, which run Main once more.
  report.patch.reloaded = report.patch.offered && host && host->mainCalls() > 1;
  // Judged by an object named "GameMain" being there, so renaming it would make finished start-ups
  // read as not complete.
  report.startupComplete = engine::GameObject::Find("GameMain") != nullptr;
  if (engine::Engine::Current()) NoteSettings(report);
  if (engine::Engine::Current()) report.cutsceneReport = CutsceneLine();
  if (engine::Engine::Current()) {
    const TaskActionManager::Activity& actions = TaskActionManager::Record;
    // Filled by position, as are the image effects below: the order has to follow the struct's
    // fields.
    report.taskActions = {actions.id, actions.started, actions.locked};
  }
  if (engine::Engine::Current()) {
    const ImageEffectController::RunCounts& fx = ImageEffectController::Counts;
    report.aimBlurBegun = fx.maskBlurBegun;
    report.aimBlurEnded = fx.maskBlurEnded;
    report.imageEffects = {fx.hooks, fx.blits, fx.unbalancedHooks, fx.questBlurSeconds};
  }
  if (const engine::JavaEnvironment* java = engine::JavaEnvironment::Find()) {
    report.javaCallsByMember.clear();
    for (const auto& [member, n] : java->callsByMember())
      report.javaCallsByMember.push_back(member + ": " + std::to_string(n));
    report.javaMessagesDelivered = java->deliveredMessages();
    report.javaCallCount = java->callCount();
    report.javaCalls.clear();
    for (const engine::JavaCallRecord& call : java->calls()) {
      // The records stop at the same limit as the errors, while javaCallCount holds the full
      // number, from which Summary works out how many are left out.
      if (report.javaCalls.size() == RunReport::kKeptErrors) break;
      report.javaCalls.push_back(call.ToText());
    }
  }
  if (const RoleResManager* roles = RoleResManager::Instance.get()) {
    const RoleResManager::Stats& stats = roles->stats();
    report.rolesStarted = static_cast<long>(stats.rolesStarted);
    // Replaces the list instead of appending to it, so RoleLoads sees the ticks once even if the
    // report is finished twice.
    report.roleStartsPerTick.assign(stats.startsPerTick.begin(), stats.startsPerTick.end());
    report.rolePathsTakenBack = static_cast<long>(stats.pathsTakenBack);
  }
  NoteConnection(report);
  if (engine::Engine::Current()) {
    const GameSleep::Tally& sleep = GameSleep::Instance().tally();
    report.dims = sleep.dims;
    report.wakes = sleep.wakes;
    report.dimmedFrom = sleep.dimmedFrom;
    report.dimmedTo = sleep.dimmedTo;
  }
  if (const UIShare* share = UIShare::Instance.get()) report.sharedPictures = share->savedNames();
  // Told only if the voice engine was initialised; otherwise voiceChat stays empty and has no
  // line. The name voice ends with this statement, so the SDK pointer below is a separate object.
  if (const MurMexManager* voice = MurMexManager::Instance.get(); voice && voice->bInitEngine) {
    const MurMexManager::Tally& t = voice->tally();
    report.voiceChat = (t.roomsJoined == 0 ? std::string("no room joined") : "room " + t.lastRoom + " joined") +
                       ", mic " + (t.micOn ? "on" : "off") + "; " + Plural(t.messagesSent, "message", "messages") +
                       " sent, " + std::to_string(t.downloads) + " downloaded, " + std::to_string(t.plays) +
                       " played; playAllFinish " + TimesText(t.playAllFinish);
  }
  const engine::voice::VoiceSdk* voice = engine::voice::VoiceSdk::Find();
  // A missing SDK and one that was not initialised both give false; the summary does not tell them
  // apart.
  report.voiceInitialised = voice && voice->IsInitialised();
  if (const engine::AnimationSystem* anim = engine::AnimationSystem::Find()) {
    report.clipEvents = anim->eventCount();
    report.clipEventSeconds = anim->eventSeconds();
  }
  // Left untouched without a table, so Summary can tell "no table" from a table of 0 rows.
  if (const BuffConfig* buffs = BuffConfig::Instance.get()) report.buffRows = static_cast<long>(buffs->GetAllTab().size());
  NoteHeadDisplays(report);
  report.headTexts.NoteEnd();
  report.hudPopups.NoteEnd();
  NoteMainPlayer(report);
  NoteCamera(report);
  NoteSounds(report);
  // Temporary render textures not given back by now; 0 is printed as balanced.
  if (engine::Engine::Current()) report.temporariesOut = engine::RenderTexture::temporariesOut();
  NoteEffects(report);
  NoteMonsterRelax(report);
  NoteCombat(report);
  NoteSkillActions(report);
  NoteSkillEffects(report);
  NoteMounts(report);
  NoteSkillShapes(report);
  NoteAutoMove(report);
  NoteAreaMap(report);
  NoteMotion(report);
  NoteReplay(report);
}
