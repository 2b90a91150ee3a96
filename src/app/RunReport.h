#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/ClientOptions.h"
#include "app/BubbleReport.h"
#include "app/HeadTextReport.h"
#include "app/HudPopupReport.h"
#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Player.h"
#include "engine/log/Log.h"

// What a bounded run of the client did, gathered while it runs and printed at its end.
struct RunReport {
  static constexpr std::size_t kKeptErrors = 20;

  long frames = 0;
  double gameSeconds = 0;
  std::vector<std::string> panelsOpened;  // panel names, in the order they were first seen open
  bool mainRan = false;                   // the Lua host called "Main"
  bool mainFailed = false;                // "Main.lua" or "Main" raised an error
  bool startupComplete = false;           // the start-up handed over to "GameMain"
  bool startupFailed = false;             // the start-up stopped for good (its fatal dialog shows)
  std::string startupFailReason;
  std::size_t errorCount = 0;
  std::vector<std::string> errors;  // the first kKeptErrors error lines
  std::size_t javaCallCount = 0;    // calls made through the Java bridge
  std::vector<std::string> javaCalls;  // the first kKeptErrors of them
  std::vector<std::string> javaCallsByMember;  // "Class.member: n", every member called
  std::size_t javaMessagesDelivered = 0;       // the Java side's messages that reached their object
  // The idle dimmer: times dimmed (from and to which brightness, the last time) and woken.
  int dims = 0, wakes = 0;
  float dimmedFrom = 0, dimmedTo = 0;
  std::vector<std::string> sharedPictures;  // the screenshots the share component wrote
  // Voice chat, when the scripts initialised it: "room <id> joined, mic on; ..." (empty: never).
  std::string voiceChat;
  bool voiceInitialised = false;       // the voice SDK was initialised
  std::size_t clipEvents = 0;          // clip events the legacy animations fired
  double clipEventSeconds = 0;         // game seconds clips with events were stepped
  // The cameras' post-processing hooks over the run: the blits they made, and how many pool
  // temporaries were still out at the end.
  std::size_t postHookBlits = 0;
  int temporariesOut = 0;
  // The screenshot written at the end of the run; 0 bytes: none asked for or written.
  int screenshotWidth = 0, screenshotHeight = 0;
  std::size_t screenshotBytes = 0;
  int screenshotDraws = 0;  // draws painted into it
  bool screenshotAsked = false;

  // The sounds heard: each voice counted once, timed from the start of the frame it first
  // appeared in to the frame it was gone (or the run's end).
  long soundsPlayed = 0;
  double longestSound = 0;
  // The roles' voices among them, by kind: relax voices and footsteps (told by their clip names).
  long relaxVoices = 0, stepVoices = 0;
  struct LiveSound {
    uint64_t id;
    double since;
  };
  std::vector<LiveSound> liveSounds;

