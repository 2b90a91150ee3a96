#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace apptest {

// A child process with its stdout on a pipe (stderr goes to a file, so a chatty child never
// blocks on a full pipe).
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::string& stderrFile) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      int err = open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err >= 0) dup2(err, 2);
      close(out[0]);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    close(out[1]);
    out_ = fdopen(out[0], "r");
  }
  ~ChildProcess() {
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      Wait();
    }
    if (out_) fclose(out_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0 && out_; }
  // One line of stdout without its line end; false at the end of the output.
  bool ReadLine(std::string& line) {
    line.clear();
    if (!out_) return false;
    int c;
    while ((c = fgetc(out_)) != EOF && c != '\n') line += static_cast<char>(c);
    return c != EOF || !line.empty();
  }
  std::string ReadAll() {
    std::string all, line;
    while (ReadLine(line)) all += line + "\n";
    return all;
  }
  void Signal(int sig) {
    if (pid_ > 0 && !waited_) kill(pid_, sig);
  }
  // The exit status, or 128 + signal; with `cpuSeconds`, also the child's user and system time.
  int Wait(double* cpuSeconds = nullptr) {
    if (waited_) return status_;
    int st = 0;
    rusage usage{};
    wait4(pid_, &st, 0, &usage);
    waited_ = true;
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    if (cpuSeconds) *cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return status_;
  }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
  bool waited_ = false;
  int status_ = -1;
};

// Runs to the end and gives the exit status and stdout.
inline int RunToEnd(const std::vector<std::string>& argv, const std::string& stderrFile, std::string& out) {
  ChildProcess p(argv, stderrFile);
  out = p.ReadAll();
  return p.Wait();
}

}  // namespace apptest
