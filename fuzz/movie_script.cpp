// Movie script text (patched assets): its lines, their commands and every command's words, run
// by a movie player that has no camera, scene or sound to reach.
#include <cmath>
#include <cstdlib>

#include "FuzzSupport.h"
#include "engine/core/GameObject.h"
#include "presentation/MovieClip.h"
#include "presentation/MovieScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Session session;
  const std::string text(fuzz::Text(data, size));
  std::size_t lines = 0;
  MovieScript::ForEachLine(text, [&](MovieScript::Line line) {
    ++lines;
    if (!std::isfinite(line.command.fTime)) std::abort();
    if (line.atEnd && line.command.fTime != 0) std::abort();
    if (line.command.Cmd.find('\r') != std::string::npos) std::abort();
    if (MovieScript::Words(line.command.Cmd).empty()) std::abort();
  });
  if (lines > text.size()) std::abort();

  auto* movie = engine::GameObject::Create("movie")->AddComponent<MovieClip>();
  MovieScript::ForEachLine(text, [&](MovieScript::Line line) { movie->DoCommand(line.command.Cmd); });
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t cr = text.find('\r', at);
    movie->AddCommand(std::string_view(text).substr(at, cr == std::string::npos ? std::string::npos : cr - at));
    if (cr == std::string::npos) break;
    at = cr + 1;
  }
  movie->Play();
  movie->DestroyRes();
  return 0;
}