  // How the run was clocked and seeded, its bounds, and how it ended.
  bool fixedClock = false;
  double frameTime = 0;
  std::int64_t startTimeMs = 0;  // the fixed clock's wall-clock start
  std::int32_t seed = 0;
  long frameBound = 0;
  double secondsBound = 0;
  engine::RunEnd end;
  // The resource-package update (--res-packages): whether it was asked for and ended, each
  // package's state and the "FixVersion" stored at the end.
  bool packagesAsked = false;
  bool packagesDone = false;
  std::vector<std::string> packageStates;
  std::string storedFixVersion;
  // The player's head picture the scripts showed (0 x 0: none) and how many fetches it took; the
  // sample's note read back from the writable folder; the overlays' lines of the last frame.
  int headPictureWidth = 0, headPictureHeight = 0;
  int headPictureFetches = 0;
  std::string noteReport;
  std::vector<std::string> overlayLines;
  // The sample world's report of the ground under its house ("ground at y = <h> under (10, 10)").
  std::string groundReport;
  // The sample scripts' line on the field's walk map: "walk map: map <id>, <n> triangles; ...".
  std::string walkMapReport;
  // The sample scripts' line on the field's flag: "camera-path mover: flag at t=<s> s, <x>, <z>".
  std::string cameraPathReport;
  // The sample world's last scene lines: the map entered, the roles added and removed, the burst,
  // the walkers, the server's moves.
  std::array<std::string, 6> sceneReports;
  // The sample world's server-clock reports, the latest of each kind: the duration text, the
  // server-local date and the chat line without its markup (see kServerClockReports).
  std::array<std::string, 3> serverClockReports;
  // The sample world's report of its demo role ("roles: demo role loaded (parts 2, ...)").
  std::string rolesReport;
  // The role resource scheduler: roles started, by each tick that started any, and free paths
  // asked for again before their release.
  long rolesStarted = 0;
  std::vector<int> roleStartsPerTick;
  long rolePathsTakenBack = 0;
  // The texts of the "VerticalMsg" panel's labels ("<name> \"<text>\"") at the end of the run,
  // and the last text the loading screen's version label showed.
  std::vector<std::string> verticalMsgLabels;
  std::string loadingVersionLabel;
  // The rows of the buff table, -1 when it was not built.
  long buffRows = -1;
  // The head displays at the end of the run: registered with the manager (-1 without one), their
  // lines showing, built at least once; the most rebuilds any frame saw.
  long headDisplaysRegistered = -1;
  long headDisplaysVisible = 0;
  long headDisplaysBuilt = 0;
  long headDisplayMostRebuilds = 0;
  // What the head displays drew, and the countdowns they showed along the run.
  HeadTextReport headTexts;
  BubbleReport bubbles;
  HudPopupReport hudPopups;
  // The main player at the end of the run: its load state, parts bound and visibility ticks run
  // (empty state: there was no main player).
  std::string mainPlayerState;
  long mainPlayerParts = 0;
  long mainPlayerTicks = 0;
  // The rows of the animation-state table the main player's controller went through, in order
  // (a row again only after another one), as the frames saw them.
  std::vector<int> mainPlayerAnimationRows;
  void NoteMainPlayerAnimationRow(int row);
  // The monsters and NPCs in a pose with relax clips at the end of the run, "<type> relax <n>"
  // each (the relax clips their controller played), and the script calls the sample world's clip
  // events reported ("SampleWorld.OnBeaconPulse(1, beacon)"), each once, in order.
  std::vector<std::string> monsterRelax;
  std::vector<std::string> clipEventCalls;
  // The roles' combat as their skill-action players recorded it: skill uses (cast, use and
  // delay timings), hits shown, buffs begun and ended; and the sample scripts' last combat line
  // ("damages <n> to OnBattleDamage, riders seated <s>, off <o>").
  struct Combat {
    long skills = 0, hits = 0, buffsBegun = 0, buffsEnded = 0;
  } combat;
  std::string combatReport;
  // The skill presentation actions of the run: how many were played at each timing (the
  // timings played at all, in order), the events they started and ended, the damage numbers their
  // damage events released and the skill sounds started and refused by the sound budget.
  struct SkillActions {
    std::vector<std::pair<int, long>> playedByTiming;
    long eventsStarted = 0, eventsEnded = 0, damageShown = 0, soundsStarted = 0, soundsRefused = 0;
  } skillActions;
  // The skill events' effect instances: asked of the pool, accepted, given back (the projectiles'
  // own returns at their end included), and the live skill-effect count left at the end; the
  // projectiles launched and the hits they played on arrival; the ground warnings shown.
  struct SkillEffects {
    long requested = 0, shown = 0, returned = 0, liveAtEnd = 0, projectiles = 0, hits = 0, warnings = 0;
  } skillEffects;
  // The guard pets in use and the multi-seat mounts: whether a pet made a follow move, the pets'
  // jumps to their masters, and how often a rider was seated on and got off a mount's seat.
  struct Mounts {
    bool anyPet = false;
    long followed = 0, jumped = 0, seated = 0, off = 0;
  } mounts;
  // The sample's fishing round ("fishing: states ..."), and the skill ranges, ground warnings and
  // role rings the skill managers were asked for.
  std::string fishingReport;
  long skillRanges = 0, groundWarnings = 0, roleRings = 0;
  // The damage labels handed out by pool, what the skill ranges reported, and the monsters lying
  // dead in the map.
  long labelsSingle = 0, labelsDouble = 0, rangesEntered = 0, rangesLeft = 0, rangesRemoved = 0, monstersDead = 0;
  // The main player's auto-move: the paths it announced toward a new end point, the points of the
  // last, and whether the main player stands at that path's end.
  struct AutoMove {
    long legs = 0, points = 0;
    bool arrived = false;
  } autoMove;
  // The main player's controller: the ground-plane and vertical distance it moved, its move
  // reports by kind, its jumps and stops, and the position of its last report.
  struct Motion {
    bool any = false;
    double moved = 0;
    long walk = 0, fly = 0, fall = 0, landed = 0, force = 0, jumps = 0, stops = 0;
    float x = 0, y = 0, z = 0;
  } motion;
  // The replay controllers of the map's other players and its monsters and NPCs: how many, the
  // records they dispatched, their late flushes and chain hops, and the largest replay lag.
  struct Replay {
    long players = 0, monsters = 0, dispatched = 0, lateFlushes = 0, chainHops = 0;
    double largestLag = 0;
  } replay;
  // The server connection, when the scripts opened one.
  struct Connection {
    std::string address;  // "<ip>:<port>"; empty: never asked for
    std::string state;
    int attempts = 0, connects = 0, disconnects = 0;
    int heartBeatsSent = 0, heartBeatsAnswered = 0;
    float netDelay = 0;
    double clockOffset = 0;  // server clock minus the device clock, s
    bool clockSet = false;
    std::string messages;  // "id <n>: <h> handled, <u> unregistered, <e> errors; ..."
  } connection;
  std::string loginReport;  // the sample scripts' "logged in: ..." line

