// sample-server: the sample game's loopback HTTP server.
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tools/sample_server/GamePort.h"
#include "tools/sample_server/SampleGame.h"
#include "tools/sample_server/SampleServer.h"
#include "tools/sample_server/ServerOptions.h"

// Returns 2 for a bad command line, 1 when a port cannot be opened or the game cannot start, and 0
// after help or a normal stop.
int main(int argc, char** argv) {
  ParsedServerOptions parsed = ParseServerOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.options) {
    std::fprintf(stderr, "sample-server: %s\n\n%s", parsed.error.c_str(), ServerUsage());
    return 2;
  }
  if (parsed.options->help) {
    std::fputs(ServerUsage(), stdout);
    return 0;
  }

  // SIGINT and SIGTERM are taken by a waiting thread, which stops the server in an orderly way.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Blocked before the server, the game or the waiter is created, because new threads inherit the
  // mask. A thread without it could receive the signal and end the process before the reports are
  // written; sigwait also needs the signals blocked.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  SampleServer server(*parsed.options);
  std::string error;
  if (!server.Bind(error)) {
    std::fprintf(stderr, "sample-server: %s\n", error.c_str());
    return 1;
  }
  // The game port runs a FaultPeer script when one is given, else the sample game.
  std::unique_ptr<FaultPeer> game;
  std::unique_ptr<SampleGame> sampleGame;
  if (parsed.options->gamePort >= 0 && !parsed.options->gameScript.empty()) {
    game = StartGamePort(*parsed.options, error);
    if (!game) {
      std::fprintf(stderr, "sample-server: %s\n", error.c_str());
      return 1;
    }
    // Passes on the port actually in use, since the option may be 0 for a free one.
    server.SetGamePort(game->port());
  } else if (parsed.options->gamePort >= 0) {
    sampleGame = std::make_unique<SampleGame>(parsed.options->gameFault, parsed.options->crowd,
                                              ServerClock(parsed.options->startTimeMs));
    if (!sampleGame->Start(error, parsed.options->gamePort)) {
      std::fprintf(stderr, "sample-server: %s\n", error.c_str());
      return 1;
    }
    server.SetGamePort(sampleGame->port());
  }
  std::printf("%d\n", server.port());
  if (game) std::printf("%d\n", game->port());
  if (sampleGame) std::printf("%d\n", sampleGame->port());
  // Output to a pipe is buffered, so without the flush a parent process waiting for the port lines
  // would not see them while the server runs. Other messages go to stderr to keep stdout to those
  // lines.
  std::fflush(stdout);
  const std::string& root = server.options().root;
  std::fprintf(stderr, "sample-server: serving %s at %s\n", root.empty() ? "no folder" : root.c_str(),
               server.baseUrl().c_str());
  if (const auto& start = parsed.options->startTimeMs)
    std::fprintf(stderr, "sample-server: clock: fixed, from %lld ms (Unix) plus the client's elapsed time\n",
                 static_cast<long long>(*start));

  // Sleeps in sigwait as an ordinary thread, so Stop is called outside a signal handler, where few
  // functions may be used.
  std::thread waiter([&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
  });
  server.Run();
  // Run also ends without a signal when listening fails: wake the waiter so it can be joined.
  pthread_kill(waiter.native_handle(), SIGTERM);
  // The waiter refers to server and stopSignals on this stack, so it has to finish before main
  // returns; destroying an unjoined thread would also end the process.
  waiter.join();
  if (sampleGame) {
    // The report is taken after the stop. At most one of the two game pointers is set, so only one
    // of these blocks runs.
    sampleGame->Stop();
    std::fprintf(stderr, "sample-server: %s\n", sampleGame->Report().c_str());
  }
  if (game) {
    game->Stop();
    for (const std::string& line : GamePortRecord(*game)) std::fprintf(stderr, "sample-server: %s\n", line.c_str());
    std::fprintf(stderr, "sample-server: %s\n", GamePortReport(*game).c_str());
  }
  std::fprintf(stderr, "sample-server: stopped\n");
  return 0;
}
