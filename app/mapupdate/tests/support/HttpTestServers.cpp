/*
 * Provides two local HTTP servers for the tests: Python's file server as a child process, and a
 * scripted one on a thread of its own. Both listen on loopback at a port the system picks, which
 * the constructor finds out before it returns; a test that needs the Python server checks that the
 * port is not 0. The scripted server handles one connection at a time, and each of its waits also
 * watches a wake-up pipe, so the destructor can end it at any point.
 */
#include "HttpTestServers.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kStartTimeoutMs = 10000;

// send() may take only part of the data, so it repeats from where it stopped. MSG_NOSIGNAL turns a
// closed connection into an error instead of a SIGPIPE that would end the test program; such an
// error simply ends the sending.
void SendAll(int fd, const std::string& data)
{
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

} // namespace

PythonHttpServer::PythonHttpServer(const std::filesystem::path& root)
{
    int out[2];
    // Close-on-exec keeps both pipe ends out of the child, apart from the copy made as its
    // standard output below.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string directory = root.string();
    // Port 0 lets the system choose a free one, and -u makes Python write its banner at once
    // instead of holding it in a buffer.
    const char* argv[] = {"python3", "-u",        "-m",          "http.server",     "0",
                          "--bind",  "127.0.0.1", "--directory", directory.c_str(), nullptr};
    const int rc = ::posix_spawnp(&pid_, "python3", &actions, nullptr,
                                  const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        pid_ = -1;
        ::close(out[0]);
        return;
    }
    // "Serving HTTP on 127.0.0.1 port 41234 (http://127.0.0.1:41234/) ..."
    std::string banner;
    pollfd readable{out[0], POLLIN, 0};
    // The banner may come in pieces, so reading goes on until its end is there; the time-out
    // applies to each wait, not to the whole start.
    while (banner.find(") ...") == std::string::npos && ::poll(&readable, 1, kStartTimeoutMs) > 0) {
        char buffer[256];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        // The parent has closed its write end, so a child that dies early shows up here as end of
        // file and not as a long wait.
        if (n <= 0)
            break;
        banner.append(buffer, static_cast<std::size_t>(n));
    }
    output_ = out[0];
    const std::size_t at = banner.find(" port ");
    // Skips the six characters of " port "; atoi then stops at the blank after the digits, so the
    // banner above gives 41234.
    if (at != std::string::npos)
        port_ = std::atoi(banner.c_str() + at + 6);
}

PythonHttpServer::~PythonHttpServer()
{
    // Only a real process id may reach kill(), as 0 and -1 address whole groups of processes. The
    // wait afterwards reaps the child.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (output_ >= 0)
        ::close(output_);
}

// Adds no headers of its own, so a test can leave out or falsify Content-Length.
std::string HttpResponse(int status, const std::string& reason,
                         const std::vector<std::string>& headerLines, const std::string& body)
{
    std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    for (const std::string& line : headerLines)
        text += line + "\r\n";
    return text + "\r\n" + body;
}

std::string OkResponse(const std::string& body)
{
    return HttpResponse(200, "OK", {"Content-Length: " + std::to_string(body.size())}, body);
}

ScriptedHttpServer::ScriptedHttpServer(Script script) : script_(std::move(script))
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The zeroed port asks for a free one, and getsockname() reads back which it was. If a step
    // fails, no thread is started.
    if (listener_ < 0 ||
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(wake_, O_CLOEXEC) != 0)
        return;
    port_ = ntohs(address.sin_port);
    // Started last, because Serve() uses the listener and the pipe at once.
    thread_ = std::thread([this] { Serve(); });
}

ScriptedHttpServer::~ScriptedHttpServer()
{
    if (wake_[1] >= 0) {
        // The byte is never read, so the pipe stays readable and every later wait sees the stop as
        // well.
        const char stop = 's';
        (void)!::write(wake_[1], &stop, 1);
    }
    if (thread_.joinable())
        thread_.join();
    for (int fd : {listener_, wake_[0], wake_[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

std::vector<std::string> ScriptedHttpServer::Requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

// False means stop, even when the descriptor is ready at the same moment.
bool ScriptedHttpServer::WaitReadable(int fd) const
{
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    while (::poll(fds, 2, -1) < 0) {
        if (errno != EINTR)
            return false;
    }
    return (fds[1].revents & POLLIN) == 0;
}

void ScriptedHttpServer::Serve()
{
    while (WaitReadable(listener_)) {
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        Answer(connection);
        ::close(connection);
    }
}

void ScriptedHttpServer::Answer(int connection)
{
    std::string request;
    while (request.find("\r\n\r\n") == std::string::npos) {
        if (!WaitReadable(connection))
            return;
        char buffer[512];
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    {
        // Recorded before any answer goes out, so a client that has its reply will find its
        // request in Requests(). The lock is released before the script runs.
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
    }
    // "GET <path> HTTP/1.1"
    const std::size_t begin = request.find(' ') + 1;
    const std::string path = request.substr(begin, request.find(' ', begin) - begin);
    const ScriptedReply reply = script_(path);
    if (reply.answer) {
        SendAll(connection, reply.bytes);
        if (reply.tail)
            SendAll(connection, *reply.tail);
    }
    // Holds the connection and discards input until the client closes it or the server stops;
    // without an answer, the client meets a server that stays silent.
    if (!reply.answer || reply.keepOpen) {
        char sink[512];
        while (WaitReadable(connection) && ::recv(connection, sink, sizeof sink, 0) > 0) {
        }
    }
}