  // The patch run as the frames saw it: offered once the scripts began one towards a target.
  struct PatchRun {
    bool offered = false;
    std::string from, target;
    std::string reached;   // the resource version reached at the end (or now)
    int packages = 0;      // packages unpacked
    std::int64_t bytes = 0;
    bool reloaded = false;  // the scripts were built again after it
    int seenFinished = 0;   // the run's finished-package count at the last look
  } patch;
  // The mini client: whether the web configuration listed packages, whether an install was stored
  // before this run, and the downloader's end.
  struct MiniClient {
    bool listed = false;
    bool installedBefore = false;
    bool ran = false;  // a downloader worked in this run
    int packages = 0;
    std::int64_t bytes = 0;
    bool done = false;  // every package unpacked, the restart asked for
    // Its panel as the last frame showed it: the progress line, the slider, whether the wait
    // panel opened (when the download was complete) and was closed again, the showcase.
    struct Panel {
      bool shown = false;
      std::string progress;
      float slider = 0;
      bool waitOpened = false;
      bool waitClosed = false;
      int professions = 0;
      int selected = -1;
      std::string picture;  // the body picture shown, "" for none
    } panel;
  } mini;
  // The text the sample scripts last logged as their patch note ("patch note: <text>").
  std::string patchNote;
  // Takes the patch run's state after a frame: its target (empty while none began), the reached
  // version, its finished-package count and the size of the package downloaded last.
  void NotePatchRun(const std::string& target, const std::string& reached, int finished, std::int64_t packageSize);
  // The run ended as a mini installation's first run does: every package installed, and the
  // player quit at the restart dialog (whether or not the start-up had completed).
  bool miniClientRestart() const {
    return mini.done && end.why == engine::RunEnd::Why::Quit && !startupFailed && !mainFailed;
  }
  bool patchApplied() const { return patch.offered && patch.reached == patch.target && patch.reloaded; }
  // The sample world's report of the red point on its notice label ("red point at (x, y, z) on lb_msg").
  std::string redPointReport;
  // The sample world's quest circle, fishing pond and activity notices: "quest area: task ...".
  std::string questReport;
  // The sample world's battle checks, the last line of them: "battle: targets selected <n>, skill
  // checks passed <p> refused <r>, hit-point changes applied <h>, teleport entered <t> ..., vehicle
  // boarded <b> left <l>".
  std::string battleReport;
  // The sample world's hit tests, their last line: "hit tests: area skills <n>, hits reported <h>,
  // shots <s> hits <k>".
  std::string hitTestReport;
  // The vehicle weapon stages the weapon-stage player showed (the main player's shots and the ones
  // the server replays) and the bullet effects they started.
  long weaponStagesShown = 0, weaponBulletEffects = 0;
  // The sample world's selection, its last line: "selection: taps on roles <n>, targets selected
  // <k>, last <uid>, cycles <c>".
  std::string selectionReport;
  // The sample world's driven vehicles, their last line: "vehicle: driven <s> s, top speed <v>,
  // speed reports <n>, replayed points <k>".
  std::string vehicleReport;
  // The map dressing of the run, once a map was dressed: "area map: changes <old> -> <new>, ...;
  // music started <m>; doors changed <d>, gears changed <g>; particle systems stopped <p>".
  std::string areaMapReport;
  // The developer path recorder on the main player's walk: "path recorder: <n> points written".
  std::string pathRecorderReport;
  // The sample star-drawing chest's line: "star chest: traced <n>/<n>, finished at <s> s".
  std::string starChestReport;
  // The sample movie's end: "movie 1: ended at <s> s, OnMovieEnd <id>"; and the run's last
  // task-action sequence: its id (0 for none), the actions it started, whether the UI is left locked.
  std::string movieReport;
  struct TaskActions {
    int32_t id = 0;
    int32_t started = 0;
    bool locked = false;
  } taskActions;
  // The run's first cutscene: "cutscene: states <list>, played <s> s, reconnected yes|no, callback
  // yes|no"; empty when none began.
  std::string cutsceneReport;
  // The sample field's last input count line: "input: touches <n>, move presses <m>, scene taps
  // <t>, double clicks <d>, free-area calls <f>, joystick shown <s>, key callbacks <k>, long
  // presses <l>".
  std::string inputReport;
  // The sample list's last "scroll: ..." line: its flings, where the last left it, how long it
  // glided and how long the last pull took to spring back.
  std::string scrollReport;
  // The sample list's last "drag-drop: item moved <m> times, now under <slot>" and "tooltip:
  // shown <a>, hidden <b>" lines.
  std::string dragDropReport, tooltipReport;
  // The sample list's last "clicks: <h> handled, <g> guarded; long press: <l>; bar trail: 0.8 → 0.3
  // in <t> s" line: its guarded button's clicks, its held button's long presses and its bar's trail.
  std::string controlsReport;
  // The sample list's last "rich text: chat <c> children, <e> emoticons; hyper text <n> nodes; link
  // called <k>; ticker shown <s>, dropped <d>" line: its chat line, notice and ticker.
  std::string richTextReport;
  // The sample list's last "table: <n> relayouts; grid: rows <r>, items <i>, first index <f>, fills
  // <n>; panel slide: ended at <pos>" line: its row tables, its recycling grid and its open slide.
  std::string tableReport;
  // The sample list's title effect at the end of the run: "ui effect: queue <q> between <a> and <b>,
  // clip <rect>", its materials' queue between the draw calls of the frame it is bound to and of
  // the next widgets, and its clip rectangle ("none" when unbounded).
  std::string uiEffectReport;
  // The sample list's "new mail: shown" line and its role preview's last "preview: <w> × <h>
  // target, yaw <y>" line.
  std::string newMailReport, previewReport;
  // The sample map panel's last "mini-map: window <w> × <h>, markers shown <n>, edge arrows <k>,
  // path dots <d>" and "carousel: selected <item>" lines.
  std::string miniMapReport, carouselReport;
  // The sample status panel's last "status panel: countdown <text>, time slider hidden at <t> s,
  // chart <six values>, reels stopped at <t1>, <t2>, <t3> s" line.
  std::string statusPanelReport;
  // The quality settings at the end of the run, once start-up applied them: the first-run level
  // stored ("RecommendType", 0 when none), the render resolution, the live skill-effect cap and the
  // target frame rate; and the most arrows a path mesh showed along the run.
  struct Settings {
    bool applied = false;
    std::int32_t level = 0, width = 0, height = 0, effectCap = 0, fps = 0;
    std::int32_t pathArrows = 0;
  } settings;
  // The aim panel's mask blur: how often the image effects began and ended it (read at the end
  // of the run).
  std::int32_t aimBlurBegun = 0, aimBlurEnded = 0;
  // The image effects' post-processing hooks: frames that ran one, the blits made in them, hooks
  // whose temporaries did not all go back, and the game seconds the quest blur was drawn.
  struct ImageEffects {
    std::int64_t hooks = 0, blits = 0, unbalancedHooks = 0;
    float questBlurSeconds = 0;
  } imageEffects;
  // The follow camera at the end of the run (none before the first map load): the followed
  // role's user id, its angles and distance, the frames a wall pulled it in and the shakes.
  struct FollowCamera {
    bool exists = false;
    std::uint32_t following = 0;
    float yaw = 0, pitch = 0, distance = 0;
    std::int32_t pulledIn = 0, shakes = 0;
  } camera;
  // The sound manager at the end of the run (once it has its music object): the music asked
  // for, its state and source volume, the one-shots not yet swept, the skill sounds it let start
  // and refused; and the start-up videos played, in order.
  struct Sounds {
    bool exists = false;
    std::string music, state;
    float volume = 0;
    std::size_t oneShots = 0;
    std::int32_t skillStarted = 0, skillRefused = 0;
    std::vector<std::string> videos;
  } sound;
  // The item icons flown (their starts after the first one's, the last arrival after it) and the
  // effect pool: instances lent, lent again from the pool, paths released, the highest skill
  // effect count and the four live-effect counters at the end.
  struct Effects {
    int icons = 0, arrived = 0;
    std::vector<float> iconStarts;
    float lastArrival = 0;
    int lent = 0, reused = 0, released = 0, peakEffectCount = 0;
    std::array<int, 4> counters{};
    bool pool = false;
  } effects;

