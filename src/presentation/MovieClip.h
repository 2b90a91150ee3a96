#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Services.h"
#include "presentation/MovieScript.h"

// A movie: a script of timed commands played in the live map while the panel "UIMovie" covers
// the UI. It moves and animates the camera, turns the main player, plays music, sounds and role
// animations, moves server roles and shows speech bubbles. The scene manager adds one to its own
// object per movie. Once the script stops and the camera has finished its clip the movie ends:
// the panel closes, the scene manager removes the player, the camera returns to following, the
// script's sounds stop, its end commands run and the scripts hear "OnMovieEnd"(mID).
class MovieClip : public engine::Behaviour {
  MM_OBJECT(MovieClip, engine::Behaviour)
 public:
  static constexpr const char* kPanel = "UIMovie";
  // The clip most recently created; cleared when that clip is destroyed.
  static inline engine::PerEngine<engine::Ref<MovieClip>> Instance;

  int32_t mID = 0;
  float fLastTime = 0;
  float fCurrentTime = 0;
  bool IsPlay = false;
  bool IsLoading = false;
  bool bSkipEnable = true;
  std::vector<SCommand> endcmdlist;
  std::vector<std::string> soundlist;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // Loads the script text (not cached); on arrival its lines are added and the movie plays.
  void LoadAndPlay(const std::string& path);
  // Loads a script text the same way and adds its lines without playing.
  void AddCommandFile(const std::string& path);
  // Adds one script line.
  void AddCommand(std::string_view line);
  bool Play();
  void Stop() { IsPlay = false; }
  // Runs one command text at once.
  void DoCommand(std::string_view command);
  // Drops the timed commands not yet run.
  void ClearCommand();
  // Ends the movie at once.
  void DestroyRes();
  bool CameraPlay(const std::string& res);
  void OnCameraEventCall(const std::string& ani, int32_t frame) { (void)ani, (void)frame; }

  // The timed commands not yet run, in file order.
  std::vector<SCommand> PendingCommands() const;

 private:
  struct Timed {
    SCommand command;
    bool done = false;
  };
  void Load(const std::string& path, bool play);
  void AddLine(MovieScript::Line line);
  void RunDue();
  void BadArguments(std::string_view command);

  // The timed commands in file order, and their indices by time (file order among equal times):
  // a frame reads the due ones from `next_` on, so a long script costs little per frame.
  std::vector<Timed> timed_;
  std::vector<uint32_t> byTime_;
  std::size_t next_ = 0;
  std::size_t doneCount_ = 0;
  uint32_t clears_ = 0;
  std::vector<uint32_t> due_;
  bool ended_ = false;
  bool badArgumentsLogged_ = false;
};
