#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

// Python's http.server serving a folder on 127.0.0.1 at a port it picks.
class PythonHttpServer
{
public:
    explicit PythonHttpServer(const std::filesystem::path& root);
    ~PythonHttpServer();
    PythonHttpServer(const PythonHttpServer&) = delete;
    PythonHttpServer& operator=(const PythonHttpServer&) = delete;

    // 0 when the server could not be started.
    int Port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    // The server's standard output, kept open while it runs: closing it early
    // would end Python with a broken pipe as it finishes its banner line.
    int output_ = -1;
};

// What the scripted server does with one request.
struct ScriptedReply
{
    std::string bytes;                       // sent as they stand
    std::shared_ptr<const std::string> tail; // sent after bytes (large bodies)
    bool answer = true;                      // false: never send anything
    bool keepOpen = false;                   // after sending, wait for the client to leave
};

// "HTTP/1.1 <status> <reason>" with the given header lines and body.
std::string HttpResponse(int status, const std::string& reason,
                         const std::vector<std::string>& headerLines, const std::string& body);
// A 200 response with a correct Content-Length.
std::string OkResponse(const std::string& body);

// A one-connection-at-a-time server on 127.0.0.1 that answers each request
// as its script says; for faults a real server does not produce on demand.
class ScriptedHttpServer
{
public:
    using Script = std::function<ScriptedReply(const std::string& path)>;

    explicit ScriptedHttpServer(Script script);
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    int Port() const { return port_; }
    // Request texts in arrival order, header only.
    std::vector<std::string> Requests() const;

private:
    void Serve();
    void Answer(int connection);
    bool WaitReadable(int fd) const;

    Script script_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};