  // Takes one log line: errors, asserts and exceptions are kept; the Lua host's own reports
  // on the entry chunk and "Main" mark the entry as failed.
  void OnLog(engine::LogType type, std::string_view message);
  void NotePanel(std::string_view name);
  // Takes the mixer's voices after a frame's step, at that frame's unscaled time; a new voice
  // was heard through that step, so from `frameTime` before.
  void NoteVoices(const std::vector<engine::AudioVoiceInfo>& voices, double now, double frameTime);
  // Voices still heard when the run ends count up to `now`.
  void EndSounds(double now);
  // Takes the start-up's failure once it has stopped; true the first time it is seen.
  bool NoteStartupFailure();

  bool ok() const {
    if (miniClientRestart()) return true;
    return mainRan && !mainFailed && startupComplete && !startupFailed && end.why != engine::RunEnd::Why::Stalled &&
           (!packagesAsked || packagesDone) && (!patch.offered || patchApplied());
  }
  // Nothing failed, but a bound ended the run before the start-up completed.
  bool incomplete() const;
  // Why the run ended, as the summary says it.
  std::string EndReason() const;
  // The summary the client prints, one fact per line.
  std::string Summary() const;
};

// Whether a log line of that type is printed at that level.
bool ShouldPrint(ClientLogLevel level, engine::LogType type);

// Watches the panel manager each frame and notes every panel it sees open, and notes a start-up
// that has stopped for good. Survives scene loads.
class RunMonitor : public engine::Behaviour {
  MM_OBJECT(RunMonitor, engine::Behaviour)
 public:
  RunReport* report = nullptr;
  // A bounded run has nothing left to wait for once the start-up has stopped: it ends at once.
  bool endRunOnStartupFailure = false;
  void Awake() override;
  void LateUpdate() override;
};

// Reads what only the end of the run can tell: the Lua host's "Main" calls, "GameMain", the
// start-up's failure, the frame count and the game time.
void FinishReport(RunReport& report);
